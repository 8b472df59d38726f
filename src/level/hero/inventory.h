// The hero's inventory: up to five carried items shown as a row of icons,
// the special-weapon ammunition, the pickups lying in the arenas that give
// them, and choosing, using and throwing items back.
#pragma once

#include <span>

#include "shell/types.h"

struct Alien;

// Item codes 1..9, in the order of the item table.
enum ItemCode : i32 {
  ITEM_DUMMY = 1,
  ITEM_INTER = 2,
  ITEM_TWIST = 3,
  ITEM_THUMP = 4,
  ITEM_HBOMB = 5,  // stacks
  ITEM_GATT = 6,   // stacks into the gatling rounds; never selected
  ITEM_KEY = 7,
  ITEM_SEAL = 8,
  ITEM_SBONE = 9,
};

constexpr int ITEM_CODES = 9;
constexpr int PICKUP_NUMBERS = 12;
constexpr i32 INV_SHOW_FRAMES = 60;  // the row stays up so long after a change

// The item and pickup names (type names of the pickup aliens and the keys
// of their messages).
extern const char* const item_names[ITEM_CODES];
extern const char* const pickup_names[PICKUP_NUMBERS];

// The inventory's pictures, from the level's sprite bank.
struct InventoryState {
  std::span<const u8> pickups;  // "PICKUPS": icon frame code - 1 for each item
  std::span<const u8> dummy;    // "SW_DUM_I": the thrown dummy's shape
};

extern InventoryState inventory;

// The SW_LTN pickup: a cow falls on the alien best in front of the hero.
void cow_drop();

// direct 0: steps the selection by `value` (+1 or -1); 1: selects slot
// `value`.
void item_select(int value, int direct);

// Takes the item out of its slot; the later icons glide left.
void inventory_remove(int slot);

// Draws the inventory over the view (every draw pass of the level).
void inventory_draw();
// The icon pictures from the current bank, and letting go of them when
// the level ends; freeing the inventory keeps nothing.
void pickups_load();
void pickups_free();
void inventory_level_free();

// Adds the item of that code; 0 for an unknown code.
int inventory_add_item(int code);
// Applies the pickup of that number (0..11).
void give_pickup(int number);
// The pickup of that name, else the item of that name; an unknown name does
// nothing.
void give_by_name(const char* name);

// The item selection keys (hero control, every mode but the sniper view).
void item_select_keys();
// The special-weapon selection keys (the sniper view).
void weapon_select_keys();
// Collects the pickup aliens the hero touches this frame.
void pickup_collect();
// Throws the selected item back into the world as a pickup.
void pickup_throw();
// The sum of the counts of the carried items of that kind.
int inventory_count_kind(int kind);
// Draws the inventory over the view (every draw pass of the level).
void inventory_draw();
// Uses up one item of that code (nothing when there is none).
void inventory_use_up(int code);
