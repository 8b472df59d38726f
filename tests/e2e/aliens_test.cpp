// Living aliens as a player meets them: level 4 of the sample data (the key
// 5 of the title menu with the debug keys T) peoples its courtyard with a
// patrolling soldier, a formation of drones, a soldier that shoots at the
// hero and a target (tools/mkdata/sample_aliens.h). One run a program plays
// the level: the hero stands still for seven seconds, snipes the target
// straight ahead, leaves the sniper view and walks up to the shooter. Each
// test reads what it shows from the run's state trace (the per-alien keys
// name each alien by its type and number).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "golden_frames.h"
#include "trace_read.h"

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

// An alien as one trace key gives it.
struct AlienSeen {
  f64 x, y, z, heading;
  i64 health;
  u32 blown;  // the mask of the model parts blown off it
};

std::optional<AlienSeen> alien_in(const TraceFrame& f, const std::string& key) {
  if (!f.has(key)) return std::nullopt;
  AlienSeen a{};
  long long health = 0;
  unsigned blown = 0;
  if (std::sscanf(f.text(key).c_str(), "%lf,%lf,%lf,%lf,%lld,%x", &a.x, &a.y, &a.z, &a.heading, &health, &blown) != 6)
    return std::nullopt;
  a.health = health;
  a.blown = blown;
  return a;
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
