// The stream's tube: making segments as the hero advances, and drawing the
// whole window of 31 segments through the colour tables. The same view
// drawn by both programs' paths side by side: the backdrop and the tube,
// by swgame into the 8-bit view and by d3dgame (its backdrop blitted, its
// walls flat or smooth shaded) through its device into the 16-bit back
// surface.
#include <benchmark/benchmark.h>

#include <vector>

#include "alien/actors/alien_pool.h"
#include "level/stream/stream_d3d.h"
#include "level/stream/stream_level.h"
#include "render/blend_table.h"
#include "render/colour_tree.h"
#include "render/span_fill.h"
#include "shell/run/frame_clock.h"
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

// Argument 0: 0 swgame's path, 1 d3dgame's with flat walls, 2 d3dgame's
// with smooth-shaded walls.
void BM_StreamFramePaths(benchmark::State& state) {
  const bool d3d = state.range(0) != 0;
  if (d3d && !bench_d3d_started()) return state.SkipWithError("d3dgame's platform did not start");
  const u32 options = direct3d.D3DOptions;
  if (d3d) direct3d.D3DOptions = state.range(0) == 2 ? options | D3DOPT_SMOOTH_STREAM : options & ~D3DOPT_SMOOTH_STREAM;
  bench_view_setup();
  static bool tree = false;
  if (!tree) colour_tree_init(), tree = true;
  SelectSpanFillers(0);
  tube_start();
  for (int i = 0; i < 768; ++i) stream.palette[i] = u8((i * 37) & 255);
  std::vector<u8> tables(STREAM_COLOUR_BYTES);
  stream_colour_tables_build(stream.palette, tables.data());
  BlendTables = tables.data();
  BlendTableCount = STREAM_COLOUR_GROUPS * STREAM_COLOUR_RAMP;
  // A backdrop of bands and a light picture.
  std::vector<u8> sky(600 * 360), light(64 * 64, 7);
  for (size_t i = 0; i < sky.size(); ++i) sky[i] = u8(64 + (i / 600) % 48 + (i % 600) / 100);
  stream.backdrop = BankImage{600, 360, 600 * 360, sky.data()};
  stream.light_image = BankImage{64, 64, 64 * 64, light.data()};
  stream.fade = 1.0f;
  f32 eye[3];
  stream_axis_point(0.5f, eye);
  stream_camera_set(eye, 2.75f);
  DrawFrameFlag = 1;
  running_program = d3d ? Program::d3dgame : Program::swgame;
  stream_textures_make();
  for (auto _ : state) {
    stream_draw_scene();
    benchmark::ClobberMemory();
  }
  stream_textures_free();
  running_program = Program::swgame;
  direct3d.D3DOptions = options;
  BlendTables = nullptr;
  BlendTableCount = 0;
  stream.backdrop = stream.light_image = BankImage{};
}
BENCHMARK(BM_StreamFramePaths)->Arg(0)->Arg(1)->Arg(2)->ArgName("d3d")->Unit(benchmark::kMicrosecond);

}  // namespace
