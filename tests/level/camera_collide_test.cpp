// The follow camera against the walls of the sample courtyard: with a wall
// close behind the hero the eye stops short of it.
#include <gtest/gtest.h>

#include <cmath>

#include "traverse_fixture.h"

namespace traverse_test {
namespace {

class CameraCollide : public TraverseTest {
 protected:
  void SetUp() override {
    TraverseTest::SetUp();
    traverse_load(0);
  }
  // The hero `gap` units east of the courtyard's west side, facing east,
  // and the camera settled at the arena's rest pitch.
  static void hero_near_west_wall(f32 gap) {
    const Arena& room = *hero_damp.current_arena;
    hero_damp.pos = {room.bounds[0] + gap, (room.bounds[1] + room.bounds[4]) * 0.5f, hero_damp.pos.z};
    hero_damp.prev_pos = hero_damp.pos;
    hero_damp.heading = 0.0f;
    camera_block.pitch = room.rest_pitch;
    camera_update();
  }
};

TEST_F(CameraCollide, AWallBehindTheHeroStopsTheEyeShortOfIt) {
  const f32 west = hero_damp.current_arena->bounds[0];
  hero_near_west_wall(3.0f);
  EXPECT_GT(camera_block.position[0], west);
  EXPECT_LT(camera_block.position[0], hero_damp.pos.x);
  // Without collision the eye would stand outside the arena.
  camera_follow.collide = 0;
  hero_near_west_wall(3.0f);
  EXPECT_LT(camera_block.position[0], west);
  // Far from the wall nothing holds the eye back.
  camera_follow.collide = 1;
  hero_near_west_wall(20.0f);
  EXPECT_NEAR(hero_damp.pos.x - camera_block.position[0], 8.0f * std::cos(camera_block.view_pitch * f32(DEG_TO_RAD)),
              0.5f);
}

}  // namespace
}  // namespace traverse_test
