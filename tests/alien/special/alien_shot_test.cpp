// The shot a flying piece fires at the hero when its life ends: a bullet
// alien at the piece, aimed at the hero's aim point, set up by its type's
// scripts, with the firing sound.
#include "alien/special/alien_shot.h"

#include <algorithm>
#include <cmath>

#include "alien/motion/alien_motion.h"
#include "alien/alive_fixture.h"
#include "alien/sound_fixture.h"

namespace {

class ShotTest : public AliveTest {
 protected:
  void SetUp() override {
    AliveTest::SetUp();
    mkdata::CommandFileSource s;
    s.enemy_types = standard_types();
    s.enemy_types.push_back({"BOLT", model_data(boxes({box_part("", {-0.5f, -0.1f, -0.1f}, {0.5f, 0.1f, 0.1f}, 0)}))});
    s.init_scripts = {{"A1$BOLT", "bolt_init"}};
    s.main_scripts = {{"A1$BOLT", "bolt_main"}};
    s.script = R"(
bolt_init:
    SetSpeed 90
    SetBehaviourValue 2
    EndRun
bolt_main:
    AddVar own.0 1
    EndRun
)";
    load_level(s);
  }
  static Alien* only_shot(Arena& arena) {
    const std::vector<Alien*> all = living(arena);
    return all.size() == 1 ? all[0] : nullptr;
  }
};

TEST_F(ShotTest, TheShotLeavesThePieceAimedAtTheHeroWithItsSound) {
  SoundOn sound;
  level_samples.grunt_fire = sound.load("GRUNTFIRE");
  hero_at(30.0f, 40.0f, -1.0f);
  const f32 hero_box[6] = {29.4f, 39.4f, -1.0f, 30.6f, 40.6f, 4.0f};
  std::copy(hero_box, hero_box + 6, hero_damp.box);
  const f32 piece[3] = {0.0f, 0.0f, -1.0f};
  shot_fire_at_hero(2.0f, piece);
  Alien* b = only_shot(arena(0));
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->type->name, "BOLT");
  EXPECT_EQ(b->arena, &arena(0));
  // From the middle of a piece 2 high, toward a point 5 above the hero's
  // feet: 50 along and 4 up.
  EXPECT_EQ(b->pos[2], 0.0f);
  EXPECT_EQ(b->start_pos[2], 0.0f);
  EXPECT_NEAR(b->heading, std::atan2(40.0, 30.0) * 180.0 / M_PI, 1e-3);
  EXPECT_NEAR(b->pitch, std::atan2(4.0, 50.0) * 180.0 / M_PI, 1e-3);
  EXPECT_EQ(b->motion_mode, MMODE_SHOT);
  EXPECT_TRUE(b->flags[0] & AF0_INERT);
  EXPECT_TRUE(b->flags[1] & AF1_BULLET);
  EXPECT_TRUE(b->flags[2] & AF2_CHANGES_ARENA);
  // Its type's scripts: the init script set its flight, the main script
  // is what it runs from now on.
  EXPECT_EQ(b->speed, 90.0f);
  EXPECT_EQ(b->behaviour.flight.fly_time, 2.0f);
  EXPECT_EQ(b->resume, at("bolt_main"));
  EXPECT_EQ(SoundOn::playing(level_samples.grunt_fire), 1);

  // It flies at the hero: after half a second it is 45 units along its aim,
  // and then it meets him.
  for (int i = 0; i < 15; ++i) alien_motion(b);
  EXPECT_NEAR(std::hypot(b->pos[0], b->pos[1]), 45.0f * std::cos(std::atan2(4.0, 50.0)), 1e-2);
  EXPECT_FALSE(b->motion_flags & MFLAG_TOUCHED_HERO);
  for (int i = 0; i < 2; ++i) alien_motion(b);
  EXPECT_TRUE(b->motion_flags & MFLAG_TOUCHED_HERO);
  level_samples.grunt_fire = nullptr;
}

TEST_F(ShotTest, WithoutAnInitScriptTheShotStillFlies) {
  // The second arena has no scripts for BOLT; the hero is below the piece.
  hero_damp.current_arena = &arena(1);
  hero_at(0.0f, -20.0f, -25.0f);
  const f32 piece[3] = {0.0f, 0.0f, 0.0f};
  shot_fire_at_hero(0.0f, piece);
  Alien* b = only_shot(arena(1));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->speed, b->top_speed);
  EXPECT_GT(b->behaviour.flight.fly_time, 0.0f);
  EXPECT_EQ(b->resume, nullptr);
  EXPECT_NEAR(b->heading, 270.0f, 1e-3);
  EXPECT_NEAR(b->pitch, 315.0f, 1e-3) << "down at 45 degrees";
}

TEST_F(ShotTest, NoArenaOrNoShotTypeFiresNothing) {
  const f32 piece[3] = {0.0f, 0.0f, 0.0f};
  hero_damp.current_arena = nullptr;
  shot_fire_at_hero(1.0f, piece);
  hero_damp.current_arena = &arena(0);
  enemy_table.entries[size_t(type_of("BOLT"))].name[0] = 0;  // a level without the shot type
  shot_fire_at_hero(1.0f, piece);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(living(arena(i)).empty());
}

}  // namespace
