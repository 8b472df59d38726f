// Living aliens as a player meets them: level 4 of the sample data (the key
// 5 of the title menu with the debug keys T) peoples its courtyard with a
// patrolling soldier, a formation of drones, a soldier that shoots at the
// hero and a target (tools/mkdata/sample_aliens.h). One run a program plays
// the level: the hero stands still for seven seconds, snipes the target
// straight ahead, leaves the sniper view and walks up to the shooter. Each
// test reads what it shows from the run's state trace (the per-alien keys
// name each alien by its type and number). The other levels' courtyards
// hold two soldiers walking a patrol round (tools/mkdata/sample_commands.cpp),
// watched here in LEVEL6 to LEVEL8 while the hero stands at his start.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "play_script.h"

namespace fs = std::filesystem;

namespace {

constexpr int SNIPER_ON = 300, FIRE = 360, SNIPER_OFF = 420, WALK = 440, WALK_END = 470, FRAMES = 700;
constexpr int HEAD_FLIES = FIRE + 3;  // the frame kept as a picture

std::string play_script() {
  char s[512];
  std::snprintf(s, sizeof s,
                "5 key SPACE down\n6 key SPACE up\n"
                "60 key 5 down\n62 key 5 up\n"  // level number 3: directory LEVEL4
                "%d key SPACE down\n%d key SPACE up\n"
                "%d key LCONTROL down\n%d key LCONTROL up\n"
                "%d key SPACE down\n%d key SPACE up\n"
                "%d key UP down\n%d key UP up\n",
                SNIPER_ON, SNIPER_ON + 2, FIRE, FIRE + 2, SNIPER_OFF, SNIPER_OFF + 2, WALK, WALK_END);
  return s;
}


std::array<f64, 3> point_in(const TraceFrame& f, const std::string& key) {
  std::array<f64, 3> p{NAN, NAN, NAN};
  if (f.has(key)) std::sscanf(f.text(key).c_str(), "%lf,%lf,%lf", &p[0], &p[1], &p[2]);
  return p;
}

// The run of each program, played once and shared by the tests.
struct Played {
  Trace trace;
  fs::path dir;
  std::string error;
};

std::map<std::string, Played>& runs() {
  static std::map<std::string, Played> played_runs;
  return played_runs;
}

const Played& played(const std::string& program) {
  auto found = runs().find(program);
  if (found != runs().end()) return found->second;
  Played& p = runs()[program];
  p.dir = e2e_dir("aliens_" + program);
  if (!make_sample_data(p.dir)) {
    p.error = "no sample data";
    return p;
  }
  const fs::path data = p.dir / "data";
  write_script(data, play_script());
  const RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + program, data, {"-keysT"},
                                  {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=" + std::to_string(HEAD_FLIES),
                                   "ZUL_FRAMES=" + std::to_string(FRAMES), "ZUL_TRACE=trace.txt"});
  if (r.exit_code != 0) p.error = "exit " + std::to_string(r.exit_code) + ": " + r.err;
  p.trace = read_trace(data / "trace.txt");
  return p;
}

class LivingAliens : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const Played& p = played(GetParam());
    ASSERT_TRUE(p.error.empty()) << p.error;
    trace_ = &p.trace;
    ASSERT_EQ(at(100).text("level"), "3") << "level 4 plays";
    ASSERT_EQ(at(100).text("arena"), "ROOM1");
  }
  static void TearDownTestSuite() {
    for (const auto& [program, run] : runs()) fs::remove_all(run.dir);
    runs().clear();
  }
  TraceFrame at(long long frame) const { return trace_at(*trace_, frame); }
  const Trace* trace_ = nullptr;
};

}  // namespace

// XG_0 walks from patrol point to patrol point, resting a second at each.
TEST_P(LivingAliens, APatrollingSoldierWalksFromPatrolPointToPatrolPoint) {
  const std::array<std::array<f64, 2>, 3> points = {{{22, 4}, {40, 3}, {30, 11}}};
  std::array<bool, 3> reached{};
  f64 walked = 0;
  std::optional<AlienSeen> last;
  for (long long frame = 100; frame < FRAMES; ++frame) {
    const std::optional<AlienSeen> a = alien_in(at(frame), "XG.0");
    ASSERT_TRUE(a) << "frame " << frame;
    if (last) walked += std::hypot(a->x - last->x, a->y - last->y);
    last = a;
    for (size_t k = 0; k < points.size(); ++k)
      reached[k] = reached[k] || std::hypot(a->x - points[k][0], a->y - points[k][1]) < 5.0;
  }
  EXPECT_GE(std::count(reached.begin(), reached.end(), true), 2) << "patrol points reached";
  EXPECT_GT(walked, 60.0);
  EXPECT_LT(last->y, 16.0) << "it keeps to its patrol, south of the hero's start";
}

// The drones XW_1 to XW_4 keep their places beside the circling XW_0: 4
// ahead of it, 5 and 10 to either side, 8 above, turned with its heading.
TEST_P(LivingAliens, TheDronesKeepTheirFormationRoundTheirCirclingLeader) {
  const f64 across[5] = {0, 10, -10, 5, -5};  // the leader called the newest first
  f64 leader_moved = 0;
  std::optional<AlienSeen> first;
  for (long long frame = 200; frame < FRAMES; frame += 10) {
    SCOPED_TRACE(frame);
    const TraceFrame f = at(frame);
    const std::optional<AlienSeen> lead = alien_in(f, "XW.0");
    ASSERT_TRUE(lead);
    if (!first) first = lead;
    leader_moved = std::max(leader_moved, std::hypot(lead->x - first->x, lead->y - first->y));
    const f64 h = lead->heading * 3.14159265358979 / 180.0;
    for (int k = 1; k <= 4; ++k) {
      const std::optional<AlienSeen> w = alien_in(f, "XW." + std::to_string(k));
      ASSERT_TRUE(w) << k;
      // The wing's place in the leader's frame: ahead along its heading,
      // and to its right.
      const f64 dx = w->x - lead->x, dy = w->y - lead->y;
      EXPECT_NEAR(dx * std::cos(h) + dy * std::sin(h), 4.0, 1.0) << k;
      EXPECT_NEAR(dx * std::sin(h) - dy * std::cos(h), across[k], 1.0) << k;
      EXPECT_NEAR(w->z - lead->z, 8.0, 0.1) << k;
    }
  }
  EXPECT_GT(leader_moved, 15.0) << "the leader flew its circle";
}

// When the leader's heading wraps through 0 the drones turn the few degrees
// across it with it, not the long way round.
TEST_P(LivingAliens, TheDronesTurnWithTheirLeaderTheShortWayRoundThroughZero) {
  bool wrapped = false;
  f64 last = -1, worst = 0;
  long long worst_frame = 0;
  for (long long frame = 250; frame < FRAMES; ++frame) {
    const TraceFrame f = at(frame);
    const std::optional<AlienSeen> lead = alien_in(f, "XW.0");
    ASSERT_TRUE(lead) << frame;
    wrapped = wrapped || last - lead->heading > 300;
    last = lead->heading;
    for (int k = 1; k <= 4; ++k) {
      const std::optional<AlienSeen> w = alien_in(f, "XW." + std::to_string(k));
      ASSERT_TRUE(w) << k;
      const f64 gap = std::fabs(std::remainder(w->heading - lead->heading, 360.0));
      if (gap > worst) worst = gap, worst_frame = frame;
    }
  }
  EXPECT_TRUE(wrapped) << "the leader's heading passed through 0";
  EXPECT_LT(worst, 3.0) << "a wing's heading off its leader's at frame " << worst_frame;
}

// The shooter XG_1 watches the hero; once he walks within 30 of it, it fires
// bolts at him and his health falls.
TEST_P(LivingAliens, ASoldierThatSeesTheHeroShootsAndHisHealthFalls) {
  for (long long frame = 100; frame < WALK; ++frame) {
    ASSERT_EQ(at(frame).integer("health"), 100) << "out of its range at frame " << frame;
    ASSERT_EQ(at(frame).integer("alien_shots"), 0) << frame;
  }
  bool shot = false;
  for (long long frame = WALK; frame < FRAMES; ++frame) shot = shot || at(frame).integer("alien_shots") > 0;
  EXPECT_TRUE(shot) << "a bolt flew";
  const TraceFrame end = at(FRAMES - 1);
  EXPECT_LT(end.integer("health"), 100);
  EXPECT_GT(end.integer("health"), 0);
  const std::optional<AlienSeen> shooter = alien_in(end, "XG.1");
  ASSERT_TRUE(shooter);
  const f64 to_hero = std::atan2(end.num("y") - shooter->y, end.num("x") - shooter->x) * 180.0 / 3.14159265358979;
  EXPECT_NEAR(shooter->heading, to_hero < 0 ? to_hero + 360 : to_hero, 1.0) << "it faces him";
}

// One sniper shot kills the target XG_2: it is hit, and a second later it
// has blown up and the count of living aliens in the arena is one less.
TEST_P(LivingAliens, TheSniperKillsTheTargetAndTheArenaHasOneAlienFewer) {
  const TraceFrame before = at(FIRE - 2);
  EXPECT_EQ(before.integer("sniper"), 1);
  EXPECT_EQ(before.integer("hits"), 0);
  ASSERT_TRUE(alien_in(before, "XG.2"));
  EXPECT_EQ(alien_in(before, "XG.2")->health, 1);
  const long long alive = before.integer("aliens");

  const TraceFrame hit = at(FIRE + 4);
  EXPECT_EQ(hit.integer("shots"), 1);
  EXPECT_EQ(hit.integer("hits"), 1);
  ASSERT_TRUE(alien_in(hit, "XG.2"));
  EXPECT_EQ(alien_in(hit, "XG.2")->health, 0) << "killed, its death script running";

  const TraceFrame after = at(SNIPER_OFF);
  EXPECT_FALSE(alien_in(after, "XG.2")) << "blown up";
  EXPECT_EQ(after.integer("aliens"), alive - 1);
}

// The target's death script blows its head off: the head is gone from the
// soldier and flies away from where it was, up and then down.
TEST_P(LivingAliens, TheTargetsHeadIsBlownOffAndFliesAway) {
  EXPECT_FALSE(at(FIRE - 2).has("blowoff"));
  const std::optional<AlienSeen> target = alien_in(at(FIRE + 4), "XG.2");
  ASSERT_TRUE(target);
  EXPECT_EQ(target->blown, 2u) << "the head, the soldier's second part";
  const std::array<f64, 3> head = {target->x, target->y, 5.6};
  f64 farthest = 0, highest = -1e9;
  long long last_seen = 0;
  for (long long frame = FIRE; frame < FIRE + 90; ++frame) {
    const std::array<f64, 3> p = point_in(at(frame), "blowoff");
    if (std::isnan(p[0])) continue;
    last_seen = frame;
    farthest = std::max(farthest, std::hypot(p[0] - head[0], p[1] - head[1], p[2] - head[2]));
    highest = std::max(highest, p[2]);
  }
  EXPECT_GT(last_seen, FIRE + 30) << "the piece flies for a while";
  EXPECT_GT(farthest, 10.0);
  EXPECT_GT(highest, head[2] + 2.0) << "thrown upward";
  // The scope shows the soldier without its head and the head in the air.
  check_frames("aliens.txt", GetParam(), played(GetParam()).dir / "data", {HEAD_FLIES});
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, LivingAliens, ::testing::Values("swgame", "d3dgame"));

namespace {

constexpr int PATROL_FRAMES = 900;

// The floor a walker can stand on at (x, y) in the courtyard ROOM1 (x 0..64,
// y 0..40, its walls pulled in by 0.3): the ramp (x 30..42, y 30..36) rises
// eastward from 0 to 4 onto the block (x 42..52, y 28..38, 4 high); the two
// pillars (x 14..18, y 10..14 and 26..30) have none; elsewhere 0.
std::optional<f64> courtyard_floor(f64 x, f64 y) {
  constexpr f64 WALL = 0.3;
  if (x < WALL || x > 64 - WALL || y < WALL || y > 40 - WALL) return std::nullopt;
  if (x > 14 && x < 18 && ((y > 10 && y < 14) || (y > 26 && y < 30))) return std::nullopt;
  if (x >= 42 && x <= 52 && y >= 28 && y <= 38) return 4.0;
  if (x >= 30 && x <= 42 && y >= 30 && y <= 36) return (x - 30) / 3;
  return 0.0;
}

// One sample data set serves the six runs, one after the other.
class PatrollingSoldiers : public ::testing::TestWithParam<std::tuple<const char*, char>> {
 protected:
  static void SetUpTestSuite() {
    dir_ = e2e_dir("patrolling_soldiers");
    made_ = make_sample_data(dir_);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  void SetUp() override { ASSERT_TRUE(made_) << "no sample data"; }
  static inline fs::path dir_;
  static inline bool made_ = false;
};

std::string soldiers_name(const ::testing::TestParamInfo<std::tuple<const char*, char>>& info) {
  return std::string(std::get<0>(info.param)) + "_key" + std::get<1>(info.param);
}

}  // namespace

// XG_0 and XG_1 walk their round on the floor: never inside the block or a
// pillar, never past a wall, never off the ground.
TEST_P(PatrollingSoldiers, WalkTheirRoundOnTheFloorBetweenTheWalls) {
  const auto [program, key] = GetParam();
  const PlayRun r = play(program, dir_ / "data", start_level(key), PATROL_FRAMES);
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  const Trace played = frames_between(r.level, PLAY_FROM, PATROL_FRAMES);
  ASSERT_GT(played.size(), size_t(PATROL_FRAMES - PLAY_FROM - 10));
  for (const char* soldier : {"XG.0", "XG.1"}) {
    SCOPED_TRACE(soldier);
    f64 walked = 0;
    std::optional<AlienSeen> last;
    for (const TraceFrame& f : played) {
      ASSERT_EQ(f.text("arena"), "ROOM1") << "the hero stays in the courtyard";
      const std::optional<AlienSeen> a = alien_in(f, soldier);
      ASSERT_TRUE(a) << "frame " << f.frame();
      const std::optional<f64> floor = courtyard_floor(a->x, a->y);
      ASSERT_TRUE(floor) << "inside a pillar or past a wall at frame " << f.frame() << ": " << f.text(soldier);
      ASSERT_NEAR(a->z, *floor, 0.05) << "off the floor or inside the block at frame " << f.frame() << ": "
                                      << f.text(soldier);
      if (last) walked += std::hypot(a->x - last->x, a->y - last->y);
      last = a;
    }
    EXPECT_GT(walked, 100.0) << "it walks its round";
  }
}

INSTANTIATE_TEST_SUITE_P(LevelsSixToEight, PatrollingSoldiers,
                         ::testing::Combine(::testing::Values("swgame", "d3dgame"), ::testing::Values('7', '8', '9')),
                         soldiers_name);
