// The Bones weapon effects: flight until they stop, deploying by kind, and
// the lasting effects of the decoy, the thump, the nuke, the held tooth and
// the overlay objects; the sweep against other aliens and bomb parts.
#include <vector>

#include "alien/special/special_behaviours.h"
#include "level/effects/segment.h"
#include "alien/motion/motion_fixture.h"
#include "shell/files/bank.h"

namespace {

// Fixture for tests that call bones_behaviour by hand. One call is one step of 1/30 second, so a
// rate given per second shows up divided by 30. No frames are run in between: a test sets the
// motion flags, counts and animation frames itself, and an object does not move on by its
// velocity.
class BonesTest : public MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    segment_pool_init();
    mkdata::CommandFileSource s;
    std::vector<mkdata::CmiEnemyType> types = standard_types();
    // Types the tests look up by name: an XE that the thump must spare, the model a deployed nuke
    // changes into, and a plane with numbered bombs. In PLANE the hull is part 0, so BOMB_0 is
    // part 1 and BOMB_1 is part 2; the masks checked further down depend on that order.
    types.push_back({"XE", model_data(boxes({box_part("EYE", {-1, -1, 0}, {1, 1, 2}, 0)}))});
    types.push_back({"SW_NUKE", model_data(boxes({box_part("CLOUD", {-3, -3, 0}, {3, 3, 6}, 0)}))});
    types.push_back({"PLANE", model_data(boxes({box_part("HULL", {-4, -1, 0}, {4, 1, 2}, 0),
                                                box_part("BOMB_0", {-1, -1, -1}, {0, 0, 0}, 0),
                                                box_part("BOMB_1", {0, 0, -1}, {1, 1, 0}, 0)}))});
    s.enemy_types = types;
    s.script = "nothing:\n    EndRun\n";
    load_level(s);
  }
  void TearDown() override {
    // A test may have put a bank of its own in use, built from bytes local to its body. It is
    // dropped here, before the base class tears down, so that no later test finds it. This also
    // runs after tests that set no bank.
    bank_forget();
    MotionTest::TearDown();
  }
  // A Bones object of the kind, in flight.
  Alien& thrown(i32 kind, std::array<f32, 3> at = {50, 50, 10}) {
    Alien& a = spawn("SW_DUMMY", at);
    a.flags[0] |= AF0_NO_BANKING;
    a.flags[1] |= AF1_BONES;
    a.behaviour.bones.special_kind = kind;
    // Enough steps of flight that the count does not run out before a test makes the object stop.
    a.behaviour.bones.special_count = 100;
    alien_pose(a);
    return a;
  }
  // Stands in for the motion code: marks the object as on the floor and runs the one step that
  // deploys it. Whatever a test checks right after this call is the result of that single step,
  // and the next call is the first one in the deployed state.
  static void lands(Alien& a) {
    a.motion_flags |= MFLAG_ON_FLOOR;
    bones_behaviour(&a);
  }
};

TEST_F(BonesTest, InFlightItGrowsKeepsTheHeroBusyAndDeploysWhenItStops) {
  Alien& decoy = thrown(BONES_DECOY);
  // Starting at half size makes the growth visible: one step in flight adds 0.1.
  decoy.scale = 0.5f;
  bones_behaviour(&decoy);
  EXPECT_NEAR(decoy.scale, 0.6f, 1e-6);
  EXPECT_EQ(hero_damp.busy_flag, 1);
  EXPECT_EQ(hero_damp.special_alien_1, &decoy) << "the scripts aim at the decoy";
  EXPECT_EQ(decoy.behaviour.bones.special_count, 99);
  EXPECT_FALSE(decoy.flags[1] & 0x40);

  // Heading 90 points along +y, so the creeping speed of 5 has to turn up in vel[1].
  decoy.heading = 90.0f;
  lands(decoy);
  EXPECT_TRUE(decoy.flags[1] & 0x40) << "deployed";
  EXPECT_EQ(decoy.behaviour.bones.special_count, 450);
  EXPECT_NEAR(decoy.vel[1], 5.0f, 1e-5) << "creeps along its heading";
  EXPECT_EQ(decoy.drag, 0.0f);
  EXPECT_TRUE(decoy.flags[0] & AF0_GRAVITY);
  EXPECT_EQ(decoy.motion_flags & MFLAG_ON_FLOOR, 0);

  // A count of 1 runs out in the next step. Freeing the decoy must also clear the hero's pointer
  // to it, or scripts would go on aiming at a freed record.
  decoy.behaviour.bones.special_count = 1;
  bones_behaviour(&decoy);
  EXPECT_EQ(hero_damp.special_alien_1, nullptr);
  EXPECT_FALSE(decoy.alive) << "its time is up";

  // The decoy left the flag set. It is cleared so that the bombs alone can set it again; each of
  // the three adds one to the count in its single step, and three is the first number above two.
  hero_damp.busy_flag = 0;
  for (int n = 1; n <= 3; ++n) bones_behaviour(&thrown(BONES_BOMB));
  EXPECT_EQ(hero_damp.special_kind5_count, 3);
  EXPECT_EQ(hero_damp.busy_flag, 1) << "busy once more than two bombs fly";

  Alien& thump = thrown(BONES_THUMP);
  // Blocked but not on the floor: for a thump this is not enough to count as stopped.
  thump.motion_flags |= MFLAG_BLOCKED;
  bones_behaviour(&thump);
  EXPECT_FALSE(thump.flags[1] & 0x40) << "a thump deploys only on the ground";
}

TEST_F(BonesTest, ABombBlowsUpWhereItLandsAndAnUnknownKindDoesNothing) {
  Alien& bomb = thrown(BONES_BOMB);
  lands(bomb);
  EXPECT_FALSE(bomb.alive);
  bool explosion = false;
  // The explosion uses entry 0 of the enemy table itself and not a clone, so comparing type
  // pointers is enough to recognise it.
  for (Alien* a : living(arena(0))) explosion = explosion || a->type == &enemy_table.entries[0];
  EXPECT_TRUE(explosion);

  // Kind 6 has no effect of its own. It is still marked as deployed, and after that its steps must
  // neither free it nor change its size.
  Alien& odd = thrown(6);
  lands(odd);
  ASSERT_TRUE(odd.alive);
  EXPECT_TRUE(odd.flags[1] & 0x40);
  // Read after the landing step, so that the comparison covers the deployed steps alone.
  const f32 scale = odd.scale;
  for (int n = 0; n < 10; ++n) bones_behaviour(&odd);
  EXPECT_TRUE(odd.alive);
  EXPECT_EQ(odd.scale, scale);
}

TEST_F(BonesTest, EachThumpShakesTheArenaAndHurtsWhatIsNotSpared) {
  // The record holds no real animation. The test needs a name to find and an address to compare,
  // and it sets anim_frame itself.
  const mkdata::Bytes payload = mkdata::bank_payload({{"SW_THUMP", mkdata::Bytes(64, 0)}});
  bank_use(payload, "TEST.BNI");
  Alien& thump = thrown(BONES_THUMP);
  lands(thump);
  ASSERT_EQ(thump.anim, bank_find("SW_THUMP"));  // its frames are driven by hand below
  // Grunt, tough and sentry each stand 10 away from the thump on the ground plan, so distance
  // cannot be why one is hurt and the others are not.
  Alien& grunt = spawn("XG", {60, 50, 0});
  grunt.motion_flags |= MFLAG_ON_FLOOR;
  Alien& tough = spawn("XG", {40, 50, 0});
  // An alien with this much health is left alone, so the number must come through the strike
  // unchanged.
  tough.health = 65000;
  Alien& sentry = spawn("XE", {50, 60, 0});
  const i32 sentry_health = sentry.health;
  hero_at(0, 50, 0);

  // The first strike is due at frame 28. Frame 27 shows that nothing happens early; special_stage
  // then counts the strikes made, and the grunt drops from 10 to 6.
  thump.anim_frame = 27;
  bones_behaviour(&thump);
  EXPECT_EQ(grunt.health, 10) << "not yet";
  thump.anim_frame = 28;
  bones_behaviour(&thump);
  EXPECT_EQ(thump.behaviour.bones.special_stage, 1);
  EXPECT_EQ(grunt.health, 6);
  EXPECT_NEAR(grunt.vel[2], 5.0f, 1e-6) << "grounded: thrown up";
  EXPECT_EQ(grunt.hit_part, 0xFF);
  EXPECT_EQ(grunt.state_byte, -3);
  EXPECT_EQ(tough.health, 65000);
  EXPECT_EQ(sentry.health, sentry_health) << "XE is spared";
  EXPECT_EQ(hero_damp.knock, 0.0f) << "the first thumps do not knock the hero";

  static const Face floor{};
  // Static because hero_damp keeps the address and may still hold it after the test body has
  // ended.
  hero_damp.floor_face = &floor;  // the hero stands on a face
  // One step for each of strikes two to four, by which time the grunt has to be dead. The hero now
  // stands on a face and is still not knocked, which shows that the number of the strike decides
  // and not the floor alone. Frame 77 brings the fifth.
  for (i32 frame : {54, 64, 71}) {
    thump.anim_frame = i16(frame);
    bones_behaviour(&thump);
  }
  EXPECT_FALSE(grunt.alive) << "worn down to 1 or below and killed";
  EXPECT_EQ(hero_damp.knock, 0.0f);
  thump.anim_frame = 77;
  bones_behaviour(&thump);
  EXPECT_EQ(hero_damp.knock, 5.0f) << "from the fifth on, a hero standing on a face is knocked";

  thump.anim_stop = ANIM_PLAYED_OUT;
  bones_behaviour(&thump);
  EXPECT_FALSE(thump.alive) << "the thump ends with its animation";
}

// The whirl lays a ribbon of its own model as it deploys and one more each
// time its count passes the next step of 15, spinning, until its 60 frames
// are up.
TEST_F(BonesTest, AWhirlSpinsAndLaysARibbonEveryFifteenFramesUntilItsTimeIsUp) {
  // Counts the live chunks that own a ribbon, over the whole pool. The whirl keeps no count of its
  // own that the test could read, so a ribbon laid is seen as this number going up.
  const auto ribbons = [] {
    int n = 0;
    for (const Chunk& c : chunk_state.pool) n += c.live && (c.flags & CHUNK_OWNS_RIBBON) ? 1 : 0;
    return n;
  };
  Alien& whirl = thrown(BONES_WHIRL);
  whirl.heading = 10.0f;
  lands(whirl);
  ASSERT_TRUE(whirl.flags[1] & 0x40);
  EXPECT_EQ(ribbons(), 1) << "the first ribbon as it deploys";
  EXPECT_EQ(whirl.behaviour.bones.special_count, 60);
  // Cleared so that the check below shows the deployed whirl setting it, and not the flight or the
  // landing.
  hero_damp.busy_flag = 0;
  bones_behaviour(&whirl);
  // 360 degrees over 30 steps is 12 a step, so 10 becomes 22.
  EXPECT_NEAR(whirl.heading, 22.0f, 1e-4) << "a full turn a second";
  EXPECT_EQ(hero_damp.busy_flag, 1);
  std::vector<int> laid_at;
  // Starts at 2 because the call above was step 1. After step n the count is 60 - n. The limit of
  // 70 ends the loop if the whirl should fail to go.
  for (int frame = 2; whirl.alive && frame <= 70; ++frame) {
    const int before = ribbons();
    bones_behaviour(&whirl);
    if (ribbons() > before) laid_at.push_back(frame);
    if (!whirl.alive) {
      EXPECT_EQ(frame, 60) << "gone when its count is up";
    }
  }
  // At step 15 the count is exactly 45 and nothing is laid; at step 16 it is 44, below the mark.
  // In the same way steps 31 and 46 bring it to 29 and 14.
  EXPECT_EQ(laid_at, (std::vector<int>{16, 31, 46}));
  EXPECT_FALSE(whirl.alive);
}

// Overlay objects: kind 8 lands (gravity on, its roll undone), becomes a
// pickup for its last 600 frames and then shrinks away; kind 9 counts down
// to 600 frames and stays. Held by the hero (flag bit 0x01) both are full
// size and no pickup.
TEST_F(BonesTest, OverlayObjectsLandBecomePickupsAndShrinkAwayOrStay) {
  for (i32 kind : {BONES_OVERLAY, BONES_OVERLAY2}) {
    SCOPED_TRACE(kind);
    Alien& o = thrown(kind);
    for (int n = 0; n < 3; ++n) bones_behaviour(&o);
    if (kind == BONES_OVERLAY) {
      // Three steps in flight at 1 degree each. The landing has to bring the roll back to 0.
      EXPECT_NEAR(o.roll, 3.0f, 1e-4) << "kind 8 rolls in flight";
    }
    // 603 lets the test watch the change at 600. The landing step leaves 602 and the next three
    // leave 601, 600 and 599. The step that begins at 600 makes the object a pickup; kind 9
    // becomes one too, but its count stays at 600.
    o.behaviour.bones.special_count = 603;
    lands(o);
    ASSERT_TRUE(o.flags[1] & 0x40);
    bones_behaviour(&o);
    EXPECT_TRUE(o.flag_word & 0x02) << "its landing started once";
    EXPECT_EQ(o.roll, 0.0f);
    EXPECT_EQ((o.flags[0] & (AF0_GRAVITY | AF0_COLLIDE)) != 0, kind == BONES_OVERLAY);
    EXPECT_EQ(o.behaviour.bones.special_count, 601);
    EXPECT_FALSE(o.flags[2] & AF2_PICKUP);
    bones_behaviour(&o);
    EXPECT_FALSE(o.flags[2] & AF2_PICKUP);
    bones_behaviour(&o);
    EXPECT_TRUE(o.flags[2] & AF2_PICKUP) << "a pickup for its last 600 frames";
    EXPECT_EQ(o.behaviour.bones.special_count, kind == BONES_OVERLAY ? 599 : 600) << "kind 9 stops at 600";

    o.flag_word |= 0x01;  // held
    // A wrong size on purpose, to show that being held sets it back to 1 in one step. The pickup
    // flag goes in the same step, and the count stands still.
    o.scale = 0.5f;
    const i32 count = o.behaviour.bones.special_count;
    bones_behaviour(&o);
    EXPECT_FALSE(o.flags[2] & AF2_PICKUP);
    EXPECT_EQ(o.scale, 1.0f);
    EXPECT_EQ(o.behaviour.bones.special_count, count) << "no count while held";
    o.flag_word &= ~0x01u;

    // Kind 8 uses one step to bring the count to 0 and then shrinks: 0.9 to the power 21 is about
    // 0.109 and to the power 22 about 0.098, so the 22nd shrinking step is the first below 0.1.
    // Kind 9 does not count down here and leaves the loop at its limit of 100.
    o.behaviour.bones.special_count = 1;
    int frames = 0;
    while (o.alive && frames < 100) bones_behaviour(&o), ++frames;
    if (kind == BONES_OVERLAY) {
      EXPECT_FALSE(o.alive) << "kind 8 shrinks away";
      EXPECT_EQ(frames, 1 + 22) << "0.9 a frame from full size to below 0.1";
    } else {
      EXPECT_TRUE(o.alive) << "kind 9 stays";
      EXPECT_EQ(o.behaviour.bones.special_count, 1);
      EXPECT_EQ(o.scale, 1.0f);
      // Kind 9 has not freed itself, so the test does it.
      alien_free(&o);
    }
  }
}

// The shell dives nose down in flight, passes through what the bomb's sweep
// ignores, and blows up like the bomb where it stops.
TEST_F(BonesTest, AShellDivesAndBlowsUpWhereItStops) {
  Alien& shell_ = thrown(BONES_SHELL);
  shell_.pitch = -80.0f;
  bones_behaviour(&shell_);
  EXPECT_NEAR(shell_.pitch, -81.5f, 1e-4) << "45 degrees a second";
  // Ten more steps of 1.5 would reach -96.5, so the result shows the stop at -90.
  for (int n = 0; n < 10; ++n) bones_behaviour(&shell_);
  EXPECT_EQ(shell_.pitch, -90.0f) << "straight down at most";
  EXPECT_FALSE(shell_.flags[1] & 0x40);

  // Placed after the flight steps and 2 away from the shell along x, inside the blast. Its health
  // is read before the landing so that the loss can be measured.
  Alien& grunt = spawn("XG", {52, 50, 0});
  const i32 health = grunt.health;
  lands(shell_);
  EXPECT_FALSE(shell_.alive);
  EXPECT_LT(grunt.health, health) << "the blast";
  bool explosion = false;
  for (Alien* a : living(arena(0))) explosion = explosion || a->type == &enemy_table.entries[0];
  EXPECT_TRUE(explosion);
}

TEST_F(BonesTest, TheNukeBecomesItsOwnTypeThenFreesTheDoorsNearIt) {
  Alien& nuke = thrown(BONES_NUKE);
  // Kept for comparing the pointer alone. Deploying replaces the type, so this one must not be
  // read through afterwards.
  AlienType* own = nuke.type;
  lands(nuke);
  ASSERT_TRUE(nuke.alive);
  EXPECT_NE(nuke.type, own);
  EXPECT_STREQ(nuke.type->name, "SW_NUKE");
  EXPECT_EQ(nuke.behaviour.bones.special_count, 900);
  EXPECT_EQ(hero_damp.flash_blast, 255);
  EXPECT_FALSE(nuke.flags[0] & (AF0_GRAVITY | AF0_COLLIDE));

  // The nuke is at 50, 50: this door is 10 away and the other 50, so one is within reach and one
  // is not.
  Alien& near = spawn("CRATE", {60, 50, 0});
  near.flags[2] |= AF2_DOOR;
  near.behaviour.door.door_word = 0x60 | 0x08;
  Alien& far = spawn("CRATE", {50, 0, 0});
  far.flags[2] |= AF2_DOOR;
  far.behaviour.door.door_word = 0x60;
  near.health = far.health = 30000;  // doors that the nuke's blast does not bring down
  bones_behaviour(&nuke);  // no animation in the bank: it has ended
  EXPECT_FALSE(nuke.alive);
  // 0x68 loses its 0x60 bits, keeps 0x08 and gains 0x80.
  EXPECT_EQ(near.behaviour.door.door_word, 0x88u) << "held bits cleared, freed bit set";
  EXPECT_EQ(far.behaviour.door.door_word, 0x60u);

  // Changes the name inside the loaded table, so that the lookup by name fails for the next nuke.
  // The first letter is put back at the end; the check in between is an EXPECT because a failed
  // ASSERT would return before that.
  char* name = enemy_table.entries[size_t(type_of("SW_NUKE"))].name;
  name[0] = 'Z';  // the table has no "SW_NUKE" now
  Alien& dud = thrown(BONES_NUKE);
  lands(dud);
  EXPECT_FALSE(dud.alive) << "without its type it is freed";
  name[0] = 'S';
}

TEST_F(BonesTest, AHeldToothShrinksTowardTheHeroAndGoes) {
  Alien& tooth = thrown(BONES_TOOTH, {10, 0, 0});
  tooth.flags[2] |= AF2_HELD;
  // The held tooth travels from start_pos toward the hero, so the start has to be set as well as
  // the position.
  tooth.start_pos[0] = 10;
  tooth.behaviour.bones.special_count = 6;
  hero_at(0, 0, 0);
  bones_behaviour(&tooth);
  // One step brings the scale to 0.4, and the tooth has covered the remaining 0.6 of its way: x
  // goes from 10 to 4, and z rises to 1.8 because it aims 3 above the hero's position. The heading
  // turns back by 12 degrees, from 0 round to 348.
  EXPECT_NEAR(tooth.scale, 0.4f, 1e-5);
  EXPECT_NEAR(tooth.pos[0], 10.0f - 0.6f * 10.0f, 1e-4);
  EXPECT_NEAR(tooth.pos[2], 0.6f * 3.0f, 1e-4);
  EXPECT_NEAR(tooth.heading, 348.0f, 1e-4);
  // With the call above this makes six steps, which uses up the count of 6.
  for (int n = 0; n < 5; ++n) bones_behaviour(&tooth);
  EXPECT_FALSE(tooth.alive);
}

TEST_F(BonesTest, TheSweepStopsAnObjectAtAnotherAlien) {
  Alien& target = spawn("XG", {50, 50, 0});
  // flags[3] is the top byte of the flag word, so bit 0x01 in it is the 0x1000000 that is passed
  // to the sweep as the needed bit.
  target.flags[3] |= 0x01;  // the need mask's bit
  alien_pose(target);
  Alien& ignored = spawn("XG", {50, 50, 0});
  ignored.flags[0] |= AF0_INERT;
  alien_pose(ignored);
  Alien& ball = thrown(BONES_DECOY, {30, 50, 1});
  // The sweep checks the way from prev_pos to pos. Both ends lie clear of the target at x 50, one
  // on each side, so testing the end position alone would miss it.
  ball.prev_pos[0] = 30, ball.prev_pos[1] = 50, ball.prev_pos[2] = 1;
  ball.pos[0] = 70;
  Alien* hit = nullptr;
  EXPECT_EQ(bones_sweep(&ball, &hit, 0x810, 0x1000000), 1);
  EXPECT_EQ(hit, &target);
  EXPECT_TRUE(ball.motion_flags & MFLAG_TOUCHED_ALIEN);
  EXPECT_LT(ball.pos[0], 50.0f) << "held before the body it met";

  target.flags[3] = 0;
  // The first sweep moved the ball back and set its flags, so both are put back before the same
  // path is swept again.
  ball.pos[0] = 70;
  ball.motion_flags = 0;
  EXPECT_EQ(bones_sweep(&ball, &hit, 0x810, 0x1000000), 0) << "only aliens with the needed bit";
  EXPECT_EQ(ball.pos[0], 70.0f);
}

TEST_F(BonesTest, BombPartsAreFoundByNumberAndHidden) {
  Alien& plane = spawn("PLANE", {0, 0, 10});
  alien_pose(plane);
  f32 centre[3];
  // Number 1 means the part named BOMB_1, which is part 2 of the model, hence bit 2 of the mask.
  // Its box has its centre at 0.5, 0.5, -0.5, and the plane stands at z 10, which gives 9.5.
  EXPECT_EQ(bomb_part_release(&plane, 1, centre), 1);
  EXPECT_EQ(plane.part_hidden, 0b100u);
  EXPECT_NEAR(centre[0], 0.5f, 1e-5);
  EXPECT_NEAR(centre[2], 9.5f, 1e-5);
  EXPECT_EQ(bomb_part_release(&plane, 2, nullptr), 0);
}

}  // namespace
