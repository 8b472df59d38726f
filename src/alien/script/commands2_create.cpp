// Actions of the second opcode range that create aliens in the running
// Alien's arena (doors, special enemies, linked partners, rows along a
// path) and explosions.
#include <cmath>

#include "alien/level_hooks.h"
#include "alien/actors/alien_create.h"
#include "alien/actors/alien_frame.h"
#include "alien/motion/alien_geometry.h"
#include "alien/script/alien_lookup.h"
#include "alien/motion/alien_path.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "alien/script/commands2.h"
#include "level/traverse/arena.h"
#include "level/hero/hero.h"
#include "shell/run/error_log.h"
#include "shell/files/name_compare.h"

namespace {

constexpr u32 SPECIAL_FLAGS = 0x002008A6;  // flags of special enemies and of rows along a path
constexpr u32 DOOR_FLAGS = 0x01108000;
constexpr u32 NEXT_ID = 0x80000000;        // CreateEnemyHeading: the id's top bit asks for the next ID
constexpr u8 POINT_REF = 3;
constexpr i32 BLAST_KIND_SCRIPT = -5;

// The enemy-table entry of a type name and the ID after the highest of
// that type in the arena; false (reported by the look-up) for a type the
// table lacks.
struct NewOfType {
  i32 type;
  u16 id;
};
bool new_of_type(const char* name, Arena* arena, NewOfType& out) {
  out.type = enemy_type_find(name);
  if (out.type < 0) return false;
  out.id = u16(alien_max_id(name, arena) + 1);
  return true;
}

// A point operand: u8 p naming `ref_world`[p] for mode 3, else three
// floats (mode 1: added to `pos`, mode 2: turned into the Alien's frame,
// any other mode: as they are). False when p names no reference point.
bool read_point(ScriptRun& run, u8 mode, f32 out[3]) {
  const Alien& a = *run.alien;
  if (mode == POINT_REF) {
    const u8 p = read_u8(run);
    if (run.fault) return false;
    if (p >= ALIEN_REF_POINTS) {
      error_logf("Reference point %d out of range", int(p));
      return false;
    }
    for (int k = 0; k < 3; ++k) out[k] = a.ref_world[p][k];
    return true;
  }
  f32 v[3];
  for (f32& x : v) x = read_f32(run);
  if (mode == 1)
    for (int k = 0; k < 3; ++k) out[k] = v[k] + a.pos[k];
  else if (mode == 2) alien_offset_point(a, v, out);
  else
    for (int k = 0; k < 3; ++k) out[k] = v[k];
  return !run.fault;
}

// The parts of a door's type that lock it ("LOCK") and the ones named
// H C... that show it.
void door_part_masks(Alien& door) {
  DoorBehaviour& d = door.behaviour.door;
  d.lock_parts = 0;
  d.hc_parts = 0;
  const AlienType* t = door.type;
  for (i32 i = 0; t && t->parts && i < t->part_count && i < 32; ++i) {
    const char* name = t->parts[i].name;
    if (name_equal(name, "LOCK")) d.lock_parts |= 1u << i;
    else if (name[0] == 'H' && name[1] == 'C') d.hc_parts |= 1u << i;
  }
}

}  // namespace

void command_create_door(ScriptRun& run) {
  f32 p[4];
  for (f32& x : p) x = read_f32(run);
  const u32 id = read_u32(run);
  const char* type_name = read_name(run);
  const char* arena_name = read_name(run);
  const u8* script = read_offset(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  Arena* target = arena_find_or_fail(arena_name);
  if (!target) return;
  const i32 t = enemy_type_find(type_name);
  if (t < 0) return;
  if (Alien* door = door_find(a.arena, target, u16(t))) {
    if (door->arena != hero_damp.current_arena && door->arena != hero_damp.neighbour_arena) {
      door->arena_request = door->behaviour.door.other_arena;
      alien_change_arena(*door);
    }
    return;
  }
  Alien* door = enemy_spawn(a.arena, p[0], p[1], p[2], u16(id), t, script, 1);
  if (!door) return;
  door->heading = p[3];
  door->behaviour.door.other_arena = target;
  alien_set_flags_word(*door, DOOR_FLAGS);
  door_part_masks(*door);
}

void command_create_enemy_at_point(ScriptRun& run) {
  const u8 p = read_u8(run);
  const char* name = read_name(run);
  const u8* script = read_offset(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  if (p >= ALIEN_REF_POINTS) {
    error_logf("Reference point %d out of range", int(p));
    return;
  }
  NewOfType n;
  if (!new_of_type(name, a.arena, n)) return;
  const f32* at = a.ref_world[p];
  enemy_spawn(a.arena, at[0], at[1], at[2], n.id, n.type, script, 0);
}

void command_create_enemy_from(ScriptRun& run) {
  const u8 mode = read_u8(run);
  const Alien& a = *run.alien;
  f32 origin[3] = {a.pos[0], a.pos[1], a.pos[2]};
  if (mode == 1 || mode == 2) {
    f32 v[3];
    for (f32& x : v) x = read_f32(run);
    if (mode == 1) alien_offset_point(a, v, origin);
    else
      for (int k = 0; k < 3; ++k) origin[k] = v[k];
  }
  const f32 sx = read_f32(run), sy = read_f32(run), sz = read_f32(run);
  const char* name = read_name(run);
  const u8* script = read_offset(run);
  if (run.fault) return;
  enemy_create(a.arena, origin[0], origin[1], origin[2], sx, sy, sz, name, script);
}

void command_create_special_enemy(ScriptRun& run) {
  f32 p[3];
  for (f32& x : p) x = read_f32(run);
  const char* name = read_name(run);
  const u8* script = read_offset(run);
  if (run.fault) return;
  Arena* arena = run.alien->arena;
  Alien* made = nullptr;
  if (name_equal(name, "SW_LTN")) {
    made = enemy_create(arena, p[0], p[1], p[2], 6.0f, 6.0f, 6.0f, name, script);
  } else if (name_equal(name, "BONEFLC")) {
    made = enemy_create(arena, p[0], p[1], p[2], 9.0f, 9.0f, 6.0f, name, script);
  } else {
    NewOfType n;
    if (!new_of_type(name, arena, n)) return;
    made = enemy_spawn(arena, p[0], p[1], p[2], n.id, n.type, script, 0);
  }
  if (made) alien_set_flags_word(*made, SPECIAL_FLAGS);
}

void command_explode(ScriptRun& run) {
  const u8 mode = read_u8(run);
  f32 point[3];
  const bool ok = read_point(run, mode, point);
  const f32 scale = read_f32(run);
  if (run.fault || !ok) return;
  explosion_spawn(run.alien->arena, point, scale);
}

void command_explode_with_blast(ScriptRun& run) {
  const u8 mode = read_u8(run);
  f32 point[3];
  const bool ok = read_point(run, mode, point);
  const f32 scale = read_f32(run), damage = read_f32(run), radius = read_f32(run);
  const u8 flags = read_u8(run);
  if (run.fault || !ok) return;
  explosion_spawn(run.alien->arena, point, scale);
  blast_damage(point, operand_whole(damage), radius, 1, nullptr, flags, BLAST_KIND_SCRIPT);
}

void command_create_linked(ScriptRun& run) {
  const char* name = read_name(run);
  const u8* script = read_offset(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  NewOfType n;
  if (!new_of_type(name, a.arena, n)) return;
  Alien* made = enemy_spawn(a.arena, a.pos[0], a.pos[1], a.pos[2], n.id, n.type, script, 0);
  if (!made) return;
  a.linked = made;
  made->linked = &a;
}

// A step that is not positive would never reach the end of the path; such
// a row, or a path that is no path, makes nothing. A full pool ends the row.
void command_spawn_along_path(ScriptRun& run) {
  const u8* path = read_offset(run);
  const f32 step = read_f32(run);
  const char* name = read_name(run);
  const u8* script = read_offset(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  f32 probe[3];
  if (!path || !path_point_at(path, 0.0f, probe)) {
    error_log("SpawnAlongPath: no path");
    return;
  }
  if (!(step > 0.0f)) {
    error_logf("SpawnAlongPath: step %g", f64(step));
    return;
  }
  NewOfType n;
  if (!new_of_type(name, a.arena, n)) return;
  const f32 last = f32(path_last_time(path));
  i32 made_count = 0;
  for (f32 s = 0.0f; s < last && made_count < ALIEN_POOL_SIZE; s += step) {
    f32 p[3];
    path_point_at(path, s, p);
    Alien* made = enemy_spawn(a.arena, p[0], p[1], p[2], n.id++, n.type, script, 0);
    if (!made) return;
    alien_set_flags_word(*made, SPECIAL_FLAGS);
    ++made_count;
  }
}

void command_create_enemy_heading(ScriptRun& run) {
  f32 p[4];
  for (f32& x : p) x = read_f32(run);
  const u32 id = read_u32(run);
  const char* name = read_name(run);
  const u8* script = read_offset(run);
  if (run.fault) return;
  Arena* arena = run.alien->arena;
  NewOfType n;
  if (!new_of_type(name, arena, n)) return;
  if (!(id & NEXT_ID)) n.id = u16(id);
  Alien* made = enemy_spawn(arena, p[0], p[1], p[2], n.id, n.type, script, 0);
  if (made) made->heading = p[3];
}
