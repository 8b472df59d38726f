// Chunk, fan and ribbon tests: three arenas (A current, B the shown
// neighbour, C neither), empty pools, a frame of one tick step, a seeded
// random generator and a 600 x 360 view looked into by an identity camera
// (world x right, y down, z ahead).
#pragma once

#include <cstring>
#include <vector>

#include "level/traverse/camera.h"
#include "level/effects/chunk.h"
#include "level/effects/fan.h"
#include "level/hero/hero.h"
#include "level/traverse/level_fixture.h"
#include "level/effects/segment.h"
#include "render/projection.h"
#include "render/screen_buffer.h"
#include "render/vertex_stack.h"
#include "shell/run/frame_clock.h"
#include "shell/random.h"

class ChunkTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    for (Arena* a : {&A, &B, &C}) {
      std::memset(static_cast<void*>(a), 0, sizeof(Arena));
      a->chunks.owner = a;
    }
    std::strcpy(A.name, "A"), std::strcpy(B.name, "B"), std::strcpy(C.name, "C");
    hero_damp = HeroDamp{};
    hero_damp.current_arena = &A;
    hero_damp.neighbour_arena = &B;
    hero_damp.neighbour_visible = 1;
    chunk_pool_init();
    chunk_state.sprites = ChunkSprites{};
    fan_pool_init();
    segment_pool_init();
    frame_clock_reset(main_clock);
    game_srand(12345);
    screen_buffer_init();
    clear_screen();
    vertex_stack_reset();
    set_projector(0);
    DrawFrameFlag = 1;
    camera_block = CameraBlock{};
    const f32 identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    std::memcpy(camera_block.camera_matrix, identity, sizeof identity);
    camera_block.viewport_width = 600;
    camera_block.viewport_height = 360;
    camera_block.zoom = camera_block.second_zoom = 2.4f;
  }
  void TearDown() override {
    screen_buffer_release();
    hero_damp = HeroDamp{};
    LevelTest::TearDown();
  }
  // Chunks of an arena's list, first to last, checking the back links.
  static std::vector<Chunk*> list_of(const Arena& a) {
    std::vector<Chunk*> v;
    const Chunk* prev = nullptr;
    for (Chunk* c = a.chunks.first; c; c = c->next) {
      EXPECT_EQ(c->prev, prev);
      EXPECT_EQ(c->owner, &a);
      v.push_back(c);
      prev = c;
    }
    EXPECT_EQ(a.chunks.last, prev);
    return v;
  }
  static i32 free_count() {
    i32 n = 0;
    for (Chunk* c = chunk_state.free; c; c = c->next) ++n;
    return n;
  }
  static void put(Chunk& c, f32 x, f32 y, f32 z) { c.matrix = Matrix34{{1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z}}; }
  static u8 pixel(int x, int y) { return ScreenBuffer[y * SCREEN_PITCH + x]; }

  Arena A{}, B{}, C{};
};
