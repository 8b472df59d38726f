/*
 * Cuts the backdrop picture into 16-bit strips once, then draws the visible part of them into the
 * view on request. Colours are converted when the strips are made, so a palette or brightness
 * change needs backdrop_surfaces_remake. backdrop_blit first turns the camera's heading and pitch
 * into a start column and row stored in backdrop, then fills the rows outside the picture and
 * copies the strips side by side, wrapping after the last.
 */
#include "d3d/backdrop_surfaces.h"

#include <algorithm>
#include <cstring>

#include "d3d/back_surface.h"
#include "d3d/d3d_device.h"
#include "d3d/texture.h"
#include "level/traverse/camera.h"
#include "platform/display.h"
#include "render/backdrop.h"
#include "shell/run/error_log.h"
#include "shell/float_int.h"

BackdropSurfaces backdrop_surfaces{};

namespace {

// Saturates, so an extreme offset stays at the limit instead of changing sign.
i32 clamp_to_i32(i64 x) { return i32(std::clamp<i64>(x, INT32_MIN, INT32_MAX)); }

// Converts the picture's columns first..first + width - 1 into the locked
// strip; rows the picture's memory does not hold stay as they are.
void strip_convert(const DDSURFACEDESC& locked, i32 first, i32 width) {
  const BackdropSurfaces& s = backdrop_surfaces;
  // Picture rows lie W + 4 bytes apart, so stepping by W alone would slant the image.
  const size_t row_bytes = size_t(backdrop.W) + 4;
  for (i32 y = 0; y < backdrop.H; ++y) {
    const size_t start = size_t(y) * row_bytes + size_t(first);
    // Later rows start further on, so once one does not fit, none after it can.
    if (start + size_t(width) > backdrop.picture_bytes) return;
    const u8* in = backdrop.picture + start;
    u8* out = static_cast<u8*>(locked.lpSurface) + size_t(y) * size_t(locked.lPitch);
    for (i32 x = 0; x < width; ++x) {
      const u16 v = s.palette16[in[x]];
      std::memcpy(out + 2 * size_t(x), &v, 2);
    }
  }
}

// A colour fill of the destination rows top..bottom - 1; a failure is ignored.
void fill_rows(IDirectDrawSurface* dest, i32 left, i32 right, i32 top, i32 bottom, u16 pixel) {
  if (top >= bottom || left >= right) return;
  RECT r{left, top, right, bottom};
  DDBLTFX fx{};
  fx.dwSize = 100;
  fx.dwFillColor = pixel;
  dest->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

// The column the blit starts at, and the look shift, both stored for the
// backdrop band of the emitters.
void scroll_update(i32 width, i32 height) {
  f32 heading = camera_block.backdrop_heading;
  if (heading < 0.0f) heading += 360.0f;
  // Five columns a degree, 1800 for a full turn. With W 1800, no offset and a 600-wide view,
  // heading -30 becomes 330, column 1650, and the view starts at 1350.
  i64 column = i64(to_int_trunc(heading * 5.0)) + backdrop.horizontal_offset;
  if (backdrop.W > 0) column %= backdrop.W;
  column -= width >> 1;
  if (backdrop.W > 0) {
    column %= backdrop.W;
    // The remainder keeps the sign of the column: heading 10 gives 50 - 300 = -250, which becomes
    // 1550.
    if (column < 0) column += backdrop.W;
  }
  backdrop.start_column = clamp_to_i32(column);
  backdrop.pitch_offset = to_int_trunc(static_cast<f64>(backdrop.H) * camera_block.view_pitch_sine);
  // Half the height is taken off so that the offsets name the row at the view's middle. The result
  // may be negative, which means the view begins above the picture.
  backdrop.start_row = clamp_to_i32(i64(backdrop.pitch_offset) + backdrop.vertical_offset - (height >> 1));
}

}  // namespace

void backdrop_surfaces_free() {
  BackdropSurfaces& s = backdrop_surfaces;
  for (IDirectDrawSurface*& strip : s.strips) {
    if (strip) strip->Release();
    strip = nullptr;
  }
  for (i32& w : s.widths) w = 0;
  s.count = 0;
}

void backdrop_surfaces_make() {
  BackdropSurfaces& s = backdrop_surfaces;
  // Comes before the checks, so a call without a picture leaves no old strips behind.
  backdrop_surfaces_free();
  IDirectDraw2* dd = back_surface.dd2;
  if (!dd || !backdrop.picture || backdrop.W <= 0 || backdrop.H <= 0) return;
  pack_palette_display(256, d3d_textures.palette, s.palette16);
  // A picture 1500 wide gives strips of 640, 640 and 220; columns past 1920 get no strip.
  for (i32 first = 0; first < backdrop.W && s.count < BACKDROP_STRIPS_MAX;) {
    const i32 width = std::min(BACKDROP_STRIP_W, backdrop.W - first);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY;
    desc.dwWidth = DWORD(width);
    desc.dwHeight = DWORD(backdrop.H);
    IDirectDrawSurface* strip = nullptr;
    if (dd->CreateSurface(&desc, &strip, nullptr) != DD_OK || !strip) {
      error_log("Error making bg surfaces");
      return;
    }
    DDSURFACEDESC locked{};
    locked.dwSize = sizeof locked;
    const HRESULT r = strip->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr);
    if (r == DD_OK) {
      // The description names no pixel format, so the strip takes the display's; only 16-bit
      // strips can hold the converted pixels.
      if (locked.ddpfPixelFormat.dwRGBBitCount == 16) strip_convert(locked, first, width);
      strip->Unlock(nullptr);
    } else {
      error_log(d3d_error_name(r));
    }
    // Counted even if its pixels could not be written, so the strips after it keep their columns.
    s.strips[s.count] = strip;
    s.widths[s.count] = width;
    ++s.count;
    first += width;
  }
}

void backdrop_surfaces_remake() {
  if (backdrop_surfaces.count == 0) return;
  backdrop_surfaces_make();
}

void backdrop_blit(const i32* position, const i32* size) {
  const BackdropSurfaces& s = backdrop_surfaces;
  // A frame of the level's view is drawn from its backdrop up.
  view_redrawn();
  const i32 width = size ? size[0] : VIEW16_W, height = size ? size[1] : VIEW16_H;
  // Done before any early return, so the stored column and shift follow the camera even when
  // nothing is drawn.
  scroll_update(width, height);
  IDirectDrawSurface* dest = display.target;
  if (!dest || width <= 0 || height <= 0) return;
  const i32 left = (position ? position[0] : 0) + back_surface.view_origin[0];
  const i32 top = (position ? position[1] : 0) + back_surface.view_origin[1];
  if (BackdropMode == 1) {
    fill_rows(dest, left, left + width, top, top + height, 0);
    return;
  }
  if (BackdropMode != 0) return;
  // Destination rows [picture_top, picture_bottom) show picture rows from
  // start_row on; above and below them the picture's fill colours.
  const i64 first_row = backdrop.start_row;
  // With H 480 and height 360, start row -40 puts the picture in rows 40 to 359. Start row 300
  // puts it in rows 0 to 179, and fill_below takes the rest.
  const i32 picture_top = i32(std::clamp<i64>(-first_row, 0, height));
  // Its lower limit is picture_top, so a picture wholly out of view gives an empty range, never a
  // reversed one.
  const i32 picture_bottom = i32(std::clamp<i64>(i64(backdrop.H) - first_row, picture_top, height));
  fill_rows(dest, left, left + width, top, top + picture_top, ColourLookup16[backdrop.fill_above & 0xFF]);
  fill_rows(dest, left, left + width, top + picture_bottom, top + height, ColourLookup16[backdrop.fill_below & 0xFF]);
  if (s.count == 0 || picture_top >= picture_bottom) return;
  // The strips cover the picture's first columns; wider pictures wrap at the
  // last column covered.
  i32 covered = 0;
  for (i32 k = 0; k < s.count; ++k) covered += s.widths[k];
  if (covered <= 0) return;
  // Brings the column into the strips: with W 2000 and 1920 columns covered, start column 1950
  // becomes 30. This also ensures that the search below stops at an existing strip.
  i32 column = backdrop.start_column % covered;
  if (column < 0) column += covered;
  i32 k = 0;
  while (column >= s.widths[k]) column -= s.widths[k++];
  const LONG source_top = LONG(first_row + picture_top), source_bottom = LONG(first_row + picture_bottom);
  for (i32 x = 0; x < width;) {
    // Copies up to the end of the strip or of the view, whichever comes first. With strips of 640,
    // 640 and 520, column 1550 is column 270 of the third: 250 columns come from it, then 350 from
    // the first.
    const i32 n = std::min(s.widths[k] - column, width - x);
    RECT d{left + x, top + picture_top, left + x + n, top + picture_bottom};
    RECT src{column, source_top, column + n, source_bottom};
    const HRESULT r = dest->Blt(&d, s.strips[k], &src, DDBLT_WAIT, nullptr);
    if (r != DD_OK) {
      d3d_log_failure("Error blitting backdrop", r);
      return;
    }
    x += n;
    k = (k + 1) % s.count;
    // Only the first strip copied starts partway in; the following ones start at their left edge.
    column = 0;
  }
}
