// LEVEL8's twister (the item SW_TWIST): used, a whirlwind spins where it is
// thrown and sheds ribbons of its own model that spiral out; when it is
// gone the ribbons split into hunters that go after the aliens about and
// drain them.
#include <gtest/gtest.h>

#include "play_script.h"

namespace {

class Twister : public ProgramPlay {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

}  // namespace

// The five items taken on the walk east, the twister is chosen (its slot's
// key 3) and used: a whirlwind joins the courtyard's aliens for a couple of
// seconds and goes; then its hunters kill both patrolling soldiers, though
// the hero never fires.
TEST_P(Twister, TheWhirlwindsHuntersKillThePatrol) {
  PlayScript s = start_level('9');
  s.hold(110, "UP", 34).tap(160, "3").tap(165, "RETURN");
  const PlayRun r = run(s, 360);
  const TraceFrame armed = trace_at(r.level, 159);
  ASSERT_EQ(armed.text("items"), "1,2,3,4,5") << trace_near(r.level, 159);
  const long long aliens = armed.integer("aliens");
  const TraceFrame whirling = trace_at(r.level, 200);
  EXPECT_EQ(whirling.text("items"), "1,2,4,5") << trace_near(r.level, 200);
  EXPECT_EQ(whirling.integer("aliens"), aliens + 1) << "the whirlwind";
  EXPECT_NE(whirling.text("XG.0"), "");
  EXPECT_NE(whirling.text("XG.1"), "");
  const TraceFrame after = r.level.back();
  EXPECT_EQ(after.text("XG.0"), "") << trace_near(r.level, 330);
  EXPECT_EQ(after.text("XG.1"), "");
  EXPECT_EQ(after.integer("aliens"), aliens - 2) << "whirlwind and soldiers gone";
  EXPECT_EQ(after.integer("shots"), 0);
  EXPECT_EQ(after.integer("health"), 100);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Twister, ::testing::Values("swgame", "d3dgame"), program_name);
