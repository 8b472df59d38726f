// Commands that make new aliens: a chain of followers, a bullet from a
// reference point or a model part, and enemies at a point or at an offset
// from the Alien.
#include "alien/actors/alien_create.h"
#include "alien/motion/alien_geometry.h"
#include "alien/script/alien_lookup.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "alien/script/commands.h"
#include "level/traverse/arena.h"
#include "shell/run/error_log.h"
#include "shell/files/name_compare.h"

namespace {

constexpr u8 SOURCE_REF_POINT = 0;

// The first enemy-table entry of that name, or -1 (an empty name names none).
i32 type_lookup(const char* name) {
  if (!*name) return -1;
  for (i32 i = 0; i < ENEMY_TABLE_SIZE; ++i)
    if (name_equal(enemy_table.entries[size_t(i)].name, name)) return i;
  return -1;
}

void place(Alien& a, Arena* arena, const f32 p[3]) {
  for (int k = 0; k < 3; ++k) a.start_pos[k] = a.pos[k] = a.prev_pos[k] = p[k];
  a.arena = arena;
}

// The highest ID among the living aliens of the arena led by the leader;
// -1 when none.
i32 highest_follower_id(const Arena& arena, const Alien& leader) {
  i32 best = -1;
  for (const Alien* a = arena.alien_chain; a; a = a->next)
    if (a->alive && a->follow == &leader && i32(a->id) > best) best = a->id;
  return best;
}

void create_enemy_at(ScriptRun& run, const f32 at[3], const char* type, const u8* script) {
  Arena* arena = run.alien->arena;
  const i32 t = enemy_type_find(type);
  if (t < 0 || !arena) return;
  const i32 id = alien_max_id(type, arena) + 1;
  enemy_spawn(arena, at[0], at[1], at[2], u16(id), t, script, 0);
}

}  // namespace

void command_create_chain(ScriptRun& run) {
  Alien& a = *run.alien;
  const u8 n = read_u8(run);
  const char* type = read_name(run);
  const u8* script = read_offset(run);
  if (run.fault) return;
  const i32 t = type_lookup(type);
  if (t < 0) {
    error_logf("CreateChain %s not found", type);
    return;
  }
  Arena* arena = a.arena;
  if (!arena) return;
  const i32 m = highest_follower_id(*arena, a);
  for (i32 i = 0; i < n; ++i) {
    Alien* c = alien_alloc(arena);
    if (!c) return;
    c->type = alien_type_clone(enemy_table.entries[size_t(t)]);
    if (!c->type) {
      // The record keeps the shared effect type, which frees itself when
      // its animation has played; the chain ends here.
      c->type = &enemy_table.entries[0];
      return;
    }
    c->type_index = u16(t);
    place(*c, arena, a.pos);
    alien_create(*c);
    if (!c->alive) continue;
    c->state = ALIEN_STATE_SPAWNED;
    c->motion_mode = MMODE_CHAIN;
    c->follow = &a;
    c->id = u16(m + (n - 1 - i) + 1);
    c->resume = script;
  }
}

void command_fire_bullet(ScriptRun& run) {
  Alien& a = *run.alien;
  const u8 source = read_u8(run);
  u8 point = 0;
  const char* part = "";
  if (source == SOURCE_REF_POINT) point = read_u8(run);
  else part = read_name(run);
  const char* type = read_name(run);
  const u8* script = read_offset(run);
  if (point >= ALIEN_REF_POINTS) run.fault = true;
  if (run.fault) return;
  const i32 t = type_lookup(type);
  if (t < 0) {
    error_logf("Bullet %s not found", type);
    return;
  }
  f32 start[3];
  if (source == SOURCE_REF_POINT) {
    for (int k = 0; k < 3; ++k) start[k] = a.ref_world[point][k];
  } else {
    part_centre_world(a, part, start);
  }
  Arena* arena = a.arena;
  if (!arena) return;
  Alien* b = alien_alloc(arena);
  if (!b) return;
  b->type = alien_type_clone(enemy_table.entries[size_t(t)]);
  if (!b->type) b->type = &enemy_table.entries[0];
  b->type_index = u16(t);
  place(*b, arena, start);
  alien_create(*b);
  if (!b->alive) return;
  b->motion_mode = MMODE_SHOT;
  b->flags[0] |= AF0_INERT;
  b->flags[1] |= AF1_BULLET;
  b->flags[2] |= AF2_CHANGES_ARENA;
  b->heading = a.heading;
  b->pitch = a.pitch;
  b->resume = script;
}

void command_create_enemy(ScriptRun& run) {
  f32 at[3];
  for (f32& v : at) v = read_f32(run);
  const char* type = read_name(run);
  const u8* script = read_offset(run);
  if (!run.fault) create_enemy_at(run, at, type, script);
}

void command_create_enemy_relative(ScriptRun& run) {
  f32 offset[3];
  for (f32& v : offset) v = read_f32(run);
  const char* type = read_name(run);
  const u8* script = read_offset(run);
  if (run.fault) return;
  f32 at[3];
  alien_offset_point(*run.alien, offset, at);
  create_enemy_at(run, at, type, script);
}
