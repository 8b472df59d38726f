// The 3D interface, its devices, viewports, materials, execute buffers and
// textures, held in memory; executing a buffer draws with sys/d3d_raster.
#include "sys/d3d.h"

#include <algorithm>
#include <cstring>

#include "sys/d3d_raster.h"
#include "sys/host.h"

namespace {

// An execute buffer larger than this is refused.
constexpr DWORD kMaxExecuteBuffer = 1u << 20;

// d3d_device_create_on looks a device up by this value and takes the first match, so two devices
// must not share one.
const GUID kEmulationGuid{0x5A4C0100, 0, 0, {0, 0, 0, 0, 0, 0, 1, 0}};
const GUID kHardwareGuid{0x5A4C0101, 0, 0, {0, 0, 0, 0, 0, 0, 1, 1}};

// strncpy leaves the text unterminated when it fills the space, so the last byte is set by hand.
// The size must be at least 1, or size - 1 wraps.
void copy_text(char* out, size_t size, const char* text) {
  std::strncpy(out, text, size - 1);
  out[size - 1] = 0;
}

// The flags of the hardware description are the only mark of a hardware device; a software one
// sets just the size there and leaves the flags zero.
bool is_hardware(const D3DSysDevice& d) { return d.hardware.dwFlags != 0; }

// The devices the machine offers now: without hardware 3D only the software ones.
bool offered(const D3DSysDevice& d) { return !(is_hardware(d) && host_fault(SysFault::no_3d_hardware)); }

const D3DDEVICEDESC& working_desc(const D3DSysDevice& d) { return is_hardware(d) ? d.hardware : d.emulation; }

// A hardware device as the machine's 3D card has it: what the card lacks
// is taken out of its description and its texture formats.
D3DSysDevice machine_device(D3DSysDevice d) {
  // The device came in by value, so the edits below change a copy and d3d_config keeps the full
  // description.
  if (!is_hardware(d)) return d;
  for (D3DPRIMCAPS* caps : {&d.hardware.dpcTriCaps, &d.hardware.dpcLineCaps}) {
    // This fault takes away both kinds of alpha blending, the next one only the flat kind.
    if (host_fault(SysFault::no_alpha_blend))
      caps->dwShadeCaps &= ~DWORD(D3DPSHADECAPS_ALPHAFLATBLEND | D3DPSHADECAPS_ALPHAGOURAUDBLEND);
    if (host_fault(SysFault::alpha_gouraud_only)) caps->dwShadeCaps &= ~DWORD(D3DPSHADECAPS_ALPHAFLATBLEND);
    // Square-only is a restriction, so this fault adds a bit where the others clear one.
    if (host_fault(SysFault::square_textures)) caps->dwTextureCaps |= D3DPTEXTURECAPS_SQUAREONLY;
  }
  const struct {
    SysFault lacking;
    DDPIXELFORMAT format;
  } kinds[] = {{SysFault::no_8bit_textures, d3d_format_8bit()},
               {SysFault::no_565_textures, d3d_format_565()},
               {SysFault::no_1555_textures, d3d_format_1555()}};
  // The list is packed in place: kept never passes i, so an entry is read before it can be
  // overwritten. Without 565, five formats become 8-bit, 555, 1555 and 4444 with kept at 4;
  // entries from the new count on are stale.
  int kept = 0;
  for (int i = 0; i < d.format_count; ++i) {
    bool lacking = false;
    for (const auto& k : kinds)
      lacking = lacking || (host_fault(k.lacking) && std::memcmp(&d.formats[i], &k.format, sizeof k.format) == 0);
    if (!lacking) d.formats[kept++] = d.formats[i];
  }
  d.format_count = kept;
  return d;
}

// Copies the bytes out because an offset in an execute buffer need not be aligned for T. There is
// no bounds check, so callers must have proved that at + sizeof(T) lies within the data.
template <class T>
T read_at(const std::vector<u8>& data, size_t at) {
  T v;
  std::memcpy(&v, data.data() + at, sizeof v);
  return v;
}

// Bits to shift and width of a channel mask.
void mask_shape(DWORD mask, int& shift, int& bits) {
  shift = bits = 0;
  // A zero mask has no set bit to stop the loop below, so it leaves here with both results 0.
  // 0x07E0 gives shift 5 and 6 bits.
  if (!mask) return;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++bits;
  }
}

// A channel widened to 8 bits.
u32 channel(u32 pixel, DWORD mask, u32 absent) {
  int shift, bits;
  mask_shape(mask, shift, bits);
  // A format without this channel gets the caller's value, such as 255 for missing alpha.
  if (bits == 0) return absent;
  const u32 v = (pixel & mask) >> shift;
  if (bits >= 8) return v >> (bits - 8);
  u32 out = 0;
  // Repeats the bits until at least 8 are filled, then drops the surplus low ones, so that full
  // scale maps to 255. A 5-bit 16 becomes 1000010000 in binary, ten bits; shifting right by 2
  // gives 132. A 1-bit channel repeats eight times and gives 0 or 255.
  for (int filled = 0; filled < 8; filled += bits) out = (out << bits) | v;
  return (out >> (((8 + bits - 1) / bits) * bits - 8)) & 0xFF;
}

// Turns a texture surface's pixels into colours for drawing.
void decode_texture(IDirect3DTexture& t, bool with_key) {
  const IDirectDrawSurface& s = *t.surface;
  // Execute compares these two with the surface's palette to learn whether the decoded colours are
  // out of date.
  t.decoded_palette = s.palette;
  t.decoded_version = s.palette ? s.palette->version : 0;
  const size_t n = size_t(s.width) * size_t(s.height);
  // Texels start opaque black, which is what an 8-bit surface without a palette keeps.
  t.argb.assign(n, 0xFF000000u);
  t.keyed.clear();
  // Without a key the keyed list stays empty, and Execute passes an empty list to the rasteriser
  // as null.
  const bool key = with_key && s.has_colour_key;
  if (key) t.keyed.assign(n, 0);
  const DDPIXELFORMAT& f = s.format;
  for (int y = 0; y < s.height; ++y) {
    // Rows are pitch bytes apart, which may be more than the width needs; the decoded arrays have
    // no such padding.
    const u8* row = s.pixels.data() + size_t(y) * size_t(s.pitch);
    for (int x = 0; x < s.width; ++x) {
      const size_t i = size_t(y) * size_t(s.width) + size_t(x);
      u32 raw;
      if (s.bits == 8) {
        raw = row[x];
        if (s.palette) {
          const PALETTEENTRY& e = s.palette->entries[raw];
          t.argb[i] = 0xFF000000u | (u32(e.peRed) << 16) | (u32(e.peGreen) << 8) | e.peBlue;
        }
      } else {
        // Any depth other than 8 is read as two bytes, low byte first.
        raw = u32(row[2 * x]) | (u32(row[2 * x + 1]) << 8);
        const u32 a = (f.dwFlags & DDPF_ALPHAPIXELS) ? channel(raw, f.dwRGBAlphaBitMask, 255) : 255;
        t.argb[i] = (a << 24) | (channel(raw, f.dwRBitMask, 0) << 16) | (channel(raw, f.dwGBitMask, 0) << 8) |
                    channel(raw, f.dwBBitMask, 0);
      }
      // The key is compared with the stored pixel, a palette index at 8 bits, and not with the
      // decoded colour. Two indices of the same colour are therefore keyed separately.
      if (key && raw == s.colour_key) t.keyed[i] = 1;
    }
  }
  // What the rasteriser's quick loops read.
  t.packed565.resize(n);
  t.packed555.resize(n);
  // Stays true while each alpha is exactly 0 or 255, as in a 1555 texture; one value between them
  // clears it for the whole texture.
  t.binary_alpha = true;
  bool any_clear = false;
  for (size_t i = 0; i < n; ++i) {
    const u32 c = t.argb[i];
    const u32 r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF, a = c >> 24;
    // Keeps the top 5, 6 and 5 bits of red, green and blue: pure green 0x00FF00 packs to 0x07E0
    // here and to 0x03E0 in the 555 form.
    t.packed565[i] = u16(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
    t.packed555[i] = u16(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3));
    t.binary_alpha = t.binary_alpha && (a == 0 || a == 255);
    any_clear = any_clear || a == 0;
  }
  t.clear.clear();
  t.keyed_or_clear.clear();
  // The list of fully transparent texels is built only if there is one, so an empty list means
  // none.
  if (any_clear) {
    t.clear.resize(n);
    for (size_t i = 0; i < n; ++i) t.clear[i] = (t.argb[i] >> 24) == 0 ? 1 : 0;
  }
  if (key) {
    // The union of both masks is made for keyed textures only; without clear texels it is just a
    // copy of the key mask.
    t.keyed_or_clear = t.keyed;
    for (size_t i = 0; any_clear && i < n; ++i) t.keyed_or_clear[i] |= t.clear[i];
  }
}

// Each create function here counts its object once, and the final Release takes it off again, so
// the live total in ddraw_state stays balanced.
void count_new() { ++ddraw_state.live_objects; }
void count_gone() { --ddraw_state.live_objects; }

}  // namespace

// --- the machine's devices and formats ---------------------------------------------

DDPIXELFORMAT d3d_format_8bit() { return DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_PALETTEINDEXED8 | DDPF_RGB, 8, 0, 0, 0, 0}; }
DDPIXELFORMAT d3d_format_565() { return DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0}; }
DDPIXELFORMAT d3d_format_555() { return DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0}; }
// The colour masks equal those of 555; the alpha flag and mask alone tell the two apart, which is
// why Load compares the alpha mask too.
DDPIXELFORMAT d3d_format_1555() {
  return DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
}
DDPIXELFORMAT d3d_format_4444() {
  return DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
}

D3DSysDevice d3d_sys_emulation_device() {
  D3DSysDevice d{};
  d.guid = kEmulationGuid;
  copy_text(d.description, sizeof d.description, "Software rasteriser in RGB colour");
  copy_text(d.name, sizeof d.name, "RGB Emulation");
  // Both descriptions get their size, but only the emulation one gets flags below. Setting
  // hardware flags here would make is_hardware treat this as a hardware device.
  d.hardware.dwSize = d.emulation.dwSize = sizeof(D3DDEVICEDESC);
  D3DDEVICEDESC& e = d.emulation;
  e.dwFlags = D3DDD_COLORMODEL | D3DDD_LINECAPS | D3DDD_TRICAPS | D3DDD_DEVICERENDERBITDEPTH;
  e.dcmColorModel = D3DCOLOR_RGB;
  e.dwDeviceRenderBitDepth = DDBD_8 | DDBD_16 | DDBD_32;
  e.dpcTriCaps = D3DPRIMCAPS{sizeof(D3DPRIMCAPS), D3DPRASTERCAPS_SUBPIXEL,
                             D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAFLATSTIPPLED,
                             D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_TRANSPARENCY,
                             D3DPTFILTERCAPS_NEAREST, D3DPTBLENDCAPS_MODULATE};
  // Lines take the triangle capabilities whole, so this copy must follow the assignment above.
  e.dpcLineCaps = e.dpcTriCaps;
  d.formats[0] = d3d_format_8bit();
  d.formats[1] = d3d_format_565();
  d.format_count = 2;
  return d;
}

D3DSysDevice d3d_sys_hardware_device() {
  D3DSysDevice d{};
  d.guid = kHardwareGuid;
  copy_text(d.description, sizeof d.description, "ZUL 3D accelerator");
  copy_text(d.name, sizeof d.name, "ZUL3D");
  d.hardware.dwSize = d.emulation.dwSize = sizeof(D3DDEVICEDESC);
  D3DDEVICEDESC& h = d.hardware;
  // These flags being non-zero makes the device count as hardware, and so subject to the machine's
  // faults.
  h.dwFlags = D3DDD_COLORMODEL | D3DDD_DEVCAPS | D3DDD_LINECAPS | D3DDD_TRICAPS | D3DDD_DEVICERENDERBITDEPTH;
  h.dcmColorModel = D3DCOLOR_RGB;
  h.dwDeviceRenderBitDepth = DDBD_16;
  h.dpcTriCaps = D3DPRIMCAPS{sizeof(D3DPRIMCAPS), D3DPRASTERCAPS_SUBPIXEL,
                             D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAFLATBLEND |
                                 D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_ALPHAFLATSTIPPLED,
                             D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_TRANSPARENCY,
                             D3DPTFILTERCAPS_NEAREST | D3DPTFILTERCAPS_LINEAR,
                             D3DPTBLENDCAPS_MODULATE | D3DPTBLENDCAPS_MODULATEALPHA};
  h.dpcLineCaps = h.dpcTriCaps;
  d.formats[0] = d3d_format_8bit();
  d.formats[1] = d3d_format_565();
  d.formats[2] = d3d_format_555();
  d.formats[3] = d3d_format_1555();
  d.formats[4] = d3d_format_4444();
  d.format_count = 5;
  return d;
}

namespace {

D3DSysConfig default_config() {
  D3DSysConfig c{};
  c.devices[0] = d3d_sys_emulation_device();
  c.devices[1] = d3d_sys_hardware_device();
  c.device_count = 2;
  return c;
}

}  // namespace

D3DSysConfig d3d_config = default_config();

// Live devices hold only an index into this list and look their description up when used, so
// replacing it changes what they report and whether they honour colour keys.
void d3d_reset() { d3d_config = default_config(); }

// --- the 3D interface ---------------------------------------------------------------

HRESULT d3d_create(IDirectDraw* dd, IDirect3D** out) {
  *out = nullptr;
  if (!dd) return DDERR_INVALIDPARAMS;
  auto* d = new IDirect3D{};
  // The caller owns this first reference. The object holds one on dd in turn, given back by its
  // last Release.
  d->refs = 1;
  d->dd = dd;
  dd->AddRef();
  count_new();
  *out = d;
  return D3D_OK;
}

HRESULT IDirect3D::EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context) {
  if (!callback) return DDERR_INVALIDPARAMS;
  if (host_fault(SysFault::enum_devices)) return DDERR_GENERIC;
  for (int i = 0; i < d3d_config.device_count; ++i) {
    // The callback gets pointers into this local copy, so it must copy what it wants to keep
    // before it returns.
    D3DSysDevice d = machine_device(d3d_config.devices[i]);
    if (!offered(d)) continue;
    // A cancel ends the listing early but is still a success.
    if (callback(&d.guid, d.description, d.name, &d.hardware, &d.emulation, context) == D3DENUMRET_CANCEL) break;
  }
  return D3D_OK;
}

HRESULT IDirect3D::CreateViewport(IDirect3DViewport** out, void*) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (host_fault(SysFault::create_viewport)) return DDERR_OUTOFMEMORY;
  // The viewport belongs to no device until AddViewport links it, and SetViewport refuses to work
  // before that.
  auto* v = new IDirect3DViewport{};
  v->refs = 1;
  count_new();
  *out = v;
  return D3D_OK;
}

HRESULT IDirect3D::CreateMaterial(IDirect3DMaterial** out, void*) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (host_fault(SysFault::create_material)) return D3DERR_MATERIAL_CREATE_FAILED;
  auto* m = new IDirect3DMaterial{};
  m->refs = 1;
  count_new();
  *out = m;
  return D3D_OK;
}

ULONG IDirect3D::Release() {
  // Any reference left keeps the object; the last one lets go of dd before the object is deleted.
  if (--refs) return refs;
  dd->Release();
  count_gone();
  delete this;
  return 0;
}

// --- viewports and materials ------------------------------------------------------------

HRESULT IDirect3DViewport::SetViewport(D3DVIEWPORT* v) {
  if (!v || !device || host_fault(SysFault::set_viewport)) return D3DERR_SETVIEWPORTDATA_FAILED;
  viewport = *v;
  // From now on Execute clips to this rectangle; until then it draws over the whole target.
  viewport_set = true;
  return D3D_OK;
}

ULONG IDirect3DViewport::Release() {
  if (--refs) return refs;
  // The device holds no reference to its viewport, so its pointer must be cleared here or it would
  // dangle.
  if (device && device->viewport == this) device->viewport = nullptr;
  count_gone();
  delete this;
  return 0;
}

HRESULT IDirect3DMaterial::SetMaterial(D3DMATERIAL* m) {
  if (!m) return D3DERR_MATERIAL_SETDATA_FAILED;
  material = *m;
  return D3D_OK;
}

HRESULT IDirect3DMaterial::GetHandle(IDirect3DDevice* device, D3DMATERIALHANDLE* out) {
  if (!device || !out) return DDERR_INVALIDPARAMS;
  // One counter serves all materials and starts handing out at 1, so 0 can mean that none has been
  // given. A material keeps its first handle whichever device asks later.
  static D3DMATERIALHANDLE next = 0;
  if (!handle) handle = ++next;
  *out = handle;
  return D3D_OK;
}

ULONG IDirect3DMaterial::Release() {
  if (--refs) return refs;
  count_gone();
  delete this;
  return 0;
}

// --- devices ------------------------------------------------------------------------

HRESULT d3d_device_create_on(IDirectDrawSurface* surface, const GUID& guid, IDirect3DDevice** out) {
  *out = nullptr;
  int index = -1;
  // Devices that the machine does not offer are passed over even if the GUID matches, so asking
  // for hardware without a 3D card ends in E_NOINTERFACE.
  for (int i = 0; i < d3d_config.device_count && index < 0; ++i)
    if (d3d_config.devices[i].guid == guid && offered(d3d_config.devices[i])) index = i;
  if (index < 0) return E_NOINTERFACE;
  if (!(surface->caps & DDSCAPS_3DDEVICE)) return DDERR_INVALIDCAPS;
  if (host_fault(SysFault::create_device)) return DDERR_OUTOFVIDEOMEMORY;
  // Rendering is to 16-bit surfaces only.
  if (surface->bits != 16) return DDERR_INVALIDPIXELFORMAT;
  auto* d = new IDirect3DDevice{};
  d->refs = 1;
  d->target = surface;
  // The device keeps its target alive until its own last Release.
  surface->AddRef();
  d->device_index = index;
  count_new();
  *out = d;
  return D3D_OK;
}

HRESULT IDirect3DDevice::EnumTextureFormats(LPD3DENUMTEXTUREFORMATSCALLBACK callback, void* context) {
  if (!callback) return DDERR_INVALIDPARAMS;
  if (host_fault(SysFault::enum_texture_formats)) return DDERR_GENERIC;
  // The faults are applied again at each call, so the list follows the machine's present state.
  const D3DSysDevice d = machine_device(d3d_config.devices[device_index]);
  for (int i = 0; i < d.format_count; ++i) {
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    // The flags say that only the capabilities and the pixel format are filled in; the size fields
    // stay zero.
    desc.dwFlags = DDSD_CAPS | DDSD_PIXELFORMAT;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    desc.ddpfPixelFormat = d.formats[i];
    if (callback(&desc, context) == D3DENUMRET_CANCEL) break;
  }
  return D3D_OK;
}

HRESULT IDirect3DDevice::AddViewport(IDirect3DViewport* v) {
  if (!v) return DDERR_INVALIDPARAMS;
  // A device takes one viewport. The two then point at each other without references, and
  // whichever goes first clears the other's pointer.
  if (viewport) return DDERR_ALREADYINITIALIZED;
  if (host_fault(SysFault::add_viewport)) return DDERR_INVALIDOBJECT;
  viewport = v;
  v->device = this;
  return D3D_OK;
}

HRESULT IDirect3DDevice::CreateExecuteBuffer(D3DEXECUTEBUFFERDESC* desc, IDirect3DExecuteBuffer** out, void*) {
  if (!desc || !out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // Sizes from 1 byte to 1 MiB (1048576) inclusive are accepted.
  if (!(desc->dwFlags & D3DDEB_BUFSIZE) || desc->dwBufferSize == 0 || desc->dwBufferSize > kMaxExecuteBuffer ||
      host_fault(SysFault::create_execute_buffer))
    return D3DERR_EXECUTE_CREATE_FAILED;
  auto* b = new IDirect3DExecuteBuffer{};
  b->refs = 1;
  // This takes no reference on the device; Execute uses it to refuse a buffer made by another
  // device.
  b->device = this;
  // The size is fixed here, and the pointer that Lock hands out relies on the storage not being
  // reallocated.
  b->data.assign(desc->dwBufferSize, 0);
  count_new();
  *out = b;
  return D3D_OK;
}

HRESULT IDirect3DDevice::BeginScene() {
  if (in_scene) return D3DERR_SCENE_IN_SCENE;
  in_scene = true;
  ++scenes;
  return D3D_OK;
}

HRESULT IDirect3DDevice::EndScene() {
  if (!in_scene) return D3DERR_SCENE_NOT_IN_SCENE;
  in_scene = false;
  return D3D_OK;
}

// Runs the buffer's instructions in order: vertices are copied into the device's own array,
// triangles and lines index that array, and state instructions change how later ones draw. The
// states belong to the device, so they carry over to the next buffer.
HRESULT IDirect3DDevice::Execute(IDirect3DExecuteBuffer* buffer, IDirect3DViewport* v, DWORD) {
  if (!buffer || buffer->device != this || !v || v != viewport) return DDERR_INVALIDPARAMS;
  if (!in_scene) return D3DERR_SCENE_NOT_IN_SCENE;
  if (buffer->locked) return D3DERR_EXECUTE_LOCKED;
  if (target->lost) return DDERR_SURFACELOST;
  if (target->locked) return DDERR_SURFACEBUSY;
  const std::vector<u8>& data = buffer->data;
  const D3DEXECUTEDATA& ed = buffer->execute_data;
  const u64 size = data.size();
  // The sums are made in 64 bits because 32-bit offsets and counts could wrap and pass the test.
  if (u64(ed.dwVertexOffset) + u64(ed.dwVertexCount) * sizeof(D3DTLVERTEX) > size ||
      u64(ed.dwInstructionOffset) + ed.dwInstructionLength > size)
    return D3DERR_EXECUTE_FAILED;
  ++executes;
  // The array only grows, so it can hold vertices of an earlier buffer; the processed limit below
  // starts at 0 for each run.
  if (vertices.size() < ed.dwVertexCount) vertices.resize(ed.dwVertexCount);
  size_t processed = 0;  // vertices that triangles and lines may use

  // A green mask of 0x03E0 marks a 555 target, any other is taken as 565. The clip rectangle
  // starts as the whole surface.
  RasterTarget t{target->pixels.data(), target->pitch, target->width, target->height,
                 target->format.dwGBitMask == 0x03E0, 0, 0, target->width, target->height};
  if (v->viewport_set) {
    t.clip_x0 = int(std::min<DWORD>(v->viewport.dwX, DWORD(t.width)));
    t.clip_y0 = int(std::min<DWORD>(v->viewport.dwY, DWORD(t.height)));
    // The right and lower edges are summed in 64 bits and cut to the target: x 600 with width 100
    // on a 640-wide target clips to 600..640.
    t.clip_x1 = int(std::min<u64>(u64(v->viewport.dwX) + v->viewport.dwWidth, u64(t.width)));
    t.clip_y1 = int(std::min<u64>(u64(v->viewport.dwY) + v->viewport.dwHeight, u64(t.height)));
  }
  const bool colour_keys =
      (working_desc(d3d_config.devices[device_index]).dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_TRANSPARENCY) != 0;
  RasterTexture texture{};
  // Works out the drawing mode from the states as they stand. It is called for each triangle or
  // line instruction, so a state change between two of them takes effect. The mode is given the
  // address of texture, which must outlive the drawing.
  auto mode = [&]() {
    const DWORD h = states.value[D3DRENDERSTATE_TEXTUREHANDLE];
    // A handle is the slot number plus 1, so 0 selects no texture; a released texture leaves a
    // null slot. Both cases draw untextured, as does a texture not loaded.
    IDirect3DTexture* tex = (h >= 1 && h <= textures.size()) ? textures[h - 1] : nullptr;
    if (!tex || !tex->loaded) return raster_mode_of(states, nullptr);
    // New colours in an 8-bit texture's palette show from its next use.
    const IDirectDrawPalette* p = tex->surface->palette;
    // Decoding rebuilds the arrays, so it has to come before their addresses are taken below.
    if (p && (p != tex->decoded_palette || p->version != tex->decoded_version)) decode_texture(*tex, true);
    auto data = [](const std::vector<u8>& v) { return v.empty() ? nullptr : v.data(); };
    texture = RasterTexture{tex->argb.data(),
                            colour_keys ? data(tex->keyed) : nullptr,
                            tex->surface->width,
                            tex->surface->height,
                            tex->packed565.data(),
                            tex->packed555.data(),
                            data(tex->clear),
                            data(tex->keyed_or_clear),
                            tex->binary_alpha};
    return raster_mode_of(states, &texture);
  };

  size_t at = ed.dwInstructionOffset;
  const size_t end = at + ed.dwInstructionLength;
  HRESULT result = D3D_OK;
  bool done = false;
  while (!done && at + sizeof(D3DINSTRUCTION) <= end) {
    const auto ins = read_at<D3DINSTRUCTION>(data, at);
    at += sizeof ins;
    // The payload is count times item size: 3 items of 8 bytes take 24. It must fit the
    // instruction range before any item is read.
    const size_t bytes = size_t(ins.bSize) * ins.wCount;
    if (at + bytes > end) return D3DERR_EXECUTE_FAILED;
    switch (ins.bOpcode) {
      case D3DOP_EXIT:
        done = true;
        break;
      case D3DOP_PROCESSVERTICES:
        if (ins.bSize != sizeof(D3DPROCESSVERTICES)) return D3DERR_EXECUTE_FAILED;
        for (size_t k = 0; k < ins.wCount; ++k) {
          const auto pv = read_at<D3DPROCESSVERTICES>(data, at + k * sizeof(D3DPROCESSVERTICES));
          // Only plain copying is supported, so vertices must arrive already transformed. Source
          // and destination ranges must both lie within the declared vertex count.
          if (!(pv.dwFlags & D3DPROCESSVERTICES_COPY) || u64(pv.wStart) + pv.dwCount > ed.dwVertexCount ||
              u64(pv.wDest) + pv.dwCount > ed.dwVertexCount)
            return D3DERR_EXECUTE_FAILED;
          for (DWORD i = 0; i < pv.dwCount; ++i)
            vertices[pv.wDest + i] = read_at<D3DTLVERTEX>(
                data, ed.dwVertexOffset + (size_t(pv.wStart) + i) * sizeof(D3DTLVERTEX));
          // Tracks the highest end of any copied range: 4 vertices to 0 and then 2 to 4 raise it
          // from 4 to 6, and index 6 is refused.
          processed = std::max<size_t>(processed, size_t(pv.wDest) + pv.dwCount);
        }
        break;
      case D3DOP_TRIANGLE: {
        if (ins.bSize != sizeof(D3DTRIANGLE)) return D3DERR_EXECUTE_FAILED;
        // States cannot change inside one instruction, so one mode serves all its triangles.
        const RasterMode m = mode();
        for (size_t k = 0; k < ins.wCount; ++k) {
          const auto tri = read_at<D3DTRIANGLE>(data, at + k * sizeof(D3DTRIANGLE));
          // The check is made per triangle, so those before a bad one are already on the target
          // when this fails.
          if (tri.v1 >= processed || tri.v2 >= processed || tri.v3 >= processed) return D3DERR_EXECUTE_FAILED;
          raster_triangle(t, m, vertices[tri.v1], vertices[tri.v2], vertices[tri.v3]);
          ++triangles_drawn;
        }
        break;
      }
      case D3DOP_LINE: {
        if (ins.bSize != sizeof(D3DLINE)) return D3DERR_EXECUTE_FAILED;
        const RasterMode m = mode();
        for (size_t k = 0; k < ins.wCount; ++k) {
          const auto line = read_at<D3DLINE>(data, at + k * sizeof(D3DLINE));
          if (line.v1 >= processed || line.v2 >= processed) return D3DERR_EXECUTE_FAILED;
          raster_line(t, m, vertices[line.v1], vertices[line.v2]);
          ++lines_drawn;
        }
        break;
      }
      case D3DOP_STATERENDER:
      case D3DOP_STATELIGHT:
        if (ins.bSize != sizeof(D3DSTATE)) return D3DERR_EXECUTE_FAILED;
        for (size_t k = 0; k < ins.wCount; ++k) {
          const auto st = read_at<D3DSTATE>(data, at + k * sizeof(D3DSTATE));
          if (ins.bOpcode == D3DOP_STATELIGHT) {
            // Of the light states only the material is kept; others are skipped without an error,
            // as are render states outside the table.
            if (st.dwState == D3DLIGHTSTATE_MATERIAL) states.light_material = st.dwArg;
          } else if (st.dwState < D3DRENDERSTATE_COUNT) {
            states.value[st.dwState] = st.dwArg;
          }
        }
        break;
      default:
        // An unknown opcode stops the run with an error, but what was drawn before it stays and is
        // still reported below.
        result = D3DERR_EXECUTE_FAILED;
        done = true;
        break;
    }
    // Moves on by the declared payload, whatever the opcode used of it.
    at += bytes;
  }
  ddraw_surface_drawn(target);
  return result;
}

ULONG IDirect3DDevice::Release() {
  if (--refs) return refs;
  // Textures may outlive the device. Clearing their link keeps their Release from reaching into
  // the deleted device and lets them get a handle from another.
  for (IDirect3DTexture* t : textures)
    if (t) {
      t->device = nullptr;
      t->handle = 0;
    }
  if (viewport) viewport->device = nullptr;
  target->Release();
  count_gone();
  delete this;
  return 0;
}

// --- execute buffers -------------------------------------------------------------------

HRESULT IDirect3DExecuteBuffer::Lock(D3DEXECUTEBUFFERDESC* desc) {
  if (!desc) return DDERR_INVALIDPARAMS;
  if (locked) return D3DERR_EXECUTE_LOCKED;
  // This failure depends on the number of frames presented, and it leaves the buffer unlocked.
  if (host_frame_fault_fires(SysFrameFault::execute_lock_fails, ddraw_state.frames_presented))
    return D3DERR_EXECUTE_LOCK_FAILED;
  locked = true;
  desc->dwBufferSize = DWORD(data.size());
  desc->lpData = data.data();
  return D3D_OK;
}

HRESULT IDirect3DExecuteBuffer::Unlock() {
  if (!locked) return D3DERR_EXECUTE_NOT_LOCKED;
  locked = false;
  return D3D_OK;
}

HRESULT IDirect3DExecuteBuffer::SetExecuteData(D3DEXECUTEDATA* d) {
  if (!d) return DDERR_INVALIDPARAMS;
  if (locked) return D3DERR_EXECUTE_LOCKED;
  // The ranges are stored as given; Execute checks them against the buffer size on each run.
  execute_data = *d;
  return D3D_OK;
}

ULONG IDirect3DExecuteBuffer::Release() {
  if (--refs) return refs;
  count_gone();
  delete this;
  return 0;
}

// --- textures ----------------------------------------------------------------------------

HRESULT d3d_texture_of(IDirectDrawSurface* surface, IDirect3DTexture** out) {
  *out = nullptr;
  // A surface has at most one texture object, so asking again returns the same one with another
  // reference.
  if (surface->texture) {
    surface->texture->AddRef();
    *out = surface->texture;
    return D3D_OK;
  }
  auto* t = new IDirect3DTexture{};
  t->refs = 1;
  t->surface = surface;
  // The texture owns a reference on the surface, while the surface's pointer back is not counted;
  // counting both would keep the pair alive for ever.
  surface->AddRef();
  surface->texture = t;
  count_new();
  *out = t;
  return D3D_OK;
}

HRESULT IDirect3DTexture::GetHandle(IDirect3DDevice* d, D3DTEXTUREHANDLE* out) {
  if (!d || !out) return DDERR_INVALIDPARAMS;
  if (device != d) {
    if (device) return D3DERR_TEXTURE_NO_SUPPORT;  // a texture serves one device
    // Slots of released textures are used again: with handles 1, 2 and 3 given out and 2 released,
    // the next texture gets 2. Other handles never shift, because slots are not erased.
    auto free_slot = std::find(d->textures.begin(), d->textures.end(), nullptr);
    if (free_slot == d->textures.end()) free_slot = d->textures.insert(d->textures.end(), nullptr);
    *free_slot = this;
    device = d;
    handle = D3DTEXTUREHANDLE(free_slot - d->textures.begin() + 1);
  }
  *out = handle;
  return D3D_OK;
}

HRESULT IDirect3DTexture::Load(IDirect3DTexture* source) {
  if (!source || source == this) return DDERR_INVALIDPARAMS;
  const IDirectDrawSurface& from = *source->surface;
  IDirectDrawSurface& to = *surface;
  if (from.width != to.width || from.height != to.height || from.bits != to.bits ||
      from.format.dwRBitMask != to.format.dwRBitMask || from.format.dwGBitMask != to.format.dwGBitMask ||
      from.format.dwRGBAlphaBitMask != to.format.dwRGBAlphaBitMask)
    return D3DERR_TEXTURE_LOAD_FAILED;
  if (from.locked || to.locked) return D3DERR_TEXTURE_LOCKED;
  // Only the pixels are copied. Decoding then uses this surface's own palette and colour key, not
  // those of the source.
  to.pixels = from.pixels;
  decode_texture(*this, true);
  loaded = true;
  return D3D_OK;
}

HRESULT IDirect3DTexture::Unload() {
  // The handle and its slot stay valid, but Execute draws without a texture until the next Load.
  loaded = false;
  argb.clear();
  keyed.clear();
  packed565.clear();
  packed555.clear();
  clear.clear();
  keyed_or_clear.clear();
  return D3D_OK;
}

ULONG IDirect3DTexture::AddRef() { return ++refs; }

ULONG IDirect3DTexture::Release() {
  if (--refs) return refs;
  if (device && handle >= 1 && handle <= device->textures.size()) device->textures[handle - 1] = nullptr;
  // The surface's pointer is cleared first, since the Release after it may drop the last reference
  // to the surface.
  surface->texture = nullptr;
  surface->Release();
  count_gone();
  delete this;
  return 0;
}
