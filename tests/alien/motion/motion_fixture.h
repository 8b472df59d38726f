// Aliens that move through a room: the living-alien fixture with arena 0
// built as a closed room 100 x 100 x 40 (optionally with a pillar in its
// middle), and frames run as the level runs them (update, then pose).
#pragma once

#include <cmath>
#include <string>

#include "alien/actors/alien_frame.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_pose.h"
#include "alien/alive_fixture.h"
#include "level/traverse/arena_block.h"
#include "level/effects/chunk.h"
#include "mkdata/arena_writer.h"
#include "mkdata/bsp_compiler.h"
#include "mkdata/room_builder.h"

class MotionTest : public AliveTest {
 protected:
  void SetUp() override {
    AliveTest::SetUp();
    chunk_pool_init();
    for (size_t i = 0; i < 3; ++i) arena(i).chunks.owner = &arena(i);
  }
  void TearDown() override {
    for (Chunk& c : chunk_state.pool)
      if (c.live) chunk_release(&c);
    arena_block_free(arena(0).block);
    AliveTest::TearDown();
  }

  // The room, with a pillar 40..60 x 40..60 standing in it when asked,
  // as high as the room unless a lower top is given.
  void build_room(bool pillar, i16 pillar_top = 40) {
    mkdata::RoomBuilder rb;
    const i16 code = rb.material("WALL");
    rb.floor(0, 0, 100, 100, 0, code);
    rb.ceiling(0, 0, 100, 100, 40, code);
    rb.walls({{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 0, 40, code);
    if (pillar) rb.block(40, 40, 60, 60, 0, pillar_top, code, code);
    mkdata::ArenaGeometry g;
    std::string error;
    ASSERT_TRUE(mkdata::compile_bsp(rb.polygons, rb.material_names, g, error)) << error;
    room_bytes_ = mkdata::arena_block_bytes(g);
    arena_block_parse(room_bytes_, "ROOM", arena(0).block);
    const f32 bounds[6] = {0, 0, 0, 100, 100, 40};
    std::copy(bounds, bounds + 6, arena(0).bounds);
  }

  // An Alien of the type standing posed at the point.
  Alien& mover(const char* type, std::array<f32, 3> at, u8 flags0) {
    Alien& a = spawn(type, at);
    a.flags[0] |= flags0 | AF0_NO_BANKING;
    alien_pose(a);
    return a;
  }
  // n frames of arena 0: the update, then the pose of every living alien.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      aliens_frame(&arena(0));
      for (Alien* a : living(arena(0))) alien_pose(*a);
      arena_reap_aliens(&arena(0));
    }
  }
  // Frames until the Alien's motion mode ends (at most `limit`); the count.
  int frames_until_still(Alien& a, int limit) {
    int n = 0;
    while (a.alive && a.motion_mode != 0 && n < limit) frames(1), ++n;
    return n;
  }
  static f32 xy_distance(const Alien& a, std::array<f32, 3> p) {
    return std::hypot(a.pos[0] - p[0], a.pos[1] - p[1]);
  }
  void move_to(Alien& a, u8 mode, std::array<f32, 3> target) {
    std::copy(target.begin(), target.end(), a.move_target);
    a.motion_mode = mode;
    detour_plan(a);
  }

  mkdata::Bytes room_bytes_;
};
