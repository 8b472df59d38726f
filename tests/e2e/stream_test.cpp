// The stream level as a player meets it: the game on the sample data set,
// headless, with the debug keys T; in the title menu S starts the stream.
#include <gtest/gtest.h>

#include "golden_frames.h"

namespace fs = std::filesystem;

namespace {

// Space skips the start-up sequence; S starts the stream from the title
// menu; the hero steers left for a while.
constexpr const char* START_STREAM =
    "5 key SPACE down\n6 key SPACE up\n"
    "60 key S down\n62 key S up\n"
    "110 key LEFT down\n130 key LEFT up\n";

class Stream : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = e2e_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(make_sample_data(dir_));
    data_ = dir_ / "data";
    write_script(data_, START_STREAM);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_, data_;
};

}  // namespace

TEST_F(Stream, TheHeroRidesDownTheTubeAndTheLevelIsFreedOnTheWayOut) {
  RunResult r =
      run_program(swgame_path(), data_, {"-keysT"}, {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_FRAMES=160"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_GT(frames_shown(data_), 160);
  // The tube moves on from frame to frame.
  EXPECT_NE(frame_hash(shot(data_, 140)), frame_hash(shot(data_, 150)));
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
}

TEST_F(Stream, D3dgameRunsTheStreamToo) {
  RunResult r = run_program(d3dgame_path(), data_, {"-keysT"},
                            {"ZUL_INPUT=input.txt", "ZUL_FRAMES=160", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=10"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
  // The backdrop and the tube over it fill the 16-bit view, nothing outside
  // it, and the tube moves on from frame to frame.
  const PngImage img = png_read_file(shot(data_, 150).string());
  ASSERT_TRUE(img.ok) << img.error;
  ASSERT_EQ(img.pixels.size(), size_t(640 * 480 * 3));
  int inside = 0, outside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const u8* p = &img.pixels[(size_t(y) * 640 + size_t(x)) * 3];
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      (x >= 20 && x < 620 && y >= 60 && y < 420 ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 600 * 360 * 9 / 10);
  EXPECT_EQ(outside, 0);
  const PngImage before = png_read_file(shot(data_, 140).string());
  ASSERT_TRUE(before.ok) << before.error;
  EXPECT_NE(before.pixels, img.pixels);
  EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err;
}
