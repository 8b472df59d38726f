// An arena: a named region of a level, its geometry and the state of its
// face groups. The arena table holds one per entry of the level data, in
// level memory; every other part of level play finds arenas through it.
#pragma once

#include "alien/alien.h"
#include "level/traverse/arena_block.h"
#include "level/traverse/level_data.h"
#include "render/face_groups.h"
#include "render/material.h"

struct Chunk;
struct Fan;

// Arena flag bits.
enum : u8 {
  ARENA_MAIN = 1u << 0,     // its data comes from its own overlay entry (else a link arena from the geometry bank)
  ARENA_AMBIENT = 1u << 1,  // it has ambient sounds
  ARENA_SPAWNED = 1u << 2,  // its placed aliens have been spawned
};

// The chunks of an arena, in ascending order of (priority, life).
struct ChunkList {
  Chunk* first;
  Chunk* last;
  Arena* owner;
};

struct Arena {
  char name[ARENA_NAME_SIZE + 1];
  ArenaBlock block;  // counts, material names, nodes, faces, vertices, trailing data; none until loaded
  Material** materials;  // the resolved material list (one per name); null until resolved
  Vertex* projected_vertices;  // while the arena is being drawn
  i32 hot_spot_count;
  HotSpot* hot_spots;
  const u8* own_colours;  // the arena colour triples in its overlay entry; null when none or not loaded
  u8 flags;
  ChunkList chunks;
  FaceGroups groups;
  f32 bounds[6];  // minimum x, y, z, maximum x, y, z of the vertices
  Fan* fans;
  f32 rest_pitch;  // of the camera in this arena, degrees: the camera height value that also bounds looking up and down
  Alien* alien_chain;  // first Alien of the arena, newest first
  f32 vars[4];         // script variables of the arena
  u32 flag_word;       // script flags word of the arena
  Alien script_alien;  // the arena's own script actor
  // Script state of the arena: counters 1..16 (index 0..15), the state byte
  // of face groups 1..16, the meter the HUD shows (only alive, health and
  // full_health are used) and the camera value.
  i32 counters[16];
  u8 group_states[16];
  Alien meter;
  f32 camera_value;
  // The arena's textures animated by delta frames, found by name by the
  // scripts: those of its resolved materials that carry frames, listed
  // again whenever its materials are looked up (room for one per
  // material, taken with the material table).
  Material** delta_anims;
  i32 delta_anim_count;
};

// The arenas of the level, in table order.
struct ArenaTable {
  Arena* arenas;
  i32 count;
};

extern ArenaTable arena_table;

// Makes one zeroed Arena per entry of the level data (from `alloc`): name,
// hot spots, rest pitch, an empty chunk list, and the main-arena flags for
// every name that does not start with c or C. Returns the start arena.
Arena* arena_table_build(const LevelData& level, PoolAllocator alloc);
// Index of an arena of the table.
inline i32 arena_index(const Arena& arena) { return i32(&arena - arena_table.arenas); }

// Resolves the type names of generator and pickup hot spots against the
// enemy table's names (in order; an empty or null name matches nothing): a
// generator ORs the index into the high 16 bits of its id, a pickup takes
// it as its id. A name not found is logged ("HotGen %s not found", "HotPick
// %s not found") and disables its hot spot.
void hotspot_names_resolve(std::span<const char* const> type_names);

// Pairs the two halves of every connection (see arena_connect.cpp).
void connect_check();

// The first arena of that name (compared to the terminator), or none.
Arena* arena_find(const char* name);
// "NONE" gives none silently; otherwise as arena_find, a name not in the
// table being logged ("arena %s not found").
Arena* arena_find_or_fail(const char* name);
// The script command BSPShow: "NONE" hides the neighbour, a name in the
// table shows that arena, any other is logged ("BSPShow %s not found").
void arena_bsp_show(const char* name);
// Makes the named arena the neighbour, not shown yet, and starts loading it.
void arena_set_neighbour(const char* name);
