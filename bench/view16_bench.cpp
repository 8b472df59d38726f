// d3dgame's 8-bit picture shown in its 16-bit view: the free fall's ground
// and the stream's backdrop and walls go through this every frame.
#include <benchmark/benchmark.h>

#include <random>

#include "d3d/view16.h"
#include "platform/palette.h"
#include "render/screen_buffer.h"
#include "view_setup.h"

namespace {

void BM_ViewPresent16(benchmark::State& state) {
  if (!bench_d3d_started()) return state.SkipWithError("d3dgame's platform did not start");
  running_program = Program::d3dgame;
  u8 rgb[768];
  for (int i = 0; i < 768; ++i) rgb[i] = u8((i * 37) & 255);
  palette_set(0, 256, rgb);
  std::mt19937 rng(5);
  for (int i = 0; i < SCREEN_PIXELS; ++i) ScreenBuffer[i] = u8(rng());
  for (auto _ : state) {
    view16_present(ScreenBuffer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * SCREEN_PIXELS);
  running_program = Program::swgame;
}
BENCHMARK(BM_ViewPresent16)->Unit(benchmark::kMicrosecond);

}  // namespace
