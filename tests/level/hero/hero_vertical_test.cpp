// The hero's vertical movement on hand-built geometry: jump arcs, the
// parachute and fan updrafts, soft and crash landings, falling out of the
// world, grabbing a ledge and sliding down a slope.
#include <gtest/gtest.h>

#include <cmath>

#include "alien/sound_fixture.h"
#include "level/effects/fan.h"
#include "level/hero/hero_fixture.h"
#include "level/hero/hero_slide.h"
#include "level/hero/hero_vertical.h"

namespace {

// A floor at z = 0 from 0..100 in x and y.
TestGeometry open_floor() {
  TestGeometry g;
  g.plane({0, 0, 1}, 0, TestGeometry::quad({0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}));
  return g;
}

class HeroVerticalTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    floor_ = open_floor();
    enter(floor_, 50.0f, 50.0f, 0.0f);
  }
  // One frame of the vertical step with the jump key as given; the request
  // is applied as hero control applies it.
  void frame(bool jump) {
    control_record.jump = jump;
    hero_request = HeroRequest{};
    const f32 still[3] = {0.0f, 0.0f, 0.0f};
    hero_vertical(still);
    hero_apply_request();
  }
  // Jumps and returns the highest point reached; `hold` frames with the key.
  f32 jump(int hold) {
    frame(false);  // settles on the floor
    f32 top = 0.0f;
    for (int i = 0; i < 60; ++i) {
      frame(i < hold);
      top = std::max(top, hero_damp.pos.z);
    }
    return top;
  }
  TestGeometry floor_;
};

TEST_F(HeroVerticalTest, JumpTakesOffAtFortyAndLetsGoEarlyForAHop) {
  frame(false);
  ASSERT_TRUE(hero_damp.ground_flags & GROUND_ON);
  frame(true);
  EXPECT_EQ(hero_damp.state, DAMP_JUMP);
  EXPECT_EQ(hero_damp.state_prio, PRIO_AIR);
  EXPECT_EQ(hero_damp.jump_flag, 1);
  EXPECT_EQ(hero_damp.jump_b, 6);
  EXPECT_NEAR(hero_damp.vz, 40.0f - 2.1333333f, 1e-4f) << "the rise is slowed per tick";
  const f32 vz = hero_damp.vz;
  frame(false);
  EXPECT_NEAR(hero_damp.vz, vz - 20.0f - 2.1333333f, 1e-4f) << "the whole boost of 6 x 20/6 is cut";
  EXPECT_EQ(hero_damp.jump_c, 0);

  SetUp();
  const f32 held = jump(60);
  SetUp();
  const f32 hop = jump(1);
  // Held: the rise of 40 slowed by 2.1333333 a tick, 18 rising ticks.
  EXPECT_NEAR(held, (18 * 40.0f - 2.1333333f * 171) / 30.0f, 0.01f);
  EXPECT_LT(hop, held * 0.5f);
  EXPECT_GT(hop, 0.0f);
}

TEST_F(HeroVerticalTest, RunningJumpAndNoJumpInTheAir) {
  frame(false);
  hero_damp.moved = 1;
  frame(true);
  EXPECT_EQ(hero_damp.state, DAMP_RUN_JUMP);
  // Holding the key does not jump again once down; a new press does.
  SetUp();
  hero_damp.ground_flags = 0;
  hero_damp.pos.z = 20.0f;
  frame(true);
  EXPECT_EQ(hero_damp.jump_flag, 0);
}

TEST_F(HeroVerticalTest, LandingAtOneHundredIsSoftFasterIsACrash) {
  struct Case {
    const char* what;
    f32 vz_before;  // -2 is added by the frame's gravity
    bool crash;
  };
  const Case cases[] = {{"exactly -100", -98.0f, false}, {"-100.5", -98.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    main_clock.frame_time = 0.03125f;  // gravity takes exactly 2 a frame
    hero_damp.pos.z = 2.0f;
    hero_damp.ground_flags = 0;
    hero_damp.vz = c.vz_before;
    hero_damp.air_value = 5.0f;
    frame(false);
    EXPECT_TRUE(hero_damp.ground_flags & GROUND_ON);
    EXPECT_EQ(hero_damp.vz, 0.0f);
    EXPECT_EQ(hero_damp.air_value, 0.0f);
    EXPECT_NEAR(hero_damp.pos.z, 0.0f, 0.02f);
    EXPECT_EQ(hero_play.health, c.crash ? 90 : 100);
    EXPECT_EQ(hero_damp.state, c.crash ? DAMP_CRASH : DAMP_FALL);
    EXPECT_EQ(hero_damp.knock, 0.0f);
  }
}

TEST_F(HeroVerticalTest, ParachuteSettlesAtEight) {
  hero_damp.pos.z = 90.0f;
  hero_damp.ground_flags = 0;
  hero_damp.vz = -20.0f;
  hero_damp.air_value = 1.0f;
  for (int i = 0; i < 30; ++i) frame(true);
  EXPECT_EQ(hero_damp.chute_open, 1);
  EXPECT_EQ(hero_damp.state, DAMP_CHUTE);
  EXPECT_NEAR(hero_damp.vz, -8.0f, 1e-3f) << "as far as the fall's own rounding goes";
  frame(false);
  EXPECT_EQ(hero_damp.chute_open, 0) << "letting go closes it";
  EXPECT_LT(hero_damp.vz, -8.0f);
}

TEST_F(HeroVerticalTest, AnUpdraftOpensTheParachute) {
  fan_pool_init();
  const f32 box[6] = {40, 40, -1, 60, 60, 30};
  ASSERT_NE(fan_create_at("UP", &arena_, 0, box, 0, 30.0f), nullptr);
  frame(false);
  EXPECT_EQ(hero_damp.chute_open, 1);
  EXPECT_EQ(hero_damp.state, DAMP_CHUTE);
  EXPECT_GT(hero_damp.vz, 0.0f);
  EXPECT_EQ(hero_damp.air_value, 1.0f);
  fan_pool_init();
}

TEST_F(HeroVerticalTest, FallingFiftyBelowTheFloorLevelKills) {
  hero_damp.pos = {150.0f, 50.0f, -49.0f};  // beside the floor
  hero_damp.ground_flags = 0;
  hero_damp.vz = -60.0f;
  frame(false);
  EXPECT_EQ(hero_play.health, 0);
  EXPECT_EQ(hero_damp.vz, 0.0f);
  EXPECT_TRUE(hero_damp.ground_flags & GROUND_ON);
}

TEST(SegmentCross, ParameterAlongTheSecondSegment) {
  struct Case {
    f32 a[2], b[2], c[2], d[2], t;
  };
  const Case cases[] = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, 0.5f},     {{0, 1}, {4, 1}, {1, 0}, {1, 4}, 0.25f},
      {{0, 0}, {1, 0}, {0, 1}, {1, 1}, -1.0f},    // parallel
      {{0, 0}, {1, 1}, {3, 0}, {3, 5}, -1.0f},    // beyond a-b
      {{0, 0}, {0, 0}, {0, 0}, {1, 0}, -1.0f},    // a point
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(segment_cross_t(c.a, c.b, c.c, c.d), c.t);
}

// A floor at z = 0 for x < 10, a wall at x = 10 up to a ledge at z = 10
// and its top beyond.
TestGeometry step_up() {
  TestGeometry g;
  g.plane({0, 0, 1}, 0, TestGeometry::quad({0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 0}));
  g.plane({-1, 0, 0}, 10, TestGeometry::quad({10, 0, 0}, {10, 20, 0}, {10, 20, 10}, {10, 0, 10}));
  g.plane({0, 0, 1}, -10, TestGeometry::quad({10, 0, 10}, {10, 20, 10}, {30, 20, 10}, {30, 0, 10}));
  return g;
}

TEST_F(HeroVerticalTest, GrabsALedgeFacingItAndOnlyThen) {
  struct Case {
    const char* what;
    f32 heading, forward;
    bool grabs;
  };
  const Case cases[] = {
      {"facing the ledge", 0.0f, 0.1f, true},
      {"45 degrees off", 45.0f, 0.1f, false},
      {"not pushing forwards", 0.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    TestGeometry g = step_up();
    enter(g, 8.5f, 5.0f, 5.0f);
    hero_damp.prev_pos = {7.5f, 5.0f, 7.0f};  // the head passed the ledge's height this frame
    hero_damp.ground_flags = 0;
    hero_damp.heading = c.heading;
    hero_damp.vz = -10.0f;
    hero_damp.air_value = 3.0f;
    control_record.advance_a = c.forward;
    hero_ledge();
    if (!c.grabs) {
      EXPECT_EQ(hero_damp.hang, 0);
      EXPECT_EQ(hero_request.req_state, 0);
      continue;
    }
    EXPECT_EQ(hero_damp.hang, 2);
    EXPECT_FLOAT_EQ(hero_damp.heading, 0.0f);
    EXPECT_NEAR(hero_damp.pos.x, 9.0f, 1e-4f);
    EXPECT_NEAR(hero_damp.pos.y, 5.0f, 1e-4f);
    EXPECT_NEAR(hero_damp.pos.z, 10.0f - 4.6041665f, 1e-4f);
    EXPECT_EQ(hero_request.req_state, DAMP_HANG);
    EXPECT_EQ(hero_request.req_prio, PRIO_ACTION);
    EXPECT_EQ(hero_damp.vz, 0.0f);
    EXPECT_EQ(hero_damp.air_value, 0.0f);
  }
}

// A floor at z = 0 for x < 10 and a step of height h beyond it.
TestGeometry low_step(f32 h) {
  TestGeometry g;
  g.plane({0, 0, 1}, 0, TestGeometry::quad({0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 0}));
  // The riser looks back at the floor; the tree's chain runs on into the step.
  g.plane({1, 0, 0}, -10, TestGeometry::quad({10, 0, 0}, {10, 20, 0}, {10, 20, h}, {10, 0, h}), true);
  g.plane({0, 0, 1}, -h, TestGeometry::quad({10, 0, h}, {10, 20, h}, {30, 20, h}, {30, 0, h}));
  return g;
}

// The walk carries the hero over a step lower than its 0.5 clearance with
// his feet inside it; landing then lifts him onto its top, his feet on it
// as a landing from above leaves them. A higher step is a wall the walk
// does not pass, and its top lifts no one.
TEST_F(HeroVerticalTest, LandingInsideALowStepLiftsTheFeetOntoIt) {
  struct Case {
    f32 height, stands;
  };
  const Case cases[] = {{0.3f, 0.3f}, {0.49f, 0.49f}, {0.7f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    SetUp();
    TestGeometry g = low_step(c.height);
    enter(g, 12.0f, 5.0f, 0.0f);
    for (int i = 0; i < 3; ++i) frame(false);
    EXPECT_NEAR(hero_damp.pos.z, c.stands, 1e-4f);
    EXPECT_TRUE(hero_damp.ground_flags & GROUND_ON);
    EXPECT_EQ(hero_damp.vz, 0.0f);
  }
}

// A slope falling toward +x: z = 10 - x / 2.
TestGeometry slope() {
  TestGeometry g;
  const f32 n = 1.0f / std::sqrt(1.25f);
  g.plane({0.5f * n, 0, n}, -10.0f * n, TestGeometry::quad({0, 0, 10}, {60, 0, -20}, {60, 20, -20}, {0, 20, 10}));
  return g;
}

class HeroSlideTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    hero_slide_sounds = HeroSlideSounds{};
    slide_ = sound_.load("BUTSLIDE");
    brake_ = sound_.load("BUTBRAKE");
  }
  void TearDown() override {
    hero_slide_sounds = HeroSlideSounds{};
    HeroTest::TearDown();
  }
  void frame() {
    hero_request = HeroRequest{};
    hero_slide();
    hero_vertical(nullptr);
    hero_apply_request();
  }
  static i32 rate_of(SndSample* s) {
    const SndChannel* c = SndFindPlaying(s);
    return c ? c->frequency : 0;
  }
  SoundOn sound_;
  SndSample* slide_ = nullptr;
  SndSample* brake_ = nullptr;
};

TEST_F(HeroSlideTest, RidesDownTheSlopePushingAndBraking) {
  TestGeometry g = slope();
  enter(g, 4.0f, 10.0f, 8.0f);
  hero_damp.gun_on = 1;
  hero_slide_start();
  EXPECT_EQ(hero_damp.state, DAMP_SLIP);
  EXPECT_EQ(hero_damp.slide_on, 1);
  EXPECT_EQ(hero_damp.slide_cap, 50.0f);
  EXPECT_EQ(hero_damp.gun_on, 0);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(hero_damp.state, DAMP_SLIP) << "until the slip animation ends";
  EXPECT_GT(hero_damp.slide_vx, 0.0f) << "downhill";
  EXPECT_GT(hero_damp.pos.x, 4.0f);
  EXPECT_GT(hero_damp.slope_x, 0.3f) << "the smoothed normal leans downhill";
  EXPECT_EQ(rate_of(slide_), 11025);

  hero_damp.state = DAMP_SLIDE;
  hero_damp.state_prio = 0;
  hero_damp.slide_vx = 20.0f;
  control_record.advance_lean = 15.0f;
  frame();
  EXPECT_EQ(hero_damp.state, DAMP_SLIDE_FWD);
  EXPECT_EQ(hero_damp.state_prio, PRIO_ACTION);
  EXPECT_NEAR(hero_damp.slide_cap, 50.0f + 10.0f / 30.0f, 1e-4f);
  EXPECT_EQ(rate_of(slide_), 15000);
  EXPECT_FALSE(SndIsPlaying(brake_));

  control_record.advance_lean = -35.0f;
  hero_damp.state_prio = 0;
  frame();
  EXPECT_EQ(hero_damp.state, DAMP_SLIDE_BACK);
  EXPECT_TRUE(SndIsPlaying(brake_));
  EXPECT_FALSE(SndIsPlaying(slide_));
  const f32 x = hero_damp.pos.x;
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_GT(hero_damp.pos.x, x);

  hero_damp.slide_on = 0;
  frame();
  EXPECT_FALSE(SndIsPlaying(brake_)) << "the end forgets the sounds";
  EXPECT_EQ(hero_slide_sounds.looked_up, 0);
}

// The slope of slope() down to z = 0 at x = 20, then level ground far on.
TestGeometry slope_onto_flat() {
  TestGeometry g;
  const f32 n = 1.0f / std::sqrt(1.25f);
  g.plane({0.5f * n, 0, n}, -10.0f * n, TestGeometry::quad({0, 0, 10}, {20, 0, 0}, {20, 20, 0}, {0, 20, 10}));
  g.plane({0, 0, 1}, 0, TestGeometry::quad({20, 0, 0}, {2000, 0, 0}, {2000, 20, 0}, {20, 20, 0}));
  return g;
}

TEST_F(HeroSlideTest, StoppingOnFlatGroundGetsUp) {
  TestGeometry g = open_floor();
  enter(g, 50.0f, 50.0f, 0.0f);
  hero_slide_start();
  hero_damp.surface = hero_default_surface;
  frame();
  EXPECT_EQ(hero_damp.slide_on, 0);
  EXPECT_EQ(hero_damp.state, DAMP_KNOCKED);
  EXPECT_EQ(hero_damp.state_prio, PRIO_KNOCKED);
  EXPECT_EQ(hero_damp.anim_state, DAMP_KNOCKED) << "the fall's first half is skipped";
}

// Down a slope and out over level ground: the slope the slide smooths dies
// away there, and once the speed has run out too he gets up.
TEST_F(HeroSlideTest, RunningOutOnLevelGroundAfterASlopeGetsUp) {
  TestGeometry ramp = slope_onto_flat();
  enter(ramp, 4.0f, 10.0f, 8.0f);
  hero_slide_start();
  int frames = 0;
  for (; hero_damp.slide_on && frames < 3000; ++frames) frame();
  EXPECT_EQ(hero_damp.slide_on, 0) << "still sliding at x " << hero_damp.pos.x << ", slope " << hero_damp.slope_x;
  EXPECT_EQ(hero_damp.state, DAMP_KNOCKED);
  EXPECT_GT(hero_damp.pos.x, 20.0f) << "on the level ground";
  EXPECT_LT(frames, 1200);
}

TEST_F(HeroSlideTest, EndsByCountdownOrTooLongInTheAir) {
  TestGeometry g = open_floor();
  enter(g, 10.0f, 50.0f, 0.0f);
  hero_slide_start();
  hero_damp.state = DAMP_SLIDE;
  hero_damp.slide_vx = 20.0f;
  hero_damp.slide_on = -15;
  clock(3, 3.0f);
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_EQ(hero_damp.slide_on, -3);
  frame();
  EXPECT_EQ(hero_damp.slide_on, 0);
  EXPECT_EQ(hero_damp.state, DAMP_FALL);
  EXPECT_EQ(hero_damp.slide_vx, 0.0f);

  clock(1, 1.0f);
  hero_damp.state_prio = 0;
  hero_slide_start();
  hero_damp.air_value = 21.0f;
  frame();
  EXPECT_EQ(hero_damp.slide_on, 0);
  EXPECT_EQ(hero_damp.state, DAMP_FALL);
}

}  // namespace
