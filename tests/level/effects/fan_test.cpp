// Fans: updraft boxes with their falloff profiles, conveyor fans that push
// movers on a face group and scroll its textures, strength ramps, names and
// the pool.
#include "level/effects/fan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "level/effects/chunk_fixture.h"

namespace {

using FanTest = ChunkTest;

// A box from z 0 (the given 0.5 lowered) to 10 over x, y 0..10.
constexpr f32 BOX[6] = {0, 0, 0.5f, 10, 10, 10};

TEST_F(FanTest, BoxFansDriveTheUpwardSpeedTowardTheirFalloff) {
  struct Case {
    i32 kind;
    u32 uniform;
    f32 z;
    f32 target;  // the speed reached in one long frame; NAN: not raised
  };
  const Case cases[] = {
      {0, 0, 5, 20},     {1, 0, 5, 15},      {2, 0, 5, 5},   {3, 0, 5, 10},    {4, 0, 5, 17.5f},
      {5, 0, 5, 2.5f},   {9, 0, 5, 20},      {1, 1, 5, 0},   {6, 0, 2, 20},    {6, 0, 7, 12},
      {1, 0, 15, NAN},  // 5 above the top is still inside: above the top the target is -64
  };
  main_clock.frame_time = 1000.0f;  // long enough to reach any target in one step
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " z " + std::to_string(c.z));
    fan_pool_init();
    A.fans = nullptr;
    Fan* f = fan_create_at("F", &A, c.uniform, BOX, c.kind, 20.0f);
    ASSERT_NE(f, nullptr);
    if (c.kind == 6) f->strength = 20.0f;
    const f32 p[3] = {5, 5, c.z};
    f32 v[3] = {0, 0, -1000};
    EXPECT_EQ(fan_apply(&A, p, v, 2), 1);
    if (std::isnan(c.target)) {
      EXPECT_EQ(v[2], -1000.0f);
    } else {
      EXPECT_FLOAT_EQ(v[2], c.target);
    }
  }
}

TEST_F(FanTest, MoversOutsideTheBoxOrTheMaskAreLeftAlone) {
  Fan* f = fan_create_at("F", &A, 0, BOX, 0, 20.0f);
  f32 v[3] = {1, 2, 3};
  const f32 above[3] = {5, 5, 15.01f}, beside[3] = {10.5f, 5, 5}, below[3] = {5, 5, -0.01f}, in[3] = {5, 5, 5};
  for (const f32* p : {above, beside, below}) EXPECT_EQ(fan_apply(&A, p, v, 0xFFFFFFFF), 0);
  fan_enable("f", &A, 0);
  EXPECT_EQ(fan_apply(&A, in, v, 1), 0);
  EXPECT_EQ(fan_apply(&A, in, v, 2), 1);
  fan_enable("F", &A, 1);
  EXPECT_EQ(fan_apply(&A, in, v, 1), 1);
  EXPECT_EQ(f->flags, 0xFFFFFFFFu);
  EXPECT_EQ(fan_apply(nullptr, in, v, 1), 0);
}

TEST_F(FanTest, ALiftFanCarriesToItsTopAndBobsThere) {
  A.hot_spot_count = 2;
  HotSpot spots[2] = {{HOT_SPOT_SHOW, 4, 0, {}, {}}, {HOT_SPOT_FAN, 4, 0, {0, 0, 1, 10, 10, 9}, {}}};
  A.hot_spots = spots;
  Fan* f = fan_at_hotspot(4, "LIFT", 0, &A, 6, 2.5f);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->id, 4u);
  EXPECT_EQ(f->box[2], 0.5f);
  EXPECT_FLOAT_EQ(f->strength, 8.0f / 2.0f);
  EXPECT_EQ(f->target, f->strength);
  // A value of 0.5 would divide by zero: the lift stays still.
  EXPECT_EQ(fan_at_hotspot(4, "STILL", 0, &A, 6, 0.5f)->strength, 0.0f);

  // Near the top the shared bob rides on the target, and a faster mover is
  // eased halfway down to it.
  const f32 top[3] = {5, 5, 8};
  f32 v[3] = {0, 0, 100};
  fan_push_point(*f, top, v, 1);
  EXPECT_FLOAT_EQ(v[2], (f->strength * (1 - (8 - 4) * 0.2f) + 0.1f + 100) * 0.5f);

  EXPECT_EQ(fan_at_hotspot(5, "NONE", 0, &A, 0, 1.0f), nullptr);
  EXPECT_EQ(log(), "cannot find fan hotspot id 5 for fan NONE\n");
}

TEST_F(FanTest, TheBobSwingsBetweenMinusTwoAndTwoInStepsOfATenth) {
  Fan* f = fan_create_at("LIFT", &A, 0, BOX, 6, 3.0f);
  const f32 top[3] = {5, 5, 9};
  std::vector<f32> seen;
  for (int i = 0; i < 80; ++i) {
    f32 v[3] = {0, 0, 0};
    fan_push_point(*f, top, v, 1);
    seen.push_back(fan_state.bob);
  }
  EXPECT_NEAR(seen[0], 0.1f, 1e-5f);
  f32 high = 0, low = 0;
  for (size_t i = 1; i < seen.size(); ++i) {
    EXPECT_NEAR(std::fabs(seen[i] - seen[i - 1]), 0.1f, 1e-4f);
    high = std::max(high, seen[i]), low = std::min(low, seen[i]);
  }
  // It turns once past 2 and once past -2.
  EXPECT_GT(high, 2.0f);
  EXPECT_LT(high, 2.1f + 1e-4f);
  EXPECT_LT(low, -2.0f);
  EXPECT_GT(low, -2.1f - 1e-4f);
}

TEST_F(FanTest, StrengthJumpsOrRampsToItsTarget) {
  Fan* f = fan_create_at("F", &A, 0, BOX, 0, 2.0f);
  fan_set_strength("F", &A, 6.0f, 0);
  EXPECT_EQ(f->strength, 6.0f);
  EXPECT_EQ(f->rate, 0.0f);

  main_clock.frame_time = 0.5f;
  fan_set_strength("f", &A, 10.0f, 2.0f);
  EXPECT_EQ(f->rate, 2.0f);
  for (int i = 0; i < 3; ++i) fan_update(A);
  EXPECT_FLOAT_EQ(f->strength, 9.0f);
  fan_update(A);
  EXPECT_EQ(f->strength, 10.0f);
  EXPECT_EQ(f->rate, 0.0f);
  fan_update(A);
  EXPECT_EQ(f->strength, 10.0f);

  fan_set_strength("G", &A, 1.0f, 0);
  EXPECT_EQ(log(), "Fan G not found\n");
}

TEST_F(FanTest, NamesIgnoreCaseAndRemovalTakesTheFrontmost) {
  Fan* first = fan_create_at("vent", &A, 0, BOX, 0, 1.0f);
  Fan* second = fan_create_at("VENT", &A, 0, BOX, 0, 2.0f);
  EXPECT_EQ(A.fans, second);  // new fans go in front
  EXPECT_EQ(fan_find("Vent", &A), second);
  EXPECT_EQ(fan_find("VEN", &A), nullptr);
  EXPECT_EQ(fan_find("vent", &B), nullptr);
  fan_remove("vent", &A);
  EXPECT_EQ(A.fans, first);
  EXPECT_EQ(fan_state.free, second);
  fan_remove_cmd("VENT", &A);
  EXPECT_EQ(A.fans, nullptr);
  fan_remove("VENT", &A);
  EXPECT_EQ(log(), "Fan VENT not found\n");
}

TEST_F(FanTest, ThePoolHoldsThirtyTwo) {
  for (int i = 0; i < FAN_POOL_SIZE; ++i) ASSERT_NE(fan_create_at("F", &A, 0, BOX, 0, 1.0f), nullptr);
  EXPECT_EQ(fan_create_at("F", &A, 0, BOX, 0, 1.0f), nullptr);
  const f32 d[3] = {1, 0, 0};
  EXPECT_EQ(fan_create_directional(3, "D", 1.0f, d, 0, 0, &A), nullptr);
  EXPECT_EQ(log(), "No spare fans\nNo spare fans\n");
}

// Two faces of group 3, one of group 4.
struct Conveyor {
  Face faces[3]{};
  Conveyor(Arena& a) {
    faces[0].flags = faces[1].flags = 3u << FACE_GROUP_SHIFT;
    faces[2].flags = 4u << FACE_GROUP_SHIFT;
    for (Face& f : faces)
      for (TexCoord& t : f.uv) t = {10, 20};
    a.block.faces = faces;
    a.block.face_count = 3;
  }
};

TEST_F(FanTest, DirectionalFansPushMoversOnTheirFaceGroup) {
  Conveyor belt(A);
  const f32 d[3] = {3, 4, 0};
  Fan* f = fan_create_directional(3, "BELT", 10.0f, d, 5.0f, 0, &A);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->kind, FAN_DIRECTIONAL);
  EXPECT_FLOAT_EQ(f->direction[0], 0.6f);
  EXPECT_FLOAT_EQ(f->u_rate, 1.0f);
  const f32 up[3] = {0, 0, 2};
  fan_create_directional(3, "LIFT", 3.0f, up, 0, 0, &A);

  main_clock.frame_time = 0.1f;
  f32 v[3] = {1, 1, 1};
  fan_push_on_face(&A, v, &belt.faces[1]);
  EXPECT_FLOAT_EQ(v[0], 1 + 0.6f);
  EXPECT_FLOAT_EQ(v[1], 1 + 0.8f);
  EXPECT_FLOAT_EQ(v[2], 1 + 0.3f);
  EXPECT_EQ(fan_on_face(&A, &belt.faces[0]), 1);
  fan_push_on_face(&A, v, &belt.faces[2]);
  fan_push_on_face(&A, v, nullptr);
  EXPECT_FLOAT_EQ(v[0], 1.6f);
  EXPECT_EQ(fan_on_face(&A, &belt.faces[2]), 0);
  EXPECT_EQ(fan_on_face(&A, nullptr), 0);
  // Box fans do not push on faces, and are not pushed through by them.
  const f32 p[3] = {0, 0, 0};
  EXPECT_EQ(fan_apply(&A, p, v, 1), 0);

  // Stopped, it neither pushes nor scrolls.
  fan_set_strength("BELT", &A, 0, 0);
  fan_set_strength("LIFT", &A, 0, 0);
  EXPECT_EQ(fan_on_face(&A, &belt.faces[0]), 0);
  fan_push_on_face(&A, v, &belt.faces[0]);
  EXPECT_FLOAT_EQ(v[0], 1.6f);
  fan_update(A);
  EXPECT_EQ(belt.faces[0].uv[0].u, 10.0f);
}

TEST_F(FanTest, DirectionalFansScrollTheirGroupsTexturesWithinAWrap) {
  Conveyor belt(A);
  const f32 d[3] = {0, 2, 0};
  Fan* f = fan_create_directional(3, "BELT", 100.0f, d, 4.0f, -2.0f, &A);
  main_clock.frame_time = 1.0f;
  fan_update(A);
  EXPECT_EQ(f->u_offset, 200.0f);
  EXPECT_EQ(f->v_offset, -100.0f);
  for (const TexCoord& t : belt.faces[1].uv) {
    EXPECT_EQ(t.u, 210.0f);
    EXPECT_EQ(t.v, -80.0f);
  }
  EXPECT_EQ(belt.faces[2].uv[0].u, 10.0f);
  fan_update(A);
  fan_update(A);  // u offset 600: wrapped to 88, and the step with it
  EXPECT_EQ(f->u_offset, 88.0f);
  EXPECT_EQ(belt.faces[0].uv[2].u, 10.0f + 88.0f);
  EXPECT_EQ(f->v_offset, -300.0f);

  // Without a direction nothing is pushed or scrolled.
  const f32 none[3] = {0, 0, 0};
  Fan* g = fan_create_directional(4, "FLAT", 5.0f, none, 4.0f, 4.0f, &A);
  EXPECT_EQ(g->u_rate, 0.0f);
  fan_update(A);
  EXPECT_EQ(belt.faces[2].uv[0].u, 10.0f);
}

TEST_F(FanTest, BoxFansRaiseDustAboutOneFrameInEight) {
  fan_create_at("DUST", &A, 0, BOX, 0, 5.0f);
  for (int i = 0; i < 160; ++i) fan_update(A);
  const std::vector<Chunk*> dust = list_of(A);
  EXPECT_GT(dust.size(), 8u);
  EXPECT_LT(dust.size(), 40u);
  for (const Chunk* c : dust) {
    EXPECT_EQ(c->draw, chunk_draw_faces);
    EXPECT_EQ(c->velocity[2], 0.0f);
    EXPECT_EQ(c->shape.colour_base, 48);
    EXPECT_NEAR(c->matrix.m[11], 0.25f, 0.5f);
    EXPECT_GE(c->matrix.m[3], -1.0f);
    EXPECT_LE(c->matrix.m[3], 11.0f);
  }
}

}  // namespace
