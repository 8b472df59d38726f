// Loading and freeing a traverse level of the sample data: what the level
// holds once loaded, and that freeing gives every pool, area and file back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "alien/script/command_file.h"
#include "platform/window.h"
#include "level/hero/damp_anim.h"
#include "level/hero/inventory.h"
#include "level/traverse/level_data.h"
#include "platform/soundbank.h"
#include "platform/soundset.h"
#include "render/backdrop.h"
#include "render/blend_table.h"
#include "render/material.h"
#include "render/overlay.h"
#include "shell/files/bank.h"
#include "shell/screens/loading_bar.h"
#include "shell/random.h"
#include "level/traverse/traverse_fixture.h"

namespace traverse_test {
namespace {

using TraverseLoad = TraverseTest;

TEST_F(TraverseLoad, TheSampleLevelLoadsWithItsStartArenaShown) {
  traverse_load(0);
  EXPECT_EQ(shell.GameMode, MODE_TRAVERSE);
  EXPECT_EQ(presents, LEVEL_LOAD_STEPS + 1);  // the bar at steps 0 to 13
  EXPECT_EQ(load_progress.enabled, 0);

  ASSERT_EQ(arena_table.count, i32(mkdata::sample_arenas(3).size()));  // the three of every level, and the yard's
  Arena& room = arena_named("ROOM1");
  EXPECT_EQ(hero_damp.current_arena, &room);
  EXPECT_EQ(hero_damp.pos.x, level_data.start.pos[0]);
  EXPECT_EQ(hero_damp.pos.y, level_data.start.pos[1]);
  EXPECT_EQ(hero_damp.prev_pos.x, hero_damp.pos.x);
  // The start arena came in from the overlay with its materials; the link
  // arena it joins came from the geometry bank.
  EXPECT_EQ(arena_stream.overlay_arena, &room);
  EXPECT_NE(room.block.vertices, nullptr);
  EXPECT_NE(room.materials, nullptr);
  EXPECT_NE(arena_named("c1").block.vertices, nullptr);
  EXPECT_EQ(arena_named("HALL1").block.vertices, nullptr);
  EXPECT_EQ(arena_stream.overlay_pending | arena_stream.block_pending | arena_stream.sounds_pending, 0);
  EXPECT_TRUE(room.flags & ARENA_SPAWNED);
  EXPECT_NE(room.alien_chain, nullptr);  // its soldiers
  EXPECT_NE(room.script_alien.resume, nullptr);

  EXPECT_EQ(camera_block.zoom, 2.4f);
  EXPECT_EQ(camera_block.pitch, 4.0f);
  EXPECT_EQ(std::memcmp(system_palette + 64 * 3, level_data.palette + 64 * 3, 192 * 3), 0);
  ASSERT_NE(BlendTables, nullptr);
  EXPECT_EQ(BlendTableCount, LEVEL_BLEND_TABLE_COUNT);
  EXPECT_EQ(backdrop.picture, level_data.sky);
  EXPECT_EQ(backdrop.W, mkdata::SAMPLE_SKY_WIDTH);
  EXPECT_EQ(hole_image.width, 7);  // BHOLE with the effects on
}

TEST_F(TraverseLoad, TheHeroStartsWithGravityWallsAndHisCameraWords) {
  // Whatever the last level left behind.
  hero_damp.physics_on = hero_damp.collide_on = 0;
  hero_damp.flash_red = 200;
  hero_damp.shot_frames = 3;
  traverse_load(0);
  const HeroDamp& d = hero_damp;
  EXPECT_EQ(d.aliens_on, 1);
  EXPECT_EQ(d.physics_on, 1);
  EXPECT_EQ(d.collide_on, 1);
  EXPECT_EQ(d.shot_frames, 999);
  EXPECT_EQ(d.sprite_dy, -101);
  EXPECT_EQ(d.cam_dist, 8.0f);
  EXPECT_EQ(d.cam_height, 4.5f);
  EXPECT_EQ(d.flash_red, 0);
  EXPECT_EQ(d.view_x, 20);
  EXPECT_EQ(d.view_prev_x, 20);
  EXPECT_EQ(d.view_y, 60);
  EXPECT_EQ(d.view_prev_y, 60);
  EXPECT_EQ(hero_play.burst_left, 3);
  // The first frame's camera stands behind him (8 back, unless the wall
  // behind him is nearer) and above his head.
  traverse_frame();
  EXPECT_GT(camera_block.position[2], d.pos.z + 4.5f);
  EXPECT_GT(std::hypot(camera_block.position[0] - d.pos.x, camera_block.position[1] - d.pos.y), 4.0f);
}

TEST_F(TraverseLoad, FreeingGivesEveryPoolAreaAndFileBack) {
  const u64 blocks_before = mem_heap.stats.current_allocs;
  traverse_load(0);
  EXPECT_FALSE(inventory.pickups.empty());
  traverse_free();
  EXPECT_EQ(mem_heap.stats.current_allocs, blocks_before);
  EXPECT_EQ(mem_pool.level_top, mem_pool.level_base);
  // The inventory's pictures were in the bank: nothing keeps them.
  EXPECT_TRUE(inventory.pickups.empty());
  EXPECT_TRUE(inventory.dummy.empty());
  EXPECT_EQ(mem_pool.corridor1_size + mem_pool.corridor2_size, 0u);
  EXPECT_EQ(overlay.file, nullptr);
  EXPECT_EQ(sound_bank.file, nullptr);
  EXPECT_EQ(sound_sets.level.image, nullptr);
  EXPECT_EQ(bank.payload, nullptr);
  EXPECT_EQ(command_file.image, nullptr);
  EXPECT_EQ(arena_table.count, 0);
  EXPECT_EQ(materials.overlay_list, nullptr);
  EXPECT_EQ(BlendTables, nullptr);
  EXPECT_EQ(hero_damp.current_arena, nullptr);
  EXPECT_EQ(SndFind("RICO1"), nullptr);
  EXPECT_EQ(damp_anim_frame_count("K_BANG"), 0) << "the hero's pictures went with the level";
  // Loading again after a free starts from the same state.
  traverse_load(0);
  EXPECT_EQ(hero_damp.current_arena, arena_find("ROOM1"));
  traverse_free();
  EXPECT_EQ(mem_heap.stats.current_allocs, blocks_before);
}

TEST_F(TraverseLoad, TheRandomSequenceStartsAfreshAtEveryLoad) {
  traverse_load(0);
  const int first = game_rand();
  traverse_free();
  game_srand(99);
  traverse_load(0);
  EXPECT_EQ(game_rand(), first);
}

TEST_F(TraverseLoad, ARestoredGameKeepsTheHeroAndCameraItsReaderSet) {
  hero_damp.pos = {70.0f, 20.0f, 0.0f};
  hero_damp.heading = 123.0f;
  camera_block.pitch = 17.0f;
  traverse_load(TRAVERSE_RESTORED);
  EXPECT_EQ(hero_damp.pos.x, 70.0f);
  EXPECT_EQ(hero_damp.heading, 123.0f);
  EXPECT_EQ(camera_block.pitch, 17.0f);
  // The tables are rebuilt, but no arena was switched in.
  EXPECT_EQ(arena_table.count, i32(mkdata::sample_arenas(3).size()));
  EXPECT_EQ(arena_stream.overlay_arena, nullptr);
}

TEST_F(TraverseLoad, TheSkillSetsTheLevelTimersAndOtherValuesKeepThem) {
  const struct {
    i32 skill;
    f32 timer;
  } cases[] = {{0, 81000.0f}, {1, 54000.0f}, {2, 36000.0f}, {3, 1234.0f}, {-1, 1234.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skill);
    config.Skill = c.skill;
    for (f32& t : shell.level_timers) t = 1234.0f;
    traverse_load(0);
    for (f32 t : shell.level_timers) EXPECT_EQ(t, c.timer);
    traverse_free();
  }
}

TEST_F(TraverseLoad, TheBulletHoleComesFromBhole2WithTheEffectsOff) {
  shell.extra_effects = 0;
  traverse_load(0);
  EXPECT_EQ(hole_image.width, 5);
}

TEST_F(TraverseLoad, AMissingSpriteBankStopsTheProgram) {
  std::filesystem::remove(dir_.path() + "/TRAVERSE/TRAVSPRT.BNI");
  platform_window.window = nullptr;  // the error page does not wait for a key
  EXPECT_EXIT(traverse_load(0), ::testing::ExitedWithCode(999 & 0xFF), "");
}

}  // namespace
}  // namespace traverse_test
