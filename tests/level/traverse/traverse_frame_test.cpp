// One frame of the traverse level: the order of its steps (with the outside
// calls watched), crossing into the next arena, the screen shake and the
// flashes, the level's end; the arena drawing's object limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "alien/actors/alien_create.h"
#include "alien/alien_maths.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/arena_draw.h"
#include "level/hero/bullet.h"
#include "level/hero/bullet_inset.h"
#include "level/hero/damp_anim.h"
#include "level/hero/hero.h"
#include "level/hero/sniper.h"
#include "level/effects/chunk.h"
#include "platform/window.h"
#include "render/overlay.h"
#include "render/projection.h"
#include "render/scene_walk.h"
#include "level/traverse/traverse_fixture.h"
#include "shell/run/stereo_view.h"

namespace traverse_test {
namespace {

class TraverseFrame : public TraverseTest {
 protected:
  void SetUp() override {
    TraverseTest::SetUp();
    traverse_load(0);
    TraverseServices& t = traverse_services;
    t.aliens_frame = [](Arena* a) { calls.push_back(std::string("aliens_frame ") + a->name); };
    t.arena_reap_aliens = [](Arena* a) { calls.push_back(std::string("arena_reap_aliens ") + a->name); };
    t.alien_run_commands = [](Alien& a) { calls.push_back(std::string("arena_script ") + a.arena->name); };
    t.draw_backdrop = [](const i32*, const i32*) { calls.push_back("draw_backdrop"); };
    t.draw_arena = [](Arena& a) { calls.push_back(std::string("draw_arena ") + a.name); };
    t.inventory_draw = [] { calls.push_back("inventory_draw"); };
    t.hud_draw = [] { calls.push_back("hud_draw"); };
    calls.clear();
  }
  // The calls of one frame that match the prefix.
  static std::vector<std::string> only(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
};

TEST_F(TraverseFrame, RunsItsStepsInOrder) {
  traverse_frame();
  const std::vector<std::string> want = {
      "out_of_time_check", "hero_control",   "aliens_frame ROOM1", "arena_reap_aliens ROOM1", "arena_script ROOM1",
      "draw_backdrop",     "draw_arena ROOM1", "inventory_draw",   "hud_draw",                "SndUpdate",
      "FfUpdateFrame",     "palette_flush",  "present_frame",      "frame_clock_step",        "typed_code_check",
  };
  EXPECT_EQ(calls, want);
}

TEST_F(TraverseFrame, AVisibleNeighbourRunsAfterTheCurrentArenaAndIsDrawnFirst) {
  arena_switch(arena_find("c1"));
  calls.clear();
  traverse_frame();
  EXPECT_EQ(only("aliens_frame"), (std::vector<std::string>{"aliens_frame ROOM1", "aliens_frame c1"}));
  EXPECT_EQ(only("draw_arena"), (std::vector<std::string>{"draw_arena c1", "draw_arena ROOM1"}));
  // With the eye behind the hero in the neighbour (he stands in the
  // courtyard's doorway facing back into it), the neighbour is drawn last.
  hero_damp.pos = {62.0f, 20.0f, 0.0f};
  hero_damp.prev_pos = hero_damp.pos;
  hero_damp.heading = 180.0f;
  calls.clear();
  traverse_frame();
  EXPECT_EQ(traverse.draw_order, 1);
  EXPECT_EQ(only("draw_arena"), (std::vector<std::string>{"draw_arena ROOM1", "draw_arena c1"}));
  // Hidden, it neither runs nor is drawn (the hero back at the start, away
  // from the trigger before the doorway that shows it).
  hero_damp.pos = {8.0f, 20.0f, 0.0f};
  hero_damp.prev_pos = hero_damp.pos;
  hero_damp.neighbour_visible = 0;
  calls.clear();
  traverse_frame();
  EXPECT_EQ(only("aliens_frame"), (std::vector<std::string>{"aliens_frame ROOM1"}));
  EXPECT_EQ(only("draw_arena"), (std::vector<std::string>{"draw_arena ROOM1"}));
}

TEST_F(TraverseFrame, TheShotsInsetsAreDrawnUnderTheInventoryRowInTheSteadyScope) {
  bullet_insets.draw_arena = [](Arena& a) { calls.push_back(std::string("inset ") + a.name); };
  bullets_clear();
  bullets[0].state = BULLET_FLYING;
  bullets[0].life = 10;
  bullets[0].arena = arena_find("ROOM1");
  for (const i32 scope : {0, 1}) {
    SniperView = scope;
    hero_damp.sniper_state = scope ? SNIPER_STEADY : 0;
    calls.clear();
    traverse_frame();
    const auto inset = std::find(calls.begin(), calls.end(), "inset ROOM1");
    const auto row = std::find(calls.begin(), calls.end(), "inventory_draw");
    ASSERT_NE(row, calls.end());
    if (scope) {
      EXPECT_LT(inset, row);
    } else {
      EXPECT_EQ(inset, calls.end()) << "no insets outside the scope";
    }
  }
  SniperView = 0;
  hero_damp.sniper_state = 0;
  bullets_clear();
}

TEST_F(TraverseFrame, ANeighbourWhoseEntryStreamsIsNotDrawn) {
  traverse_free();
  pad_overlay_entry("HALL1", 2 * OVERLAY_PIECE);
  traverse_load(0);
  Arena& hall = *arena_find("HALL1");
  hero_damp.current_arena = arena_find("c1");  // in the corridor between the two
  hero_damp.neighbour_arena = &hall;
  arena_load_data(&hall);
  hero_damp.neighbour_visible = 1;
  ASSERT_EQ(arena_stream.overlay_pending, 1);
  traverse_frame();
  EXPECT_EQ(only("draw_arena"), (std::vector<std::string>{"draw_arena c1"}));
  // In development mode a bar shows how much is left: its outline from x
  // 200 to 580, filled as far as the part already in.
  EXPECT_EQ(ScreenBuffer[34 * SCREEN_PITCH + 580], 2);
  EXPECT_EQ(ScreenBuffer[34 * SCREEN_PITCH + 300], 1);
  EXPECT_NE(ScreenBuffer[34 * SCREEN_PITCH + 570], 1);
}

TEST_F(TraverseFrame, AConnectionIsCrossedAndCrossedBackFrameByFrame) {
  Arena& room = *arena_find("ROOM1");
  Arena& corridor = *arena_find("c1");
  // The courtyard's doorway into the corridor is the plane x = 64. The
  // hero's steps stand in for his moves (hero control is watched here).
  hero_teleport(&room, 62.0f, 20.0f, 0.0f, 0.0f);
  const f32 steps[] = {63.0f, 65.0f, 66.0f, 63.0f, 62.0f, 65.0f};
  const Arena* in[] = {&room, &corridor, &corridor, &room, &room, &corridor};
  for (size_t k = 0; k < std::size(steps); ++k) {
    SCOPED_TRACE(steps[k]);
    hero_damp.pos.x = steps[k];
    traverse_frame();
    EXPECT_EQ(hero_damp.current_arena, in[k]);
    EXPECT_EQ(hero_damp.prev_pos.x, steps[k]) << "the camera's step takes the present position";
  }
  EXPECT_EQ(hero_damp.neighbour_arena, &room);
  EXPECT_EQ(hero_damp.neighbour_visible, 1);
  // Last frame's arenas are remembered for unloading.
  EXPECT_EQ(traverse.last_current, &corridor);
  EXPECT_EQ(traverse.last_neighbour, &room);
}

TEST_F(TraverseFrame, ATriggerLeftBehindFiresNoMore) {
  // The courtyard's show trigger (x 50..64) shows the corridor while the
  // hero steps through it; once he is out, a hidden neighbour stays hidden.
  Arena& room = *arena_find("ROOM1");
  hero_teleport(&room, 60.0f, 20.0f, 0.0f, 180.0f);
  traverse_frame();
  EXPECT_EQ(hero_damp.neighbour_arena, arena_find("c1"));
  hero_damp.pos.x = 45.0f;
  traverse_frame();
  arena_switch(nullptr);  // a script hides it
  for (int k = 0; k < 3; ++k) {
    traverse_frame();
    EXPECT_EQ(hero_damp.neighbour_visible, 0) << k;
  }
}

TEST_F(TraverseFrame, ASlideCrossingIntoAnotherArenaCountsDownToItsEnd) {
  Arena& room = *arena_find("ROOM1");
  hero_teleport(&room, 63.0f, 20.0f, 0.0f, 0.0f);
  hero_damp.slide_on = 1;
  traverse_frame();
  EXPECT_EQ(hero_damp.slide_on, 1);
  hero_damp.pos.x = 65.0f;
  traverse_frame();
  EXPECT_EQ(hero_damp.current_arena, arena_find("c1"));
  EXPECT_EQ(hero_damp.slide_on, -15);
}

TEST_F(TraverseFrame, AnArenaOutOfUseGivesUpItsChunksTheFrameAfter) {
  Arena& hall = *arena_find("HALL1");
  ASSERT_NE(chunk_alloc(&hall.chunks, 0), nullptr);
  traverse.last_neighbour = &hall;  // shown last frame, neither current nor neighbour now
  traverse_frame();
  EXPECT_EQ(hall.chunks.first, nullptr);
  EXPECT_EQ(traverse.last_neighbour, hero_damp.neighbour_arena);
}

TEST_F(TraverseFrame, TheShakeSettlesAndTheFlashesFade) {
  // A small shake after a shaken frame: the view is back at its rest place,
  // the amount decays, and once the view stayed there it ends.
  hero_damp.shake = 0.9f;
  hero_damp.view_prev_x = 25;
  hero_damp.flash_blast = 6;
  hero_damp.flash_red = 6;
  traverse_frame();
  EXPECT_EQ(only("present"), (std::vector<std::string>{"present_frame_at 20 60"}));
  EXPECT_EQ(only("palette_brighten"), (std::vector<std::string>{"palette_brighten 6 6"}));
  EXPECT_FLOAT_EQ(hero_damp.shake, 0.65f);
  EXPECT_EQ(hero_damp.flash_blast, 2);
  EXPECT_EQ(hero_damp.flash_red, 2);
  calls.clear();
  traverse_frame();
  EXPECT_EQ(only("present"), (std::vector<std::string>{"present_frame_at 20 60"}));
  EXPECT_EQ(hero_damp.shake, 0.0f);
  EXPECT_EQ(hero_damp.flash_blast, 0);
  EXPECT_EQ(hero_damp.flash_red, 0);
  calls.clear();
  traverse_frame();
  EXPECT_EQ(only("present"), (std::vector<std::string>{"present_frame"}));
  EXPECT_EQ(only("palette_brighten"), (std::vector<std::string>{"palette_brighten 0 0"}));
  // The amount never decays below 0.25 while the view still moves.
  hero_damp.shake = 0.3f;
  hero_damp.view_prev_x = 25;
  traverse_frame();
  EXPECT_EQ(hero_damp.shake, 0.25f);
}

TEST_F(TraverseFrame, DamageFlashesRedAndTheDyingHerosFlashHoldsWithTheSkull) {
  hero_play.health = 100;
  hero_damage(4, nullptr);
  const i32 raised = hero_damp.flash_red;
  ASSERT_GE(raised, 75);
  std::memset(ScreenBuffer, 0, SCREEN_PIXELS);
  traverse_frame();
  EXPECT_EQ(only("palette_brighten"), (std::vector<std::string>{"palette_brighten 0 " + std::to_string(raised)}));
  EXPECT_EQ(hero_damp.flash_red, raised - 4);
  EXPECT_EQ(ScreenBuffer[180 * SCREEN_PITCH + 300], 0) << "no skull while he lives";
  // Dying, or with the death timer run down to 1, the flash does not fade,
  // and while dying the skull shows, as large as the flash is strong.
  hero_damp.death_timer = 1;
  traverse_frame();
  EXPECT_EQ(hero_damp.flash_red, raised - 4);
  hero_damp.state = DAMP_DYING;
  std::memset(ScreenBuffer, 0, SCREEN_PIXELS);
  traverse_frame();
  EXPECT_EQ(hero_damp.flash_red, raised - 4);
  EXPECT_NE(ScreenBuffer[180 * SCREEN_PITCH + 300], 0);
  const int half = (raised - 4) / 2;
  EXPECT_NE(ScreenBuffer[180 * SCREEN_PITCH + 300 - half + 6], 0);
  EXPECT_EQ(ScreenBuffer[180 * SCREEN_PITCH + 300 - half - 6], 0);
}

TEST_F(TraverseFrame, WhatAFrameCountsUpStartsAtZero) {
  HeroDamp& d = hero_damp;
  d.busy_flag = 1;
  d.special_kind5_count = 4;
  d.aim_found = 1;
  d.strike_aim_found = 1;
  const u32 frames = d.frame_count;
  traverse_frame();
  EXPECT_EQ(d.busy_flag, 0);
  EXPECT_EQ(d.special_kind5_count, 0);
  EXPECT_EQ(d.aim_found, 0);
  EXPECT_EQ(d.strike_aim_found, 0);
  EXPECT_EQ(d.frame_count, frames + 1);
}

TEST_F(TraverseFrame, TheStereoViewAdvancesTheHerosAnimationOnceAFrame) {
  traverse_services.draw_arena = draw_arena;  // the real drawing, with the hero's callback
  const i32 n = damp_anim_frame_count("K_SIDE");
  ASSERT_GT(n, 2);
  hero_damp.state = DAMP_SIDE;
  traverse_frame();
  ASSERT_EQ(hero_damp.anim_state, DAMP_SIDE);
  const i32 first = hero_damp.anim_frame;
  stereo.view = 1;
  traverse_frame();
  EXPECT_EQ(hero_damp.anim_frame, (first + 1) % n);
  EXPECT_EQ(stereo.eye, 0);
  stereo.view = 0;
}

TEST_F(TraverseFrame, AStrongShakeMovesTheViewWithinItsLimits) {
  for (int k = 0; k < 20; ++k) {
    hero_damp.shake = 200.0f;
    calls.clear();
    traverse_frame();
    EXPECT_GE(hero_damp.view_x, 1);
    EXPECT_LE(hero_damp.view_x, 39);
    EXPECT_GE(hero_damp.view_y, 1);
    EXPECT_LE(hero_damp.view_y, 119);
  }
}

// A shaking scope keeps the picture still and hands the shake to the eye
// as offsets; once the scope closes with the shake still running, the
// frame moves the picture instead and no offset is left for the eye.
TEST_F(TraverseFrame, TheScopesShakeOffsetsEndWithTheScope) {
  SniperView = 1;
  hero_damp.sniper_state = SNIPER_STEADY;
  f32 largest = 0.0f;
  for (int k = 0; k < 5; ++k) {
    hero_damp.shake = 200.0f;
    traverse_frame();
    largest = std::max({largest, std::fabs(hero_damp.shake_dx), std::fabs(hero_damp.shake_dy)});
  }
  EXPECT_GT(largest, 0.0f) << "the scope shook";
  SniperView = 0;
  hero_damp.sniper_state = 0;
  calls.clear();
  traverse_frame();
  EXPECT_EQ(only("present").size(), 1u);
  EXPECT_NE(only("present")[0].rfind("present_frame_at", 0), std::string::npos) << "the picture moves";
  EXPECT_EQ(hero_damp.shake_dx, 0.0f);
  EXPECT_EQ(hero_damp.shake_dy, 0.0f);
}

TEST_F(TraverseFrame, TheEndOfLevelTeleportEndsTheLevelInTheSameFrame) {
  hero_damp.teleport_arena = HERO_TELEPORT_LEVEL_END;
  const Vec3 at = hero_damp.pos;
  traverse_frame();
  EXPECT_EQ(only("end_level_start"), (std::vector<std::string>{"end_level_start"}));
  EXPECT_EQ(hero_damp.teleport_arena, nullptr);
  EXPECT_EQ(hero_damp.aliens_on, 0);
  EXPECT_EQ(hero_damp.pos.x, at.x);  // not teleported
  EXPECT_EQ(hero_damp.current_arena, arena_find("ROOM1"));
}

TEST_F(TraverseFrame, APendingTeleportMovesTheHeroIntoItsArena) {
  Arena& hall = *arena_find("HALL1");
  hero_damp.teleport_arena = &hall;
  hero_damp.teleport_pos[0] = 100.0f;
  hero_damp.teleport_pos[1] = 20.0f;
  hero_damp.teleport_pos[2] = 0.0f;
  hero_damp.teleport_heading = 180.0f;
  traverse_frame();
  EXPECT_EQ(hero_damp.current_arena, &hall);
  EXPECT_EQ(hero_damp.heading, 180.0f);
  EXPECT_EQ(hero_damp.teleport_arena, nullptr);
}

TEST(ValuePassed, TellsWhetherAStepPassedAValueOnACycle) {
  const struct {
    f32 value;
    int direction;
    f32 from, to;
    int passed;
  } cases[] = {
      {5, 1, 4, 6, 1},  {4, 1, 4, 6, 0},  {6, 1, 4, 6, 1},   {1, 1, 8, 2, 1},  {9, 1, 8, 2, 1},
      {5, 1, 8, 2, 0},  {5, 1, 5, 5, 0},  {5, -1, 6, 4, 1},  {6, -1, 6, 4, 0}, {4, -1, 6, 4, 1},
      {9, -1, 2, 8, 1}, {1, -1, 2, 8, 1}, {5, -1, 2, 8, 0},  {3, -1, 3, 3, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(value_passed(c.value, c.direction, c.from, c.to), c.passed)
        << c.value << " " << c.direction << " " << c.from << " " << c.to;
}

// The arena drawing itself, with the real scene walk.
class ArenaDraw : public TraverseTest {
 protected:
  void SetUp() override {
    TraverseTest::SetUp();
    traverse_load(0);
    camera_update();
  }
  // n more crates in the courtyard.
  static void crates(int n) {
    i32 crate = -1;
    for (i32 i = 0; i < ENEMY_TABLE_SIZE; ++i)
      if (std::strcmp(enemy_table.entries[size_t(i)].name, "CRATE") == 0) crate = i;
    ASSERT_GE(crate, 0);
    for (int k = 0; k < n; ++k)
      ASSERT_NE(enemy_spawn(arena_find("ROOM1"), 20.0f + f32(k % 20), 10.0f + f32(k / 20), 0.0f, 0, crate, nullptr, 0),
                nullptr);
  }
};

TEST_F(ArenaDraw, DrawsTheHeroAndTheArenasAliens) {
  int aliens = 0;
  for (Alien* a = arena_find("ROOM1")->alien_chain; a; a = a->next) aliens += a->alive && !(a->flags[0] & AF0_NOT_TARGET);
  draw_arena(*arena_find("ROOM1"));
  EXPECT_EQ(draw_arena_object_count(), aliens + 1);
  EXPECT_EQ(arena_find("ROOM1")->projected_vertices, nullptr);
  // Not the current arena: no hero; no geometry: nothing at all.
  draw_arena(*arena_find("c1"));
  EXPECT_EQ(draw_arena_object_count(), 0);
  draw_arena(*arena_find("HALL1"));
  EXPECT_EQ(draw_arena_object_count(), 0);
}

TEST_F(ArenaDraw, ASpriteAlienIsDrawnOverTheModelsBehindIt) {
  // A small sprite alien just in front of a crate, on the camera's line to
  // it: its picture lies over the crate's faces, not under them.
  Arena& room = *arena_find("ROOM1");
  crates(1);
  Alien* crate = room.alien_chain;
  while (crate->next) crate = crate->next;
  f32 at[3];
  for (int k = 0; k < 3; ++k) {
    const f32 centre = 0.5f * (crate->bounds_min[k] + crate->bounds_max[k]);
    at[k] = camera_block.position[k] + 0.85f * (centre - camera_block.position[k]);
  }
  Vertex v;
  project_point(matrix_of(camera_block.camera_matrix), at, v);
  const int cx = int(v.sx), cy = int(v.sy);
  ASSERT_TRUE(cx > 20 && cx < 580 && cy > 20 && cy < 340);
  auto drawn = [&] {
    std::memset(ScreenBuffer, 0, SCREEN_PIXELS);
    draw_arena(room);
    return std::vector<u8>(ScreenBuffer, ScreenBuffer + SCREEN_PIXELS);
  };
  const std::vector<u8> crate_alone = drawn();
  ASSERT_NE(enemy_create(&room, at[0], at[1], at[2], 0.5f, 0.5f, 0.5f, "SL_BIG", nullptr), nullptr);
  const std::vector<u8> both = drawn();
  int changed = 0;
  for (int y = cy - 3; y <= cy + 3; ++y)
    for (int x = cx - 3; x <= cx + 3; ++x)
      changed += both[size_t(y * SCREEN_PITCH + x)] != crate_alone[size_t(y * SCREEN_PITCH + x)];
  EXPECT_GT(changed, 10);
}

TEST_F(ArenaDraw, AShotInFlightIsDrawnInTheArenaItWasFiredIn) {
  Arena& room = *arena_find("ROOM1");
  draw_arena(room);
  const i32 before = draw_arena_object_count();
  bullets_clear();
  bullets[0].state = BULLET_FLYING;
  bullets[0].arena = &room;
  bullets[1].state = BULLET_FLYING;
  bullets[1].arena = arena_find("c1");
  bullets[2].state = BULLET_OVER;
  bullets[2].arena = &room;
  draw_arena(room);
  EXPECT_EQ(draw_arena_object_count(), before + 1) << "only the flying shot of this arena";
  bullets_clear();
}

// The lines drawn with an alien, one object each: the bits of its line flag
// choose its two lines; the flag 0xFF ties its reference points 1 to 4 to
// the four stored points, passing over a point whose y and z are both 0.
TEST_F(ArenaDraw, AnAliensLinesFollowItsLineFlag) {
  Arena& room = *arena_find("ROOM1");
  crates(1);
  Alien* crate = room.alien_chain;
  while (crate->next) crate = crate->next;
  draw_arena(room);
  const i32 alone = draw_arena_object_count();
  struct Case {
    u8 flag, on;
    f32 unused_point_y;  // y of the third stored point (z is 0 for it)
    i32 lines;
  };
  for (const Case& c : {Case{1, 1, 5, 1}, Case{2, 1, 5, 1}, Case{3, 1, 5, 2}, Case{0, 1, 5, 0}, Case{0xFF, 1, 5, 4},
                        Case{0xFF, 1, 0, 3}, Case{1, 0, 5, 0}}) {
    crate->line_flag = c.flag;
    crate->line_on = c.on;
    for (AlienLine& l : crate->lines)
      for (int k = 0; k < 3; ++k) l.line_from[k] = 20.0f + f32(k), l.line_to[k] = 22.0f + f32(k);
    crate->lines[1].line_from[1] = c.unused_point_y;
    crate->lines[1].line_from[2] = 0.0f;
    draw_arena(room);
    EXPECT_EQ(draw_arena_object_count(), alone + c.lines) << int(c.flag) << " " << c.unused_point_y;
  }
}

TEST_F(ArenaDraw, TooManyObjectsAreDroppedInPlay) {
  shell.development_mode = 0;
  crates(200);
  draw_arena(*arena_find("ROOM1"));
  EXPECT_EQ(draw_arena_object_count(), SCENE_OBJECTS_MAX);
}

TEST_F(ArenaDraw, TooManyObjectsStopTheProgramInDevelopmentMode) {
  crates(200);
  platform_window.window = nullptr;
  EXPECT_EXIT(draw_arena(*arena_find("ROOM1")), ::testing::ExitedWithCode(999 & 0xFF), "");
}

}  // namespace
}  // namespace traverse_test
