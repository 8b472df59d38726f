/*
 * Brings up Direct3D on the DirectDraw objects made earlier, and takes it down again. Start-up
 * runs in a fixed order: get the 3D interface, record the suitable devices, choose one and note
 * its abilities, then create the device with its viewport, execute buffer and background material.
 * Last, it sends the first block of render states inside a scene. The shared direct3d record holds
 * the interfaces and option bits, while main_batch and exec_state carry the instructions being
 * built. Shut-down goes the other way, with textures first and the interface last.
 */
#include "d3d/d3d_device.h"

#include <algorithm>
#include <cstring>

#include "d3d/back_surface.h"
#include "d3d/backdrop_surfaces.h"
#include "d3d/chunk_atlas.h"
#include "d3d/display16.h"
#include "d3d/exec_batch.h"
#include "d3d/options_d3d.h"
#include "d3d/shape_image.h"
#include "d3d/texture.h"
#include "platform/display.h"
#include "platform/window.h"
#include "shell/run/error_log.h"

Direct3DObjects direct3d{};

namespace {

// Instruction bytes a batch needs at most for each vertex it holds (a
// state change, padding and the element of every primitive), and for its
// opening and closing instructions: the vertex capacity is lowered to what a
// smaller buffer can hold.
constexpr u32 kInstructionBytesPerVertex = 24;
constexpr u32 kInstructionBytesFixed = 64;
constexpr u32 kSmallestBuffer = 4096;

const char kRule[] = "=========================";

// strncpy adds no terminator when the text fills the buffer, so the last byte is set by hand. A
// null text gives an empty string.
void copy_text(char* out, size_t size, const char* text) {
  std::strncpy(out, text ? text : "", size - 1);
  out[size - 1] = 0;
}

bool is_hardware(const D3DDEVICEDESC& hardware) { return hardware.dwFlags != 0; }

// The tests of triangle abilities read the hardware description when it is filled in and the
// emulation one otherwise.
const D3DDEVICEDESC& working_desc(const D3DDeviceRecord& r) {
  return is_hardware(r.hardware) ? r.hardware : r.emulation;
}

void put_state(u8*& at, DWORD state, DWORD value) { exec_put(at, D3DSTATE{state, value}); }

template <class T>
void release(T*& p) {
  if (p) p->Release();
  // Clearing the pointer makes a second release of the same object do nothing.
  p = nullptr;
}

// The device's abilities and the transparency method they allow.
void read_abilities(const D3DDeviceRecord& r) {
  const D3DPRIMCAPS& tri = working_desc(r).dpcTriCaps;
  u32 available = 0;
  if (tri.dwTextureFilterCaps & D3DPTFILTERCAPS_LINEAR) available |= D3DOPT_BILINEAR;
  if (tri.dwShadeCaps & D3DPSHADECAPS_ALPHAFLATSTIPPLED) available |= D3DOPT_STIPPLE;
  if (tri.dwShadeCaps & D3DPSHADECAPS_ALPHAFLATBLEND) {
    available |= D3DOPT_ALPHA_BLEND;
    // Flat alpha blending is preferred. The Gouraud mode is taken only when the device has no flat
    // one.
    direct3d.BlendShadeMode = 0;
  } else if (tri.dwShadeCaps & D3DPSHADECAPS_ALPHAGOURAUDBLEND) {
    available |= D3DOPT_ALPHA_BLEND;
    direct3d.BlendShadeMode = 8;
  }
  if (tri.dwRasterCaps & D3DPRASTERCAPS_SUBPIXEL) available |= D3DAVAIL_SUBPIXEL;
  if (tri.dwShadeCaps & D3DPSHADECAPS_ALPHAGOURAUDBLEND) available |= D3DOPT_SMOOTH_STREAM;
  // Screen fades are offered on every device, as no ability bit is asked for.
  available |= D3DOPT_SCREEN_FADES;
  direct3d.D3DAvailable = available;
  // Both method bits are cleared first so that at most one is set afterwards, with blending chosen
  // over stippling. A device with neither leaves both clear.
  direct3d.D3DOptions &= ~(D3DOPT_STIPPLE | D3DOPT_ALPHA_BLEND);
  if (available & D3DOPT_ALPHA_BLEND) direct3d.D3DOptions |= D3DOPT_ALPHA_BLEND;
  else if (available & D3DOPT_STIPPLE) direct3d.D3DOptions |= D3DOPT_STIPPLE;
}

int create_viewport() {
  HRESULT r = direct3d.d3d->CreateViewport(&direct3d.viewport, nullptr);
  if (r != D3D_OK) {
    d3d_log_failure("Cannot create viewport", r);
    return 0;
  }
  // The viewport has to belong to the device before its parameters are set.
  r = direct3d.device->AddViewport(direct3d.viewport);
  if (r != D3D_OK) {
    d3d_log_failure("Cannot associate viewport with device", r);
    return 0;
  }
  D3DVIEWPORT v{};
  v.dwSize = sizeof v;
  v.dwX = v.dwY = 0;
  v.dwWidth = 640;
  v.dwHeight = 480;
  // The scales are half the width and height, which maps -1..1 onto the 640 x 480 picture.
  v.dvScaleX = 320.0f;
  v.dvScaleY = 240.0f;
  v.dvMaxX = v.dvMaxY = 1.0f;
  v.dvMinZ = v.dvMaxZ = 0.0f;
  r = direct3d.viewport->SetViewport(&v);
  if (r != D3D_OK) {
    d3d_log_failure("Cannot initialise viewport parameters", r);
    return 0;
  }
  return 1;
}

int create_execute_buffer(const D3DDeviceRecord& record) {
  u32 size = EXEC_BUFFER_SIZE;
  const D3DDEVICEDESC& hw = record.hardware;
  // A size limit stated by the device replaces the default. One below 4096 is raised to 4096,
  // which also keeps the subtraction below from wrapping round.
  if ((hw.dwFlags & D3DDD_MAXBUFFERSIZE) && hw.dwMaxBufferSize != 0) size = std::max(hw.dwMaxBufferSize, kSmallestBuffer);
  // Each vertex is charged for its own 32 bytes and for its share of instructions: a 4096-byte
  // buffer gives (4096 - 64) / (32 + 24) = 72 vertices.
  const u32 fits = (size - kInstructionBytesFixed) / (sizeof(D3DTLVERTEX) + kInstructionBytesPerVertex);
  ExecBatch& b = main_batch;
  b = ExecBatch{};
  b.size = size;
  // A larger buffer does not raise the batch above EXEC_VERTEX_CAPACITY.
  b.capacity = std::min(EXEC_VERTEX_CAPACITY, fits);
  D3DEXECUTEBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = D3DDEB_BUFSIZE;
  desc.dwBufferSize = size;
  const HRESULT r = direct3d.device->CreateExecuteBuffer(&desc, &b.buffer, nullptr);
  if (r != D3D_OK) {
    d3d_log_failure("Cannot create execute buffer", r);
    return 0;
  }
  return 1;
}

// Failure here is logged and does not stop start-up, unlike the viewport and the execute buffer,
// whose failures are returned to the caller.
void create_background_material() {
  HRESULT r = direct3d.d3d->CreateMaterial(&direct3d.background, nullptr);
  if (r != D3D_OK) {
    error_log(d3d_error_name(r));
    return;
  }
  D3DMATERIAL m{};
  m.dwSize = sizeof m;
  m.diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
  m.ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
  m.dwRampSize = 1;
  r = direct3d.background->SetMaterial(&m);
  // The handle belongs to this device, so it has to be fetched again for each new one.
  if (r == D3D_OK) r = direct3d.background->GetHandle(direct3d.device, &direct3d.background_handle);
  if (r != D3D_OK) error_log(d3d_error_name(r));
}

}  // namespace

int d3d_startup() {
  main_batch.buffer = nullptr;
  if (!d3d_query()) return 0;
  texture_pool_init();
  if (!d3d_devices_enum()) return 0;
  if (!d3d_device_create()) return 0;
  // The states are sent through an execute buffer, so they need an open scene around them.
  begin_scene();
  d3d_render_states(main_batch);
  end_scene();
  return 1;
}

int d3d_query() {
  if (!back_surface.dd2) return 0;
  void* d3d = nullptr;
  // A successful query adds a reference, which d3d_shutdown gives back.
  const HRESULT r = back_surface.dd2->QueryInterface(IID_IDirect3D, &d3d);
  if (r != DD_OK) {
    error_log(d3d_error_name(r));
    return 0;
  }
  direct3d.d3d = static_cast<IDirect3D*>(d3d);
  return 1;
}

int d3d_devices_enum() {
  // The callback appends to the list, so the count has to start at 0 or a second enumeration would
  // add to the first.
  direct3d.device_count = 0;
  direct3d.chosen = -1;
  const HRESULT r = direct3d.d3d->EnumDevices(d3d_device_enum_cb, nullptr);
  if (r != D3D_OK) {
    d3d_log_failure("Error enumerating devices", r);
    return 0;
  }
  if (direct3d.device_count == 0) return 0;
  // The last hardware device, else the first recorded.
  direct3d.chosen = 0;
  // Searching from the end finds the last hardware device: for software, hardware, hardware the
  // choice is index 2. With software devices alone it stays at 0.
  for (int i = direct3d.device_count - 1; i >= 0; --i)
    if (is_hardware(direct3d.devices[i].hardware)) {
      direct3d.chosen = i;
      break;
    }
  const D3DDeviceRecord& chosen = direct3d.devices[direct3d.chosen];
  error_logf("Direct3D device: %s (%s)", chosen.description, chosen.name);
  read_abilities(chosen);
  return 1;
}

HRESULT d3d_device_enum_cb(GUID* guid, char* description, char* name, D3DDEVICEDESC* hardware,
                           D3DDEVICEDESC* emulation, void*) {
  // Every path returns D3DENUMRET_OK, so an unsuitable device is skipped and the enumeration goes
  // on. The limit of 8 is the length of the devices array.
  if (direct3d.device_count >= 8 || !hardware || !emulation) return D3DENUMRET_OK;
  if (is_hardware(*hardware)) {
    // In a window or under forced emulation only software devices are kept.
    if (platform_window.WindowedMode || back_surface.ForceEmulation) return D3DENUMRET_OK;
    // The full-screen mode is 16-bit, so a hardware device has to be able to render at that depth.
    if (!(hardware->dwDeviceRenderBitDepth & DDBD_16)) return D3DENUMRET_OK;
    if (!(hardware->dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_PERSPECTIVE)) return D3DENUMRET_OK;
  } else if (!(emulation->dcmColorModel & D3DCOLOR_RGB)) {
    // A software device is kept only when it works in the RGB colour model.
    return D3DENUMRET_OK;
  }
  D3DDeviceRecord& r = direct3d.devices[direct3d.device_count++];
  r = D3DDeviceRecord{};
  if (guid) {
    // The GUID is copied, as the caller's pointer need not outlive the callback. guid_ptr then
    // points into this same record, so a record copied elsewhere would still point at the old one.
    r.guid = *guid;
    r.guid_ptr = &r.guid;
  }
  copy_text(r.description, sizeof r.description, description);
  copy_text(r.name, sizeof r.name, name);
  r.hardware = *hardware;
  r.emulation = *emulation;
  return D3DENUMRET_OK;
}

int d3d_device_create() {
  // Any earlier device goes first, so this can be called again to make a new one.
  d3d_device_release();
  if (direct3d.chosen < 0 || !display.target) return 0;
  const D3DDeviceRecord& record = direct3d.devices[direct3d.chosen];
  void* device = nullptr;
  // The device is obtained from the draw surface by its GUID, which ties it to that surface. A
  // record without a GUID takes the failure path below.
  HRESULT r = record.guid_ptr ? display.target->QueryInterface(*record.guid_ptr, &device) : E_NOINTERFACE;
  if (r != DD_OK) {
    d3d_log_failure("Cannot create D3D device", r);
    return 0;
  }
  direct3d.device = static_cast<IDirect3DDevice*>(device);

  error_log(kRule);
  error_log("Texture formats follows:-");
  // The mask is tested after the enumeration, so formats of an earlier device must not remain in
  // it.
  d3d_textures.TextureFormatMask = 0;
  d3d_textures.TextureCaps = 0;
  r = direct3d.device->EnumTextureFormats(texture_format_cb, nullptr);
  if (r != D3D_OK) {
    d3d_log_failure("Error enumerating texture formats", r);
    return 0;
  }
  direct3d.emulated = is_hardware(record.hardware) ? 0 : 1;
  const D3DPRIMCAPS& tri = working_desc(record).dpcTriCaps;
  if (tri.dwTextureCaps & D3DPTEXTURECAPS_SQUAREONLY) {
    d3d_textures.TextureCaps |= TCAPS_SQUARE;
    error_log("Texture must be square");
  }
  if (tri.dwTextureCaps & D3DPTEXTURECAPS_POW2) {
    d3d_textures.TextureCaps |= TCAPS_POW2;
    error_log("Texture must be power of 2");
  }
  // Texture alpha needs both a format with alpha bits and a blend that multiplies by them.
  if ((d3d_textures.TextureFormatMask & (TFM_1555 | TFM_4444)) && (tri.dwTextureBlendCaps & D3DPTBLENDCAPS_MODULATEALPHA)) {
    d3d_textures.TextureCaps |= TCAPS_ALPHA_MASK;
    direct3d.D3DAvailable |= D3DOPT_TEXTURE_ALPHA;
    // The option is switched on here only when the device has no colour-key transparency.
    // Otherwise it keeps its value and is just offered.
    if (!(tri.dwTextureCaps & D3DPTEXTURECAPS_TRANSPARENCY)) direct3d.D3DOptions |= D3DOPT_TEXTURE_ALPHA;
    error_log("Can use alpha blended masked textures");
  }
  error_log(kRule);

  // A failure leaves the objects made so far in direct3d, where d3d_device_release finds them.
  if (!create_viewport() || !create_execute_buffer(record)) return 0;
  create_background_material();
  texture_size_default();
  return direct3d.device ? 1 : 0;
}

void d3d_device_release() {
  release(direct3d.viewport);
  // A locked buffer is unlocked before it is released, and the objects made for the device go
  // before the device itself.
  if (main_batch.locked && main_batch.buffer) main_batch.buffer->Unlock();
  release(main_batch.buffer);
  main_batch = ExecBatch{};
  // exec_state may still point to the batch just emptied, so it is cleared with it.
  exec_state = ExecState{};
  release(direct3d.background);
  direct3d.background_handle = 0;
  release(direct3d.device);
}

void d3d_render_states(ExecBatch& batch) {
  exec_lock(batch);
  // When the lock did not make this batch current there is nowhere to write, so no state is sent.
  if (exec_state.current != &batch) return;
  // The remembered texture is cleared because the block below sets the texture handle to 0.
  // Otherwise a later draw could take the old texture for the one in force.
  exec_state.texture_word = 0;
  exec_state.texture_handle = 0;
  batch.open_triangle = nullptr;
  // The option word alone is not enough, since it may ask for a filter the device lacks.
  const bool bilinear = (direct3d.D3DOptions & D3DOPT_BILINEAR) && (direct3d.D3DAvailable & D3DOPT_BILINEAR);
  const DWORD filter = bilinear ? D3DFILTER_LINEAR : D3DFILTER_NEAREST;
  const DWORD subpixel = (direct3d.D3DAvailable & D3DAVAIL_SUBPIXEL) ? 1 : 0;
  const struct {
    DWORD state, value;
  } block[] = {
      {D3DRENDERSTATE_LINEPATTERN, 0x0010FFFF},
      {D3DRENDERSTATE_TEXTUREHANDLE, 0},
      {D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE},
      {D3DRENDERSTATE_BLENDENABLE, 0},
      {D3DRENDERSTATE_STIPPLEDALPHA, 0},
      {D3DRENDERSTATE_STIPPLEENABLE, 0},
      {D3DRENDERSTATE_SPECULARENABLE, 0},
      {D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID},
      {D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT},
      {D3DRENDERSTATE_ZENABLE, 0},
      {D3DRENDERSTATE_ZWRITEENABLE, 0},
      {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE},
      {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1},
      {D3DRENDERSTATE_DITHERENABLE, 0},
      {D3DRENDERSTATE_ANTIALIAS, 0},
      {D3DRENDERSTATE_TEXTUREMAG, filter},
      {D3DRENDERSTATE_TEXTUREMIN, filter},
      {D3DRENDERSTATE_SUBPIXEL, subpixel},
      {D3DRENDERSTATE_SUBPIXELX, subpixel},
  };
  // The instruction states how many entries follow it, so the count is taken from the array and
  // stays right when a state is added.
  constexpr u16 kBlockStates = sizeof block / sizeof block[0];
  exec_instruction(batch, D3DOP_STATERENDER, sizeof(D3DSTATE), kBlockStates);
  for (const auto& s : block) put_state(batch.instruction_write, s.state, s.value);
  exec_instruction(batch, D3DOP_STATERENDER, sizeof(D3DSTATE), 2);
  put_state(batch.instruction_write, D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  put_state(batch.instruction_write, D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  exec_instruction(batch, D3DOP_STATELIGHT, sizeof(D3DSTATE), 1);
  // The handle is 0 when the background material could not be made.
  put_state(batch.instruction_write, D3DLIGHTSTATE_MATERIAL, direct3d.background_handle);
  exec_flush(batch);
}

void begin_scene() {
  // Counted even without a device. scene_resume comes through here too, so a frame with one
  // suspension counts twice.
  ++direct3d.frame_count;
  if (direct3d.device) direct3d.device->BeginScene();
}

void end_scene() {
  if (direct3d.device) direct3d.device->EndScene();
}

void scene_suspend() {
  exec_state.suspended = exec_state.current;
  // What has been batched is flushed before the scene closes, so it comes before the software
  // drawing.
  if (exec_state.suspended) exec_flush(*exec_state.suspended);
  end_scene();
}

void scene_resume() {
  begin_scene();
  // The batch that was current at the suspension is locked again, so drawing goes on in it. With
  // none current there is nothing to lock.
  if (exec_state.suspended) exec_lock(*exec_state.suspended);
  exec_state.suspended = nullptr;
}

void d3d_shutdown() {
  // Without the interface nothing was started, so a second call returns at once.
  if (!direct3d.d3d) return;
  textures_free_all();
  d3d_device_release();
  release(direct3d.d3d);
}

void d3d_state_reset() {
  // The records are overwritten without releasing what they point to, so live interfaces have to
  // be shut down beforehand.
  direct3d = Direct3DObjects{};
  main_batch = ExecBatch{};
  exec_state = ExecState{};
  back_surface = BackSurfaceState{};
  // These masks belong with pack_rgb565, set below; all three have to describe the same pixel
  // format.
  back_surface.red_mask = 0xF800;
  back_surface.green_mask = 0x07E0;
  // Comes after back_surface is cleared, which would otherwise wipe the origin.
  view_origin_set(VIEW16_X, VIEW16_Y);
  back_surface.previous_origin[0] = VIEW16_X;
  back_surface.previous_origin[1] = VIEW16_Y;
  pack_rgb = pack_rgb565;
  std::memset(ColourLookup16, 0, sizeof ColourLookup16);
  std::memset(RgbxPalette, 0, sizeof RgbxPalette);
  tints_reset();
  view_flash = ViewFlash{};
  display_drivers = DisplayDriverList{};
  d3d_textures.TextureFormatMask = 0;
  d3d_textures.TextureCaps = 0;
  d3d_textures.MaxTextureSide = 0;
  std::memset(d3d_textures.palette, 0, sizeof d3d_textures.palette);
  d3d_textures.explosion_count = 0;
  d3d_textures.backdrop_material = Material{};
  backdrop_surfaces = BackdropSurfaces{};
  chunk_atlases = ChunkAtlasState{};
  shape_image.material = Material{};
  shape_image.depth = 0.0f;
  texture_pool_init();
  d3d_options.row = 0;
  d3d_options.test = 0;
  d3d_options.test_picture = nullptr;
}

u32 d3d_options_get() { return direct3d.D3DOptions; }

// The word read from the configuration, which may come from another
// machine: with a device running it keeps only what the options screen
// offers on this one (a switch the device cannot do is off, the transparency
// method is the one the device chose, bits that name no option are clear),
// and the render states the device started with are sent again under it, so
// a saved filter is in force from the start.
void d3d_options_set(u32 word) {
  if (direct3d.device) {
    constexpr u32 SWITCHES = D3DOPT_BILINEAR | D3DOPT_SMOOTH_STREAM | D3DOPT_TEXTURE_ALPHA;  // as available
    constexpr u32 TRANSPARENCY = D3DOPT_STIPPLE | D3DOPT_ALPHA_BLEND;                        // the device's
    constexpr u32 ALWAYS = D3DOPT_ERROR_DETECT | D3DOPT_HERO_TEXTURE | D3DOPT_SCREEN_FADES |
                           (3u << D3DOPT_TEXTURE_SIZE_SHIFT);
    // With a device that blends but cannot filter, a word of 0x20011 (bilinear, stipple, fades)
    // becomes 0x20020: the filter is dropped, stipple gives way to blending, and fades stay.
    word = (word & SWITCHES & direct3d.D3DAvailable) | (direct3d.D3DOptions & TRANSPARENCY) | (word & ALWAYS);
  }
  direct3d.D3DOptions = word;
  // The two top bits give 64, 128, 256 or 512.
  d3d_textures.MaxTextureSide = 64 << ((word >> D3DOPT_TEXTURE_SIZE_SHIFT) & 3);
  // A locked batch is still being filled, so the states are not sent into the middle of it.
  if (!direct3d.device || main_batch.locked) return;
  begin_scene();
  d3d_render_states(main_batch);
  end_scene();
}
