// The yard's aliens as a player meets them: level 3 of the sample data (the
// key 4 of the title menu with the debug keys T), warped into its yard
// ZYARD1 (tools/mkdata/sample_yard.h). One run a program plays it: the
// hero warps in, turns the display's detail on in the options, stands
// while the flyer, the hopper and the gunner come at him, snipes the
// soldier ahead, walks east over a decoy to the door and through it into
// the closet, backs out west again and throws the decoy. Each test reads what it shows from the run's
// state trace.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "play_script.h"

namespace fs = std::filesystem;

namespace {

constexpr int WARP = 110, SETTLED = 200, SNIPER_ON = 205, FIRE = 230, SNIPER_OFF = 255, WALK = 380, WALK_END = 520;
constexpr int ENTER = 580, ENTER_END = 610, BACK = 640, BACK_END = 760, THROW = 770, FRAMES = 900;
constexpr f64 DOOR_X = 295.5, DOOR_Y = 32, DOOR_REACH = 12;

PlayScript yard_script() {
  PlayScript s = start_level('4');
  s.type(WARP, "t7");
  // The options menu, "Display", the detail switched on, back to play
  // (the game stands still meanwhile; play goes on by SETTLED).
  s.tap(130, "F12").tap(140, "UP").tap(145, "RETURN").tap(155, "UP").tap(160, "RETURN");
  s.tap(175, "ESCAPE").tap(190, "ESCAPE");
  s.tap(SNIPER_ON, "SPACE").tap(FIRE, "LCONTROL").tap(SNIPER_OFF, "SPACE");
  s.hold(WALK, "UP", WALK_END - WALK);
  s.hold(ENTER, "UP", ENTER_END - ENTER);
  s.hold(BACK, "DOWN", BACK_END - BACK);
  // The decoy taken on the way: its slot's number key, then the use key.
  s.tap(THROW, "1").tap(THROW + 5, "RETURN");
  return s;
}


f64 flat(f64 ax, f64 ay, f64 bx, f64 by) { return std::hypot(ax - bx, ay - by); }

// True when the segment from a to b passes through the rectangle.
bool crosses(std::array<f64, 2> a, std::array<f64, 2> b, std::array<f64, 4> rect) {
  for (int k = 0; k <= 100; ++k) {
    const f64 t = k / 100.0, x = a[0] + t * (b[0] - a[0]), y = a[1] + t * (b[1] - a[1]);
    if (x > rect[0] && x < rect[2] && y > rect[1] && y < rect[3]) return true;
  }
  return false;
}

struct Played {
  Trace trace;
  fs::path dir;
  std::string error;
  std::string faults;  // of the development log
};

std::map<std::string, Played>& runs() {
  static std::map<std::string, Played> played_runs;
  return played_runs;
}

const Played& played(const std::string& program) {
  auto found = runs().find(program);
  if (found != runs().end()) return found->second;
  Played& p = runs()[program];
  p.dir = e2e_dir("yard_" + program);
  if (!make_sample_data(p.dir)) {
    p.error = "no sample data";
    return p;
  }
  const PlayRun r = play(program, p.dir / "data", yard_script(), FRAMES, {"zul_development=1"});
  if (r.result.exit_code != 0) p.error = "exit " + std::to_string(r.result.exit_code) + ": " + r.result.err;
  p.trace = r.level;
  p.faults = faults_logged(p.dir / "data" / "debug.err");
  return p;
}

class YardAliens : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const Played& p = played(GetParam());
    ASSERT_TRUE(p.error.empty()) << p.error;
    trace_ = &p.trace;
    ASSERT_EQ(at(WARP + 10).text("arena"), "ZYARD1") << trace_near(*trace_, WARP + 10);
    ASSERT_EQ(at(SETTLED).text("arena"), "ZYARD1") << trace_near(*trace_, SETTLED);
  }
  static void TearDownTestSuite() {
    for (const auto& [program, run] : runs()) fs::remove_all(run.dir);
    runs().clear();
  }
  TraceFrame at(long long frame) const { return trace_at(*trace_, frame); }
  AlienSeen alien(long long frame, const std::string& key) const {
    const std::optional<AlienSeen> a = alien_in(at(frame), key);
    EXPECT_TRUE(a) << key << " at frame " << frame;
    return a.value_or(AlienSeen{NAN, NAN, NAN, NAN, -1, 0});
  }
  const Trace* trace_ = nullptr;
};

}  // namespace

// The keeper makes one door (asked twice, it finds the first); the door
// opens as the hero comes within 12 of it, showing the closet behind it,
// he walks through into the closet, and once he is back in the yard and
// farther away it shuts and the closet is hidden again.
TEST_P(YardAliens, TheDoorOpensAsTheHeroComesAndShutsBehindHimWhenHeGoes) {
  for (long long frame = SETTLED; frame < WALK; ++frame) {
    ASSERT_EQ(at(frame).text("neighbour"), "-") << frame;
    ASSERT_TRUE(at(frame).has("ZDOOR.0")) << frame;
    ASSERT_FALSE(at(frame).has("ZDOOR.1")) << "a second door at frame " << frame;
  }
  long long near = 0, opened = 0, inside = 0;
  for (long long frame = WALK; frame < ENTER_END + 10 && !inside; ++frame) {
    const TraceFrame f = at(frame);
    const f64 d = flat(f.num("x"), f.num("y"), DOOR_X, DOOR_Y);
    if (!near && d < DOOR_REACH) near = frame;
    if (!near) {
      ASSERT_EQ(f.text("neighbour"), "-") << "open while he is " << d << " away, frame " << frame;
    }
    if (!opened && f.text("neighbour") == "cz1") opened = frame;
    if (f.text("arena") == "cz1") inside = frame;
  }
  ASSERT_GT(near, 0) << "the hero never came near the door";
  ASSERT_GT(opened, 0) << trace_near(*trace_, near + 5);
  EXPECT_LE(opened - near, 2) << "the door opens as he comes";
  ASSERT_GT(inside, opened) << "he walks through the doorway into the closet";
  long long shut = 0;
  for (long long frame = BACK; frame < FRAMES && !shut; ++frame) {
    const TraceFrame f = at(frame);
    if (f.text("arena") == "ZYARD1" && f.text("neighbour") == "-") shut = frame;
  }
  ASSERT_GT(shut, 0) << "the door shut behind him";
  EXPECT_GT(flat(at(shut).num("x"), at(shut).num("y"), DOOR_X, DOOR_Y), DOOR_REACH);
}

// The soldier straight ahead is hit by the sniper's shot and runs to a move
// point behind one of the blocks, where the hero cannot see it.
TEST_P(YardAliens, ASoldierShotAtRunsToCoverBehindABlock) {
  const AlienSeen before = alien(FIRE - 2, "ZSOL.0");
  EXPECT_EQ(before.health, 60);
  EXPECT_NEAR(before.x, 284, 0.5);
  EXPECT_EQ(at(FIRE + 10).integer("hits"), 1);
  const AlienSeen hit = alien(FIRE + 10, "ZSOL.0");
  EXPECT_LT(hit.health, 60);
  const AlienSeen hidden = alien(WALK + 40, "ZSOL.0");
  EXPECT_GT(flat(hidden.x, hidden.y, before.x, before.y), 15.0) << "it ran";
  // It stops within 4 of the move point it chose (one out of the hero's
  // sight from where he shot) and stays there.
  const std::array<std::array<f64, 2>, 6> points = {{{247, 15}, {247, 49}, {270, 8}, {270, 56}, {262, 32}, {282, 20}}};
  const std::array<f64, 2>* chosen = nullptr;
  for (const auto& p : points)
    if (flat(hidden.x, hidden.y, p[0], p[1]) < 4.0) chosen = &p;
  ASSERT_NE(chosen, nullptr) << "at a move point: " << hidden.x << "," << hidden.y;
  const std::array<f64, 2> hero = {at(FIRE).num("x"), at(FIRE).num("y")};
  EXPECT_TRUE(crosses(hero, *chosen, {240, 10, 244, 20}) || crosses(hero, *chosen, {240, 44, 244, 54}))
      << "a block lies between the point and the hero";
  const AlienSeen later = alien(WALK + 100, "ZSOL.0");
  EXPECT_LT(flat(later.x, later.y, hidden.x, hidden.y), 0.5);
}

// The flyer waits two seconds, then makes strafing runs: it speeds up as it
// points at the hero, passes over him, and its beam takes his health a
// point a frame while he stands in it.
TEST_P(YardAliens, TheFlyerMakesStrafingRunsAndItsBeamHurtsTheHero) {
  const AlienSeen start = alien(WARP + 10, "ZFLY.0");
  const AlienSeen waiting = alien(SETTLED + 20, "ZFLY.0");
  EXPECT_EQ(flat(start.x, start.y, waiting.x, waiting.y), 0.0) << "it waits";
  int passes = 0, beam_hits = 0;
  f64 fastest = 0;
  bool was_near = false;
  for (long long frame = SETTLED + 21; frame < WALK; ++frame) {
    const AlienSeen a = alien(frame, "ZFLY.0"), b = alien(frame - 1, "ZFLY.0");
    fastest = std::max(fastest, flat(a.x, a.y, b.x, b.y));
    const bool is_near = flat(a.x, a.y, at(frame).num("x"), at(frame).num("y")) < 10.0;
    passes += is_near && !was_near;
    was_near = is_near;
    const long long lost = at(frame - 1).integer("health") - at(frame).integer("health");
    beam_hits += lost == 1 && flat(a.x, a.y, at(frame).num("x"), at(frame).num("y")) < 20.0;
  }
  EXPECT_GE(passes, 2) << "runs over the hero";
  EXPECT_GT(fastest, 1.5) << "units a frame at its fastest";
  EXPECT_GE(beam_hits, 1) << "frames its beam took a point of health";
}

// The pendulum hangs 12 below its pivot and swings, turning its swing
// toward the hero.
TEST_P(YardAliens, ThePendulumSwingsOnItsRopeAndTurnsTowardTheHero) {
  f64 low = 1e9, high = -1e9;
  for (long long frame = SETTLED; frame < WALK; ++frame) {
    const AlienSeen p = alien(frame, "ZPEND.0");
    ASSERT_NEAR(std::hypot(p.x - 226, p.y - 14, p.z - 16), 12.0, 0.05) << frame;
    low = std::min(low, p.z), high = std::max(high, p.z);
  }
  EXPECT_GT(high - low, 3.0) << "it swings";
  const AlienSeen first = alien(SETTLED, "ZPEND.0"), later = alien(WALK, "ZPEND.0");
  const f64 to_hero = std::atan2(at(WALK).num("y") - 14, at(WALK).num("x") - 226) * 180 / 3.14159265358979;
  auto off = [&](f64 h) { return std::fabs(std::remainder(std::remainder(h - to_hero, 360.0), 180.0)); };
  EXPECT_LT(off(later.heading), off(first.heading)) << "its swing turned toward the hero";
}

// The drone flies round its square 14 high; the rider stands on its top.
TEST_P(YardAliens, TheDroneFliesItsSquareWithTheRiderOnItsTop) {
  const std::array<std::array<f64, 2>, 4> corners = {{{236, 26}, {266, 26}, {266, 40}, {236, 40}}};
  std::array<bool, 4> reached{};
  for (long long frame = SETTLED; frame < FRAMES; ++frame) {
    if (at(frame).text("arena") != "ZYARD1") continue;
    const AlienSeen d = alien(frame, "ZFLY.1"), r = alien(frame, "ZRIDE.0");
    ASSERT_NEAR(d.z, 14.0, 0.5) << frame;
    for (size_t k = 0; k < corners.size(); ++k) reached[k] = reached[k] || flat(d.x, d.y, corners[k][0], corners[k][1]) < 4.0;
    if (frame < SETTLED) continue;
    ASSERT_LT(flat(d.x, d.y, r.x, r.y), 0.6) << frame;
    ASSERT_NEAR(r.z, d.z + 1.5, 0.05) << frame;
  }
  EXPECT_EQ(std::count(reached.begin(), reached.end(), true), 4);
}

// The hopper leaps at the hero, high, comes down on him and bursts: it is
// gone and he has lost 5.
TEST_P(YardAliens, TheHopperLeapsAtTheHeroAndBurstsOnHim) {
  f64 highest = 0;
  long long gone = 0;
  for (long long frame = SETTLED; frame < WALK_END && !gone; ++frame) {
    const std::optional<AlienSeen> h = alien_in(at(frame), "ZHOP.0");
    if (!h) gone = frame;
    else highest = std::max(highest, h->z);
  }
  EXPECT_GT(highest, 10.0) << "it leapt";
  ASSERT_GT(gone, 0) << "it burst";
  EXPECT_GE(at(gone - 1).integer("health") - at(gone).integer("health"), 5) << trace_near(*trace_, gone);
}

// The tram keeps level with the hero: it goes slowly while far ahead of him
// and fast while behind.
TEST_P(YardAliens, TheTramKeepsPaceWithTheHero) {
  f64 ahead_speed = 0, behind_speed = 0;
  int ahead = 0, behind = 0;
  for (long long frame = WALK + 10; frame < WALK_END; ++frame) {
    const AlienSeen a = alien(frame, "ZTRAM.0"), b = alien(frame - 1, "ZTRAM.0");
    const f64 speed = flat(a.x, a.y, b.x, b.y), lead = a.x - at(frame).num("x");
    if (lead > 30) ahead_speed += speed, ++ahead;
    if (lead < -30) behind_speed += speed, ++behind;
  }
  for (long long frame = SETTLED; frame < FRAMES; ++frame) {
    if (at(frame).text("arena") != "ZYARD1") continue;
    const AlienSeen a = alien(frame, "ZTRAM.0");
    ASSERT_TRUE(a.x > 200 && a.x < 296 && a.y > 0 && a.y < 64) << "on its track in the yard at frame " << frame;
  }
  ASSERT_GT(ahead + behind, 0);
  if (ahead > 0 && behind > 0) {
    EXPECT_LT(ahead_speed / ahead, behind_speed / behind);
  }
}

// While the hero faces the tall tower the view is drawn up toward its top
// (a pitch below 0, where the yard's resting pitch is 4); in the closet,
// out of its sight, it rests level.
TEST_P(YardAliens, TheTowerDrawsTheHerosViewUp) {
  f64 lowest = 1e9;
  for (long long frame = WALK + 10; frame < WALK_END; ++frame) lowest = std::min(lowest, at(frame).num("pitch"));
  EXPECT_LT(lowest, -3.0);
  for (long long frame = ENTER_END; frame < BACK; ++frame)
    if (at(frame).text("arena") == "cz1") {
      EXPECT_GE(at(frame).num("pitch"), -0.5) << frame;
    }
}

// Every script of the yard runs without a fault in the development log: the
// tower, its four shells lobbed, goes on drawing the view up, and the
// pickups' parachute type is there.
TEST_P(YardAliens, TheYardsScriptsRunWithoutAFaultLogged) { EXPECT_EQ(played(GetParam()).faults, ""); }

// The tower's shells, lobbed while the hero stands at the warp point, come
// down where he stands (the first lands by frame SETTLED + 50).
TEST_P(YardAliens, TheTowersShellsComeDownWhereTheHeroStands) {
  int landed = 0;
  for (long long frame = SETTLED; frame < WALK; ++frame) {
    const std::optional<AlienSeen> shell = alien_in(at(frame), "BOLT.0");
    if (!shell || alien_in(at(frame + 1), "BOLT.0")) continue;
    ++landed;
    EXPECT_LT(flat(shell->x, shell->y, at(frame).num("x"), at(frame).num("y")), 2.0) << trace_near(*trace_, frame, 1);
  }
  EXPECT_GE(landed, 1);
}

// The gunner steps along the north wall to the hero's lane and fires bolts
// south at him: three in all (those fired while he is in the closet are
// not seen).
TEST_P(YardAliens, TheLaneGunnerStepsIntoTheHerosLaneAndFires) {
  int fired = 0, in_lane = 0;
  long long last = 0;
  for (long long frame = SETTLED; frame < FRAMES; ++frame) {
    if (at(frame).text("arena") != "ZYARD1") continue;
    const AlienSeen g = alien(frame, "ZLANE.0");
    EXPECT_NEAR(g.y, 61, 0.01);
    const long long shots = at(frame).integer("alien_shots");
    if (shots > last) {
      ++fired;
      in_lane += std::fabs(g.x - at(frame).num("x")) < 12.0;
    }
    last = shots;
  }
  EXPECT_GE(fired, 2);
  EXPECT_LE(fired, 3);
  EXPECT_GE(in_lane, 1) << "at least one from the hero's lane";
}

// The patrol walks between the yard's far corners; the other soldier roams
// from move point to move point.
TEST_P(YardAliens, ThePatrolAndTheRoamerWalkBetweenTheirPoints) {
  const std::array<std::array<f64, 2>, 4> corners = {{{206, 6}, {290, 6}, {290, 52}, {206, 52}}};
  std::array<bool, 4> reached{};
  f64 roamed = 0;
  std::optional<AlienSeen> last;
  for (long long frame = SETTLED; frame < FRAMES; ++frame) {
    if (at(frame).text("arena") != "ZYARD1") continue;
    const AlienSeen p = alien(frame, "ZPAT.0"), r = alien(frame, "ZSOL.1");
    for (size_t k = 0; k < corners.size(); ++k) reached[k] = reached[k] || flat(p.x, p.y, corners[k][0], corners[k][1]) < 4.0;
    if (last) roamed += flat(r.x, r.y, last->x, last->y);
    last = r;
  }
  EXPECT_GE(std::count(reached.begin(), reached.end(), true), 2);
  EXPECT_GT(roamed, 20.0);
}

// The decoy taken on the way east and thrown ahead (the trace, which leaves
// out what is thrown, does not show it) draws the aliens: the roaming
// soldier turns to watch a point on the line of the throw ahead of the
// hero, the flyer's runs go over that point and no longer over him.
TEST_P(YardAliens, AThrownDecoyDrawsTheFlyersRunsAndTheSoldiersEyes) {
  EXPECT_EQ(at(WALK).text("items"), "-");
  EXPECT_EQ(at(WALK_END).text("items"), "1") << "the decoy taken";
  EXPECT_EQ(at(THROW + 20).text("items"), "-") << "and thrown";
  const f64 hero_x = at(THROW).num("x"), hero_y = at(THROW).num("y");
  const AlienSeen before = alien(THROW, "ZSOL.1");
  int over_decoy = 0, over_hero = 0;
  f64 seen_x = NAN;
  for (long long frame = THROW + 20; frame < FRAMES; ++frame) {
    const AlienSeen w = alien(frame, "ZSOL.1"), f = alien(frame, "ZFLY.0");
    // Where the soldier's line of sight meets the line of the throw.
    const f64 t = std::tan(w.heading * 3.14159265358979 / 180);
    seen_x = std::fabs(t) > 1e-3 ? w.x + (hero_y - w.y) / t : NAN;
    over_decoy += flat(f.x, f.y, seen_x, hero_y) < 6.0;
    over_hero += flat(f.x, f.y, at(frame).num("x"), at(frame).num("y")) < 6.0;
  }
  EXPECT_GT(std::fabs(std::remainder(alien(FRAMES - 1, "ZSOL.1").heading - before.heading, 360.0)), 30.0)
      << "the soldier turned";
  EXPECT_GT(seen_x, hero_x + 5) << "to a point ahead of the hero";
  EXPECT_GE(over_decoy, 1) << "the flyer's runs go over it";
  EXPECT_EQ(over_hero, 0) << "and no longer over the hero";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, YardAliens, ::testing::Values("swgame", "d3dgame"));
