// The hero's gun against the aliens of the sample courtyard: which alien it
// aims at, what a hit does, and that it is silent while it does not fire.
#include <gtest/gtest.h>

#include <cmath>

#include "alien/actors/alien_create.h"
#include "alien/actors/alien_pose.h"
#include "alien/actors/alien_type.h"
#include "level/hero/inventory.h"
#include "level/traverse/traverse_fixture.h"

namespace traverse_test {
namespace {

class HeroGun : public TraverseTest {
 protected:
  void SetUp() override {
    TraverseTest::SetUp();
    traverse_load(0);
    hero_damp.aliens_on = 0;  // only the crates placed here
  }
  // A crate at `ahead` units before the hero, `side` units to his left.
  static Alien& crate(f32 ahead, f32 side = 0.0f) {
    i32 type = -1;
    for (i32 i = 0; i < ENEMY_TABLE_SIZE; ++i)
      if (std::strcmp(enemy_table.entries[size_t(i)].name, "CRATE") == 0) type = i;
    f32 s = std::sin(hero_damp.heading * f32(DEG_TO_RAD)), c = std::cos(hero_damp.heading * f32(DEG_TO_RAD));
    const f32 x = hero_damp.pos.x + c * ahead - s * side, y = hero_damp.pos.y + s * ahead + c * side;
    Alien* a = enemy_spawn(hero_damp.current_arena, x, y, hero_damp.pos.z, 0, type, nullptr, 0);
    EXPECT_NE(a, nullptr);
    a->health = 100;
    a->full_health = 100;
    alien_pose(*a);
    return *a;
  }
};

TEST_F(HeroGun, AimsAtWhatIsAheadWithinItsConeAndReach) {
  const f32 aim[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z + 5.0f};
  const struct {
    const char* what;
    f32 ahead, side;
    bool accepted;
  } cases[] = {
      {"straight ahead", 8.0f, 0.0f, true},
      {"a little to the left", 8.0f, 2.0f, true},
      {"beside him", 0.0f, 8.0f, false},
      {"behind him", -8.0f, 0.0f, false},
      {"beyond the reach", 300.0f, 0.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Alien& a = crate(c.ahead, c.side);
    const f32 box[6] = {a.bounds_min[0], a.bounds_min[1], a.bounds_min[2],
                        a.bounds_max[0], a.bounds_max[1], a.bounds_max[2]};
    const f32 point[3] = {a.pos[0], a.pos[1], a.pos[2] + 1.0f};
    const f32 score = aim_test(aim, box, point, -1.0f);
    EXPECT_EQ(score >= 0.0f, c.accepted) << score;
    if (score >= 0.0f) {
      EXPECT_EQ(aim_test(aim, box, point, score), -1.0f);  // no better than the best
    }
  }
}

TEST_F(HeroGun, AFiringGunDrainsTheNearestAlienAhead) {
  Alien& near = crate(6.0f);
  Alien& far = crate(12.0f);
  aliens_hero_pass();
  EXPECT_EQ(near.health, 100);  // not firing
  EXPECT_EQ(hero_damp.shots, 0);
  hero_damp.gun_on = 1;
  aliens_hero_pass();
  EXPECT_EQ(near.health, 100 - main_clock.steps);
  EXPECT_EQ(far.health, 100);
  // The gun's figures count its damage: fired, and struck.
  EXPECT_EQ(hero_damp.shots, main_clock.steps);
  EXPECT_EQ(hero_damp.hits, main_clock.steps);
  EXPECT_EQ(hero_damp.target_alien, &near);
  EXPECT_EQ(hero_damp.target_time, 1.0f);
  // The gatling's rounds make each frame's damage six times the step and
  // are spent by the step; the last spent, the gatling item is gone.
  near.health = 60000;
  inventory_add_item(6);
  ASSERT_EQ(hero_play.item_count, 1);
  const i32 rounds = hero_play.gatling_ammo;
  ASSERT_GT(rounds, 0);
  aliens_hero_pass();
  EXPECT_EQ(near.health, 60000 - 6 * main_clock.steps);
  EXPECT_EQ(hero_play.gatling_ammo, rounds - main_clock.steps);
  while (hero_play.gatling_ammo > 0) aliens_hero_pass();
  EXPECT_EQ(hero_play.item_count, 0);
  const i32 plain = near.health;
  aliens_hero_pass();
  EXPECT_EQ(near.health, plain - main_clock.steps);
}

TEST_F(HeroGun, ADrainedAlienIsKilled) {
  Alien& a = crate(6.0f);
  a.health = 1;
  hero_damp.gun_on = 1;
  aliens_hero_pass();
  EXPECT_LE(a.health, 0);
}

}  // namespace
}  // namespace traverse_test
