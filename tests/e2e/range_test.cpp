// Level 6's firing range (tools/mkdata/sample_range.h), reached by the warp
// to point 7: the hero walks over the five special weapons' pickups and
// uses them on the target, whose pod is its weak point. A homing grenade
// steers onto the target standing off his line, a lobbed grenade that lands
// on the pad is flung along the pad's path onto it, the air strike drops
// its bombs on the range (Esc cutting the craft's fly-by short), and the
// lift carries the hero up and bobs him at its top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "frame_colour.h"
#include "play_script.h"

namespace {

class Range : public ProgramPlay {};
class FramedRange : public FramedPlay {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// The target's health and the mask of the parts blown off it (the pod is
// bit 1), from its trace value "x,y,z,heading,health,mask".
struct Target {
  int health = -1;
  unsigned blown = 0;
};

Target target(const TraceFrame& f) {
  const std::string t = f.text("ZPODS.0");
  Target out;
  size_t at = 0;
  for (int commas = 0; at < t.size() && commas < 4; ++at) commas += t[at] == ',';
  if (at >= t.size()) return out;
  out.health = std::atoi(t.c_str() + at);
  const size_t mask = t.find(',', at);
  if (mask != std::string::npos) out.blown = unsigned(std::strtoul(t.c_str() + mask + 1, nullptr, 16));
  return out;
}

constexpr int FIRE = 215;

// Into the range, over the pickups (the hero stops at x 629.5, the target
// 200 ahead and 4 north of his line), the scope raised, the weapon of the
// digit key chosen and fired once.
PlayScript fire_from_the_pickups(const char* weapon_key) {
  PlayScript s = start_level('7');
  s.type(PLAY_FROM, "t7").hold(130, "UP", 38).tap(180, "SPACE").tap(190, weapon_key).hold(FIRE, "LCONTROL", 4);
  return s;
}

}  // namespace

// A grenade that flew on along his line would pass the target by; the
// homing one steers onto it, and its blast takes the pod's 40 points: the
// pod is blown off and the slab loses the grenade's full 150.
TEST_P(Range, AHomingGrenadeSteersOntoTheTargetAndBlowsItsPodOff) {
  const PlayRun r = run(fire_from_the_pickups("4"), 280);
  const TraceFrame before = trace_at(r.level, FIRE - 1), after = r.level.back();
  ASSERT_EQ(before.text("arena"), "ZRANGE1") << trace_near(r.level, FIRE);
  EXPECT_EQ(before.text("ammo"), "8,3,3,8,1") << "the five pickups taken";
  EXPECT_EQ(target(before).health, 5000);
  EXPECT_EQ(after.integer("shots"), 1);
  EXPECT_EQ(after.integer("hits"), 1) << trace_near(r.level, 240);
  EXPECT_EQ(after.text("ammo"), "8,3,2,8,1");
  EXPECT_EQ(target(after).health, 4850);
  EXPECT_EQ(target(after).blown, 2u) << "the pod";
}

// The lobbed grenade lands on the pad, which flings it along its path (70
// frames) onto the target: the target is hurt and its pod blown off,
// though the hero's shot struck nothing.
TEST_P(Range, ALobbedGrenadeLandingOnThePadIsFlungOntoTheTarget) {
  const PlayRun r = run(fire_from_the_pickups("5"), 400);
  ASSERT_EQ(trace_at(r.level, FIRE + 10).text("ammo"), "8,3,3,7,1") << trace_near(r.level, FIRE + 10);
  EXPECT_EQ(target(trace_at(r.level, FIRE + 70)).health, 5000) << "still on its way";
  const TraceFrame after = r.level.back();
  EXPECT_LT(target(after).health, 5000);
  EXPECT_EQ(target(after).blown, 2u);
  EXPECT_EQ(after.integer("hits"), 0);
}

// The air strike called on the range (level 6 is not a late level): the
// craft's fly-by, then the plane lets its bombs fall past the aim point; they
// are aliens of the arena while they fall, and they hurt the target.
TEST_P(Range, TheAirStrikeBombsTheRange) {
  const PlayRun r = run(fire_from_the_pickups("6"), 420);
  long long flyby = -1, last_flyby = -1;
  int most = 0;
  for (const TraceFrame& f : r.level) {
    if (f.integer("strike") == 1) {
      if (flyby < 0) flyby = f.frame();
      last_flyby = f.frame();
    }
    if (last_flyby > 0 && f.integer("strike") == 0) most = std::max(most, int(f.integer("aliens")));
  }
  ASSERT_GT(flyby, 0) << trace_near(r.level, FIRE + 5);
  EXPECT_EQ(trace_at(r.level, flyby).text("ammo"), "8,3,3,8,0");
  EXPECT_GE(most, 6) << "the target and the plane, and the bombs falling";
  EXPECT_LT(target(r.level.back()).health, 5000);
}

// Walking on past the pad into the lift's updraft, the hero is carried up
// (in the air, his parachute open) to its top, 20 above the floor, and
// bobs there.
TEST_P(Range, TheLiftCarriesTheHeroUpAndBobsHimAtItsTop) {
  PlayScript s = start_level('7');
  s.type(PLAY_FROM, "t7").hold(130, "UP", 212);
  const PlayRun r = run(s, 520);
  const TraceFrame entered = trace_at(r.level, 350);
  ASSERT_GE(entered.num("x"), 740.0) << trace_near(r.level, 350);
  ASSERT_LE(entered.num("x"), 748.0);
  double low = 100, high = -100;
  bool rose = false, fell = false;
  double last = -1;
  for (const TraceFrame& f : frames_between(r.level, 440, 520)) {
    EXPECT_EQ(f.integer("air"), 1);
    const double z = f.num("z");
    low = std::min(low, z), high = std::max(high, z);
    if (last >= 0) rose = rose || z > last, fell = fell || z < last;
    last = z;
  }
  EXPECT_GT(low, 16.0);
  EXPECT_LT(high, 21.0);
  EXPECT_TRUE(rose && fell) << "bobbing";
}

// Esc during the craft's fly-by (the cockpit shown on this early level:
// its canopy's yellow stripes) cuts it short; the plane's bombing run
// follows, and the level goes on: the Esc does not also bring up the
// question whether to leave the game.
TEST_P(FramedRange, EscCutsTheStrikesFlyByShort) {
  PlayScript s = fire_from_the_pickups("6");
  constexpr int ESC = FIRE + 25;
  s.tap(ESC, "ESCAPE");
  const PlayRun r = run(s, 330);
  long long first = -1, last = -1;
  for (const TraceFrame& f : r.level)
    if (f.integer("strike") == 1) {
      if (first < 0) first = f.frame();
      last = f.frame();
    }
  ASSERT_GT(first, 0) << trace_near(r.level, FIRE + 5);
  EXPECT_LE(last, ESC + 1) << "the fly-by lasts some 90 frames";
  int canopy = 0;
  for (long long n = first + 2; n < last; ++n) {
    const PngImage img = frame(n);
    for (int y = 0; y < img.height; y += 2)
      for (int x = 0; x < img.width; x += 2) {
        const auto [red, green, blue] = rgb(img, x, y);
        canopy += red > 150 && green > 120 && blue < 80;
      }
  }
  EXPECT_GT(canopy, 200) << "the cockpit";
  int most = 0;
  for (const TraceFrame& f : frames_between(r.level, last + 1, 330)) {
    ASSERT_EQ(f.mode(), "traverse") << "the Esc that left the fly-by leaves the level too, at " << f.frame();
    most = std::max(most, int(f.integer("aliens")));
  }
  EXPECT_GE(most, 6) << "the bombs falling";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, FramedRange, ::testing::Values("swgame", "d3dgame"), program_name);
INSTANTIATE_TEST_SUITE_P(BothPrograms, Range, ::testing::Values("swgame", "d3dgame"), program_name);
