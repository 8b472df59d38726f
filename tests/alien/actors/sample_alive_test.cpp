// The sample level comes alive: its level data places the command file's
// aliens, spawning makes them where they stand with their scripts, and the
// soldiers walk with the cycle of the courtyard's overlay entry.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "alien/actors/alien_anim.h"
#include "alien/actors/alien_frame.h"
#include "alien/actors/alien_pose.h"
#include "alien/actors/overlay_directory.h"
#include "alien/alive_fixture.h"
#include "level/traverse/arena_block.h"
#include "level/traverse/arena_overlay.h"
#include "level/traverse/level_data.h"
#include "mkdata/arena_writer.h"
#include "mkdata/level_writer.h"
#include "mkdata/sample_arenas.h"
#include "mkdata/sample_commands.h"
#include "mkdata/sample_levels.h"
#include "render/overlay.h"
#include "shell/memory/mem_pool.h"

namespace {

// Runs the sample level through the real loaders rather than hand-made arenas. The file bytes and
// the parsed level are members so that they last as long as the arena table built from them.
class SampleAliveTest : public AliveTest {
 protected:
  void SetUp() override {
    AliveTest::SetUp();
    // The pool takes its size from the shell state, and the level parse and the arena table
    // allocate from it, so both lines come before them.
    shell.pool_size_kb = 2048;
    pool_init();
    load_level(mkdata::sample_command_source(1));
    level_file_ = mkdata::level_data_file(mkdata::sample_level(1));
    level_data_parse(std::span<const u8>(level_file_).subspan(4), "LEVEL1.DTI", pool_level_alloc, level_);
    hero_damp.current_arena = arena_table_build(level_, pool_level_alloc);
    std::vector<const char*> names;
    // The names point into the enemy table, so load_level must have filled it. They are passed in
    // table order, empty entries included, so a position in the list is the entry's index.
    for (const AlienType& t : enemy_table.entries) names.push_back(t.name);
    hotspot_names_resolve(names);
    // The courtyard's floor and walls, which the soldiers walk between.
    for (const mkdata::SampleArena& a : mkdata::sample_arenas(1))
      if (a.name == "ROOM1") room_block_ = mkdata::arena_block_bytes(mkdata::sample_arena_geometry(a));
    Arena* room = arena_find("ROOM1");
    ASSERT_TRUE(room);
    arena_block_parse(room_block_, "ROOM1", room->block);
    // The bounds come from the block's geometry, so it has to be parsed first.
    arena_compute_bounds(*room);
  }
  // The arena is looked up and its block freed while the table still stands. Living aliens go
  // next, and the pool that holds the arenas goes only after both.
  void TearDown() override {
    if (Arena* room = arena_find("ROOM1")) arena_block_free(room->block);
    for (Alien& a : alien_pool.records)
      if (a.alive) alien_free(&a);
    arena_table = ArenaTable{};
    overlay = OverlayState{};
    pool_free();
    AliveTest::TearDown();
  }
  mkdata::Bytes level_file_, room_block_;
  LevelData level_{};
};

TEST_F(SampleAliveTest, ThePlacementsComeAliveWithTheirScripts) {
  Arena* room = arena_find("ROOM1");
  Arena* hall = arena_find("HALL1");
  ASSERT_TRUE(room && hall);
  arena_spawn_aliens(room);
  arena_spawn_aliens(hall);
  EXPECT_FALSE(logged("not found")) << log_text();

  const std::vector<Alien*> soldiers = living(*room);
  ASSERT_EQ(soldiers.size(), 2u);
  for (Alien* s : soldiers) {
    EXPECT_STREQ(s->type->name, "XG");
    EXPECT_EQ(s->state, ALIEN_STATE_SPAWNED);
    EXPECT_NE(s->resume, nullptr);
    EXPECT_EQ(s->pos[2], 0.0f);
  }
  // The ids run 1 then 0 because the newest alien heads the arena's chain.
  EXPECT_EQ(soldiers[0]->id, 1);
  EXPECT_EQ(soldiers[0]->pos[0], 52.0f);
  EXPECT_EQ(soldiers[1]->id, 0);
  EXPECT_EQ(soldiers[1]->pos[1], 24.0f);

  const std::vector<Alien*> hall_aliens = living(*hall);
  ASSERT_EQ(hall_aliens.size(), 2u);
  EXPECT_STREQ(hall_aliens[0]->type->name, "CRATE");
  EXPECT_TRUE(hall_aliens[0]->flags[2] & AF2_PICKUP);
  EXPECT_NE(hall_aliens[0]->resume, nullptr);
  EXPECT_STREQ(hall_aliens[1]->type->name, "XF");
  EXPECT_EQ(hall_aliens[1]->vars[1], 2.0f);

  // 900 frames, or 30 seconds at 30 frames a second. Each arena is reaped after its own frame, as
  // in play, and the scripts count their rounds and turns in vars.
  for (int frame = 0; frame < 30 * 30; ++frame) {
    aliens_frame(room);
    arena_reap_aliens(room);
    aliens_frame(hall);
    arena_reap_aliens(hall);
  }
  for (Alien* s : soldiers) EXPECT_GE(s->vars[1], 2.0f) << "rounds of the courtyard";
  EXPECT_GE(hall_aliens[1]->vars[3], 1.0f) << "turns of the sentry";
  for (const char* fault : {"bad command stream", "Unknown command", "looped", "Gosub"})
    EXPECT_FALSE(logged(fault)) << log_text();
}

TEST_F(SampleAliveTest, TheSoldiersWalkCycleSwingsItsLegs) {
  const mkdata::Bytes payload =
      mkdata::arena_overlay_payload("ROOM1", {}, {}, {}, mkdata::sample_overlay_named("ROOM1"));
  overlay.buffer = const_cast<u8*>(payload.data());
  overlay.write_pos = overlay.buffer + payload.size();
  overlay.entry = "ROOM1";
  const u8* walk = overlay_entry_find("XGWALK");
  ASSERT_NE(walk, nullptr);

  Alien& s = spawn("XG", {20, 20, 0}, 0, 0);
  s.anim = walk;  // as the set-up script's LoopAnim starts it
  s.anim_frame = -1;
  s.anim_pos = -1.0f;
  s.anim_stop = -1;
  s.flags[0] |= AF0_ANIM_LOOP;
  // The parts belong to this alien's own type and alien_animate rewrites their vertices in place,
  // so the reference shows each new pose without being fetched again.
  const ModelPart& leg = s.type->parts[3];
  ASSERT_STREQ(leg.name, "LEG_L");
  const f32 foot = leg.vertices[0][0];
  // A swing about the hip leaves the foot's distance from it unchanged, so this length is checked
  // on every frame while x moves back and forth.
  const f32 reach = std::hypot(foot, leg.vertices[0][2] - 2.0f);  // from the hip, x = 0 and z = 2
  f32 low = foot, high = foot;
  // Eight frames in 32 calls is a quarter of a frame per call. The position starts at -1, so 4
  // calls bring it to frame 0 and 32 more go once round, which puts the foot back where it began.
  for (int frame = 0; frame < 36; ++frame) {
    alien_animate(s);
    low = std::min(low, leg.vertices[0][0]);
    high = std::max(high, leg.vertices[0][0]);
    EXPECT_NEAR(std::hypot(leg.vertices[0][0], leg.vertices[0][2] - 2.0f), reach, 0.02f) << "it swings from the hip";
  }
  EXPECT_LT(low, foot - 0.5f) << "a stride back";
  EXPECT_GT(high, foot + 0.5f) << "and one forward";
  EXPECT_EQ(s.anim_frame, 0) << "eight frames take 32 game frames at the normal speed";
  EXPECT_NEAR(leg.vertices[0][0], foot, 1e-5);
  EXPECT_EQ(alien_pose(s), 0) << "the camera looks nowhere";
  // The world box is filled in even when the pose reports the alien as not on screen.
  EXPECT_NEAR(s.bounds_max[2], 6.2f, 1e-4);
}

}  // namespace
