// The mouse in a level as a player uses it, in both programs, with the
// mouse screen's default map: LEVEL3 from the title menu, the mouse moved
// right turns the hero right, moved forward walks him ahead, its left
// button fires and its right button jumps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "play_script.h"

namespace {

class MousePlay : public SampleRun<::testing::TestWithParam<const char*>> {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

constexpr int kTurn = PLAY_FROM + 10, kWalk = PLAY_FROM + 40, kFire = PLAY_FROM + 80, kJump = PLAY_FROM + 90;

}  // namespace

TEST_P(MousePlay, MotionTurnsAndWalksTheHeroAndTheButtonsFireAndJump) {
  std::string script = start_level('4').text();
  for (int f = kTurn; f <= kTurn + 20; f += 2) script += std::to_string(f) + " mouse 30 0 0\n";
  for (int f = kWalk; f <= kWalk + 30; f += 2) script += std::to_string(f) + " mouse 0 -30 0\n";
  script += std::to_string(kFire) + " mouse 0 0 1\n" + std::to_string(kFire + 6) + " mouse 0 0 0\n";
  script += std::to_string(kJump) + " mouse 0 0 2\n" + std::to_string(kJump + 6) + " mouse 0 0 0\n";
  write_script(data_, script);
  const RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {"-keysT"},
                                  {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_FRAMES=" + std::to_string(kJump + 30)});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace level = trace_of_mode(read_trace(data_ / "trace.txt"), "traverse");
  ASSERT_FALSE(level.empty());
  const TraceFrame start = trace_at(level, kTurn - 2), turned = trace_at(level, kWalk - 2);
  const double turn = start.num("heading") - turned.num("heading");
  EXPECT_GT(std::fmod(turn + 360.0, 360.0), 60.0) << "a turn to the right: " << trace_near(level, kTurn + 10);
  EXPECT_LT(std::fmod(turn + 360.0, 360.0), 180.0);
  EXPECT_EQ(start.num("x"), turned.num("x")) << "turned on the spot";
  const TraceFrame walked = trace_at(level, kFire - 2);
  const double step = std::hypot(walked.num("x") - turned.num("x"), walked.num("y") - turned.num("y"));
  EXPECT_GT(step, 5.0) << trace_near(level, kWalk + 10);
  EXPECT_EQ(walked.integer("shots"), 0);
  EXPECT_GT(trace_at(level, kJump - 2).integer("shots"), 0) << "the left button fires";
  double top = 0;
  for (long long f = kJump; f < kJump + 25; ++f) top = std::max(top, trace_at(level, f).num("z"));
  EXPECT_GT(top, 3.0) << "the right button jumps";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, MousePlay, ::testing::Values("swgame", "d3dgame"), program_name);
