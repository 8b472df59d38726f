/*
 * Turns the camera's heading and pitch into the picture column and row at the view's top-left
 * corner, then copies picture rows or fills the rectangle, as BackdropMode says. The position
 * fields are updated even when nothing gets drawn, so their readers stay in step with the camera.
 */
#include "render/backdrop.h"

#include <algorithm>
#include <cstdint>

#include "level/traverse/camera.h"
#include "render/screen_buffer.h"
#include "shell/float_int.h"

namespace {
i32 clamp_to_i32(i64 x) { return i32(std::clamp<i64>(x, INT32_MIN, INT32_MAX)); }
}  // namespace

Backdrop backdrop;
i32 BackdropMode = 0;

void draw_backdrop(const i32* origin, const i32* size) {
  const i32 width = size[0], height = size[1];
  f32 heading = camera_block.backdrop_heading;
  if (heading < 0.0f) heading += 360.0f;
  // Worked out in 64 bits: the offsets come from the level file and may be
  // anything.
  i64 column = i64(to_int_trunc(heading * 5.0)) + backdrop.horizontal_offset;
  if (backdrop.W > 0) column %= backdrop.W;
  // Five columns make a degree, and the heading belongs at mid-view. With W 1800, offset 0 and
  // width 640, heading 90 gives 450 - 320 = 130, and heading 10 gives -270, wrapped to 1530.
  column -= width >> 1;
  if (column < 0) column += backdrop.W;
  // A picture narrower than half the view: still a column inside it.
  if (column < 0 && backdrop.W > 0) column = column % backdrop.W + backdrop.W;
  backdrop.start_column = clamp_to_i32(column);
  backdrop.pitch_offset = to_int_trunc(static_cast<f64>(backdrop.H) * camera_block.view_pitch_sine);
  backdrop.start_row = clamp_to_i32(i64(backdrop.pitch_offset) + backdrop.vertical_offset - (height >> 1));

  const i32 x = origin ? origin[0] : 0, y = origin ? origin[1] : 0;
  if (!ScreenBuffer || x < 0 || x >= SCREEN_W || y < 0 || y >= SCREEN_H) return;
  u8* dest = ScreenBuffer + y * SCREEN_PITCH + x;
  if (BackdropMode == 0) {
    if (!backdrop.picture) return;
    const BackdropRowSource source{backdrop.picture, backdrop.picture_bytes, backdrop.W, backdrop.H,
                                   backdrop.fill_above, backdrop.fill_below};
    const i32 pos[2] = {backdrop.start_column, backdrop.start_row};
    backdrop_rows_copy(dest, source, pos, size);
  } else if (BackdropMode == 1) {
    if (width == SCREEN_W && height == SCREEN_H) clear_screen_16();
    else fill_rows_16(dest, width, height);
  }
}
