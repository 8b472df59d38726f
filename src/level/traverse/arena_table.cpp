/*
 * Builds the table of the level's arenas and finds arenas in it by name. arena_table_build must
 * run first, since the hot spot pass and the lookups walk the table it fills. The last two
 * functions pass a named arena on to the streaming code, one to show it, the other only to preload
 * it.
 */
#include "level/traverse/arena.h"

#include <cstring>

#include "level/traverse/arena_switch.h"
#include "level/hero/hero.h"
#include "shell/run/error_log.h"
#include "shell/files/name_compare.h"

ArenaTable arena_table{};

namespace {

// Index of the first enemy-table name equal to `name`, or -1.
i32 type_index(std::span<const char* const> type_names, const char* name) {
  for (size_t i = 0; i < type_names.size(); ++i)
    if (type_names[i] && type_names[i][0] && name_equal(type_names[i], name)) return i32(i);
  return -1;
}

}  // namespace

Arena* arena_table_build(const LevelData& level, PoolAllocator alloc) {
  const i32 count = level.arena_count;
  auto* arenas = static_cast<Arena*>(alloc(sizeof(Arena) * size_t(count)));
  for (i32 i = 0; i < count; ++i) {
    Arena& a = arenas[i];
    // The flags are only OR-ed into below, and the loading code reads null vertices or materials
    // as not loaded yet.
    std::memset(static_cast<void*>(&a), 0, sizeof(Arena));
    const LevelArenaEntry& e = level.arenas[i];
    a.chunks.owner = &a;
    std::memcpy(a.name, e.name, sizeof a.name);
    a.hot_spot_count = e.hot_spot_count;
    a.hot_spots = e.hot_spots;
    a.rest_pitch = e.rest_pitch;
    // Link arenas are named c...; every other arena is a main arena.
    if (a.name[0] != 'c' && a.name[0] != 'C') a.flags |= ARENA_MAIN | ARENA_AMBIENT;
  }
  arena_table = {arenas, count};
  return &arenas[level.start.arena];
}

void hotspot_names_resolve(std::span<const char* const> type_names) {
  for (i32 a = 0; a < arena_table.count; ++a) {
    Arena& arena = arena_table.arenas[a];
    for (i32 k = 0; k < arena.hot_spot_count; ++k) {
      HotSpot& h = arena.hot_spots[k];
      if (h.type != HOT_SPOT_GEN && h.type != HOT_SPOT_PICK) continue;
      const i32 i = type_index(type_names, h.name);
      if (i < 0) {
        // The id would be read as a type index: the hot spot is left out.
        error_logf(h.type == HOT_SPOT_GEN ? "HotGen %s not found" : "HotPick %s not found", h.name);
        h.type = HOT_SPOT_DISABLED;
      } else if (h.type == HOT_SPOT_GEN) {
        // The low 16 bits keep the id from the level data and the type index goes above them: id 5
        // with type 3 becomes 0x30005.
        h.id = i32(u32(h.id) | (u32(i) << 16));
      } else {
        h.id = i;
      }
    }
  }
}

Arena* arena_find(const char* name) {
  for (i32 i = 0; i < arena_table.count; ++i)
    if (name_equal(arena_table.arenas[i].name, name)) return &arena_table.arenas[i];
  return nullptr;
}

Arena* arena_find_or_fail(const char* name) {
  // NONE gives null without a log line, unlike an unknown name.
  if (name_equal(name, "NONE")) return nullptr;
  Arena* a = arena_find(name);
  if (!a) error_logf("arena %s not found", name);
  return a;
}

void arena_bsp_show(const char* name) {
  if (name_equal(name, "NONE")) {
    arena_switch(nullptr);
    return;
  }
  Arena* a = arena_find(name);
  if (!a) {
    error_logf("BSPShow %s not found", name);
    return;
  }
  arena_switch(a);
}

void arena_set_neighbour(const char* name) {
  Arena* a = arena_find_or_fail(name);
  if (!a || a == hero_damp.neighbour_arena) return;
  // Set before the load, which picks the overlay entry from the current and neighbour arenas.
  // Loading then goes on in steps, without the flush arena_switch does.
  hero_damp.neighbour_arena = a;
  arena_load_data(a);
  hero_damp.neighbour_visible = 0;
}
