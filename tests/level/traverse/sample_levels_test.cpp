// The sample levels' data fits their arenas: every connection pairs
// without a message and lies in a doorway of both its arenas, and the hero's
// start and every warp point stand on a floor of their arena.
#include "mkdata/sample_levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "level/traverse/collision.h"
#include "level/traverse/level_fixture.h"
#include "mkdata/arena_writer.h"
#include "mkdata/sample_aliens.h"
#include "mkdata/sample_arenas.h"
#include "mkdata/sample_commands.h"
#include "mkdata/sample_scenes.h"
#include "mkdata/sample_yard.h"
#include "mkdata/sample_levelplay.h"

namespace {

using SampleLevels = LevelTest;

// Something solid below the point, probing 3 units up and down.
bool floor_under(const ArenaBlock& g, const f32 p[3]) {
  const f32 a[3] = {p[0], p[1], p[2] + 3}, b[3] = {p[0], p[1], p[2] - 3};
  f32 hit[3];
  return ray_query_point(a, b, g, hit) != nullptr && std::fabs(hit[2] - p[2]) < 0.01f;
}

TEST_F(SampleLevels, ConnectionsPairAndEveryStartAndAlienStandsOnAFloor) {
  for (int level = 1; level <= 8; ++level) {
    SCOPED_TRACE(level);
    pool_level_reset();
    Arena* start = build(mkdata::sample_level(level));
    connect_check();
    // Every alien placed is a type of the level's command file.
    const mkdata::CommandFileSource commands = mkdata::sample_command_source(level);
    std::vector<const char*> types;
    for (const auto& t : commands.enemy_types) types.push_back(t.name.c_str());
    hotspot_names_resolve(types);
    EXPECT_EQ(log(), "");
    for (const mkdata::SampleArena& s : mkdata::sample_arenas(level)) {
      const mkdata::Bytes block = mkdata::arena_block_bytes(mkdata::sample_arena_geometry(s));
      Arena* a = arena_find(s.name.c_str());
      ASSERT_NE(a, nullptr);
      arena_block_parse(block, s.name, a->block);
    }
    const f32* pos = level_.start.pos;
    EXPECT_TRUE(floor_under(start->block, pos));
    EXPECT_TRUE(start->flags & ARENA_MAIN);
    for (i32 w = 0; w < level_.warp_count; ++w)
      EXPECT_TRUE(floor_under(arena_table.arenas[level_.warps[w].arena].block, level_.warps[w].pos)) << w;
    // ... and so does every alien placed, but those that fly.
    i32 placed = 0, written = 0;
    for (const mkdata::LevelArena& a : mkdata::sample_level(level).arenas)
      for (const mkdata::LevelHotSpot& h : a.hot_spots) written += h.type == HOT_SPOT_GEN || h.type == HOT_SPOT_PICK;
    for (i32 i = 0; i < arena_table.count; ++i)
      for (i32 k = 0; k < arena_table.arenas[i].hot_spot_count; ++k) {
        const HotSpot& h = arena_table.arenas[i].hot_spots[k];
        if (h.type != HOT_SPOT_GEN && h.type != HOT_SPOT_PICK) continue;
        ++placed;
        if (mkdata::sample_alien_flies(h.name) || mkdata::sample_yard_flies(h.name) || mkdata::sample_scene_flies(h.name) ||
            mkdata::sample_levelplay_drops_from(h.box))
          continue;
        EXPECT_TRUE(floor_under(arena_table.arenas[i].block, h.box)) << arena_table.arenas[i].name << " " << k;
      }
    // The patrols' four, and what the level holds for play and for the aliens.
    EXPECT_GE(placed, 4);
    EXPECT_EQ(placed, written);

    i32 connections = 0;
    for (i32 i = 0; i < arena_table.count; ++i) {
      const Arena& a = arena_table.arenas[i];
      for (i32 k = 0; k < a.hot_spot_count; ++k) {
        const HotSpot& h = a.hot_spots[k];
        if (h.type != HOT_SPOT_CONNECT) continue;
        ++connections;
        // The doorway is open: a ray along its plane's normal (x for the
        // kinds 0 and 1, y for 2 and 3) through the middle of the box meets
        // nothing in either arena.
        const int n = h.kind < 2 ? 0 : 1, along = 1 - n;
        f32 mid[3] = {0, 0, (h.box[2] + h.box[5]) / 2};
        mid[n] = h.box[n];
        mid[along] = (h.box[along] + h.box[along + 3]) / 2;
        f32 from[3] = {mid[0], mid[1], mid[2]}, to[3] = {mid[0], mid[1], mid[2]};
        from[n] -= 2, to[n] += 2;
        f32 hit[3];
        EXPECT_EQ(ray_query(from, to, a.block, hit), nullptr) << a.name;
        EXPECT_EQ(ray_query(from, to, arena_table.arenas[h.id].block, hit), nullptr) << a.name;
        // ... and a main arena's wall lies beside it.
        if (!(a.flags & ARENA_MAIN)) continue;
        f32 beside[3] = {from[0], from[1], mid[2]}, through[3] = {to[0], to[1], mid[2]};
        beside[along] = through[along] = h.box[along] - 1;
        EXPECT_NE(ray_query(beside, through, a.block, hit), nullptr) << a.name;
      }
    }
    // The yard's and the wilds' closet's in level 3, the far lane's in level 8.
    EXPECT_EQ(connections, level == mkdata::YARD_LEVEL_DIR ? 8 : level == mkdata::LEVELPLAY_LEVEL_DIR ? 8 : 4);
    for (i32 i = 0; i < arena_table.count; ++i) arena_block_free(arena_table.arenas[i].block);
  }
}

}  // namespace
