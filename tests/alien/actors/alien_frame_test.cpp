// The per-frame update of an arena's aliens: the order of an alien's frame,
// moving between arenas, carrying the hero, paths, doors, pendulums and
// rolling.
#include "alien/actors/alien_frame.h"

#include <cmath>

#include "alien/actors/overlay_directory.h"
#include "alien/special/alien_door.h"
#include "alien/motion/alien_path.h"
#include "alien/actors/alien_pool.h"
#include "alien/alive_fixture.h"
#include "alien/overlay_entry_fixture.h"
#include "render/matrix.h"

namespace {

// A path along x through keys every 10 time units at x = 0, 10, 20, 30 with
// tangents of one span, so the point at time t is (t, 0, 0).
mkdata::Bytes straight_path() {
  ByteWriter w;
  // The layout is a count followed by keys of 40 bytes each: a whole-number time, then nine floats
  // for the point and its two tangents. The offsets in the broken-path test are worked out from
  // this, so a change here must be carried over there.
  w.u32_(4);
  for (int k = 0; k < 4; ++k) {
    w.i32_(10 * k);
    for (f32 v : {10.0f * f32(k), 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f}) w.f32_(v);
  }
  return w.out;
}

class FrameTest : public AliveTest {
 protected:
  void SetUp() override {
    AliveTest::SetUp();
    load_level_script(R"(
counter:
    AddVar own.0 1
    EndRun
)");
    // Both are kept as offsets and become addresses through data_at at the moment of use, so they
    // stay right when a test appends more data to the image.
    path_ = append(straight_path());
    open_ = append({0, 0, 0, 0, 'O', 'P', 'E', 'N', 0});  // an ovl operand: its slot, then its name
  }
  void TearDown() override {
    overlay = OverlayState{};
    AliveTest::TearDown();
  }
  Alien& walker(f32 time = 0.0f) {
    Alien& a = spawn("XG");
    a.path = data_at(path_);
    a.path_time = time;
    // -1 means that the path has no stop.
    a.path_stop = -1;
    alien_path_place(a);
    // Without this the first frame would see a jump from the spawn point to the path and take it
    // for movement.
    a.prev_pos[0] = a.pos[0];
    return a;
  }
  u32 path_, open_;
};

TEST_F(FrameTest, PathPointsFollowTheCurveThroughTheKeys) {
  f32 p[3];
  // The last time, 35, lies past the final key at 30 and still gives x = 35: the last span is
  // carried on and the point is not held at its end.
  for (f32 t : {0.0f, 4.0f, 10.0f, 15.5f, 29.0f, 35.0f}) {
    ASSERT_EQ(path_point_at(data_at(path_), t, p), 1);
    EXPECT_NEAR(p[0], t, 1e-4) << t;
  }
  EXPECT_EQ(path_last_time(data_at(path_)), 30);
  // A path of one key, or one that runs past the file, has no points.
  ByteWriter one;
  // The one key is complete with its 40 bytes, so the path is refused because a single key spans
  // no time, not because data is missing.
  one.u32_(1);
  one.zeros(40);
  const u32 short_path = append(one.out);
  EXPECT_EQ(path_point_at(data_at(short_path), 0.0f, p), 0);
  ByteWriter past;
  // A thousand keys would need 40000 bytes, and none follow. The count has to be checked against
  // the end of the file before a key is read.
  past.u32_(1000);
  const u32 long_path = append(past.out);
  EXPECT_EQ(path_point_at(data_at(long_path), 0.0f, p), 0);
  // Nor one with a float that is no number: the alien lets go of it.
  for (size_t at : {size_t(4 + 40 + 8), size_t(4 + 3 * 40 + 36)}) {
    mkdata::Bytes broken = straight_path();
    // Offset 52 is the y of the second key and gets infinity, since 52 % 8 is 4; offset 160 is the
    // last float of the fourth key and gets NaN. The time asked for lies in the first span, so the
    // second case shows that the whole path is checked and not just the keys in use.
    put_f32le(broken.data() + at, at % 8 ? INFINITY : NAN);
    const u32 none = append(broken);
    EXPECT_EQ(path_point_at(data_at(none), 5.0f, p), 0) << at;
    Alien& a = walker(3.0f);
    a.path = data_at(none);
    alien_follow_path(a);
    EXPECT_EQ(a.path, nullptr) << at;
    // Letting go of the path leaves the alien where it last stood, with no partly computed
    // position.
    EXPECT_EQ(a.pos[0], 3.0f) << at;
  }
}

struct PathCase {
  const char* what;
  f32 start, speed;
  i16 stop;
  bool once;
  int frames;
  f32 time;
  bool following;
};

TEST_F(FrameTest, PathTimeLoopsEndsAndHolds) {
  // With the last key at 30, a loop is 29 long: 27.5 goes to 28.5, then 29.5 wraps to 0.5, and
  // backwards -0.5 becomes 28.5. A one-shot path is cut at 28 and dropped, so its third frame
  // changes nothing. Forward, 3.5 + 2 is cut to the stop at 5; backwards, 7.5 - 2 gives 5.5, whose
  // whole part is already 5, and it holds there uncut.
  const PathCase cases[] = {
      {"a looping path wraps at the last key's time minus 1", 27.5f, 1.0f, -1, false, 2, 0.5f, true},
      {"backwards it wraps below 0", 0.5f, -1.0f, -1, false, 1, 28.5f, true},
      {"a one-shot path ends at the last key's time minus 2", 26.5f, 1.0f, -1, true, 3, 28.0f, false},
      {"backwards a one-shot path ends at 0", 0.5f, -1.0f, -1, true, 1, 0.0f, false},
      {"the step never passes the stop", 3.5f, 2.0f, 5, false, 1, 5.0f, true},
      {"and following holds there", 3.5f, 2.0f, 5, false, 4, 5.0f, true},
      {"backwards it holds as soon as the whole time is the stop", 7.5f, -2.0f, 5, false, 3, 5.5f, true},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    Alien& a = walker(c.start);
    a.path_speed = c.speed;
    a.path_stop = c.stop;
    if (c.once) a.flags[1] |= AF1_PATH_ONCE;
    for (int i = 0; i < c.frames; ++i) alien_follow_path(a);
    EXPECT_NEAR(a.path_time, c.time, 1e-5);
    EXPECT_EQ(a.path != nullptr, c.following);
    EXPECT_NEAR(a.pos[0], c.time, 1e-4) << "placed at its time";
    alien_free(&a);
  }
}

TEST_F(FrameTest, APathStepsByTheFrameFactorAndTurnsTheAlien) {
  // A frame factor of 2 doubles each step, so two calls at speed 1 take the path time from 1 to 3
  // and then to 5.
  frame_time(2.0f);
  Alien& a = walker(1.0f);
  a.path_offset[2] = 3.0f;
  a.path_heading_offset = 90.0f;
  a.path_side = 2.0f;
  alien_follow_path(a);
  alien_follow_path(a);
  EXPECT_EQ(a.path_time, 5.0f);
  EXPECT_NEAR(a.pos[0], 5.0f, 1e-4);
  // The way leads along +x, so left of it is +y, and a side offset of 2 gives y = 2.
  EXPECT_NEAR(a.pos[1], 2.0f, 1e-4) << "to the left of the way";
  EXPECT_EQ(a.pos[2], 3.0f);
  EXPECT_NEAR(a.heading, 90.0f, 1e-4) << "along the way, turned by the offset";

  // Keeping z, the move goes into the animation motion instead.
  Alien& b = walker(1.0f);
  b.flags[3] |= AF3_PATH_KEEP_Z;
  // With turning switched off, the heading of the way, which is 0 here, is not written over the 45
  // set below.
  b.flags[2] |= AF2_NO_TURNING;
  b.pos[2] = 7.0f;
  b.heading = 45.0f;
  const f32 x = b.pos[0];
  alien_follow_path(b);
  EXPECT_EQ(b.pos[0], x);
  EXPECT_EQ(b.pos[2], 7.0f);
  // The step of 2 along x is divided by the frame's time and handed over as a speed, so the
  // position itself stays put until the motion is applied.
  EXPECT_NEAR(b.anim_motion[0], 2.0f / main_clock.frame_time, 1e-3);
  EXPECT_EQ(b.heading, 45.0f);
}

TEST_F(FrameTest, PacingSlowsAnAlienFarAheadOfTheHero) {
  // The alien is 100 ahead of the hero, well beyond the pacing distance of 10, so the slow speed
  // 0.5 becomes its goal.
  hero_at(-100, 0, 0, 0);
  Alien& a = walker(0.0f);
  a.flags[3] |= AF3_PACING;
  PacingBehaviour& p = a.behaviour.pacing;
  p.pace_distance = 10.0f, p.pace_slow = 0.5f, p.pace_mid = 1.0f, p.pace_fast = 2.0f;
  alien_follow_path(a);
  // One frame takes 1.5 / 30 * 0.5 = 0.025 off the speed, leaving 0.975: the speed glides to its
  // goal and does not jump.
  EXPECT_NEAR(a.path_speed, 1.0f - 1.5f / 30.0f * 0.5f, 1e-6);
  // At 0.025 a frame the goal is reached after about 20 frames, so most of these 100 check that
  // the speed stops exactly there.
  for (int i = 0; i < 100; ++i) alien_follow_path(a);
  EXPECT_EQ(a.path_speed, 0.5f) << "not past the goal";
}

TEST_F(FrameTest, AFrameMovesAnimatesAndRemembersWhereTheAlienWas) {
  frame_time(2.0f);
  Alien& a = walker(0.0f);
  a.resume = at("counter");
  // A role of 1 makes the frame pass record this alien as the tracked one, which is checked below.
  a.role = 1;
  aliens_frame(&arena(0));
  EXPECT_EQ(a.vars[0], 1.0f) << "its script ran";
  EXPECT_EQ(alien_pool.tracked_alien, &a);
  EXPECT_NEAR(a.pos[0], 2.0f, 1e-4);
  // The alien moved 2 in a frame that counts double, so its speed per nominal frame is 1.
  EXPECT_NEAR(a.move_vel[0], 1.0f, 1e-4) << "per nominal frame";
  // The old position is brought up to date at the end of the frame, after everything that compares
  // the two has run.
  EXPECT_EQ(a.prev_pos[0], a.pos[0]);
  EXPECT_EQ(a.prev_heading, a.heading);

  // A dead record on the chain is passed over.
  Alien& dead = spawn("XG");
  dead.resume = at("counter");
  dead.alive = 0;
  aliens_frame(&arena(0));
  EXPECT_EQ(dead.vars[0], 0.0f);
  dead.alive = 1;
}

TEST_F(FrameTest, AnAlienThatChangesArenaIsUpdatedInItsNewArenasPass) {
  Alien& stay = spawn("XG", {}, 0, 0, at("counter"));
  // This alien is spawned last and so heads the chain of arena 0. The pass must know the next
  // record before this one is moved: following its link afterwards would lead into the chain of
  // arena 1, and the other alien would miss its frame.
  Alien& go = spawn("XG", {}, 1, 0, at("counter"));
  go.arena_request = &arena(1);
  aliens_frame(&arena(0));
  EXPECT_EQ(stay.vars[0], 1.0f);
  EXPECT_EQ(go.vars[0], 0.0f) << "skipped for the rest of this pass";
  EXPECT_EQ(go.arena, &arena(1));
  EXPECT_EQ(arena(1).alien_chain, &go);
  EXPECT_EQ(arena(0).alien_chain, &stay);
  EXPECT_EQ(go.arena_request, nullptr);
  aliens_frame(&arena(1));
  EXPECT_EQ(go.vars[0], 1.0f);

  // A request for its own arena is dropped.
  stay.arena_request = &arena(0);
  aliens_frame(&arena(0));
  EXPECT_TRUE(logged("Alien has NOT changed arenas"));
  EXPECT_EQ(stay.arena_request, nullptr);
  // Dropping the request costs the alien nothing: its script still runs in the same pass.
  EXPECT_EQ(stay.vars[0], 2.0f);
}

TEST_F(FrameTest, ADoorTurnsRoundAndRemembersItsOldArena) {
  Alien& door = spawn("XG");
  door.flags[2] |= AF2_DOOR;
  door.heading = 270.0f;
  door.arena_request = &arena(2);
  ASSERT_EQ(alien_change_arena(door), 1);
  // Half a turn is added and wrapped into one circle: 270 + 180 = 450 becomes 90.
  EXPECT_EQ(door.heading, 90.0f);
  // The arena it left becomes its other side, so the door can later go back the same way.
  EXPECT_EQ(door.behaviour.door.other_arena, &arena(0));
  // An alien that is not on its arena's chain cannot move.
  Alien stray{};
  // This record is a local and was not put on any chain. The failed move still clears the request,
  // so it is not tried again every frame.
  stray.arena = &arena(0);
  stray.arena_request = &arena(1);
  EXPECT_EQ(alien_change_arena(stray), 0);
  EXPECT_TRUE(logged("Alien is not in linked list it should be in"));
  EXPECT_EQ(stray.arena_request, nullptr);
}

TEST_F(FrameTest, TheLiftTheHeroRidesCarriesHim) {
  hero_at(5, 5, 1, 10);
  Alien& lift = walker(0.0f);
  hero_damp.ride_alien = &lift;
  hero_damp.riding = 1;
  // Otherwise following the path would overwrite the heading, and with it the turn of 10 degrees
  // that the hero is to take over.
  lift.flags[2] |= AF2_NO_TURNING;
  lift.heading = 30.0f;
  lift.prev_heading = 20.0f;
  aliens_frame(&arena(0));
  // The lift moves by 1 along x and has turned by 10, and the hero gets both: x goes from 5 to 6
  // and his heading from 10 to 20. His y stays at 5, so the turn does not swing him round the
  // lift.
  EXPECT_NEAR(hero_damp.pos.x, 6.0f, 1e-4);
  EXPECT_EQ(hero_damp.pos.y, 5.0f);
  EXPECT_NEAR(hero_damp.heading, 20.0f, 1e-4);
  // Standing on it without riding, he is not carried.
  hero_damp.riding = 0;
  aliens_frame(&arena(0));
  // The lift moved on by another 1 while ride_alien still pointed at it, so being carried depends
  // on the riding flag as well.
  EXPECT_NEAR(hero_damp.pos.x, 6.0f, 1e-4);
}

struct DoorStep {
  f32 hero_distance;
  u8 state;
  u32 part_hidden;
  bool not_target;
};

TEST_F(FrameTest, ADoorOpensForTheHeroAndClosesBehindHim) {
  Alien& door = spawn("XG");
  door.flags[2] |= AF2_DOOR;
  DoorBehaviour& d = door.behaviour.door;
  d.door_radius = 20.0f;
  // The low byte holds one bit for the phase: 1 open, 2 opening, 4 closing, 8 closed. The 0x10 on
  // top of it in the table is the flag for showing the state and must survive each change.
  d.door_word = DOOR_CLOSED | DOOR_SHOWS_STATE | 0x100;  // a second state byte rides along
  d.lock_parts = 0b01;
  d.hc_parts = 0b10;
  d.other_arena = &arena(1);
  // Each row goes on from the state the row before it left, so their order matters. The door has
  // no animations yet, so opening and closing are over by the next update. The distances lie on
  // either side of the radius 20.
  const DoorStep steps[] = {
      {100, 0x18, 0b11, false},  // closed: both masks hide their parts
      {5, 0x12, 0b01, false},    // the hero comes: opening
      {5, 0x11, 0b01, true},     // the opening played out: open
      {100, 0x14, 0b01, false},  // he left: closing
      {100, 0x18, 0b11, false},  // closed again
  };
  int n = 0;
  for (const DoorStep& s : steps) {
    SCOPED_TRACE(n++);
    hero_at(s.hero_distance, 0, 0);
    alien_door_update(door);
    EXPECT_EQ(d.door_word & 0xFF, s.state);
    EXPECT_EQ(d.door_word >> 8, 1u);
    EXPECT_EQ(door.part_hidden, s.part_hidden);
    EXPECT_EQ((door.flags[0] & AF0_NOT_TARGET) != 0, s.not_target);
  }
  // Opening restarts the animation its operand names in the overlay entry
  // in use, as played from the start.
  mkdata::OverlayNamed named;
  named.anims = {{"OPEN", {1, 2, 3, 4}}};
  mkdata::Bytes entry;
  overlay_entry_use(entry, named);
  // The table left the door closed, so with an animation now named the same approach opens it
  // again. The operand starts with a 4-byte slot, and the name looked up in the overlay comes
  // after it.
  d.open_anim = data_at(open_);
  hero_at(5, 0, 0);
  door.flags[0] |= AF0_ANIM_LOOP;
  alien_door_update(door);
  ASSERT_NE(overlay_entry_find("OPEN"), nullptr);
  EXPECT_EQ(door.anim, overlay_entry_find("OPEN"));
  EXPECT_STREQ(door.anim_name, "OPEN");
  EXPECT_EQ(door.anim_frame, -1);
  EXPECT_EQ(door.anim_stop, -1);
  EXPECT_FALSE(door.flags[0] & AF0_ANIM_LOOP);
  // In the table a second update was enough to finish the opening; here it must not be, because an
  // animation is now running.
  alien_door_update(door);
  EXPECT_EQ(d.door_word & 0xFF, 0x12) << "still opening while its animation plays";
}

TEST_F(FrameTest, ALockedDoorShowsItsLockWhileClosed) {
  Alien& door = spawn("XG");
  door.flags[2] |= AF2_DOOR;
  DoorBehaviour& d = door.behaviour.door;
  d.door_word = DOOR_CLOSED | DOOR_LOCKED;
  d.lock_parts = 0b01;
  d.hc_parts = 0b10;
  hero_at(0, 0, 0);
  alien_door_update(door);
  EXPECT_EQ(d.door_word & 0xFF, DOOR_CLOSED | DOOR_LOCKED) << "a locked door does not open";
  // A closed, locked door shows the lock part in bit 0 and hides the other one.
  EXPECT_EQ(door.part_hidden, 0b10u);
  d.door_word |= 0x100;  // unlocked in its second state byte
  alien_door_update(door);
  // The lock bit in the low byte is still set, but the bit in the second byte outranks it, so the
  // lock part is hidden as well.
  EXPECT_EQ(door.part_hidden, 0b11u);
}

TEST_F(FrameTest, ADoorFollowsTheHerosArena) {
  Alien& door = spawn("XG", {}, 0, 1);
  door.flags[2] |= AF2_DOOR;
  door.behaviour.door.other_arena = &arena(0);
  door.behaviour.door.door_word = DOOR_CLOSED;
  hero_at(100, 0, 0);
  alien_door_update(door);
  // The door update only files the request; the move itself is made by the arena's frame pass.
  EXPECT_EQ(door.arena_request, &arena(0));
}

TEST_F(FrameTest, APendulumTurnsTowardTheHeroAtMost15DegreesASwing) {
  // The spawn point serves as the anchor, which is why the rope is measured from z = 10 below.
  Alien& p = spawn("XG", {0, 0, 10});
  p.flags[2] |= AF2_PENDULUM;
  PendulumBehaviour& b = p.behaviour.pendulum;
  b.rope_length = 5.0f;
  b.swing_gravity = 1.0f;
  p.pitch = 30.0f;
  hero_at(0, 100, 0);  // at heading 90 from the anchor
  f32 goal = 0.0f;
  int swings = 0;
  for (int i = 0; i < 2000; ++i) {
    // The turn goal changes once per swing at most, so a new value is what the test counts as a
    // swing.
    const f32 before = b.turn_goal;
    alien_pendulum_update(p);
    if (b.turn_goal != before) {
      ++swings;
      EXPECT_LE(b.turn_goal - goal, 15.0f + 1e-4f);
      goal = b.turn_goal;
    }
    const f32 dx = p.pos[0], dy = p.pos[1], dz = p.pos[2] - 10.0f;
    ASSERT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 5.0f, 1e-3) << "on its rope";
  }
  // Turning from 0 to 90 in steps of at most 15 takes 90 / 15 = 6 swings or more.
  EXPECT_GE(swings, 6);
  EXPECT_NEAR(p.heading, 90.0f, 1e-3) << "it came round to the hero";
  EXPECT_EQ(p.line_flag, 1);
  EXPECT_EQ(p.line_on, 1);
  // The rope is drawn from the hanging alien up to the anchor, so this end stays at z = 10 while
  // the other follows the alien.
  EXPECT_EQ(p.lines[0].line_to[2], 10.0f);
  EXPECT_EQ(p.lines[0].line_from[2], p.pos[2]);
}

TEST_F(FrameTest, ARollingAlienTurnsItsBallByTheDistanceRolled) {
  Alien& a = spawn("XG");
  RollingBehaviour& r = a.behaviour.rolling;
  // Elements 0, 4 and 8 form the diagonal, so the ball starts from the identity and the result is
  // the turn alone.
  for (int k = 0; k < 9; ++k) r.roll_rotation[k] = k % 4 == 0 ? 1.0f : 0.0f;
  a.pos[0] = f32(3.14159265358979 / 2);  // a quarter turn of a ball of radius 1 (0 counts as 1)
  // The distance is taken from the previous position, still 0 from the spawn. A length of pi / 2
  // on radius 1 is an angle of 90 degrees.
  alien_roll_update(a);
  Matrix33 quarter;
  matrix33_from_two_angles(0.0f, 90.0f, quarter);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(r.roll_rotation[k], quarter.m[k], 1e-5) << k;
  // Not moving, it does not turn.
  a.prev_pos[0] = a.pos[0];
  // The new turn is multiplied onto the rotation already stored, so an unmoved alien must leave
  // that rotation as it is and not reset it.
  alien_roll_update(a);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(r.roll_rotation[k], quarter.m[k], 1e-5) << k;
}

}  // namespace
