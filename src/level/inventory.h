// The hero's inventory as other parts give to it: items by code, pickups by
// number and either by their SW_ name.
#pragma once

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
