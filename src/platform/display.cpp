// The display of the 8-bit program: a 640x480 mode with a flipping primary
// surface, and the routines that put the 600x360 view on it.
#include "platform/display.h"

#include <algorithm>
#include <cstring>

#include "d3d/display16.h"
#include "platform/window.h"
#include "render/screen_buffer.h"
#include "shell/run/error_log.h"
#include "shell/program.h"
#include "shell/shell_state.h"

// Sets up DirectDraw and puts 8-bit pictures on the display, either full screen with two flipping
// pages or in a window. init_dd fills the shared display record; the present routines lock
// display.target, copy rows into it with clipping, unlock it and flip when there is a second page.
// init_dd must therefore succeed before anything can be shown, and dd_release empties the record
// again. Each public routine first asks is_d3dgame() and hands the call to the d3dgame counterpart
// when it holds.
DisplayState display{};
DisplayCaps display_caps{};

namespace {

constexpr int kDisplayW = 640;
constexpr int kDisplayH = 480;
// Both offsets centre the view: 20 + 600 + 20 = 640 across and 60 + 360 + 60 = 480 down.
constexpr int kViewX = 20;  // where the view sits on the display
constexpr int kViewY = 60;

// A locked draw target.
struct Page {
  // Valid only between Lock and Unlock, so a Page must be filled again for each frame.
  u8* pixels;
  int pitch;
};

// Restores a lost primary, then locks the draw target; false when the lock
// fails (the frame is then skipped).
bool lock_target(IDirectDrawSurface* surface, Page& page) {
  if (!display.primary || !surface) return false;
  // The loss is tested on the primary even when the back page is the target, because restoring a
  // flipping primary restores its attached back buffer with it.
  if (display.primary->IsLost() == DDERR_SURFACELOST) display.primary->Restore();
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return false;
  // The pitch is the surface's own and may exceed 640, so rows must be stepped by it, not by the
  // display width.
  page = Page{static_cast<u8*>(desc.lpSurface), int(desc.lPitch)};
  return true;
}

// Pairs with a successful lock_target on display.target. The unlock comes first because DirectDraw
// refuses to flip a locked surface.
void unlock_and_flip() {
  display.target->Unlock(nullptr);
  if (display.page_flipping) display.primary->Flip(nullptr, DDFLIP_WAIT);
}

// Copies a w x h block (row pitch `source_pitch`) to (x, y) of the page,
// leaving out whatever falls outside the display.
void copy_clipped(const Page& page, const u8* source, int source_pitch, int x, int y, int w, int h) {
  // The block is cut to the display, and the source start moves by the same amount. With x = -10
  // and w = 600, x0 is 0 and x1 is 590, so each row copies 590 bytes starting at source byte 10.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, kDisplayW), y1 = std::min(y + h, kDisplayH);
  if (x0 >= x1 || y0 >= y1) return;
  for (int row = y0; row < y1; ++row)
    std::memcpy(page.pixels + size_t(row) * size_t(page.pitch) + size_t(x0),
                source + size_t(row - y) * size_t(source_pitch) + size_t(x0 - x), size_t(x1 - x0));
}

void clear_clipped(const Page& page, int x, int y, int w, int h) {
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, kDisplayW), y1 = std::min(y + h, kDisplayH);
  // An empty or wholly outside rectangle ends here, before x1 - x0 could go negative and turn into
  // a huge size_t.
  if (x0 >= x1 || y0 >= y1) return;
  for (int row = y0; row < y1; ++row)
    std::memset(page.pixels + size_t(row) * size_t(page.pitch) + size_t(x0), 0, size_t(x1 - x0));
}

// With a null destination rectangle the fill covers the whole surface, or what an attached clipper
// leaves of it.
void colour_fill(IDirectDrawSurface* surface) {
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0;
  surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

// Stores the surface in display.primary and returns the raw result, so init_dd can try weaker
// capabilities after a failure. The back buffer count is flagged only for a flipping chain.
HRESULT create_primary(DWORD caps, bool with_back) {
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | (with_back ? DWORD(DDSD_BACKBUFFERCOUNT) : 0u);
  desc.dwBackBufferCount = with_back ? 1 : 0;
  desc.ddsCaps.dwCaps = caps;
  return display.dd->CreateSurface(&desc, &display.primary, nullptr);
}

}  // namespace

// Builds the objects in dependency order: DirectDraw, cooperative level, display mode, primary,
// then clipper or back page. A failure returns 0 at once and leaves what was already made in
// display, where dd_release can find it.
int init_dd() {
  if (is_d3dgame()) return d3dgame::init_dd();
  bool windowed = platform_window.WindowedMode != 0;
  HWND window = platform_window.window;
  if (DirectDrawCreate(nullptr, &display.dd, nullptr) != DD_OK) {
    error_log("DirectDrawCreate failed");
    return 0;
  }
  DDCAPS driver{}, emulation{};
  driver.dwSize = emulation.dwSize = sizeof(DDCAPS);
  if (display.dd->GetCaps(&driver, &emulation) != DD_OK) {
    // Missing caps are not fatal: display_caps simply keeps its zeros.
    error_log("Could not get video device caps");
  } else {
    display_caps.video_memory = driver.dwVidMemTotal;
    display_caps.bank_switched = (driver.dwCaps & DDCAPS_BANKSWITCHED) ? 1 : 0;
  }
  // Exclusive mode has to be held before the full-screen mode change and the flipping primary are
  // requested.
  DWORD first_level = windowed ? DDSCL_NORMAL : DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_NOWINDOWCHANGES;
  if (display.dd->SetCooperativeLevel(window, first_level) != DD_OK) {
    error_log("SetCoop1 failed");
    return 0;
  }
  if (!windowed && display.dd->SetDisplayMode(kDisplayW, kDisplayH, 8) != DD_OK) {
    error_log("SetDisplayMode failed");
    return 0;
  }
  HRESULT result;
  if (!windowed) {
    display.page_flipping = 1;
    // Three attempts, from best to plainest: a flipping pair in video memory, a single primary in
    // video memory, then a primary with no memory demand. Dropping page_flipping after the first
    // failure makes the later code draw straight into the primary.
    result = create_primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY, true);
    if (result != DD_OK) {
      display.page_flipping = 0;
      result = create_primary(DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY, false);
    }
    if (result != DD_OK) result = create_primary(DDSCAPS_PRIMARYSURFACE, false);
  } else {
    display.page_flipping = 0;
    result = create_primary(DDSCAPS_PRIMARYSURFACE, false);
  }
  if (result != DD_OK) {
    error_logf("CreateSurface failed: %X", unsigned(result));
    return 0;
  }
  // A window that gets no clipper still starts; only the clipping of Blt calls to the window is
  // then absent.
  if (windowed && display.dd->CreateClipper(0, &display.clipper, nullptr) == DD_OK) {
    display.clipper->SetHWnd(0, window);
    display.primary->SetClipper(display.clipper);
  }
  if (display.page_flipping) {
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    if (display.primary->GetAttachedSurface(&caps, &display.back) != DD_OK) {
      error_log("GetAttached failed");
      return 0;
    }
    // Flipping exchanges the memory behind the two surface objects, so this pointer keeps naming
    // the hidden page and need not change after a flip.
    display.target = display.back;
  } else {
    display.back = nullptr;
    display.target = display.primary;
  }
  display.font = CreateFontA(24, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_DONTCARE, "Comic Sans MS");
  DWORD second_level = windowed ? DDSCL_NORMAL : DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWMODEX;
  if (display.dd->SetCooperativeLevel(window, second_level) != DD_OK) {
    error_log("SetCoop1 failed");
    return 0;
  }
  if (!display.page_flipping) shell.flip_enabled = 0;
  return 1;
}

// Each object is tested before its release, so this also cleans up after a partly failed init_dd.
// DirectDraw goes after the surfaces, clipper and palette made from it, and the final reset makes
// a repeated call find nothing to release.
void dd_release() {
  if (is_d3dgame()) d3dgame::dd_release();
  // Brings the page GDI draws on to the front, so that it is the visible one when the flipping
  // chain goes away.
  if (display.dd && display.primary && display.back && display.page_flipping) display.dd->FlipToGDISurface();
  if (display.clipper) display.clipper->Release();
  if (display.back) display.back->Release();
  if (display.primary) display.primary->Release();
  if (display.palette) display.palette->Release();
  if (display.dd) display.dd->Release();
  if (display.font) DeleteObject(display.font);
  display = DisplayState{};
}

void present_frame() {
  if (is_d3dgame()) return d3dgame::present_frame();
  Page page;
  if (!lock_target(display.target, page)) return;
  if (ScreenBuffer) copy_clipped(page, ScreenBuffer, SCREEN_PITCH, kViewX, kViewY, SCREEN_W, SCREEN_H);
  unlock_and_flip();
}

// Draws the view at its new place, then blanks the L-shaped rest of the old one. Moving from (20,
// 60) to (10, 50) clears columns 610 to 619 beside the view and rows 410 to 419 below it.
void present_frame_at(int x, int y, int previous_x, int previous_y) {
  if (is_d3dgame()) return d3dgame::present_frame_at(x, y, previous_x, previous_y);
  Page page;
  if (!lock_target(display.target, page)) return;
  if (ScreenBuffer) copy_clipped(page, ScreenBuffer, SCREEN_PITCH, x, y, SCREEN_W, SCREEN_H);
  // The strips the view covered at its previous place and covers no more.
  if (x < previous_x) clear_clipped(page, x + SCREEN_W, y, previous_x - x, SCREEN_H);
  if (x > previous_x) clear_clipped(page, previous_x, y, x - previous_x, SCREEN_H);
  int shift = x > previous_x ? x - previous_x : previous_x - x;
  int left = std::min(x, previous_x);
  // The horizontal strips are widened by the sideways shift so that they include the corner which
  // the vertical strips, only as tall as the view at its new y, leave out.
  if (y < previous_y) clear_clipped(page, left, y + SCREEN_H, SCREEN_W + shift, previous_y - y);
  if (y > previous_y) clear_clipped(page, left, previous_y, SCREEN_W + shift, y - previous_y);
  unlock_and_flip();
}

void present_fullscreen(const u8* image) {
  if (is_d3dgame()) return d3dgame::present_fullscreen(image);
  if (!image) return;
  Page page;
  if (!lock_target(display.target, page)) return;
  copy_clipped(page, image, kDisplayW, 0, 0, kDisplayW, kDisplayH);
  unlock_and_flip();
  // Without flipping the target was the primary itself, so there is no second page to fill.
  if (!display.page_flipping) return;
  // The other page gets the picture too.
  if (!lock_target(display.back, page)) return;
  copy_clipped(page, image, kDisplayW, 0, 0, kDisplayW, kDisplayH);
  display.back->Unlock(nullptr);
}

void display_clear() {
  if (is_d3dgame()) return d3dgame::display_clear();
  if (!display.primary || !display.target) return;
  if (display.primary->IsLost() == DDERR_SURFACELOST) display.primary->Restore();
  colour_fill(display.target);
  if (display.page_flipping) {
    // After the flip display.back is the page that was visible before, so the second fill reaches
    // the page the first did not.
    display.primary->Flip(nullptr, DDFLIP_WAIT);
    colour_fill(display.back);
  }
}
