// Which arenas are live, and the loading of their data in the background:
// the overlay entry of a main arena a piece a frame, the geometry blocks of
// the link arenas one a frame, the ambient sounds a refill a frame.
#include <cstdint>
#include <cstring>

#include "alien/special/alien_arena_move.h"
#include "alien/actors/alien_create.h"
#include "alien/actors/alien_frame.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "alien/actors/overlay_anims.h"
#include "alien/actors/overlay_types.h"
#include "level/traverse/arena.h"
#include "level/traverse/arena_overlay.h"
#include "level/traverse/arena_switch.h"
#include "level/effects/chunk.h"
#include "level/events/end_level.h"
#include "level/traverse/traverse_d3d.h"
#include "level/hero/hero.h"
#include "platform/soundbank.h"
#include "render/face_groups.h"
#include "render/material.h"
#include "render/overlay.h"
#include "shell/memory/mem_heap.h"

namespace {

// Arenas whose link arenas are chosen by the hero's position along y.
constexpr const char* MEAT_ARENAS[] = {"MEAT_3", "MEAT_4", "MEAT_8"};

bool is_main(const Arena& a) { return a.flags & ARENA_MAIN; }

bool is_meat_arena(const Arena* a) {
  if (!a) return false;
  for (const char* name : MEAT_ARENAS)
    if (std::strcmp(a->name, name) == 0) return true;
  return false;
}

// The arena has a connection whose far side is the arena of that index.
bool connects_to(const Arena& a, i32 index) {
  for (i32 k = 0; k < a.hot_spot_count; ++k)
    if (a.hot_spots[k].type == HOT_SPOT_CONNECT && a.hot_spots[k].id == index) return true;
  return false;
}

bool is_live(const Arena* a) { return a == hero_damp.current_arena || a == hero_damp.neighbour_arena; }

void link_block_load(Arena& a) { arena_link_block_load(a); }

bool lies_in(const void* p, const void* first, size_t bytes) {
  const auto at = reinterpret_cast<std::uintptr_t>(p), from = reinterpret_cast<std::uintptr_t>(first);
  return p && first && at >= from && at - from < bytes;
}

// Gives back an arena's geometry: the one place it is let go, in play and
// at the level's end. What still points into it lets go first: the face
// and plane the hero or an alien stands on (a step onto the neighbour's
// floor, a passage between two main arenas, an alien swept through the
// other shown arena; the next fall finds the floor under each again), the
// faces the tornado has still to tear (a warp while it runs), and the
// arena's material table and delta animations, whose names go with the
// block: a link arena given back while the overlay list it was looked up
// in lives on (the MEAT lane) is not looked up again when that list goes.
void block_give_back(Arena& a) {
  const ArenaBlock& b = a.block;
  const auto in_faces = [&b](const void* p) { return lies_in(p, b.faces, size_t(b.face_count) * sizeof(Face)); };
  const auto in_nodes = [&b](const void* p) { return lies_in(p, b.nodes, size_t(b.node_count) * sizeof(BspNode)); };
  HeroDamp& d = hero_damp;
  if (in_faces(d.floor_face) || in_nodes(d.surface)) {
    d.floor_face = nullptr;
    d.surface = hero_default_surface;
  }
  for (Alien& x : alien_pool.records)
    if (in_faces(x.floor) || in_nodes(x.floor_normal)) {
      x.floor = nullptr;
      x.floor_normal = nullptr;
    }
  end_level_forget_arena(a);
  arena_forget_materials(a);
  arena_block_free(a.block);
}

void link_block_free(Arena& a) {
  block_give_back(a);
  for (f32& b : a.bounds) b = 0.0f;
}

void meat_block_step() {
  Arena& o = *arena_stream.overlay_arena;
  const char wanted = meat_wanted_digit(o.name[5], hero_damp.pos.y);
  for (i32 i = 0; i < arena_table.count; ++i) {
    Arena& a = arena_table.arenas[i];
    if (is_main(a) || !a.block.vertices || a.name[6] == wanted || &a == hero_damp.current_arena) continue;
    if (&a == hero_damp.neighbour_arena) arena_hide_neighbour();
    link_block_free(a);
    return;
  }
  // Only a link arena the MEAT arena joins is loaded: any other would be
  // given back by the next step and loaded again, for ever.
  for (i32 i = 0; i < arena_table.count; ++i) {
    Arena& a = arena_table.arenas[i];
    if (is_main(a) || a.block.vertices || a.name[6] != wanted || !connects_to(o, i)) continue;
    link_block_load(a);
    return;
  }
  arena_overlay_parse();
  arena_stream.block_pending = 0;
}

void arena_block_step() {
  Arena* o = arena_stream.overlay_arena;
  if (!o) {
    arena_stream.block_pending = 0;
    return;
  }
  // A link arena the overlay arena does not join is given back, unless the
  // hero is in it or it is shown.
  for (i32 i = 0; i < arena_table.count; ++i) {
    Arena& a = arena_table.arenas[i];
    if (is_main(a) || !a.block.vertices || connects_to(*o, i) || is_live(&a)) continue;
    link_block_free(a);
    return;
  }
  if (is_meat_arena(o)) {
    meat_block_step();
    return;
  }
  for (i32 i = 0; i < arena_table.count; ++i) {
    Arena& a = arena_table.arenas[i];
    if (is_main(a) || a.block.vertices || !connects_to(*o, i)) continue;
    link_block_load(a);
    return;
  }
  arena_overlay_parse();
  arena_stream.block_pending = 0;
}

void overlay_stream_step() {
  if (overlay_stream()) return;
  arena_stream.overlay_pending = 0;
  const std::span<u8> payload = overlay_payload();
  Arena* o = arena_stream.overlay_arena;
  // A missing entry (logged when it was selected) leaves the arena without
  // geometry; there is nothing to build from.
  if (!o || payload.empty()) return;
  ArenaOverlayEntry e;
  arena_overlay_entry(payload, level_data.arena_colour_count, o->name, e);
  build_overlay_materials(e.materials, nullptr);
  overlay_textures_make();
  for (Arena* shown : {hero_damp.current_arena, hero_damp.neighbour_arena})
    if (shown) arena_resolve_materials(*shown);
  // Too many sounds load none; the link blocks and the geometry still come
  // (without the block step the arena would never get its geometry).
  arena_overlay_sounds_load(e);
  arena_stream.block_pending = 1;
}

void overlay_load_start() {
  Arena* cur = hero_damp.current_arena;
  Arena* nb = hero_damp.neighbour_arena;
  Arena* chosen = nullptr;
  if (cur && is_main(*cur) && cur != arena_stream.overlay_arena) chosen = cur;
  // The entry of the arena the hero is in is never given up for the
  // neighbour's: its geometry would go from under him.
  else if (nb && is_main(*nb) && nb != arena_stream.overlay_arena &&
           !(cur && cur == arena_stream.overlay_arena))
    chosen = nb;
  if (!chosen) {
    arena_overlay_parse();
    return;
  }
  overlay_textures_release();
  overlay_materials_free();
  // The arenas' material tables (and the chunks broken from their faces,
  // which hold the tables) lose the entry's textures until the next list
  // is built: the shown arenas are drawn meanwhile.
  arenas_resolve_materials();
  arena_overlay_sounds_free();
  // The old overlay arena's geometry came from the entry that is replaced;
  // beside the hero (a main arena joined directly to his) it is no longer
  // shown.
  if (Arena* old = arena_stream.overlay_arena; old && old != chosen) {
    block_give_back(*old);
    old->own_colours = nullptr;
    if (old == hero_damp.neighbour_arena) hero_damp.neighbour_visible = 0;
  }
  // Types without a model of their own took it from the old entry.
  overlay_types_release();
  // The aliens' animations lay in it too: they wait, by name, for the next.
  alien_overlay_anims_drop();
  overlay_select(chosen->name);
  arena_stream.overlay_total = overlay_remaining();
  arena_stream.overlay_pending = 1;
  arena_stream.overlay_arena = chosen;
  overlay_stream_step();
}

// Moves the aliens that follow their arenas (doors) from arenas joined to
// this one that are not live into this one.
void follow_aliens_here(Arena& arena) {
  for (i32 k = 0; k < arena.hot_spot_count; ++k) {
    const HotSpot& h = arena.hot_spots[k];
    if (h.type != HOT_SPOT_CONNECT || h.id < 0 || h.id >= arena_table.count) continue;
    Arena& other = arena_table.arenas[h.id];
    if (&other == hero_damp.current_arena || (&other == hero_damp.neighbour_arena && hero_damp.neighbour_visible))
      continue;
    for (Alien* a = other.alien_chain; a;) {
      Alien* next = a->next;
      if (a->alive && (a->flags[2] & AF2_DOOR) && (a->arena == &arena || a->behaviour.door.other_arena == &arena)) {
        a->arena_request = &arena;
        alien_change_arena(*a);
      }
      a = next;
    }
  }
}

// Steps 1 to 4 of loading an arena's data.
void load_data_start(Arena& arena) {
  if (arena_stream.overlay_arena == hero_damp.current_arena && is_meat_arena(hero_damp.current_arena))
    arena_stream.block_pending = 1;
  if (is_main(arena)) overlay_load_start();
  else arena_overlay_parse();
  if (&arena != arena_stream.sound_arena && (arena.flags & ARENA_AMBIENT)) arena_sounds_start(arena);
  if (!arena.materials) arena_resolve_materials(arena);
}

}  // namespace

// The block is parsed into records of its own, so the bank's corridor is
// given back at once, and the state of its face groups is laid over the
// fresh faces.
void arena_link_block_load(Arena& a) {
  u32 size = 0;
  u8* block = soundbank_load(a.name, size);
  arena_block_parse({block, size}, a.name, a.block);
  soundbank_free_sound(block);
  model_groups_apply(a, 1);
  arena_compute_bounds(a);
}

char meat_wanted_digit(char c, f32 y) {
  switch (c) {
    case '3': return y > 4000.0f ? '3' : '1';
    case '4': return y > 7664.0f ? '4' : '3';
    case '8': return y > 18100.0f ? '8' : '7';
    default: return c;
  }
}

void arena_load_step() {
  if (arena_stream.overlay_pending) overlay_stream_step();
  else if (arena_stream.block_pending) arena_block_step();
  else if (arena_stream.sounds_pending) arena_sounds_step();
}

void arena_stream_flush() {
  while (arena_stream.overlay_pending) overlay_stream_step();
  while (arena_stream.block_pending) arena_block_step();
  while (arena_stream.sounds_pending) arena_sounds_step();
}

void arena_hide_neighbour() {
  if (arena_stream.overlay_pending && arena_stream.overlay_arena &&
      arena_stream.overlay_arena == hero_damp.neighbour_arena) {
    arena_stream.overlay_arena = nullptr;
    arena_stream.overlay_pending = 0;
  }
  hero_damp.neighbour_arena = nullptr;
  hero_damp.neighbour_visible = 0;
}

void arena_switch(Arena* arena) {
  if (!arena) {
    arena_hide_neighbour();
    return;
  }
  if (arena == hero_damp.current_arena) {
    arena_load_data(arena);
  } else if (arena != hero_damp.neighbour_arena) {
    hero_damp.neighbour_arena = arena;
    arena_load_data(arena);
  }
  arena_stream_flush();
  // Only one main arena's entry is in memory: a main arena joined directly
  // to the main arena the hero is in has no geometry while he is there. It
  // stays the neighbour, not shown, its aliens waiting (unspawned, or kept
  // as they were) and its script still, until he goes into it.
  const Arena* nb = hero_damp.neighbour_arena;
  const bool shown = !nb || !is_main(*nb) || nb->block.vertices;
  hero_damp.neighbour_visible = shown ? 1 : 0;
  if (!(arena->flags & ARENA_SPAWNED) && (arena != nb || shown)) {
    arena_spawn_aliens(arena);
    arena->flags |= ARENA_SPAWNED;
  }
}

void arena_load_data(Arena* arena) {
  if (!arena) return;
  load_data_start(*arena);
  if (arena == hero_damp.current_arena) ambient_sound_switch(arena);
  if (arena->own_colours) arena_install_colours(*arena);
  follow_aliens_here(*arena);
}

void arena_restore_loaded(Arena* arena) {
  if (!arena || arena == arena_stream.overlay_arena) return;
  Arena* const cur = hero_damp.current_arena;
  Arena* const nb = hero_damp.neighbour_arena;
  if (!cur) hero_damp.current_arena = arena;
  else if (arena != cur && arena != nb) hero_damp.neighbour_arena = arena;
  load_data_start(*arena);
  arena_stream_flush();
  hero_damp.current_arena = cur;
  hero_damp.neighbour_arena = nb;
}

void arena_unload(Arena* arena) {
  if (!arena) return;
  while (arena->chunks.first) chunk_release(arena->chunks.first);
  for (Alien* a = arena->alien_chain; a; a = a->next)
    if (a->alive) alien_unload(a);
}

void arena_stream_free() {
  for (i32 i = 0; i < arena_table.count; ++i) {
    Arena& a = arena_table.arenas[i];
    block_give_back(a);
    if (a.materials) MemFree(a.materials);
    if (a.delta_anims) MemFree(a.delta_anims);
    a.materials = nullptr;
    a.delta_anims = nullptr;
    a.own_colours = nullptr;
  }
  arena_overlay_sounds_free();
  arena_stream = ArenaStreamState{};
}
