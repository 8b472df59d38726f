// The follow camera against the walls of the sample level: the courtyard
// ROOM1 (x 0..64, y 0..40, walls 16 high, pillars at x 14..18), the
// corridor c1 (x 64..84, y 17..23, 10 high) and the hall HALL1 (x 84..148,
// y 10..30, ceiling 14). Wherever the hero stands, the eye stays in the
// open, behind and above him, with room enough to show him, and the walls
// it meets change it at once while the room it gets back is let out
// smoothly.
#include <gtest/gtest.h>

#include <cmath>

#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/arena_switch.h"
#include "level/traverse/traverse_fixture.h"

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
  static f32 distance(const f32 a[3], const f32 b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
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
  // Far from the wall nothing holds the eye back (collision coming back
  // takes the room there is at once).
  camera_follow.collide = 1;
  hero_near_west_wall(20.0f);
  EXPECT_NEAR(hero_damp.pos.x - camera_block.position[0], 8.0f * std::cos(camera_block.view_pitch * f32(DEG_TO_RAD)),
              0.5f);
}

// Each case puts the hero somewhere, lets the camera settle and checks
// where the eye ended: inside the given room (pulled in by the eye's box),
// behind the hero's head, above it where it had to climb, far enough from
// it, looking at him, and in the arena the trace would name.
TEST_F(CameraCollide, TheEyeStaysInTheOpenBehindAndAboveTheHero) {
  struct Case {
    const char* what;
    const char* arena;
    f32 x, y, heading;
    const char* neighbour;  // shown beside the hero's arena, or none
    f32 room[6];            // the open box the eye must stay in
    bool wanted;            // nothing in the way: the eye where the camera wants it
    bool climbs;            // the eye rose above the head
    bool in_neighbour;
  };
  const Case cases[] = {
      {"the open courtyard", "ROOM1", 32, 20, 0, nullptr, {0, 0, 0, 64, 40, 16}, true, false, false},
      {"backed into the west wall", "ROOM1", 0.6f, 20, 0, nullptr, {0, 0, 0, 64, 40, 16}, false, true, false},
      {"turned in the south-west corner", "ROOM1", 0.6f, 0.6f, 45, nullptr, {0, 0, 0, 64, 40, 16}, false, true, false},
      {"turned in the north-west corner", "ROOM1", 0.6f, 39.4f, 300, nullptr, {0, 0, 0, 64, 40, 16}, false, true, false},
      {"backed against a pillar", "ROOM1", 18.6f, 12, 0, nullptr, {18, 0, 0, 64, 40, 16}, false, true, false},
      {"in the corridor", "c1", 74, 20, 0, nullptr, {64, 17, 0, 84, 23, 10}, true, false, false},
      {"just inside the hall", "HALL1", 86, 20, 0, "c1", {64, 17, 0, 88, 23, 10}, true, false, true},
      {"inside the hall beside the doorway", "HALL1", 86, 21, 350, "c1", {64, 17, 0, 88, 23, 10}, true, false, true},
      // The eye stops at the doorway (its box reaching a little into the
      // opening) and climbs over the hero.
      {"the corridor not shown", "HALL1", 86, 20, 0, nullptr, {83.8f, 10, 0, 148, 30, 14}, false, true, false},
      {"backed into the hall's east end", "HALL1", 147.4f, 20, 180, nullptr, {84, 10, 0, 148, 30, 14}, false, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Arena& arena = arena_named(c.arena);
    if (hero_damp.current_arena != &arena) hero_teleport(&arena, c.x, c.y, 0.0f, c.heading);
    arena_switch(c.neighbour ? &arena_named(c.neighbour) : nullptr);
    hero_damp.pos = {c.x, c.y, 0.0f};
    hero_damp.prev_pos = hero_damp.pos;
    hero_damp.heading = c.heading;
    camera_block.pitch = arena.rest_pitch;
    camera_follow.eye_reach = -1.0f;
    camera_update();
    for (int i = 0; i < 60; ++i) camera_update();  // settled
    const f32* e = camera_block.position;
    const f32 head[3] = {c.x, c.y, hero_damp.cam_height};
    for (int k = 0; k < 3; ++k) {
      EXPECT_GT(e[k], c.room[k] + 0.29f) << k;
      EXPECT_LT(e[k], c.room[3 + k] - 0.29f) << k;
    }
    f32 fx, fy;
    sin_cos(90.0f - c.heading, fx, fy);
    EXPECT_LE((e[0] - head[0]) * fx + (e[1] - head[1]) * fy, 1e-4f) << "not ahead of him";
    EXPECT_GE(distance(e, head), 1.5f);
    EXPECT_EQ(e[2] > head[2] + 1.0f, c.climbs) << e[2];
    EXPECT_TRUE(camera_sees_hero());
    EXPECT_EQ(camera_follow.eye_in_neighbour, c.in_neighbour ? 1 : 0);
    EXPECT_EQ(traverse.draw_order, c.in_neighbour ? 1 : 0) << "the eye's arena drawn last";
    // The wanted eye: what the camera makes with nothing in its way.
    camera_follow.collide = 0;
    camera_update();
    const f32 wanted[3] = {camera_block.position[0], camera_block.position[1], camera_block.position[2]};
    camera_follow.collide = 1;
    camera_update();
    EXPECT_EQ(distance(camera_block.position, wanted) < 1e-4f, c.wanted);
  }
}

// Walking away from the west wall: the eye comes down and out with him a
// little every frame (no jump beyond his own step), then stands where the
// camera wants it.
TEST_F(CameraCollide, RoomRegainedIsLetOutSmoothly) {
  hero_near_west_wall(0.6f);
  for (int i = 0; i < 30; ++i) camera_update();
  ASSERT_GT(camera_follow.eye_lift, 0.0f);
  f32 last[3] = {camera_block.position[0], camera_block.position[1], camera_block.position[2]};
  f32 longest = 0.0f;
  int frame = 0;
  for (; frame < 120 && (frame < 24 || camera_follow.eye_lift > 0.0f || camera_follow.eye_reach < 1.0f); ++frame) {
    const f32 step = frame < 24 ? 0.5f : 0.0f;  // walking, then standing
    hero_damp.pos.x += step;
    camera_update();
    const f32 delta[3] = {camera_block.position[0] - last[0] - step, camera_block.position[1] - last[1],
                          camera_block.position[2] - last[2]};
    longest = std::max(longest, std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]));
    for (int k = 0; k < 3; ++k) last[k] = camera_block.position[k];
  }
  EXPECT_LT(frame, 120) << "settled";
  EXPECT_LT(longest, 1.0f) << "no step of the eye is a jump";
  EXPECT_EQ(camera_follow.eye_lift, 0.0f);
  EXPECT_NEAR(hero_damp.pos.x - camera_block.position[0], 8.0f * std::cos(camera_block.view_pitch * f32(DEG_TO_RAD)),
              0.02f);
}

// A solid alien standing behind the hero stops the eye before its box;
// one the hero passes through does not, nor one he rides.
TEST_F(CameraCollide, ASolidAliensBoxBehindTheHeroStopsTheEye) {
  hero_near_west_wall(30.0f);
  const f32 free_x = camera_block.position[0];
  ASSERT_LT(free_x, 25.0f) << "the box below lies in the eye's way";
  Alien* a = alien_alloc(hero_damp.current_arena);
  ASSERT_NE(a, nullptr);
  a->alive = 1;
  a->type = hero_damp.current_arena->alien_chain && hero_damp.current_arena->alien_chain->type
                ? hero_damp.current_arena->alien_chain->type
                : nullptr;
  static AlienType plain{};
  if (!a->type) a->type = &plain;
  const f32 low[3] = {25.0f, 18.0f, 0.0f}, high[3] = {27.0f, 22.0f, 8.0f};
  for (int k = 0; k < 3; ++k) a->bounds_min[k] = low[k], a->bounds_max[k] = high[k];
  hero_damp.aliens_on = 1;
  const struct {
    const char* what;
    u32 flags;
    bool ridden, stops;
  } cases[] = {
      {"solid", 0, false, true},
      {"passed through", 0x800, false, false},
      {"not a target", 0x10, false, false},
      {"ridden", 0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    alien_set_flags_word(*a, c.flags);
    hero_damp.control_alien = c.ridden ? a : nullptr;
    camera_follow.eye_reach = -1.0f;
    camera_update();
    if (c.stops) EXPECT_GT(camera_block.position[0], 27.29f);
    else EXPECT_NEAR(camera_block.position[0], free_x, 1e-4f);
  }
  hero_damp.control_alien = nullptr;
  alien_unchain(a);
}

}  // namespace
}  // namespace traverse_test
