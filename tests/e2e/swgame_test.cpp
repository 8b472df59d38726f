#include <gtest/gtest.h>

#include <algorithm>

#include "run_program.h"
#include "support/png_read.h"

namespace fs = std::filesystem;

TEST(Swgame, WithoutTheLanguageFileItStopsWithCodeOneAndSaysWhy) {
  auto dir = e2e_dir("nolang");
  RunResult r = run_program(swgame_path(), dir, {}, {"ZUL_FRAMES=5"});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_NE(r.err.find("Error opening MISC\\ZULFONT.FTI - check manual"), std::string::npos) << r.err;
  fs::remove_all(dir);
}

TEST(Swgame, RunsItsFramesAndClosesAsTheWindowDoes) {
  auto dir = e2e_dir("frames");
  make_minimal_data(dir);
  RunResult r = run_program(swgame_path(), dir, {}, {"ZUL_FRAMES=6", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=2"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(fs::exists(dir / "shots" / "frame_000000.png"));
  EXPECT_FALSE(fs::exists(dir / "shots" / "frame_000001.png"));
  EXPECT_TRUE(fs::exists(dir / "shots" / "frame_000004.png"));
  // The start-up sequence's picture comes up from black; frame 4 is the
  // title menu, its items over a black backdrop.
  PngImage intro = png_read_file((dir / "shots" / "frame_000002.png").string());
  ASSERT_TRUE(intro.ok) << intro.error;
  for (u8 p : intro.pixels) ASSERT_EQ(p, 0);
  PngImage img = png_read_file((dir / "shots" / "frame_000004.png").string());
  ASSERT_TRUE(img.ok) << img.error;
  EXPECT_EQ(img.width, 640);
  EXPECT_EQ(img.height, 480);
  EXPECT_NE(std::count(img.pixels.begin(), img.pixels.end(), u8(5)), 0);
  EXPECT_FALSE(fs::exists(dir / "debug.err"));
  fs::remove_all(dir);
}

TEST(Swgame, AScriptedCloseEndsTheRunAtItsFrame) {
  auto dir = e2e_dir("quit");
  make_minimal_data(dir);
  mkdata::write_file((dir / "input.txt").string(), std::vector<u8>{'3', ' ', 'q', 'u', 'i', 't', '\n'});
  RunResult r = run_program(swgame_path(), dir, {}, {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // Frame 0 is the clear at start-up, 1-2 the first step of the start-up
  // sequence (the display cleared, then the first picture shown); the close
  // arrives in the pass after it, and 3-5 are the black pages of the
  // shut-down.
  EXPECT_TRUE(fs::exists(dir / "shots" / "frame_000005.png"));
  EXPECT_FALSE(fs::exists(dir / "shots" / "frame_000006.png"));
  fs::remove_all(dir);
}

TEST(Swgame, AFailingDisplayEndsWithCodeOneAndTheFailureLogged) {
  auto dir = e2e_dir("nodisplay");
  make_minimal_data(dir);
  RunResult r = run_program(swgame_path(), dir, {"-dev"}, {"ZUL_FAULTS=ddraw_create", "ZUL_FRAMES=3"});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(read_text(dir / "debug.err"), "DirectDrawCreate failed\ninit_dd failed\n");
  fs::remove_all(dir);
}

TEST(Swgame, EachFailingPlatformStepIsNamedOnStandardError) {
  const struct {
    const char* fault;
    const char* message;
  } cases[] = {
      {"register_class", "init_application failed\n"},
      {"create_window", "init_instance failed\n"},
      {"ddraw_create", "init_dd failed\n"},
  };
  for (const auto& c : cases) {
    auto dir = e2e_dir("platformfail");
    make_minimal_data(dir);
    RunResult r = run_program(swgame_path(), dir, {}, {std::string("ZUL_FAULTS=") + c.fault, "ZUL_FRAMES=3"});
    EXPECT_EQ(r.exit_code, 1) << c.fault << ": " << r.err;
    EXPECT_EQ(r.err, c.message) << c.fault;
    EXPECT_FALSE(fs::exists(dir / "debug.err")) << c.fault;  // logged only in development mode
    fs::remove_all(dir);
  }
}

TEST(Swgame, WithoutADisplayTheWindowHostSaysSoInOneLine) {
  auto dir = e2e_dir("nowindow");
  make_minimal_data(dir);
  // The window host, with no display server named in the environment.
  RunResult r = run_program(swgame_path(), dir, {}, {"ZUL_HOST=sdl", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  EXPECT_NE(r.exit_code, 0) << r.err;
  EXPECT_NE(r.exit_code, -1) << r.err;
  EXPECT_EQ(r.err.rfind("swgame: no display", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.out, "");
  fs::remove_all(dir);
}

TEST(Swgame, AFatalErrorEndsWith999AndTheMessage) {
  auto dir = e2e_dir("fatal");
  make_minimal_data(dir);
  // A pool of 1 KB cannot hold the language file.
  RunResult r = run_program(swgame_path(), dir, {"-pool1", "-dev"}, {"ZUL_FRAMES=3", "ZUL_AUDIO=run.wav"});
  EXPECT_EQ(r.exit_code, 999 & 0xFF) << r.err;
  EXPECT_NE(r.err.find("Out of memory"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("Debug error messages in debug.err file"), std::string::npos) << r.out;
  // The host is closed on the way out too: what it records is finished.
  EXPECT_TRUE(fs::exists(dir / "run.wav"));
  fs::remove_all(dir);
}

TEST(Swgame, MalformedHeadlessSettingsAreRefused) {
  auto dir = e2e_dir("badenv");
  RunResult r = run_program(swgame_path(), dir, {}, {"ZUL_FRAMES=many"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("ZUL_FRAMES"), std::string::npos) << r.err;
  fs::remove_all(dir);
}

TEST(Swgame, StartsOnTheSampleDataSetAndLeavesNothingUnfreed) {
  auto dir = e2e_dir("sample");
  ASSERT_TRUE(make_sample_data(dir));
  RunResult r = run_program(swgame_path(), dir / "data", {"-dev"}, {"ZUL_FRAMES=30"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
  fs::remove_all(dir);
}

TEST(Swgame, RunningOutOfPoolAfterTheFontsShowsTheErrorPageUntilEnter) {
  auto dir = e2e_dir("errorpage");
  ASSERT_TRUE(make_sample_data(dir));
  fs::path data = dir / "data";
  // A pool that holds the language file and the view but not the colour
  // tree that comes next: the error page can be drawn.
  auto language = fs::file_size(data / "MISC" / "ZULFONT.FTI");
  int pool_kb = int((language + 600 * 362 + 1023) / 1024) + 1;
  mkdata::write_file((data / "input.txt").string(),
                     std::vector<u8>{'4', ' ', 'k', 'e', 'y', ' ', 'R', 'E', 'T', 'U', 'R', 'N', ' ', 'd', 'o', 'w', 'n', '\n'});
  RunResult r = run_program(swgame_path(), data, {"-pool" + std::to_string(pool_kb)},
                            {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_FRAMES=50"});
  EXPECT_EQ(r.exit_code, 999 & 0xFF) << r.err;
  EXPECT_FALSE(r.err.empty());
  // The last presented frame is the page: the two headings and the message
  // drawn in the view's rows, nothing outside the view.
  std::vector<fs::path> shots;
  for (auto& e : fs::directory_iterator(data / "shots")) shots.push_back(e.path());
  ASSERT_FALSE(shots.empty());
  std::sort(shots.begin(), shots.end());
  PngImage img = png_read_file(shots.back().string());
  ASSERT_TRUE(img.ok) << img.error;
  // Pixels that show a colour other than black (the page's palette must
  // hold the system colours even this early in start-up).
  auto lit_rows = [&](int top, int bottom) {
    int lit = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 640; ++x) {
        const u8* rgb = &img.palette[3 * size_t(img.pixels[size_t(y) * 640 + x])];
        lit += (rgb[0] | rgb[1] | rgb[2]) != 0;
      }
    return lit;
  };
  EXPECT_GT(lit_rows(60 + 5, 60 + 36), 0);    // ERR_M1 on baseline 31
  EXPECT_GT(lit_rows(60 + 45, 60 + 72), 0);   // ERR_M2 on baseline 67
  EXPECT_GT(lit_rows(60 + 110, 60 + 130), 0); // the message on baseline 125
  EXPECT_EQ(lit_rows(0, 60), 0);
  EXPECT_EQ(lit_rows(420, 480), 0);
  fs::remove_all(dir);
}
