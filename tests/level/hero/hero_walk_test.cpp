// The hero on foot: the speed rules, the request rule, the four speeds
// under the control axes with ground grip, walls, turn locks, the fire and
// sniper keys and looking up and down.
#include <gtest/gtest.h>

#include <cmath>

#include "alien/alien.h"
#include "level/effects/fan.h"
#include "level/hero/hero_fixture.h"
#include "level/hero/hero_walk.h"

namespace {

// The rules are plain function pointers, so the lambdas in the table cannot capture anything and
// spell out their constants. The frame factor reaches the rules through main_clock.smoothed.
TEST(HeroSpeedRules, AtFrameFactorsOneAndTwo) {
  struct Case {
    const char* what;
    f32 factor, start;
    void (*rule)(f32*);
    f32 after;
  };
  // The arguments of speed_brake are the slow rate, the fast rate and the limit between them: 5 is
  // beyond 4 and loses 2, while 3 is within it and loses 0.5. At factor 2, 4.5 would lose 6 and is
  // held at 0. An accel against the current direction drops the old speed: from -3 it gives 0 + 2
  // * 0.5 = 1.
  const Case cases[] = {
      {"decay toward 0", 1, 1.0f, [](f32* v) { speed_decay(v, 0.25f); }, 0.75f},
      {"decay scaled", 2, 1.0f, [](f32* v) { speed_decay(v, 0.25f); }, 0.5f},
      {"decay stops at 0", 1, -0.1f, [](f32* v) { speed_decay(v, 0.25f); }, 0.0f},
      {"brake fast beyond the limit", 1, 5.0f, [](f32* v) { speed_brake(v, 0.5f, 2.0f, 4.0f); }, 3.0f},
      {"brake slow within it", 1, 3.0f, [](f32* v) { speed_brake(v, 0.5f, 2.0f, 4.0f); }, 2.5f},
      {"brake backwards, scaled", 2, -3.0f, [](f32* v) { speed_brake(v, 0.5f, 2.0f, 4.0f); }, -2.0f},
      {"brake never passes 0", 2, 4.5f, [](f32* v) { speed_brake(v, 0.5f, 3.0f, 4.0f); }, 0.0f},
      {"accel adds", 1, 1.0f, [](f32* v) { speed_accel(v, 0.5f, 4.0f); }, 1.5f},
      {"accel held to the limit", 2, 3.5f, [](f32* v) { speed_accel(v, 0.5f, 4.0f); }, 4.0f},
      {"accel from the other way starts afresh", 2, -3.0f, [](f32* v) { speed_accel(v, 0.5f, 4.0f); }, 1.0f},
      {"accel backwards to a negative limit", 1, -3.8f, [](f32* v) { speed_accel(v, -0.5f, -4.0f); }, -4.0f},
      {"accel_now ignores the factor", 2, 1.0f, [](f32* v) { speed_accel_now(v, 0.5f, 4.0f); }, 1.5f},
      {"accel_now reverses at once", 2, 2.0f, [](f32* v) { speed_accel_now(v, -0.9f, -4.0f); }, -0.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    main_clock.smoothed = c.factor;
    f32 v = c.start;
    c.rule(&v);
    EXPECT_FLOAT_EQ(v, c.after);
  }
  // The clock is global, so the factor goes back to 1 for the tests that follow.
  main_clock.smoothed = 1.0f;
}

TEST(HeroRequestRule, OnlyAHigherPriorityReplacesTheState) {
  struct Case {
    i32 state, prio, req_state, req_prio, state_after, prio_after;
  };
  // The comparison is strict: a fall requested at PRIO_AIR does not interrupt a jump of the same
  // priority. The last row is an empty request, which leaves the state alone.
  const Case cases[] = {
      {DAMP_STILL, PRIO_STILL, DAMP_RUN, PRIO_RUN, DAMP_RUN, PRIO_RUN},
      {DAMP_JUMP, PRIO_AIR, DAMP_FALL, PRIO_AIR, DAMP_JUMP, PRIO_AIR},  // equal does not replace
      {DAMP_CRASH, PRIO_ACTION, DAMP_RUN, PRIO_RUN, DAMP_CRASH, PRIO_ACTION},
      {DAMP_KNOCKED, PRIO_KNOCKED, DAMP_DYING, PRIO_FINAL, DAMP_DYING, PRIO_FINAL},
      {DAMP_STILL, 0, 0, 0, DAMP_STILL, 0},
  };
  for (const Case& c : cases) {
    hero_damp.state = c.state;
    hero_damp.state_prio = c.prio;
    hero_request = {c.req_state, c.req_prio, 0};
    hero_apply_request();
    EXPECT_EQ(hero_damp.state, c.state_after) << c.state << " <- " << c.req_state;
    EXPECT_EQ(hero_damp.state_prio, c.prio_after);
  }
  // This test has no fixture, so it puts the global records back itself.
  hero_damp_reset();
  hero_request = HeroRequest{};
}

class HeroWalkTest : public HeroTest {
 protected:
  // Tests that loop over cases call this again to start each case from a fresh room and hero.
  void SetUp() override {
    HeroTest::SetUp();
    room_ = box_room();
    enter(room_, 0.5f, 5.0f, 0.0f);
  }
  // One frame of the on-foot mode with a fresh request.
  void frame() {
    // The request is cleared first and not applied afterwards, so the tests can read what the walk
    // asked for while hero_damp.state stays as they set it.
    hero_request = HeroRequest{};
    hero_walk();
  }
  TestGeometry room_;
};

TEST_F(HeroWalkTest, RunningForwardAcceleratesToTheLimitAndMoves) {
  control_record.advance_a = 2.0f / 45.0f;
  control_record.advance_b = 2.0f / 3.0f;
  hero_damp.heading = 0.0f;
  // Twenty frames nearly use up the room: the run ends at x = 0.5 + 4.6667 + 4 = 9.1667, just
  // short of the wall at x = 10 and the 0.6 kept from it.
  for (int i = 1; i <= 20; ++i) {
    frame();
    EXPECT_NEAR(hero_damp.speed_fwd, std::min(i * 2.0f / 45.0f, 2.0f / 3.0f), 1e-5f) << "frame " << i;
  }
  EXPECT_EQ(hero_request.req_state, DAMP_RUN);
  EXPECT_EQ(hero_request.req_prio, PRIO_RUN);
  EXPECT_EQ(hero_damp.anim_dir, 1);
  EXPECT_EQ(hero_damp.moved, 1);
  // 15 frames to the limit, then at it: 2/45 x (1 + ... + 14) + 6 x 2/3.
  EXPECT_NEAR(hero_damp.pos.x, 0.5f + 2.0f / 45.0f * 105.0f + 6.0f * 2.0f / 3.0f, 1e-3f);
  EXPECT_FLOAT_EQ(hero_damp.pos.y, 5.0f);

  // Let go: braked slowly below the limit, at twice the rate for a double frame.
  control_record.advance_a = 0.0f;
  frame();
  EXPECT_NEAR(hero_damp.speed_fwd, 2.0f / 3.0f - 0.0888889f, 1e-5f);
  // One single frame and one double frame together brake three times 0.0888889, so the speed falls
  // from 0.6667 to 0.4.
  clock(2, 2.0f);
  frame();
  EXPECT_NEAR(hero_damp.speed_fwd, 2.0f / 3.0f - 3 * 0.0888889f, 1e-5f);
}

TEST_F(HeroWalkTest, GripOfTheGroundScalesSideStepsAndBraking) {
  struct Case {
    const char* what;
    u32 face_flags;
    bool in_air;
    f32 accel, brake;
  };
  // Grip scales the two directions separately. On the slippery floor a side step gains 0.1 * 0.5 =
  // 0.05, but a speed of 0.5 loses only 0.0889 * 0.1 and slides on at about 0.491. A null floor
  // face stands for being in the air.
  const Case cases[] = {
      {"plain floor", 0, false, 1.0f, 1.0f},
      {"slippery floor", 0x04, false, 0.5f, 0.1f},
      {"in the air", 0, true, 0.75f, 0.75f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    hero_damp.physics_on = 0;  // the floor under the hero stays as given
    // SetUp replaces room_, so the flags and the pointer to its face must be set after it in each
    // case.
    room_.faces_[0].flags = c.face_flags;
    hero_damp.floor_face = c.in_air ? nullptr : &room_.faces_[0];
    control_record.strafe_a = 0.1f;
    control_record.strafe_b = 1.0f;
    frame();
    EXPECT_FLOAT_EQ(hero_damp.speed_side, 0.1f * c.accel);
    EXPECT_EQ(hero_request.req_state, DAMP_SIDE);
    // The braking half starts from a speed set by hand, so its result does not depend on the
    // acceleration checked before.
    control_record.strafe_a = 0.0f;
    hero_damp.speed_side = 0.5f;
    frame();
    EXPECT_FLOAT_EQ(hero_damp.speed_side, 0.5f - 0.0888889f * c.brake);
  }
}

TEST_F(HeroWalkTest, TurningWrapsTheHeadingAndKeysTurnAtOnce) {
  // A positive turn speed lowers the heading: 0.5 - 0.9 * 2 = -1.3, which wraps to 358.7.
  hero_damp.heading = 0.5f;
  control_record.turn_a = 0.9f;
  control_record.turn_b = 4.0f;
  clock(2, 2.0f);
  frame();
  EXPECT_FLOAT_EQ(hero_damp.speed_turn, 0.9f) << "key turning is not scaled";
  EXPECT_NEAR(hero_damp.heading, 360.0f + 0.5f - 1.8f, 1e-4f) << "the move is";
  EXPECT_EQ(hero_request.req_state, DAMP_TURN);
  EXPECT_EQ(hero_request.req_prio, PRIO_TURN);
  // Mouse turning is scaled.
  hero_damp.speed_turn = 0.0f;
  // Starting from 0 again, the same axis now gives 0.9 * 2 = 1.8, because the double frame is
  // counted in the turn speed itself.
  control_record.mouse_steer = 1;
  frame();
  EXPECT_FLOAT_EQ(hero_damp.speed_turn, 1.8f);
}

TEST_F(HeroWalkTest, TheCameraLeansIntoARunningTurnAndComesBackRunningStraight) {
  // Runs a full hero_control frame, unlike frame(), which calls hero_walk alone. The limit turn_b
  // is derived from turn so that it keeps the same sign, and a turn of 0 zeroes both.
  auto run = [](f32 turn) {
    control_record = ControlRecord{};
    control_record.advance_a = 2.0f / 45.0f;
    control_record.advance_b = 2.0f / 3.0f;
    control_record.turn_a = turn;
    control_record.turn_b = turn * 4.0f;
    hero_control();
  };
  for (int k = 0; k < 5; ++k) run(0.5f);
  const f32 leaned = camera_block.roll;
  EXPECT_FLOAT_EQ(leaned, 5 * 0.25f);
  run(0.0f);
  EXPECT_LT(camera_block.roll, leaned) << "running straight, the lean returns";
  // The roll must come back to exactly 0, so the return has to stop there without swinging past.
  for (int k = 0; k < 30; ++k) run(0.0f);
  EXPECT_EQ(camera_block.roll, 0.0f);
}

TEST_F(HeroWalkTest, TurnLockHoldsOnlyWhileTheAxisStaysThatWay) {
  control_record.turn_a = -0.9f;
  control_record.turn_b = -4.0f;
  // A lock of 1 holds a negative axis. While the key stays down the turn speed remains 0 and the
  // lock stays; a frame with the axis at 0 clears it.
  hero_damp.turn_lock = 1;
  frame();
  EXPECT_EQ(hero_damp.speed_turn, 0.0f) << "locked";
  EXPECT_EQ(hero_damp.turn_lock, 1);
  control_record.turn_a = 0.0f;
  frame();
  EXPECT_EQ(hero_damp.turn_lock, 0) << "released with the key";
  hero_damp.turn_lock = 2;
  control_record.turn_a = -0.9f;
  frame();
  EXPECT_EQ(hero_damp.turn_lock, 0) << "a lock of 2 holds only a positive axis";
  // 7 matches neither direction, so the lock is dropped even though the axis is still held.
  hero_damp.turn_lock = 7;
  frame();
  EXPECT_EQ(hero_damp.turn_lock, 0);
}

TEST_F(HeroWalkTest, RunningIntoAWallWithdrawsTheRun) {
  hero_damp.pos = {9.0f, 5.0f, 0.0f};  // the wall is at x = 10
  // The first frame already wants to go to 9.5, past the 9.4 where the wall stops him, so the
  // later frames push against the wall.
  control_record.advance_a = 0.5f;
  control_record.advance_b = 2.0f;
  frame();
  frame();
  EXPECT_LT(hero_damp.pos.x, 10.0f - 0.6f + 1e-3f);
  frame();
  EXPECT_EQ(hero_request.req_state, DAMP_RUN);
  // The state is still named, but with priority 0 it cannot win in hero_apply_request, which needs
  // a priority above the current one.
  EXPECT_EQ(hero_request.req_prio, 0) << "no run shown against the wall";
}

TEST_F(HeroWalkTest, FireKeyStartsTheGunAndKeepsAirStates) {
  struct Case {
    const char* what;
    i32 request, prio, state_after, prio_after;
  };
  // Firing changes the request when standing or running. The running case keeps PRIO_RUN and only
  // swaps the state, while jumps and side steps keep theirs; the gun starts in all four.
  const Case cases[] = {
      {"standing", 0, 0, DAMP_SHOT, PRIO_SHOT},
      {"running", DAMP_RUN, PRIO_RUN, DAMP_RUN_FIRE, PRIO_RUN},
      {"jumping", DAMP_JUMP, PRIO_AIR, DAMP_JUMP, PRIO_AIR},
      {"side-stepping", DAMP_SIDE, PRIO_SIDE, DAMP_SIDE, PRIO_SIDE},
  };
  control_record.fire = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hero_damp.gun_on = 0;
    // The walk requests nothing here: the request comes from the case.
    hero_request = {c.request, c.prio, 0};
    // hero_walk is called directly because frame() would clear the request that the case has just
    // set.
    hero_walk();
    EXPECT_EQ(hero_request.req_state, c.state_after);
    EXPECT_EQ(hero_request.req_prio, c.prio_after);
    EXPECT_EQ(hero_damp.gun_on, 1);
  }
  control_record.fire = 0;
  frame();
  EXPECT_EQ(hero_damp.gun_on, 0);
  // A state of priority 8 holds the gun.
  control_record.fire = 1;
  // This is the priority of the current state, not of a request. It stops the gun from starting
  // although the key is down.
  hero_damp.state_prio = PRIO_ACTION;
  frame();
  EXPECT_EQ(hero_damp.gun_on, 0);
}

TEST_F(HeroWalkTest, SniperKeyTogglesTheViewOnlyStandingStill) {
  control_record.sniper = 1;
  hero_damp.speed_fwd = 0.0f;
  hero_damp.gun_on = 1;
  frame();
  EXPECT_EQ(SniperView, 1);
  EXPECT_EQ(hero_request.req_state, DAMP_SNIPER_IN);
  EXPECT_EQ(hero_request.req_prio, PRIO_ACTION);
  EXPECT_EQ(hero_damp.gun_on, 0);
  // The key stays pressed throughout the test, so the view is switched off by hand before each
  // further try.
  SniperView = 0;
  // Not on a conveyor belt.
  fan_pool_init();
  // Both faces are put into group 3, the number the belt is created with below; that link makes
  // the floor under the hero a conveyor.
  room_.faces_[0].flags = room_.faces_[1].flags = 3u << FACE_GROUP_SHIFT;
  const f32 east[3] = {1, 0, 0};
  ASSERT_NE(fan_create_directional(3, "BELT", 5.0f, east, 0, 0, &arena_), nullptr);
  frame();
  EXPECT_EQ(SniperView, 0);
  hero_damp.physics_on = 0;  // the fly mode may
  frame();
  EXPECT_EQ(SniperView, 1);
  // The fan pool is shared between tests, so it is emptied to keep this belt out of later ones.
  fan_pool_init();
}

TEST_F(HeroWalkTest, UseItemKeyOnTheGroundOrThrowingInTheAir) {
  struct Case {
    const char* what;
    i32 code, busy, state;
    bool on_ground;
    i32 request, inv_timer;
  };
  // On the ground, using an item shows as a DAMP_SPECIAL request. In a jump no state is requested
  // and the throw shows as an inv_timer of 60; in a fall neither happens. While busy, code 3 is
  // refused and code 8 is let through.
  const Case cases[] = {
      {"an item on the ground", 3, 0, DAMP_STILL, true, DAMP_SPECIAL, 0},
      {"the gatling is never used", 6, 0, DAMP_STILL, true, 0, 0},
      {"busy: only some kinds", 3, 1, DAMP_STILL, true, 0, 0},
      {"busy: the seal may", 8, 1, DAMP_STILL, true, DAMP_SPECIAL, 0},
      {"thrown in a jump", 3, 0, DAMP_JUMP, false, 0, 60},
      {"not while falling", 3, 0, DAMP_FALL, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    hero_damp.physics_on = 0;  // the ground stays as given
    hero_play.items[0] = {c.code, 1, 0, 0, 0, 0, 0, 0, 0};
    hero_play.item_count = 1;
    hero_play.item_selected = 0;
    hero_damp.busy_flag = c.busy;
    hero_damp.state = c.state;
    // The comma joins both assignments into one statement, so the if covers them both.
    if (!c.on_ground) hero_damp.ground_flags = 0, hero_damp.vz = -5.0f;
    control_record.item_use = 1;
    frame();
    EXPECT_EQ(hero_request.req_state, c.request);
    if (c.request) {
      EXPECT_EQ(hero_request.req_prio, PRIO_ACTION);
    }
    EXPECT_EQ(hero_play.inv_timer, c.inv_timer);
  }
  // The Bones tooth goes off when its held animation ends.
  Alien tooth{};
  // The last case is still in force here, falling with the use key held. The tooth is released all
  // the same, and no state is requested for it.
  tooth.anim_stop = 5;
  hero_damp.special_alien_2 = &tooth;
  frame();
  EXPECT_EQ(tooth.anim_stop, -1);
  EXPECT_EQ(hero_request.req_state, 0);
}

TEST_F(HeroWalkTest, LookingUpAndDownStandingOnly) {
  arena_.rest_pitch = 10.0f;
  control_record.look_up = 1;
  frame();
  EXPECT_FLOAT_EQ(hero_damp.look_pitch, -3.0f);
  EXPECT_EQ(hero_request.req_state, DAMP_LOOK);
  EXPECT_EQ(hero_request.req_prio, PRIO_ACTION);
  // At 3 a frame, forty more frames would reach -123, so the view must stop at its limit. That
  // limit depends on the arena's rest pitch: -60 - 10 = -70.
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_FLOAT_EQ(hero_damp.look_pitch, -70.0f) << "-60 - h";
  control_record.look_up = 0;
  frame();
  // The way back is timed rather than stepped: 200 a second over a frame of 1/30 s is 6.6667,
  // which gives -63.3333.
  EXPECT_NEAR(hero_damp.look_pitch, -70.0f + 200.0f / 30.0f, 1e-4f) << "returning";
  EXPECT_EQ(hero_request.req_state, DAMP_LOOK);

  hero_damp.look_pitch = 0.0f;
  control_record.look_down = 1;
  hero_damp.state_prio = PRIO_ACTION;  // a state of priority 8 other than looking
  frame();
  EXPECT_EQ(hero_damp.look_pitch, 0.0f);
  hero_damp.state_prio = PRIO_ACTION;
  // The priority is the same as in the refused try above, but now the state is the look itself, so
  // looking goes on and the pitch rises by 3.
  hero_damp.state = DAMP_LOOK;
  frame();
  EXPECT_FLOAT_EQ(hero_damp.look_pitch, 3.0f);
  hero_damp.state_prio = 0;
  hero_damp.vz = -1.0f;  // in the air
  // hero_look is called directly, so it sees the fall speed just set without the rest of the walk
  // running first. The key is still held, but the pitch must not move.
  hero_look();
  EXPECT_FLOAT_EQ(hero_damp.look_pitch, 3.0f);
}

}  // namespace
