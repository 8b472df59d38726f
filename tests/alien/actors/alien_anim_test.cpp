// Alien animation: matrix and delta tracks frame by frame, root motion,
// reference points, holding, looping, playing out, the frame sound, the
// explosion's frames and sprite frames.
#include "alien/actors/alien_anim.h"

#include <cmath>

#include "alien/actors/alien_pool.h"
#include "alien/alive_fixture.h"
#include "render/material.h"
#include "shell/files/bank.h"
#include "alien/sound_fixture.h"

namespace {

using mkdata::AnimSource;
using mkdata::AnimTrackSource;

class AnimTest : public AliveTest {
 protected:
  void SetUp() override {
    AliveTest::SetUp();
    mkdata::CommandFileSource s;
    std::vector<mkdata::CmiEnemyType> types = standard_types();
    types.push_back({"ROBOT", model_data(boxes({box_part("ARM", {0, 0, 0}, {1, 1, 1}, 0),
                                                box_part("LEG", {0, 0, -2}, {1, 1, 0}, 0)}))});
    s.enemy_types = types;
    load_level(s);
    anim_ = append(mkdata::anim_data(walk()));
  }
  // Four frames: the arm moves 1 along x a frame (a matrix track), the leg
  // steps 1 along x at frame 1 and 2 up at frame 3 (a delta track of step
  // 0.5), the root moves 1 along x a frame, reference point 0 rises 1 a
  // frame.
  AnimSource walk() {
    AnimSource a;
    a.rate = 1.0f;
    a.frames = 4;
    a.root.assign(4, {1, 0, 0});
    const AlienType& robot = enemy_table.entries[size_t(type_of("ROBOT"))];
    AnimTrackSource arm, leg, stray;
    arm.part = "ARM";
    leg.part = "LEG";
    leg.step = 0.5f;
    stray.part = "NOPART";
    stray.step = 0.5f;
    for (i32 i = 0; i < 8; ++i) {
      const f32* v = robot.parts[0].vertices[i];
      arm.base.push_back({v[0], v[1], v[2]});
      const f32* w = robot.parts[1].vertices[i];
      leg.base.push_back({w[0], w[1], w[2]});
    }
    for (int k = 0; k < 4; ++k) arm.matrices.push_back({1, 0, 0, f32(k), 0, 1, 0, 0, 0, 0, 1, 0});
    leg.deltas = {{1, std::vector<std::array<i8, 3>>(8, {2, 0, 0})}, {3, std::vector<std::array<i8, 3>>(8, {0, 0, 4})}};
    a.tracks = {arm, leg, stray};
    a.refs = {{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}};
    return a;
  }
  Alien& robot() {
    Alien& a = spawn("ROBOT");
    start(a, data_at(anim_));
    return a;
  }
  static void start(Alien& a, const u8* anim) {
    a.anim = anim;
    a.anim_frame = -1;
    a.anim_pos = -1.0f;
    a.anim_stop = -1;
  }
  static f32 arm_x(const Alien& a) { return a.type->parts[0].vertices[0][0]; }
  static f32 leg_x(const Alien& a) { return a.type->parts[1].vertices[0][0]; }
  static f32 leg_z(const Alien& a) { return a.type->parts[1].vertices[0][2]; }
  u32 anim_;
};

struct AnimStep {
  i16 frame;
  f32 arm_x, leg_x, leg_z, ref_z, motion_x;
  i16 stop;
};

TEST_F(AnimTest, TracksRootAndReferencePointsFollowTheFrames) {
  Alien& a = robot();
  const AnimStep steps[] = {
      {0, 0, 0, -2, 0, 0, -1},      // frame 0: the base, no root motion
      {1, 1, 1, -2, 1, 30, -1},     // the root moves 1 in a 1/30 s frame
      {2, 2, 1, -2, 2, 60, -1},     // no delta record at frame 2: unchanged
      {3, 3, 1, 0, 3, 90, -256},    // the last frame: played out
      {3, 3, 1, 0, 3, 90, -256},    // and held there
  };
  int n = 0;
  for (const AnimStep& s : steps) {
    SCOPED_TRACE(n++);
    alien_animate(a);
    EXPECT_EQ(a.anim_frame, s.frame);
    EXPECT_FLOAT_EQ(arm_x(a), s.arm_x);
    EXPECT_FLOAT_EQ(leg_x(a), s.leg_x);
    EXPECT_FLOAT_EQ(leg_z(a), s.leg_z);
    EXPECT_FLOAT_EQ(a.type->ref_points[0][2], s.ref_z);
    EXPECT_NEAR(a.anim_motion[0], s.motion_x, 1e-3);
    EXPECT_EQ(a.anim_stop, s.stop);
  }
  EXPECT_EQ(a.anim_pos, 3.0f);
  EXPECT_FLOAT_EQ(a.type->parts[1].bounds[5], 2.0f) << "the part's box follows its vertices";
  const AlienType& table = enemy_table.entries[size_t(type_of("ROBOT"))];
  EXPECT_EQ(table.parts[0].vertices[0][0], 0.0f) << "only the alien's own clone moves";
}

TEST_F(AnimTest, ALoopWrapsToTheBaseFrameAndCarriesOnMoving) {
  Alien& a = robot();
  a.flags[0] |= AF0_ANIM_LOOP;
  for (int i = 0; i < 5; ++i) alien_animate(a);
  EXPECT_EQ(a.anim_frame, 0);
  EXPECT_EQ(a.anim_pos, 0.0f);
  EXPECT_EQ(a.anim_stop, -1);
  EXPECT_FLOAT_EQ(leg_z(a), -2.0f);
  EXPECT_FLOAT_EQ(leg_x(a), 0.0f);
  EXPECT_NEAR(a.anim_motion[0], 120.0f, 1e-3) << "the wrap to frame 0 moves too";
}

TEST_F(AnimTest, AHoldFrameStopsTheAnimationThere) {
  Alien& a = robot();
  a.anim_stop = 2;
  for (int i = 0; i < 6; ++i) alien_animate(a);
  EXPECT_EQ(a.anim_frame, 2);
  EXPECT_EQ(a.anim_pos, 2.0f);
  EXPECT_FLOAT_EQ(arm_x(a), 2.0f);
}

// Started two frames back (as the falling dog and the rescue are), the
// step through frame -1 poses nothing and reads no data.
TEST_F(AnimTest, FramesBeforeTheFirstPoseNothing) {
  Alien& a = robot();
  a.anim_frame = -2;
  a.anim_speed = 15.0f;  // half a frame a step
  a.type->ref_points[0][2] = 7.0f;
  alien_animate(a);
  EXPECT_EQ(a.anim_frame, -1);
  EXPECT_FLOAT_EQ(a.type->ref_points[0][2], 7.0f);
  EXPECT_FLOAT_EQ(arm_x(a), 0.0f);
  EXPECT_EQ(a.anim_motion[0], 0.0f);
  alien_animate(a);
  EXPECT_EQ(a.anim_frame, 0);
  EXPECT_FLOAT_EQ(a.type->ref_points[0][2], 0.0f);
}

TEST_F(AnimTest, SeveralFramesInOneStepAreEachApplied) {
  Alien& a = robot();
  a.anim_speed = 90.0f;  // three frames a step
  alien_animate(a);
  EXPECT_EQ(a.anim_frame, 2);
  EXPECT_FLOAT_EQ(leg_x(a), 1.0f) << "frame 1's delta was applied on the way";
  EXPECT_NEAR(a.anim_motion[0], 60.0f, 1e-3);
  a.flags[3] |= AF3_NO_ROOT_MOTION;
  alien_animate(a);
  EXPECT_EQ(a.anim_frame, 3);
  EXPECT_NEAR(a.anim_motion[0], 60.0f, 1e-3) << "no root motion";
}

TEST_F(AnimTest, TheFrameSoundPlaysOnceOnTheStepThatPassesItsFrame) {
  SoundOn sound;
  SndSample* boom = sound.load("BOOM");
  ASSERT_NE(boom, nullptr);
  Alien& a = robot();
  a.anim_sound = "BOOM";
  a.anim_sound_frame = 2;
  alien_animate(a);
  alien_animate(a);
  EXPECT_EQ(SoundOn::playing(boom), 0);
  alien_animate(a);  // from 1 to 2
  EXPECT_EQ(SoundOn::playing(boom), 1);
  EXPECT_EQ(a.anim_sound, nullptr);
  a.anim_stop = -1;
  start(a, a.anim);
  for (int i = 0; i < 4; ++i) alien_animate(a);
  EXPECT_EQ(SoundOn::playing(boom), 1) << "not again";
}

TEST_F(AnimTest, BrokenAnimationRecordsAreNotPlayed) {
  ByteWriter lying;  // 2 tracks whose offsets point far away, 100000 frames
  lying.f32_(1.0f);
  lying.u32_(2);
  lying.u32_(100000);
  const u32 long_anim = append(lying.out);
  AnimSource bad_track = walk();
  bad_track.tracks[0].shift_rotation = 16;  // a shift with no fraction left
  const u32 shifted = append(mkdata::anim_data(bad_track));
  Alien& a = robot();
  start(a, data_at(long_anim));
  alien_animate(a);
  EXPECT_EQ(a.anim_frame, -1);
  start(a, data_at(shifted));
  alien_animate(a);
  alien_animate(a);
  EXPECT_EQ(a.anim_frame, 1);
  EXPECT_FLOAT_EQ(arm_x(a), 0.0f) << "the matrix track was left alone";
  EXPECT_FLOAT_EQ(leg_x(a), 1.0f) << "the delta track played";
  u8 outside[16] = {};
  start(a, outside);
  alien_animate(a);
  EXPECT_EQ(a.anim_frame, -1) << "not in a buffer of the level";
}

// Floats that are no number are never laid on the model: a rate that is
// none does not play, and a root motion, reference point, base or step
// that is none is left out while the rest of the frame plays.
TEST_F(AnimTest, FloatsThatAreNoNumberAreLeftOut) {
  AnimSource no_rate = walk();
  no_rate.rate = NAN;
  const u32 stopped = append(mkdata::anim_data(no_rate));
  AnimSource broken = walk();
  broken.root[1][0] = INFINITY;
  broken.refs[0][1][2] = NAN;
  broken.tracks[0].base[3][1] = NAN;  // the arm's matrix track
  broken.tracks[1].step = INFINITY;   // the leg's delta track
  const u32 holed = append(mkdata::anim_data(broken));
  Alien& a = robot();
  start(a, data_at(stopped));
  alien_animate(a);
  EXPECT_EQ(a.anim_frame, -1);
  start(a, data_at(holed));
  alien_animate(a);
  alien_animate(a);
  EXPECT_EQ(a.anim_frame, 1);
  EXPECT_FLOAT_EQ(arm_x(a), 0.0f);
  EXPECT_FLOAT_EQ(leg_x(a), 0.0f);
  EXPECT_EQ(a.type->ref_points[0][2], 0.0f) << "the frame-0 point stays";
  EXPECT_EQ(a.anim_motion[0], 0.0f);
  alien_animate(a);
  EXPECT_EQ(a.anim_frame, 2);
  EXPECT_FLOAT_EQ(a.type->ref_points[0][2], 2.0f) << "later frames play";
}

TEST_F(AnimTest, AnAnimationKeptInTheBankPlays) {
  // A bank of one item, "WALK", holding the same animation.
  const std::vector<u8> anim = mkdata::anim_data(walk());
  ByteWriter payload;
  payload.u32_(1);
  const char name[BANK_NAME_SIZE] = "WALK";
  for (char c : name) payload.u8_(u8(c));
  payload.u32_(4 + BANK_ENTRY_SIZE);
  for (u8 b : anim) payload.u8_(b);
  bank_use(payload.out, "ANIMS.BNI");
  Alien& a = robot();
  start(a, bank_find("WALK"));
  alien_animate(a);
  alien_animate(a);
  EXPECT_EQ(a.anim_frame, 1);
  EXPECT_FLOAT_EQ(arm_x(a), 1.0f);
  bank_forget();
}

class ExplosionTest : public AnimTest {
 protected:
  void SetUp() override {
    AnimTest::SetUp();
    frames_.flags = 5u << 16;
    AlienType& e = enemy_table.entries[0];
    saved_ = e.materials[0];
    e.materials[0] = &frames_;
  }
  void TearDown() override {
    enemy_table.entries[0].materials[0] = saved_;
    AnimTest::TearDown();
  }
  Alien& explosion() {
    const f32 at[3] = {0, 0, 0};
    explosion_spawn(&arena(0), at, 1.0f);
    return *arena(0).alien_chain;
  }
  Material frames_{};
  Material* saved_ = nullptr;
};

TEST_F(ExplosionTest, AnExplosionFreesItselfAfterItsLastFrame) {
  Alien& e = explosion();
  for (int i = 0; i < 5; ++i) {
    alien_animate(e);
    ASSERT_TRUE(e.alive);
    EXPECT_EQ(e.anim_frame, i);
  }
  alien_animate(e);
  EXPECT_FALSE(e.alive);
}

TEST_F(ExplosionTest, OneThatKeepsItsLastFrameStaysThere) {
  Alien& e = explosion();
  e.flags[1] |= AF1_KEEP_LAST_FRAME;
  frame_time(2.0f);
  for (int i = 0; i < 10; ++i) alien_animate(e);
  EXPECT_TRUE(e.alive);
  EXPECT_EQ(e.anim_frame, 4);
}

TEST_F(AnimTest, SpriteFramesFollowTimeAndWrap) {
  Material sprite{};
  std::snprintf(sprite.name, sizeof sprite.name, "SPR");
  u8 pixel = 1;
  sprite.pixels = &pixel;
  sprite.flags = 3u << 16;
  const MaterialState saved = materials;
  materials.main_list = &sprite;
  materials.main_count = 1;
  Alien* a = enemy_create(&arena(0), 0, 0, 0, 1, 1, 1, "SPR", nullptr);
  ASSERT_NE(a, nullptr);
  const i16 expected[] = {1, 2, 0, 1, 2, 0};
  for (i16 f : expected) {
    alien_animate(*a);
    EXPECT_EQ(a->anim_frame, f);
  }
  EXPECT_EQ(a->anim_pos, 0.0f);
  a->anim_pos = 1000.5f;
  alien_animate(*a);
  EXPECT_EQ(a->anim_frame, (1001 % 3));
  a->anim_pos = -7.0f;
  alien_animate(*a);
  EXPECT_EQ(a->anim_frame, 0);
  EXPECT_EQ(a->anim_pos, 0.0f);
  sprite.pixels = nullptr;  // a material without pixels holds frame 0
  a->anim_pos = 1.5f;
  alien_animate(*a);
  EXPECT_EQ(a->anim_frame, 0);
  materials = saved;
}

}  // namespace
