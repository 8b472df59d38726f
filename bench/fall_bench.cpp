// The free fall's frame drawn by both programs' paths side by side, a few
// seconds into the fall of the sample level (missiles, launchers, the
// space backdrop): swgame's software renderer into the 8-bit view, and
// d3dgame's execute buffers through the stand-in device into its 16-bit
// back surface.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "level/fall/fall3d.h"
#include "level/fall/fall3d_state.h"
#include "level/hero/hero.h"
#include "mkdata/sample_data.h"
#include "platform/sound.h"
#include "render/colour_tree.h"
#include "render/palette_fx.h"
#include "render/span_fill.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/random.h"
#include "view_setup.h"

namespace {

// The sample data set written once; its folder, or empty when it cannot be.
const std::string& sample_dir() {
  static const std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() / "zul_bench_fall").string(), error;
    std::filesystem::create_directories(d);
    return mkdata::write_sample_data(d, error) ? d : std::string();
  }();
  return dir;
}

void one_step_frames() {
  main_clock.smoothed = 1.0f;
  main_clock.frame_time = 1.0f / 30.0f;
  main_clock.steps = 1;
}

// Argument 0: 0 swgame's path, 1 d3dgame's.
void BM_FallFramePaths(benchmark::State& state) {
  const bool d3d = state.range(0) != 0;
  if (d3d && !bench_d3d_started()) return state.SkipWithError("d3dgame's platform did not start");
  if (sample_dir().empty()) return state.SkipWithError("no sample data");
  bench_view_setup();
  // Starting d3dgame's platform sets the configuration back to its defaults.
  config.hduse = 1;
  std::snprintf(config.cddata, sizeof config.cddata, "%s", sample_dir().c_str());
  std::snprintf(config.hddata, sizeof config.hddata, "%s", sample_dir().c_str());
  static bool once = false;
  if (!once) {
    once = true;
    font_table_load("MISC\\ZULFONT.FTI");
    font_select();
    colour_tree_init();
    SndSetup(0);  // the sound layer as start-up leaves it without a device
  }
  SelectSpanFillers(0);
  palette_services.set = [](int, int, const u8*) {};
  palette_services.store = [](int, int, const u8*) {};
  palette_services.read = [](u8* out) { std::memset(out, 0, 768); };
  palette_services.wait_vblank = [] {};
  palette_services.display_clear = [] {};
  running_program = d3d ? Program::d3dgame : Program::swgame;
  shell.level_number = 0;
  hero_play.health = 100;
  game_srand(12345);
  frame_clock_state_reset();
  one_step_frames();
  fall3d_load();
  // Four seconds of the fall, not drawn, bring the launchers' missiles.
  fall_services_reset();
  fall_services.present = [] {};
  fall_services.ff_update = [] {};
  fall_services.clock_step = [] {};
  fall_services.render = [](i32) {};
  fall_services.intro_draw = [](f32, int) {};
  DrawFrameFlag = 1;
  for (int i = 0; i < FALL_INTRO_TICKS + 120 && shell.GameMode == MODE_FREE_FALL; ++i) {
    one_step_frames();
    if (fall3d_frame()) break;
  }
  for (auto _ : state) {
    fall3d_render(0);
    benchmark::ClobberMemory();
  }
  fall3d_shutdown();
  fall_services_reset();
  palette_services_reset();
  running_program = Program::swgame;
}
BENCHMARK(BM_FallFramePaths)->Arg(0)->Arg(1)->ArgName("d3d")->Unit(benchmark::kMicrosecond);

}  // namespace
