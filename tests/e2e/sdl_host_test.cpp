// The window host, the one `./play` runs, on SDL's window-less "offscreen"
// video driver and its "dummy" sound driver: the program opens its window
// (full screen, or a window with `debug`), reaches the title and plays its
// frames, and closes when the window is closed (SDL turns SIGTERM into the
// same quit event).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample_run.h"
#include "trace_read.h"

namespace {

struct HostCase {
  const char* name;
  const char* program;
  bool window;
};

class SdlHost : public SampleRun<::testing::TestWithParam<HostCase>> {};

TEST_P(SdlHost, OpensItsWindowPlaysTheTitleAndClosesWithTheWindow) {
  const HostCase& c = GetParam();
  std::vector<std::string> args;
  if (c.window) args.push_back("debug");
  // The system's video and sound libraries keep some allocations until the
  // process ends; they are not the game's to free.
  const pid_t pid = start_program(std::string(ZUL_BUILD_DIR) + "/" + c.program, data_, args,
                                  {"ZUL_HOST=sdl", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "DISPLAY",
                                   "WAYLAND_DISPLAY", "ASAN_OPTIONS=detect_leaks=0", "ZUL_TRACE=trace.txt"});
  // Closed after a while of real time: how many frames that is depends on
  // the machine, so only their order is checked.
  const RunResult r = finish_program(pid, data_, 60, 8);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("no display"), std::string::npos) << r.err;
  const Trace trace = read_trace(data_ / "trace.txt");
  ASSERT_FALSE(trace.empty()) << "no frame presented";
  for (size_t k = 0; k < trace.size(); ++k) EXPECT_EQ(trace[k].frame(), (long long)k);
  EXPECT_EQ(trace.back().text("mode"), "title");
}

INSTANTIATE_TEST_SUITE_P(Programs, SdlHost,
                         ::testing::Values(HostCase{"swgame_full_screen", "swgame", false},
                                           HostCase{"swgame_window", "swgame", true},
                                           HostCase{"d3dgame_full_screen", "d3dgame", false}),
                         [](const ::testing::TestParamInfo<HostCase>& i) { return std::string(i.param.name); });

}  // namespace
