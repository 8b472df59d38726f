// LEVEL7 played for what its board and its practice target show beyond
// the ride and the rifle: the board steered both ways, and a homing missile
// saved in flight that strikes its target after the load.
#include <gtest/gtest.h>

#include <cmath>

#include "play_script.h"

namespace {

class BoardAndSavedShot : public ProgramPlay {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// The health the trace gives the practice target (-1 when it is not there).
int target_health(const TraceFrame& f) {
  const std::string t = f.text("TARGET.0");
  int commas = 0;
  size_t at = 0;
  for (; at < t.size() && commas < 4; ++at) commas += t[at] == ',';
  return commas == 4 ? std::atoi(t.c_str() + at) : -1;
}

}  // namespace

// On the board (it carries him east, his heading 0) the left key leans it
// and the hero drifts north, the right key leans it the other way and he
// drifts south; forward and back change its pace on the way.
TEST_P(BoardAndSavedShot, TheBoardIsSteeredBothWays) {
  PlayScript s = start_level('8');
  walk_onto_the_snowboard(s, 110).hold(185, "LEFT", 7).hold(193, "RIGHT", 8).hold(195, "UP", 3).hold(199, "DOWN", 3);
  const PlayRun r = run(s, 210);
  const TraceFrame left = trace_at(r.level, 185), leaned = trace_at(r.level, 194), back = trace_at(r.level, 203);
  ASSERT_EQ(left.text("ride"), "XSNOWB") << trace_near(r.level, 185);
  ASSERT_EQ(back.text("ride"), "XSNOWB") << trace_near(r.level, 203);
  EXPECT_NEAR(std::remainder(leaned.num("heading"), 360.0), 0.0, 1.0);
  EXPECT_GT(leaned.num("y"), left.num("y") + 0.2) << "drifted north\n" << trace_near(r.level, 194);
  EXPECT_LT(back.num("y"), leaned.num("y") - 1.0) << "drifted south\n" << trace_near(r.level, 203);
  EXPECT_GT(back.num("x"), left.num("x") + 5.0) << "carried east all the while";
}

// The special weapons taken, the hero backs off west, raises the scope,
// chooses the homing missile and fires it at the practice target; the game
// is saved (F2) in the frame after it leaves, while it flies. Played on,
// the missile strikes the target (16 health, 8 after the strike); loaded
// in a new run (F3), the same missile flies on from the save and strikes
// it, with no shot fired after the load.
TEST_P(BoardAndSavedShot, AMissileSavedInFlightStrikesItsTargetAfterTheLoad) {
  PlayScript s = start_level('8');
  s.hold(110, "UP", 34).hold(150, "DOWN", 25).tap(180, "SPACE").tap(190, "2").hold(215, "LCONTROL", 4);
  s.tap(219, "F2").tap(229, "A").tap(239, "RETURN");
  const PlayRun saved = run(s, 250);
  const TraceFrame fired = trace_at(saved.level, 219);
  ASSERT_EQ(fired.integer("shots"), 1) << trace_near(saved.level, 218);
  ASSERT_EQ(target_health(fired), 16);
  EXPECT_EQ(fired.text("ammo"), "7,3,3,8,1");
  EXPECT_EQ(target_health(saved.level.back()), 8) << "the missile struck after the save";

  PlayScript load = start_level('8');
  load.tap(130, "F3").tap(145, "RETURN");
  const PlayRun r = run(load, 180);
  long long back = -1;
  for (const TraceFrame& f : frames_between(r.level, 146, 180))
    if (f.integer("shots") == 1) {
      back = f.frame();
      break;
    }
  ASSERT_GE(back, 0) << "the saved level came back\n" << trace_near(r.level, 160);
  const TraceFrame first = trace_at(r.level, back);
  EXPECT_EQ(target_health(first), 16) << "not yet struck";
  EXPECT_EQ(first.text("ammo"), "7,3,3,8,1");
  const TraceFrame after = trace_at(r.level, back + 6);
  EXPECT_EQ(target_health(after), 8) << trace_near(r.level, back + 3);
  EXPECT_EQ(after.integer("shots"), 1) << "no new shot";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, BoardAndSavedShot, ::testing::Values("swgame", "d3dgame"), program_name);
