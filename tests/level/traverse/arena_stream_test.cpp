// Background loading of the sample level's arenas, step by step: the
// overlay entry of a main arena a piece a frame, then the link arenas'
// blocks, then the geometry; arena switching and crossing; unloading.
#include <gtest/gtest.h>

#include <cstring>

#include "level/hero/hero_vertical.h"
#include "level/traverse/arena_overlay.h"
#include "mkdata/sample_level_sounds.h"
#include "mkdata/sound_writer.h"
#include "render/overlay.h"
#include "level/traverse/traverse_fixture.h"

namespace traverse_test {
namespace {

class ArenaStream : public TraverseTest {
 protected:
  void SetUp() override {
    TraverseTest::SetUp();
    pad_overlay_entry("HALL1", 3 * OVERLAY_PIECE);  // the hall streams over four frames or more
    traverse_load(0);
  }
  // Steps until nothing is pending; the number of steps.
  static int steps_to_idle() {
    int n = 0;
    while (arena_stream.overlay_pending || arena_stream.block_pending || arena_stream.sounds_pending) {
      arena_load_step();
      if (++n > 1000) break;
    }
    return n;
  }
  // The connections of an arena switched off (its joins cut) or on again.
  static void joins(Arena& a, bool on) {
    for (i32 k = 0; k < a.hot_spot_count; ++k) {
      HotSpot& h = a.hot_spots[k];
      if (h.type == (on ? HOT_SPOT_DISABLED : HOT_SPOT_CONNECT) && h.id >= 0 && h.id < arena_table.count)
        h.type = on ? HOT_SPOT_CONNECT : HOT_SPOT_DISABLED;
    }
  }
};

TEST_F(ArenaStream, APreloadedMainArenaStreamsInAPieceAFrameThenItsGeometryIsRead) {
  Arena& room = arena_named("ROOM1");
  Arena& hall = arena_named("HALL1");
  Arena& corridor = arena_named("c1");
  // The hero stands in the corridor; the hall is preloaded beside it.
  hero_damp.current_arena = &corridor;
  hero_damp.neighbour_arena = &hall;
  arena_load_data(&hall);
  // The hall's entry replaced the courtyard's: its geometry is gone.
  EXPECT_EQ(arena_stream.overlay_arena, &hall);
  EXPECT_EQ(room.block.vertices, nullptr);
  EXPECT_EQ(hall.block.vertices, nullptr);
  const u32 total = arena_stream.overlay_total;
  ASSERT_GT(total, 3 * OVERLAY_PIECE);
  const int pieces = int((total + OVERLAY_PIECE - 1) / OVERLAY_PIECE);
  // One piece was read at once; each frame reads one more.
  int frames = 0;
  while (arena_stream.overlay_pending) {
    const u32 before = overlay_remaining();
    arena_load_step();
    EXPECT_EQ(before - overlay_remaining(), std::min(before, OVERLAY_PIECE));
    EXPECT_EQ(hall.block.vertices, nullptr);
    ++frames;
  }
  EXPECT_EQ(frames, pieces - 1);
  // Then the block step: the corridor is joined to the hall and stays; the
  // geometry is read when nothing is left to load.
  EXPECT_EQ(arena_stream.block_pending, 1);
  arena_load_step();
  EXPECT_EQ(arena_stream.block_pending, 0);
  EXPECT_NE(hall.block.vertices, nullptr);
  EXPECT_NE(corridor.block.vertices, nullptr);
  EXPECT_NE(hall.materials, nullptr);
  EXPECT_LT(hall.bounds[0], hall.bounds[3]);
}

TEST_F(ArenaStream, TheBlockStepFreesLinkArenasOutOfReachAndLoadsThoseJoined) {
  Arena& room = arena_named("ROOM1");
  Arena& corridor = arena_named("c1");
  ASSERT_NE(corridor.block.vertices, nullptr);
  // Cut the courtyard's connection: the corridor is out of reach.
  HotSpot* door = nullptr;
  for (i32 k = 0; k < room.hot_spot_count; ++k)
    if (room.hot_spots[k].type == HOT_SPOT_CONNECT) door = &room.hot_spots[k];
  ASSERT_NE(door, nullptr);
  door->type = HOT_SPOT_DISABLED;
  arena_stream.block_pending = 1;
  arena_load_step();
  EXPECT_EQ(corridor.block.vertices, nullptr);
  EXPECT_EQ(arena_stream.block_pending, 1);
  arena_load_step();  // nothing left: done
  EXPECT_EQ(arena_stream.block_pending, 0);
  // Joined again, one step brings it back, the next ends the work.
  door->type = HOT_SPOT_CONNECT;
  arena_stream.block_pending = 1;
  arena_load_step();
  EXPECT_NE(corridor.block.vertices, nullptr);
  EXPECT_EQ(steps_to_idle(), 1);
}

TEST_F(ArenaStream, ALiveLinkArenaIsNeverFreed) {
  Arena& room = arena_named("ROOM1");
  Arena& corridor = arena_named("c1");
  for (i32 k = 0; k < room.hot_spot_count; ++k)
    if (room.hot_spots[k].type == HOT_SPOT_CONNECT) room.hot_spots[k].type = HOT_SPOT_DISABLED;
  hero_damp.neighbour_arena = &corridor;
  arena_stream.block_pending = 1;
  steps_to_idle();
  EXPECT_NE(corridor.block.vertices, nullptr);
}

TEST_F(ArenaStream, SwitchingShowsTheArenaAtOnceAndSpawnsItsAliensOnce) {
  Arena& hall = arena_named("HALL1");
  hero_damp.current_arena = &arena_named("c1");  // in the corridor between the two
  EXPECT_FALSE(hall.flags & ARENA_SPAWNED);
  arena_switch(&hall);
  EXPECT_EQ(hero_damp.neighbour_arena, &hall);
  EXPECT_EQ(hero_damp.neighbour_visible, 1);
  EXPECT_NE(hall.block.vertices, nullptr);
  EXPECT_EQ(steps_to_idle(), 0);
  EXPECT_TRUE(hall.flags & ARENA_SPAWNED);
  int aliens = 0;
  for (Alien* a = hall.alien_chain; a; a = a->next) aliens += a->alive;
  EXPECT_GT(aliens, 0);
  arena_switch(nullptr);
  EXPECT_EQ(hero_damp.neighbour_arena, nullptr);
  EXPECT_EQ(hero_damp.neighbour_visible, 0);
  arena_switch(&hall);
  int again = 0;
  for (Alien* a = hall.alien_chain; a; a = a->next) again += a->alive;
  EXPECT_EQ(again, aliens);
}

TEST_F(ArenaStream, HidingTheNeighbourWhileItsEntryStreamsForgetsTheEntry) {
  Arena& hall = arena_named("HALL1");
  hero_damp.current_arena = &arena_named("c1");
  hero_damp.neighbour_arena = &hall;
  arena_load_data(&hall);
  ASSERT_EQ(arena_stream.overlay_pending, 1);
  arena_hide_neighbour();
  EXPECT_EQ(arena_stream.overlay_arena, nullptr);
  EXPECT_EQ(arena_stream.overlay_pending, 0);
}

TEST_F(ArenaStream, TheHerosArenaKeepsItsEntryWhenAMainArenaIsPreloadedBesideIt) {
  Arena& room = arena_named("ROOM1");
  Arena& hall = arena_named("HALL1");
  ASSERT_EQ(hero_damp.current_arena, &room);
  hero_damp.neighbour_arena = &hall;
  arena_load_data(&hall);
  EXPECT_EQ(arena_stream.overlay_arena, &room);
  EXPECT_EQ(arena_stream.overlay_pending, 0);
  EXPECT_NE(room.block.vertices, nullptr);
  EXPECT_EQ(hall.block.vertices, nullptr);
}

TEST_F(ArenaStream, ARestoredArenaIsLoadedWithoutChangingWhichArenasAreLive) {
  Arena& hall = arena_named("HALL1");
  Arena& corridor = arena_named("c1");
  hero_damp.current_arena = &corridor;
  hero_damp.neighbour_arena = nullptr;
  arena_restore_loaded(&hall);
  EXPECT_NE(hall.block.vertices, nullptr);
  EXPECT_EQ(arena_stream.overlay_arena, &hall);
  EXPECT_EQ(hero_damp.current_arena, &corridor);
  EXPECT_EQ(hero_damp.neighbour_arena, nullptr);
  EXPECT_EQ(steps_to_idle(), 0);
}

TEST_F(ArenaStream, ATeleportIntoALinkArenaBringsItsMainArenaAsHiddenNeighbour) {
  Arena& corridor = arena_named("c1");
  Arena& hall = arena_named("HALL1");
  // Into the hall first (a main arena), then into the corridor.
  hero_teleport(&hall, 100.0f, 20.0f, 0.0f, 90.0f);
  EXPECT_EQ(hero_damp.current_arena, &hall);
  EXPECT_NE(hall.block.vertices, nullptr);
  EXPECT_EQ(hero_damp.pos.x, 100.0f);
  EXPECT_EQ(hero_damp.prev_pos.x, 100.0f);
  EXPECT_EQ(hero_damp.heading, 90.0f);
  hero_teleport(&corridor, 74.0f, 20.0f, 0.0f, 0.0f);
  EXPECT_EQ(hero_damp.current_arena, &corridor);
  EXPECT_NE(corridor.block.vertices, nullptr);
  EXPECT_EQ(steps_to_idle(), 0);
}

TEST_F(ArenaStream, ATeleportLeavesNoFaceOfFreedGeometryUnderTheHero) {
  // Standing in the courtyard, then sent to the hall, whose entry replaces
  // the courtyard's geometry.
  hero_gravity();
  ASSERT_NE(hero_damp.floor_face, nullptr);
  hero_teleport(&arena_named("HALL1"), 136.0f, 60.0f, 0.0f, 270.0f);
  EXPECT_EQ(arena_named("ROOM1").block.vertices, nullptr);
  EXPECT_EQ(hero_damp.floor_face, nullptr);
  EXPECT_EQ(hero_damp.surface, hero_default_surface);
  hero_gravity();
  EXPECT_NE(hero_damp.floor_face, nullptr) << "the hall's floor";
}

// A passage between two main arenas: the hero steps from the courtyard
// straight into the hall, whose entry replaces the courtyard's geometry
// under his feet; the geometry given back takes his floor with it, and
// from the next fall on he stands on the hall's floor.
TEST_F(ArenaStream, AMainArenaEnteredFromAnotherLeavesNoFaceOfFreedGeometryUnderTheHero) {
  Arena& room = arena_named("ROOM1");
  Arena& hall = arena_named("HALL1");
  hero_gravity();
  ASSERT_NE(hero_damp.floor_face, nullptr);
  ASSERT_NE(hero_damp.surface, hero_default_surface);
  hero_damp.pos = {100.0f, 20.0f, 0.0f};
  hero_damp.neighbour_arena = &room;
  hero_damp.current_arena = &hall;
  arena_switch(&hall);
  EXPECT_EQ(arena_stream.overlay_arena, &hall);
  EXPECT_EQ(room.block.vertices, nullptr);
  EXPECT_EQ(hero_damp.floor_face, nullptr);
  EXPECT_EQ(hero_damp.surface, hero_default_surface);
  hero_gravity();
  EXPECT_NE(hero_damp.floor_face, nullptr) << "the hall's floor";
}

TEST_F(ArenaStream, ATeleportIntoALinkArenaNoMainArenaJoinsBringsItsGeometry) {
  Arena& room = arena_named("ROOM1");
  Arena& corridor = arena_named("c1");
  joins(room, false);
  joins(arena_named("HALL1"), false);
  arena_stream.block_pending = 1;
  steps_to_idle();
  ASSERT_EQ(corridor.block.vertices, nullptr);
  hero_teleport(&corridor, 74.0f, 20.0f, 0.0f, 0.0f);
  EXPECT_EQ(hero_damp.current_arena, &corridor);
  EXPECT_NE(corridor.block.vertices, nullptr);
  EXPECT_EQ(steps_to_idle(), 0);
  arena_stream.block_pending = 1;
  steps_to_idle();
  EXPECT_NE(corridor.block.vertices, nullptr) << "the hero's arena is kept";
}

TEST_F(ArenaStream, AMeatArenaLoadsOnlyTheLinkArenasItJoins) {
  // The courtyard as a MEAT arena: below y 4000 it wants the link arenas
  // whose seventh name character is 1. The corridor bears that digit.
  Arena& room = arena_named("ROOM1");
  Arena& corridor = arena_named("c1");
  ASSERT_EQ(arena_stream.overlay_arena, &room);
  std::strcpy(room.name, "MEAT_3");
  corridor.name[6] = '1';
  // Not joined: it is given back and not loaded again, and the work ends.
  joins(room, false);
  arena_stream.block_pending = 1;
  EXPECT_LT(steps_to_idle(), 10);
  EXPECT_EQ(arena_stream.block_pending, 0);
  EXPECT_EQ(corridor.block.vertices, nullptr);
  // Joined, it is loaded and kept.
  joins(room, true);
  arena_stream.block_pending = 1;
  EXPECT_LT(steps_to_idle(), 10);
  EXPECT_NE(corridor.block.vertices, nullptr);
  arena_resolve_materials(corridor);
  const i32 names = corridor.block.material_count;
  ASSERT_GT(names, 0);
  ASSERT_NE(corridor.materials[0], nullptr);
  // Past y 4000 the digit 3 is wanted: the corridor goes, and its material
  // table (which the overlay list's next change would not look up again)
  // names nothing.
  hero_damp.pos.y = 4001.0f;
  arena_stream.block_pending = 1;
  EXPECT_LT(steps_to_idle(), 10);
  EXPECT_EQ(corridor.block.vertices, nullptr);
  for (i32 i = 0; i < names; ++i) EXPECT_EQ(corridor.materials[i], nullptr) << i;
  EXPECT_EQ(corridor.delta_anim_count, 0);
}

// The corridor's block in the level's geometry bank with its first face in
// face group 2 and its second marked to be hidden whenever its groups are
// applied whole.
class LinkArenaGroups : public TraverseTest {
 protected:
  void SetUp() override {
    TraverseTest::SetUp();
    std::vector<mkdata::SoundItem> bank;
    for (const mkdata::SampleArena& a : mkdata::sample_arenas(3)) {
      if (a.main) continue;
      mkdata::ArenaGeometry g = mkdata::sample_arena_geometry(a);
      g.faces.at(0).flags |= 2u << 24;
      g.faces.at(1).flags |= FACE_HIDDEN_AGAIN;
      bank.push_back({a.name, mkdata::SOUND_LIST_DATA, 0, mkdata::arena_block_bytes(g)});
    }
    for (mkdata::SoundItem& sound : mkdata::sample_ambient_sounds()) bank.push_back(std::move(sound));
    ASSERT_TRUE(dir_.write("TRAVERSE/LEVEL3/LEVEL3O.SNI", mkdata::sound_bank_file("LEVEL3O.SNI", bank)));
    traverse_load(0);
  }
  static void set_connections(Arena& a, u32 type) {
    for (i32 k = 0; k < a.hot_spot_count; ++k)
      if (a.hot_spots[k].type == HOT_SPOT_CONNECT || a.hot_spots[k].type == HOT_SPOT_DISABLED) a.hot_spots[k].type = type;
  }
};

TEST_F(LinkArenaGroups, ALinkArenaReadFromTheBankTakesTheStateOfItsFaceGroups) {
  Arena& room = arena_named("ROOM1");
  Arena& corridor = arena_named("c1");
  ASSERT_NE(corridor.block.faces, nullptr);
  EXPECT_EQ(corridor.block.faces[1].flags & (FACE_HIDDEN | FACE_NOT_SOLID), FACE_HIDDEN | FACE_NOT_SOLID);
  EXPECT_EQ(corridor.block.faces[0].flags & FACE_HIDDEN, 0u);
  // A script hides group 2; the corridor goes out of reach and comes back.
  corridor.groups.hide_mask = 1u << 2;
  set_connections(room, HOT_SPOT_DISABLED);
  arena_stream.block_pending = 1;
  arena_load_step();
  ASSERT_EQ(corridor.block.faces, nullptr);
  arena_load_step();
  set_connections(room, HOT_SPOT_CONNECT);
  arena_stream.block_pending = 1;
  arena_load_step();
  ASSERT_NE(corridor.block.faces, nullptr);
  EXPECT_EQ(corridor.block.faces[0].flags & (FACE_HIDDEN | FACE_NOT_SOLID), FACE_HIDDEN);
  EXPECT_EQ(corridor.block.faces[1].flags & FACE_HIDDEN, FACE_HIDDEN);
}

}  // namespace
}  // namespace traverse_test
