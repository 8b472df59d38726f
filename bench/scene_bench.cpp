// A frame of a sample arena from each of the golden views: the backdrop,
// then the walk with its objects (crates through the depth sort list, a
// beam), clipping and filling. The same frames without filling (the span
// fillers do nothing) and without drawing (the clipper rejects everything)
// tell where the time goes: walk, set-up, fill.
#include <benchmark/benchmark.h>

#include <array>

#include "render/backdrop.h"
#include "render/span_fill.h"
#include "render_demo/arena_scene.h"
#include "shell/frame_clock.h"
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

BENCHMARK(BM_ArenaFrame)->DenseRange(0, int(render_demo::ARENA_GOLDEN_VIEWS.size()) - 1)->ArgName("view");
BENCHMARK(BM_ArenaFrameWithoutFill)->DenseRange(0, int(render_demo::ARENA_GOLDEN_VIEWS.size()) - 1)->ArgName("view");
BENCHMARK(BM_ArenaWalkOnly)->DenseRange(0, int(render_demo::ARENA_GOLDEN_VIEWS.size()) - 1)->ArgName("view");
BENCHMARK(BM_Backdrop)->Arg(0);

}  // namespace
