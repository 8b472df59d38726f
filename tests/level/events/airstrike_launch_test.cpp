// The strike plane: its launch behind and above the hero on a five-key path
// through the dive point, raised when the way in is walled off; its bombing
// run, one "BOMB_<n>" part let go as a bomb a frame past the dive point; and
// its dive onto the target once the strike is used up.
#include <gtest/gtest.h>

#include <cmath>

#include "level/events/airstrike.h"
#include "level/events/airstrike_fixture.h"
#include "alien/special/alien_arena_move.h"
#include "alien/motion/alien_path.h"
#include "alien/special/special_behaviours.h"

namespace {

struct Key {
  i32 time;
  std::array<f32, 3> pos, in, out;
};

Key key(u32 k) {
  const u8* p = airstrike_path.data() + 4 + k * PATH_KEY_BYTES;
  Key r{};
  r.time = get_i32le(p);
  for (int c = 0; c < 3; ++c) {
    r.pos[size_t(c)] = get_f32le(p + 4 + 4 * c);
    r.in[size_t(c)] = get_f32le(p + 16 + 4 * c);
    r.out[size_t(c)] = get_f32le(p + 28 + 4 * c);
  }
  return r;
}

class AirstrikeLaunchTest : public AirstrikeTest {
 protected:
  void SetUp() override {
    AirstrikeTest::SetUp();
    // Open sky: arena 1 has no geometry to stop the plane.
    const f32 bounds[6] = {0, 0, 0, 100, 100, 40};
    std::copy(bounds, bounds + 6, arena(1).bounds);
    hero_damp.current_arena = &arena(1);
    strike_arena = &arena(1);
    hero_at(50, 20, 0, 90);
    hero_damp.strike_aim_point[0] = 50;
    hero_damp.strike_aim_point[1] = 60;
    hero_damp.strike_aim_point[2] = 0;
  }
  static i32 living_of(Arena& arena, const char* type) {
    i32 n = 0;
    for (Alien* a = arena.alien_chain; a; a = a->next) n += a->alive && std::strcmp(a->type->name, type) == 0;
    return n;
  }
};

TEST_F(AirstrikeLaunchTest, ThePlaneSetsOffBehindTheHeroOnAPathThroughTheDivePoint) {
  Alien* plane = airstrike_launch();
  EXPECT_EQ(strike_shots.size(), 4u) << "the cut-scene ran first";
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->arena, &arena(1));
  EXPECT_STREQ(plane->type->name, "X_STRIKE");
  EXPECT_EQ(alien_flags_word(*plane), 0x85E20u);
  EXPECT_EQ(plane->health, 65000);
  EXPECT_FLOAT_EQ(plane->heading, 90.0f);
  EXPECT_NEAR(plane->pos[0], 50.0f, 1e-4f);
  EXPECT_NEAR(plane->pos[1], -30.0f, 1e-4f) << "50 behind the hero";
  EXPECT_FLOAT_EQ(plane->pos[2], 70.0f) << "30 over the arena's top";
  EXPECT_FLOAT_EQ(plane->move_target[2], 32.0f);
  EXPECT_EQ(plane->path, airstrike_path.data());
  EXPECT_EQ(plane->path_stop, -1);
  EXPECT_FLOAT_EQ(plane->path_time, 1.0f);
  EXPECT_FLOAT_EQ(plane->path_speed, 1.0f);
  EXPECT_EQ(plane->behaviour.bones.special_kind, BONES_PLANE);

  // Start, one step in, the dive point, one step back from the far point,
  // the far point: timed at 150 units a second, with flat tangents.
  ASSERT_EQ(get_u32le(airstrike_path.data()), 5u);
  const std::array<f32, 3> at[5] = {{50, -30, 70}, {50, -21.9f, 70}, {50, 60, 32}, {50, 141, 70}, {50, 150, 70}};
  const i32 times[5] = {0, 1, 19, 36, 37};
  for (u32 k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const Key c = key(k);
    EXPECT_EQ(c.time, times[k]);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(c.pos[i], at[k][i], 1e-3f);
      EXPECT_EQ(c.in[i], 0.0f);
      EXPECT_EQ(c.out[i], 0.0f);
    }
  }

  // Flown by the aliens' frame: at the dive point on its key's time.
  const f32 dive[3] = {50, 60, 32};
  while (plane->alive && plane->path_time < 19.0f) {
    aliens_frame(&arena(1));
    arena_reap_aliens(&arena(1));
  }
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(plane->pos[k], dive[k], 1e-3f);
}

TEST_F(AirstrikeLaunchTest, AWalledWayInRaisesTheDivePointAndTheDiveProfileCrossesIt) {
  // The closed room: the way from the dive point to every approach point
  // meets its ceiling, ten steps are taken and the dive point rises 6/7 of
  // the way to the start's height.
  hero_damp.current_arena = &arena(0);
  strike_arena = &arena(0);
  ASSERT_NE(airstrike_launch(), nullptr);
  EXPECT_NEAR(key(1).pos[1], -30.0f + 81.0f, 1e-3f);
  EXPECT_NEAR(key(2).pos[2], 32.0f + 6.0f / 7.0f * 38.0f, 1e-3f);

  // The used-up strike dives through the dive point to the far side, no
  // key raised.
  hero_play.strike_used = 1;
  hero_damp.current_arena = &arena(1);
  strike_arena = &arena(1);
  ASSERT_NE(airstrike_launch(), nullptr);
  const std::array<f32, 3> at[5] = {{50, -30, 70}, {50, -21.9f, 70}, {50, 60, 32}, {50, 105, 13}, {50, 150, -6}};
  for (u32 k = 0; k < 5; ++k)
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(key(k).pos[i], at[k][i], 1e-3f) << k;

  // Keys closer than a frame's flight still follow each other in time.
  hero_play.strike_used = 0;
  hero_damp.strike_aim_point[1] = -30;
  hero_damp.strike_aim_point[2] = 38;
  ASSERT_NE(airstrike_launch(), nullptr);
  for (u32 k = 1; k < 5; ++k) EXPECT_GT(key(k).time, key(k - 1).time) << k;
}

TEST_F(AirstrikeLaunchTest, WithoutAStrikeTypeTheViewRunsAndNoPlaneComes) {
  std::strcpy(enemy_table.entries[8].name, "NOPE");
  EXPECT_EQ(airstrike_launch(), nullptr);
  EXPECT_EQ(strike_shots.size(), 4u);
  EXPECT_EQ(living_of(arena(1), "X_STRIKE"), 0);
}

TEST_F(AirstrikeLaunchTest, TheBombingRunLetsGoOfOneBombAFramePastTheDivePointThenThePlaneGoes) {
  Alien* plane = airstrike_launch();
  ASSERT_NE(plane, nullptr);
  alien_pose(*plane);        // as the level's draw poses it
  plane->path_time = 18.0f;  // (18 - 19) / 3 + 5: 4 bombs due, none yet
  hero_damp.busy_flag = 0;
  bones_behaviour(plane);
  EXPECT_EQ(hero_damp.busy_flag, 1);
  ASSERT_EQ(plane->behaviour.bones.behaviour_timer, 1);
  EXPECT_EQ(plane->part_hidden, 0b10u) << "BOMB_0 is gone from the plane";
  Alien* bomb = arena(1).alien_chain;
  ASSERT_STREQ(bomb->type->name, "X_TOOTH");
  EXPECT_EQ(alien_flags_word(*bomb) & 0x818A6u, 0x818A6u);
  EXPECT_EQ(bomb->behaviour.bones.special_kind, BONES_BOMB);
  EXPECT_EQ(bomb->behaviour.bones.special_count, 900);
  EXPECT_FLOAT_EQ(bomb->vel[2], -5.0f);
  EXPECT_FLOAT_EQ(bomb->scale, 1.0f);
  EXPECT_EQ(bomb->drag, 0.0f);
  // BOMB_0 spans -3..-1 along the plane's nose (turned to +y), -1..0 below.
  EXPECT_NEAR(bomb->pos[1], plane->pos[1] - 2.0f, 1e-3f);
  EXPECT_NEAR(bomb->pos[2], plane->pos[2] - 0.5f, 1e-3f);

  for (int n = 0; n < 5; ++n) bones_behaviour(plane);
  EXPECT_EQ(plane->behaviour.bones.behaviour_timer, 4) << "one a frame, up to the bombs due";
  EXPECT_EQ(living_of(arena(1), "X_TOOTH"), 3);
  EXPECT_TRUE(logged("Bones tooth not found")) << "the plane has three bomb parts only";

  plane->path_time = 100.0f;  // far past: ten or more are due, and none come
  bones_behaviour(plane);
  EXPECT_EQ(plane->behaviour.bones.behaviour_timer, 4);

  plane->path = nullptr;
  bones_behaviour(plane);
  EXPECT_FALSE(plane->alive) << "off its path, the plane goes";
}

TEST_F(AirstrikeLaunchTest, TheUsedUpStrikeDivesOffItsPathHalfwayInAndBlowsUpWhereItHits) {
  hero_play.strike_used = 1;
  Alien* plane = airstrike_launch();
  ASSERT_NE(plane, nullptr);
  Alien& target = spawn("CRATE", {50, 60, 0}, 0, 1);
  hero_at(-500, -500, 0);  // out of the blast
  // Keys 1 and 2 are at times 1 and 19: the plane leaves its path past 10.
  plane->path_time = 10.0f;
  bones_behaviour(plane);
  EXPECT_EQ(plane->path, airstrike_path.data());
  plane->path_time = 10.5f;
  const f32 from[3] = {50, 40, 40};
  std::copy(from, from + 3, plane->prev_pos);
  plane->pos[0] = 50, plane->pos[1] = 42, plane->pos[2] = 39;
  bones_behaviour(plane);
  EXPECT_EQ(plane->path, nullptr);
  EXPECT_NEAR(plane->vel[1], 60.0f, 1e-3f) << "flying on as it flew";
  EXPECT_NEAR(plane->vel[2], -30.0f, 1e-3f);
  EXPECT_TRUE(plane->flags[0] & AF0_GRAVITY);
  EXPECT_TRUE(plane->flags[0] & AF0_COLLIDE);
  EXPECT_EQ(plane->drag, 0.0f);
  EXPECT_EQ(target.health, 10);

  plane->pos[0] = 50, plane->pos[1] = 58, plane->pos[2] = 1;
  plane->motion_flags |= MFLAG_ON_FLOOR;
  bones_behaviour(plane);
  EXPECT_LT(target.health, 10) << "the blast where it came down";
  EXPECT_FALSE(plane->alive) << "the plane is blown up";
}

}  // namespace
