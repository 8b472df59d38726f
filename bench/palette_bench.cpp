// Palette fades (the display calls stubbed out) and the colour tree.
#include <benchmark/benchmark.h>

#include <array>

#include "render/blend_table.h"
#include "render/colour_tree.h"
#include "render/palette_fx.h"
#include "view_setup.h"

namespace {

// Replaceable palette services let the fades run without a display: one stub drops the colours and
// another counts clock steps in a shared counter, from which the rate is reported. The tree and
// blend table benchmarks use the same synthetic palette, and both set up the view and the tree
// before building.
int steps;
void no_set(int, int, const u8*) {}
void count_step() { ++steps; }

std::array<u8, 768> rainbow() {
  std::array<u8, 768> p;
  for (int i = 0; i < 256; ++i) {
    // Entry 7, for example, is 7, 248, 3: 7 * 37 is 259, and the mask keeps 3.
    p[size_t(i * 3)] = u8(i);
    p[size_t(i * 3 + 1)] = u8(255 - i);
    p[size_t(i * 3 + 2)] = u8((i * 37) & 255);
  }
  return p;
}

void fade(benchmark::State& state, bool in) {
  palette_services.set = no_set;
  palette_services.clock_step = count_step;
  const std::array<u8, 768> p = rainbow();
  // The library can call this function several times while it settles on an iteration count, so
  // the count starts over with each call.
  steps = 0;
  for (auto _ : state) {
    if (in) fade_from_black(int(state.range(0)), p);
    else fade_to_black(int(state.range(0)), p);
  }
  state.counters["steps/s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
  palette_services_reset();
}

void BM_FadeToBlack(benchmark::State& s) { fade(s, false); }
void BM_FadeFromBlack(benchmark::State& s) { fade(s, true); }

void BM_ColourTreeBuild(benchmark::State& state) {
  bench_view_setup();
  colour_tree_init();
  const std::array<u8, 768> p = rainbow();
  for (auto _ : state) colour_tree_build(colour_tree, p);
}

void BM_BlendTableBuild(benchmark::State& state) {
  bench_view_setup();
  colour_tree_init();
  colour_tree_build(colour_tree, rainbow());
  std::array<u8, 256> table;
  for (auto _ : state) {
    blend_table_build(colour_tree, 200, 40, 40, 96, table);
    benchmark::DoNotOptimize(table.data());
  }
}

}  // namespace

BENCHMARK(BM_FadeToBlack)->Arg(4)->Arg(30);
BENCHMARK(BM_FadeFromBlack)->Arg(4)->Arg(30);
BENCHMARK(BM_ColourTreeBuild);
BENCHMARK(BM_BlendTableBuild);
