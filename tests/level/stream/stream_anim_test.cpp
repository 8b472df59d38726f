// The stream's animations: the hero's, the bonus's and the leader's loop
// as they fly; the rescue plays the dog's animation on the dog and the hero
// from index -2, a frame a 1/30-second step, and ends the level
// once the dog's frame passes 80 (or its animation has played out).
#include <gtest/gtest.h>

#include "alien/actors/alien_anim.h"
#include "alien/actors/alien_type.h"
#include "mkdata/anim_writer.h"
#include "shell/bytes.h"
#include "level/stream/stream_fixture.h"

namespace stream_test {
namespace {

using StreamAnim = StreamTest;

u32 frames_of(const u8* anim) { return get_u32le(anim + 8); }
f32 rate_of(const u8* anim) { return get_f32le(anim); }
f32 lowest_z(const Alien& a) { return a.type->parts[0].bounds[2]; }

TEST_F(StreamAnim, TheActorsLoopTheirAnimationsAsTheyFly) {
  load();
  Alien* hero = stream.hero;
  Alien* bonus = stream.bonus;
  ASSERT_EQ(hero->anim, stream.anim_hero);
  ASSERT_EQ(bonus->anim, stream.anim_prize);
  for (const u8* anim : {stream.anim_hero, stream.anim_dog, stream.anim_prize, stream.anim_hover, stream.anim_wave})
    EXPECT_EQ(alien_anim_playable(anim), 1);
  const u32 hero_frames = frames_of(stream.anim_hero);
  const f32 hero_rate = rate_of(stream.anim_hero);
  ASSERT_GT(hero_frames, 1u);
  // Each step moves the frame on by the rate, wrapping at the end.
  i16 last = hero->anim_frame;
  int wraps = 0, moves = 0, bonus_moves = 0;
  const int steps = int((2.0f * f32(hero_frames) + 1.0f) * 30.0f / hero_rate) + 1;
  for (int i = 0; i < steps; ++i) {
    const i16 bonus_before = bonus->anim_frame;
    frame();
    bonus_moves += bonus->anim_frame != bonus_before;
    const i16 now = hero->anim_frame;
    if (now != last) {
      ++moves;
      if (now == 0 && last == i16(hero_frames - 1)) ++wraps;
      else ASSERT_EQ(now, last + 1) << "step " << i;
    }
    last = now;
  }
  EXPECT_EQ(wraps, 2);
  EXPECT_NEAR(moves, 2 * int(hero_frames), 1);
  EXPECT_EQ(hero->anim_stop, -1) << "a looping animation never plays out";
  ASSERT_EQ(stream.bonus, bonus);
  EXPECT_GT(bonus_moves, steps / 4) << "the bonus animates too";
  // The animation moves the actor's own vertices, not the model's.
  const AlienType& model = enemy_table.entries[STREAM_MODEL_HERO];
  bool moved = false;
  for (int i = 0; i < 30 && !moved; ++i) {
    frame();
    moved = hero->type->parts[0].vertices[4][2] != model.parts[0].vertices[4][2];
  }
  EXPECT_TRUE(moved);
}

TEST_F(StreamAnim, TheRescuePlaysTheDogsAnimationToItsEnd) {
  hero_play.health = 1;
  load();
  frame();
  Alien* dog = stream.dog;
  Alien* hero = stream.hero;
  ASSERT_NE(dog, nullptr);
  EXPECT_EQ(dog->anim, stream.anim_dog);
  EXPECT_EQ(hero->anim, stream.anim_dog);
  EXPECT_EQ(hero->flags[0] & AF0_ANIM_LOOP, 0);
  EXPECT_EQ(dog->anim_speed, 30.0f);
  // The first step, from position -1, passes frame -1 (no pose) to frame
  // 0; then one frame a step.
  EXPECT_EQ(dog->anim_frame, 0);
  EXPECT_EQ(hero->anim_frame, 0);
  const f32 dog_high = lowest_z(*dog);
  for (int k = 1; k <= 80; ++k) {
    frame();
    ASSERT_EQ(dog->anim_frame, k);
    ASSERT_EQ(hero->anim_frame, k);
    ASSERT_EQ(stream.end_flag, 0u) << k;
  }
  EXPECT_LT(lowest_z(*dog), dog_high) << "the dog has come down onto the hero";
  frame();  // frame 81: past 80
  EXPECT_EQ(stream.end_flag, 0u);
  frame();
  EXPECT_EQ(stream.end_flag, 1u);
  EXPECT_GT(frames_to_end(60), 0);
}

// A rescue animation shorter than 81 frames ends the level when it has
// played out instead of holding the hero in the tube for good.
TEST_F(StreamAnim, AShortRescueAnimationStillEnds) {
  mkdata::AnimSource shorter;
  shorter.rate = 1.0f;
  shorter.frames = 10;
  write_bank_with("BONESANIM", mkdata::bank_payload_item(mkdata::anim_data(shorter)));
  hero_play.health = 1;
  load();
  const int n = frames_to_end(200);
  EXPECT_GT(n, 10);
  EXPECT_LT(n, 10 + 30 + 5) << "the fade out follows the tenth frame";
}

}  // namespace
}  // namespace stream_test
