// The robots of LEVEL8's hall (tools/mkdata/sample_hall_robots.h) as a
// player meets them, in both programs: the level starts from the title
// menu (key 9), the hero warps into the hall (code t3), where the robots
// wake for him, and stands while they work; the test reads what they did
// from the state trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "play_script.h"

namespace fs = std::filesystem;

namespace {

constexpr int WARP = PLAY_FROM, FRAMES = 420;


class SecondRangeRobots : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir_ = e2e_dir(std::string("hall_robots_") + GetParam());
    ASSERT_TRUE(make_sample_data(dir_));
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Plays LEVEL8 with the script's presses after its start and keeps the
  // frames in the hall from `from` on.
  void play_hall(PlayScript s, int frames, int from) {
    run_ = play(GetParam(), dir_ / "data", s, frames, {"zul_development=1"});
    ASSERT_EQ(run_.result.exit_code, 0) << run_.result.err;
    if (fs::exists(dir_ / "data" / "debug.err")) log_ = read_text(dir_ / "data" / "debug.err");
    for (const TraceFrame& f : run_.level)
      if (f.frame() > from && f.text("arena") == "HALL1") hall_.push_back(f);
  }

  // The robot's value at the last hall frame.
  AlienSeen last(const std::string& key) const {
    const std::optional<AlienSeen> a = alien_in(hall_.back(), key);
    EXPECT_TRUE(a) << key << " missing: " << trace_near(hall_, hall_.back().frame(), 0);
    return a.value_or(AlienSeen{});
  }

  fs::path dir_;
  PlayRun run_;
  Trace hall_;
  std::string log_;
};

// The hero warps into the hall (code t3) and stands there, the gun held a
// moment while the keeper shows the arena's meter.
TEST_P(SecondRangeRobots, WakeForTheHeroWhoWarpsInAndDoTheirWork) {
  PlayScript s = start_level('9');
  s.type(WARP, "t3").hold(WARP + 20, "LCONTROL", 25);
  ASSERT_NO_FATAL_FAILURE(play_hall(s, FRAMES, WARP));
  ASSERT_GT(hall_.size(), 250u) << trace_near(run_.level, WARP, 3);
  EXPECT_EQ(hall_.front().integer("level"), 4) << "LEVEL8";
  const long long start = hall_.front().frame();

  // The quiz: every condition answered right.
  EXPECT_EQ(last("XH.0").health, 77) << log_;

  // The acrobat roams north toward the move point (138, 44), jumps, and at
  // last (its four tests right: health 77) swings on its rope.
  double most_y = -1e9, top = 0, x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  for (const TraceFrame& f : hall_) {
    const std::optional<AlienSeen> a = alien_in(f, "XH.1");
    if (!a) continue;
    if (f.frame() - start < 100) most_y = std::max(most_y, a->y);
    if (a->health != 77) top = std::max(top, a->z);
    else x0 = std::min(x0, a->x), x1 = std::max(x1, a->x), y0 = std::min(y0, a->y), y1 = std::max(y1, a->y);
  }
  EXPECT_GT(most_y, 41.0) << "roamed toward the move point";
  EXPECT_GT(top, 3.0) << "jumped";
  EXPECT_EQ(last("XH.1").health, 77) << log_;
  EXPECT_GT((x1 - x0) + (y1 - y0), 2.0) << "swings on its rope";

  // The keeper moves the hero 4 west at once; he is knocked down four
  // times: by the maker's blast, by the keeper's knock and by its two
  // knocks back.
  int knocks = 0;
  double jump = 0;
  for (size_t i = 1; i < hall_.size(); ++i) {
    if (hall_[i].integer("state") == 901 && hall_[i - 1].integer("state") != 901) ++knocks;
    jump = std::min(jump, hall_[i].num("x") - hall_[i - 1].num("x"));
  }
  EXPECT_NEAR(jump, -4.0, 0.05) << "teleported by 4 west";
  EXPECT_EQ(knocks, 4);
  EXPECT_EQ(last("XH.2").health, 77);

  // The maker: the door at the west doorway, the row made, and the blast
  // beside the hero hurt him.
  const std::optional<AlienSeen> door = alien_in(hall_.back(), "XHD.0");
  ASSERT_TRUE(door) << trace_near(hall_, hall_.back().frame(), 0);
  EXPECT_NEAR(door->x, 86.0, 0.01);
  EXPECT_NEAR(door->y, 20.0, 0.01);
  EXPECT_EQ(last("XH.3").health, 77);
  EXPECT_LT(hall_.back().integer("health"), 100);
}

// A hero who walks in from the corridor (warp t2, then east) finds the
// hall as it was: the robots vanished as they were made.
TEST_P(SecondRangeRobots, StayAwayFromAHeroWhoWalksIn) {
  PlayScript s = start_level('9');
  s.type(WARP, "t2").hold(WARP + 10, "UP", 90);
  ASSERT_NO_FATAL_FAILURE(play_hall(s, WARP + 160, WARP));
  ASSERT_GT(hall_.size(), 20u) << trace_near(run_.level, WARP + 100, 3);
  for (const TraceFrame& f : hall_)
    for (const auto& [key, value] : f.values) EXPECT_NE(key.rfind("XH", 0), 0u) << key << " at " << f.frame();
  EXPECT_TRUE(hall_.back().has("XF.0")) << "the hall's own sentry";
}

INSTANTIATE_TEST_SUITE_P(Programs, SecondRangeRobots, ::testing::Values("swgame", "d3dgame"));

}  // namespace
