// The inventory: giving items, pickups and ammunition, collecting pickups
// by the hero's move, choosing weapons and items, throwing and removing,
// the cow drop and the icon row.
#include <gtest/gtest.h>

#include "alien/actors/alien_create.h"
#include "level/hero/hud.h"
#include "level/hero/inventory.h"
#include "level/hero/sniper.h"
#include "render/blend_table.h"
#include "shell/bytes.h"
#include "level/hero/weapon_fixture.h"
#include "mkdata/shape_sequence_writer.h"
#include "shell/files/config_record.h"
#include "shell/input/controls.h"
#include "shell/shell_state.h"

namespace {

// Runs the inventory functions on global state and checks what they leave in hero_play, in the
// arenas' alien chains and in ScreenBuffer. Items arrive by two routes: give_by_name puts them
// straight into hero_play, while pickup_at lays an alien that walk then leads the hero over, so
// that pickup_collect does the giving. SetUp resets the hero, the controls and the skill after the
// base fixture has run, because the amounts given depend on config.Skill. Tests that point globals
// at their own local data clear those pointers before they end.
class InventoryTest : public WeaponTest {
 protected:
  // Skill 1 is the level behind the plain counts below, such as 3 bombs for each SW_HBOMB. Health
  // 50 leaves room under 100 for a health pickup to show.
  void SetUp() override {
    WeaponTest::SetUp();
    config.Skill = 1;
    shell.GameMode = MODE_TRAVERSE;
    hero_play = HeroPlay{};
    hero_play.health = 50;
    control_record = ControlRecord{};
    hero_damp.pos = hero_damp.prev_pos = {0, 0, 0};
  }
  void TearDown() override {
    config.Skill = 0;
    inventory = InventoryState{};
    WeaponTest::TearDown();
  }
  // A pickup alien of that type name with its box one unit about (x, y, z).
  Alien& pickup_at(const char* name, f32 x, f32 y, f32 z) {
    Alien* a = alien_alloc(&A);
    a->type = new_type(name, false);
    a->health = 10;
    a->flags[2] |= AF2_PICKUP;
    place(*a, x, y, z);
    // The rectangle is left, top, right, bottom. Its odd sums test the rounding of the centre:
    // (100 + 201) / 2 and (51 + 60) / 2 must come out as 150 and 55.
    a->screen_rect[0] = 100, a->screen_rect[1] = 51, a->screen_rect[2] = 201, a->screen_rect[3] = 60;
    return *a;
  }
  // The hero walks from (x0, 0, 0) to (x1, 0, 0) and collects.
  void walk(f32 x0, f32 x1) {
    // The stretch from prev_pos to pos is the hero's move for one frame, so both must be set
    // before the call. One walk collects at most one pickup.
    hero_damp.prev_pos = {x0, 0, 0};
    hero_damp.pos = {x1, 0, 0};
    pickup_collect();
  }
  // Reads only the first item_count slots, so whatever a removal leaves behind them does not
  // matter.
  static std::vector<i32> codes() {
    std::vector<i32> v;
    for (i32 i = 0; i < hero_play.item_count; ++i) v.push_back(hero_play.items[i].code);
    return v;
  }
};

TEST_F(InventoryTest, PickupsGiveAmmunitionAndHealthBySkill) {
  struct Case {
    const char* name;
    i32 skill;
    i32 health_before;
    i32 health_after;
    // The kind counts from 1 but hero_play.ammo from 0, so kind 3 is ammo[2]. In the ammunition
    // cases the wanted weapon is the kind just gained.
    i32 ammo_kind;  // 1..5, 0 none
    i32 ammo_gain;
    u8 wanted;
  };
  // The amounts do not follow the names: SW_H25 at Skill 1 takes 50 to 60. A cap stops a gain but
  // never lowers health, so SW_H100 takes 30 to 100 and leaves 120 alone, while SW_H150 reaches
  // 150.
  const Case cases[] = {
      {"SW_HOME", 1, 50, 50, 1, 8, 1},   {"SW_HOME", 2, 50, 50, 1, 4, 1},   {"SW_SGREN", 2, 50, 50, 2, 1, 2},
      {"SW_HGREN", 0, 50, 50, 3, 3, 3},  {"SW_LGREN", 1, 50, 50, 4, 8, 4},  {"SW_BONES", 2, 50, 50, 5, 1, 5},
      {"SW_H25", 1, 50, 60, 0, 0, 0},    {"SW_H25", 1, 95, 100, 0, 0, 0},   {"SW_H50", 1, 80, 100, 0, 0, 0},
      {"SW_H100", 1, 30, 100, 0, 0, 0},  {"SW_H100", 1, 120, 120, 0, 0, 0}, {"SW_H150", 1, 120, 150, 0, 0, 0},
      {"SW_H150", 1, 150, 150, 0, 0, 0}, {"SW_H01", 1, 99, 100, 0, 0, 0},   {"SW_H01", 1, 100, 100, 0, 0, 0},
      {"BONEFLC", 1, 50, 50, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at Skill " + std::to_string(c.skill));
    hero_play = HeroPlay{};
    hero_play.health = c.health_before;
    config.Skill = c.skill;
    give_by_name(c.name);
    EXPECT_EQ(hero_play.health, c.health_after);
    // Checking all five kinds also catches rounds that land in the wrong one.
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(hero_play.ammo[k - 1], k == c.ammo_kind ? c.ammo_gain : 0);
    EXPECT_EQ(hero_play.weapon_wanted, c.wanted);
  }
  hero_play = HeroPlay{};
  // An unknown name and the numbers 12 and -1 must neither ask for a weapon nor fill a slot.
  give_by_name("NOTHING");
  give_pickup(12);
  give_pickup(-1);
  EXPECT_EQ(hero_play.weapon_wanted, 0);
  EXPECT_EQ(hero_play.item_count, 0);
}

TEST_F(InventoryTest, ItemsStackFillFiveSlotsAndTheGatlingIsNeverSelected) {
  // Codes 0 and 10 lie just outside the nine icons of the row, where code c uses icon c - 1. Both
  // are refused with 0.
  EXPECT_EQ(inventory_add_item(0), 0);
  EXPECT_EQ(inventory_add_item(10), 0);
  give_by_name("SW_GATT");
  EXPECT_EQ(hero_play.item_selected, 0) << "the only item";
  EXPECT_EQ(hero_play.gatling_ammo, 200);
  give_by_name("SW_KEY");
  EXPECT_EQ(hero_play.item_selected, 1);
  give_by_name("SW_GATT");
  EXPECT_EQ(hero_play.gatling_ammo, 400) << "stacked";
  EXPECT_EQ(hero_play.item_selected, 1) << "the selection stays";
  give_by_name("SW_HBOMB");
  // Keys do not stack: the second one takes slot 3 behind the gatling, the first key and the
  // bombs, and becomes the selection.
  give_by_name("SW_KEY");
  EXPECT_EQ(hero_play.item_selected, 3);
  give_by_name("SW_HBOMB");
  EXPECT_EQ(hero_play.items[2].count, 6) << "3 and 3 at Skill 1";
  EXPECT_EQ(hero_play.item_selected, 2) << "a stacked bomb is selected";
  give_by_name("SW_SEAL");
  // The seal has taken the fifth and last slot, so this sixth kind of item is dropped.
  give_by_name("SW_TWIST");
  EXPECT_EQ(codes(), (std::vector<i32>{ITEM_GATT, ITEM_KEY, ITEM_HBOMB, ITEM_KEY, ITEM_SEAL}));
  EXPECT_EQ(hero_play.items[4].x, 32.0f + 48 * 4) << "given icons start at home";
  EXPECT_EQ(hero_play.items[4].vx, 0.0f);
  give_by_name("SW_HBOMB");
  EXPECT_EQ(hero_play.items[2].count, 9) << "stackables still stack when full";
  EXPECT_EQ(hero_play.inv_timer, INV_SHOW_FRAMES);
  // The counts the scripts ask for, kind by kind.
  EXPECT_EQ(inventory_count_kind(ITEM_KEY), 2);
  // Bombs add up the count of their one slot, 3 + 3 + 3, whereas the two keys above are counted
  // over two slots.
  EXPECT_EQ(inventory_count_kind(ITEM_HBOMB), 9);
  EXPECT_EQ(inventory_count_kind(ITEM_GATT), 400) << "the gatling's rounds";
  EXPECT_EQ(inventory_count_kind(ITEM_TWIST), 0);
}

TEST_F(InventoryTest, UsingUpTakesOneAndTheGatlingWhole) {
  give_by_name("SW_KEY");
  give_by_name("SW_GATT");
  give_by_name("SW_HBOMB");
  give_by_name("SW_TWIST");
  // Cleared so that INV_SHOW_FRAMES below can only come from the use itself, not from the giving.
  hero_play.inv_timer = 0;
  inventory_use_up(ITEM_HBOMB);
  EXPECT_EQ(hero_play.items[2].count, 2) << "one bomb of three";
  EXPECT_EQ(hero_play.inv_timer, INV_SHOW_FRAMES);
  // The gatling's power-up ends: its item and all its rounds go, and the
  // later icons glide left.
  inventory_use_up(ITEM_GATT);
  EXPECT_EQ(codes(), (std::vector<i32>{ITEM_KEY, ITEM_HBOMB, ITEM_TWIST}));
  EXPECT_EQ(hero_play.gatling_ammo, 0);
  // The bombs moved from slot 2 to slot 1, so their home went from 32 + 48 * 2 = 128 to 80.
  EXPECT_EQ(hero_play.items[1].home_x, 32 + 48);
  // The key's count is 1, so using it up empties the slot and removes it, unlike the bomb above.
  inventory_use_up(ITEM_KEY);
  EXPECT_EQ(codes(), (std::vector<i32>{ITEM_HBOMB, ITEM_TWIST}));
  // An item not carried changes nothing.
  inventory_use_up(ITEM_GATT);
  inventory_use_up(ITEM_SEAL);
  EXPECT_EQ(codes(), (std::vector<i32>{ITEM_HBOMB, ITEM_TWIST}));
}

TEST_F(InventoryTest, TheHerosMoveCollectsOnePickupAFrame) {
  Alien& near = pickup_at("SW_HOME", 5, 0, 0);
  Alien& also = pickup_at("SW_H25", 6, 0, 0);
  Alien& chute = *alien_alloc(&A);
  near.behaviour.pickup.chute = &chute;
  walk(0, 10);
  // The chain is newest first: the health pickup goes first.
  EXPECT_EQ(hero_play.health, 60);
  EXPECT_EQ(hero_play.ammo[0], 0);
  // Both bits must be set. 0x40000 is the one the later tests read to tell whether a pickup was
  // taken.
  EXPECT_EQ(alien_flags_word(also) & 0x41000, 0x41000u);
  EXPECT_EQ(also.behaviour.pickup.pickup_timer, 30u);
  walk(0, 10);
  EXPECT_EQ(hero_play.ammo[0], 8);
  EXPECT_FALSE(chute.alive) << "its parachute goes with it";
  EXPECT_EQ(near.behaviour.pickup.chute, nullptr);
  walk(0, 10);
  EXPECT_EQ(hero_play.ammo[0], 8) << "collected ones stay collected";
  // The box reaches 5 below the pickup, only 1 beside it.
  Alien& low = pickup_at("SW_H01", 20, 0, 4.5f);
  walk(15, 25);
  EXPECT_EQ(hero_play.health, 61);
  Alien& aside = pickup_at("SW_H01", 30, 2.5f, 0);
  walk(25, 35);
  EXPECT_EQ(hero_play.health, 61);
  (void)low, (void)aside;
}

TEST_F(InventoryTest, CollectedItemsFlyHomeAndAFullInventoryLeavesThemLying) {
  Alien& first = pickup_at("SW_INTER", 5, 0, 0);
  walk(0, 10);
  ASSERT_EQ(codes(), std::vector<i32>{ITEM_INTER});
  const InventoryItem& it = hero_play.items[0];
  EXPECT_EQ(it.x, 150.0f) << "the centre of the alien's screen rectangle";
  EXPECT_EQ(it.y, 55.0f);
  // The speed is twice the way home on each axis: (32 - 150) * 2 = -236 across and (328 - 55) * 2
  // = 546 down.
  EXPECT_EQ(it.vx, (32.0f - 150.0f) * 2.0f);
  EXPECT_EQ(it.vy, (328.0f - 55.0f) * 2.0f);
  EXPECT_EQ(first.start_pos[0], 5.0f);
  for (const char* n : {"SW_KEY", "SW_SEAL", "SW_TWIST", "SW_THUMP"}) give_by_name(n);
  Alien& sixth = pickup_at("SW_SBONE", 5, 0, 0);
  Alien& bomb = pickup_at("SW_HBOMB", 5, 0, 0);
  // Two walks, because one call takes at most one pickup. Neither walk may mark the bomb or the
  // bone as taken, or make a sixth slot.
  walk(0, 10);
  EXPECT_EQ(alien_flags_word(bomb) & 0x40000, 0u) << "the full inventory has no room for a new bomb";
  walk(0, 10);
  EXPECT_EQ(alien_flags_word(sixth) & 0x40000, 0u);
  EXPECT_EQ(hero_play.item_count, 5);
}

TEST_F(InventoryTest, BombsStackByOneInTheArenaDant2) {
  // The arena's name alone changes the amount: each bomb pickup collected here counts 1 instead of
  // the 3 of Skill 1, so two of them make 2. It must be set before the first walk.
  std::strcpy(A.name, "DANT_2");
  pickup_at("SW_HBOMB", 5, 0, 0);
  walk(0, 10);
  pickup_at("SW_HBOMB", 5, 0, 0);
  walk(0, 10);
  ASSERT_EQ(codes(), std::vector<i32>{ITEM_HBOMB});
  EXPECT_EQ(hero_play.items[0].count, 2);
}

TEST_F(InventoryTest, SelectionStepsRoundAndSkipsTheGatling) {
  for (const char* n : {"SW_KEY", "SW_GATT", "SW_SEAL"}) give_by_name(n);
  hero_play.item_selected = 0;
  struct Case {
    int value, direct, selected;
  };
  // The cases run on from each other, with the key in slot 0, the gatling in 1 and the seal in 2.
  // A step of 1 from 0 passes the gatling to 2, and the next wraps to 0. A direct choice of the
  // gatling, or of 3 or -1, leaves the selection at 2 but still shows the row.
  const Case cases[] = {{1, 0, 2}, {1, 0, 0}, {-1, 0, 2}, {1, 1, 2}, {0, 1, 0}, {2, 1, 2}, {3, 1, 2}, {-1, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << "," << c.direct);
    hero_play.inv_timer = 0;
    item_select(c.value, c.direct);
    EXPECT_EQ(hero_play.item_selected, c.selected);
    EXPECT_EQ(hero_play.inv_timer, INV_SHOW_FRAMES);
  }
  // A damaged save with gatling rounds alone does not hold the stepping.
  hero_play.items[0].code = hero_play.items[2].code = ITEM_GATT;
  // All three slots now hold the gatling, so a search for another item finds nowhere to stop. The
  // check is that both this call and the key handler return at all.
  item_select(1, 0);
  control_record.item_prev = 1;
  item_select_keys();
  SUCCEED();
}

TEST_F(InventoryTest, WeaponKeysChooseOnlyWeaponsWithRounds) {
  hero_play.ammo[1] = 3;  // kind 2
  hero_play.ammo[3] = 1;  // kind 4
  struct Case {
    const char* what;
    int digit;  // -1 none
    int next, prev;
    u8 from, to;
  };
  // Only 0, 2 and 4 can be chosen: next from 2 passes the empty 3 to 4, next from 4 passes 5 to 0,
  // and previous from 0 passes 5 to 4. In the last case, letting the next key act after the slot
  // key would give 4, so only one of them may count.
  const Case cases[] = {
      {"slot 2", 2, 0, 0, 0, 2},        {"slot 1 is empty", 1, 0, 0, 4, 4}, {"slot 0 always", 0, 0, 0, 4, 0},
      {"next skips empties", -1, 1, 0, 2, 4}, {"next wraps to 0", -1, 1, 0, 4, 0}, {"previous wraps", -1, 0, 1, 0, 4},
      {"a slot key first", 2, 1, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    control_record = ControlRecord{};
    if (c.digit >= 0) control_record.digit[c.digit] = 1;
    control_record.item_next = u32(c.next);
    control_record.item_prev = u32(c.prev);
    hero_play.weapon_wanted = c.from;
    weapon_select_keys();
    EXPECT_EQ(hero_play.weapon_wanted, c.to);
  }
}

TEST_F(InventoryTest, ThrowingMakesAPickupAlienAndTheRowGlidesBack) {
  // The throw looks up the alien type by the item's name in enemy_table, which is why the thrown
  // bomb has type_index 3.
  std::strcpy(enemy_table.entries[3].name, "SW_HBOMB");
  std::strcpy(enemy_table.entries[4].name, "SW_KEY");
  hero_damp.heading = 90;
  give_by_name("SW_KEY");
  const auto before = hero_play.items[0];
  pickup_at("SW_HBOMB", 5, 0, 0);
  walk(0, 10);
  ASSERT_EQ(hero_play.item_count, 2);
  // Cut from 3 to 1 so that this throw empties the stack and the slot goes with it.
  hero_play.items[1].count = 1;
  hero_play.item_selected = 1;
  pickup_throw();
  EXPECT_EQ(hero_play.item_count, 1) << "the last bomb thrown";
  EXPECT_EQ(hero_play.items[0].code, before.code);
  EXPECT_EQ(hero_play.items[0].home_x, before.home_x);
  EXPECT_EQ(hero_play.item_selected, 0);
  // The chain is newest first, so its head is the alien just thrown.
  Alien* thrown = A.alien_chain;
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(thrown->type_index, 3);
  // Only the bits of the mask are required; others may be set as well.
  EXPECT_EQ(alien_flags_word(*thrown) & 0x818a6u, 0x818a6u);
  EXPECT_EQ(thrown->behaviour.pickup.pickup_timer, 150u);
  EXPECT_EQ(thrown->behaviour.pickup.item_code, u32(ITEM_HBOMB));
  EXPECT_FLOAT_EQ(thrown->pos[2], 4.0f);
  EXPECT_NEAR(thrown->vel[0], 0.0f, 1e-4f);
  // Heading 90 points along +y, so the whole forward speed is in vel[1] and vel[0] is nearly 0.
  EXPECT_NEAR(thrown->vel[1], 75.0f, 1e-4f) << "bombs fly three times as far";
  EXPECT_FLOAT_EQ(thrown->vel[2], 15.0f);
  EXPECT_FLOAT_EQ(thrown->scale, 0.1f);

  // Removing the first of three: the later icons glide one place left.
  give_by_name("SW_HBOMB");
  give_by_name("SW_GATT");
  // Slot 1 holds the bombs. Once slot 0 is removed the gatling slides under index 1, so the
  // selection has to move to 0 to stay off it.
  hero_play.item_selected = 1;
  hero_play.items[1].x = 80;
  inventory_remove(0);
  EXPECT_EQ(codes(), (std::vector<i32>{ITEM_HBOMB, ITEM_GATT}));
  EXPECT_EQ(hero_play.items[0].home_x, 32);
  EXPECT_EQ(hero_play.items[0].vx, (32.0f - 80.0f) * 2.0f);
  EXPECT_EQ(hero_play.item_selected, 0) << "off the gatling";
  // Nothing to throw with an unknown type, an empty inventory or no room.
  hero_play.item_selected = 0;
  std::strcpy(enemy_table.entries[3].name, "");
  pickup_throw();
  EXPECT_EQ(hero_play.items[0].count, 3);
}

TEST_F(InventoryTest, AFullPoolLogsTheThrow) {
  std::strcpy(enemy_table.entries[4].name, "SW_KEY");
  give_by_name("SW_KEY");
  // Asking for the whole pool's size leaves no alien free, however many the fixture already uses.
  // The type's name is known, so the throw can fail only for want of an alien, and the key must
  // not be taken before one is found.
  for (int i = 0; i < ALIEN_POOL_SIZE; ++i) alien_alloc(&A);
  pickup_throw();
  EXPECT_EQ(hero_play.item_count, 1) << "the item is kept";
  EXPECT_NE(log().find("Cannot create a thrown pickup"), std::string::npos);
}

TEST_F(InventoryTest, TheCowFallsOnTheAlienBestInFront) {
  AlienType* cow_type = new_type("COW", true);
  enemy_table.entries[6] = *cow_type;
  hero_damp.heading = 0;
  hero_damp.current_arena = &C;
  Alien& ahead_far = alien_at(C, 100, 0, 0, 50);
  Alien& ahead_near = alien_at(C, 50, 0, 0, 50);
  // Lowest score wins, the distance plus a penalty for lying off the heading. Ahead give 50 and
  // 100 and this one 1030, though it is the closest.
  Alien& aside = alien_at(C, 0, 30, 0, 50);  // 90 degrees off: 30 + 1000
  (void)ahead_far, (void)aside;
  give_by_name("SW_LTN");
  Alien* cow = C.alien_chain;
  ASSERT_NE(cow, nullptr);
  ASSERT_EQ(cow->type_index, 6);
  EXPECT_EQ(alien_flags_word(*cow), 0x40000806u);
  EXPECT_EQ(cow->health, ALIEN_INDESTRUCTIBLE);
  EXPECT_EQ(cow->behaviour.dropper.special_stage, ahead_near.pos);
  EXPECT_FLOAT_EQ(cow->pos[2], 100.0f);
  EXPECT_FLOAT_EQ(cow->behaviour.dropper.behaviour_timer, 0.5f);
  // A second cow does not fall on the same alien.
  give_by_name("SW_LTN");
  // With the alien at 50 already a target, the one at 100 still beats the 1030 of the one aside.
  EXPECT_EQ(C.alien_chain->behaviour.dropper.special_stage, ahead_far.pos);
  // Entry 6 is a copy of the type, so it is blanked before the type is freed and does not outlive
  // it.
  enemy_table.entries[6] = AlienType{};
  alien_type_free(cow_type);
}

TEST_F(InventoryTest, TheRowDrawsIconsCountsAndTheHighlight) {
  // Nine one-pixel icons of colours 11..19 (hot spot 0, 0).
  const std::vector<u8> seq = mkdata::pixel_sequence(9, 11);
  inventory.pickups = seq;
  std::vector<u8> blend(256);
  // The table turns colour i into 255 - i, so the background colour 5 shows as 250 wherever the
  // highlight remaps it.
  for (int i = 0; i < 256; ++i) blend[size_t(i)] = u8(255 - i);
  BlendTables = blend.data();
  BlendTableCount = 1;
  give_by_name("SW_KEY");
  give_by_name("SW_HBOMB");
  // The step is far longer than the 20 pixels left to home at 80, so the draw has to stop the icon
  // there rather than let it overshoot.
  hero_play.items[1].x = 100, hero_play.items[1].vx = -2000;  // gliding home
  std::memset(ScreenBuffer, 5, SCREEN_PIXELS);
  inventory_draw();
  EXPECT_EQ(hero_play.items[1].x, 80.0f) << "stopped at home";
  EXPECT_EQ(pixel(32, 328), 11 + ITEM_KEY - 1);
  EXPECT_EQ(pixel(80, 328), 11 + ITEM_HBOMB - 1);
  // Slot 1 selected: its box outlined in colour 1, its inside remapped.
  EXPECT_EQ(pixel(56, 304), 1);
  // The box is 48 pixels square about the icon's home (80, 328): x from 80 - 24 = 56 to 80 + 23 =
  // 103, y from 304 to 351.
  EXPECT_EQ(pixel(103, 351), 1);
  EXPECT_EQ(pixel(56, 330), 1);
  EXPECT_EQ(pixel(60, 310), 250);
  EXPECT_EQ(pixel(20, 310), 5) << "slot 0 is not highlighted";
  EXPECT_EQ(hero_play.inv_timer, INV_SHOW_FRAMES - 1);
  // In the sniper view the row is hidden.
  SniperView = 1;
  std::memset(ScreenBuffer, 5, SCREEN_PIXELS);
  inventory_draw();
  EXPECT_EQ(pixel(32, 328), 5);
  SniperView = 0;
  // BlendTables points into the local blend vector, so it must be cleared before the test returns.
  BlendTables = nullptr;
  BlendTableCount = 0;
}

}  // namespace
