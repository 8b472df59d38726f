// The special weapons in the real level frame of the sample level: the
// hero raises the scope with the sniper key, fires with the fire key, and
// the rounds sliding back decide when the next shot goes; a chosen weapon
// takes over once its rounds are shown, and the plain shot returns when its
// ammunition is gone.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "alien/actors/alien_create.h"
#include "alien/actors/alien_type.h"
#include "level/hero/bullet.h"
#include "level/traverse/arena_draw.h"
#include "level/hero/hero_control.h"
#include "level/hero/inventory.h"
#include "level/hero/sniper.h"
#include "level/hero/special_weapons.h"
#include "render/blend_table.h"
#include "render/screen_buffer.h"
#include "shell/input/controls.h"
#include "level/traverse/traverse_fixture.h"

namespace traverse_test {
namespace {

class SpecialWeapons : public TraverseTest {
 protected:
  void SetUp() override {
    TraverseTest::SetUp();
    // The hero's play record as a new game starts it.
    hero_play_reset();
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

TEST_F(SpecialWeapons, TheAirStrikeHoldingATargetShadesTheScopeOutsideAClosingCircle) {
  // A practice target stands in the scope's line of sight.
  i32 target = -1;
  for (i32 i = 0; i < ENEMY_TABLE_SIZE; ++i)
    if (std::strcmp(enemy_table.entries[size_t(i)].name, "TARGET") == 0) target = i;
  ASSERT_GE(target, 0);
  ASSERT_NE(enemy_spawn(arena_find("ROOM1"), 12.0f, 20.0f, 0.0f, 0, target, nullptr, 0), nullptr);
  scope_up();
  give_pickup(4);  // one air strike, and the air strike wanted
  for (int k = 0; k < 60 && hero_play.weapon_kind != WEAPON_STRIKE; ++k) frame();
  ASSERT_EQ(hero_play.weapon_kind, WEAPON_STRIKE);
  // While its rounds slide on, the strike is not ready: nothing is shaded.
  ASSERT_GT(hero_play.weapon_cooldown, 0.0f);
  const std::vector<u8> open(ScreenBuffer, ScreenBuffer + SCREEN_PIXELS);
  for (int k = 0; k < 60; ++k) frame();
  EXPECT_EQ(hero_damp.strike_aim_found, 1) << "the aim finds the target";
  // The clear circle has closed on the cross-hair at (300, 220); beyond it
  // the view is tinted through the first red effect table.
  const u8* red = blend_table(4);
  auto at = [](const std::vector<u8>& v, int x, int y) { return v[size_t(y * SCREEN_PITCH + x)]; };
  const std::vector<u8> closed(ScreenBuffer, ScreenBuffer + SCREEN_PIXELS);
  for (int x : {240, 360}) EXPECT_EQ(at(closed, x, 220), red[at(open, x, 220)]) << x;
  EXPECT_EQ(at(closed, 310, 230), at(open, 310, 230)) << "the centre stays clear";
  // The target lost (the plain shot wanted), the circle opens again.
  control_record = ControlRecord{};
  control_record.digit[0] = 1;
  traverse_frame();
  for (int k = 0; k < 60; ++k) frame();
  EXPECT_EQ(sniper_view.timer[0], 1.0f);
}

}  // namespace
}  // namespace traverse_test
