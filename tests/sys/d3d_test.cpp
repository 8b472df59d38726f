/*
 * Tests the Direct3D layer on the headless host, from the set-up of a device to the drawing of
 * execute buffers and the loading of textures. The fixture builds a full-screen flipping chain,
 * takes the device from its back buffer and gives it a viewport and one reusable execute buffer.
 * Small helpers assemble instruction streams byte by byte, and the fixture's run() copies a stream
 * into that buffer, describes it and executes it. Results are checked both through return codes
 * and by reading the device's and textures' own fields. Host faults are set within a test to stand
 * for machines that lack an ability or fail a call.
 */
#include "sys/d3d.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "support/headless_fixture.h"

namespace {

LRESULT plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// A 16-bit flipping display with the default machine's hardware device on
// its back buffer.
class Direct3D : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_headless();
    WNDCLASSA wc{};
    wc.lpfnWndProc = plain_proc;
    wc.lpszClassName = "W";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "W", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    // The exclusive level has to come first, since under normal cooperation both the mode change
    // and the flipping chain below are refused.
    ASSERT_EQ(dd->SetCooperativeLevel(w, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 16), DD_OK);
    DDSURFACEDESC d{};
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.dwBackBufferCount = 1;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    ASSERT_EQ(dd->CreateSurface(&d, &primary, nullptr), DD_OK);
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
    void* out = nullptr;
    ASSERT_EQ(dd->QueryInterface(IID_IDirect3D, &out), DD_OK);
    d3d = static_cast<IDirect3D*>(out);
    // The device is an interface of the back buffer itself, chosen by the hardware device's GUID,
    // so whatever it draws goes to that surface.
    ASSERT_EQ(back->QueryInterface(d3d_sys_hardware_device().guid, &out), DD_OK);
    device = static_cast<IDirect3DDevice*>(out);
    ASSERT_EQ(d3d->CreateViewport(&viewport, nullptr), DD_OK);
    ASSERT_EQ(device->AddViewport(viewport), DD_OK);
    // Of the 4096 bytes, run() uses the start for vertices and everything from 1024 for
    // instructions, which leaves 3072 bytes for a stream.
    D3DEXECUTEBUFFERDESC desc{sizeof(D3DEXECUTEBUFFERDESC), D3DDEB_BUFSIZE, 0, 4096, nullptr};
    ASSERT_EQ(device->CreateExecuteBuffer(&desc, &buffer, nullptr), DD_OK);
  }
  // Releases in the reverse order of creation. The live object count must then be zero, so a test
  // that makes further surfaces, palettes or textures has to release them itself before it ends.
  void TearDown() override {
    buffer->Release();
    viewport->Release();
    device->Release();
    d3d->Release();
    back->Release();
    primary->Release();
    dd->Release();
    EXPECT_EQ(ddraw_state.live_objects, 0);
  }
  // Runs an instruction stream over `vertices` vertices of one white
  // triangle's corners.
  HRESULT run(const std::vector<u8>& instructions, DWORD vertices = 3) {
    D3DEXECUTEBUFFERDESC desc{};
    EXPECT_EQ(buffer->Lock(&desc), DD_OK);
    u8* data = static_cast<u8*>(desc.lpData);
    // These vertices are already in screen coordinates, so the corners are pixels: a right
    // triangle with legs of 8. The three always get written, whatever `vertices` says; that
    // argument only changes the count declared to the device.
    const D3DTLVERTEX corners[3] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0}, {8, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                    {0, 8, 0, 1, 0xFFFFFFFF, 0, 0, 0}};
    std::memcpy(data, corners, sizeof corners);
    // The offset must stay equal to the instruction offset given in `ed` below, and past the 96
    // bytes of the corners.
    std::memcpy(data + 1024, instructions.data(), instructions.size());
    buffer->Unlock();
    D3DEXECUTEDATA ed{sizeof ed, 0, vertices, 1024, DWORD(instructions.size()), 0};
    EXPECT_EQ(buffer->SetExecuteData(&ed), DD_OK);
    return device->Execute(buffer, viewport, D3DEXECUTE_UNCLIPPED);
  }
  IDirectDraw* dd = nullptr;
  IDirectDrawSurface* primary = nullptr;
  IDirectDrawSurface* back = nullptr;
  IDirect3D* d3d = nullptr;
  IDirect3DDevice* device = nullptr;
  IDirect3DViewport* viewport = nullptr;
  IDirect3DExecuteBuffer* buffer = nullptr;
};

// Appends the low `bytes_each` bytes of each word, lowest byte first, as the instruction
// structures lie in memory. For example, {1, 2} with two bytes each becomes 01 00 02 00.
void put(std::vector<u8>& out, std::initializer_list<u32> words, int bytes_each = 4) {
  for (u32 w : words)
    for (int i = 0; i < bytes_each; ++i) out.push_back(u8(w >> (8 * i)));
}

// An instruction header is the opcode, the size in bytes of one element and a 16-bit element
// count, low byte first. The elements must follow at once, and nothing here checks that they do,
// which lets the tests build broken streams.
std::vector<u8> header(u8 op, u8 size, u16 count) { return {op, size, u8(count), u8(count >> 8)}; }

std::vector<u8> stream(std::initializer_list<std::vector<u8>> parts) {
  std::vector<u8> s;
  for (const auto& p : parts) s.insert(s.end(), p.begin(), p.end());
  return s;
}

// One element of 16 bytes: 4 of flags, two 16-bit vertex positions, then the count and a reserved
// word of 4 each. The copy flag takes the vertices as they are, without transforming or lighting
// them.
std::vector<u8> process(u32 count) {
  std::vector<u8> s = header(D3DOP_PROCESSVERTICES, 16, 1);
  put(s, {D3DPROCESSVERTICES_COPY});
  put(s, {0, 0}, 2);
  put(s, {count, 0});
  return s;
}

// One element of 8 bytes: three 16-bit vertex indices and a 16-bit flags word left at zero.
std::vector<u8> triangle(u16 a, u16 b, u16 c) {
  std::vector<u8> s = header(D3DOP_TRIANGLE, 8, 1);
  put(s, {a, b, c, 0}, 2);
  return s;
}

}  // namespace

TEST_F(Direct3D, AnExecuteDrawsItsTrianglesAndRefusesWhatItCannotRead) {
  ASSERT_EQ(device->BeginScene(), DD_OK);
  const std::vector<u8> exit = header(D3DOP_EXIT, 0, 0);
  EXPECT_EQ(run(stream({process(3), triangle(0, 1, 2), exit})), DD_OK);
  EXPECT_EQ(device->triangles_drawn, 1u);
  // Each stream breaks one rule. The first processes vertices 0 and 1 but draws with index 2,
  // although the buffer holds three. The third declares 50 elements of 8 bytes, 400 in all, with
  // none behind the header. The fourth does supply its 6 bytes, so only the element size is wrong.
  struct Case {
    const char* name;
    std::vector<u8> instructions;
    DWORD vertices;
  } bad[] = {
      {"an index past the processed vertices", stream({process(2), triangle(0, 1, 2), exit}), 3},
      {"processing more vertices than there are", stream({process(4), exit}), 3},
      {"an element count past the end", stream({header(D3DOP_TRIANGLE, 8, 50)}), 3},
      {"a wrong element size", stream({header(D3DOP_TRIANGLE, 6, 1), std::vector<u8>(6, 0), exit}), 3},
      {"an unknown opcode", stream({header(42, 0, 0), exit}), 3},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.instructions, c.vertices), D3DERR_EXECUTE_FAILED);
  }
  // Still the one triangle of the good stream, so the refused streams added nothing to the count.
  EXPECT_EQ(device->triangles_drawn, 1u);
  ASSERT_EQ(device->EndScene(), DD_OK);
}

TEST_F(Direct3D, ExecutingNeedsAnOpenSceneAndAnUnlockedSurface) {
  const std::vector<u8> draw = stream({process(3), triangle(0, 1, 2), header(D3DOP_EXIT, 0, 0)});
  // The buffer is filled and described without error even here; it is Execute that refuses,
  // because no scene is open.
  EXPECT_EQ(run(draw), D3DERR_SCENE_NOT_IN_SCENE);
  ASSERT_EQ(device->BeginScene(), DD_OK);
  EXPECT_EQ(device->BeginScene(), D3DERR_SCENE_IN_SCENE);
  DDSURFACEDESC d{};
  // The back buffer is the device's render target, so a lock on it blocks drawing. The refusal
  // leaves the scene open, and the same stream succeeds once the lock is gone.
  ASSERT_EQ(back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(run(draw), DDERR_SURFACEBUSY);
  back->Unlock(nullptr);
  EXPECT_EQ(run(draw), DD_OK);
  EXPECT_EQ(device->EndScene(), DD_OK);
  EXPECT_EQ(device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
}

TEST_F(Direct3D, TexturesTakeTextureMemoryAndLoadTheirColours) {
  // Small enough to be filled by one 16-bit texture: 16 x 16 x 2 is 512 bytes, leaving 488, so a
  // second does not fit. An 8-bit one takes 256 and leaves 744.
  ddraw_config.texture_memory = 1000;
  // The expected colours widen each channel to 8 bits. In 4444, 0x80F0 has alpha 8 and green 15,
  // giving 0x88 and 0xFF. The 1555 texel has its top bit clear and so gets alpha 0, while 565 has
  // no alpha bits and counts as opaque. Index 3 finds 10, 20, 30 in the palette, which is
  // 0x0A141E.
  struct Case {
    const char* name;
    DDPIXELFORMAT format;
    u16 texel;  // the texel written (an index for 8-bit)
    u32 argb;   // what it draws as
  } cases[] = {
      {"565", d3d_format_565(), 0xF800, 0xFFFF0000},
      {"1555 without alpha", d3d_format_1555(), 0x03E0, 0x0000FF00},
      {"4444", d3d_format_4444(), 0x80F0, 0x8800FF00},
      {"8bit", d3d_format_8bit(), 3, 0xFF0A141E},
  };
  PALETTEENTRY entries[256] = {};
  entries[3] = PALETTEENTRY{10, 20, 30, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DDSURFACEDESC d{};
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = d.dwHeight = 16;
    d.ddpfPixelFormat = c.format;
    // The staging copy lies in system memory and must not count against the texture memory, as the
    // free bytes checked below show.
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface *staging = nullptr, *video = nullptr, *second = nullptr;
    ASSERT_EQ(dd->CreateSurface(&d, &staging, nullptr), DD_OK);
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY;
    ASSERT_EQ(dd->CreateSurface(&d, &video, nullptr), DD_OK);
    DWORD total = 0, free = 0;
    DDSCAPS texture_caps{DDSCAPS_TEXTURE};
    ASSERT_EQ(dd->GetAvailableVidMem(&texture_caps, &total, &free), DD_OK);
    EXPECT_EQ(free, 1000 - 256 * c.format.dwRGBBitCount / 8);
    if (c.format.dwRGBBitCount == 16) {
      EXPECT_EQ(dd->CreateSurface(&d, &second, nullptr), DDERR_OUTOFVIDEOMEMORY);
    } else {
      IDirectDrawPalette* palette = nullptr;
      ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
      video->SetPalette(palette);
      // The surface holds its own reference, so the palette is still there when Load turns the
      // indices into colours.
      palette->Release();
    }
    DDSURFACEDESC locked{};
    ASSERT_EQ(staging->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    // Writes only the first texel, in one or two bytes. The low byte comes first in memory, so the
    // 8-bit case copies the index itself.
    std::memcpy(locked.lpSurface, &c.texel, c.format.dwRGBBitCount / 8);
    staging->Unlock(nullptr);
    void* a = nullptr;
    void* b = nullptr;
    ASSERT_EQ(staging->QueryInterface(IID_IDirect3DTexture, &a), DD_OK);
    ASSERT_EQ(video->QueryInterface(IID_IDirect3DTexture, &b), DD_OK);
    auto* from = static_cast<IDirect3DTexture*>(a);
    auto* to = static_cast<IDirect3DTexture*>(b);
    // Both ends of the key range are the written texel, so only that value is keyed: texel 0
    // matches and its untouched neighbour does not.
    DDCOLORKEY key{c.texel, c.texel};
    video->SetColorKey(DDCKEY_SRCBLT, &key);
    ASSERT_EQ(to->Load(from), DD_OK);
    EXPECT_EQ(to->argb[0], c.argb);
    EXPECT_EQ(to->keyed[0], 1);
    EXPECT_EQ(to->keyed[1], 0);
    D3DTEXTUREHANDLE handle = 0;
    ASSERT_EQ(to->GetHandle(device, &handle), DD_OK);
    // Handles count from one, so handle 1 is slot 0 of the device's table.
    EXPECT_EQ(device->textures[handle - 1], to);
    to->Release();
    from->Release();
    // Releasing the texture empties its slot even though the surface under it is still alive.
    EXPECT_EQ(device->textures[handle - 1], nullptr);
    video->Release();
    staging->Release();
    ASSERT_EQ(dd->GetAvailableVidMem(&texture_caps, &total, &free), DD_OK);
    // The memory is back in full, which the next case relies on for its own sums.
    EXPECT_EQ(free, 1000u);
  }
}

// The 3D card of another machine: what it lacks is gone from its hardware
// device's description and texture formats; the software device keeps
// what it has. A set-up call the machine fails gives its result.
TEST_F(Direct3D, TheCardFaultsTakeAbilitiesAndFormatsFromTheHardwareDevice) {
  // The triangle caps of the hardware device and of the software one.
  auto tri_caps = [this] {
    std::pair<D3DPRIMCAPS, D3DPRIMCAPS> caps{};
    EXPECT_EQ(d3d->EnumDevices(
                  [](GUID*, char*, char*, D3DDEVICEDESC* hw, D3DDEVICEDESC* em, void* context) -> HRESULT {
                    // The callback captures nothing and reaches the pair through the context
                    // pointer. Non-zero flags in the hardware description mark the hardware
                    // device; otherwise the caps are read from the emulation description.
                    auto& c = *static_cast<std::pair<D3DPRIMCAPS, D3DPRIMCAPS>*>(context);
                    (hw->dwFlags ? c.first : c.second) = hw->dwFlags ? hw->dpcTriCaps : em->dpcTriCaps;
                    return D3DENUMRET_OK;
                  },
                  &caps),
              D3D_OK);
    return caps;
  };
  // Faults add up, so all four are in force for the checks that follow.
  for (SysFault f : {SysFault::no_8bit_textures, SysFault::no_1555_textures, SysFault::square_textures,
                     SysFault::alpha_gouraud_only})
    host_fault_set(f);
  const auto [hardware, software] = tri_caps();
  EXPECT_TRUE(hardware.dwTextureCaps & D3DPTEXTURECAPS_SQUAREONLY);
  EXPECT_FALSE(hardware.dwShadeCaps & D3DPSHADECAPS_ALPHAFLATBLEND);
  EXPECT_TRUE(hardware.dwShadeCaps & D3DPSHADECAPS_ALPHAGOURAUDBLEND);
  EXPECT_FALSE(software.dwTextureCaps & D3DPTEXTURECAPS_SQUAREONLY);
  std::vector<DWORD> formats;  // red masks, 0 for the palettised
  ASSERT_EQ(device->EnumTextureFormats(
                [](DDSURFACEDESC* d, void* context) -> HRESULT {
                  static_cast<std::vector<DWORD>*>(context)->push_back(d->ddpfPixelFormat.dwRBitMask);
                  return D3DENUMRET_OK;
                },
                &formats),
            D3D_OK);
  // 555 and 1555 share the red mask 0x7C00, so it would appear twice if both were listed. The
  // missing zero shows that the palettised format is gone.
  EXPECT_EQ(formats, (std::vector<DWORD>{0xF800, 0x7C00, 0x0F00})) << "565, 555 and 4444";
  host_fault_set(SysFault::no_alpha_blend);
  // The caps are enumerated afresh, since the pair read earlier was taken before this fault was
  // set.
  const DWORD shading = tri_caps().first.dwShadeCaps;
  EXPECT_EQ(shading & (D3DPSHADECAPS_ALPHAFLATBLEND | D3DPSHADECAPS_ALPHAGOURAUDBLEND), 0u);
  EXPECT_TRUE(shading & D3DPSHADECAPS_ALPHAFLATSTIPPLED);

  void* out = nullptr;
  // From here each fault hits a different call. The earlier ones stay set, but the fixture's
  // objects already exist and keep working, so every call gets as far as its own error.
  host_fault_set(SysFault::no_direct3d);
  EXPECT_EQ(dd->QueryInterface(IID_IDirect3D, &out), E_NOINTERFACE);
  host_fault_set(SysFault::create_device);
  EXPECT_EQ(back->QueryInterface(d3d_sys_hardware_device().guid, &out), DDERR_OUTOFVIDEOMEMORY);
  host_fault_set(SysFault::create_viewport);
  IDirect3DViewport* v = nullptr;
  EXPECT_EQ(d3d->CreateViewport(&v, nullptr), DDERR_OUTOFMEMORY);
  host_fault_set(SysFault::set_viewport);
  D3DVIEWPORT parameters{};
  EXPECT_EQ(viewport->SetViewport(&parameters), D3DERR_SETVIEWPORTDATA_FAILED);
  host_fault_set(SysFault::create_execute_buffer);
  D3DEXECUTEBUFFERDESC desc{sizeof(D3DEXECUTEBUFFERDESC), D3DDEB_BUFSIZE, 0, 4096, nullptr};
  IDirect3DExecuteBuffer* b = nullptr;
  EXPECT_EQ(device->CreateExecuteBuffer(&desc, &b, nullptr), D3DERR_EXECUTE_CREATE_FAILED);
  host_fault_set(SysFault::create_material);
  IDirect3DMaterial* m = nullptr;
  EXPECT_EQ(d3d->CreateMaterial(&m, nullptr), D3DERR_MATERIAL_CREATE_FAILED);
  // A failed call must not hand out a pointer. `out` served both failed queries, so this one check
  // covers the two.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(m, nullptr);
}
