// The stream's tube: making segments as the hero advances, and drawing the
// whole window of 31 segments through the colour tables.
#include <benchmark/benchmark.h>

#include <vector>

#include "alien/alien_pool.h"
#include "level/stream_level.h"
#include "render/blend_table.h"
#include "render/colour_tree.h"
#include "render/span_fill.h"
#include "shell/frame_clock.h"
#include "shell/random.h"
#include "view_setup.h"

namespace {

void tube_start() {
  alien_pool_build();
  stream = StreamState{};
  stream.tuning = stream_tuning(1, 2);
  stream.up[2] = 1.0f;
  game_srand(12345);
  stream_tube_start();
}

void BM_StreamHundredSegments(benchmark::State& state) {
  bench_view_setup();
  for (auto _ : state) {
    tube_start();
    for (int i = 0; i < 100; ++i) {
      stream.first += 1;
      stream_add_segment();
    }
    benchmark::DoNotOptimize(stream.segments[0].walls[0].d);
  }
}
BENCHMARK(BM_StreamHundredSegments)->Unit(benchmark::kMicrosecond);

void BM_StreamDrawTube(benchmark::State& state) {
  bench_view_setup();
  static bool tree = false;
  if (!tree) colour_tree_init(), tree = true;
  SelectSpanFillers(0);
  u8 palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = u8((i * 37) & 255);
  std::vector<u8> tables(STREAM_COLOUR_BYTES);
  stream_colour_tables_build(palette, tables.data());
  tube_start();
  BlendTables = tables.data();
  BlendTableCount = STREAM_COLOUR_GROUPS * STREAM_COLOUR_RAMP;
  f32 eye[3];
  stream_axis_point(0.5f, eye);
  stream_camera_set(eye, 2.75f);
  DrawFrameFlag = 1;
  for (auto _ : state) stream_draw_tube();
  BlendTables = nullptr;
  BlendTableCount = 0;
}
BENCHMARK(BM_StreamDrawTube)->Unit(benchmark::kMicrosecond);

}  // namespace
