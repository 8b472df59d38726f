// The traverse level as a player plays it: swgame and d3dgame on the sample
// data, started from the title menu with the level keys, driven by key
// presses and judged by the state trace. The sample levels are laid out in
// tools/mkdata/sample_arenas.h and tools/mkdata/sample_play.h: the hero
// starts in ROOM1 at (8, 20) facing east; the doorway at x 64 leads through
// the corridor c1 into HALL1 at x 84.
#include <gtest/gtest.h>

#include "play_script.h"

namespace fs = std::filesystem;

namespace {

// The first frame of `level` from `from` on for which `pred` holds; -1 when none.
template <class Pred>
long long first_frame(const Trace& level, long long from, Pred pred) {
  for (const TraceFrame& f : level)
    if (f.frame() >= from && pred(f)) return f.frame();
  return -1;
}

class PlayTraverse : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir_ = e2e_dir(std::string("play_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(make_sample_data(dir_));
    data_ = dir_ / "data";
  }
  void TearDown() override { fs::remove_all(dir_); }

  PlayRun run(const PlayScript& script, int frames) {
    PlayRun r = play(GetParam(), data_, script, frames);
    EXPECT_EQ(r.result.exit_code, 0) << r.result.err;
    return r;
  }
  fs::path dir_, data_;
};

std::string test_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

}  // namespace

// Touching the exit pad at the end of the hall starts the level's end: the
// hero is lifted away and the game goes on to the stream.
TEST_P(PlayTraverse, TheLevelsEndGoesOnToTheStream) {
  PlayScript s = start_level('4');
  s.type(110, "t5").hold(130, "UP", 40);
  const PlayRun r = run(s, 700);

  const long long ending = first_frame(r.level, 130, [](const TraceFrame& f) { return f.integer("state") >= 1000; });
  ASSERT_GE(ending, 0) << trace_near(r.level, 160, 10);
  const TraceFrame at = trace_at(r.level, ending);
  EXPECT_EQ(at.text("arena"), "HALL1");
  // On the pad, or at its edge within the hero's half width.
  EXPECT_NEAR(at.num("x"), 130.0, 3.4);
  EXPECT_NEAR(at.num("y"), 66.0, 3.4);
  EXPECT_GT(r.level.back().num("z"), at.num("z") + 20.0) << "lifted away";
  EXPECT_FALSE(trace_of_mode(r.trace, "stream").empty()) << r.trace.back().mode();
}

// LEVEL3, from warp 4 at the foot of the courtyard's ramp (x 30..42, rising
// from 0 to 4) walking up it onto the block (x 42..52, top at 4): the feet
// stay on the floor all the way, not sunk into the ramp or the block top.
TEST_P(PlayTraverse, WalkingUpTheRampKeepsTheFeetOnTheFloor) {
  PlayScript s = start_level('4');
  s.type(110, "t4").hold(130, "UP", 40);
  const PlayRun r = run(s, 200);

  int on_ramp = 0, on_block = 0;
  for (const TraceFrame& f : frames_between(r.level, 130, 200)) {
    const double x = f.num("x"), z = f.num("z");
    if (x > 31.0 && x < 41.0) {
      ++on_ramp;
      EXPECT_NEAR(z, (x - 30.0) / 3.0, 0.05) << "on the ramp, frame " << f.frame();
    } else if (x > 43.0 && x < 51.0) {
      ++on_block;
      EXPECT_NEAR(z, 4.0, 0.05) << "on the block's top, frame " << f.frame();
    }
  }
  EXPECT_GT(on_ramp, 3) << trace_near(r.level, 150, 25);
  EXPECT_GT(on_block, 3) << trace_near(r.level, 165, 10);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, PlayTraverse, ::testing::Values("swgame", "d3dgame"), test_name);
