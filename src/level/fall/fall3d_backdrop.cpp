// The ground seen from above during the fall: the landing pod's track
// stamped into the level texture as the fall goes on, the texture zoomed
// onto the view through the frame's run list, and the landing target.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "level/fall/fall3d_d3d.h"
#include "level/fall/fall3d_state.h"
#include "level/traverse/stereo_passes.h"
#include "render/material.h"
#include "render/screen_buffer.h"
#include "render/shade_run_list.h"
#include "render/sprite_scaled.h"
#include "shell/files/bank.h"
#include "shell/bytes.h"
#include "shell/run/error_log.h"
#include "shell/float_int.h"
#include "shell/program.h"
#include "shell/shell_state.h"

namespace {

constexpr i32 GROUND_PITCH = 1024;
constexpr i32 POD_WIDTH = 64;
constexpr i32 TAPER_ROWS = 24;
constexpr f32 GROUND_SPAN = 624.0f;
constexpr f32 GROUND_START = 824.0f;
constexpr f32 FALL_HEIGHT = 5280.0f;
constexpr f32 CAMERA_SHIFT = 0.36f;
constexpr int ZOOM_TABLE_BASE = 4;
// Shade bytes pick a table above the base the wind chooses (up to 12 more);
// the largest that stays inside the colour-table block.
constexpr u32 SHADE_MAX = FALL_BLEND_TABLES - 1 - (ZOOM_TABLE_BASE + FALL_WIND_MAX / 256);

Material* level_material(const char* format, int a, int b = 0) {
  char name[24];
  std::snprintf(name, sizeof name, format, a, b);
  return find_material(name);
}

// Whether the material holds a picture of at least that size.
bool holds(const Material* m, i32 width, i32 height) {
  return m && m->pixels && m->width >= width && m->height >= height && m->texel_lo <= 0 &&
         i64(m->height - 1) * (i64(m->u_mask) + 1) + m->width <= m->texel_hi;
}

i32 row_pitch(const Material& m) { return i32(m.u_mask) + 1; }

void stamp_track(i32 image_height) {
  const int n = shell.level_number + 1;
  Material* ground = level_material("LEVEL%d", n);
  const Material* pod = level_material("POD%d", n);
  const i32 r = to_int_lround(GROUND_START - GROUND_SPAN * fall.fall_time / FALL_END_TIME - f32((image_height * 80) >> 8));
  const i32 rows = std::max(fall.stamp_row - r, TAPER_ROWS);
  fall.stamp_row = r;
  if (!holds(ground, GROUND_PITCH, 1) || !holds(pod, POD_WIDTH, 1) || row_pitch(*ground) != GROUND_PITCH) return;
  for (i32 i = 0; i < rows; ++i) {
    const i32 row = r + i;
    if (row < 0 || row >= ground->height || row >= pod->height) continue;
    const i32 half = i < TAPER_ROWS ? 16 + 2 * i / 3 : 32;
    std::memcpy(ground->pixels + size_t(row) * GROUND_PITCH + 512 - half,
                pod->pixels + size_t(row) * size_t(row_pitch(*pod)) + 32 - half, size_t(2 * half));
  }
}

// No ground to show: the view in colour 0.
void ground_clear() {
  if (is_d3dgame()) fall3d_ground_clear16();
  else std::memset(ScreenBuffer, 0, SCREEN_PIXELS);
}

u32 fraction(f64 v) { return u32(to_int_floor((v - std::floor(v)) * 65536.0)) << 16; }

void zoom_ground(f32 h, i32 eye_shift) {
  const Material* ground = level_material("LEVEL%d", shell.level_number + 1);
  const f32 u = CAMERA_SHIFT * fall.camera[0] + 512.0f - 300.0f * h + f32(eye_shift) * h;
  const f32 v = GROUND_START - GROUND_SPAN * fall.fall_time / FALL_END_TIME - CAMERA_SHIFT * fall.camera[1] - 180.0f * h;
  if (!(h > 0.0f) || !std::isfinite(u) || !std::isfinite(v) || !holds(ground, GROUND_PITCH, 1) ||
      row_pitch(*ground) != GROUND_PITCH) {
    ground_clear();
    return;
  }
  // The view samples 600 x 360 texels from (u, v) on: it stays inside the texture.
  const f32 u0 = std::clamp(u, 0.0f, std::max(0.0f, f32(GROUND_PITCH - 1) - 600.0f * h - 1.0f));
  const f32 v0 = std::clamp(v, 0.0f, std::max(0.0f, f32(ground->height - 1) - 360.0f * h - 1.0f));
  if (600.0f * h + 2.0f > f32(GROUND_PITCH) || 360.0f * h + 2.0f > f32(ground->height)) {
    ground_clear();
    return;
  }
  const u32 whole = u32(std::floor(h));
  ShadeScaledParams p{};
  p.x_fraction_start = fraction(u0);
  p.y_fraction = fraction(v0);
  p.x_step_fraction = fraction(h);
  p.y_step_fraction = fraction(h);
  p.x_step_whole = whole;
  p.source_row_step = whole * GROUND_PITCH;
  p.source = ground->pixels + size_t(std::floor(v0)) * GROUND_PITCH + size_t(std::floor(u0));
  p.dest = ScreenBuffer;
  p.list = fall3d_zoom_list(fall.zoom_frame);
  p.table = fall.blend + size_t(ZOOM_TABLE_BASE + fall.wind_level / 256) * 256;
  // d3dgame shades the ground straight into its 16-bit view.
  if (is_d3dgame()) fall3d_ground_draw16(p);
  else shade_run_list_scaled(p);
}

void draw_target(f32 h, i32 eye_shift, const BankImage& target) {
  const i32 x = to_int_trunc(-CAMERA_SHIFT * fall.camera[0] / h + 300.0f) + eye_shift;
  const i32 y = to_int_trunc(CAMERA_SHIFT * fall.camera[1] / h + 180.0f);
  const i32 scale = to_int_trunc(192.0f / h);
  SpriteDraw s{};
  s.centre_x = x, s.centre_y = y, s.scale_x = scale, s.scale_y = scale;
  s.width = target.width, s.height = target.height, s.pixels = target.pixels;
  s.span = blit_span_masked;
  if (is_d3dgame()) fall3d_sprite_put16(s);
  else draw_sprite_scaled(s);
}

}  // namespace

std::span<const u8> fall3d_zoom_list(i32 frame) {
  char name[16];
  std::snprintf(name, sizeof name, "ZOOM%4.4d", frame & 15);
  return bank_get_item(name);
}

void fall3d_zoom_check(std::span<const u8> list) {
  ByteReader r(list);
  for (int k = 0; k < SHADE_LINE_RECORDS && r.remaining() > 0; ++k)
    for (int run = 0; run < 2; ++run) {
      const u32 n = r.u32_();
      const size_t bytes = std::min<u64>(u64(n) * 4, r.remaining()) / 4 * 4;
      for (u8 shade : r.bytes(bytes))
        if (shade > SHADE_MAX) error_bad_data(bank.file_name);
      if (run == 0) r.u32_();
    }
}

void fall3d_draw_backdrop() {
  const int n = shell.level_number + 1;
  const int frame = std::clamp(to_int_trunc(fall.ground_frame), 0, 7);
  char name[24];
  std::snprintf(name, sizeof name, "L%d_C000%d", n, frame + 1);
  const Material* target_material = find_material(name);
  BankImage target{};
  if (target_material && target_material->pixels && row_pitch(*target_material) == target_material->width &&
      holds(target_material, target_material->width, target_material->height))
    target = {target_material->width, target_material->height, target_material->width * target_material->height,
              target_material->pixels};
  const f32 h = fall.camera[2] / FALL_HEIGHT;
  // The track and the zoom frame move on once a frame, not once an eye.
  if (!stereo_second_eye()) {
    stamp_track(target.height);
    fall.zoom_frame = (fall.zoom_frame + 1) & 15;
  }
  // Each eye sees the ground moved by part of its shift, a smaller part as
  // the fall goes on.
  const i32 eye_shift = to_int_trunc(f32(stereo_shift()) * (1.0f - fall.fall_time / 66.0f));
  zoom_ground(h, eye_shift);
  if (target.pixels && h > 0.0f) draw_target(h, eye_shift, target);
}
