// The special-weapon shots: firing, each kind's flight, homing, bouncing,
// hits and explosions, the aftermath and the saved form.
#include <gtest/gtest.h>

#include <cmath>

#include "alien/saves/alien_save.h"
#include "alien/alien_maths.h"
#include "alien/script/command_file.h"
#include "level/effects/blast.h"
#include "level/hero/bullet.h"
#include "level/hero/bullet_inset.h"
#include "render/projection.h"
#include "render/screen_buffer.h"
#include "level/traverse/camera.h"
#include "level/hero/weapon_fixture.h"
#include "mkdata/shape_sequence_writer.h"
#include "shell/bytes.h"
#include "shell/shell_state.h"
#include "shell/run/stereo_view.h"

namespace {

// Fixture for shots in flight. A test fires with `fire`, which returns the entry the shot took in
// `bullets`, then moves it with `step`, one level frame a call, and reads the entry after each
// step. The tables, arenas and hero state are globals shared by the tests, so `SetUp` puts back
// what firing changes and a test undoes by hand what else it alters.
class BulletTest : public WeaponTest {
 protected:
  void SetUp() override {
    WeaponTest::SetUp();
    bullets_clear();
    hero_play = HeroPlay{};
    hero_play.burst_left = 3;
    for (i32& a : hero_play.ammo) a = 5;
    hero_damp.heading = 0;
    // Any value but 0 would do here: firing sets the counter to 0, and a starting value of 999
    // makes that visible.
    hero_damp.shot_frames = 999;
    // The third bound is the height under which a shot ends. At -1000 no shot of these tests gets
    // there by chance; the one that needs the rule raises it to 0.
    C.bounds[2] = -1000;
    A.bounds[2] = -1000;
    // Each special kind takes its model from one of these entries, 2 to 5, so the tests can
    // compare a shot's type with the entry's address.
    std::strcpy(enemy_table.entries[2].name, "SW_HOME");
    std::strcpy(enemy_table.entries[3].name, "SW_SGREN");
    std::strcpy(enemy_table.entries[4].name, "SW_HGREN");
    std::strcpy(enemy_table.entries[5].name, "SW_LGREN");
  }
  // One level frame of the shot.
  static void step(Bullet& b) {
    // The count must rise before the update: a shot moves once for each frame count, so a second
    // update under the same count leaves it where it is.
    ++hero_damp.frame_count;
    bullet_update(b);
  }
  // Fires the kind from `at` along heading 0, pitch as given.
  Bullet& fire(i32 kind, const f32 at[3], f32 pitch = 0) {
    hero_play.weapon_kind = u8(kind);
    // Filled again for each call, so that a test may fire several shots and still find the burst
    // at 2 and the cooldown at 1. The ammunition is not refilled.
    hero_play.burst_left = 3;
    // A shot starts at the camera, so the camera is moved to `at` and given the pitch. It stays
    // there after the call.
    std::memcpy(camera_block.position, at, sizeof camera_block.position);
    camera_block.pitch = pitch;
    bullet_fire();
    // Finds the new shot by its kind and its exact starting x. With two unmoved shots of one kind
    // at the same x the earlier entry is returned, so tests that hold several shots use different
    // kinds.
    for (Bullet& b : bullets)
      if (b.state == BULLET_FLYING && b.kind == kind && b.life > 0 && b.pos[0] == at[0]) return b;
    ADD_FAILURE() << "no shot";
    // The failure is already recorded; returning entry 0 only keeps the reference valid while the
    // test runs on.
    return bullets[0];
  }
};

const f32 ORIGIN[3] = {0, 0, 0};

TEST_F(BulletTest, EachKindFiresWithItsOwnFlight) {
  struct Case {
    i32 kind;
    BulletBehaviour behaviour;
    i32 life;
    f32 speed, vz;
    AlienType* type;
    std::array<i32, 5> ammo;
  };
  // Pitch at firing is the camera's plus the look pitch, 20 + 10 = 30 degrees, positive downward.
  // The lobbed grenade splits its 150 by it: 150 x cos 30 = 129.9 forward and -150 x sin 30 = -75
  // upward.
  const f32 s30 = std::sin(f32(30 * DEG_TO_RAD)), c30 = std::cos(f32(30 * DEG_TO_RAD));
  const Case cases[] = {
      {WEAPON_PLAIN, bullet_fly_straight, 75, 1100, 0, &enemy_table.entries[1], {5, 5, 5, 5, 5}},
      {WEAPON_HOMING, bullet_fly_homing, 240, 400, 0, &enemy_table.entries[2], {4, 5, 5, 5, 5}},
      {WEAPON_GRENADE, bullet_fly_straight, 75, 1100, 0, &enemy_table.entries[3], {5, 4, 5, 5, 5}},
      {WEAPON_HOMING_GRENADE, bullet_fly_homing, 240, 400, 0, &enemy_table.entries[4], {5, 5, 4, 5, 5}},
      {WEAPON_LOBBED, bullet_fly_lobbed, 450, 150 * c30, -150 * s30, &enemy_table.entries[5], {5, 5, 5, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    bullets_clear();
    // Refilled for each kind, so the expected counts show the cost of a single shot: the plain
    // shot takes nothing, the others one from their own slot.
    for (i32& a : hero_play.ammo) a = 5;
    hero_damp.look_pitch = 10;
    const f32 at[3] = {1, 2, 3};
    Bullet& b = fire(c.kind, at, 20);
    EXPECT_EQ(b.behaviour, c.behaviour);
    EXPECT_EQ(b.life, c.life);
    EXPECT_FLOAT_EQ(b.speed, c.speed);
    EXPECT_NEAR(b.vz, c.vz, 1e-4f);
    EXPECT_EQ(b.type, c.type);
    EXPECT_FLOAT_EQ(b.pitch, 30.0f);
    EXPECT_FLOAT_EQ(b.cam_zoom, 2.0f);
    EXPECT_EQ(b.arena, &A);
    EXPECT_EQ(hero_play.ammo[0], c.ammo[0]);
    EXPECT_EQ(hero_play.ammo[3], c.ammo[3]);
    EXPECT_EQ(hero_play.burst_left, 2);
    EXPECT_FLOAT_EQ(hero_play.weapon_cooldown, 1.0f);
    EXPECT_EQ(hero_damp.shot_frames, 0);
    // Back to 0 so that the next kind's check sees the value its own shot sets, not the one left
    // here.
    hero_play.weapon_cooldown = 0;
  }
}

TEST_F(BulletTest, AFourthShotAndAnEmptyBurstAreHandledAsSaid) {
  hero_damp.sniper_shots = 0;
  fire(WEAPON_HOMING, ORIGIN);
  // With one shot left in the burst, the next one empties it and sets the long cooldown of 3
  // instead of 1.
  hero_play.burst_left = 1;
  hero_play.weapon_kind = WEAPON_HOMING;
  bullet_fire();
  EXPECT_EQ(hero_play.burst_left, 0);
  EXPECT_FLOAT_EQ(hero_play.weapon_cooldown, 3.0f) << "the burst is spent";
  // `bullet_fire` itself does not wait for the cooldown: this third shot leaves with the cooldown
  // still at 3 and takes the last of the three entries. The ammunition has gone 5, 4, 3, 2.
  bullet_fire();
  EXPECT_EQ(hero_damp.sniper_shots, 3);
  EXPECT_EQ(hero_play.ammo[0], 2);
  bullet_fire();
  EXPECT_EQ(hero_damp.sniper_shots, 3) << "all three entries are busy";
  EXPECT_EQ(hero_play.ammo[0], 2) << "no ammunition spent";
}

TEST_F(BulletTest, TheAirStrikeNeedsItsAimAndWorksOnceOnLateLevels) {
  hero_play.weapon_kind = WEAPON_STRIKE;
  // The strike needs an aim found beforehand. Without one the call must change nothing, so the
  // ammunition is the thing to watch.
  hero_damp.strike_aim_found = 0;
  bullet_fire();
  EXPECT_EQ(hero_play.ammo[4], 5) << "refused without a target";
  hero_damp.strike_aim_found = 1;
  // On this level the first strike sets `strike_used`, and the second call is then refused
  // although 4 are left and the aim still stands.
  shell.level_number = 4;
  bullet_fire();
  EXPECT_EQ(hero_play.ammo[4], 4);
  EXPECT_EQ(hero_play.strike_used, 1);
  bullet_fire();
  EXPECT_EQ(hero_play.ammo[4], 4) << "used up on this level";
  // A strike costs ammunition but takes no entry of the shot table, so none may be in use after
  // three calls.
  for (const Bullet& b : bullets) EXPECT_EQ(b.state, BULLET_FREE);
}

TEST_F(BulletTest, AStraightShotFliesAlongHeadingAndPitchAndStopsAtAWall) {
  // Heading 0, pitch 0: 1100 / 30 a frame along x; the wall at x = 20.
  const f32 at[3] = {-40, 0, 0};
  Bullet& b = fire(WEAPON_PLAIN, at);
  // One step is 1100 / 30 = 36.67, from -40 to -3.33, still short of the wall. The camera distance
  // has grown from 0 by 10 / 30, and the eye lies that far behind the shot.
  step(b);
  EXPECT_NEAR(b.pos[0], -40 + 1100.0f / 30, 1e-3f);
  EXPECT_NEAR(b.cam_dist, 10.0f / 30, 1e-5f);
  EXPECT_NEAR(b.cam_eye[0], b.pos[0] - b.cam_dist, 1e-4f);
  EXPECT_NEAR(b.spin, 24.0f, 1e-4f);
  EXPECT_EQ(b.life, 74);
  // From -3.33 this step would end at 33.33, so the wall at 20 lies within it. The flight ends
  // here, and the life drops to 0 at once instead of running out.
  step(b);  // crosses the wall
  EXPECT_EQ(b.state, BULLET_OVER);
  EXPECT_EQ(b.life, 0);
  EXPECT_EQ(b.linger, 30);
  // The aftermath lingers, then frees the entry.
  for (int i = 0; i < 29; ++i) step(b);
  EXPECT_EQ(b.state, BULLET_OVER);
  step(b);
  EXPECT_EQ(b.state, BULLET_FREE);
}

TEST_F(BulletTest, AGrenadeExplodesOneUnitBeforeTheWall) {
  const f32 at[3] = {0, 0, 0};
  // Placed 3 to the side so that the grenade passes without striking it. From the explosion at x =
  // 19 it is about 4.2 away (3 along x, 3 along y), so a loss of health can only come from the
  // blast.
  Alien& near = alien_at(A, 16, 3, 0);  // beside the grenade's line
  Bullet& b = fire(WEAPON_GRENADE, at);
  step(b);
  EXPECT_EQ(b.state, BULLET_EXPLODED);
  EXPECT_FLOAT_EQ(b.pos[0], 19.0f);
  EXPECT_EQ(b.life, 30);
  EXPECT_EQ(b.linger, 30);
  EXPECT_LT(near.health, 1000) << "the blast reached the alien";
}

TEST_F(BulletTest, AShotMovesOnceAFrameThoughBothArenasOfferIt) {
  // Starting at -60, one step ends at -23.33. A second move in the same frame would add another
  // 36.67 and fail the check below.
  const f32 at[3] = {-60, 0, 0};
  Bullet& b = fire(WEAPON_PLAIN, at);
  step(b);
  bullet_update(b);  // the neighbour's pass of the same frame
  EXPECT_NEAR(b.pos[0], -60 + 1100.0f / 30, 1e-3f);
}

TEST_F(BulletTest, DirectHitsHurtMarkAndKill) {
  hero_damp.current_arena = &C;
  struct Case {
    const char* what;
    i32 health;
    i32 left;
    i32 state;
  };
  // A plain shot takes 8: 100 - 8 = 92 survives, 5 - 8 = -3 dies. An indestructible alien keeps
  // its health yet still counts as struck, with the mark and the hit counter.
  const Case cases[] = {
      {"survives", 100, 92, BULLET_STRUCK},
      {"too strong to hurt", ALIEN_INDESTRUCTIBLE, ALIEN_INDESTRUCTIBLE, BULLET_STRUCK},
      {"killed", 5, -3, BULLET_KILLED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bullets_clear();
    // Cleared for each case, because every hit adds one, whether or not it hurts.
    hero_damp.sniper_hits = 0;
    Alien& a = alien_at(C, 10, 0, 0, c.health);
    Bullet& b = fire(WEAPON_PLAIN, ORIGIN);
    step(b);
    EXPECT_EQ(b.state, c.state);
    EXPECT_EQ(b.life, 30);
    EXPECT_EQ(b.linger, 45);
    EXPECT_FLOAT_EQ(b.cam_dist, 15.0f);
    EXPECT_EQ(hero_damp.sniper_hits, 1);
    if (c.state == BULLET_KILLED) {
      EXPECT_FALSE(a.alive);
      // A killed alien is judged by its alive flag alone. The rest, with the marks and the
      // freeing, is for those that survive.
      continue;
    }
    EXPECT_EQ(a.health, c.left);
    // The stored number is one above the part's index, so 2 stands for part 1.
    EXPECT_EQ(a.hit_part, 2) << "the nearer square is part 1";
    EXPECT_EQ(a.mark_part, 2);
    EXPECT_EQ(a.state_byte, WEAPON_PLAIN);
    EXPECT_FLOAT_EQ(a.mark_point[0], 9.0f) << "on the face the shot met";
    // Freed so that the next case finds only its own alien at x = 10.
    alien_free(&a);
  }
}

// The shot stops on the alien it meets: a wall that its step would have
// crossed behind the alien does not take the hit from it.
TEST_F(BulletTest, AnAlienBeforeAWallTakesTheShotThatWouldHaveReachedTheWall) {
  hero_damp.current_arena = &A;
  // The alien's near face lies at x = 14, the wall at 20, and the first step reaches 36.67, so
  // both fall within one step and the nearer must win.
  Alien& a = alien_at(A, 15, 0, 0);
  Bullet& b = fire(WEAPON_PLAIN, ORIGIN);
  step(b);
  EXPECT_EQ(b.state, BULLET_STRUCK);
  EXPECT_EQ(a.health, 1000 - 8);
  EXPECT_FLOAT_EQ(b.pos[0], 14.0f);
  EXPECT_FLOAT_EQ(a.mark_point[0], 14.0f);
}

TEST_F(BulletTest, AGrenadeThatStrikesAnAlienExplodesOnIt) {
  hero_damp.current_arena = &C;
  Alien& a = alien_at(C, 10, 0, 0, 1000);
  Bullet& b = fire(WEAPON_GRENADE, ORIGIN);
  step(b);
  EXPECT_EQ(b.state, BULLET_EXPLODED);
  // 1000 - 150 = 850 exactly: the alien the grenade strikes takes the full damage once, with
  // nothing added for the blast around it. The state is the explosion's, not that of a plain hit.
  EXPECT_EQ(a.health, 1000 - 150) << "struck: the full damage";
  EXPECT_EQ(a.hit_part, 2);
  EXPECT_EQ(a.state_byte, WEAPON_GRENADE);
  EXPECT_FLOAT_EQ(a.mark_point[0], b.pos[0]);
}

TEST_F(BulletTest, AShotBelowItsArenaEndsAtOnce) {
  hero_damp.current_arena = &C;
  C.bounds[2] = 0;
  const f32 at[3] = {0, 0, 1};
  // One step goes down 36.67 x sin 45 = 25.9, from z = 1 to about -24.9, under the bound of 0. The
  // bound alone ends the shot, without an alien or an explosion.
  Bullet& b = fire(WEAPON_PLAIN, at, 45);  // down at 45 degrees
  step(b);
  EXPECT_EQ(b.state, BULLET_OVER);
  EXPECT_EQ(b.linger, 30);
}

TEST_F(BulletTest, AHomingShotFliesStraightSevenFramesThenTurnsWithinItsRates) {
  hero_damp.current_arena = &C;
  Alien& target = alien_at(C, 0, 200, 50);
  // Firing takes the target from the hero's aim, so the aim has to be set before the shot; setting
  // it later would not be the same test.
  hero_damp.aim_found = 1;
  hero_damp.aim_alien = &target;
  Bullet& b = fire(WEAPON_HOMING, ORIGIN);
  EXPECT_EQ(b.target, &target);
  // In these seven frames the shot only flies ahead, 400 / 30 = 13.3 a frame, though the target
  // lies to its left and above.
  for (int i = 0; i < 7; ++i) step(b);
  EXPECT_EQ(b.heading, 0.0f);
  EXPECT_EQ(b.pitch, 0.0f);
  f32 heading = b.heading, pitch = b.pitch;
  for (int i = 0; i < 40 && b.state == BULLET_FLYING; ++i) {
    step(b);
    f32 turned = std::fabs(b.heading - heading);
    // Headings wrap at 360: a turn from 359 to 2 reads as 357 and is really 3. Without this the
    // check would fail when the shot passes 0.
    if (turned > 180) turned = 360 - turned;
    EXPECT_LE(turned, 270.0f / 30 + 1e-3f);
    EXPECT_LE(std::fabs(b.pitch - pitch), 120.0f / 30 + 1e-3f);
    heading = b.heading, pitch = b.pitch;
  }
  EXPECT_GT(b.heading, 45.0f) << "turned toward the target";
  EXPECT_LT(b.pitch, 0.0f) << "and up toward it";
  // A dead target turns it into a straight shot.
  target.alive = 0;
  // The shot may have reached its target within the 40 steps, and only one still flying can lose
  // its target.
  if (b.state == BULLET_FLYING) {
    step(b);
    EXPECT_EQ(b.target, nullptr);
  }
  // The flag was cleared by hand, without the usual end of an alien, so it is set again for the
  // clean-up to find.
  target.alive = 1;  // freed with the others
}

TEST_F(BulletTest, SteeringAcceleratesTheTurnAndNeverPassesTheError) {
  Bullet b{};
  b.heading = 350;
  // A point 100 away in the direction of 10 degrees, seen from the shot, which stands at the
  // origin.
  const f32 ahead_left[3] = {100 * std::cos(f32(10 * DEG_TO_RAD)), 100 * std::sin(f32(10 * DEG_TO_RAD)), 0};
  // 20 degrees to turn across 0: the rate grows by 540 / 30 = 18 a frame,
  // the heading by rate / 30.
  const f32 error = bullet_steer(b, ahead_left);
  EXPECT_NEAR(error, 20.0f, 1e-3f);
  EXPECT_NEAR(b.turn_rate, 18.0f, 1e-4f);
  EXPECT_NEAR(b.heading, 350.6f, 1e-3f);
  // At 270 a step could turn 270 / 30 = 9 degrees, but only 0.2 are left from 9.8 to 10, so the
  // turn is cut to that.
  b.turn_rate = 270;
  b.heading = 9.8f;
  bullet_steer(b, ahead_left);
  EXPECT_NEAR(b.heading, 10.0f, 1e-3f) << "stops on the error";
  // Now the target is 10 degrees the other way. The old rate of 100 is dropped rather than worn
  // down: 0 - 18 = -18, where subtracting from it would give 82.
  b.turn_rate = 100;
  b.heading = 20;
  bullet_steer(b, ahead_left);
  EXPECT_NEAR(b.turn_rate, -18.0f, 1e-4f) << "a rate the other way starts again from 0";
}

TEST_F(BulletTest, ALobbedGrenadeBouncesComesToRestAndExplodes) {
  TestGeometry floor;
  floor.plane({0, 0, 1}, 0, TestGeometry::quad({-500, -500, 0}, {500, -500, 0}, {500, 500, 0}, {-500, 500, 0}));
  C.block = floor.block();
  hero_damp.current_arena = &C;
  const f32 at[3] = {0, 0, 2};
  // At 80 degrees down the fall is 150 x sin 80 = 147.7, or 4.9 a frame, so from z = 2 the first
  // step already meets the floor.
  Bullet& b = fire(WEAPON_LOBBED, at, 80);  // steeply down
  const f32 falling = b.vz;
  ASSERT_LT(falling, -100.0f);
  step(b);
  EXPECT_GT(b.vz, 0.0f) << "bounced up";
  EXPECT_GE(b.pos[2], 0.0f);
  // Left to itself it settles, its fuse is cut to 15 frames, and it blows up.
  int frames = 0;
  while (b.state == BULLET_FLYING && frames < 600) step(b), ++frames;
  EXPECT_EQ(b.state, BULLET_EXPLODED);
  // The fuse is 450 frames and one was used by the step above, leaving 449. Fewer than that means
  // that coming to rest cut it short. The limit of 600 in the loop only keeps a failure from
  // running for ever.
  EXPECT_LT(frames, 449) << "before its full fuse ran out";
  // The floor is local to this test, so the arena must not keep its block.
  C.block = ArenaBlock{};
}

TEST_F(BulletTest, AScriptPutsALobbedGrenadeOnAPathThatEndsInItsBlast) {
  // A command file of 8 bytes, then a path along x: the point at time t is
  // (t, 0, 0) for t in 0..30.
  ByteWriter w;
  // These bytes put the path at offset 8, so the offset kept by the shot can be told from 0.
  w.zeros(8);
  w.u32_(4);
  for (int k = 0; k < 4; ++k) {
    w.i32_(10 * k);
    // Each key holds a point and then (10, 0, 0) twice. That equals the distance to the next key,
    // which keeps the motion even, one unit for each unit of time.
    for (f32 v : {10.0f * f32(k), 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f}) w.f32_(v);
  }
  command_file.image = w.out.data();
  command_file.size = u32(w.out.size());
  hero_damp.current_arena = &C;
  const f32 at[3] = {0, 0, 50};
  Bullet& b = fire(WEAPON_LOBBED, at);
  // The switch works on `current_bullet`, which no contact has set yet, so this call changes
  // nothing. The next two are refused for the wrong kind and for a pointer at the very end of the
  // file.
  bullet_switch_behaviour(w.out.data() + 8);
  EXPECT_EQ(b.behaviour, bullet_fly_lobbed) << "only the grenade whose contact runs the script";
  Bullet& other = fire(WEAPON_PLAIN, at);
  current_bullet = &other;
  bullet_switch_behaviour(w.out.data() + 8);
  EXPECT_EQ(other.behaviour, bullet_fly_straight) << "only a lobbed grenade";
  current_bullet = &b;
  bullet_switch_behaviour(w.out.data() + w.out.size());
  EXPECT_EQ(b.behaviour, bullet_fly_lobbed) << "a path outside the command file";
  bullet_switch_behaviour(w.out.data() + 8);
  current_bullet = nullptr;
  EXPECT_EQ(b.behaviour, bullet_follow_path);
  // `part_index` serves two uses: for a shot on a path it is the path's offset in the command
  // file, for a homing shot the number of the target's part.
  EXPECT_EQ(b.part_index, 8);
  EXPECT_EQ(b.bullet_flags & BULLET_ON_PATH, BULLET_ON_PATH);
  // The path replaces the shot's own place: after five steps x is 5 and z is 0, though the grenade
  // was fired at z = 50.
  for (int i = 0; i < 5; ++i) step(b);
  EXPECT_NEAR(b.pos[0], 5.0f, 1e-4f);
  EXPECT_NEAR(b.pos[2], 0.0f, 1e-4f);
  EXPECT_EQ(b.life, 98);
  while (b.state == BULLET_FLYING) step(b);
  EXPECT_EQ(b.state, BULLET_EXPLODED);
  EXPECT_NEAR(b.pos[0], 29.0f, 1e-4f) << "held at the last key's time less one";
  // The saved form keeps the path as its offset.
  std::array<u8, BULLET_PACKET_SIZE> packet{};
  // The grenade has exploded by now. The state is set back by hand so that the packet holds a shot
  // still on its path.
  b.state = BULLET_FLYING;
  bullet_packet_write(b, packet);
  Bullet back{};
  EXPECT_EQ(bullet_packet_read(packet, back), 1);
  EXPECT_EQ(back.behaviour, bullet_follow_path);
  EXPECT_EQ(back.part_index, 8);
  // The image points into the local writer's buffer, so it is cleared before the buffer goes.
  command_file.image = nullptr;
  command_file.size = 0;
}

TEST_F(BulletTest, TheSavedFormKeepsEveryFieldAndRefusesWhatNoShotHolds) {
  hero_damp.current_arena = &C;
  arena_table = {&A, 1};
  Alien& target = alien_at(A, 0, 50, 0);
  hero_damp.current_arena = &A;
  hero_damp.aim_found = 1;
  hero_damp.aim_alien = &target;
  Bullet& b = fire(WEAPON_HOMING, ORIGIN);
  b.target_part = &target.type->parts[1];
  b.part_index = 1;
  b.static_frame = 3;
  b.bullet_flags = 0;
  // The packet names its target by serial, so the serials must be given out before the shot is
  // written.
  alien_serials_assign();
  std::array<u8, BULLET_PACKET_SIZE> packet{};
  bullet_packet_write(b, packet);
  EXPECT_EQ(get_i32le(&packet[0]), BULLET_FLYING);
  EXPECT_EQ(get_i32le(&packet[24]), 0) << "arena A is entry 0 of the table";
  EXPECT_EQ(get_u32le(&packet[28]), 0u);
  EXPECT_EQ(get_i32le(&packet[208]), WEAPON_HOMING);
  EXPECT_EQ(get_i32le(&packet[212]), 1);
  EXPECT_EQ(get_u32le(&packet[216]), target.save_serial);
  EXPECT_EQ(get_i32le(&packet[224]), 1);
  EXPECT_EQ(get_i32le(&packet[244]), 3);

  Bullet back{};
  ASSERT_EQ(bullet_packet_read(packet, back), 1);
  // Pointers are not stored but found again: the arena through the arena table, the target through
  // its serial, the part by its number and the type from the kind.
  EXPECT_EQ(back.behaviour, bullet_fly_homing);
  EXPECT_EQ(back.target, &target);
  EXPECT_EQ(back.target_part, &target.type->parts[1]);
  EXPECT_EQ(back.arena, &A);
  EXPECT_EQ(back.type, &enemy_table.entries[2]);
  EXPECT_EQ(std::memcmp(back.pos, b.pos, sizeof b.pos), 0);
  EXPECT_EQ(back.life, b.life);

  struct Bad {
    const char* what;
    size_t at;
    i32 value;
  };
  // Each case spoils one field: the arena once as an entry beyond the table's only one and once as
  // an offset that falls inside an entry, the target as a serial no alien here has.
  const Bad bad[] = {{"kind", 208, 5}, {"state", 0, 6}, {"arena", 24, 7 * 1126}, {"arena offset", 24, 13},
                     {"target", 216, 999}, {"noise frame", 244, -1}};
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.what);
    auto broken = packet;
    put_u32le(&broken[c.at], u32(c.value));
    Bullet out{};
    // A state no shot has, to show that a refused packet leaves the entry free and not as it was.
    out.state = 9;
    EXPECT_EQ(bullet_packet_read(broken, out), 0);
    EXPECT_EQ(out.state, BULLET_FREE);
  }
  // An unknown behaviour code is the straight flight; a dead target is none.
  auto odd = packet;
  put_u32le(&odd[212], 77);
  ASSERT_EQ(bullet_packet_read(odd, back), 1);
  EXPECT_EQ(back.behaviour, bullet_fly_straight);
  // A shot on a path this level does not hold loads, and its flight ends at
  // its next step.
  auto lost = packet;
  put_u32le(&lost[212], 3);
  // Code 3 is the path flight, whose part number is read as an offset; this one lies far outside
  // the command file. The packet is still accepted, and the flight function ends the life when it
  // finds no path.
  put_u32le(&lost[224], 0x7FFFFFF0);
  ASSERT_EQ(bullet_packet_read(lost, back), 1);
  EXPECT_EQ(back.behaviour, bullet_follow_path);
  bullet_follow_path(back);
  EXPECT_EQ(back.life, 0);
  // A dead target is written as serial 0, which means none. The flag is then set again for the
  // clean-up.
  target.alive = 0;
  bullet_packet_write(b, packet);
  EXPECT_EQ(get_u32le(&packet[216]), 0u);
  target.alive = 1;
  arena_table = ArenaTable{};
}

}  // namespace

namespace {

// Adds the small windows that follow the shots. The screen starts filled with 9, so an untouched
// pixel can be told from one drawn black. The window state is reset on both sides of a test,
// because its noise and drawing function come from the test itself.
class BulletDrawTest : public BulletTest {
 protected:
  void SetUp() override {
    BulletTest::SetUp();
    bullet_insets_reset();
    std::memset(ScreenBuffer, 9, SCREEN_PIXELS);
  }
  void TearDown() override {
    bullet_insets_reset();
    BulletTest::TearDown();
  }
  // The arenas drawn into the windows, with the projector and flags seen.
  struct Drawn {
    Arena* arena;
    Projector projector;
    i32 inset_drawing;
    f32 eye_x;
    Vertex shot;  // the shot's position through the window's camera
  };
  // `record` is called as a plain function without the fixture, so its results go to a static
  // list. The list outlives a test, and `watched_shot` empties it.
  static std::vector<Drawn>& drawn() {
    static std::vector<Drawn> v;
    return v;
  }
  static void record(Arena& a) {
    Vertex v{};
    // Taken during the drawing, because the camera, projector and flag are put back before
    // `bullet_insets_draw` returns. It follows entry 0, so the watched shot has to be there.
    project_point(matrix_of(camera_block.camera_matrix), bullets[0].pos, v);
    drawn().push_back({&a, CurrentProjector, hero_damp.inset_drawing, camera_block.position[0], v});
  }
  // A plain shot fired from (5, 0, 0) at heading 30, its window's camera 8
  // behind it along its flight; the windows' drawings are recorded.
  Bullet& watched_shot() {
    bullet_insets.draw_arena = record;
    drawn().clear();
    const f32 at[3] = {5, 0, 0};
    hero_damp.heading = 30;
    Bullet& b = fire(WEAPON_PLAIN, at, 10);
    b.cam_dist = 8;
    // The eye follows from the distance, so after the distance is set by hand it must be worked
    // out again.
    bullet_eye_update(b);
    return b;
  }
};

TEST_F(BulletDrawTest, FinishedShotsFillTheirWindowsOrShowTheNoise) {
  // Noise frames: one pixel each, colours 30, 31, 32.
  const std::vector<u8> noise = mkdata::pixel_sequence(3, 30);
  bullet_insets.noise = noise;
  bullets[0].state = BULLET_OVER;
  bullets[1].state = BULLET_STRUCK;
  bullets[2].state = BULLET_EXPLODED;
  bullet_insets_draw(0);
  EXPECT_EQ(pixel(100, 40), 9) << "pass 0 draws only views";
  bullet_insets_draw(1);
  EXPECT_EQ(pixel(141, 44), 30) << "noise frame 0 at window 0's centre";
  EXPECT_EQ(pixel(72, 10), 9);
  EXPECT_EQ(pixel(228, 0), 60);
  EXPECT_EQ(pixel(367, 69), 60);
  EXPECT_EQ(pixel(368, 69), 9);
  EXPECT_EQ(pixel(384, 10), 244);
  EXPECT_EQ(pixel(523, 79), 244);
  EXPECT_EQ(bullets[0].static_frame, 1);
  // Nine draws in all, but the count stops at 5. That fits two draws for each of the three images:
  // 3 x 2 - 1 = 5, and 5 / 2 = 2 picks the last, colour 32.
  for (int i = 0; i < 8; ++i) bullet_insets_draw(1);
  EXPECT_EQ(bullets[0].static_frame, 5) << "held at the last frame";
  EXPECT_EQ(pixel(141, 44), 32);
  bullets[1] = Bullet{};
  bullet_insets_draw(1);
  EXPECT_EQ(pixel(300, 30), 0) << "a free entry's window is black";
}

TEST_F(BulletDrawTest, AFlyingShotsWindowDrawsBothArenasFromBehindIt) {
  Bullet& b = watched_shot();
  ASSERT_EQ(&b, &bullets[0]);
  // Moved away after firing, so that the check at the end shows the camera restored and not merely
  // left alone.
  camera_block.position[0] = 77;
  bullet_insets_draw(1);
  EXPECT_TRUE(drawn().empty());
  bullet_insets_draw(0);
  ASSERT_EQ(drawn().size(), 2u);
  EXPECT_EQ(drawn()[0].arena, &B) << "the neighbour first";
  EXPECT_EQ(drawn()[1].arena, &A);
  EXPECT_EQ(drawn()[1].projector, project_view2);
  EXPECT_EQ(drawn()[1].inset_drawing, 1);
  EXPECT_FLOAT_EQ(drawn()[1].eye_x, b.cam_eye[0]);
  // The shot lies straight ahead, 8 away, at the window's centre.
  EXPECT_NEAR(drawn()[1].shot.z, 8.0f, 1e-3f);
  EXPECT_NEAR(drawn()[1].shot.sx, 142.0f, 1e-2f);
  EXPECT_NEAR(drawn()[1].shot.sy, 45.0f, 1e-2f);
  EXPECT_EQ(camera_block.position[0], 77.0f) << "the camera is restored";
  EXPECT_EQ(hero_damp.inset_drawing, 0);
  EXPECT_EQ(hero_damp.current_arena, &A);
  EXPECT_EQ(CurrentProjector, project_view0);
}

TEST_F(BulletDrawTest, InTheStereoViewEachEyeSeesTheWindowFromItsOwnSideAndTheNoiseStepsOnce) {
  Bullet& b = watched_shot();
  stereo.view = 1;
  view_eye_spacing(0);
  for (const i32 eye : {-1, 1}) {
    stereo.eye = eye;
    bullet_insets_draw(0);
  }
  // Two eyes times two arenas. The neighbour comes first in each pass, so entries 1 and 3 are the
  // shot's own arena for the left and the right eye.
  ASSERT_EQ(drawn().size(), 4u);
  // A quarter unit to either side along the window's right axis (heading 30).
  const Drawn& left = drawn()[1];
  const Drawn& right = drawn()[3];
  // 0.5 is the sine of the heading, 30 degrees: a quarter unit along the right axis moves the eye
  // by 0.125 in x.
  EXPECT_NEAR(left.eye_x, b.cam_eye[0] - 0.25f * 0.5f, 1e-4f);
  EXPECT_NEAR(right.eye_x, b.cam_eye[0] + 0.25f * 0.5f, 1e-4f);
  EXPECT_NE(left.shot.sx, right.shot.sx);

  // The noise of a finished shot moves on in the first eye's pass only.
  const std::vector<u8> noise = mkdata::pixel_sequence(3, 30);
  bullet_insets.noise = noise;
  b.state = BULLET_OVER;
  b.life = 0;
  b.static_frame = 0;
  stereo.eye = -1;
  bullet_insets_draw(1);
  stereo.eye = 1;
  bullet_insets_draw(1);
  // Both eyes have drawn, yet the count rose by one; stepping in each pass would run the noise at
  // twice its speed.
  EXPECT_EQ(b.static_frame, 1);
  stereo = StereoState{};
}

TEST_F(BulletDrawTest, AShotsBoundsFollowItsModelOnTheScreen) {
  Bullet b{};
  b.state = BULLET_FLYING;
  b.kind = WEAPON_PLAIN;
  b.type = new_type("BULLET", true);
  b.pos[2] = 50;
  b.heading = 90;
  bullet_bounds(b);  // the first call places the matrix
  // The bounds are measured with the matrix already in place, so only the second call gives those
  // of this position and heading.
  bullet_bounds(b);
  // The squares turned by heading + 180 = 270: they lie along x at z 50.
  EXPECT_NEAR(b.bounds[2], 49.0f, 1e-4f);
  EXPECT_NEAR(b.bounds[5], 51.0f, 1e-4f);
  EXPECT_NEAR(b.depth_range[0], 49.0f, 1e-4f);
  EXPECT_NEAR(b.depth_range[1], 51.0f, 1e-4f);
  EXPECT_LE(b.screen_box[0], 300);
  EXPECT_GE(b.screen_box[2], 299);
  EXPECT_LE(b.screen_box[1], 180);
  EXPECT_GE(b.screen_box[3], 180);
  EXPECT_FLOAT_EQ(b.matrix[11], 50.0f);
  // This type was made for the test alone and belongs to no table, so it is freed here.
  alien_type_free(b.type);
}

}  // namespace
