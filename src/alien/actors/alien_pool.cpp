/*
 * Hands out, empties and recycles alien records, each linked through its single `next` into an
 * arena chain or the free list. A record normally passes through alien_alloc, then alien_free,
 * which empties it but leaves it linked, and later arena_reap_aliens, which finds it dead and
 * returns it to the free list. When the free list is empty, alien_alloc runs the last two steps at
 * once on an alien from a far arena. Since records are reused, freeing one also clears the
 * pointers to it held by aliens, the hero, bullets and the event camera.
 */
#include "alien/actors/alien_pool.h"

#include "alien/actors/alien_type.h"
#include "level/traverse/arena.h"
#include "level/effects/chunk.h"
#include "level/events/event_view.h"
#include "level/hero/bullet.h"
#include "level/hero/hero.h"
#include "platform/sound.h"
#include "shell/run/error_log.h"
#include "shell/files/name_compare.h"
#include "shell/shell_state.h"

AlienPool alien_pool;

namespace {

constexpr u8 MOTION_ALERT = 15;
constexpr i32 ALERT_END_FRAMES = 10;
constexpr i32 CONTROL_LOSS_DAMAGE = 50;

bool type_named(const Alien& a, const char* name) {
  return name_equal(enemy_table.entries[a.type_index].name, name) != 0;
}

// Aliens of far arenas that may give their record to a new alien: the
// common soldiers while they are plain and mortal, and shots at once.
bool recyclable(const Alien& a) {
  // The index is checked before type_named uses it to read the enemy table.
  if (a.type_index == 0 || a.type_index >= ENEMY_TABLE_SIZE) return false;
  if (type_named(a, "XG") || type_named(a, "XF"))
    return !a.death_script && !(a.flags[0] & AF0_INERT) && a.health < ALIEN_INDESTRUCTIBLE;
  return type_named(a, "BOLT") || type_named(a, "BIGBOLT");
}

Alien* find_recyclable() {
  for (i32 i = 0; i < arena_table.count; ++i) {
    Arena* arena = &arena_table.arenas[i];
    if (arena == hero_damp.current_arena || arena == hero_damp.neighbour_arena) continue;
    for (Alien* a = arena->alien_chain; a; a = a->next)
      if (recyclable(*a)) return a;
  }
  return nullptr;
}

void clear_link(Alien*& link, const Alien* alien) {
  if (link == alien) link = nullptr;
}

void clear_alien_links(Alien& holder, const Alien* alien) {
  clear_link(holder.follow, alien);
  clear_link(holder.attach_to, alien);
  clear_link(holder.linked, alien);
}

}  // namespace

void alien_pool_build() {
  for (Alien& a : alien_pool.records) alien_clear(a);
  // The loop stops one short, so the end of the free list rests on the `next` that alien_clear
  // leaves in the last record.
  for (size_t i = 0; i + 1 < alien_pool.records.size(); ++i) alien_pool.records[i].next = &alien_pool.records[i + 1];
  alien_pool.free_list = &alien_pool.records[0];
  alien_pool.tracked_alien = nullptr;
  alien_clear(alien_pool.scratch);
  alien_pool.scratch_running = false;
  // Assigning a blank type frees nothing, so blocks that the entries still own must be released
  // beforehand.
  for (AlienType& t : enemy_table.entries) t = AlienType{};
}

Alien* alien_alloc(Arena* arena) {
  if (!arena) return nullptr;
  if (!alien_pool.free_list) {
    Alien* victim = find_recyclable();
    if (!victim) {
      error_log("No Aliens available!");
      return nullptr;
    }
    // The order matters: alien_free needs the owned chunks, sound and type still in the record,
    // and alien_unchain would clear them. alien_free keeps `arena`, by which alien_unchain finds
    // the chain.
    alien_free(victim);
    alien_unchain(victim);
    if (!alien_pool.free_list) return nullptr;
  }
  Alien* a = alien_pool.free_list;
  // The free list moves on before alien_clear wipes the record's `next`.
  alien_pool.free_list = a->next;
  alien_clear(*a);
  a->next = arena->alien_chain;
  a->arena = arena;
  a->alive = 1;
  arena->alien_chain = a;
  return a;
}

void alien_unchain(Alien* alien) {
  // `link` points at the pointer that leads to the record, so the head needs no special case:
  // removing B from A, B, C writes A's `next`, removing A writes the arena's `alien_chain`.
  Alien** link = alien->arena ? &alien->arena->alien_chain : nullptr;
  while (link && *link && *link != alien) link = &(*link)->next;
  if (!link || !*link) {
    error_log("Cannot delete alien from chain because its not in it!!");
    shell.quit_requested = 1;
    return;
  }
  *link = alien->next;
  alien_clear(*alien);
  alien->next = alien_pool.free_list;
  alien_pool.free_list = alien;
}

void alien_free(Alien* alien) {
  for (Chunk*& chunk : alien->chunks) {
    if (!chunk) continue;
    chunk_release(chunk);
    chunk = nullptr;
  }
  if (alien->sound) {
    SndStop(alien->sound);
    alien->sound = nullptr;
    alien->loop_sound = nullptr;
  }
  if (alien_pool.tracked_alien == alien) alien_pool.tracked_alien = nullptr;
  if (alien->motion_mode == MOTION_ALERT) hero_damp.alert_end_timer = ALERT_END_FRAMES;
  // Entries 0 and 1 belong to the table and are not freed here. Another type is taken to be a heap
  // clone owned by this alien alone.
  if (alien->type && alien->type != &enemy_table.entries[0] && alien->type != &enemy_table.entries[1])
    alien_type_free(alien->type);
  // `next` and `arena` survive the clearing, so a walk over the chain can pass through the dead
  // record and reaping can find it.
  Alien* next = alien->next;
  Arena* arena = alien->arena;
  alien_clear(*alien);
  alien->next = next;
  alien->arena = arena;
  alien_clear_refs(alien);
}

void alien_clear_refs(Alien* alien) {
  for (Alien& a : alien_pool.records) clear_alien_links(a, alien);
  for (i32 i = 0; i < arena_table.count; ++i) clear_alien_links(arena_table.arenas[i].script_alien, alien);
  clear_alien_links(alien_pool.scratch, alien);
  if (hero_damp.control_alien == alien) {
    // The pointer is cleared before the damage, so whatever the damage sets off no longer sees the
    // freed alien.
    hero_damp.control_alien = nullptr;
    hero_damage(CONTROL_LOSS_DAMAGE, nullptr);
  }
  // Every other pointer the hero's state keeps goes too: the record may be
  // handed to a new alien at once.
  for (Alien** p : {&hero_damp.under_alien, &hero_damp.platform_alien, &hero_damp.aim_alien, &hero_damp.ride_alien,
                    &hero_damp.special_alien_1, &hero_damp.special_alien_2, &hero_damp.target_alien})
    clear_link(*p, alien);
  bullets_forget_target(alien);
  // A scene's camera that watched it stays where it is.
  if (event_camera.ev_object == alien) event_camera.ev_object = nullptr;
}

void arena_reap_aliens(Arena* arena) {
  if (!arena) return;
  if (arena == hero_damp.current_arena) {
    // Retired types are chained through their `variant` field. A countdown of 3 is freed on the
    // third pass over the current arena; passes over other arenas do not count.
    AlienType** link = &enemy_table.retired_types;
    while (*link) {
      AlienType* t = *link;
      if (--t->countdown == 0) {
        *link = t->variant;
        alien_type_free(t);
      } else {
        link = &t->variant;
      }
    }
  }
  for (Alien* a = arena->alien_chain; a;) {
    // alien_unchain points `next` into the free list, so the successor must be read first.
    Alien* next = a->next;
    if (!a->alive) alien_unchain(a);
    a = next;
  }
}
