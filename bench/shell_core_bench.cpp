// The shell's allocators and the 8-bit presentation: the debug heap with its
// headers and guards, the pool's bump allocation, a frame put on the display
// of the headless host, and a whole palette sent with brightness.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "platform/display.h"
#include "platform/palette.h"
#include "platform/window.h"
#include "shell/files/config_record.h"
#include "sys/ddraw.h"
#include "sys/host.h"
#include "sys/host_headless.h"
#include "sys/win32_state.h"
#include "view_setup.h"

namespace {

// A MemAlloc and its MemFree with headers, guards and the report on, as the
// game runs; the heap is set back to plain afterwards for the other benchmarks.
void BM_MemAllocFree(benchmark::State& state) {
  mem_heap_forget();
  MemInit(0xFFFFFFFFu);
  const size_t size = size_t(state.range(0));
  for (auto _ : state) {
    auto* p = static_cast<u8*>(MemAlloc(size, "bench"));
    p[0] = 1;  // the block is used, so the pair cannot be left out
    MemFree(p);
  }
  mem_heap_forget();
  MemInit(0);
}

// Level memory taken in 64 blocks and let go in one step, as a part loads.
void BM_PoolLevelAllocAndReset(benchmark::State& state) {
  bench_view_setup();
  for (auto _ : state) {
    for (int i = 0; i < 64; ++i) benchmark::DoNotOptimize(pool_level_alloc(size_t(100 + i)));
    pool_level_reset();
  }
  state.SetItemsProcessed(state.iterations() * 64);
}

// The platform layer started on the headless host, once.
void platform_setup() {
  static bool done = false;
  if (done) return;
  done = true;
  bench_view_setup();
  host_use(headless_host);
  headless_setup(HeadlessConfig{});
  win32_reset();
  ddraw_reset();
  platform_init(nullptr, nullptr, "", 0);
}

// The 600x360 view copied into the back page at (20, 60) and flipped.
void BM_PresentFrame(benchmark::State& state) {
  platform_setup();
  for (int i = 0; i < SCREEN_PIXELS; ++i) ScreenBuffer[i] = u8(i * 7);
  for (auto _ : state) present_frame();
  state.SetItemsProcessed(state.iterations());
}

// All 256 colours into the shadow and sent with the brightness added.
void BM_PaletteSetAll(benchmark::State& state) {
  platform_setup();
  config.Brightness = 3;
  std::array<u8, 768> rgb;
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = u8(i * 5);
  for (auto _ : state) palette_set(0, 256, rgb.data());
  config.Brightness = 0;
}

}  // namespace

BENCHMARK(BM_MemAllocFree)->Arg(16)->Arg(4096);
BENCHMARK(BM_PoolLevelAllocAndReset);
BENCHMARK(BM_PresentFrame);
BENCHMARK(BM_PaletteSetAll);
