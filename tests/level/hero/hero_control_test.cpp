// Hero control over whole frames: knock-downs on the ground and in the air,
// death and the death timer, the idle request, mounting and leaving a
// control alien, and the start of the END_LEVEL motion.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "alien/alien.h"
#include "alien/actors/alien_type.h"
#include "level/hero/damp_anim.h"
#include "level/hero/hero_fixture.h"
#include "level/hero/ride.h"
#include "shell/saves/demo.h"
#include "shell/run/error_log.h"
#include "support/temp_dir.h"

namespace {

// Drives hero_control() one frame per call over a flat floor at z 0 and reads the outcome from
// global records such as hero_damp, hero_play and shell. A test writes the fields that describe a
// situation, runs one or more frames, then checks states, priorities and timers. The inherited
// set-up makes a frame one step of 1/30 s, and the expected numbers rest on that. Some tests call
// SetUp() again for a fresh case, so it has to rebuild what the previous case changed. The
// mounting tests keep the same floor and add an alien the hero asks to ride.
class HeroControlTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    floor_ = TestGeometry{};
    floor_.plane({0, 0, 1}, 0, TestGeometry::quad({0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}));
    // Has to follow HeroTest::SetUp(), which resets the arena and the hero's records that enter()
    // fills in.
    enter(floor_, 50.0f, 50.0f, 0.0f);
    demo_state = DemoState{};
  }
  void TearDown() override {
    demo_state = DemoState{};
    shell.development_mode = 0;
    HeroTest::TearDown();
  }
  TestGeometry floor_;
};

TEST_F(HeroControlTest, KnockDownOnTheGround) {
  hero_control();  // settles on the floor
  // Exactly at the threshold: 5 knocks him over, while the 4 used further down does not.
  hero_damp.knock = 5.0f;
  hero_damp.gun_on = 1;
  hero_damp.look_pitch = 12.0f;
  hero_control();
  EXPECT_EQ(hero_damp.state, DAMP_KNOCKED);
  EXPECT_EQ(hero_damp.state_prio, PRIO_KNOCKED);
  EXPECT_EQ(hero_damp.knock, 0.0f);
  // The knock-down grants 3 seconds of protection and the same frame already takes its 1/30 s,
  // leaving about 2.9667.
  EXPECT_NEAR(hero_damp.safe_time, 3.0f - 1.0f / 30.0f, 1e-5f);
  EXPECT_EQ(hero_damp.gun_on, 0);
  EXPECT_EQ(hero_damp.look_pitch, 0.0f);

  // Below five the knock only wears off, at 2 a second.
  SetUp();
  hero_control();
  hero_damp.knock = 4.0f;
  hero_control();
  EXPECT_EQ(hero_damp.state, DAMP_STILL);
  EXPECT_NEAR(hero_damp.knock, 4.0f - 2.0f / 30.0f, 1e-5f);
}

TEST_F(HeroControlTest, DeadInTheAirFallsOverOnlyNearTheFloor) {
  hero_play.health = 0;
  hero_damp.pos.z = 40.0f;
  // Both heights are raised, so the frame does not begin with a 40 unit move up from the floor.
  hero_damp.prev_pos.z = 40.0f;
  hero_damp.ground_flags = 0;
  hero_damp.vz = -10.0f;
  hero_control();
  // The timer starts as soon as a frame finds the health at 0, even though the dying state has to
  // wait for a floor.
  EXPECT_EQ(hero_damp.death_timer, 240);
  EXPECT_NE(hero_damp.state, DAMP_DYING) << "no floor within 13 units";
  hero_damp.pos.z = 10.0f;
  hero_control();
  EXPECT_EQ(hero_damp.state, DAMP_DYING);
  EXPECT_EQ(hero_damp.state_prio, PRIO_FINAL);
  // He was set falling at 10, so the fall over itself forces the speed down to at least 64.
  EXPECT_LE(hero_damp.vz, -64.0f);
}

TEST_F(HeroControlTest, DeathOutsideAndInsideADemoAndWithNodie) {
  struct Case {
    const char* what;
    i32 nodie, demo, state;
  };
  const Case cases[] = {
      {"dies", 0, 0, DAMP_DYING},
      {"a demo ends instead", 0, 1, DAMP_STILL},
      {"cannot die: knocked over", 1, 0, DAMP_KNOCKED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Set after SetUp(), which puts nodie back to 0.
    shell.nodie = c.nodie;
    demo_state.demo_playing = c.demo;
    shell.demo_pending = 0;
    hero_control();
    hero_play.health = 0;
    // Death and a full knock arrive in the same frame: the mortal hero dies rather than being
    // knocked over, and with nodie the knock decides.
    hero_damp.knock = 5.0f;
    hero_control();
    EXPECT_EQ(hero_damp.state, c.state);
    EXPECT_EQ(demo_state.demo_playing, 0);
    EXPECT_EQ(shell.demo_pending, c.demo) << "the next recording starts at the top of the next frame";
    // The demo case starts the timer too, although the hero is left standing.
    EXPECT_EQ(hero_damp.death_timer, c.nodie ? 0 : 240);
    shell.nodie = 0;
    shell.demo_pending = 0;
  }
}

TEST_F(HeroControlTest, DeathTimerRunsFasterBelow210) {
  hero_play.health = 0;
  hero_damp.death_timer = 212;
  hero_damp.state = DAMP_KNOCKED;  // not dying yet
  hero_damp.state_prio = PRIO_KNOCKED;
  clock(2, 2.0f);
  hero_control();
  // The limit is tested after the ticks are taken: 212 - 2 = 210 is not below 210, so nothing more
  // comes off.
  EXPECT_EQ(hero_damp.death_timer, 210);
  hero_control();
  // Now 210 - 2 = 208 is below the limit and a further 30 goes: 208 - 30 = 178.
  EXPECT_EQ(hero_damp.death_timer, 178) << "2 ticks and 30 more";
  hero_damp.death_timer = 20;
  hero_control();
  // 20 - 2 - 30 would be -12, so the result is held at 1.
  EXPECT_EQ(hero_damp.death_timer, 1) << "never below 1";
}

TEST_F(HeroControlTest, DyingRaisesTheRedFlashAndSkipsTheKnockDown) {
  hero_control();
  hero_damp.state = DAMP_DYING;
  hero_damp.state_prio = PRIO_FINAL;
  hero_damp.flash_red = 100;
  hero_damp.knock = 7.0f;
  hero_control();
  EXPECT_EQ(hero_damp.flash_red, 103) << "trunc(100 / 30)";
  // Above the threshold of 5, yet neither used up nor worn off: a dying hero's frame leaves the
  // knock alone.
  EXPECT_EQ(hero_damp.knock, 7.0f);
  EXPECT_EQ(hero_damp.state, DAMP_DYING);
  EXPECT_EQ(hero_play.deaths, 0);
}

TEST_F(HeroControlTest, IdleFidgetWhenAskedForElseStanding) {
  hero_damp.state_prio = 0;
  hero_damp.idle_request = 1;
  hero_control();
  EXPECT_EQ(hero_damp.state, DAMP_IDLE);
  EXPECT_EQ(hero_damp.state_prio, PRIO_STILL);
  // The request is good for one fidget; the frame that grants it also clears it.
  EXPECT_EQ(hero_damp.idle_request, 0);
}

TEST_F(HeroControlTest, RunningHoldsOnlyWhileRequested) {
  control_record.advance_a = 0.5f;
  control_record.advance_b = 1.0f;
  hero_control();
  EXPECT_EQ(hero_damp.state, DAMP_RUN);
  EXPECT_EQ(hero_damp.state_prio, PRIO_RUN);
}

// Leaves the hero with a pending ride: riding and ride_alien are the request, and hero_control()
// answers it by setting control_alien or refusing. The alien stands on the hero's own spot, so
// distance plays no part in these tests.
class HeroMountTest : public HeroControlTest {
 protected:
  void SetUp() override {
    HeroControlTest::SetUp();
    type_ = AlienType{};
    alien_ = Alien{};
    alien_.alive = 1;
    alien_.type = &type_;
    alien_.heading = 30.0f;
    alien_.pos[0] = 50, alien_.pos[1] = 50, alien_.pos[2] = 0;
    // Without 0x2000000 the alien's script has let go of it and the ride ends; 0x800000 is set so
    // that a test can see mounting take it away.
    alien_set_flags_word(alien_, 0x2000000 | 0x800000);
    hero_damp.riding = 1;
    hero_damp.ride_alien = &alien_;
  }
  // Call it after SetUp(), which wipes type_. The name decides which control word the mount gets,
  // and snprintf cuts one that is too long for the field.
  void name(const char* n) { std::snprintf(type_.name, sizeof type_.name, "%s", n); }
  AlienType type_{};
  Alien alien_{};
};

TEST_F(HeroMountTest, AnXDIsMountedOnlyOnTheGroundWithTheGunOff) {
  name("XD");
  hero_damp.air_value = 2.0f;
  hero_damp.ground_flags = 0;
  hero_damp.pos.z = 30.0f;
  hero_control();
  EXPECT_EQ(hero_damp.control_alien, nullptr) << "airborne";
  // Put back on the floor by hand. The ride request is not renewed, so it has to survive the
  // refused frames.
  hero_damp.pos.z = 0.0f;
  hero_damp.vz = 0.0f;
  hero_damp.air_value = 0.0f;
  hero_damp.gun_on = 1;
  control_record.fire = 1;
  hero_control();
  EXPECT_EQ(hero_damp.control_alien, nullptr) << "firing";
  // The test takes back gun_on alone and leaves the fire control as it was, so the mount hangs on
  // gun_on.
  hero_damp.gun_on = 0;
  hero_control();
  // An assertion that stops the test, as the checks below make sense only once he is mounted.
  ASSERT_EQ(hero_damp.control_alien, &alien_);
  EXPECT_EQ(hero_damp.control_mode, u32(CONTROL_WORD_XD));
  EXPECT_TRUE(alien_flags_word(alien_) & 0x80000);
  EXPECT_EQ(hero_damp.ride_heading, 30.0f);

  // Its script lets go of it: the hero jumps off.
  alien_set_flags_word(alien_, alien_flags_word(alien_) & ~0x2000000u);
  hero_control();
  EXPECT_EQ(hero_damp.control_alien, nullptr);
  EXPECT_EQ(hero_damp.state, DAMP_RUN_JUMP);
  EXPECT_EQ(hero_damp.state_prio, PRIO_AIR);
  EXPECT_FLOAT_EQ(hero_damp.speed_fwd, 0.6666667f);
}

TEST_F(HeroMountTest, BoardAndStrikeCraftWords) {
  name("XSNOWB");
  hero_control();
  EXPECT_EQ(hero_damp.control_alien, &alien_);
  EXPECT_EQ(hero_damp.control_mode, u32(CONTROL_WORD_BOARD));
  EXPECT_EQ(hero_damp.riding, 0);
  // The set-up raised 0x800000, so mounting must have cleared it; 0x100 was not set and must not
  // appear.
  EXPECT_EQ(alien_flags_word(alien_) & (0x800000 | 0x100), 0u);
  // hero_move() passes through an alien with 0x800, so the board does not block its own rider.
  EXPECT_TRUE(alien_flags_word(alien_) & 0x800);

  // Undoes the first mount and wipes the type name, so the craft starts from a fresh request.
  SetUp();
  name("X_STRIKE");
  hero_control();
  EXPECT_EQ(hero_damp.control_mode, u32(CONTROL_WORD_STRIKE));
  // The craft turns the hero himself to its heading of 30, where the XD test looks at
  // ride_heading.
  EXPECT_EQ(hero_damp.heading, 30.0f);
  EXPECT_EQ(hero_damp.speed_fwd, 300.0f);
  EXPECT_EQ(hero_damp.strike_count, 10);
  EXPECT_EQ(damp_anim.hero_hidden, 1) << "the hero's sprite is not drawn on the craft";
  EXPECT_EQ(ride_state.strike_view_distance, 50.0f);
  // Let go by its script, the craft gives the hero back.
  alien_set_flags_word(alien_, alien_flags_word(alien_) & ~0x2000000u);
  hero_control();
  EXPECT_EQ(hero_damp.control_alien, nullptr);
  EXPECT_EQ(damp_anim.hero_hidden, 0);
}

TEST_F(HeroMountTest, AnUnknownTypeIsLoggedAndNotMounted) {
  // The log is read through a relative path below, so this directory has to last until the end of
  // the test.
  TempDir dir{true};
  shell.development_mode = 1;
  error_log_reset();
  name("XPLANE");
  // A stale but valid mode: the refusal must come from the name and not from an empty mode.
  hero_damp.control_mode = CONTROL_WORD_BOARD;  // left from an earlier ride
  hero_control();
  EXPECT_EQ(hero_damp.control_alien, nullptr);
  // The refusal also clears the alien's control flag.
  EXPECT_EQ(alien_flags_word(alien_) & 0x2000000, 0u);
  std::ifstream f("debug.err");
  std::stringstream s;
  s << f.rdbuf();
  EXPECT_NE(s.str().find("Unrecognised controlalien"), std::string::npos);
}

TEST_F(HeroControlTest, EndLevelTakesOffThenFloats) {
  hero_control();
  hero_damp.end_level = 1;
  hero_control();
  EXPECT_EQ(hero_damp.state, DAMP_TAKEOFF);
  EXPECT_EQ(hero_damp.state_prio, PRIO_FINAL);
  // Still 0 while he is on the ground; the next frame finds him at height 30 and moves the motion
  // on to 1.
  EXPECT_EQ(hero_damp.end_level_motion, 0);
  hero_damp.pos.z = 30.0f;  // lifted off the ground
  hero_control();
  EXPECT_EQ(hero_damp.end_level_motion, 1);
  EXPECT_EQ(hero_damp.state, DAMP_FLOAT);
}

// A move of 3 east against an alien whose part spans x 5..6 (4.4..6.6 grown
// by the hero's half width): from outside it stops at the part; from
// inside it (a ride just left, an alien that came onto him) it goes on out
// but never deeper in.
TEST_F(HeroControlTest, AliensStopTheHerosMove) {
  struct Case {
    const char* what;
    u32 flags;
    bool ridden;
    f32 x_from, x_after;
  };
  // The free moves end at 2 + 3 = 5, the blocked one at 5 - 0.6 = 4.4. Both 5.8 and 4.8 lie inside
  // 4.4..6.6, but going east from 5.8 leads out by the nearer side, while from 4.8 it leads
  // towards the middle at 5.5.
  const Case cases[] = {
      {"an alien in the way", 0, false, 2.0f, 4.4f},
      {"an alien the hero does not touch", 0x800, false, 2.0f, 5.0f},
      {"one out of sight", 0x10, false, 2.0f, 5.0f},
      {"the ridden alien", 0, true, 2.0f, 5.0f},
      {"out of the alien he stands in", 0, false, 5.8f, 8.8f},
      {"no deeper into it", 0, false, 4.8f, 4.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    hero_damp.pos = {c.x_from, 50.0f, 0.0f};
    ModelPart part{};
    part.bounds_min[0] = 5, part.bounds_min[1] = 49, part.bounds_min[2] = 0;
    part.bounds_max[0] = 6, part.bounds_max[1] = 51, part.bounds_max[2] = 3;
    AlienType type{};
    type.parts = &part;
    type.part_count = 1;
    Alien a{};
    a.alive = 1;
    a.type = &type;
    // The alien's whole box equals that of its single part, so both give the same answer.
    for (int k = 0; k < 3; ++k) a.bounds_min[k] = part.bounds_min[k], a.bounds_max[k] = part.bounds_max[k];
    alien_set_flags_word(a, c.flags);
    arena_.alien_chain = &a;
    if (c.ridden) hero_damp.control_alien = &a;
    hero_move(3.0f, 0.0f, 0.0f, 0.75f);
    EXPECT_NEAR(hero_damp.pos.x, c.x_after, 1e-4f);
    // The alien is noted even when the hero walks out of it and ends clear at 8.8; a skipped or
    // ridden one is not.
    EXPECT_EQ(hero_damp.under_alien, c.flags == 0 && !c.ridden ? &a : nullptr);
    // The alien lives for one pass of the loop, so the pointers to it have to go before it does.
    arena_.alien_chain = nullptr;
    hero_damp.control_alien = nullptr;
  }
}

TEST_F(HeroControlTest, CameraShakeOnlyRises) {
  camera_shake(0.5f);
  camera_shake(0.2f);
  // The larger value wins: 0.2 after 0.5 leaves 0.5, so a weak shake cannot cut a strong one
  // short.
  EXPECT_EQ(hero_damp.shake, 0.5f);
}

}  // namespace
