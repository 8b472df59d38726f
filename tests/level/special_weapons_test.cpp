// The special weapons in the real level frame of the sample level: the
// hero raises the scope with the sniper key, fires with the fire key, and
// the rounds sliding back decide when the next shot goes; a chosen weapon
// takes over once its rounds are shown, and the plain shot returns when its
// ammunition is gone.
#include <gtest/gtest.h>

#include <vector>

#include "level/bullet.h"
#include "level/arena_draw.h"
#include "level/hero_control.h"
#include "level/inventory.h"
#include "level/sniper.h"
#include "level/special_weapons.h"
#include "shell/controls.h"
#include "traverse_fixture.h"

namespace traverse_test {
namespace {

class SpecialWeapons : public TraverseTest {
 protected:
  void SetUp() override {
    TraverseTest::SetUp();
    traverse_load(0);
    // The real hero and the real drawing (the hero's animation moves him
    // into the scope).
    traverse_services.hero_control = hero_control;
    traverse_services.draw_arena = draw_arena;
    hero_play.health = 100;
    bullets_clear();
  }
  void TearDown() override {
    SniperView = 0;
    control_record = ControlRecord{};
    TraverseTest::TearDown();
  }
  // A frame with the controls a player holds down in it.
  static void frame(bool fire = false, bool sniper = false) {
    control_record = ControlRecord{};
    control_record.fire = fire;
    control_record.sniper = sniper;
    traverse_frame();
  }
  // The hero stands facing the courtyard's west wall, raises the scope,
  // and the view fades in.
  static void scope_up() {
    hero_teleport(arena_find("ROOM1"), 20.0f, 20.0f, 0.0f, 180.0f);
    for (int k = 0; k < 3; ++k) frame();
    frame(false, true);
    for (int k = 0; k < 6 && hero_damp.sniper_state != SNIPER_STEADY; ++k) frame();
    ASSERT_EQ(SniperView, 1);
    ASSERT_EQ(hero_damp.sniper_state, SNIPER_STEADY);
  }
  // Holds the fire key for n frames: the frame number and kind of each
  // shot fired.
  static std::vector<std::pair<int, i32>> hold_fire(int n) {
    std::vector<std::pair<int, i32>> shots;
    for (int k = 0; k < n; ++k) {
      const i32 before = hero_damp.sniper_shots;
      const u8 kind = hero_play.weapon_kind;
      frame(true);
      if (hero_damp.sniper_shots != before) shots.push_back({k, kind});
    }
    return shots;
  }
};

TEST_F(SpecialWeapons, TheSniperFiresAgainOnceItsRoundsHaveSlidBack) {
  scope_up();
  const auto shots = hold_fire(90);
  ASSERT_GE(shots.size(), 5u);
  for (size_t i = 1; i < shots.size(); ++i) {
    // A round slides one place back at 4 a second: 7.5 frames.
    EXPECT_GE(shots[i].first - shots[i - 1].first, 8) << i;
    EXPECT_EQ(shots[i].second, WEAPON_PLAIN);
  }
  EXPECT_EQ(hero_play.burst_left, WEAPON_ROUNDS) << "the rounds are refilled after each shot";
}

TEST_F(SpecialWeapons, AChosenWeaponTakesOverAndThePlainShotReturnsWhenItIsUsedUp) {
  scope_up();
  give_pickup(1);  // three grenades, and the grenade wanted
  ASSERT_EQ(hero_play.weapon_wanted, WEAPON_GRENADE);
  // The plain rounds slide off the path before the grenades come on.
  frame();
  EXPECT_EQ(hero_play.weapon_kind, WEAPON_PLAIN);
  EXPECT_GT(hero_play.weapon_cooldown, 0.0f);
  const auto shots = hold_fire(150);
  ASSERT_GE(shots.size(), 4u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(shots[i].second, WEAPON_GRENADE) << i;
  EXPECT_EQ(hero_play.ammo[WEAPON_GRENADE - 1], 0);
  EXPECT_EQ(shots[3].second, WEAPON_PLAIN);
  // The last grenade sent the rounds to the end of the path: the plain
  // shot came back only after they had slid off and on again.
  EXPECT_GE(shots[3].first - shots[2].first, 24);
}

}  // namespace
}  // namespace traverse_test
