// Shapes and scaled sprites drawn into the view.
#include <benchmark/benchmark.h>

#include <vector>

#include "level/traverse/camera.h"
#include "mkdata/shape_writer.h"
#include "render/rle_shape.h"
#include "render/sprite_scaled.h"
#include "view_setup.h"

namespace {

// A 64 x 64 picture: a disc with a ring of transparent pixels around it and
// a pattern inside, like a HUD symbol.
std::vector<u8> symbol() {
  std::vector<u8> p(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      int dx = x - 32, dy = y - 32;
      int r2 = dx * dx + dy * dy;
      // At the centre r2 is 0 and the pattern gives 40 to 47; at x 32, y 12 it is 400, which falls
      // in the ring of 90; a corner has 2048 and stays 0.
      p[size_t(y * 64 + x)] = r2 < 30 * 30 ? u8(r2 < 20 * 20 ? 40 + (x ^ y) % 8 : 90) : 0;
    }
  return p;
}

void BM_DrawShape64(benchmark::State& state) {
  bench_view_setup();
  const std::vector<u8> image = mkdata::write_rle_shape(64, 64, 32, 32, symbol());
  RleShape s{};
  rle_shape_from(image, s);
  int i = 0;
  for (auto _ : state) {
    // The masks let x run from 40 to 550 and y from 40 to 294, so a picture reaching 32 pixels
    // around the point stays inside the 600x360 view.
    draw_shape_at(40 + (i & 255) * 2, 40 + (i & 127) * 2, &s);
    ++i;
    benchmark::ClobberMemory();
  }
  state.counters["shapes/s"] = benchmark::Counter(double(i), benchmark::Counter::kIsRate);
}

void BM_DrawShape64LeftClipped(benchmark::State& state) {
  bench_view_setup();
  const std::vector<u8> image = mkdata::write_rle_shape(64, 64, 32, 32, symbol());
  RleShape s{};
  rle_shape_from(image, s);
  for (auto _ : state) {
    // At x 10 a picture reaching 32 pixels to the left starts at -22, so part of each row is cut
    // off.
    draw_shape_at(10, 100, &s);
    benchmark::ClobberMemory();
  }
}

void sprite(benchmark::State& state, SpanRoutine span) {
  bench_view_setup();
  const std::vector<u8> pixels = symbol();
  std::vector<u8> table(256 * 256);
  // Averages the two bytes of the index: 200 and 100 give 100 + 50 = 150. Each half is rounded
  // down by itself, so the sum peaks at 254 and fits a byte.
  for (size_t i = 0; i < table.size(); ++i) table[i] = u8((i >> 8) / 2 + (i & 255) / 2);
  camera_block.viewport_width = SCREEN_W;
  camera_block.viewport_height = SCREEN_H;
  const int scale = int(state.range(0));
  SpriteDraw sd{300, 180, scale, scale, 64, 64, pixels.data(), span, table.data()};
  int64_t drawn = 0;
  for (auto _ : state) {
    draw_sprite_scaled(sd);
    // The scale has 8 fraction bits: 384 turns 64 pixels into 96, counted as 9216. Transparent
    // pixels are counted as well.
    drawn += int64_t(64 * scale >> 8) * (64 * scale >> 8);
    benchmark::ClobberMemory();
  }
  state.counters["pixels/s"] = benchmark::Counter(double(drawn), benchmark::Counter::kIsRate);
}

void BM_SpriteMasked(benchmark::State& s) { sprite(s, blit_span_masked); }
void BM_SpriteBlended(benchmark::State& s) { sprite(s, blit_span_blend); }

}  // namespace

BENCHMARK(BM_DrawShape64);
BENCHMARK(BM_DrawShape64LeftClipped);
// Scales of 1, 1.5 and 4, or pictures 64, 96 and 256 pixels across.
BENCHMARK(BM_SpriteMasked)->Arg(256)->Arg(384)->Arg(1024);
BENCHMARK(BM_SpriteBlended)->Arg(256)->Arg(1024);
