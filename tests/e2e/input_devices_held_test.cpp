// A machine whose input devices the game cannot have (another program holds
// them, or there is no input object at all): the keys and the mouse still
// reach the game, through its window's messages. In LEVEL3 the Up key (an
// extended key) walks the hero ahead, the mouse moved right turns him right
// and its left button fires.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "play_script.h"

namespace {

struct HeldCase {
  const char* name;
  const char* fault;
};

class InputDevicesHeld : public SampleRun<::testing::TestWithParam<HeldCase>> {};

constexpr int kWalk = PLAY_FROM + 10, kTurn = PLAY_FROM + 50, kFire = PLAY_FROM + 80;

}  // namespace

TEST_P(InputDevicesHeld, KeysAndMouseReachTheGameThroughItsWindow) {
  PlayScript keys = start_level('4');
  keys.hold(kWalk, "UP", 30);
  std::string script = keys.text();
  for (int f = kTurn; f <= kTurn + 20; f += 2) script += std::to_string(f) + " mouse 30 0 0\n";
  script += std::to_string(kFire) + " mouse 0 0 1\n" + std::to_string(kFire + 6) + " mouse 0 0 0\n";
  write_script(data_, script);
  const RunResult r =
      run_program(swgame_path(), data_, {"-keysT"},
                  {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", std::string("ZUL_FAULTS=") + GetParam().fault,
                   "ZUL_FRAMES=" + std::to_string(kFire + 20)});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace level = trace_of_mode(read_trace(data_ / "trace.txt"), "traverse");
  ASSERT_FALSE(level.empty());

  const TraceFrame start = trace_at(level, kWalk - 2), walked = trace_at(level, kTurn - 2);
  EXPECT_GT(std::hypot(walked.num("x") - start.num("x"), walked.num("y") - start.num("y")), 3.0)
      << trace_near(level, kWalk + 15);
  EXPECT_EQ(walked.num("heading"), start.num("heading")) << "walked straight ahead";

  const double turn = std::remainder(trace_at(level, kFire - 2).num("heading") - walked.num("heading"), 360.0);
  EXPECT_LT(turn, -20.0) << "a turn to the right: " << trace_near(level, kTurn + 10);

  EXPECT_EQ(trace_at(level, kFire - 2).integer("shots"), 0);
  EXPECT_GT(level.back().integer("shots"), 0) << "the left button fires";
}

INSTANTIATE_TEST_SUITE_P(Faults, InputDevicesHeld,
                         ::testing::Values(HeldCase{"held_by_another_program", "input_acquire"},
                                           HeldCase{"no_input_object", "dinput_create"}),
                         [](const ::testing::TestParamInfo<HeldCase>& i) { return std::string(i.param.name); });
