// Background loading of the sample level's arenas, step by step: the
// overlay entry of a main arena a piece a frame, then the link arenas'
// blocks, then the geometry; arena switching and crossing; unloading.
#include <gtest/gtest.h>

#include "render/overlay.h"
#include "traverse_fixture.h"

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

}  // namespace
}  // namespace traverse_test
