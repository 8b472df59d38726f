// The hero's rides and slides as a player meets them, in both programs:
// the snowboard of LEVEL7 (the title menu's key 8) and its hop, the slide
// zone on LEVEL8's ramp (key 9), and LEVEL8's five items and strike craft
// with its bombs (tools/mkdata/sample_play.h). Each test reads what happens
// from the state trace: the hero's state code, position and carried items,
// and the aliens of his arena under their type names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "fixture_level.h"
#include "play_script.h"

namespace fs = std::filesystem;

namespace {

// The hero's state codes the tests look for.
constexpr long long SURF = 201, SURF_JUMP = 801, SLIP = 807, SLIDE = 808, SLIDE_FWD = 809,
                    SLIDE_BACK = 810, KNOCKED = 901;

template <class Pred>
long long first_frame(const Trace& level, long long from, Pred pred) {
  for (const TraceFrame& f : level)
    if (f.frame() >= from && pred(f)) return f.frame();
  return -1;
}

// The number of frames from `from` on in a row for which `pred` holds.
template <class Pred>
int run_length(const Trace& level, long long from, Pred pred) {
  int n = 0;
  for (const TraceFrame& f : level) {
    if (f.frame() < from) continue;
    if (!pred(f)) break;
    ++n;
  }
  return n;
}

// The aliens of a type in a frame (their keys "TYPE.N").
int count_of_type(const TraceFrame& f, const std::string& type) {
  int n = 0;
  for (const auto& [key, value] : f.values)
    if (key.rfind(type + ".", 0) == 0) ++n;
  return n;
}

using RidesAndSlides = ProgramPlay;

std::string test_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

}  // namespace

// LEVEL7: the hero walks south onto the snowboard, which says what it is
// and carries him east; the jump key hops it off the snow. The hop shows
// the board's jump animation to its end before he rides on, and in the air
// he rides in the board's riding state before and after.
TEST_P(RidesAndSlides, TheSnowboardHopsForTheLengthOfItsJumpAnimation) {
  constexpr int HOP = 195;
  PlayScript s = start_level('8');
  walk_onto_the_snowboard(s, 110).tap(HOP, "LMENU");
  const PlayRun r = run(s, 220);

  const long long mounted = first_frame(r.level, 110, [](const TraceFrame& f) { return f.text("ride") == "XSNOWB"; });
  ASSERT_GE(mounted, 0) << trace_near(r.level, 160, 10);
  ASSERT_LT(mounted, HOP - 5) << "on the board before the jump key";
  EXPECT_EQ(trace_at(r.level, mounted + 5).text("message"), "A_snowboard!") << "it says what it is";
  EXPECT_EQ(trace_at(r.level, HOP - 1).integer("state"), SURF) << trace_near(r.level, HOP - 1);
  EXPECT_GT(trace_at(r.level, HOP - 1).num("x"), trace_at(r.level, mounted).num("x") + 3) << "carried east";

  const long long hop = first_frame(r.level, HOP, [](const TraceFrame& f) { return f.integer("state") == SURF_JUMP; });
  ASSERT_GE(hop, 0) << trace_near(r.level, HOP + 5, 6);
  EXPECT_LE(hop, HOP + 3);
  const int jump = run_length(r.level, hop, [](const TraceFrame& f) { return f.integer("state") == SURF_JUMP; });
  EXPECT_GE(jump, 5) << "the jump animation plays\n" << trace_near(r.level, hop, 6);
  EXPECT_EQ(trace_at(r.level, hop + jump).integer("state"), SURF) << trace_near(r.level, hop + jump);
  double top = 0;
  for (const TraceFrame& f : frames_between(r.level, hop, hop + jump)) top = std::max(top, f.num("z"));
  EXPECT_GT(top, trace_at(r.level, HOP - 1).num("z") + 2.0) << "off the snow";
  EXPECT_EQ(trace_at(r.level, hop + jump).text("ride"), "XSNOWB");
}

// A warp typed while riding (to point 3, (136, 60) in the hall, facing
// south) takes the hero off the ride whole: the ride is gone, his health is
// what it was, he is not knocked down and stands, and walks off at once.
// The snowboard of LEVEL7 and the XD craft of LEVEL6 (the strike craft's in
// strike_craft_test.cpp).
TEST_P(RidesAndSlides, AWarpFromARideCostsNothingAndLeavesTheHeroStanding) {
  struct Ride {
    const char* type;
    PlayScript script;
    int warp;
  };
  PlayScript board = start_level('8');
  walk_onto_the_snowboard(board, 110);
  PlayScript xd = start_level('7');
  xd.hold(110, "UP", 70);
  for (Ride ride : {Ride{"XSNOWB", board, 185}, Ride{"XD", xd, 250}}) {
    ride.script.type(ride.warp, "t3").hold(ride.warp + 30, "UP", 20);
    const PlayRun r = run(ride.script, ride.warp + 60);
    const TraceFrame riding = trace_at(r.level, ride.warp - 1);
    ASSERT_EQ(riding.text("ride"), ride.type) << trace_near(r.level, ride.warp - 1);
    for (const TraceFrame& f : frames_between(r.level, ride.warp + 8, ride.warp + 29)) {
      ASSERT_EQ(f.text("ride"), "-") << ride.type << " at " << f.frame();
      EXPECT_EQ(f.num("x"), 136.0) << ride.type << " at " << f.frame();
      EXPECT_EQ(f.num("y"), 60.0) << ride.type << " at " << f.frame();
      EXPECT_EQ(f.integer("health"), riding.integer("health")) << ride.type << " at " << f.frame();
      EXPECT_EQ(f.integer("state") / 100, 1) << ride.type << ": standing at " << f.frame();
    }
    EXPECT_LT(r.level.back().num("y"), 58.0) << ride.type << ": walks off\n" << trace_near(r.level, ride.warp + 45);
  }
}

// LEVEL7, the first level of a new game: walking straight east from the
// start takes the five special weapons, named as each is taken, and comes
// to the practice target; the snowboard waits aside and stays there.
TEST_P(RidesAndSlides, TheFirstLevelsWalkEastTakesTheWeaponsAndLeavesTheBoardAside) {
  PlayScript s = start_level('8');
  s.hold(110, "UP", 60);
  const PlayRun r = run(s, 200);
  std::set<std::string> named;
  for (const TraceFrame& f : frames_between(r.level, 110, 200)) {
    ASSERT_EQ(f.text("ride"), "-") << trace_near(r.level, f.frame());
    ASSERT_NEAR(f.num("heading"), 0.0, 0.01) << f.frame();
    if (f.text("message") != "-") named.insert(f.text("message"));
  }
  EXPECT_EQ(r.level.back().text("ammo"), "8,3,3,8,1");
  EXPECT_GE(named.size(), 2u) << "the pickups' names";
  EXPECT_GT(r.level.back().num("x"), 38.0) << "on to the target at x 44";
}

// LEVEL8, from warp 4 at the foot of the ramp walking up it: the slide
// zone on the ramp's upper part throws the hero into a slip, then he
// slides back down it, west, out over the floor: held forward he pushes
// on, held back he brakes, and the band west of the ramp's foot ends the
// slide.
TEST_P(RidesAndSlides, TheRampsSlideZoneSlidesTheHeroBackDown) {
  PlayScript s = start_level('9');
  s.type(110, "t4").hold(130, "UP", 35).hold(175, "DOWN", 10);
  const PlayRun r = run(s, 240);

  const long long slip = first_frame(r.level, 130, [](const TraceFrame& f) { return f.integer("state") == SLIP; });
  ASSERT_GE(slip, 0) << trace_near(r.level, 150, 10);
  const TraceFrame at = trace_at(r.level, slip);
  EXPECT_GE(at.num("x"), 33.5) << "on the ramp's upper part";
  EXPECT_GT(at.num("z"), 1.0);
  EXPECT_NEAR(at.num("heading"), 180.0, 1.0);

  const long long slid = first_frame(r.level, slip, [](const TraceFrame& f) {
    return f.integer("state") < SLIP || f.integer("state") > SLIDE_BACK;
  });
  ASSERT_GE(slid, 0) << "the slide ends\n" << trace_near(r.level, 235, 5);
  std::set<long long> states;
  double x = at.num("x");
  for (const TraceFrame& f : frames_between(r.level, slip, slid - 1)) {
    states.insert(f.integer("state"));
    EXPECT_LE(f.num("x"), x + 1e-6) << "sliding west\n" << trace_near(r.level, f.frame());
    x = f.num("x");
  }
  EXPECT_EQ(states, (std::set<long long>{SLIP, SLIDE, SLIDE_FWD, SLIDE_BACK})) << trace_near(r.level, 175, 10);
  const TraceFrame end = trace_at(r.level, slid);
  EXPECT_GT(end.num("x"), 14.0) << "stopped in the band west of the ramp";
  EXPECT_LT(end.num("x"), 22.5);
  EXPECT_NEAR(end.num("z"), 0.0, 0.05);
}

namespace {

constexpr int SLIDE_WALK = 450;

PlayScript slide_off_the_ramp_south() {
  PlayScript s = start_level('9');
  s.type(110, "t4").hold(130, "UP", 35).hold(170, "LEFT", 60).hold(SLIDE_WALK, "UP", 30);
  return s;
}

void expect_the_slide_runs_out(const Trace& level) {
  const long long slip = first_frame(level, 130, [](const TraceFrame& f) { return f.integer("state") == SLIP; });
  ASSERT_GE(slip, 0) << trace_near(level, 150, 10);
  const long long slid = first_frame(level, slip, [](const TraceFrame& f) {
    return f.integer("state") < SLIP || f.integer("state") > SLIDE_BACK;
  });
  ASSERT_GE(slid, 0) << "the slide never ends\n" << trace_near(level, SLIDE_WALK - 1, 2);
  ASSERT_LT(slid, SLIDE_WALK);
  const TraceFrame up = trace_at(level, slid);
  EXPECT_EQ(up.integer("state"), KNOCKED) << "not a fall: he gets up\n" << trace_near(level, slid);
  EXPECT_NEAR(up.num("z"), 0.0, 0.05) << "on the level floor";
  EXPECT_LT(up.num("y"), 25.0) << "south of the ramp, not in the band that ends slides";
  const TraceFrame before = trace_at(level, slid - 5);
  EXPECT_LT(std::hypot(up.num("x") - before.num("x"), up.num("y") - before.num("y")), 0.1)
      << "his speed had run out\n" << trace_near(level, slid - 3);

  const TraceFrame standing = trace_at(level, SLIDE_WALK - 1);
  EXPECT_EQ(standing.integer("state") / 100, 1) << "standing\n" << trace_near(level, SLIDE_WALK - 1);
  const TraceFrame walked = trace_at(level, SLIDE_WALK + 30);
  EXPECT_GT(std::hypot(walked.num("x") - standing.num("x"), walked.num("y") - standing.num("y")), 5.0)
      << trace_near(level, SLIDE_WALK + 30);
}

}  // namespace

// LEVEL8, the same slide steered left: he slides south off the ramp, clear
// of the band that ends slides, and out over the level floor until his
// speed runs out. Stopped there he gets up (the getting-up half of the
// knocked-over animation), stands, and walks on when told.
TEST_P(RidesAndSlides, ASlideThatRunsOutOnTheLevelFloorEndsInGettingUp) {
  expect_the_slide_runs_out(run(slide_off_the_ramp_south(), SLIDE_WALK + 40).level);
}

namespace {

// LEVEL8's courtyard floor falls gently northward, 0.0005 a unit: too
// gently for the slide's push (ten times the slope) to move a slide, yet
// never level. Each floor at height 0 is tilted so (the ramp and the blocks
// stand on it as they were).
void gently_sloping_courtyard(mkdata::SampleLevelSources& s) {
  constexpr double FALL = 0.0005, LEVEL_Y = 16;
  int tilted = 0;
  for (mkdata::SampleArena& a : s.arenas) {
    if (a.name != "ROOM1") continue;
    for (mkdata::ArenaPolygon& p : a.room.polygons) {
      if (!std::all_of(p.corners.begin(), p.corners.end(), [](const mkdata::Point3& c) { return c.z == 0.0; }))
        continue;
      for (mkdata::Point3& c : p.corners) c.z = -FALL * (c.y - LEVEL_Y);
      ++tilted;
    }
  }
  EXPECT_EQ(tilted, 5) << "the courtyard's floor around the pool, and the pool";
}

using SlideFixtures = FixturePlay;

}  // namespace

// The same slide on that floor: his speed runs out all the same, and he
// gets up where he stopped instead of lying in the slide for good.
TEST_P(SlideFixtures, ASlideThatRunsOutOnGentlySlopingGroundEndsInGettingUp) {
  write_fixture(8, gently_sloping_courtyard);
  for (Pass p : PASSES) {
    SCOPED_TRACE(pass_name(p));
    expect_the_slide_runs_out(play_pass(p, slide_off_the_ramp_south(), SLIDE_WALK + 40).level);
  }
}

// LEVEL8: walking east the hero takes the five items; standing, he throws
// the decoy ahead of him (its slot's number key, then the use key), then
// the tooth, which he holds until the next press lets it go. Then he walks
// on to the strike craft, which lifts off with him, and the fire key drops
// its bombs, which burst on the ground below: the soldiers patrolling
// there die, and the blasts reach the pilot too.
TEST_P(RidesAndSlides, TheItemsAreThrownAndTheStrikeCraftsBombsBurstBelowIt) {
  PlayScript s = start_level('9');
  s.hold(110, "UP", 34);
  for (int at : {160, 220}) s.tap(at, "1").tap(at + 5, "RETURN");
  s.tap(255, "RETURN");
  s.hold(320, "UP", 30);
  for (int k = 0; k < 3; ++k) s.hold(380 + 20 * k, "LCONTROL", 4);
  const PlayRun r = run(s, 480);

  EXPECT_EQ(trace_at(r.level, 159).text("items"), "1,2,3,4,5") << trace_near(r.level, 159);
  const long long aliens = trace_at(r.level, 159).integer("aliens");
  EXPECT_EQ(trace_at(r.level, 190).text("items"), "2,3,4,5") << trace_near(r.level, 190);
  EXPECT_EQ(trace_at(r.level, 190).integer("aliens"), aliens + 1) << "the decoy in the courtyard";
  EXPECT_EQ(trace_at(r.level, 240).text("items"), "3,4,5") << trace_near(r.level, 240);
  EXPECT_EQ(trace_at(r.level, 240).integer("aliens"), aliens + 2) << "and the tooth";

  const long long mounted = first_frame(r.level, 320, [](const TraceFrame& f) { return f.text("ride") == "X_STRIKE"; });
  ASSERT_GE(mounted, 0) << trace_near(r.level, 350, 10);
  ASSERT_LT(mounted, 380);
  const TraceFrame before = trace_at(r.level, 379);
  EXPECT_EQ(count_of_type(before, "XG"), 2) << "the patrol below";
  const TraceFrame after = r.level.back();
  EXPECT_EQ(after.text("ride"), "X_STRIKE");
  EXPECT_EQ(count_of_type(after, "XG"), 0) << trace_near(r.level, 420, 3);
  EXPECT_LT(after.integer("health"), before.integer("health")) << "the blasts reach the pilot";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, RidesAndSlides, ::testing::Values("swgame", "d3dgame"), test_name);
INSTANTIATE_TEST_SUITE_P(BothPrograms, SlideFixtures, ::testing::Values("swgame", "d3dgame"), test_name);
