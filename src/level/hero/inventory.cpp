// Giving the hero items, ammunition and health; collecting the pickups of
// the current arena; choosing weapons and items; throwing and removing.
#include "level/hero/inventory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "alien/alien.h"
#include "alien/actors/alien_create.h"
#include "alien/script/alien_lookup.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_pose.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/arena.h"
#include "level/traverse/collision.h"
#include "level/hero/hero.h"
#include "level/level_samples.h"
#include "platform/force_feedback.h"
#include "platform/sound.h"
#include "shell/files/config_record.h"
#include "shell/input/controls.h"
#include "shell/run/error_log.h"
#include "shell/screens/message_queue.h"
#include "shell/files/name_compare.h"
#include "shell/shell_state.h"

// An item's code is its place here plus one, which leaves 0 free to mean no item. The order must
// match the ITEM_ codes.
const char* const item_names[ITEM_CODES] = {"SW_DUMMY", "SW_INTER", "SW_TWIST", "SW_THUMP", "SW_HBOMB",
                                            "SW_GATT",  "SW_KEY",   "SW_SEAL",  "SW_SBONE"};
// The place in this list is the case number in give_pickup, and the name is also the key of the
// message shown.
const char* const pickup_names[PICKUP_NUMBERS] = {"SW_HOME", "SW_SGREN", "SW_HGREN", "SW_LGREN",
                                                  "SW_BONES", "SW_H25",  "SW_H50",   "SW_H100",
                                                  "SW_H150",  "SW_H01",  "SW_LTN",   "BONEFLC"};

namespace {

// Both masks share 0x40000, so a pickup marked as collected is passed over by pickup_collect from
// then on.
constexpr u32 PICKUP_COLLECTED = 0x1000 | 0x40000;
constexpr u32 PICKUP_GONE = 0x10 | 0x40000;
constexpr u32 THROWN_FLAGS = 0x818a6;
constexpr u32 COLLECT_TIMER = 30;
constexpr u32 THROW_TIMER = 150;
constexpr u32 THROW_TIMER_LONG = 750;  // seals and bones stay out of reach longer
constexpr f32 THROW_SPEED = 25.0f;
constexpr f32 THROW_RISE = 15.0f;
constexpr f32 THROW_HEIGHT = 4.0f;
constexpr f32 MESSAGE_SECONDS = 2.0f;
constexpr i32 ICON_X = 32, ICON_STEP = 48, ICON_Y = 328;
constexpr f32 ICON_GLIDE = 2.0f;  // icons reach home in half a second
constexpr i32 STRIKE_KIND = 5;

// A Skill other than 0 or 1 counts as the hardest row, which keeps the table index within 0..2.
int skill_row() { return config.Skill == 0 ? 0 : config.Skill == 1 ? 1 : 2; }

// The amount an item gives at the current Skill.
i32 item_amount(i32 code) {
  static const i32 HBOMB[3] = {5, 3, 1}, GATT[3] = {400, 200, 100};
  if (code == ITEM_HBOMB) return HBOMB[skill_row()];
  if (code == ITEM_GATT) return GATT[skill_row()];
  return 1;
}

// Ammunition of a pickup; halved at the hardest Skill when above 1.
i32 ammo_amount(i32 amount) { return skill_row() == 2 && amount > 1 ? amount / 2 : amount; }

bool in_dant_2() { return hero_damp.current_arena && name_equal(hero_damp.current_arena->name, "DANT_2"); }

// Outside the traverse mode items and pickups are given silently.
void play(SndSample* sample) {
  if (shell.GameMode == MODE_TRAVERSE) SndPlaySingle(sample, 1);
}

void announce(const char* key) { message_add(key, 1, MESSAGE_SECONDS); }

i32 item_code_of(const char* name) {
  for (i32 i = 0; i < ITEM_CODES; ++i)
    if (name_equal(name, item_names[i])) return i + 1;
  return 0;
}

// Pickup number 0 is a real pickup, so a miss is -1 here, where item_code_of answers 0.
i32 pickup_number_of(const char* name) {
  for (i32 i = 0; i < PICKUP_NUMBERS; ++i)
    if (name_equal(name, pickup_names[i])) return i;
  return -1;
}

// The slot holding a stackable item of that code, or -1.
i32 slot_of(i32 code) {
  const HeroPlay& p = hero_play;
  for (i32 i = 0; i < std::clamp(p.item_count, 0, HERO_ITEM_SLOTS); ++i)
    if (p.items[i].code == code) return i;
  return -1;
}

// Health at or above `below` is left alone, with no force feedback either. Otherwise a nonzero
// set_to replaces it, or the gain is added up to the cap: 95 with a gain of 10 and a cap of 100
// ends at 100.
void heal(i32 gain, i32 below, i32 set_to, i32 cap) {
  HeroPlay& p = hero_play;
  if (p.health >= below) return;
  FfSetHealthGain(gain);
  p.health = set_to ? set_to : std::min(p.health + gain, cap);
}

// The alien is flagged and given a timer rather than freed here. Its parachute is freed at once,
// and the pointer is cleared so that nothing follows it to a released alien.
void mark_collected(Alien& a) {
  alien_set_flags_word(a, alien_flags_word(a) | PICKUP_COLLECTED);
  a.behaviour.pickup.pickup_timer = COLLECT_TIMER;
  std::memcpy(a.start_pos, a.pos, sizeof a.pos);
  if (Alien* chute = a.behaviour.pickup.chute) {
    alien_free(chute);
    a.behaviour.pickup.chute = nullptr;
  }
}

// A stackable item already carried takes more; `amount` added.
void stack(i32 slot, i32 amount) {
  HeroPlay& p = hero_play;
  InventoryItem& item = p.items[slot];
  // Gatling rounds live in gatling_ammo, not in the slot's count, and taking more of them leaves
  // the selection where it was.
  if (item.code == ITEM_GATT) {
    p.gatling_ammo += amount;
  } else {
    item.count += amount;
    p.item_selected = slot;
  }
  p.inv_timer = INV_SHOW_FRAMES;
}

// A new item in the next free slot, its icon starting at (x, y).
void add_new(i32 code, i32 count, f32 x, f32 y) {
  HeroPlay& p = hero_play;
  // There is no check for a free slot here: the caller must make sure item_count is below
  // HERO_ITEM_SLOTS, or the write goes past the array.
  const i32 slot = p.item_count;
  InventoryItem& item = p.items[slot];
  item = InventoryItem{};
  item.code = code;
  item.count = count;
  item.home_x = ICON_X + ICON_STEP * slot;
  item.home_y = ICON_Y;
  item.x = x, item.y = y;
  // The speed is twice the distance to home: an icon starting at x = 232 for slot 0 (home 32) gets
  // -400.
  item.vx = (f32(item.home_x) - x) * ICON_GLIDE;
  item.vy = (f32(item.home_y) - y) * ICON_GLIDE;
  p.item_count = slot + 1;
  // A gatling is selected only when it is the first item, since it cannot be used from the
  // inventory.
  if (code != ITEM_GATT || slot == 0) p.item_selected = slot;
  // The rounds are added here, which is why callers pass a count of 1 for a gatling.
  if (code == ITEM_GATT) p.gatling_ammo += item_amount(code);
  p.inv_timer = INV_SHOW_FRAMES;
}

bool stackable(i32 code) { return code == ITEM_HBOMB || code == ITEM_GATT; }

// The item a touched pickup alien carries: true when it was taken.
bool collect_item(Alien& a, i32 code) {
  HeroPlay& p = hero_play;
  const i32 hbomb = in_dant_2() ? 1 : item_amount(ITEM_HBOMB);
  if (stackable(code)) {
    // Stacking needs no new slot, so it is tried before the test for a full inventory; a full hero
    // can still take more bombs or rounds.
    const i32 slot = slot_of(code);
    if (slot >= 0) {
      play(level_samples.collect);
      stack(slot, code == ITEM_HBOMB ? hbomb : item_amount(code));
      announce(a.type->name);
      mark_collected(a);
      return true;
    }
  }
  // Nothing has been played, announced or marked yet, so the pickup stays in the arena for later.
  if (p.item_count >= HERO_ITEM_SLOTS) return false;
  play(code == ITEM_INTER ? level_samples.wmib : level_samples.collect);
  announce(a.type->name);
  mark_collected(a);
  // The icon sets out from the middle of the pickup's rectangle on the screen.
  const f32 x = f32((a.screen_rect[0] + a.screen_rect[2]) / 2), y = f32((a.screen_rect[1] + a.screen_rect[3]) / 2);
  add_new(code, code == ITEM_HBOMB ? hbomb : 1, x, y);
  return true;
}

}  // namespace

int inventory_add_item(int code) {
  if (code < 1 || code > ITEM_CODES) return 0;
  HeroPlay& p = hero_play;
  // 0 means a bad code or a bad item count. A full inventory returns 1 below, with nothing added.
  if (p.item_count < 0 || p.item_count > HERO_ITEM_SLOTS) return 0;
  const char* name = item_names[code - 1];
  if (stackable(code)) {
    const i32 slot = slot_of(code);
    if (slot >= 0) {
      play(level_samples.collect);
      announce(name);
      stack(slot, item_amount(code));
      return 1;
    }
  }
  if (p.item_count == HERO_ITEM_SLOTS) return 1;
  play(code == ITEM_INTER ? level_samples.wmib : level_samples.collect);
  announce(name);
  const i32 slot = p.item_count;
  // No pickup on the screen is involved, so the icon starts at its home place and does not glide.
  add_new(code, code == ITEM_HBOMB ? item_amount(code) : 1, f32(ICON_X + ICON_STEP * slot), f32(ICON_Y));
  p.items[slot].vx = p.items[slot].vy = 0.0f;
  return 1;
}

void give_pickup(int n) {
  HeroPlay& p = hero_play;
  static const i32 AMMO[4] = {8, 3, 3, 8};
  switch (n) {
    case 0: case 1: case 2: case 3:
      // At the hardest Skill 8 becomes 4 and 3 becomes 1 by whole division.
      p.ammo[n] += ammo_amount(AMMO[n]);
      // Weapon numbers are one above their counter's index, because weapon 0 has no counter.
      p.weapon_wanted = u8(n + 1);
      play(level_samples.collect);
      break;
    case 4:
      p.ammo[STRIKE_KIND - 1] += 1;
      p.weapon_wanted = STRIKE_KIND;
      play(level_samples.bones);
      play(level_samples.collect);
      break;
    // The sound and the message follow even when heal changes nothing. Health above 100 is kept,
    // because heal returns early.
    case 5: heal(10, 100, 0, 100), play(level_samples.apple); break;
    case 6: heal(50, 100, 0, 100), play(level_samples.apple); break;
    case 7: heal(100, 100, 100, 100), play(level_samples.apple); break;
    // The one pickup that lifts health past 100: anything below 150 is set to 150.
    case 8: heal(150, 150, 150, 150), play(level_samples.apple); break;
    case 9: heal(1, 100, 0, 100), play(level_samples.apple); break;
    case 10:
      cow_drop();
      play(level_samples.collect);
      break;
    case 11: play(level_samples.bones); break;
    // Leaves before the message, so an unknown number does not index pickup_names.
    default: return;
  }
  if (n != 9 && n != 11) announce(pickup_names[n]);
}

void give_by_name(const char* name) {
  if (!name) return;
  // Pickup names are tried before item names; a name in neither list does nothing.
  const i32 n = pickup_number_of(name);
  if (n >= 0) {
    give_pickup(n);
    return;
  }
  if (const i32 code = item_code_of(name)) inventory_add_item(code);
}

void pickup_collect() {
  Arena* arena = hero_damp.current_arena;
  if (!arena) return;
  // The test uses the hero's whole path since prev_pos, so a fast hero cannot pass through a
  // pickup between two frames.
  const f32 from[3] = {hero_damp.prev_pos.x, hero_damp.prev_pos.y, hero_damp.prev_pos.z};
  const f32 to[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z};
  for (Alien* a = arena->alien_chain; a; a = a->next) {
    if (!a->alive || !(a->flags[2] & AF2_PICKUP) || (alien_flags_word(*a) & PICKUP_GONE) || !a->type) continue;
    // The box a little wider, and deeper below, than the pickup.
    const f32 box[6] = {a->bounds_min[0] - 1.0f, a->bounds_min[1] - 1.0f, a->bounds_min[2] - 5.0f,
                        a->bounds_max[0] + 1.0f, a->bounds_max[1] + 1.0f, a->bounds_max[2] + 1.0f};
    if (!segment_bounds_overlap(from, to, box)) continue;
    if (const i32 code = item_code_of(a->type->name)) {
      // One pickup at most is taken per call. An item refused by a full inventory does not end the
      // search, so another pickup in reach can still be taken.
      if (collect_item(*a, code)) return;
      continue;
    }
    const i32 n = pickup_number_of(a->type->name);
    if (n < 0) continue;
    // The pickup is marked as collected whatever give_pickup did, so a health pickup is used up
    // even at full health.
    give_pickup(n);
    mark_collected(*a);
    return;
  }
}

void cow_drop() {
  Arena* arena = hero_damp.current_arena;
  if (!arena) return;
  const f32 hero[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z};
  Alien* best = nullptr;
  f32 best_score = 999999.0f;
  for (Alien* a = arena->alien_chain; a; a = a->next) {
    // Passes over the dead, those flagged as no target or inert, and the indestructible ones,
    // which include cows already dropped.
    if (!a->alive || (a->flags[0] & (AF0_NOT_TARGET | AF0_INERT)) || a->health >= ALIEN_INDESTRUCTIBLE) continue;
    const f32 d[3] = {a->pos[0] - hero[0], a->pos[1] - hero[1], a->pos[2] - hero[2]};
    const f32 distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (distance > 600.0f) continue;
    // Folds the difference in heading into 0..180 degrees off the hero's nose: -10 becomes 350 and
    // then 10.
    f32 bearing = std::fmod(heading_of(d[1], d[0]) - hero_damp.heading, 360.0f);
    if (bearing < 0.0f) bearing += 360.0f;
    if (bearing > 180.0f) bearing = 360.0f - bearing;
    // The lowest score wins, and being off to the side costs distance. A target 450 away straight
    // ahead scores 450 and beats one 100 away at 40 degrees, which scores 500.
    const f32 score = bearing < 30.0f ? distance : bearing < 50.0f ? distance + 400.0f : distance + 1000.0f;
    if (score > best_score) continue;
    // Room to fall: nothing above it, and no other cow already on its way.
    const f32 low[3] = {a->pos[0], a->pos[1], a->pos[2] + 5.0f}, high[3] = {a->pos[0], a->pos[1], a->pos[2] + 105.0f};
    f32 hit[3];
    if (ray_query(low, high, arena->block, hit)) continue;
    bool taken = false;
    // A taken target is known by address: a dropper's special_stage points at the pos of the alien
    // it was sent to.
    for (const Alien& o : alien_pool.records)
      if (o.alive && (o.flags[3] & AF3_DROPPER) && o.behaviour.dropper.special_stage == a->pos) taken = true;
    if (taken) continue;
    best = a;
    best_score = score;
  }
  SndPlaySingle(level_samples.cow, 1);
  const i32 index = enemy_type_find("COW");
  if (index < 0) return;
  // Without a target the cow appears 100 above the hero himself.
  const f32* goal = best ? best->pos : nullptr;
  const f32 x = goal ? goal[0] : hero[0], y = goal ? goal[1] : hero[1], z = (goal ? goal[2] : hero[2]) + 100.0f;
  Alien* cow = enemy_spawn(arena, x, y, z, 0, index, nullptr, 0);
  if (!cow) return;
  alien_set_flags_word(*cow, 0x40000806);
  cow->health = ALIEN_INDESTRUCTIBLE;
  cow->vel[2] = -cow->gravity;
  // Aliens live in the pool for the whole level, so the point stays valid;
  // without a target the cow follows the hero.
  cow->behaviour.dropper.special_stage = goal ? goal : &hero_damp.pos.x;
  cow->behaviour.dropper.behaviour_timer = 0.5f;
}

void weapon_select_keys() {
  const ControlRecord& c = control_record;
  HeroPlay& p = hero_play;
  // The lowest digit held decides and ends the call, even when its weapon is empty and the choice
  // stays as it was. Weapon 0 needs no ammunition.
  for (int k = 0; k <= 5; ++k) {
    if (!c.digit[k]) continue;
    if (k == 0 || p.ammo[k - 1] != 0) p.weapon_wanted = u8(k);
    return;
  }
  const int step = c.item_next ? 1 : c.item_prev ? -1 : 0;
  if (!step) return;
  // Stepping starts from the wanted weapon. Going up from 5 wraps to 0, which is accepted without
  // ammunition and so ends a search through empty counters.
  i32 w = p.weapon_wanted;
  // At most one round of the six, so empty counters cannot hold it.
  for (int n = 0; n < 6; ++n) {
    w += step;
    if (w < 0) w = 5;
    if (w > 5) w = 0;
    if (w == 0 || p.ammo[w - 1] >= 1) break;
  }
  p.weapon_wanted = u8(w);
}

void item_select(int value, int direct) {
  HeroPlay& p = hero_play;
  // Set before the early returns, so the inventory shows even when the selection cannot change.
  p.inv_timer = INV_SHOW_FRAMES;
  const i32 count = std::clamp(p.item_count, 0, HERO_ITEM_SLOTS);
  if (count == 0) return;
  // With `direct` the value is a slot number, otherwise a step of 1 or -1. A gatling's slot is
  // refused in the first case and stepped over in the second: with one in slot 1, a step up from 0
  // lands on 2.
  if (direct) {
    if (value >= 0 && value < count && p.items[value].code != ITEM_GATT) p.item_selected = value;
    return;
  }
  if (count == 1) return;
  i32 s = std::clamp(p.item_selected, 0, count - 1);
  // A round of the slots at most: an inventory of gatling rounds alone
  // (only a damaged save holds one) cannot hold it.
  for (i32 n = 0; n < count; ++n) {
    s += value;
    if (s < 0) s = count - 1;
    if (s >= count) s = 0;
    if (p.items[s].code != ITEM_GATT) break;
  }
  p.item_selected = s;
}

void item_select_keys() {
  // With no items item_select is not reached, so its timer is not started.
  if (hero_play.item_count <= 0) return;
  const ControlRecord& c = control_record;
  if (c.item_next) item_select(1, 0);
  if (c.item_prev) item_select(-1, 0);
  for (int k = 0; k < 10; ++k)
    if (c.digit[k]) item_select(k, 1);
}

void pickup_throw() {
  HeroPlay& p = hero_play;
  if (p.item_count <= 0 || p.item_count > HERO_ITEM_SLOTS) return;
  const i32 slot = p.item_selected;
  if (slot < 0 || slot >= p.item_count) return;
  InventoryItem& item = p.items[slot];
  // The code indexes item_names on the next line, so it must lie within 1..ITEM_CODES.
  if (item.code < 1 || item.code > ITEM_CODES) return;
  const i32 index = enemy_type_find(item_names[item.code - 1]);
  // Entry 0 is refused as a type to throw; it serves below as the stand-by type when cloning
  // fails.
  if (index <= 0 || index >= ENEMY_TABLE_SIZE) return;
  Arena* arena = hero_damp.current_arena;
  Alien* a = arena ? alien_alloc(arena) : nullptr;
  if (!a) {
    error_log("Cannot create a thrown pickup");
    return;
  }
  AlienType* clone = alien_type_clone(enemy_table.entries[size_t(index)]);
  a->type = clone ? clone : &enemy_table.entries[0];
  a->type_index = u16(index);
  const f32 at[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z + THROW_HEIGHT};
  std::memcpy(a->start_pos, at, sizeof at);
  std::memcpy(a->pos, at, sizeof at);
  // The previous position is set as well, so the new alien does not seem to have travelled from
  // elsewhere.
  std::memcpy(a->prev_pos, at, sizeof at);
  // Type and position are in place before this call; flags, timer, scale and velocity follow it,
  // so they hold whatever it fills in.
  alien_create(*a);
  alien_set_flags_word(*a, alien_flags_word(*a) | THROWN_FLAGS);
  const bool long_wait = item.code == ITEM_SEAL || item.code == ITEM_SBONE;
  a->behaviour.pickup.pickup_timer = long_wait ? THROW_TIMER_LONG : THROW_TIMER;
  a->drag = 0.0f;
  a->scale = 0.1f;
  a->behaviour.pickup.item_code = u32(item.code);
  a->heading = hero_damp.heading;
  f32 s, c;
  sin_cos(hero_damp.heading, s, c);
  // A bomb leaves at 75 along the hero's heading, other items at 25.
  const f32 speed = THROW_SPEED * (item.code == ITEM_HBOMB ? 3.0f : 1.0f);
  a->vel[0] = c * speed;
  a->vel[1] = s * speed;
  // Thrown from the parachute, the item gets no upward push.
  a->vel[2] = hero_damp.state == DAMP_CHUTE ? 0.0f : THROW_RISE;
  if (item.code == ITEM_DUMMY && !inventory.dummy.empty()) {
    // The alien keeps a pointer into inventory.dummy, so that buffer must stay in place as long as
    // the alien uses it.
    a->anim = inventory.dummy.data();
    a->anim_name = nullptr;
    a->anim_frame = -1;
    a->anim_stop = -1;
    a->anim_speed = 0.0f;
    a->anim_pos = 0.0f;
  }
  alien_pose(*a);
  p.inv_timer = INV_SHOW_FRAMES;
  // The item is paid for last: the failure returns above leave the count untouched. `item` refers
  // into the slot, so it must not be used after the removal.
  if (--item.count <= 0) inventory_remove(slot);
}

int inventory_count_kind(int kind) {
  const HeroPlay& p = hero_play;
  int sum = 0;
  for (i32 i = 0; i < std::clamp(p.item_count, 0, HERO_ITEM_SLOTS); ++i)
    if (p.items[i].code == kind) sum += kind == ITEM_GATT ? p.gatling_ammo : p.items[i].count;
  return sum;
}

// Takes from the first slot with that code, and does nothing when there is none.
void inventory_use_up(int code) {
  HeroPlay& p = hero_play;
  const i32 slot = slot_of(code);
  if (slot < 0) return;
  InventoryItem& item = p.items[slot];
  // The gatling item is its rounds: used up, they are all gone.
  if (code == ITEM_GATT) {
    p.gatling_ammo = 0;
    item.count = 0;
  } else {
    item.count -= 1;
  }
  if (item.count <= 0) inventory_remove(slot);
  p.inv_timer = INV_SHOW_FRAMES;
}

void inventory_remove(int slot) {
  HeroPlay& p = hero_play;
  const i32 count = std::clamp(p.item_count, 0, HERO_ITEM_SLOTS);
  if (slot < 0 || slot >= count) return;
  for (i32 i = slot + 1; i < count; ++i) {
    InventoryItem& item = p.items[i - 1];
    // Later items move down one slot. Their home shifts 48 to the left and the speed is worked out
    // anew from where the icon is now, so it glides over.
    item = p.items[i];
    item.home_x -= ICON_STEP;
    item.vx = (f32(item.home_x) - item.x) * ICON_GLIDE;
  }
  // The last slot is now a duplicate or the removed item itself, so it is cleared.
  p.items[count - 1] = InventoryItem{};
  p.item_count = count - 1;
  // A selection on the old last slot would point past the end: with four items and slot 3
  // selected, it becomes 2.
  if (p.item_selected == p.item_count && p.item_selected != 0) --p.item_selected;
  // Moves the selection off a gatling to a neighbouring slot, up from slot 0 and down otherwise.
  // With a single item left there is no neighbour, so it stays.
  if (p.item_count > 1 && p.items[p.item_selected].code == ITEM_GATT)
    p.item_selected = p.item_selected == 0 ? 1 : p.item_selected - 1;
}
