// Alien motion in a hand-built room: steering on the ground and in the air,
// detours round a pillar, what stuck movers do, strafing runs, the step
// with drag, floors, bounces and falling out, gravity, and the other modes.
#include <algorithm>
#include <cmath>

#include "alien/motion/alien_motion.h"
#include "alien/motion/alien_move.h"
#include "alien/motion/alien_targeting.h"
#include "level/traverse/collision.h"
#include "level/effects/fan.h"
#include "level/level_samples.h"
#include "alien/motion/motion_fixture.h"
#include "shell/shell_state.h"
#include "alien/sound_fixture.h"

namespace {

// Checks alien motion by giving an alien a mode, speed, heading or goal and then running either
// single calls of alien_motion, alien_step and alien_gravity or whole frames, and reading back its
// position, velocity, flags and mode. Tests with walls build the room first, then load a script,
// then make their aliens. Except in the patrol test and the first formation test that script just
// ends its run, so the motion code alone moves the alien. The hero, the arenas and the shell are
// globals, so a test that lends them local data or changes a level setting puts them back before
// it returns.
constexpr u8 WALKER = AF0_GRAVITY | AF0_COLLIDE;

// The heading of 90 given to every mover points away from its target, so arriving takes a turn as
// well as a walk. From (10, 10) to (80, 20) the way lies at about 8 degrees, a turn of some 82;
// the second case lies at about 189, a turn of about 99.
TEST_F(MotionTest, GroundAndAirMoversSteerToTheirTargetAndStop) {
  build_room(false);
  load_level_script("nothing:\n    EndRun\n");
  struct Case {
    const char* what;
    u8 flags0;
    std::array<f32, 3> from, to;
  };
  const Case cases[] = {
      {"on the ground", WALKER, {10, 10, 0}, {80, 20, 0}},
      {"on the ground, target behind it", WALKER, {80, 80, 0}, {20, 70, 0}},
      {"in the air", AF0_COLLIDE, {10, 10, 10}, {80, 20, 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Alien& a = mover("CRATE", c.from, c.flags0);
    a.heading = 90.0f;
    move_to(a, MMODE_GOTO, c.to);
    // A frame is 1/30 second at the nominal rate, so the limit of 600 frames gives the mover 20
    // seconds to arrive.
    const int n = frames_until_still(a, 600);
    EXPECT_EQ(a.motion_mode, 0) << "arrived after " << n << " frames";
    EXPECT_LT(xy_distance(a, c.to), 5.0f);
    EXPECT_EQ(a.speed, 0.0f);
    EXPECT_EQ(a.motion_flags & MFLAG_STUCK, 0);
    // A walker's height is settled by gravity and the floor; the flyer has to climb from 10 to 25
    // by its own steering, so its height is part of having arrived.
    if (!(c.flags0 & AF0_GRAVITY)) {
      EXPECT_NEAR(a.pos[2], c.to[2], 3.0f);
    }
    alien_free(&a);
  }
}

// The heading of 180 points away from the goal in x, so reaching it shows that the flight does not
// follow the heading. The flags are 0, which leaves out gravity and collision, and the goal is met
// exactly instead of within the 5 units allowed to movers that steer.
TEST_F(MotionTest, AMoverThatCannotTurnFliesStraightOntoItsGoal) {
  build_room(false);
  load_level_script("nothing:\n    EndRun\n");
  Alien& a = mover("CRATE", {10, 10, 10}, 0);
  a.flags[2] |= AF2_NO_TURNING;
  a.heading = 180.0f;
  move_to(a, MMODE_GOTO, {30, 20, 15});
  frames_until_still(a, 600);
  EXPECT_EQ(a.motion_mode, 0);
  EXPECT_EQ(a.heading, 180.0f) << "it never turned";
  EXPECT_FLOAT_EQ(a.pos[0], 30.0f) << "it ends on the goal itself";
  EXPECT_FLOAT_EQ(a.pos[1], 20.0f);
}

// A walk straight through the pillar, whatever its heading, is planned
// round it, and a stuck walk finds a way beside it as well.
TEST_F(MotionTest, ADetourLeadsRoundAPillarInTheWayAtEveryHeading) {
  // move_target holds where the walk ends and move_goal the point walked to now, so a planned
  // detour shows as a difference between the two. The first walk runs along y 20, clear of the
  // pillar at 40 to 60, and both must agree.
  build_room(true);
  load_level_script("nothing:\n    EndRun\n");
  Alien& clear = mover("CRATE", {20, 20, 0}, WALKER);
  move_to(clear, MMODE_GOTO, {80, 20, 0});
  for (int k = 0; k < 3; ++k) EXPECT_EQ(clear.move_goal[k], clear.move_target[k]) << "a clear way needs no detour";
  alien_free(&clear);

  // The comparisons are strict, so an alien that just touches a face of the pillar counts as
  // outside it.
  const auto in_pillar = [](const f32 p[3]) { return p[0] > 40 && p[0] < 60 && p[1] > 40 && p[1] < 60; };
  for (f32 heading : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, 225.0f, 270.0f, 315.0f, 20.0f, 160.0f, 250.0f, 340.0f}) {
    SCOPED_TRACE(heading);
    f32 s, c;
    sin_cos(heading, s, c);
    // Both ends lie 32 from the centre (50, 50), well outside the pillar, whose corners are about
    // 14 from it. Heading 0 gives a walk from (18, 50) to (82, 50), heading 45 one from about (27,
    // 27) to (73, 73) across two corners.
    const std::array<f32, 3> from = {50 - 32 * c, 50 - 32 * s, 0}, to = {50 + 32 * c, 50 + 32 * s, 0};
    const f32 raised_from[3] = {from[0], from[1], 8}, raised_to[3] = {to[0], to[1], 8};
    // Proves that the straight way is blocked for this heading. Without it the checks that follow
    // would say nothing about going round an obstacle.
    ASSERT_TRUE(path_blocked(raised_from, raised_to, &arena(0)));

    Alien& a = mover("CRATE", from, WALKER);
    move_to(a, MMODE_GOTO, to);
    ASSERT_TRUE(a.move_goal[0] != to[0] || a.move_goal[1] != to[1]) << "a detour is planned";
    // A point outside the pillar is not enough, since a leg to it or from it could still cut a
    // corner; hence both legs are tested as well.
    EXPECT_FALSE(in_pillar(a.move_goal));
    EXPECT_FALSE(path_blocked(raised_from, a.move_goal, &arena(0)));
    EXPECT_FALSE(path_blocked(a.move_goal, raised_to, &arena(0)));

    // Puts the goal back onto the target, which wipes out the detour just planned, so that
    // detour_when_stuck has to find one by its own search.
    std::copy(to.begin(), to.end(), a.move_goal);
    detour_when_stuck(a);
    ASSERT_TRUE(a.move_goal[0] != to[0] || a.move_goal[1] != to[1]) << "a stuck walk finds a detour too";
    EXPECT_FALSE(path_blocked(raised_from, a.move_goal, &arena(0)));
    EXPECT_FALSE(path_blocked(a.move_goal, raised_to, &arena(0)));

    // Plans the walk anew, because the goal was altered by hand above. The pillar is then checked
    // after each frame, since the end position alone would not show a walk through it.
    move_to(a, MMODE_GOTO, to);
    int n = 0;
    for (; a.motion_mode != 0 && n < 900; ++n) {
      frames(1);
      ASSERT_FALSE(in_pillar(a.pos)) << "frame " << n;
    }
    EXPECT_EQ(a.motion_mode, 0);
    EXPECT_LT(xy_distance(a, to), 5.0f) << "round the pillar to the target in " << n << " frames";
    alien_free(&a);
  }
}

// A block lower than the detour lines is not seen by them: the walker runs
// into it, stays on the floor outside it and gives up short of the target.
TEST_F(MotionTest, AWalkerStopsAtABlockTooLowForItsDetourLines) {
  // The block is 4 high and the path checks in the pillar test run at height 8. The walker
  // therefore meets this one by collision and not by planning.
  build_room(true, 4);
  load_level_script("nothing:\n    EndRun\n");
  for (f32 heading : {0.0f, 30.0f, 45.0f, 90.0f}) {
    SCOPED_TRACE(heading);
    f32 s, c;
    sin_cos(heading, s, c);
    const std::array<f32, 3> from = {50 - 32 * c, 50 - 32 * s, 0}, to = {50 + 32 * c, 50 + 32 * s, 0};
    Alien& a = mover("XG", from, WALKER);
    // At 40 a second the walker covers about 1.3 units a frame and is at full speed after 0.4
    // seconds. The 300 frames are 10 seconds, ample for a way of 64 units if nothing stood in it.
    a.top_speed = 40.0f;
    a.accel = a.decel = 100.0f;
    move_to(a, MMODE_GOTO, to);
    for (int n = 0; a.motion_mode != 0 && n < 300; ++n) {
      frames(1);
      ASSERT_FALSE(a.pos[0] > 40 && a.pos[0] < 60 && a.pos[1] > 40 && a.pos[1] < 60) << "inside the block, frame " << n;
      // Being pushed against the block must neither lift the walker onto it nor press it into the
      // floor.
      ASSERT_NEAR(a.pos[2], 0.0f, 0.01f) << "on the floor, frame " << n;
    }
    EXPECT_EQ(a.motion_mode, 0);
    // At heading 0 the target is (82, 50) and the near face of the block stands at x 40, so a
    // walker held there is more than 40 short.
    EXPECT_GT(xy_distance(a, to), 20.0f) << "stopped at the block";
    alien_free(&a);
  }
}

// The target at x 160 lies beyond the wall at x 100. Both the planning in move_to and the search
// of a stuck mover must leave the goal on the target when they find no way, not on some
// half-checked point.
TEST_F(MotionTest, NoDetourIsFoundThroughASolidWall) {
  build_room(false);
  load_level_script("nothing:\n    EndRun\n");
  Alien& a = mover("CRATE", {50, 50, 0}, WALKER);
  move_to(a, MMODE_GOTO, {160, 50, 0});
  EXPECT_EQ(a.move_goal[0], 160.0f) << "every candidate leg crosses a wall: the goal stays the target";
  a.motion_flags |= MFLAG_STUCK;
  detour_when_stuck(a);
  EXPECT_EQ(a.move_goal[0], 160.0f);
  EXPECT_EQ(a.move_goal[1], 50.0f);
}

// Each mover starts 10 from the wall at x 100, already facing a target 40 beyond it, so being
// stuck is certain and no turning is involved.
TEST_F(MotionTest, StuckMoversGiveUpDetourOrCrawlByTheirMode) {
  build_room(false);
  load_level_script("nothing:\n    EndRun\n");
  struct Case {
    const char* what;
    u8 mode;
    bool stops;
  };
  const Case cases[] = {
    {"roaming gives up", MMODE_ROAM, true},
    {"going to a point stops once its detours are spent", MMODE_GOTO, true},
    {"crawling goes on straight at the goal", MMODE_CRAWL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Alien& a = mover("CRATE", {90, 50, 0}, WALKER);
    a.heading = 0.0f;
    move_to(a, c.mode, {140, 50, 0});
    frames_until_still(a, 900);
    // Mode 0 ends the move in both branches, so the position tells the outcomes apart: a mover
    // that gave up is still below x 100, while the crawler has passed the wall and is within 5 of
    // x 140.
    if (c.stops) {
      EXPECT_EQ(a.motion_mode, 0);
      EXPECT_EQ(a.speed, 0.0f);
      EXPECT_LT(a.pos[0], 100.0f) << "still in the room";
    } else {
      EXPECT_EQ(a.motion_mode, 0) << "it crawled all the way";
      EXPECT_LT(xy_distance(a, {140, 50, 0}), 5.0f);
    }
    alien_free(&a);
  }
}

// The stuck flags are set by hand so that the first alien_motion call already meets a stuck event,
// without first walking to the wall. The two aliens stand 30 apart in y and so keep out of each
// other's way.
TEST_F(MotionTest, ARoamerStopsAtItsFirstStuckEventAGoerAfterTwoDetours) {
  build_room(false);
  load_level_script("nothing:\n    EndRun\n");
  Alien& roam = mover("CRATE", {95, 50, 0}, WALKER);
  Alien& go = mover("CRATE", {95, 20, 0}, WALKER);
  for (Alien* a : {&roam, &go}) {
    a->heading = 0.0f;
    a->speed = 10.0f;
    a->motion_flags = MFLAG_BLOCKED | MFLAG_STUCK;
  }
  move_to(roam, MMODE_ROAM, {140, 50, 0});
  move_to(go, MMODE_GOTO, {140, 20, 0});
  alien_motion(&roam);
  alien_motion(&go);
  EXPECT_EQ(roam.motion_mode, 0);
  EXPECT_EQ(go.motion_mode, MMODE_GOTO);
  // The count goes from 0 to 2 in the first call, while the mode stays. The second call finds the
  // detours spent and ends the move.
  EXPECT_EQ(go.stuck_count, 2) << "one detour search, counted twice";
  alien_motion(&go);
  EXPECT_EQ(go.motion_mode, 0) << "the second stuck event ends the move";
}

// The hero stands at (50, 90) and the alien at (50, 20) with the pillar between them. Of the four
// points only (50, 35) passes: the line to (20, 50) misses the pillar, (50, 5) is 85 from the hero
// against the alien's 70, and (50, 25) is 5 from the alien.
TEST_F(MotionTest, CoverIsAMovePointTheHeroCannotSeeRoamingAnyOnTheWayToHim) {
  build_room(true);
  load_level_script("nothing:\n    EndRun\n");
  std::vector<HotSpot> spots;
  for (std::array<f32, 3> p : {std::array<f32, 3>{50, 35, 0},  // behind the pillar from the hero
                               {20, 50, 0},                   // in his sight
                               {50, 5, 0},                    // farther from him than the alien
                               {50, 25, 0}}) {                // too near for cover
    HotSpot h{};
    h.type = 5;
    std::copy(p.begin(), p.end(), h.box);
    spots.push_back(h);
  }
  // A spot of another type must be passed over. Its box is zero, so picking it would show as a
  // target at y 0.
  HotSpot other{};
  other.type = 8;
  spots.push_back(other);
  // The arena borrows the vector's storage. Its pointer and count are cleared at the end of the
  // test, before the vector goes, so that nothing later follows them.
  arena(0).hot_spots = spots.data();
  arena(0).hot_spot_count = i32(spots.size());
  hero_at(50, 90, 0);

  Alien& a = spawn("CRATE", {50, 20, 0});
  // Leftovers of an earlier stuck move. Picking a point begins a new move, which has to start with
  // its count and stuck flag cleared, or it would be given up too soon.
  a.stuck_count = 2;
  a.motion_flags = MFLAG_STUCK;
  pick_cover_point(a);
  EXPECT_EQ(a.motion_mode, MMODE_GOTO);
  EXPECT_EQ(a.move_target[1], 35.0f);
  EXPECT_EQ(a.move_goal[1], 35.0f);
  EXPECT_EQ(a.stuck_count, 0);
  EXPECT_EQ(a.motion_flags & MFLAG_STUCK, 0);

  // The choice among the roam points is drawn at random, so it is repeated to give a wrong point a
  // chance to turn up.
  for (int n = 0; n < 20; ++n) {
    pick_roam_point(a);
    EXPECT_EQ(a.motion_mode, MMODE_ROAM);
    EXPECT_NE(a.move_target[1], 5.0f) << "never away from the hero";
  }
  hero_at(50, 21, 0);
  pick_cover_point(a);
  // The mode was still MMODE_ROAM from the loop above, so 0 shows that a failed pick ends the
  // current move instead of leaving it running.
  EXPECT_EQ(a.motion_mode, 0) << "with the hero at its side no point will do";
  arena(0).hot_spots = nullptr;
  arena(0).hot_spot_count = 0;
}

// A patrol: the script picks a patrol point whenever the alien stands, and
// the alien walks there (round a pillar in the way) and stops.
TEST_F(MotionTest, APatrollingAlienWalksFromPointToPoint) {
  build_room(true);
  // Init sets the speeds once and falls through into main, where SetResume marks the place the
  // later frames go on from. A new point is asked for while the alien stands, and each successful
  // pick adds 1 to own.0, read below as vars[0].
  load_level_script(
      "init: SetTopSpeed 30\n SetAccel 100\n SetDecel 100\n"
      "main: SetResume\n IfNoMotion gosub pick\n EndRun\n"
      "pick: IfPickPatrolPoint 0 gosub picked\n Return\n"
      "picked: AddVar own.0 1\n Return\n");
  // The sides of this square pass clear of the pillar, but both diagonals run through its centre
  // at (50, 50). Whether a leg needs a detour thus depends on the draw.
  const std::array<f32, 3> points[4] = {{15, 15, 0}, {85, 15, 0}, {85, 85, 0}, {15, 85, 0}};
  std::vector<HotSpot> spots;
  for (u32 k = 0; k < 4; ++k) {
    HotSpot h{};
    h.type = HOT_SPOT_PATROL;
    h.id = k;
    std::copy(points[k].begin(), points[k].end(), h.box);
    spots.push_back(h);
  }
  arena(0).hot_spots = spots.data();
  arena(0).hot_spot_count = i32(spots.size());
  hero_at(500, 500, 0);
  Alien& a = mover("XG", {15, 15, 0}, WALKER);
  // The script is started by hand at init; starting at main would leave the speed and acceleration
  // unset.
  a.resume = at("init");
  bool reached[4] = {};
  for (int i = 0; i < 900; ++i) {
    frames(1);
    if (a.motion_mode == MMODE_PATROL) {
      EXPECT_FALSE(a.pos[0] > 40 && a.pos[0] < 60 && a.pos[1] > 40 && a.pos[1] < 60) << "never in the pillar";
    }
    // The alien starts on the first point, so that one counts as reached from the first frame. As
    // the picks are random, three of the four points are asked for, not all.
    for (int k = 0; k < 4; ++k) reached[k] = reached[k] || xy_distance(a, points[k]) < 5.0f;
  }
  EXPECT_GE(a.vars[0], 4.0f) << "points picked";
  EXPECT_GE(std::count(reached, reached + 4, true), 3) << "points walked to";
  arena(0).hot_spots = nullptr;
  arena(0).hot_spot_count = 0;
}

TEST_F(MotionTest, AStrafingRunTurnsSpeedsUpAndClimbsTowardItsTarget) {
  // Speed here is in units a frame. The gain is 22.5 less the degrees off the target, times 1/6,
  // times 0.0444: straight on gives about 0.1667, and 10 degrees off gives 12.5 in place of 22.5,
  // about 0.0926. A heading too far off loses speed instead, from 1 to 0.95, and the range is held
  // between 1/3 and 7/3.
  load_level_script("nothing:\n    EndRun\n");
  hero_at(100, 0, 0);
  struct Case {
    const char* what;
    f32 heading, speed;
    f32 heading_after, speed_after;
  };
  const Case cases[] = {
      {"pointing at it: speeds up", 0.0f, 0.0f, 0.0f, 22.5f * 0.16666667f * 0.044444444f},
      {"at the cap", 0.0f, 2.3333333f, 0.0f, 2.3333333f},
      {"turned away: turns 6 degrees and slows", 90.0f, 1.0f, 84.0f, 0.95f},
      {"slowest", 270.0f, 0.33333334f, 276.0f, 0.33333334f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Alien& a = spawn("CRATE", {0, 0, 50});
    a.motion_mode = MMODE_STRAFE;
    a.heading = c.heading;
    a.speed = c.speed;
    alien_motion(&a);
    EXPECT_NEAR(a.heading, c.heading_after, 1e-4);
    EXPECT_NEAR(a.speed, c.speed_after, 1e-6);
    // The move uses the heading and speed as already changed in this call. The first case starts
    // at speed 0 and still covers 0.1667 in its first frame.
    EXPECT_NEAR(a.pos[0], c.speed_after * std::cos(c.heading_after / 57.29578f), 1e-4);
    EXPECT_NEAR(a.pos[2], 50.0f - c.speed_after * 0.25f, 1e-5) << "down toward 8 above the target";
    alien_free(&a);
  }
  // The target is 10 behind this alien. In the table above, 100 away, an alien pointing elsewhere
  // turns back; so close it keeps both heading and speed.
  Alien& past = spawn("CRATE", {90, 0, 50});
  past.motion_mode = MMODE_STRAFE;
  past.heading = 180.0f;
  past.speed = 1.0f;
  alien_motion(&past);
  EXPECT_EQ(past.heading, 180.0f) << "a near target behind it is flown past";
  EXPECT_EQ(past.speed, 1.0f);

  // Headings no play makes but a save may hold: the run goes on.
  for (f32 heading : {720.0f + 10.0f, 8.6e9f, 3.0e38f, INFINITY, NAN}) {
    SCOPED_TRACE(heading);
    Alien& odd = spawn("CRATE", {0, 0, 50});
    odd.motion_mode = MMODE_STRAFE;
    odd.heading = heading;
    odd.speed = 1.0f;
    alien_motion(&odd);
    // 730 wraps to 10 and has a known gain. For the other headings it is enough that alien_motion
    // returns.
    if (heading == 730.0f) {
      EXPECT_NEAR(odd.speed, 1.0f + 12.5f * 0.16666667f * 0.044444444f, 1e-6) << "10 degrees off: speeds up";
    }
    alien_free(&odd);
  }
}

// Drag is taken from the velocity before the move. With 64 a second squared, 10 falls by 64/30 to
// about 7.87, and the position then moves by 7.87/30, about 0.26.
TEST_F(MotionTest, TheStepTakesDragAndMovesFreelyWithoutCollision) {
  load_level_script("nothing:\n    EndRun\n");
  Alien& flyer = spawn("CRATE", {0, 0, 0});
  flyer.vel[0] = 10.0f;
  alien_step(&flyer);
  const f32 left = 10.0f - 64.0f / 30.0f;
  EXPECT_NEAR(flyer.vel[0], left, 1e-5);
  EXPECT_NEAR(flyer.pos[0], left / 30.0f, 1e-5);

  Alien& faller = spawn("CRATE", {0, 0, 0});
  faller.flags[0] |= AF0_GRAVITY;
  faller.vel[0] = 3.0f, faller.vel[1] = 4.0f, faller.vel[2] = -10.0f;
  faller.anim_motion[0] = 30.0f;
  alien_step(&faller);
  // Drag shortens the x and y velocity as one vector and keeps its direction. (3, 4) has length 5,
  // which falls to about 2.87, so both parts are scaled by about 0.573 and x becomes 1.72.
  const f32 k = (5.0f - 64.0f / 30.0f) / 5.0f;
  EXPECT_NEAR(faller.vel[0], 3.0f * k, 1e-5) << "drag on x and y only";
  // The gravity bit is set, yet the fall speed stays at -10: the pull comes from alien_gravity,
  // not from the step.
  EXPECT_NEAR(faller.vel[2], -10.0f, 1e-6);
  EXPECT_NEAR(faller.pos[0], (3.0f * k + 30.0f) / 30.0f, 1e-5) << "the steering is added for one frame";
  // The step uses up the steering, so a mode that wants to go on moving has to supply it again for
  // the next step.
  EXPECT_EQ(faller.anim_motion[0], 0.0f);

  Alien& limited = spawn("CRATE", {0, 0, 0});
  limited.limit_max[0] = limited.limit_max[1] = limited.limit_max[2] = 0.1f;
  // Unlimited, the step would end near x 1.93, that is 60 less drag, divided by 30.
  limited.vel[0] = 60.0f;
  alien_step(&limited);
  EXPECT_FLOAT_EQ(limited.pos[0], 0.1f) << "held in its limit box";
}

TEST_F(MotionTest, FloorsWallsAndBounces) {
  build_room(false);
  load_level_script("nothing:\n    EndRun\n");
  // At -30 a second the crate falls 1 unit in the frame and would end 0.5 below the floor, so this
  // one step has to find the contact.
  Alien& lander = mover("CRATE", {50, 20, 0.5f}, WALKER);
  lander.vel[2] = -30.0f;
  alien_step(&lander);
  EXPECT_TRUE(lander.motion_flags & MFLAG_ON_FLOOR);
  EXPECT_NE(lander.floor, nullptr);
  EXPECT_EQ(lander.vel[2], 0.0f);
  EXPECT_GE(lander.pos[2], -0.01f) << "stopped at the floor";

  // A bounce adds 1.8 times the incoming speed against it, which leaves 0.8 of that speed in the
  // opposite direction.
  Alien& ball = mover("CRATE", {50, 50, 0.5f}, WALKER);
  ball.flags[3] |= AF3_BOUNCES;
  ball.vel[2] = -30.0f;
  alien_step(&ball);
  EXPECT_TRUE(ball.motion_flags & MFLAG_ON_FLOOR);
  EXPECT_NEAR(ball.vel[2], 24.0f, 1e-3) << "-30 + 30 x 1.8";

  // The crate is 2 high, so its top is at 39 and the step would raise it by 3. It meets a face
  // overhead, which must not be taken for ground to stand on.
  Alien& rising = mover("CRATE", {50, 80, 37}, AF0_COLLIDE);
  rising.vel[2] = 90.0f;
  rising.drag = 0.0f;
  alien_step(&rising);
  EXPECT_EQ(rising.floor, nullptr) << "a ceiling is no floor";
  EXPECT_FALSE(rising.motion_flags & MFLAG_ON_FLOOR);

  // The crate's side is at x 98 and the step is 4 long, enough to cross the wall at 100. Drag is 0
  // so that the speed after the bounce can be checked exactly.
  Alien& runner = mover("CRATE", {97, 20, 0}, AF0_COLLIDE);
  runner.flags[3] |= AF3_BOUNCES;
  runner.drag = 0.0f;
  runner.vel[0] = 120.0f;
  alien_step(&runner);
  EXPECT_TRUE(runner.motion_flags & MFLAG_BLOCKED);
  EXPECT_LT(runner.pos[0], 100.0f);
  EXPECT_NEAR(runner.vel[0], -96.0f, 1e-3) << "120 - 120 x 1.8 off the wall";
  alien_step(&runner);
  EXPECT_FALSE(runner.motion_flags & MFLAG_BLOCKED) << "the flags are the last step's";
}

// The first step starts without fall speed and stays at -199. The second moves 60/30 = 2 down to
// -201, past the limit. The record stays in the pool after the alien is freed, so its alive field
// can still be read.
TEST_F(MotionTest, AnAlienFarBelowItsArenaFallsOut) {
  build_room(false);
  load_level_script("nothing:\n    EndRun\n");
  Alien& a = spawn("CRATE", {50, 50, -199});
  a.drag = 0.0f;
  alien_step(&a);
  EXPECT_TRUE(a.alive) << "199 below is still in the world";
  a.vel[2] = -60.0f;
  alien_step(&a);
  EXPECT_FALSE(a.alive) << "more than 200 below: out, without a death script freed";
}

TEST_F(MotionTest, GravityPullsDownToAFastestFall) {
  load_level_script("nothing:\n    EndRun\n");
  Alien& a = spawn("CRATE", {0, 0, 0});
  alien_gravity(&a);
  EXPECT_EQ(a.vel[2], 0.0f) << "no gravity bit, no pull";
  a.flags[0] |= AF0_GRAVITY;
  alien_gravity(&a);
  EXPECT_NEAR(a.vel[2], -32.0f / 30.0f, 1e-6);
  // One more frame of pull would give about -220.57, which is cut to -220.
  a.vel[2] = -219.5f;
  alien_gravity(&a);
  EXPECT_EQ(a.vel[2], -220.0f);
}

// The velocity starts at 0 in z and gravity pulls it down, so a value above 0 means that the fan
// outweighed the pull within the same call. The second and third cases differ in the 0x4000 bit
// alone, and that bit keeps the full sideways speed where the object in flight keeps a tenth.
TEST_F(MotionTest, AFanLiftsFallersAndAlmostStopsBonesInFlight) {
  load_level_script("nothing:\n    EndRun\n");
  fan_pool_init();
  const f32 box[6] = {-10, -10, -10, 10, 10, 10};
  ASSERT_NE(fan_create_at("UP", &arena(0), 1, box, 0, 20.0f), nullptr);
  struct Case {
    const char* what;
    u32 flags;
    i32 kind;
    i32 level;
    f32 vx_after;
    bool lifted;
  };
  const Case cases[] = {
      {"a plain faller", AF0_GRAVITY, 0, 0, 10.0f, true},
      {"a Bones object in flight", AF0_GRAVITY | 0x1000, 1, 0, 1.0f, true},
      {"a deployed Bones object", AF0_GRAVITY | 0x5000, 1, 0, 10.0f, true},
      {"a thump in flight", AF0_GRAVITY | 0x1000, 4, 0, 10.0f, true},
      {"a roller on the first level", AF0_GRAVITY | AF0_ROLLING, 0, 1, 10.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shell.level_number = c.level;
    Alien& a = spawn("CRATE", {0, 0, 0});
    // The bits 0x1000 and 0x4000 do not fit the first flag byte, so the flags are set as one word.
    alien_set_flags_word(a, c.flags);
    a.behaviour.bones.special_kind = c.kind;
    a.vel[0] = 10.0f;
    alien_gravity(&a);
    EXPECT_FLOAT_EQ(a.vel[0], c.vx_after);
    EXPECT_EQ(a.vel[2] > 0.0f, c.lifted);
    alien_free(&a);
  }
  // The level number is a global read by other code too, so the last case's 1 must not stay
  // behind.
  shell.level_number = 0;
}

// The formation command gives each receiver its place beside the leader;
// the formation motion keeps it there while the leader flies and turns.
TEST_F(MotionTest, AFormationKeepsItsShapeRoundAFlyingTurningLeader) {
  load_level_script("main: CommandAliens 1 2 \"CRATE\"\n End\n");
  Alien& leader = spawn("XG", {20, 50, 10});
  leader.heading = 0.0f;
  leader.resume = at("main");
  std::vector<Alien*> wings;
  for (f32 y : {30.0f, 70.0f, 20.0f, 80.0f}) {
    Alien& w = spawn("CRATE", {10, y, 18});
    // The outer wings are almost 11 from a leader that turns 30 degrees a second, so they need up
    // to about 12 a second to keep their places. 30 leaves them room to catch up.
    w.top_speed = 30.0f;
    wings.push_back(&w);
  }
  // The leader flies at 6 a second and turns by 1 degree a frame.
  leader.motion_mode = MMODE_THRUST;
  leader.thrust_on = 1;
  leader.top_speed = 6.0f;
  leader.accel = 1000.0f;
  for (int i = 0; i < 240; ++i) {
    frames(1);
    leader.heading = std::fmod(leader.heading + 1.0f, 360.0f);
  }
  // At 6 a second and 30 degrees a second the leader flies a circle of radius about 11.5. After
  // 240 degrees it is about 20 from its start in a straight line, although its path is 48 long.
  EXPECT_GT(std::hypot(leader.pos[0] - 20.0f, leader.pos[1] - 50.0f), 15.0f) << "the leader went on";
  // The places by the command: across -5, +5, -10, +10 (newest first on
  // the chain), 4 ahead, 8 up; turned with the leader.
  const f32 across[4] = {10, -10, 5, -5};
  f32 s, c;
  sin_cos(leader.heading, s, c);
  for (size_t k = 0; k < wings.size(); ++k) {
    SCOPED_TRACE(k);
    const Alien& w = *wings[k];
    EXPECT_EQ(w.motion_mode, MMODE_FORMATION);
    // (c, s) points ahead of the leader and (s, -c) to its right. At the final heading of 240 the
    // first wing, 4 ahead and 10 to the right, belongs at about (-10.7, 1.5) from the leader.
    const f32 place[3] = {leader.pos[0] + 4.0f * c + across[k] * s, leader.pos[1] + 4.0f * s - across[k] * c,
                          leader.pos[2] + 8.0f};
    // The leader is turned once more after the last frame's motion, so a wing stands where a
    // heading 1 degree less puts it. At almost 11 from the leader that is about 0.19, inside the
    // 0.5 allowed.
    EXPECT_NEAR(w.pos[0], place[0], 0.5f);
    EXPECT_NEAR(w.pos[1], place[1], 0.5f);
    EXPECT_NEAR(w.pos[2], place[2], 0.5f);
  }
}

// Runs the remaining modes one after another with one alien for each. The leader also serves as
// the carrier of the rider later on, so its heading and alive field are put back after the
// formation checks.
TEST_F(MotionTest, FormationShotRideThrustSettleAndAlert) {
  load_level_script("nothing:\n    EndRun\n");
  Alien& leader = spawn("CRATE", {50, 50, 0});
  leader.heading = 90.0f;
  Alien& wing = spawn("CRATE", {40, 40, 0});
  wing.follow = &leader;
  wing.motion_mode = MMODE_FORMATION;
  // In this mode move_goal is a place relative to the leader, its first value to the right. Facing
  // 90 the leader's right is +x, so 50 + 10 gives the target x of 60.
  wing.move_goal[0] = 10.0f;  // the offset
  // 900 a second is 30 in a frame, more than the 22.4 from (40, 40) to (60, 50).
  wing.top_speed = 900.0f;
  alien_motion(&wing);
  EXPECT_NEAR(wing.move_target[0], 60.0f, 1e-4) << "the offset turned by the leader's heading";
  EXPECT_NEAR(wing.move_target[1], 50.0f, 1e-4);
  EXPECT_FLOAT_EQ(wing.pos[0], 60.0f) << "within one step it takes its place";
  // In its place the wing turns to the leader's heading the short way
  // round, 6 degrees a frame.
  const struct {
    f32 wing, leader, after;
  } turns[] = {{350, 5, 356}, {5, 350, 359}, {100, 90, 94}, {357, 2, 2}, {2, 359, 359}};
  for (const auto& t : turns) {
    SCOPED_TRACE(t.wing);
    leader.heading = t.leader;
    wing.heading = t.wing;
    // A gap below 6 is closed at once instead of being overshot: 357 to 2 is 5 degrees through 0
    // and ends on 2. From 350 to 5 the gap is 15, so one frame gives 356.
    alien_motion(&wing);
    EXPECT_NEAR(wing.heading, t.after, 1e-3);
  }
  leader.heading = 90.0f;
  leader.alive = 0;
  wing.follow = nullptr;
  alien_motion(&wing);
  EXPECT_EQ(wing.motion_mode, 0) << "no leader, no formation";
  leader.alive = 1;

  hero_damp.box[0] = 10, hero_damp.box[1] = -1, hero_damp.box[2] = 0;
  hero_damp.box[3] = 12, hero_damp.box[4] = 1, hero_damp.box[5] = 5;
  Alien& shot = spawn("CRATE", {0, 0, 2});
  shot.motion_mode = MMODE_SHOT;
  // 450 a second is 15 in a frame, so the shot jumps from x 0 to x 15, right over the hero's box
  // at 10 to 12. Widened by 1, the box ends at 13, the first point met when looking back from 15.
  shot.speed = 450.0f;
  shot.behaviour.flight.fly_time = 1.0f;
  alien_motion(&shot);
  EXPECT_TRUE(shot.motion_flags & MFLAG_TOUCHED_HERO) << "its way crossed the widened hero box";
  EXPECT_FLOAT_EQ(shot.pos[0], 13.0f) << "held where it met the box, tested from its new place back";
  // Less than the 1/30 second of a frame, so the next call uses it up.
  shot.behaviour.flight.fly_time = 0.01f;
  alien_motion(&shot);
  EXPECT_FALSE(shot.alive) << "its time used up, it dies where it is";

  Alien& rider = spawn("CRATE", {0, 0, 0});
  rider.attach_to = &leader;
  rider.motion_mode = MMODE_RIDE;
  leader.ref_world[2][0] = 5.0f;
  rider.attach_other_ref = 2;
  alien_motion(&rider);
  EXPECT_EQ(rider.pos[0], 5.0f);
  EXPECT_EQ(rider.heading, 90.0f);
  rider.attach_other_ref = 8;
  alien_motion(&rider);
  EXPECT_EQ(rider.motion_mode, 0) << "a reference point the carrier has not got ends the ride";

  Alien& pusher = spawn("CRATE", {0, 0, 0});
  pusher.motion_mode = MMODE_THRUST;
  pusher.thrust_on = 1;
  alien_motion(&pusher);
  // The mode changes the speed and hands it on as steering in anim_motion, which alien_step turns
  // into movement.
  EXPECT_NEAR(pusher.speed, 10.0f / 30.0f, 1e-6) << "accelerating";
  EXPECT_NEAR(pusher.anim_motion[0], pusher.speed, 1e-6);
  pusher.thrust_on = 0;
  pusher.speed = 0.2f;
  alien_motion(&pusher);
  EXPECT_EQ(pusher.speed, 0.0f);
  EXPECT_EQ(pusher.motion_mode, 0) << "braked to a stop";

  Alien& jumper = spawn("CRATE", {0, 0, 0});
  jumper.motion_mode = MMODE_SETTLE;
  jumper.behaviour.flight.fly_time = 0.1f;
  jumper.vel[0] = 5.0f;
  // Two frames are about 0.067 seconds, past half of the 0.1 second flight. The mode waits for
  // both conditions, the elapsed time and a floor under the alien.
  alien_motion(&jumper);
  alien_motion(&jumper);
  EXPECT_EQ(jumper.motion_mode, MMODE_SETTLE) << "half its flight passed, but no floor yet";
  jumper.floor = arena(0).block.faces;
  static const Face floor{};
  jumper.floor = &floor;
  alien_motion(&jumper);
  EXPECT_EQ(jumper.motion_mode, 0);
  EXPECT_EQ(jumper.vel[0], 0.0f);

  Alien& alarm = spawn("CRATE", {0, 0, 0});
  alarm.motion_mode = MMODE_ALERT;
  alien_motion(&alarm);
  EXPECT_EQ(hero_damp.alert_timer, 10);
  // Cleared so that a 10 after the next call could come from the alien in arena 1 alone.
  hero_damp.alert_timer = 0;
  Alien& far = spawn("CRATE", {0, 0, 0}, 0, 1);
  far.motion_mode = MMODE_ALERT;
  alien_motion(&far);
  EXPECT_EQ(hero_damp.alert_timer, 0) << "only in the hero's arena";
}

// The alert sounds on every 32nd level frame, counted by the hero's frame
// count, whatever the main loop's own count (which runs on alone through
// the air strike's frames).
TEST_F(MotionTest, TheAlertSoundsOnEvery32ndLevelFrame) {
  load_level_script("nothing:\n    EndRun\n");
  SoundOn sound;
  level_samples.alert = sound.load("ALERT");
  Alien& alarm = spawn("CRATE", {0, 0, 0});
  alarm.motion_mode = MMODE_ALERT;
  // The first two rows make the two counters disagree: 64 against 7 must sound and 65 against 0
  // must not. Code that went by the main loop's count would fail both.
  const struct {
    u32 level_frame, main_frame;
    int sounds;
  } cases[] = {{64, 7, 1}, {65, 0, 0}, {96, 96, 1}};
  for (const auto& c : cases) {
    // A sound from an earlier row may still be playing, so the change in the number is compared
    // and not the number itself.
    const int before = SoundOn::playing(level_samples.alert);
    hero_damp.frame_count = c.level_frame;
    shell.frame_count = c.main_frame;
    alien_motion(&alarm);
    EXPECT_EQ(SoundOn::playing(level_samples.alert) - before, c.sounds) << "level frame " << c.level_frame;
  }
  // The sample belongs to the local sound object, so the global must not keep pointing to it.
  level_samples.alert = nullptr;
}

TEST_F(MotionTest, AChainHangsFromItsLeaderAndLosesTheMembersAboveAGap) {
  load_level_script("nothing:\n    EndRun\n");
  Alien& leader = spawn("CRATE", {10, 20, 30});
  leader.heading = 0.0f;
  Alien* links[4];
  for (u16 k = 0; k < 4; ++k) {
    // The ID is the link's place in the chain, and all links follow the same leader instead of one
    // another. They are made before the first one moves, so that the gap at 3 is a real gap and
    // not a link still to come.
    links[k] = &spawn("CRATE", {0, 0, 0}, k == 3 ? 4 : k);  // places 0, 1, 2 and 4: a gap at 3
    links[k]->follow = &leader;
    links[k]->motion_mode = MMODE_CHAIN;
  }
  for (Alien* l : links) alien_motion(l);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(links[k]->motion_mode, MMODE_CHAIN) << k;
    // Each place is turned a quarter further than the one before it: 0, 90 and 180 degrees.
    EXPECT_FLOAT_EQ(links[k]->heading, 90.0f * f32(k)) << k;
    EXPECT_FLOAT_EQ(links[k]->pos[2], 30.0f) << "reference points at the origin: all hang at the leader";
  }
  EXPECT_EQ(links[3]->motion_mode, 0) << "above the gap";
  EXPECT_EQ(links[3]->follow, nullptr);
}

}  // namespace
