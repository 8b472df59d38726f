/*
 * Builds aliens of every kind from a pool record: a maker gives the record a type and a place,
 * then passes it to alien_create for its defaults, init script and pose. The init script can
 * remove the Alien, so each maker tests `alive` before touching the record again. State and main
 * script are set after that call, because alien_create leaves `resume` null. arena_spawn_aliens
 * feeds hot spots into the same path, while run_commands_scratch goes round the pool and runs
 * commands on one reserved record.
 */
#include "alien/actors/alien_create.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "alien/alien.h"
#include "alien/actors/alien_pose.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "alien/script/command_file.h"
#include "alien/script/interpreter.h"
#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/level_samples.h"
#include "platform/sound.h"
#include "shell/run/error_log.h"
#include "shell/files/name_compare.h"
#include "shell/screens/stats_screens.h"
#include "shell/vec_maths.h"

namespace {

constexpr u32 DOOR_CLOSED = 0x08;
constexpr f32 DOOR_RADIUS = 20.0f;
constexpr u32 SOUND_AT_POINT = 0x10006;
constexpr i32 SOUND_VOLUME = 32767;
constexpr f32 SOUND_REACH = 200.0f;
// Room for 47 characters and the ending zero; snprintf cuts a longer key, and the script is then
// looked up under the cut name.
constexpr size_t KEY_SIZE = 48;

void place(Alien& a, Arena* arena, f32 x, f32 y, f32 z) {
  const f32 p[3] = {x, y, z};
  // Setting prev_pos with pos makes the first frame's movement start from here, not from the
  // origin. start_pos is what same_place later compares with the hot spot.
  for (int k = 0; k < 3; ++k) a.start_pos[k] = a.pos[k] = a.prev_pos[k] = p[k];
  a.arena = arena;
}

// The table entry's own clone, or entry 0 when none can be made.
AlienType* type_clone_of(i32 index) {
  AlienType* clone = alien_type_clone(enemy_table.entries[size_t(index)]);
  // The fallback is the shared table entry itself, not a copy, so the hot-spot spawners need no
  // null test on the type.
  return clone ? clone : &enemy_table.entries[0];
}

// The Alien's record given back: its type is not its own yet, so nothing
// else is released.
Alien* give_back(Alien* a) {
  a->type = nullptr;
  alien_free(a);
  return nullptr;
}

void play_at(SndSample* sample, const f32 pos[3]) {
  // The last parameter is an integer that carries the bits of a float, so 200.0f goes in as
  // 0x43480000; a plain conversion would pass 200.
  SndPlayAt(nullptr, sample, SOUND_AT_POINT, pos, nullptr, nullptr, SOUND_VOLUME, 1.0f,
            std::bit_cast<i32>(SOUND_REACH));
}

bool same_place(const Alien& a, const HotSpot& h) {
  // Exact comparison works because place() stored these same three values.
  return a.start_pos[0] == h.box[0] && a.start_pos[1] == h.box[1] && a.start_pos[2] == h.box[2];
}

// A living alien of the arena that came from this placement.
bool placement_alive(const Arena& arena, const HotSpot& h, u16 type_index, const u16* id) {
  // Pickups pass a null `id` and match on type and place alone. Dead aliens do not count, so a
  // killed one is made again the next time the arena spawns.
  for (const Alien* a = arena.alien_chain; a; a = a->next)
    if (a->alive && a->type_index == type_index && (!id || a->id == *id) && same_place(*a, h)) return true;
  return false;
}

void spawn_generator(Arena& arena, const HotSpot& h) {
  // The hot spot's id packs the type index in the high half and the placement ID in the low half:
  // 0x00050012 is type 5, ID 18.
  const u16 type_index = u16(u32(h.id) >> 16);
  const u16 id = u16(u32(h.id) & 0xFFFF);
  if (type_index >= ENEMY_TABLE_SIZE || placement_alive(arena, h, type_index, &id)) return;
  Alien* a = alien_alloc(&arena);
  if (!a) return;
  a->type = type_clone_of(type_index);
  a->type_index = type_index;
  a->id = id;
  place(*a, &arena, h.box[0], h.box[1], h.box[2]);
  alien_create(*a);
  if (!a->alive) return;
  a->state = ALIEN_STATE_SPAWNED;
  char key[KEY_SIZE];
  // The main script's key adds the placement ID to the name, so arena "A", type "B" and ID 18 look
  // up "A$B_18". When nothing is found the Alien stays without a script.
  std::snprintf(key, sizeof key, "%s$%s_%d", arena.name, enemy_table.entries[type_index].name, int(id));
  if (const u8* script = cmi_find_code(cmi_main_scripts(), key)) a->resume = script;
}

void spawn_pickup(Arena& arena, const HotSpot& h) {
  // Here the whole id is the type index. As an unsigned number a negative id becomes huge and
  // fails the range test.
  const u32 index = u32(h.id);
  if (index >= ENEMY_TABLE_SIZE || placement_alive(arena, h, u16(index), nullptr)) return;
  Alien* a = alien_alloc(&arena);
  if (!a) return;
  const AlienType& entry = enemy_table.entries[index];
  a->type = type_clone_of(i32(index));
  a->type_index = u16(index);
  place(*a, &arena, h.box[0], h.box[1], h.box[2]);
  alien_create(*a);
  if (!a->alive) return;
  // Set after alien_create so that the init script cannot undo them, and so that the health of 1
  // replaces the default 10.
  a->flags[0] |= AF0_NO_BANKING | AF0_INERT;
  a->flags[1] |= AF1_BULLET;
  a->flags[2] |= AF2_PICKUP;
  a->health = 1;
  char key[KEY_SIZE];
  std::snprintf(key, sizeof key, "%s$%s", arena.name, entry.name);
  if (const u8* script = cmi_find_code(cmi_main_scripts(), key)) a->resume = script;
  if (name_equal(entry.name, "SW_DUMMY") && a->type->parts) {
    // part_hidden has one bit for each of the first 32 parts, so the search stops there; only the
    // first match is hidden.
    for (i32 i = 0; i < a->type->part_count && i < 32; ++i)
      if (name_equal(a->type->parts[i].name, "SW_DUMMY")) {
        a->part_hidden |= 1u << i;
        break;
      }
  }
}

}  // namespace

void alien_defaults(Alien& a) {
  a.health = 10;
  a.top_speed = 50.0f;
  a.accel = 10.0f;
  a.decel = 15.0f;
  a.drag = 64.0f;
  a.gravity = 32.0f;
  a.anim_speed = 30.0f;
  a.scale = 1.0f;
  // Only the diagonal is written; the matrix is an identity only if the other elements are already
  // zero.
  a.matrix[0] = a.matrix[5] = a.matrix[10] = 1.0f;
  a.path_speed = 1.0f;
  a.hit_scale = 1.0f;
  a.blast_reach_max = 1000.0f;
}

void alien_create(Alien& a) {
  // Defaults come before the init script so that it can override them, and the pose comes after it
  // so that it uses the script's values.
  alien_defaults(a);
  if (a.arena && a.type) {
    char key[KEY_SIZE];
    std::snprintf(key, sizeof key, "%s$%s", a.arena->name, a.type->name);
    if (const u8* init = cmi_find_code(cmi_init_scripts(), key)) {
      a.resume = init;
      alien_run_commands(a);
      // Whatever the init script has left after its yield is dropped; otherwise alien_act would go
      // on running it each frame.
      a.resume = nullptr;
    }
  }
  // The init script may have removed the Alien already.
  if (!a.alive) return;
  alien_pose(a);
  stats_count_target(a.type ? a.type->name : "");
}

Alien* enemy_spawn(Arena* arena, f32 x, f32 y, f32 z, u16 id, i32 t, const u8* script, i32 preset) {
  if (t < 0 || t >= ENEMY_TABLE_SIZE) return nullptr;
  Alien* a = alien_alloc(arena);
  if (!a) return nullptr;
  a->type = alien_type_clone(enemy_table.entries[size_t(t)]);
  if (!a->type) return give_back(a);
  a->type_index = u16(t);
  place(*a, arena, x, y, z);
  a->id = id;
  // The door values go in before alien_create, so the init script can still change them.
  if (preset) {
    DoorBehaviour& door = a->behaviour.door;
    door = DoorBehaviour{};
    door.door_radius = DOOR_RADIUS;
    door.door_word = DOOR_CLOSED;
  }
  alien_create(*a);
  if (!a->alive) return nullptr;
  a->state = ALIEN_STATE_SPAWNED;
  a->resume = script;
  return a;
}

Alien* enemy_create(Arena* arena, f32 x, f32 y, f32 z, f32 sx, f32 sy, f32 sz, const char* name, const u8* script) {
  Alien* a = alien_alloc(arena);
  if (!a) return nullptr;
  a->type = alien_type_create(name ? name : "", sx, sy, sz);
  if (!a->type) {
    error_log("Cannot create enemy");
    return give_back(a);
  }
  // This index makes alien_scene_object choose the sprite callback. It is set before alien_create,
  // but the box size and name below are filled in only afterwards.
  a->type_index = ALIEN_NO_TYPE;
  place(*a, arena, x, y, z);
  alien_create(*a);
  if (!a->alive) return nullptr;
  a->state = ALIEN_STATE_SPAWNED;
  a->id = ALIEN_NO_ID;
  a->resume = script;
  BoxTypeBehaviour& box = a->behaviour.box;
  box.box_size[0] = sx, box.box_size[1] = sy, box.box_size[2] = sz;
  std::memset(box.box_type_name, 0, sizeof box.box_type_name);
  // Copying at most size - 1 bytes into the zeroed field keeps it terminated; a longer name is
  // cut. The sprite drawing looks up its material by this name.
  if (name) std::strncpy(box.box_type_name, name, sizeof box.box_type_name - 1);
  return a;
}

void explosion_spawn(Arena* arena, const f32 point[3], f32 scale) {
  const f32 d[3] = {camera_block.position[0] - point[0], camera_block.position[1] - point[1],
                    camera_block.position[2] + 3.0f - point[2]};
  const f32 heading = heading_of(d[1], d[0]);
  const f32 along = std::sqrt(d[0] * d[0] + d[1] * d[1]);
  // Within 5 across and 8 up or down the effect stays level. An offset of (3, 4, 2) gives 5 across
  // and a pitch of 0, while 30 across is tilted at any height.
  const f32 pitch = along > 5.0f || d[2] > 8.0f || d[2] < -8.0f ? heading_of(d[2], along) : 0.0f;
  if (Alien* a = explosion_alien(arena, point, heading, pitch, scale)) play_at(level_samples.explode, a->pos);
}

Alien* explosion_alien(Arena* arena, const f32 point[3], f32 heading, f32 pitch, f32 scale) {
  Alien* a = alien_alloc(arena);
  if (!a) return nullptr;
  // This must be the table entry itself and not a clone: alien_draw_model knows an explosion by
  // this address.
  a->type = &enemy_table.entries[0];
  a->type_index = 0;
  place(*a, arena, point[0], point[1], point[2]);
  alien_create(*a);
  if (!a->alive) return nullptr;
  a->heading = a->prev_heading = heading;
  a->pitch = pitch;
  // Frame -1 means not yet stepped; explosion_draw shows it as frame 0.
  a->anim_frame = -1;
  a->anim_pos = -1.0f;
  a->flags[0] |= AF0_INERT;
  a->health = 0;
  a->scale = scale;
  return a;
}

void arena_spawn_aliens(Arena* arena) {
  if (!arena) return;
  for (i32 i = 0; i < arena->hot_spot_count; ++i) {
    const HotSpot& h = arena->hot_spots[i];
    if (h.type == HOT_SPOT_GEN)
      spawn_generator(*arena, h);
    else if (h.type == HOT_SPOT_PICK)
      spawn_pickup(*arena, h);
  }
  arena->flags |= ARENA_SPAWNED;
}

void alien_play_sound(const Alien& a, const char* name) {
  if (!name || !*name) return;
  play_at(SndFind(name), a.pos);
}

void run_commands_scratch(u32 offset, Arena* arena, u8 byte) {
  // A hit script whose moves hit another scripted face must not restart
  // the scratch Alien under itself.
  if (alien_pool.scratch_running || !command_file.image || offset == 0 || offset >= command_file.size) return;
  Alien& s = alien_pool.scratch;
  alien_clear(s);
  alien_defaults(s);
  s.type = &enemy_table.entries[0];
  s.resume = command_file.image + offset;
  s.arena = arena;
  // The byte is kept signed, so 200 is stored as -56.
  s.state_byte = i8(byte);
  // Raised only around the run, so a nested call returns at the test above instead of clearing the
  // record in use.
  alien_pool.scratch_running = true;
  alien_run_commands(s);
  alien_pool.scratch_running = false;
  alien_clear_refs(&s);
}
