// swgame in a window (`debug`) against full screen, on one input script: a
// window shows the desktop's static colours in palette entries 0-9 and
// 246-255, and the sample data holds the same colours there, so the options
// screens, the loading bar and the level with its HUD look the same either
// way.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "frame_colour.h"
#include "play_script.h"
#include "sample_run.h"

namespace fs = std::filesystem;

namespace {

using WindowAndFullScreen = SampleRun<::testing::Test>;

// Options, Sound (Right raises the effects volume), back, Keys (Down moves
// the selection), back to the title menu; LEVEL3 with the debug keys T.
PlayScript tour() {
  PlayScript s;
  s.tap(5, "SPACE").tap(20, "DOWN").tap(25, "DOWN").tap(30, "RETURN");
  s.tap(40, "DOWN").tap(45, "DOWN").tap(50, "RETURN").tap(60, "RIGHT").tap(70, "ESCAPE");
  s.tap(80, "DOWN").tap(85, "DOWN").tap(90, "DOWN").tap(95, "RETURN").tap(105, "DOWN").tap(115, "ESCAPE");
  s.tap(125, "ESCAPE").tap(140, "4");
  return s;
}

constexpr int kFrames = 270;

// The run's frames (every one captured) into `to`, and its trace.
Trace run(const fs::path& data, const fs::path& to, bool window) {
  write_script(data, tour().text());
  std::vector<std::string> args{"-keysT"};
  if (window) args.insert(args.begin(), "debug");
  const RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/swgame", data, args,
                                  {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_SHOTS=shots",
                                   "ZUL_FRAMES=" + std::to_string(kFrames)});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  fs::remove_all(to / "shots");
  fs::rename(data / "shots", to / "shots");
  return read_trace(data / "trace.txt");
}

int pixels_of(const fs::path& png, std::array<u8, 3> colour) {
  const PngImage img = png_read_file(png.string());
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) n += rgb(img, x, y) == colour;
  return n;
}

}  // namespace

TEST_F(WindowAndFullScreen, TheOptionsScreensLoadingBarAndHudLookTheSame) {
  const fs::path full = dir_ / "full", window = dir_ / "window";
  fs::create_directories(full);
  fs::create_directories(window);
  // Each run starts from the sample configuration (the sound screen writes
  // the volume it changed into it).
  const std::string config = read_text(data_ / "ZUL.CFG");
  const Trace trace = run(data_, full, false);
  mkdata::write_file((data_ / "ZUL.CFG").string(), {reinterpret_cast<const u8*>(config.data()), config.size()});
  const Trace windowed = run(data_, window, true);
  ASSERT_EQ(runs_of(trace, "mode"), runs_of(windowed, "mode"));

  // The screens of the front end, frame for frame: the title menu, the
  // options menu, the sound screen with its bars, the keys screen with its
  // selection.
  for (const int frame : {18, 38, 68, 78, 113, 123})
    EXPECT_EQ(frame_hash(shot(full, frame)), frame_hash(shot(window, frame))) << "frame " << frame;
  // The sound screen's volume bars are drawn in colour 4, the static dark blue.
  const std::array<u8, 3> dark_blue{0, 0, 128}, dark_yellow{128, 128, 0};
  EXPECT_GT(pixels_of(shot(window, 68), dark_blue), 1000) << "the volume bars in a window";

  // The loading bar (its fill in colour 3 and its edge in colour 4) while
  // the level loads; how far it has come depends on the clock.
  for (const fs::path& run : {full, window}) {
    EXPECT_GT(pixels_of(shot(run, 146), dark_yellow), 500) << run.filename();
    EXPECT_GT(pixels_of(shot(run, 146), dark_blue), 500) << run.filename();
  }

  // The level with its HUD: the runs reach it a few frames apart, and then
  // show the same frames.
  auto first_in_level = [](const Trace& t) {
    for (const TraceFrame& f : t)
      if (f.mode() == "traverse" && f.text("arena") == "ROOM1") return f.frame();
    return -1LL;
  };
  const long long from_full = first_in_level(trace), from_window = first_in_level(windowed);
  ASSERT_GE(from_full, 0);
  ASSERT_GE(from_window, 0);
  for (const long long k : {20, 60, 100})
    EXPECT_EQ(frame_hash(shot(full, int(from_full + k))), frame_hash(shot(window, int(from_window + k))))
        << k << " frames into the level";
}
