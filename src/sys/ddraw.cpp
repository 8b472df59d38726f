// Display object, surfaces, palettes and clipper held in memory.
#include "sys/ddraw.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "sys/d3d.h"
#include "sys/host.h"

// Keeps a display object, its surfaces, palettes and clippers in ordinary memory and hands
// finished pictures to the host for showing. A display object makes the surfaces. Drawing reaches
// their pixel vectors through Lock or Blt, and a flip, an unlock or a blit on the primary sends
// its pixels and 256 colours to the host. The shared ddraw_state holds the current primary, the
// texture memory in use and the counts of live objects and presented frames. Objects count their
// own references and delete themselves at zero. Simulated faults are asked for at the points where
// a real driver could refuse.
DirectDrawState ddraw_state{};

// These identifiers are compared by value in the QueryInterface methods, so they must stay
// different from one another.
const GUID IID_IDirectDraw2{0x5A4C0001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
const GUID IID_IDirect3D{0x5A4C0002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 3}};
const GUID IID_IDirect3DTexture{0x5A4C0003, 0, 0, {0, 0, 0, 0, 0, 0, 0, 4}};

namespace {

// The amount GetCaps reports, and GetAvailableVidMem too for surfaces that are not textures. It is
// only reported: CreateSurface checks texture surfaces against ddraw_config.texture_memory
// instead.
constexpr DWORD kVideoMemory = 4u * 1024 * 1024;
constexpr DWORD kTextureMemory = 4u * 1024 * 1024;

DDPIXELFORMAT palettised_format() { return DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_PALETTEINDEXED8 | DDPF_RGB, 8, 0, 0, 0, 0}; }

bool full_screen(const IDirectDraw* dd) { return (dd->cooperation & DDSCL_EXCLUSIVE) != 0; }

// The caller gets the one reference. Rows are packed without padding, so a 640-pixel row takes 640
// bytes at 8 bits and 1280 at 16. The pixels start as zero, and live_objects is raised here to
// match the decrement in Release.
IDirectDrawSurface* new_surface(DWORD caps, int width, int height, const DDPIXELFORMAT& format) {
  auto* s = new IDirectDrawSurface{};
  const int bits = int(format.dwRGBBitCount);
  s->refs = 1;
  s->caps = caps;
  s->width = width;
  s->height = height;
  s->bits = bits;
  s->format = format;
  s->pitch = width * (bits / 8);
  s->pixels.assign(size_t(s->pitch) * size_t(height), 0);
  ++ddraw_state.live_objects;
  return s;
}

// Only a back buffer has front set, so a primary or an off-screen surface gives itself.
IDirectDrawSurface* primary_of(IDirectDrawSurface* s) { return s->front ? s->front : s; }

// The colours of the system's own palette, shown for entries that refer to
// it. An 8-bit desktop keeps its 20 static colours in entries 0-9 and
// 246-255; the entries between belong to whichever program has the focus,
// and show here as a grey of their own index.
void system_colour(int index, u8* rgb) {
  static const u8 kStatic[20][3] = {
      {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
      {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
  };
  const int i = index & 255;
  // Entries 246 to 255 map to rows 10 to 19 of the table by subtracting 236. Index 249 gives row
  // 13, pure red, while index 100 has no row and becomes grey (100, 100, 100).
  const u8* c = i < 10 ? kStatic[i] : i > 245 ? kStatic[i - 236] : nullptr;
  for (int k = 0; k < 3; ++k) rgb[k] = c ? c[k] : u8(i);
}

// The caller supplies rgb with room for 768 bytes, three for each of 256 entries, and keeps it
// alive while the frame is used. A 5-5-5 surface is recognised by its green mask alone, so that
// mask must agree with ddraw_display_format16.
HostFrame host_frame_of(IDirectDrawSurface* primary, u8* rgb) {
  ddraw_primary_colours(primary, rgb);
  return HostFrame{primary->pixels.data(), primary->width, primary->height, primary->pitch,
                   primary->bits,         rgb,            primary->bits == 16 && primary->format.dwGBitMask == 0x03E0};
}

// The listener runs after the host has the frame and gets its zero-based number: 0 for the first.
// The count then goes up, so the fault below is asked about the number of frames shown so far, 1
// after the first.
void present(IDirectDrawSurface* primary) {
  u8 rgb[768];
  host().show_frame(host_frame_of(primary, rgb));
  if (ddraw_state.present_listener) ddraw_state.present_listener(ddraw_state.frames_presented);
  ++ddraw_state.frames_presented;
  if (host_frame_fault_fires(SysFrameFault::surface_lost, ddraw_state.frames_presented)) {
    // Both surfaces of a chain are lost together. From then on Lock, Blt and Flip refuse them
    // until Restore is called on either one.
    primary->lost = true;
    if (primary->back) primary->back->lost = true;
  }
}

// A write to a primary without a back buffer is on screen at once.
void shown_if_single(IDirectDrawSurface* s) {
  if ((s->caps & DDSCAPS_PRIMARYSURFACE) && !s->back) present(s);
}

// A picture copied or written straight onto the front page is on screen at
// once too, back buffer or not (a colour fill of a flipping primary shows
// with the next flip).
void shown_if_primary(IDirectDrawSurface* s) {
  if (s->caps & DDSCAPS_PRIMARYSURFACE) present(s);
}

// Half-open bounds: x1 and y1 are one past the last pixel, so a width is x1 - x0.
struct Rect {
  int x0, y0, x1, y1;
};

// A pixel format a surface can be made with: palette indices, or 16-bit
// colour with its red, green and blue masks (and an alpha mask with
// DDPF_ALPHAPIXELS).
bool format_usable(const DDPIXELFORMAT& f) {
  // A surface has either 8 or 16 bits per pixel, which is why the pitch and copy code can use bits
  // / 8 as 1 or 2. Other depths, 24 and 32 among them, are refused.
  if (f.dwRGBBitCount == 8) return (f.dwFlags & DDPF_PALETTEINDEXED8) != 0;
  if (f.dwRGBBitCount != 16 || !(f.dwFlags & DDPF_RGB)) return false;
  if (!f.dwRBitMask || !f.dwGBitMask || !f.dwBBitMask) return false;
  return !(f.dwFlags & DDPF_ALPHAPIXELS) || f.dwRGBAlphaBitMask != 0;
}

// The display drivers the machine has besides the primary one: those of
// the configuration, then a 3D add-in board when it has one.
int driver_count() { return ddraw_config.driver_count + (host_fault(SysFault::second_display) ? 1 : 0); }

// The index must be from 0 to driver_count() - 1. Configured drivers come first, so with two of
// them the add-in board is index 2.
DirectDrawDriver driver_at(int i) {
  if (i < ddraw_config.driver_count) return ddraw_config.drivers[i];
  return DirectDrawDriver{GUID{0x5A4C0200, 0, 0, {0, 0, 0, 0, 0, 0, 2, 0}}, "ZUL 3D add-in board", "zul3d", false};
}

// A null rectangle means the whole surface; otherwise each side is limited to the surface
// separately. The caller's rectangle is left as it was, which Blt relies on to work out its scale.
Rect clip_to(const RECT* r, const IDirectDrawSurface* s) {
  Rect c{0, 0, s->width, s->height};
  if (r) c = Rect{std::max(0, int(r->left)), std::max(0, int(r->top)), std::min(s->width, int(r->right)),
                  std::min(s->height, int(r->bottom))};
  return c;
}

}  // namespace

DirectDrawConfig ddraw_config{false, {}, 0, kTextureMemory};

// Objects still held are not released here. Their later Release would lower the fresh live_objects
// count, so they should be let go before a reset.
void ddraw_reset() {
  ddraw_state = DirectDrawState{};
  ddraw_config = DirectDrawConfig{false, {}, 0, kTextureMemory};
  d3d_reset();
}

// Puts drawing that went straight into the pixels on screen when the surface is a primary without
// a back buffer. With a back buffer nothing is shown until the flip, and null is ignored.
void ddraw_surface_drawn(IDirectDrawSurface* surface) {
  if (surface) shown_if_single(surface);
}

DDPIXELFORMAT ddraw_display_format16() {
  const bool rgb555 = ddraw_config.rgb555 || host_fault(SysFault::display_555);
  return rgb555 ? DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0}
                : DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0};
}

// Writes all 256 entries whatever the surface's depth. A null primary, or one without a palette,
// gets the system colours throughout.
void ddraw_primary_colours(const IDirectDrawSurface* primary, u8* rgb) {
  for (int i = 0; i < 256; ++i) {
    u8* out = rgb + 3 * i;
    const IDirectDrawPalette* p = primary ? primary->palette : nullptr;
    if (!p) {
      system_colour(i, out);
      continue;
    }
    const PALETTEENTRY& e = p->entries[i];
    // For an explicit entry peRed is an index into the system palette, not an amount of red.
    if (e.peFlags & PC_EXPLICIT) {
      system_colour(e.peRed, out);
    } else {
      out[0] = e.peRed;
      out[1] = e.peGreen;
      out[2] = e.peBlue;
    }
  }
}

HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out, void*) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // -1 stands for the primary display, the choice when no GUID is given. GetCaps tests for it
  // before it looks a driver up.
  int driver = -1;
  if (guid) {
    for (int i = 0; i < driver_count() && driver < 0; ++i)
      if (driver_at(i).guid == *guid) driver = i;
    if (driver < 0) return DDERR_INVALIDDIRECTDRAWGUID;
  }
  if (host_fault(SysFault::ddraw_create)) return DDERR_NODIRECTDRAWHW;
  auto* dd = new IDirectDraw{};
  dd->refs = 1;
  // Only the index is kept, so GetCaps looks the driver up again in ddraw_config. Changing the
  // configured list while a display object lives changes what that index means.
  dd->driver = driver;
  dd->mode_width = 640;
  dd->mode_height = 480;
  dd->mode_bits = 8;
  ++ddraw_state.live_objects;
  *out = dd;
  return DD_OK;
}

// The primary display is offered first, with a null GUID, which is also what DirectDrawCreate
// takes for it. A callback that returns zero ends the listing early, and that still counts as
// success.
HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context) {
  if (!callback) return DDERR_INVALIDPARAMS;
  char description[] = "Primary Display Driver";
  char name[] = "display";
  if (!callback(nullptr, description, name, context)) return DD_OK;
  for (int i = 0; i < driver_count(); ++i) {
    // This is a local copy, so the GUID pointer handed to the callback is good only during the
    // call. A callback that wants to keep the GUID must copy it.
    DirectDrawDriver d = driver_at(i);
    if (!callback(&d.guid, d.description, d.name, context)) break;
  }
  return DD_OK;
}

// --- the display object ----------------------------------------------------------

HRESULT IDirectDraw::GetCaps(DDCAPS* driver, DDCAPS* emulation) {
  if (host_fault(SysFault::get_caps)) return DDERR_GENERIC;
  const bool no_hardware = this->driver >= 0 && driver_at(this->driver).no_hardware;
  if (driver) *driver = DDCAPS{sizeof(DDCAPS), no_hardware ? DWORD(DDCAPS_NOHARDWARE) : 0u, kVideoMemory, kVideoMemory};
  if (emulation) *emulation = DDCAPS{sizeof(DDCAPS), 0, 0, 0};
  return DD_OK;
}

HRESULT IDirectDraw::SetCooperativeLevel(HWND w, DWORD flags) {
  if (host_fault(SysFault::cooperative)) return DDERR_GENERIC;
  bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
  // Exclusive and full-screen must be given together or not at all. Without them DDSCL_NORMAL is
  // required, and only the exclusive case needs a valid window.
  if (exclusive != ((flags & DDSCL_FULLSCREEN) != 0)) return DDERR_INVALIDPARAMS;
  if (!exclusive && !(flags & DDSCL_NORMAL)) return DDERR_INVALIDPARAMS;
  if (exclusive && !IsWindow(w)) return DDERR_INVALIDPARAMS;
  // The object changes only after every check has passed, so a refused call leaves the earlier
  // level in force.
  window = w;
  cooperation = flags;
  host_display_full_screen(exclusive);
  return DD_OK;
}

// Needs the exclusive level first, and accepts only 640 x 480 at 8 or 16 bits. The new depth
// affects surfaces made afterwards; existing ones keep their format.
HRESULT IDirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bits) {
  if (!full_screen(this)) return DDERR_NOEXCLUSIVEMODE;
  if (host_fault(SysFault::display_mode)) return DDERR_UNSUPPORTEDMODE;
  if (width != 640 || height != 480 || (bits != 8 && bits != 16)) return DDERR_UNSUPPORTEDMODE;
  mode_width = int(width);
  mode_height = int(height);
  mode_bits = int(bits);
  mode_set = true;
  return DD_OK;
}

HRESULT IDirectDraw::CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** out, void*) {
  if (!desc || !out || !(desc->dwFlags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  DWORD caps = desc->ddsCaps.dwCaps;
  if (host_fault(SysFault::create_surface)) return DDERR_OUTOFMEMORY;
  if ((caps & DDSCAPS_VIDEOMEMORY) && host_fault(SysFault::video_memory)) return DDERR_OUTOFVIDEOMEMORY;
  if ((caps & DDSCAPS_SYSTEMMEMORY) && host_fault(SysFault::system_memory)) return DDERR_OUTOFMEMORY;
  if (caps & DDSCAPS_PRIMARYSURFACE) {
    // One primary may exist at a time. Its Release clears ddraw_state.primary, after which another
    // can be made.
    if (ddraw_state.primary) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    bool chain = (caps & DDSCAPS_FLIP) != 0;
    if (chain) {
      // A flipping primary needs the complex flag, exactly one back buffer and the exclusive
      // level.
      if (!(caps & DDSCAPS_COMPLEX) || !(desc->dwFlags & DDSD_BACKBUFFERCOUNT) || desc->dwBackBufferCount != 1 ||
          !full_screen(this))
        return DDERR_INVALIDPARAMS;
      if (host_fault(SysFault::flip_chain)) return DDERR_OUTOFVIDEOMEMORY;
    }
    // The desktop a window is shown on runs at 8 bits, except that a window
    // made for 3D rendering sits on a 16-bit desktop.
    const bool wide = mode_bits == 16 || (!full_screen(this) && (caps & DDSCAPS_3DDEVICE));
    const DDPIXELFORMAT format = wide ? ddraw_display_format16() : palettised_format();
    IDirectDrawSurface* p = new_surface(caps | DDSCAPS_FRONTBUFFER, mode_width, mode_height, format);
    if (chain) {
      // The back buffer takes the front's size and format because Flip swaps their pixel storage.
      // Its single reference belongs to the front surface, which gives it up in its own Release.
      p->back = new_surface((caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER,
                            mode_width, mode_height, format);
      p->back->front = p;
    }
    // This pointer holds no reference; it lasts only as long as the callers' references keep the
    // surface alive.
    ddraw_state.primary = p;
    *out = p;
    return DD_OK;
  }
  if (!(desc->dwFlags & DDSD_WIDTH) || !(desc->dwFlags & DDSD_HEIGHT) || desc->dwWidth == 0 ||
      desc->dwHeight == 0 || desc->dwWidth > 4096 || desc->dwHeight > 4096)
    return DDERR_INVALIDPARAMS;
  // Without a format of its own a surface follows the display mode's depth, not the primary's. The
  // 16-bit primary of a 3D window therefore does not change this default.
  DDPIXELFORMAT format = mode_bits == 8 ? palettised_format() : ddraw_display_format16();
  if (desc->dwFlags & DDSD_PIXELFORMAT) format = desc->ddpfPixelFormat;
  if (!format_usable(format)) return DDERR_INVALIDPIXELFORMAT;
  // Texture surfaces in video memory take texture memory.
  DWORD bytes = 0;
  if ((caps & DDSCAPS_TEXTURE) && (caps & DDSCAPS_VIDEOMEMORY)) {
    // Sides of at most 4096 and two bytes per pixel keep this product within 32 bits: the largest
    // is 33,554,432.
    bytes = desc->dwWidth * desc->dwHeight * (format.dwRGBBitCount / 8);
    // Taking the smaller of used and total keeps the subtraction from wrapping below zero. With
    // the default 4,194,304 bytes, 256 x 256 textures at 16 bits take 131,072 each, so 32 fit and
    // the next is refused.
    if (bytes > ddraw_config.texture_memory - std::min(ddraw_state.texture_memory_used, ddraw_config.texture_memory))
      return DDERR_OUTOFVIDEOMEMORY;
  }
  *out = new_surface(caps, int(desc->dwWidth), int(desc->dwHeight), format);
  (*out)->texture_bytes = bytes;
  // The same amount is stored in the surface, so that its Release gives back exactly what was
  // taken. It is zero for anything but a texture in video memory.
  ddraw_state.texture_memory_used += bytes;
  return DD_OK;
}

HRESULT IDirectDraw::CreatePalette(DWORD flags, PALETTEENTRY* entries, IDirectDrawPalette** out, void*) {
  if (!out || !entries || !(flags & DDPCAPS_8BIT)) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (host_fault(SysFault::create_palette)) return DDERR_GENERIC;
  auto* p = new IDirectDrawPalette{};
  p->refs = 1;
  p->caps = flags;
  // Copies the whole table, so the caller must pass a full set of entries even if it means to use
  // only a few.
  std::memcpy(p->entries, entries, sizeof p->entries);
  ++ddraw_state.live_objects;
  *out = p;
  return DD_OK;
}

HRESULT IDirectDraw::CreateClipper(DWORD, IDirectDrawClipper** out, void*) {
  if (!out) return DDERR_INVALIDPARAMS;
  auto* c = new IDirectDrawClipper{};
  c->refs = 1;
  ++ddraw_state.live_objects;
  *out = c;
  return DD_OK;
}

// Reports being in the blank each time, so a loop that polls for its start ends at once.
HRESULT IDirectDraw::GetVerticalBlankStatus(BOOL* in_blank) {
  if (!in_blank) return DDERR_INVALIDPARAMS;
  *in_blank = TRUE;
  return DD_OK;
}

// Returns without waiting, so it gives a caller no frame pacing.
HRESULT IDirectDraw::WaitForVerticalBlank(DWORD, void*) { return DD_OK; }

HRESULT IDirectDraw::FlipToGDISurface() {
  ++ddraw_state.flips_to_gdi;
  return DD_OK;
}

HRESULT IDirectDraw::GetAvailableVidMem(DDSCAPS* caps, DWORD* total, DWORD* free) {
  if (!caps || !total || !free) return DDERR_INVALIDPARAMS;
  // Only a query about textures sees the changing amount. With 4,194,304 bytes in total and one
  // texture of 131,072 made, it reports 4,063,232 free.
  if (!(caps->dwCaps & DDSCAPS_TEXTURE)) {
    *total = *free = kVideoMemory;
    return DD_OK;
  }
  if (host_fault(SysFault::vidmem_query)) return DDERR_UNSUPPORTED;
  *total = ddraw_config.texture_memory;
  // A driver that reads its free memory once reports it unchanged.
  const DWORD used = host_fault(SysFault::vidmem_static) ? 0 : ddraw_state.texture_memory_used;
  *free = *total - std::min(used, *total);
  return DD_OK;
}

HRESULT IDirectDraw::QueryInterface(const GUID& iid, void** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (iid == IID_IDirectDraw2) {
    if (host_fault(SysFault::no_ddraw2)) return E_NOINTERFACE;
    // The second interface is this same object, so it takes another reference and needs its own
    // Release.
    AddRef();
    *out = this;
    return DD_OK;
  }
  if (iid == IID_IDirect3D) {
    if (host_fault(SysFault::no_direct3d)) return E_NOINTERFACE;
    IDirect3D* d3d = nullptr;
    HRESULT r = d3d_create(this, &d3d);
    *out = d3d;
    return r;
  }
  return E_NOINTERFACE;
}

ULONG IDirectDraw::AddRef() { return ++refs; }

ULONG IDirectDraw::Release() {
  if (--refs) return refs;
  --ddraw_state.live_objects;
  delete this;
  return 0;
}

// --- surfaces -----------------------------------------------------------------

HRESULT IDirectDrawSurface::Lock(RECT*, DDSURFACEDESC* desc, DWORD, void*) {
  if (!desc) return DDERR_INVALIDPARAMS;
  if (lost) return DDERR_SURFACELOST;
  if (locked) return DDERR_SURFACEBUSY;
  if (host_frame_fault_fires(SysFrameFault::lock_fails, ddraw_state.frames_presented)) return DDERR_GENERIC;
  // Set only once nothing can fail any more, so a refused Lock needs no Unlock. A surface has one
  // lock at a time, and Blt and Flip refuse it meanwhile.
  locked = true;
  *desc = DDSURFACEDESC{};
  desc->dwSize = sizeof(DDSURFACEDESC);
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_LPSURFACE | DDSD_PIXELFORMAT;
  desc->dwWidth = DWORD(width);
  desc->dwHeight = DWORD(height);
  desc->lPitch = pitch;
  desc->lpSurface = pixels.data();
  desc->ddsCaps.dwCaps = caps;
  desc->ddpfPixelFormat = format;
  return DD_OK;
}

HRESULT IDirectDrawSurface::Unlock(void*) {
  if (!locked) return DDERR_NOTLOCKED;
  locked = false;
  // A primary is presented at every unlock, even when it has a back buffer. Each such unlock
  // therefore adds to frames_presented.
  shown_if_primary(this);
  return DD_OK;
}

HRESULT IDirectDrawSurface::Flip(IDirectDrawSurface*, DWORD) {
  if (!(caps & DDSCAPS_PRIMARYSURFACE) || !back) return DDERR_NOTFLIPPABLE;
  if (lost || back->lost) return DDERR_SURFACELOST;
  if (locked || back->locked) return DDERR_SURFACEBUSY;
  // Swaps the storage without copying pixels. The surface objects keep their roles, palette and
  // caps, and the back buffer then holds the picture that was on screen before.
  std::swap(pixels, back->pixels);
  present(this);
  return DD_OK;
}

// Either fills the destination with one colour or copies from a source of the same depth.
// DDBLT_COLORFILL is the only flag looked at, and a copy writes every pixel without consulting the
// colour key.
HRESULT IDirectDrawSurface::Blt(RECT* dest, IDirectDrawSurface* source, RECT* source_rect, DWORD flags, DDBLTFX* fx) {
  if (lost || (source && source->lost)) return DDERR_SURFACELOST;
  if (locked || (source && source->locked)) return DDERR_SURFACEBUSY;
  Rect d = clip_to(dest, this);
  int bpp = bits / 8;
  if (flags & DDBLT_COLORFILL) {
    if (!fx) return DDERR_INVALIDPARAMS;
    // A 16-bit pixel is stored low byte first: colour 0x7C00 writes 0x00, then 0x7C. When both
    // bytes are equal, as in 0x0000 or 0xFFFF, the row can be filled bytewise in one call.
    const u8 low = u8(fx->dwFillColor), high = u8(fx->dwFillColor >> 8);
    for (int y = d.y0; y < d.y1; ++y) {
      u8* row = pixels.data() + size_t(y) * size_t(pitch);
      if (bpp == 1 || low == high) {
        std::memset(row + size_t(d.x0) * size_t(bpp), low, size_t(d.x1 - d.x0) * size_t(bpp));
        continue;
      }
      for (int x = d.x0; x < d.x1; ++x) {
        row[2 * x] = low;
        row[2 * x + 1] = high;
      }
    }
    shown_if_single(this);
    return DD_OK;
  }
  if (!source || source->bits != bits) return DDERR_INVALIDPARAMS;
  // A copy, scaled to the destination by the nearest source pixel. The
  // rectangles are clipped to their surfaces first.
  Rect s = clip_to(source_rect, source);
  // Scale and origin come from the destination as given, before clipping, so that cutting off an
  // edge does not squeeze the picture. For left -10, right 90 and a source 50 wide, the first
  // visible column, 0, reads source column (0 + 10) * 50 / 100 = 5.
  int dw = (dest ? int(dest->right - dest->left) : width);
  int dh = (dest ? int(dest->bottom - dest->top) : height);
  int dx0 = dest ? int(dest->left) : 0;
  int dy0 = dest ? int(dest->top) : 0;
  int sw = s.x1 - s.x0, sh = s.y1 - s.y0;
  // Nothing to copy is a success, and it returns before anything is presented.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return DD_OK;
  for (int y = d.y0; y < d.y1; ++y) {
    // The 64-bit product cannot overflow, and the division rounds down to a row inside the source.
    // Two source rows over four destination rows are read as 0, 0, 1, 1.
    int sy = s.y0 + int(i64(y - dy0) * sh / dh);
    const u8* src_row = source->pixels.data() + size_t(sy) * size_t(source->pitch);
    u8* dst_row = pixels.data() + size_t(y) * size_t(pitch);
    if (sw == dw) {  // unscaled: the row's pixels in one copy
      // The source start moves by the pixels clipped off on the left, d.x0 - dx0. memmove is used
      // because the two stretches may overlap when a surface is copied onto itself.
      std::memmove(dst_row + d.x0 * bpp, src_row + (s.x0 + d.x0 - dx0) * bpp, size_t(d.x1 - d.x0) * size_t(bpp));
      continue;
    }
    for (int x = d.x0; x < d.x1; ++x) {
      int sx = s.x0 + int(i64(x - dx0) * sw / dw);
      std::memcpy(dst_row + x * bpp, src_row + sx * bpp, size_t(bpp));
    }
  }
  shown_if_primary(this);
  return DD_OK;
}

HRESULT IDirectDrawSurface::BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, RECT* source_rect, DWORD) {
  if (!source) return DDERR_INVALIDPARAMS;
  Rect s = clip_to(source_rect, source);
  // The destination takes the clipped source's size, so Blt makes an unscaled copy. Passing no
  // flags selects the copy path, which never reads the null effects pointer.
  RECT dest{LONG(x), LONG(y), LONG(x) + (s.x1 - s.x0), LONG(y) + (s.y1 - s.y0)};
  RECT src{s.x0, s.y0, s.x1, s.y1};
  return Blt(&dest, source, &src, 0, nullptr);
}

HRESULT IDirectDrawSurface::IsLost() { return lost ? DDERR_SURFACELOST : DD_OK; }

// Called on either surface of a chain, it brings both back. Only surfaces that were lost are
// cleared to zero, so their pictures must be drawn again; one that was not lost keeps its pixels.
HRESULT IDirectDrawSurface::Restore() {
  IDirectDrawSurface* p = primary_of(this);
  for (IDirectDrawSurface* s : {p, p->back}) {
    if (!s || !s->lost) continue;
    s->lost = false;
    std::fill(s->pixels.begin(), s->pixels.end(), 0);
  }
  return DD_OK;
}

HRESULT IDirectDrawSurface::GetAttachedSurface(DDSCAPS* wanted, IDirectDrawSurface** out) {
  if (!wanted || !out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // The back buffer is the only attachment that can be asked for, so asking a back buffer or an
  // off-screen surface gives DDERR_NOTFOUND.
  if (host_fault(SysFault::attach) || !back || !(wanted->dwCaps & DDSCAPS_BACKBUFFER)) return DDERR_NOTFOUND;
  back->AddRef();
  *out = back;
  return DD_OK;
}

HRESULT IDirectDrawSurface::GetSurfaceDesc(DDSURFACEDESC* desc) {
  if (!desc) return DDERR_INVALIDPARAMS;
  *desc = DDSURFACEDESC{};
  desc->dwSize = sizeof(DDSURFACEDESC);
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH;
  desc->dwWidth = DWORD(width);
  desc->dwHeight = DWORD(height);
  desc->lPitch = pitch;
  desc->ddsCaps.dwCaps = caps;
  desc->ddpfPixelFormat = format;
  return DD_OK;
}

HRESULT IDirectDrawSurface::GetPixelFormat(DDPIXELFORMAT* out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = format;
  return DD_OK;
}

HRESULT IDirectDrawSurface::SetColorKey(DWORD flags, DDCOLORKEY* key) {
  if (!(flags & DDCKEY_SRCBLT)) return DDERR_INVALIDPARAMS;
  // A null key removes the current one. Only the low value is stored, so the key is a single
  // colour and not a range.
  has_colour_key = key != nullptr;
  colour_key = key ? key->dwColorSpaceLowValue : 0;
  return DD_OK;
}

HRESULT IDirectDrawSurface::QueryInterface(const GUID& iid, void** out) {
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (iid == IID_IDirect3DTexture) {
    if (!(caps & DDSCAPS_TEXTURE)) return E_NOINTERFACE;
    IDirect3DTexture* t = nullptr;
    HRESULT r = d3d_texture_of(this, &t);
    *out = t;
    return r;
  }
  // Any identifier other than the texture one is passed on as a request for a 3D device drawing on
  // this surface.
  IDirect3DDevice* device = nullptr;
  HRESULT r = d3d_device_create_on(this, iid, &device);
  *out = device;
  return r;
}

HRESULT IDirectDrawSurface::SetPalette(IDirectDrawPalette* p) {
  if (bits != 8) return DDERR_INVALIDPARAMS;
  // The new palette is referenced before the old one is released. Setting the same palette again
  // would otherwise delete it when this surface holds the last reference. Null detaches the
  // palette, and nothing is presented here.
  if (p) p->AddRef();
  if (palette) palette->Release();
  palette = p;
  return DD_OK;
}

HRESULT IDirectDrawSurface::SetClipper(IDirectDrawClipper* c) {
  // Same order as in SetPalette, for the same reason.
  if (c) ++c->refs;
  if (clipper) clipper->Release();
  clipper = c;
  return DD_OK;
}

ULONG IDirectDrawSurface::AddRef() { return ++refs; }

ULONG IDirectDrawSurface::Release() {
  if (--refs) return refs;
  if (back) {
    // The link back is cut first, because the back buffer can outlive this surface if a caller got
    // it from GetAttachedSurface. It must not be left pointing at a deleted front.
    back->front = nullptr;
    back->Release();
  }
  // A back buffer that goes first removes itself from its front, which then behaves as a primary
  // without one.
  if (front) front->back = nullptr;
  if (palette) palette->Release();
  if (clipper) clipper->Release();
  if (ddraw_state.primary == this) ddraw_state.primary = nullptr;
  ddraw_state.texture_memory_used -= std::min(texture_bytes, ddraw_state.texture_memory_used);
  --ddraw_state.live_objects;
  delete this;
  return 0;
}

// --- palettes and clippers ----------------------------------------------------------

HRESULT IDirectDrawPalette::SetEntries(DWORD, DWORD start, DWORD count, const PALETTEENTRY* given) {
  // Testing start first keeps 256 - start from wrapping. From entry 250, six entries are accepted
  // and seven refused.
  if (!given || start >= 256 || count > 256 - start) return DDERR_INVALIDPARAMS;
  std::memcpy(entries + start, given, count * sizeof(PALETTEENTRY));
  ++version;
  // New colours on the front page are on screen at once: fades and flashes
  // that only send colours are seen without a new frame.
  IDirectDrawSurface* primary = ddraw_state.primary;
  // Only the palette in use by a primary that is not lost needs showing again. This goes to the
  // host directly and not through present, so the frame count, the listener and the lost-surface
  // fault are untouched.
  if (count && primary && primary->palette == this && !primary->lost) {
    u8 rgb[768];
    host().refresh_frame(host_frame_of(primary, rgb));
  }
  return DD_OK;
}

// Keeps to the same range as SetEntries; out needs room for count entries.
HRESULT IDirectDrawPalette::GetEntries(DWORD, DWORD start, DWORD count, PALETTEENTRY* out) {
  if (!out || start >= 256 || count > 256 - start) return DDERR_INVALIDPARAMS;
  std::memcpy(out, entries + start, count * sizeof(PALETTEENTRY));
  return DD_OK;
}

ULONG IDirectDrawPalette::AddRef() { return ++refs; }

ULONG IDirectDrawPalette::Release() {
  if (--refs) return refs;
  --ddraw_state.live_objects;
  delete this;
  return 0;
}

HRESULT IDirectDrawClipper::SetHWnd(DWORD, HWND w) {
  // An invalid window is refused and the earlier one stays set.
  if (!IsWindow(w)) return DDERR_INVALIDPARAMS;
  window = w;
  return DD_OK;
}

// Surfaces hold references through SetClipper, so the clipper lives until the last of them and the
// creator have let go.
ULONG IDirectDrawClipper::Release() {
  if (--refs) return refs;
  --ddraw_state.live_objects;
  delete this;
  return 0;
}
