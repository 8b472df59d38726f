// Aliens whose arena leaves the view and comes back, and the fixed
// behaviours: dropped objects under their parachutes, the runaway
// "SW_H150", spinning pickups and the dropper.
#include "alien/special/alien_arena_move.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_pool.h"
#include "alien/special/special_behaviours.h"
#include "alien/motion/motion_fixture.h"
#include "shell/files/bank.h"
#include "alien/sound_fixture.h"

namespace {

using mkdata::AnimSource;
using mkdata::AnimTrackSource;

// Channels of the sample that are playing and not stopped.
int sounding(const SndSample* s) {
  // The playing channels form a ring that starts and ends at the block's own entry, so the walk
  // stops when it comes back there and an empty list gives 0.
  int n = 0;
  for (const SndChannel* c = sound_block.playing.next; c != &sound_block.playing; c = c->next)
    n += c->sample == s && !(c->flags & SND_STOPPED);
  return n;
}

// Fixture with a robot that has an animated arm, a parachute model and the runner's model, in a
// level whose script does nothing.
class SpecialTest : public MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    mkdata::CommandFileSource s;
    std::vector<mkdata::CmiEnemyType> types = standard_types();
    types.push_back({"ROBOT", model_data(boxes({box_part("ARM", {0, 0, 0}, {1, 1, 1}, 0)}))});
    types.push_back({"SW_CHUTE", model_data(boxes({box_part("CANOPY", {-2, -2, 3}, {2, 2, 4}, 0)}))});
    types.push_back({"SW_H150", model_data(boxes({box_part("APPLE", {-1, -1, 0}, {1, 1, 2}, 0)}))});
    s.enemy_types = types;
    s.script = "nothing:\n    EndRun\n";
    load_level(s);
    // Must follow load_level: the animation copies its base vertices from the loaded ROBOT type
    // and is appended to that level's data. What is kept is an offset, which data_at turns into a
    // pointer when a test needs it.
    anim_ = append(mkdata::anim_data(slide()));
  }
  void TearDown() override {
    bank_forget();
    MotionTest::TearDown();
  }
  // Four frames; the arm stands 1 further along x at every frame.
  AnimSource slide() {
    AnimSource a;
    a.rate = 1.0f;
    a.frames = 4;
    // Root motion of 5 on each frame, so that a reload which let it through would show in
    // anim_motion.
    a.root.assign(4, {5, 0, 0});
    AnimTrackSource arm;
    arm.part = "ARM";
    const AlienType& robot = enemy_table.entries[size_t(type_of("ROBOT"))];
    // The eight corners of the arm's box are its rest pose; each frame's matrix is applied to
    // these.
    for (i32 i = 0; i < 8; ++i) {
      const f32* v = robot.parts[0].vertices[i];
      arm.base.push_back({v[0], v[1], v[2]});
    }
    // Three rows of four numbers, with the shift last in each row: frame k moves the arm by k
    // along x and does not turn it.
    for (int k = 0; k < 4; ++k) arm.matrices.push_back({1, 0, 0, f32(k), 0, 1, 0, 0, 0, 0, 1, 0});
    a.tracks = {arm};
    return a;
  }
  u32 anim_ = 0;
};

TEST_F(SpecialTest, AnUnloadedAlienKeepsItsPlaceAndGetsAFreshCloneBack) {
  SoundOn sound;
  SndSample* hum = sound.load("HUM");
  Alien& robot = spawn("ROBOT", {5, 5, 0});
  // The position is 2.3 and the frame still -1. The reload has to work out frame 2 from the
  // position, which moves the arm's first vertex from x 0 to 2.
  robot.anim = data_at(anim_);
  robot.anim_frame = -1;
  robot.anim_pos = 2.3f;
  robot.anim_stop = ANIM_PLAYED_OUT;
  // The name is what the reload starts the sound from, since the unload stops the channel and
  // clears the pointer to it.
  robot.loop_sound = "HUM";
  SndPlayAt(&robot.sound, hum, 0x2000E, robot.pos, robot.pos, nullptr, 32767, 1.0f, 0);
  ASSERT_EQ(sounding(hum), 1);
  // A box made from its size and not from a type in the table. Its height of 6 is centred, so the
  // top bound is 3 once it has been rebuilt.
  Alien& box = *enemy_create(&arena(0), 0, 0, 0, 2, 4, 6, "BOXY", nullptr);
  Alien& blast = spawn("EXPLODE");
  alien_pool.tracked_alien = &robot;

  for (Alien* a : {&robot, &box, &blast}) alien_unload(a);
  EXPECT_EQ(alien_pool.tracked_alien, nullptr);
  EXPECT_EQ(sounding(hum), 0);
  EXPECT_EQ(robot.sound, nullptr);
  // Unloading takes away the type and not the alien. Code that walks the arena's aliens at this
  // point meets live ones with a null type.
  for (Alien* a : {&robot, &box, &blast}) {
    EXPECT_TRUE(a->alive);
    EXPECT_EQ(a->type, nullptr);
  }
  Alien& sharing = spawn("XG");
  // The alien got a clone of its own when it was spawned. It is freed first because the next line
  // overwrites the only pointer this test has to it.
  alien_type_free(sharing.type);
  sharing.type = &enemy_table.entries[1];
  alien_unload(&sharing);
  EXPECT_EQ(sharing.type, &enemy_table.entries[1]) << "a shared type stays";
  EXPECT_EQ(robot.anim_frame, -1);
  EXPECT_EQ(robot.anim_stop, -1) << "an animation played out plays again";
  EXPECT_EQ(living(arena(0)).size(), 4u) << "all keep their places";

  for (Alien* a : {&robot, &box, &blast}) alien_reload(a);
  const AlienType& entry = enemy_table.entries[size_t(type_of("ROBOT"))];
  ASSERT_NE(robot.type, nullptr);
  EXPECT_NE(robot.type, &entry) << "a clone of its own";
  EXPECT_FLOAT_EQ(robot.type->parts[0].vertices[0][0], 2.0f) << "posed at the frame it had reached";
  EXPECT_EQ(robot.anim_frame, 2);
  EXPECT_EQ(robot.anim_motion[0], 0.0f) << "no root motion while the pose is rebuilt";
  EXPECT_FALSE(robot.flags[3] & AF3_NO_ROOT_MOTION);
  EXPECT_EQ(sounding(hum), 1) << "its sound again";
  ASSERT_NE(robot.sound, nullptr);
  EXPECT_EQ(robot.sound->position, robot.pos) << "heard where the alien is, and wherever it goes";
  EXPECT_EQ(blast.type, &enemy_table.entries[0]);
  ASSERT_NE(box.type, nullptr);
  EXPECT_STREQ(box.type->name, "BOXY");
  EXPECT_FLOAT_EQ(box.type->parts[0].bounds[5], 3.0f) << "rebuilt at its size";
}

TEST_F(SpecialTest, BonesEffectsAndAliensKeepingTheirLastFrameDoNotSurviveAnUnload) {
  Alien& decoy = spawn("SW_DUMMY");
  decoy.flags[1] |= AF1_BONES;
  decoy.behaviour.bones.special_kind = 1;
  hero_damp.special_alien_1 = &decoy;
  Alien& tooth = spawn("SW_DUMMY");
  tooth.flags[1] |= AF1_BONES;
  tooth.behaviour.bones.special_kind = 2;
  hero_damp.special_alien_2 = &tooth;
  Alien& held = spawn("CRATE");
  held.flags[1] |= AF1_KEEP_LAST_FRAME;
  // Unlike the aliens above, these are freed by the unload. The hero's two pointers have to be
  // cleared along with them, or they would refer to freed records.
  for (Alien* a : {&decoy, &tooth, &held}) {
    alien_unload(a);
    EXPECT_FALSE(a->alive);
  }
  EXPECT_EQ(hero_damp.special_alien_1, nullptr);
  EXPECT_EQ(hero_damp.special_alien_2, nullptr);
}

TEST_F(SpecialTest, ADropFallsUnderAChuteThatFoldsAwayOnceItLands) {
  build_room(false);
  Alien& drop = mover("SW_DUMMY", {50, 50, 25}, AF0_GRAVITY | AF0_COLLIDE);
  drop.flags[2] |= AF2_PICKUP;
  // A reference to the pickup's own field, so that each later read sees the chute as it is then,
  // null included.
  Alien*& chute = drop.behaviour.pickup.chute;
  f32 fastest = 0.0f;
  int n = 0;
  // The limit of 600 frames is 20 seconds, and ends the loop if the drop does not land.
  while (!(drop.flags[2] & AF2_DROP_LANDED) && n++ < 600) {
    frames(1);
    if (!chute) {
      // Gravity adds 32 / 30, about 1.07, in one frame, so the fall can be past 15 by at most that
      // much before the chute is there.
      EXPECT_GE(drop.vel[2], -15.0f - 32.0f / 30.0f) << "no chute before the fall passes 15";
    }
    fastest = std::min(fastest, drop.vel[2]);
  }
  ASSERT_TRUE(drop.flags[2] & AF2_DROP_LANDED);
  EXPECT_GE(fastest, -15.0f) << "held at 15 a second under the chute";
  ASSERT_NE(chute, nullptr);
  EXPECT_EQ(chute->attach_to, &drop);
  EXPECT_EQ(chute->motion_mode, MMODE_RIDE);
  EXPECT_EQ(alien_flags_word(*chute), 0x820u);
  EXPECT_FLOAT_EQ(drop.height_offset, 1.5f);

  const f32 heading = drop.heading;
  frames(1);
  EXPECT_NEAR(chute->scale, 1.0f - 1.0f / 30.0f, 1e-5) << "the chute shrinks";
  EXPECT_NEAR(drop.heading, heading + 6.0f, 1e-4) << "a landed pickup spins";
  // At 1/30 a frame the chute needs 24 frames to go from 1 to 0.2, so 30 more are enough.
  frames(30);
  EXPECT_EQ(chute, nullptr) << "at 0.2 it is gone";

  Alien& other = mover("SW_DUMMY", {20, 20, 25}, AF0_GRAVITY | AF0_COLLIDE);
  other.flags[2] |= AF2_PICKUP;
  Alien*& other_chute = other.behaviour.pickup.chute;
  while (!other_chute && other.alive) frames(1);
  ASSERT_NE(other_chute, nullptr);
  // Kept in a separate pointer to compare with the next spawn. The pickup's own field goes on
  // holding the same address, which is the stale pointer this part is about.
  Alien* gone = other_chute;
  alien_free(gone);  // freed elsewhere (an unload, a recycle)
  // The freed record can be given out again after the reap. The crate then takes it, and the
  // pickup's old chute pointer refers to a crate.
  arena_reap_aliens(&arena(0));
  Alien& newcomer = spawn("CRATE", {0, 0, 0});
  EXPECT_EQ(&newcomer, gone) << "the record is handed out again";
  // Set by hand to reach the landed branch, the one that shrinks and frees the chute. It has to
  // notice that the record has changed hands.
  other.flags[2] |= AF2_DROP_LANDED;
  frames(1);
  EXPECT_EQ(other_chute, nullptr) << "the pickup forgets a chute that is not its own any more";
  EXPECT_TRUE(newcomer.alive) << "and leaves the record's new alien alone";
  EXPECT_EQ(newcomer.scale, 1.0f);
}

TEST_F(SpecialTest, TheRunnerFleesANearHeroAndIdlesOnceHeIsFarOff) {
  // The bytes are no real animations; the test tells the two records apart by their addresses.
  const mkdata::Bytes idle(64, 1), run(64, 2);
  const mkdata::Bytes payload = mkdata::bank_payload({{"H150_I", idle}, {"H150_R", run}});
  bank_use(payload, "TEST.BNI");
  Alien& h = spawn("SW_H150", {50, 50, 0});
  // Marked as landed, so that the calls below skip the fall and run what the object does on the
  // ground.
  h.flags[2] |= AF2_PICKUP | AF2_DROP_LANDED;
  h.height_offset = 1.5f;
  hero_at(50, 40, 0);
  // Standing with no look about to play, it notices nobody until chance
  // starts its idle (72 in 32768 a frame).
  int waited = 0;
  // A chance of 72 in 32768 is about 1 in 455 a step, so 30000 steps without an idle are
  // practically impossible.
  while (h.anim != bank_find("H150_I") && waited < 30000) {
    special_drop_behaviour(&h);
    ASSERT_NE(h.anim, bank_find("H150_R")) << "it waits for its idle";
    ++waited;
  }
  ASSERT_EQ(h.anim, bank_find("H150_I"));
  EXPECT_EQ(h.height_offset, 0.0f);
  special_drop_behaviour(&h);
  EXPECT_EQ(h.anim, bank_find("H150_R")) << "idling, it sees the hero within 20";
  EXPECT_TRUE(h.flags[0] & AF0_ANIM_LOOP);
  // The step above only changed the animation; the running itself begins with this one.
  special_drop_behaviour(&h);
  EXPECT_TRUE(h.flags[0] & AF0_GRAVITY);
  EXPECT_GT(h.anim_motion[0], 0.0f) << "runs away from the hero";
  // The hero stands at lower y, so the way away from him is heading 90. One step turns 270 / 30 =
  // 9 degrees toward it.
  EXPECT_NEAR(h.heading, 9.0f, 1e-4) << "turning 270 a second toward the way away from him";

  // He is noticed within 20 but given up only beyond about 31.6. The gap between the two keeps the
  // runner from switching back and forth at one distance.
  hero_at(50, 50 - 31.7f, 0);
  special_drop_behaviour(&h);
  EXPECT_EQ(h.anim, bank_find("H150_I")) << "more than about 31.6 away";
  EXPECT_FALSE(h.flags[0] & AF0_ANIM_LOOP);

  h.anim_stop = ANIM_PLAYED_OUT;  // its look about is over
  // Only 5 away and well within sight, so it must be the ended idle that keeps the runner from
  // noticing him.
  hero_at(50, 45, 0);
  special_drop_behaviour(&h);
  EXPECT_NE(h.anim, bank_find("H150_R")) << "a runner whose idle has ended does not notice him";
}

TEST_F(SpecialTest, TheDropperDriftsUntilItHurtsWhatItTouchesAndDiesAfterLanding) {
  Alien& d = spawn("CRATE", {0, 0, 20});
  d.flags[3] |= AF3_DROPPER;
  // The behaviour is given a pointer to this point, not its values, so the point has to outlast
  // the calls.
  static const f32 point[3] = {1, 40, 0};
  d.behaviour.dropper.special_stage = point;
  // Counts after the landing, not during the drift. At 1/30 a step, 0.05 leaves about 0.017 after
  // the first landed step and is used up in the second.
  d.behaviour.dropper.behaviour_timer = 0.05f;
  hero_at(500, 500, 0);
  dropper_behaviour(&d);
  // At 50 a second a step covers about 1.67 on each axis. The point is 1 away in x, so x stops
  // there, while y still has most of its 40 to go.
  EXPECT_FLOAT_EQ(d.pos[0], 1.0f) << "not past its point";
  EXPECT_FLOAT_EQ(d.pos[1], 50.0f / 30.0f);
  EXPECT_FALSE(d.flags[0] & AF0_INERT);

  // Placed where the first step left the dropper, and both are posed by hand because no frame is
  // run before the touch is tested.
  Alien& victim = spawn("XG", {1, 50.0f / 30.0f, 20});
  alien_pose(victim);
  alien_pose(d);
  dropper_behaviour(&d);
  EXPECT_TRUE(d.flags[0] & AF0_INERT) << "a hit makes it dying";
  EXPECT_FALSE(victim.alive) << "1000 points of damage";
  EXPECT_FLOAT_EQ(d.pos[1], 2.0f * 50.0f / 30.0f) << "drifting on in the frame of the hit";
  dropper_behaviour(&d);
  EXPECT_FLOAT_EQ(d.pos[1], 2.0f * 50.0f / 30.0f) << "dying, it falls straight";

  // Landing is set by hand, as nothing here moves the dropper down. The first step after it must
  // leave it alive and the second must free it.
  d.motion_flags |= MFLAG_ON_FLOOR;
  dropper_behaviour(&d);
  EXPECT_TRUE(d.alive);
  dropper_behaviour(&d);
  EXPECT_FALSE(d.alive) << "its time after landing is up";
}

}  // namespace
