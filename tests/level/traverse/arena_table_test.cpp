// The arena table built from the level data: main and link arenas, look-up
// by name, type names of generators and pickups, and the pairing of the two
// halves of every connection.
#include "level/traverse/arena.h"

#include <gtest/gtest.h>

#include "level/hero/hero.h"
#include "level/traverse/level_fixture.h"

namespace {

using mkdata::LevelArena;
using mkdata::LevelHotSpot;

using ArenaTableTest = LevelTest;

constexpr std::array<f32, 6> DOOR{64, 17, 0, 64, 23, 10};

TEST_F(ArenaTableTest, MakesOneArenaPerEntryAndMarksMainArenasByName) {
  mkdata::LevelFile f = level_of({{"x1", 4.0f, {hot_box(HOT_SPOT_FAN, 3, 0, DOOR)}},
                                  {"c1", 0.0f, {}},
                                  {"C1", 0.0f, {}},
                                  {"ROOM1", 1.5f, {}},
                                  {"cROOM", 0.0f, {}}});
  f.start_arena = 3;
  Arena* start = build(f);
  ASSERT_EQ(arena_table.count, 5);
  EXPECT_EQ(start, &arena_table.arenas[3]);
  EXPECT_EQ(arena_index(*start), 3);
  const u8 flags[] = {ARENA_MAIN | ARENA_AMBIENT, 0, 0, ARENA_MAIN | ARENA_AMBIENT, 0};
  for (int i = 0; i < 5; ++i) {
    const Arena& a = arena_table.arenas[i];
    SCOPED_TRACE(a.name);
    EXPECT_EQ(a.flags, flags[i]);
    EXPECT_EQ(a.chunks.first, nullptr);
    EXPECT_EQ(a.chunks.last, nullptr);
    EXPECT_EQ(a.chunks.owner, &a);
    EXPECT_EQ(a.block.vertices, nullptr);
    EXPECT_EQ(a.projected_vertices, nullptr);
    EXPECT_EQ(a.own_colours, nullptr);
    EXPECT_EQ(a.fans, nullptr);
  }
  EXPECT_STREQ(arena_table.arenas[3].name, "ROOM1");
  EXPECT_EQ(arena_table.arenas[3].rest_pitch, 1.5f);
  ASSERT_EQ(arena_table.arenas[0].hot_spot_count, 1);
  EXPECT_EQ(arena_table.arenas[0].hot_spots, level_.arenas[0].hot_spots);
  EXPECT_EQ(arena_table.arenas[0].hot_spots[0].id, 3);
}

TEST_F(ArenaTableTest, FindsArenasByTheirWholeName) {
  build(level_of({{"ROOM1", 0, {}}, {"LONGNAME", 0, {}}, {"ROOM1", 0, {}}}));
  EXPECT_EQ(arena_find("ROOM1"), &arena_table.arenas[0]);  // the first of equal names
  EXPECT_EQ(arena_find("LONGNAME"), &arena_table.arenas[1]);
  EXPECT_EQ(arena_find("ROOM"), nullptr);
  EXPECT_EQ(arena_find("ROOM12"), nullptr);
  EXPECT_EQ(arena_find("room1"), nullptr);
  EXPECT_EQ(log(), "");

  EXPECT_EQ(arena_find_or_fail("NONE"), nullptr);
  EXPECT_EQ(log(), "");
  EXPECT_EQ(arena_find_or_fail("HALL9"), nullptr);
  EXPECT_EQ(log(), "arena HALL9 not found\n");
  EXPECT_EQ(arena_find_or_fail("LONGNAME"), &arena_table.arenas[1]);
}

TEST_F(ArenaTableTest, ScriptsNameTheNeighbourAndTheArenaToShow) {
  build(level_of({{"ROOM1", 0, {}}, {"HALL1", 0, {}}}));
  hero_damp = HeroDamp{};
  hero_damp.neighbour_visible = 1;
  arena_set_neighbour("HALL1");
  EXPECT_EQ(hero_damp.neighbour_arena, &arena_table.arenas[1]);
  EXPECT_EQ(hero_damp.neighbour_visible, 0);
  hero_damp.neighbour_visible = 1;
  arena_set_neighbour("HALL1");  // already the neighbour: left as it is
  EXPECT_EQ(hero_damp.neighbour_visible, 1);
  arena_set_neighbour("NONE");
  EXPECT_EQ(hero_damp.neighbour_arena, &arena_table.arenas[1]);
  arena_set_neighbour("HALL2");
  arena_bsp_show("NONE");
  arena_bsp_show("ROOM1");
  arena_bsp_show("ROOM2");
  // No overlay file is open here: loading the arenas' data finds no entry.
  EXPECT_EQ(log(),
            "No overlay data for HALL1\narena HALL2 not found\nNo overlay data for ROOM1\nBSPShow ROOM2 not found\n");
  hero_damp = HeroDamp{};
}

TEST_F(ArenaTableTest, GeneratorAndPickupNamesBecomeTypeIndices) {
  build(level_of({{"ROOM1",
                   0,
                   {hot_named(HOT_SPOT_GEN, 0x0005, {1, 2, 3}, "GRUNT"),
                    hot_named(HOT_SPOT_PICK, 0x1234, {4, 5, 6}, "EXPLODE"),
                    hot_named(HOT_SPOT_GEN, 7, {0, 0, 0}, "NOBODY"),
                    hot_named(HOT_SPOT_PICK, 8, {0, 0, 0}, "NOTHING"),
                    hot_named(HOT_SPOT_PICK, 9, {0, 0, 0}, ""),
                    hot_box(HOT_SPOT_FAN, 4, 0, DOOR)}}}));
  const char* names[] = {"EXPLODE", "XGHEAD", "GRUNT", "", nullptr, "GRUNT"};
  hotspot_names_resolve(names);
  const HotSpot* h = arena_table.arenas[0].hot_spots;
  EXPECT_EQ(h[0].type, HOT_SPOT_GEN);
  EXPECT_EQ(h[0].id, 0x00020005);  // the first GRUNT, over the file's low half
  EXPECT_EQ(h[1].type, HOT_SPOT_PICK);
  EXPECT_EQ(h[1].id, 0);  // entry 0 gives id 0
  // Names that no type bears leave their hot spots out, so no file word is
  // ever read as a type index.
  EXPECT_EQ(h[2].type, HOT_SPOT_DISABLED);
  EXPECT_EQ(h[3].type, HOT_SPOT_DISABLED);
  EXPECT_EQ(h[4].type, HOT_SPOT_DISABLED);
  EXPECT_EQ(h[5].id, 4);  // other types are left alone
  EXPECT_EQ(log(), "HotGen NOBODY not found\nHotPick NOTHING not found\nHotPick  not found\n");
}

// A connection half.
LevelHotSpot half(i32 number, u32 kind, std::array<f32, 6> box = DOOR) {
  return hot_box(HOT_SPOT_CONNECT, CONNECT_ID_BASE + number, kind, box);
}

TEST_F(ArenaTableTest, ConnectionsPairWithTheFirstOtherArenaHoldingTheSameNumber) {
  std::array<f32, 6> moved = DOOR;
  moved[4] += 0.001f;
  build(level_of({{"ROOM1", 0, {half(0, 1), half(1, 2), half(2, 0), half(3, 4), half(4, 6), half(5, 9)}},
                  {"c1", 0, {half(0, 0), half(1, 2), half(2, 1, moved), half(3, 5), half(5, 8)}},
                  {"c2", 0, {half(0, 0), half(4, 7), half(6, 1)}}}));
  connect_check();
  const HotSpot* room = arena_table.arenas[0].hot_spots;
  const HotSpot* c1 = arena_table.arenas[1].hot_spots;
  const HotSpot* c2 = arena_table.arenas[2].hot_spots;
  // 0: c1 is the first other arena with the number; c2's half stays alone.
  EXPECT_EQ(room[0].id, 1);
  EXPECT_EQ(c1[0].id, 0);
  EXPECT_EQ(c2[0].type, HOT_SPOT_DISABLED);
  // 1: kinds 2 and 2: the first half's kind wins, the other becomes 3.
  EXPECT_EQ(room[1].type, HOT_SPOT_CONNECT);
  EXPECT_EQ(c1[1].kind, 3u);
  EXPECT_EQ(c1[1].id, 0);
  // 2: boxes differing in one float disable both halves.
  EXPECT_EQ(room[2].type, HOT_SPOT_DISABLED);
  EXPECT_EQ(c1[2].type, HOT_SPOT_DISABLED);
  // 3 and 4: good pairs.
  EXPECT_EQ(room[3].id, 1);
  EXPECT_EQ(c1[3].kind, 5u);
  EXPECT_EQ(room[4].id, 2);
  EXPECT_EQ(c2[1].id, 0);
  // 5: a kind beyond the table has no partner kind: both halves are left out.
  EXPECT_EQ(room[5].type, HOT_SPOT_DISABLED);
  EXPECT_EQ(c1[4].type, HOT_SPOT_DISABLED);
  // 6: no other half.
  EXPECT_EQ(c2[2].type, HOT_SPOT_DISABLED);
  EXPECT_EQ(log(),
            "Mismatched connect type ROOM1,c1 : connect_1\n"
            "Mismatched connect coords ROOM1,c1 : connect_2\n"
            "Mismatched connect type ROOM1,c1 : connect_5\n"
            "Unmatched connect c2 : connect_0\n"
            "Unmatched connect c2 : connect_6\n");
}

TEST_F(ArenaTableTest, BothHalvesInOneArenaDoNotPair) {
  build(level_of({{"ROOM1", 0, {half(0, 0), half(0, 1)}}, {"c1", 0, {}}}));
  connect_check();
  EXPECT_EQ(arena_table.arenas[0].hot_spots[0].type, HOT_SPOT_DISABLED);
  EXPECT_EQ(arena_table.arenas[0].hot_spots[1].type, HOT_SPOT_DISABLED);
  EXPECT_EQ(log(), "Unmatched connect ROOM1 : connect_0\nUnmatched connect ROOM1 : connect_0\n");
}

}  // namespace
