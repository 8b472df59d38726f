/*
 * Looks aliens, doors and enemy types up by walking arena chains and the enemy table. The two
 * pickers share one test, candidate, and alien_pick_other chooses between them and keeps the
 * result in `linked`, the field through which SELECT_LINKED commands reach their receiver. The
 * pickers read self.arena unchecked, so alien_pick_other must rule out a missing arena first.
 */
#include "alien/script/alien_lookup.h"

#include "alien/alien.h"
#include "alien/alien_maths.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/arena.h"
#include "level/traverse/collision.h"
#include "shell/run/error_log.h"
#include "shell/files/name_compare.h"
#include "shell/random.h"

namespace {

constexpr f32 BONES_REACH = 200.0f;
constexpr f32 BONES_RISE_MAX = 9.0f;

bool type_is(const Alien& a, const char* name) { return a.type && name_equal(a.type->name, name); }

// Another living alien of the arena whose type bears the name.
bool candidate(const Alien& a, const Alien& self, const char* name) {
  return &a != &self && a.alive && type_is(a, name);
}

bool bones_in_sight(const Alien& a, const Alien& self) {
  if (!(a.flags[1] & AF1_BONES)) return false;
  if (vec_distance(vec3_of(a.pos), vec3_of(self.pos)) > BONES_REACH) return false;
  // Only the rise is limited: an alien 10 above is refused, while one 50 below still passes if it
  // is within reach.
  if (a.pos[2] - self.pos[2] > BONES_RISE_MAX) return false;
  if (!self.arena) return false;
  const f32 from[3] = {self.pos[0], self.pos[1], self.pos[2] + 20.0f};
  const f32 to[3] = {a.pos[0], a.pos[1], a.pos[2] + 2.0f};
  f32 hit[3];
  // The ray runs from 20 above self to 2 above the other; a query that hits nothing means a clear
  // view.
  return !ray_query(from, to, self.arena->block, hit);
}

// Takes two passes over the chain: the first counts the candidates, the second walks to the drawn
// one. Both must use the same test, or the draw would not match the count.
Alien* pick_random(const char* name, Alien& self) {
  i32 count = 0;
  for (Alien* a = self.arena->alien_chain; a; a = a->next) count += candidate(*a, self, name);
  if (count == 0) return nullptr;
  i32 r = random_range(count);
  // The && lets r drop only on a candidate: with r = 2, two candidates are passed over and the
  // third is returned.
  for (Alien* a = self.arena->alien_chain; a; a = a->next)
    if (candidate(*a, self, name) && r-- == 0) return a;
  return nullptr;
}

Alien* pick_nearest(const char* name, Alien& self, bool bones) {
  Alien* best = nullptr;
  f32 best_d = 0.0f;
  for (Alien* a = self.arena->alien_chain; a; a = a->next) {
    if (!candidate(*a, self, name) || (bones && !bones_in_sight(*a, self))) continue;
    const f32 d = vec_distance(vec3_of(a->pos), vec3_of(self.pos));
    // The !best test lets the first candidate in although best_d starts at 0. The strict
    // comparison keeps the alien earlier in the chain when two are equally far.
    if (!best || d < best_d) best = a, best_d = d;
  }
  return best;
}

}  // namespace

i32 enemy_type_find(const char* name) {
  for (i32 i = 0; i < ENEMY_TABLE_SIZE; ++i)
    if (name_equal(enemy_table.entries[size_t(i)].name, name)) return i;
  error_logf("ENEMY name %s not found", name);
  return -1;
}

i32 alien_max_id(const char* type_name, Arena* arena) {
  i32 best = -1;
  if (!arena) return best;
  for (const Alien* a = arena->alien_chain; a; a = a->next)
    if (a->alive && type_is(*a, type_name) && i32(a->id) > best) best = a->id;
  return best;
}

Alien* door_find(Arena* a, Arena* b, u16 type_index) {
  for (Arena* chain : {a, b}) {
    if (!chain) continue;
    for (Alien* d = chain->alien_chain; d; d = d->next) {
      // The door flag has to be tested before other_arena is read, because the behaviour block
      // holds a door's data only under that flag.
      if (!d->alive || d->type_index != type_index || !(d->flags[2] & AF2_DOOR)) continue;
      const Arena* other = d->behaviour.door.other_arena;
      if ((d->arena == a && other == b) || (d->arena == b && other == a)) return d;
    }
  }
  return nullptr;
}

Alien* alien_pick_other(i32 mode, const char* name, Alien& alien) {
  // Cleared before anything else, so a missing arena, an unknown mode or a failed search also
  // drops the earlier link.
  alien.linked = nullptr;
  if (!alien.arena) return nullptr;
  switch (mode) {
    case 0: alien.linked = pick_random(name, alien); break;
    case 1: alien.linked = pick_nearest(name, alien, false); break;
    case 2: alien.linked = pick_nearest(name, alien, true); break;
    default: break;
  }
  return alien.linked;
}
