// A traverse level as a player meets it: swgame on the sample data set,
// headless, with the debug keys T; in the title menu the level-select key of
// level 3 starts it. Chosen frames are compared with golden hashes in
// tests/e2e/golden/traverse.txt (golden_frames.h).
#include <gtest/gtest.h>

#include "golden_frames.h"

namespace fs = std::filesystem;

namespace {

// Space skips the start-up sequence; the level-select key of slot 3 (the
// key "4" with the default key map) starts level 3 from the title menu.
constexpr const char* START_LEVEL_3 =
    "5 key SPACE down\n6 key SPACE up\n"
    "60 key 4 down\n62 key 4 up\n";

// The loading screen shows its last step in this frame; the level's first
// frame follows the cleared display.
constexpr int LOADED_FRAME = 78;

class Traverse : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = e2e_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(make_sample_data(dir_));
    data_ = dir_ / "data";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_, data_;
};

}  // namespace

TEST_F(Traverse, LevelThreeLoadsAndPlaysFromTheTitleMenu) {
  write_script(data_, START_LEVEL_3);
  RunResult r = run_program(swgame_path(), data_, {"-keysT", "-dev"},
                            {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_FRAMES=160"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_GT(frames_shown(data_), 160);
  // The loading screen at its last step, the courtyard with the sky behind
  // as the level starts and a little later.
  check_frames("traverse.txt", "level3", data_, {LOADED_FRAME, LOADED_FRAME + 2, 160});
  // The window closed during play: the level was freed on the way out.
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
}

TEST_F(Traverse, WarpCodesMoveTheHeroIntoOtherArenas) {
  // With the debug keys T, "t" and a digit typed during play warp the hero
  // to that warp point: 3 stands in the hall (a main arena, streamed in from
  // the overlay), 2 in the corridor (a link arena).
  write_script(data_, std::string(START_LEVEL_3) +
                          "100 key T down\n101 key T up\n102 key 3 down\n103 key 3 up\n"
                          "130 key T down\n131 key T up\n132 key 2 down\n133 key 2 up\n");
  RunResult r = run_program(swgame_path(), data_, {"-keysT", "-dev"},
                            {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_FRAMES=160"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  check_frames("traverse.txt", "warp", data_, {125, 158});
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
}

TEST_F(Traverse, AbortingTheLevelGoesBackToTheTitleMenu) {
  write_script(data_, std::string(START_LEVEL_3) +
                          "120 key ESCAPE down\n121 key ESCAPE up\n"
                          "130 key Y down\n131 key Y up\n");
  RunResult r = run_program(swgame_path(), data_, {"-keysT", "-dev"},
                            {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_FRAMES=200"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  check_frames("traverse.txt", "abort", data_, {125, 199});
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
}

TEST_F(Traverse, D3dgameDrawsTheLevelThroughItsExecuteBuffers) {
  write_script(data_, START_LEVEL_3);
  RunResult r = run_program(d3dgame_path(), data_, {"-keysT", "-dev"},
                            {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_FRAMES=100"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  PngImage img = png_read_file(shot(data_, 90).string());
  ASSERT_TRUE(img.ok) << img.error;
  ASSERT_EQ(img.pixels.size(), size_t(640 * 480 * 3));
  // The courtyard's floor fills the lower half of the view.
  int lit = 0;
  for (int y = 300; y < 420; ++y)
    for (int x = 20; x < 620; ++x) {
      const u8* p = &img.pixels[(size_t(y) * 640 + size_t(x)) * 3];
      lit += (p[0] | p[1] | p[2]) != 0;
    }
  EXPECT_GT(lit, 600 * 120 * 9 / 10);
  // The sky shows between the courtyard's pillars, blue above the walls.
  int sky = 0;
  for (int y = 62; y < 100; ++y)
    for (int x = 240; x < 400; ++x) {
      const u8* p = &img.pixels[(size_t(y) * 640 + size_t(x)) * 3];
      sky += p[2] > p[0] && p[2] > 40;
    }
  EXPECT_GT(sky, 160 * 38 * 9 / 10);
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
}
