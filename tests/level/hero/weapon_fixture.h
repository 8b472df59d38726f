// Weapon tests: the chunk tests' three arenas (A current, B the shown
// neighbour, C neither) with a fresh alien pool, a wall across arena A at
// x = 20 (y and z within -50..50) and aliens whose model is two unit squares
// facing along x (parts "WP1" at x = 0 and "WP2" at x = -1, in model space),
// each with its box one unit about its position. The sound layer runs.
#pragma once

#include <cstring>
#include <optional>

#include "alien/alien.h"
#include "alien/sound_fixture.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "level/effects/chunk_fixture.h"
#include "level/traverse/geometry_fixture.h"
#include "platform/force_feedback.h"
#include "render/model.h"
#include "shell/memory/mem_heap.h"

class WeaponTest : public ChunkTest {
 protected:
  void SetUp() override {
    ChunkTest::SetUp();
    sound_.emplace();
    alien_pool_build();
    force_feedback_reset();
    wall_.plane({-1, 0, 0}, 20, TestGeometry::quad({20, -50, -50}, {20, 50, -50}, {20, 50, 50}, {20, -50, 50}));
    A.block = wall_.block();
    hero_damp.pos = {-100, 0, 0};  // out of every blast's way
    hero_damp.neighbour_visible = 0;
  }
  void TearDown() override {
    for (Alien& a : alien_pool.records)
      if (a.alive) alien_free(&a);
    A.block = ArenaBlock{};
    sound_.reset();
    ChunkTest::TearDown();
  }

  // A type of that name in game memory, as the aliens' own type clones are
  // (freeing the alien frees it): with the two-square model, or none.
  static AlienType* new_type(const char* name, bool model) {
    auto* t = static_cast<AlienType*>(MemAlloc(sizeof(AlienType), "testtype"));
    *t = AlienType{};
    std::snprintf(t->name, sizeof t->name, "%s", name);
    if (!model) return t;
    t->part_count = 2;
    t->parts = static_cast<ModelPart*>(MemAlloc(2 * sizeof(ModelPart), "testpart"));
    for (int k = 0; k < 2; ++k) {
      ModelPart& p = t->parts[k];
      p = ModelPart{};
      p.vertex_count = 4;
      p.face_count = 2;
      p.faces = FACES;
      p.vertices = k == 0 ? SQUARE0 : SQUARE1;
      std::snprintf(p.name, sizeof p.name, "WP%d", k + 1);
      const f32 x = -f32(k);
      const f32 box[6] = {x, -1, -1, x, 1, 1};  // model space
      std::memcpy(p.bounds, box, sizeof box);
    }
    return t;
  }
  // A living alien of the arena at (x, y, z) with the two-square model.
  Alien& alien_at(Arena& arena, f32 x, f32 y, f32 z, i32 health = 1000) {
    Alien* a = alien_alloc(&arena);
    EXPECT_NE(a, nullptr);
    a->type = new_type("XTEST", true);
    a->health = health;
    a->scale = 1;
    a->blast_reach_max = 1000.0f;
    place(*a, x, y, z);
    return *a;
  }
  static void place(Alien& a, f32 x, f32 y, f32 z) {
    const f32 m[12] = {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z};
    std::memcpy(a.matrix, m, sizeof m);
    a.pos[0] = x, a.pos[1] = y, a.pos[2] = z;
    for (int i = 0; i < 3; ++i) a.bounds_min[i] = a.pos[i] - 1, a.bounds_max[i] = a.pos[i] + 1;
    // Posed part boxes: each square in its own plane.
    for (int k = 0; a.type && a.type->parts && k < 2; ++k) {
      ModelPart& p = a.type->parts[k];
      const f32 px = x - f32(k);
      p.bounds_min[0] = px, p.bounds_min[1] = y - 1, p.bounds_min[2] = z - 1;
      p.bounds_max[0] = px, p.bounds_max[1] = y + 1, p.bounds_max[2] = z + 1;
    }
  }
  // Gives the alien weak points "WP<digit>" with the hit points each.
  static void weak_points(Alien& a, i16 hp) {
    a.flags[1] |= AF1_WEAK_POINTS;
    a.behaviour.weak.weak_prefix = "WP";
    a.behaviour.weak.weak_prefix_len = 2;
    for (i16& v : a.behaviour.weak.part_hp) v = hp;
  }

  static constexpr f32 SQUARE0[4][3] = {{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}};
  static constexpr f32 SQUARE1[4][3] = {{-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}};
  std::optional<SoundOn> sound_;  // the sound layer on the headless host
  static constexpr Face FACES[2] = {{{0, 1, 2}, 0, {}, 0}, {{0, 2, 3}, 0, {}, 0}};
  TestGeometry wall_;
};
