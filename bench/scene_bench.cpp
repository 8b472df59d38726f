// A frame of a sample arena from each of the golden views: the backdrop,
// then the walk with its objects (crates through the depth sort list, a
// beam), clipping and filling. The same frames without filling (the span
// fillers do nothing) and without drawing (the clipper rejects everything)
// tell where the time goes: walk, set-up, fill. The same views drawn by
// both programs' paths side by side: swgame's software renderer into the
// 8-bit view, and d3dgame's execute buffers through the stand-in device into
// its 16-bit back surface.
#include <benchmark/benchmark.h>

#include <array>

#include "d3d/d3d_device.h"
#include "platform/palette.h"
#include "platform/window.h"
#include "render/backdrop.h"
#include "render/material.h"
#include "render/span_fill.h"
#include "render_demo/arena_scene.h"
#include "shell/files/config_record.h"
#include "shell/run/frame_clock.h"
#include "shell/program.h"
#include "support/headless_fixture.h"
#include "view_setup.h"

namespace {

render_demo::ArenaScene* arena_scene() {
  static render_demo::ArenaScene* scene = nullptr;
  if (!scene) {
    bench_view_setup();
    scene = render_demo::arena_scene_create();
  }
  return scene;
}

void no_fill() {}

enum class Stage { frame, no_fill, walk_only, backdrop_only };

void run(benchmark::State& state, Stage stage) {
  render_demo::ArenaScene* scene = arena_scene();
  SelectSpanFillers(0);
  const std::array<SpanFiller, SPAN_SLOTS> fillers = SpanFillerTable;
  if (stage == Stage::no_fill) SpanFillerTable.fill(no_fill);
  DrawFrameFlag = stage == Stage::walk_only ? 0 : 1;
  const render_demo::ArenaView& view = render_demo::ARENA_GOLDEN_VIEWS[size_t(state.range(0))];
  for (auto _ : state) {
    if (stage == Stage::backdrop_only) {
      const i32 size[2] = {SCREEN_W, SCREEN_H};
      draw_backdrop(nullptr, size);
    } else {
      render_demo::arena_scene_draw(scene, view);
    }
    benchmark::ClobberMemory();
  }
  SpanFillerTable = fillers;
  DrawFrameFlag = 1;
  state.SetItemsProcessed(state.iterations());
}

void BM_ArenaFrame(benchmark::State& state) { run(state, Stage::frame); }
void BM_ArenaFrameWithoutFill(benchmark::State& state) { run(state, Stage::no_fill); }
void BM_ArenaWalkOnly(benchmark::State& state) { run(state, Stage::walk_only); }

void BM_Backdrop(benchmark::State& state) {
  arena_scene();
  backdrop.picture = arena_scene()->sky.data();
  backdrop.picture_bytes = arena_scene()->sky.size();
  backdrop.W = 1800, backdrop.H = 240;
  BackdropMode = 0;
  run(state, Stage::backdrop_only);
  backdrop = Backdrop{};
}

// d3dgame's platform on the headless host, started once with the scene's
// palette and textures; false when it cannot start.
bool d3d_ready() {
  static int ready = -1;
  if (ready >= 0) return ready == 1;
  render_demo::ArenaScene* scene = arena_scene();
  ready = bench_d3d_started() ? 1 : 0;
  if (ready) {
    running_program = Program::d3dgame;
    palette_set(0, 256, scene->palette.data());
    render_demo::arena_scene_d3d_make(scene);
    running_program = Program::swgame;
  }
  return ready == 1;
}

// Argument 0: 0 swgame's path, 1 d3dgame's; argument 1: the view.
void BM_ArenaFramePaths(benchmark::State& state) {
  render_demo::ArenaScene* scene = arena_scene();
  const bool d3d = state.range(0) != 0;
  if (d3d && !d3d_ready()) {
    state.SkipWithError("d3dgame's platform did not start");
    return;
  }
  SelectSpanFillers(0);
  DrawFrameFlag = 1;
  running_program = d3d ? Program::d3dgame : Program::swgame;
  const render_demo::ArenaView& view = render_demo::ARENA_GOLDEN_VIEWS[size_t(state.range(1))];
  for (auto _ : state) {
    render_demo::arena_scene_draw(scene, view);
    benchmark::ClobberMemory();
  }
  running_program = Program::swgame;
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ArenaFramePaths)
    ->ArgsProduct({{0, 1}, benchmark::CreateDenseRange(0, int(render_demo::ARENA_GOLDEN_VIEWS.size()) - 1, 1)})
    ->ArgNames({"d3d", "view"});
BENCHMARK(BM_ArenaFrame)->DenseRange(0, int(render_demo::ARENA_GOLDEN_VIEWS.size()) - 1)->ArgName("view");
BENCHMARK(BM_ArenaFrameWithoutFill)->DenseRange(0, int(render_demo::ARENA_GOLDEN_VIEWS.size()) - 1)->ArgName("view");
BENCHMARK(BM_ArenaWalkOnly)->DenseRange(0, int(render_demo::ARENA_GOLDEN_VIEWS.size()) - 1)->ArgName("view");
BENCHMARK(BM_Backdrop)->Arg(0);

}  // namespace
