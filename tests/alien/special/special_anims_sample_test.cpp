// The special weapons of the sample level play the animations of its bank
// to their ends: every record the aliens' code starts is playable, moves
// the parts of the model it drives, and the effects that wait for one (the
// thump, the nuke, the tooth once let go) come to their end.
#include "alien/actors/alien_anim.h"
#include "alien/special/special_behaviours.h"
#include "mkdata/sample_commands.h"
#include "mkdata/sample_traverse.h"
#include "alien/motion/motion_fixture.h"
#include "shell/files/bank.h"

namespace {

class SpecialAnimsSample : public MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    load_level(mkdata::sample_command_source(1));
    bank_bytes_ = mkdata::bank_payload(mkdata::sample_traverse_sprites());
    bank_use(bank_bytes_, "TRAVSPRT.BNI");
    build_room(false);
  }
  void TearDown() override {
    bank_forget();
    MotionTest::TearDown();
  }
  // A Bones object of the kind and type, landed and deployed.
  Alien& deployed(const char* type, i32 kind) {
    Alien& a = spawn(type, {50, 50, 0});
    a.flags[0] |= AF0_NO_BANKING;
    a.flags[1] |= AF1_BONES;
    a.behaviour.bones.special_kind = kind;
    a.behaviour.bones.special_count = 1;
    a.motion_flags |= MFLAG_ON_FLOOR;
    bones_behaviour(&a);
    alien_pose(a);
    return a;
  }
  mkdata::Bytes bank_bytes_;
};

TEST_F(SpecialAnimsSample, TheBanksAnimationsArePlayableRecords) {
  for (const char* name : {"H150_I", "H150_R", "SW_THUMP", "SW_DUM_M", "SW_INTER", "SW_NUKE", "X_STRIKB"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(bank_find(name), nullptr);
    EXPECT_EQ(alien_anim_playable(bank_find(name)), 1);
  }
}

struct EffectCase {
  const char* type;
  i32 kind;
  const char* anim;
  int most_frames;  // the animation at 30 frames a second, and a little
};

TEST_F(SpecialAnimsSample, EffectsThatWaitForTheirAnimationComeToTheirEnd) {
  hero_at(0, 0, 0);
  for (const EffectCase& c : {EffectCase{"SW_THUMP", BONES_THUMP, "SW_THUMP", 150},
                              EffectCase{"SW_NUKE", BONES_NUKE, "SW_NUKE", 130}}) {
    SCOPED_TRACE(c.type);
    Alien& a = deployed(c.type, c.kind);
    ASSERT_EQ(a.anim, bank_find(c.anim));
    ASSERT_NE(a.type, nullptr);
    ASSERT_GE(a.type->part_count, 2);
    const f32 top = a.type->parts[1].bounds[5];
    bool moved = false;
    int n = 0, stage = 0;
    while (a.alive && n < 1000) {
      frames(1);
      ++n;
      if (!a.alive) break;
      moved = moved || a.type->parts[1].bounds[5] != top;
      stage = a.behaviour.bones.special_stage;
    }
    EXPECT_FALSE(a.alive);
    EXPECT_LE(n, c.most_frames);
    EXPECT_TRUE(moved) << "the animation drives the model's second part";
    if (c.kind == BONES_THUMP) {
      EXPECT_EQ(stage, 15) << "every thump struck";
    }
  }
}

// The tooth holds its first frame while it spins, then bites and blows.
TEST_F(SpecialAnimsSample, TheToothBitesOnceItsTimeIsUp) {
  hero_at(0, 0, 0);
  Alien& a = deployed("SW_INTER", BONES_TOOTH);
  ASSERT_EQ(a.anim, bank_find("SW_INTER"));
  frames(30);
  EXPECT_EQ(a.anim_frame, 0) << "held";
  a.behaviour.bones.special_count = 1;
  int n = 0;
  while (a.alive && n < 200) frames(1), ++n;
  EXPECT_FALSE(a.alive);
  EXPECT_LE(n, 35);
}

}  // namespace
