/*
 * Sets up a 640 x 480 16-bit display, full-screen or in a window, and puts finished frames on it.
 * init_dd picks a driver, makes the surfaces and selects the pixel packing; its result decides
 * whether drawing goes to a back buffer or straight to the primary surface. The present functions
 * share one order: unlock the back surface, restore a lost primary, then flip. They also keep the
 * view's present and previous origins in back_surface, from which the moving view knows which
 * border strips to blacken.
 */
#include "d3d/display16.h"

#include <algorithm>
#include <cstring>

#include "d3d/back_surface.h"
#include "platform/display.h"
#include "platform/window.h"
#include "shell/run/error_log.h"
#include "shell/shell_state.h"

DisplayDriverList display_drivers{};

namespace {

constexpr int kDisplayW = 640;
constexpr int kDisplayH = 480;

// Longer text is cut to fit and always ends in a zero byte, and a null text gives an empty string.
void copy_text(char* out, size_t size, const char* text) {
  std::strncpy(out, text ? text : "", size - 1);
  out[size - 1] = 0;
}

// The driver to make the display with: the primary display driver under
// emulation, else the last driver from the second on that has a GUID, else
// the first recorded.
GUID* chosen_driver() {
  // DirectDrawCreate takes a null GUID as the primary display driver, which also serves when no
  // driver was recorded.
  if (back_surface.ForceEmulation || display_drivers.count == 0) return nullptr;
  for (int i = display_drivers.count - 1; i >= 1; --i)
    if (display_drivers.drivers[i].guid_ptr) return display_drivers.drivers[i].guid_ptr;
  return display_drivers.drivers[0].guid_ptr;
}

HRESULT create_primary(DWORD caps, bool with_back) {
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  // The back buffer count is read only when its flag is set, so the flag and the count change
  // together.
  desc.dwFlags = DDSD_CAPS | (with_back ? DWORD(DDSD_BACKBUFFERCOUNT) : 0u);
  desc.dwBackBufferCount = with_back ? 1 : 0;
  desc.ddsCaps.dwCaps = caps;
  return back_surface.dd2->CreateSurface(&desc, &display.primary, nullptr);
}

void restore_lost() {
  // Restoring gives the surface its memory back but not its picture, so the contents have to be
  // drawn again.
  if (display.primary && display.primary->IsLost() == DDERR_SURFACELOST) display.primary->Restore();
}

void flip() {
  // Without page flipping the drawing is already on the primary surface, so there is nothing to
  // swap.
  if (display.page_flipping && display.primary) display.primary->Flip(nullptr, DDFLIP_WAIT);
}

HRESULT colour_fill(IDirectDrawSurface* surface, RECT* rect, u16 pixel = 0) {
  // A null surface comes back as an error code, so callers may pass display.back unchecked. A null
  // rect fills the whole surface.
  if (!surface) return DDERR_INVALIDOBJECT;
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = pixel;
  return surface->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

// A page cleared: colour-filled with 0, and its view with the pixel of
// colour 0 when that is not black, so that the view shows what the 8-bit
// display's clear shows (white at the peak of a fade to white), while the
// border stays black.
void clear_page(IDirectDrawSurface* surface) {
  // The whole page goes black first, because only the view is filled again below.
  colour_fill(surface, nullptr);
  const u16 colour0 = ColourLookup16[0];
  if (colour0 == 0) return;
  const int x = back_surface.view_origin[0], y = back_surface.view_origin[1];
  RECT view{x, y, x + VIEW16_W, y + VIEW16_H};
  colour_fill(surface, &view, colour0);
}

// Colour-fills x0..x1 by y0..y1 (exclusive ends), cut to the surface.
void fill_strip(int x0, int y0, int x1, int y1) {
  // DirectDraw refuses a rectangle that reaches outside the surface, and the one-pixel margin can
  // do that: a view at x 0 asks for a strip from -1, which is cut to 0.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, kDisplayW);
  y1 = std::min(y1, kDisplayH);
  if (x0 >= x1 || y0 >= y1) return;
  RECT r{x0, y0, x1, y1};
  colour_fill(display.target, &r);
}

// Writes a 640 x 480 picture through the lookup into a whole surface; false
// when the surface cannot be locked.
bool write_fullscreen(IDirectDrawSurface* surface, const u8* image) {
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  if (!surface || surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return false;
  // A surface of another depth is left as it was and still returns true, since only a failed lock
  // counts as failure.
  if (desc.ddpfPixelFormat.dwRGBBitCount == 16) {
    // The smaller of picture and surface is copied, so neither is overrun.
    const int w = std::min<int>(kDisplayW, int(desc.dwWidth)), h = std::min<int>(kDisplayH, int(desc.dwHeight));
    for (int y = 0; y < h; ++y)
      convert_row16(reinterpret_cast<u16*>(static_cast<u8*>(desc.lpSurface) + size_t(y) * size_t(desc.lPitch)),
                    image + size_t(y) * kDisplayW, w);
  }
  surface->Unlock(nullptr);
  return true;
}

}  // namespace

BOOL dd_enum_cb(GUID* guid, char* description, char* name, void*) {
  // Every path returns TRUE so that the enumeration goes on. Drivers past the eighth are passed
  // over.
  if (display_drivers.count >= 8) return TRUE;
  DisplayDriverRecord& r = display_drivers.drivers[display_drivers.count];
  if (guid) {
    // A driver of its own is kept only when it has display hardware.
    IDirectDraw* dd = nullptr;
    // The driver's abilities can be read only from an object made on it, so one is created briefly
    // and released again.
    if (DirectDrawCreate(guid, &dd, nullptr) != DD_OK) return TRUE;
    DDCAPS driver{}, emulation{};
    driver.dwSize = emulation.dwSize = sizeof(DDCAPS);
    const bool hardware = dd->GetCaps(&driver, &emulation) == DD_OK && !(driver.dwCaps & DDCAPS_NOHARDWARE);
    dd->Release();
    if (!hardware) return TRUE;
    r.guid = *guid;
    // Points into the record itself, so it is valid only while the record stays where it is.
    r.guid_ptr = &r.guid;
  } else {
    r.guid = GUID{};
    r.guid_ptr = nullptr;
  }
  copy_text(r.description, sizeof r.description, description);
  copy_text(r.name, sizeof r.name, name);
  // The count rises last, so a rejected driver leaves its slot for the next one.
  ++display_drivers.count;
  return TRUE;
}

namespace d3dgame {

int init_dd() {
  const bool windowed = platform_window.WindowedMode != 0;
  HWND window = platform_window.window;
  // The callback appends, so the list is emptied before each enumeration.
  display_drivers = DisplayDriverList{};
  DirectDrawEnumerateA(dd_enum_cb, nullptr);
  if (DirectDrawCreate(chosen_driver(), &display.dd, nullptr) != DD_OK) {
    error_log("DirectDrawCreate failed");
    return 0;
  }
  void* dd2 = nullptr;
  if (display.dd->QueryInterface(IID_IDirectDraw2, &dd2) != DD_OK) {
    error_log("Cannot find DirectDraw2 Interface");
    return 0;
  }
  back_surface.dd2 = static_cast<IDirectDraw2*>(dd2);
  DDCAPS driver{}, emulation{};
  driver.dwSize = emulation.dwSize = sizeof(DDCAPS);
  if (back_surface.dd2->GetCaps(&driver, &emulation) != DD_OK) {
    // Missing capabilities are only logged; display_caps then keeps its earlier values.
    error_log("Could not get video device caps");
  } else {
    display_caps.video_memory = driver.dwVidMemTotal;
    display_caps.bank_switched = (driver.dwCaps & DDCAPS_BANKSWITCHED) ? 1 : 0;
  }
  const DWORD first_level = windowed ? DDSCL_NORMAL : DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_NOWINDOWCHANGES;
  // The display mode can be changed only with exclusive access, so this comes before
  // SetDisplayMode.
  if (back_surface.dd2->SetCooperativeLevel(window, first_level) != DD_OK) {
    error_log("SetCoop1 failed");
    return 0;
  }
  if (!windowed && back_surface.dd2->SetDisplayMode(kDisplayW, kDisplayH, 16) != DD_OK) {
    error_log("SetDisplayMode failed");
    return 0;
  }
  HRESULT result;
  if (windowed) {
    display.page_flipping = 0;
    result = create_primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE, false);
  } else {
    display.page_flipping = 1;
    // Full-screen tries three forms in turn: a flipping chain in video memory, a single surface in
    // video memory, then a single surface wherever the driver puts it. page_flipping records
    // whether the first one succeeded.
    result = create_primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE |
                                DDSCAPS_VIDEOMEMORY,
                            true);
    if (result != DD_OK) {
      display.page_flipping = 0;
      result = create_primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY, false);
    }
    if (result != DD_OK) result = create_primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE, false);
  }
  if (result != DD_OK) {
    error_logf("CreateSurface failed: %X", unsigned(result));
    return 0;
  }
  DDPIXELFORMAT format{};
  format.dwSize = sizeof format;
  display.primary->GetPixelFormat(&format);
  // The green mask tells the two layouts apart: six green bits are 0x07E0, and anything else is
  // taken as 5-5-5. The packing function and both masks are set together so that they agree.
  if (format.dwGBitMask == 0x07E0) {
    pack_rgb = pack_rgb565;
    back_surface.red_mask = 0xF800;
    back_surface.green_mask = 0x07E0;
  } else {
    pack_rgb = pack_rgb555;
    back_surface.red_mask = 0x7C00;
    back_surface.green_mask = 0x03E0;
  }
  if (display.page_flipping) {
    DDSCAPS caps{DDSCAPS_BACKBUFFER | DDSCAPS_3DDEVICE};
    if (display.primary->GetAttachedSurface(&caps, &display.back) != DD_OK) {
      error_log("GetAttached failed");
      return 0;
    }
    // With a flipping chain, drawing goes to the hidden page and shows at the next flip.
    display.target = display.back;
  } else {
    display.back = nullptr;
    display.target = display.primary;
  }
  display.font = CreateFontA(24, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_DONTCARE, "Comic Sans MS");
  const DWORD second_level = windowed ? DDSCL_NORMAL : DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWMODEX;
  if (back_surface.dd2->SetCooperativeLevel(window, second_level) != DD_OK) {
    error_log("SetCoop1 failed");
    return 0;
  }
  // The shell is told when there is no second page. With page flipping its setting is left alone.
  if (!display.page_flipping) shell.flip_enabled = 0;
  return 1;
}

void dd_release() {
  // The lock is given up before the interface goes. Only the dd2 reference is dropped here, not
  // display.dd or the surfaces.
  backsurface_unlock();
  if (back_surface.dd2) back_surface.dd2->Release();
  back_surface.dd2 = nullptr;
}

void present_frame() {
  view_flash_apply();
  // The surface must be unlocked before the flip, and the flash is applied ahead of that.
  backsurface_unlock();
  restore_lost();
  // Saved before view_origin_set replaces the origin, so that the next frame knows where this one
  // was drawn.
  back_surface.previous_origin[0] = back_surface.view_origin[0];
  back_surface.previous_origin[1] = back_surface.view_origin[1];
  view_origin_set(VIEW16_X, VIEW16_Y);
  flip();
}

void present_frame_at(int x, int y, int previous_x, int previous_y) {
  view_flash_apply();
  backsurface_unlock();
  restore_lost();
  // The strips the view covered at its previous place and not at this one,
  // each one pixel wider on its outer side.
  const int cx = back_surface.view_origin[0], cy = back_surface.view_origin[1];
  const int px = back_surface.previous_origin[0], py = back_surface.previous_origin[1];
  // A view moved right from x 20 to x 30 leaves columns 19 to 29 to blacken. Moved left from 30 to
  // 20, it leaves the columns from 20 + VIEW16_W to 30 + VIEW16_W. The vertical pair works the
  // same way.
  if (px < cx) fill_strip(px - 1, py, cx, py + VIEW16_H);
  if (px > cx) fill_strip(cx + VIEW16_W, py, px + VIEW16_W + 1, py + VIEW16_H);
  if (py < cy) fill_strip(px, py - 1, px + VIEW16_W, cy);
  if (py > cy) fill_strip(px, cy + VIEW16_H, px + VIEW16_W, py + VIEW16_H + 1);
  flip();
  // Set after the flip, because x and y are the place of the next frame; the strips above belong
  // to the one just shown.
  view_origin_set(x, y);
  // Clamped so that the whole previous view lies inside the 640 x 480 display.
  back_surface.previous_origin[0] = std::clamp(previous_x, 0, kDisplayW - VIEW16_W);
  back_surface.previous_origin[1] = std::clamp(previous_y, 0, kDisplayH - VIEW16_H);
}

void present_fullscreen(const u8* image) {
  backsurface_unlock();
  restore_lost();
  back_surface.previous_origin[0] = back_surface.view_origin[0];
  back_surface.previous_origin[1] = back_surface.view_origin[1];
  view_origin_set(VIEW16_X, VIEW16_Y);
  // By now the view is back at its standard place, even with a null image. Without page flipping
  // the write has already reached the screen.
  if (!image || !write_fullscreen(display.target, image) || !display.page_flipping) return;
  flip();
  // The other page gets the picture too, so a later flip does not bring back an old frame.
  write_fullscreen(display.back, image);
}

void display_clear() {
  backsurface_unlock();
  if (!display.primary || !display.target) return;
  restore_lost();
  clear_page(display.target);
  if (display.page_flipping) {
    flip();
    // After the flip display.back refers to the page that was showing, so both pages end up
    // cleared.
    clear_page(display.back);
  }
}

}  // namespace d3dgame
