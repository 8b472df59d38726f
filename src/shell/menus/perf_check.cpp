// The start-up benchmark: textured triangles drawn as fast as the machine
// can, timed by the frame clock.
#include "shell/menus/perf_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

#include "d3d/back_surface.h"
#include "d3d/d3d_device.h"
#include "d3d/emit.h"
#include "d3d/exec_batch.h"
#include "d3d/texture.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "render/triangle.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/memory/mem_heap.h"
#include "shell/screens/overlay_services.h"
#include "shell/program.h"
#include "shell/shell_state.h"
#include "shell/vec_maths.h"

Benchmark benchmark{};

namespace {

constexpr int kTexturePixels = BENCHMARK_TEXTURE_SIDE * BENCHMARK_TEXTURE_SIDE;
constexpr f32 kLongest = 10.0f;      // seconds
constexpr f32 kShortest = 3.0f;      // seconds before the score may settle
constexpr f32 kWindow = 1.0f;        // seconds between comparisons
constexpr f32 kSettled = 0.05f;      // relative change that counts as settled
constexpr f32 kScoreScale = 125.0f;  // score of a frame of one 1/30 second: 125
constexpr f32 kLeastAverage = 0.1f;
constexpr int kRows = 8, kColumns = 12;

constexpr int kFirstStripeColour = 240, kStripeColours = 16;

// Colours 240-255 in diagonal stripes.
void texture_make(Benchmark& b) {
  b.texture = static_cast<u8*>(MemAlloc(kTexturePixels, "perftex"));
  for (int r = 0; r < BENCHMARK_TEXTURE_SIDE; ++r)
    for (int c = 0; c < BENCHMARK_TEXTURE_SIDE; ++c)
      b.texture[r * BENCHMARK_TEXTURE_SIDE + c] = u8((3 * r + 7 * c) % kStripeColours + kFirstStripeColour);
  material_init_texture(b.material, "perftex", b.texture, BENCHMARK_TEXTURE_SIDE, BENCHMARK_TEXTURE_SIDE, 0,
                        std::span<u8>(b.texture, kTexturePixels));
  b.material.log2_width = 8;
  b.material.u_mask = 255;
  b.material.v_mask = 0xFF00;
  b.material.inverse_u_mask = 0xFFFFFF00;
  b.material.detail_threshold1 = 1.0e16f;
}

// The stripes' colours are black in the start-up palette: for as long as
// the benchmark runs they hold a ramp of blues, dark enough for the white
// figures drawn over them, so that what it measures shows. Gives the
// palette they had in `saved`.
void stripes_light(u8 (&saved)[768]) {
  palette_services.read(saved);
  u8 ramp[3 * kStripeColours];
  for (int k = 0; k < kStripeColours; ++k) {
    ramp[3 * k] = u8(6 * k);
    ramp[3 * k + 1] = u8(8 * k);
    ramp[3 * k + 2] = u8(48 + 10 * k);
  }
  palette_services.set(kFirstStripeColour, kStripeColours, ramp);
}

void stripes_restore(const u8 (&saved)[768]) {
  palette_services.set(kFirstStripeColour, kStripeColours, saved + 3 * kFirstStripeColour);
}

void texture_free(Benchmark& b) {
  MemFree(b.texture);
  b.texture = nullptr;
  b.material.pixels = nullptr;
}

void figures_draw(const Benchmark& b) {
  char text[48];
  std::snprintf(text, sizeof text, "%d", int(b.score + 0.5f));
  draw_text_small(0, 300, 300, text);
  const int minutes = int(b.elapsed / 60.0f);
  std::snprintf(text, sizeof text, "%d:%.1f", minutes, f64(b.elapsed - f32(minutes) * 60.0f));
  draw_text_small(0, 300, 330, text);
}

// The clock stepped without the frame limiter, so the test runs as fast as
// it can.
void clock_step_unthrottled() {
  const i32 limiter = shell.frame_limiter;
  shell.frame_limiter = 0;
  frame_clock_step();
  shell.frame_limiter = limiter;
}

// The corners of the grid's triangle for this frame, each turned by
// `angle` degrees about the triangle's middle; the angle then moves on.
void grid_turn(f32& angle, f32 corner[3][2]) {
  for (int k = 0; k < 3; ++k) {
    f32 s, c;
    sin_cos(angle + 120.0f * f32(k), s, c);
    corner[k][0] = c * 80.0f;
    corner[k][1] = s * 50.0f;
  }
  angle += 3.0f;
}

// The triangle of a row and column, its corners ordered from the top down.
struct GridTriangle {
  Vertex v[3];
  TexCoord uv[3];
};

GridTriangle grid_triangle(const f32 corner[3][2], int row, int column) {
  static const f32 kDepth[3] = {100.0f, 75.0f, 50.0f};
  static const TexCoord kUv[3] = {{1.0f, 1.0f}, {254.0f, 1.0f}, {1.0f, 254.0f}};
  Vertex v[3]{};
  for (int k = 0; k < 3; ++k) {
    v[k].sx = std::clamp(f32(column) * 48.333f + 34.1667f + corner[k][0], 10.0f, 590.0f);
    v[k].sy = std::clamp(f32(row) * 18.25f + 219.125f + corner[k][1], 210.0f, 356.0f);
    v[k].z = kDepth[k];
  }
  int order[3] = {0, 1, 2};
  std::stable_sort(order, order + 3, [&](int i, int j) { return v[i].sy < v[j].sy; });
  GridTriangle t;
  for (int k = 0; k < 3; ++k) {
    t.v[k] = v[order[k]];
    t.uv[k] = kUv[order[k]];
  }
  return t;
}

// d3dgame: the grid through the device, in a scene of its own, with the
// material as entry 0 of the material table.
void grid_emit(Material& material, const f32 corner[3][2]) {
  Material* table[1] = {&material};
  Material** const saved_table = materials.current_table;
  const i32 saved_count = materials.current_count;
  materials.current_table = table;
  materials.current_count = 1;
  backsurface_unlock();
  begin_scene();
  exec_lock(main_batch);
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      const GridTriangle t = grid_triangle(corner, row, column);
      emit_triangle(t.v[0], t.v[1], t.v[2], t.uv[0], t.uv[1], t.uv[2], 0);
    }
  exec_flush(main_batch);
  end_scene();
  materials.current_table = saved_table;
  materials.current_count = saved_count;
}

}  // namespace

void perf_grid_draw(Material& material, f32& angle) {
  f32 corner[3][2];
  grid_turn(angle, corner);
  if (is_d3dgame()) {
    grid_emit(material, corner);
    return;
  }
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      const GridTriangle t = grid_triangle(corner, row, column);
      DrawTriangle(material, t.v[0], t.v[1], t.v[2], t.uv[0], t.uv[1], t.uv[2]);
    }
}

void perf_grid_texture_acquire(Material& material, u8* saved_palette) {
  if (!is_d3dgame()) return;
  std::memcpy(saved_palette, d3d_textures.palette, sizeof d3d_textures.palette);
  u8 palette[768];
  palette_services.read(palette);
  texture_palette_set(palette, 3);
  texture_acquire(material);
}

void perf_grid_texture_release(Material& material, const u8* saved_palette) {
  if (!is_d3dgame()) return;
  texture_release(material);
  texture_palette_set(saved_palette, 3);
}

void perf_check_frame() {
  AltSpanGroupFlag.per_face = 0;
  // d3dgame's benchmark leaves the triangles out: only the angle moves.
  if (is_d3dgame()) {
    f32 corner[3][2];
    grid_turn(benchmark.angle, corner);
    return;
  }
  perf_grid_draw(benchmark.material, benchmark.angle);
}

f32 perf_check() {
  Benchmark& b = benchmark;
  texture_make(b);
  u8 palette[768];
  stripes_light(palette);
  b.elapsed = 0.0f;
  b.sum = 0.0f;
  b.count = 0;
  b.window = 0.0f;
  b.previous = 100.0f;
  b.score = 0.0f;
  const char* wait = font_find("FAILWAIT");
  while (b.elapsed < kLongest) {
    clear_screen();
    perf_check_frame();
    draw_text_centred(0, 200, wait);
    b.elapsed += main_clock.frame_time;
    b.window += main_clock.frame_time;
    b.sum += main_clock.scale;
    b.count += 1;
    const f32 average = std::max(b.sum / f32(b.count), kLeastAverage);
    b.score = kScoreScale / average;
    figures_draw(b);
    overlay_services.present_frame();
    clock_step_unthrottled();
    if (b.window > kWindow) {
      if (b.elapsed > kShortest && std::fabs(b.score - b.previous) / b.score < kSettled) break;
      b.window = 0.0f;
      b.previous = b.score;
    }
  }
  stripes_restore(palette);
  texture_free(b);
  return b.score;
}
