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
  RunResult r = run_program(d3dgame_path(), data_, {"-keysT"}, {"ZUL_INPUT=input.txt", "ZUL_FRAMES=160"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
}
