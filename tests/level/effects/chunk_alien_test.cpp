// Chunks that deal with aliens (fragments of aliens, slime sprites on them,
// segment chunks that spiral out and hunt them) and segments against an
// alien's model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "alien/alien.h"
#include "alien/actors/alien_type.h"
#include "level/effects/chunk_fixture.h"
#include "level/traverse/collision.h"
#include "shell/vec_maths.h"

namespace {

// Two squares of the model: part 0 in the plane x = 0, part 1 in x = -1,
// y and z within -1..1.
const f32 SQUARE0[4][3] = {{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}};
const f32 SQUARE1[4][3] = {{-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}};

struct TestAlien {
  Face faces[2]{};
  ModelPart parts[2]{};
  Material* table[1]{};
  AlienType type{};
  Alien alien{};
  TestAlien() {
    faces[0].vertex[0] = 0, faces[0].vertex[1] = 1, faces[0].vertex[2] = 2;
    faces[1].vertex[0] = 0, faces[1].vertex[1] = 2, faces[1].vertex[2] = 3;
    for (int k = 0; k < 2; ++k) {
      parts[k].vertex_count = 4;
      parts[k].face_count = 2;
      parts[k].faces = faces;
    }
    parts[0].vertices = SQUARE0;
    parts[1].vertices = SQUARE1;
    type.parts = parts;
    type.part_count = 2;
    type.materials = table;
    type.material_count = 1;
    alien_clear(alien);
    alien.type = &type;
    alien.alive = 1;
    alien.health = 100;
    alien.scale = 1;
    place(0, 0, 0);
  }
  // At p, scale 1, no turn; its box 1 each way.
  void place(f32 x, f32 y, f32 z) {
    const f32 m[12] = {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z};
    std::copy(std::begin(m), std::end(m), alien.matrix);
    alien.pos[0] = x, alien.pos[1] = y, alien.pos[2] = z;
    for (int i = 0; i < 3; ++i) alien.bounds_min[i] = alien.pos[i] - 1, alien.bounds_max[i] = alien.pos[i] + 1;
  }
};

using ChunkAlienTest = ChunkTest;

TEST_F(ChunkAlienTest, SegmentsHitTheNearestShownFaceOfAModel) {
  TestAlien t;
  // Turned a quarter about z and doubled, at x 10: part 0 lies in the plane
  // y = 0 over x 8..12, part 1 in y = -2.
  const f32 m[12] = {0, -2, 0, 10, 2, 0, 0, 0, 0, 0, 2, 0};
  std::copy(std::begin(m), std::end(m), t.alien.matrix);
  t.alien.scale = 2;
  struct Case {
    const char* what;
    u32 hidden;
    f32 scale;
    i32 part;
    f32 y;  // where b ends
  };
  const Case cases[] = {
      {"the nearer part", 0, 2, 1, -2},
      {"the nearer part hidden", 2, 2, 0, 0},
      {"both hidden", 3, 2, -1, 5},
      {"shrunk to nothing", 0, 0, -1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.alien.part_hidden = c.hidden;
    t.alien.scale = c.scale;
    const f32 a[3] = {10, -5, 1};
    f32 b[3] = {10, 5, 1};
    i32 part = 7, face = 7;
    segment_model_hit(a, b, t.alien, part, face);
    EXPECT_EQ(part, c.part);
    EXPECT_EQ(face, c.part < 0 ? -1 : 1);  // (10, y, 1) lies in the second triangle
    EXPECT_NEAR(b[0], 10.0f, 1e-5f);
    EXPECT_NEAR(b[1], c.y, 1e-5f);
    EXPECT_NEAR(b[2], 1.0f, 1e-5f);
  }
  const f32 a[3] = {20, -5, 1};
  f32 b[3] = {20, 5, 1};
  i32 part, face;
  segment_model_hit(a, b, t.alien, part, face);  // beside the model
  EXPECT_EQ(part, -1);
  EXPECT_EQ(b[1], 5.0f);
}

TEST_F(ChunkAlienTest, AnAliensFragmentsFlyOffFromItWithItsParts) {
  TestAlien t;
  t.place(1, 2, 3);
  t.alien.vel[0] = 5;
  Chunk* c = chunk_alloc(&A.chunks, 30);
  c->flags = CHUNK_SPLASH;
  chunk_init_alien_debris(*c, &t.alien, &t.parts[1], {t.table, 1});
  EXPECT_EQ(c->model.part, &t.parts[1]);
  EXPECT_EQ(c->model.materials.table, t.table);
  EXPECT_EQ(c->matrix.m[3], 1.0f);
  EXPECT_EQ(c->matrix.m[11], 5.0f);  // 2 higher
  EXPECT_NEAR(c->velocity[0], 5.0f, 1.0f);
  EXPECT_EQ(c->draw, chunk_draw_model);
  EXPECT_EQ(c->move, chunk_move_trail);  // splashing debris trails
  EXPECT_EQ(c->box[0], -1.0f);
  EXPECT_EQ(c->box[4], 1.0f);
  Chunk* d = chunk_alloc(&A.chunks, 30);
  chunk_init_alien_debris(*d, &t.alien, nullptr, {t.table, 1});  // no part: nothing to draw
  EXPECT_EQ(d->model.part, nullptr);
}

TEST_F(ChunkAlienTest, SlimeSitsOnItsAlienAndSpraysTowardItsSecondPoint) {
  std::vector<u8> pixels(16 * 16 * 8, 5);
  chunk_state.sprites.sl_big = {pixels.data(), 16, 16, 256, 4};
  chunk_state.sprites.sl_med = chunk_state.sprites.sl_sma = {pixels.data(), 4, 4, 16, 8};
  TestAlien t;
  const f32 a[3] = {1, 2, 3}, b[3] = {1, 2, 13};
  std::copy(a, a + 3, t.alien.ref_world[2]);
  std::copy(b, b + 3, t.alien.ref_world[5]);
  Chunk* c = chunk_spawn_sl(&t.alien, 2, 5, &A);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->priority, 50);
  EXPECT_EQ(c->life, 7);
  EXPECT_EQ(c->sprite.emission, 32767);
  EXPECT_EQ(c->matrix.m[11], 3.0f);

  t.alien.ref_world[2][2] = 4;
  EXPECT_EQ(c->move(*c), 0);
  EXPECT_EQ(c->matrix.m[11], 4.0f);  // it follows the point
  ASSERT_EQ(c->sprite.timer, 29);   // a burst began
  const std::vector<Chunk*> all = list_of(A);
  ASSERT_EQ(all.size(), 2u);
  const Chunk* drop = all[1];
  EXPECT_EQ(drop->priority, 5);
  EXPECT_EQ(drop->matrix.m[11], 4.0f);
  EXPECT_GT(drop->velocity[2], 0.5f);  // toward the second point
  EXPECT_EQ(drop->sprite.size, 4.0f);
  EXPECT_EQ(drop->life, 31);

  // Every cycle of its animation the emission falls.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(c->move(*c), 0);
  EXPECT_LT(c->sprite.emission, 32767 - 127);
  EXPECT_GE(c->sprite.emission, 32767 - 255);
  EXPECT_EQ(c->life, 6);

  c->sprite.alien = nullptr;
  EXPECT_EQ(c->move(*c), 1);
  EXPECT_EQ(chunk_spawn_sl(nullptr, 0, 1, &A), nullptr);
}

// A segment chunk at the origin over the given part, as chunk_spawn_segment
// makes it from an alien's part.
Chunk* segment_chunk(Arena& arena, const ModelPart& part) {
  Chunk* c = chunk_alloc(&arena.chunks, 100);
  SegmentRibbon* r = segment_take(nullptr);
  c->flags |= CHUNK_OWNS_RIBBON;
  c->segment.ribbon = r;
  c->matrix = Matrix34{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};
  c->life = 150;
  c->move = chunk_move_segment;
  c->draw = chunk_draw_segment;
  segment_init_part(*r, &part, c->matrix.m, SEGMENT_HISTORY_MAX);
  segment_add_point(*r, nullptr, 2);
  return c;
}

TEST_F(ChunkAlienTest, SegmentsSpiralOutThenOneHunterGoesAfterEveryAlienAbout) {
  TestAlien a1, a2, b1, hidden, dead;
  a1.place(20, 0, 0), a2.place(-20, 0, 0), b1.place(0, 20, 0), hidden.place(0, -20, 0), dead.place(5, 5, 5);
  hidden.alien.flags[0] = AF0_NOT_TARGET;
  dead.alien.alive = 0;
  A.alien_chain = &a1.alien, a1.alien.next = &a2.alien, a2.alien.next = &hidden.alien;
  B.alien_chain = &b1.alien, b1.alien.next = &dead.alien;

  Chunk* c = segment_chunk(A, a1.parts[0]);
  EXPECT_EQ(c->move(*c), 0);
  // After a thirtieth of a second: 24 degrees along the spiral.
  const f32 f = 24.0f / 1440.0f;
  EXPECT_NEAR(c->matrix.m[3], 15 * f * sin_deg(24), 1e-4f);
  EXPECT_NEAR(c->matrix.m[7], 15 * f * cos_deg(24), 1e-4f);
  EXPECT_NEAR(c->matrix.m[11], 15 * f, 1e-4f);
  EXPECT_NEAR(c->velocity[0], 200 * cos_deg(24), 1e-2f);
  EXPECT_NEAR(c->velocity[1], -200 * sin_deg(24), 1e-2f);
  EXPECT_EQ(c->segment.ribbon->stored, 1);

  int steps = 1;
  while (c->move == chunk_move_segment && steps < 100) c->move(*c), ++steps;
  EXPECT_GE(steps, 60);  // four turns of 24 degrees a frame
  EXPECT_LE(steps, 61);
  EXPECT_EQ(c->move, chunk_move_segment_hunt);
  EXPECT_EQ(c->life, 150);
  const std::vector<Chunk*> a_list = list_of(A);
  ASSERT_EQ(a_list.size(), 4u);
  const Alien* targets[] = {&a1.alien, &a2.alien, &b1.alien};
  for (int k = 0; k < 3; ++k) {
    const Chunk* copy = a_list[size_t(k + 1)];
    EXPECT_EQ(copy->segment.target, targets[k]);
    EXPECT_EQ(copy->move, chunk_move_segment_hunt);
    EXPECT_NE(copy->segment.ribbon, c->segment.ribbon);
    EXPECT_EQ(copy->segment.ribbon->matrix, copy->matrix.m);
    EXPECT_EQ(copy->segment.ribbon->stored, c->segment.ribbon->stored);
    EXPECT_TRUE(copy->flags & CHUNK_OWNS_RIBBON);
  }
  // Giving them back gives their ribbons back.
  for (Chunk* k : a_list) chunk_release(k);
  i32 free_ribbons = 0;
  for (SegmentRibbon* r = segment_pool.free; r; r = r->next) ++free_ribbons;
  EXPECT_EQ(free_ribbons, SEGMENT_POOL_SIZE);
}

// A whirlwind makes its ribbons from its own model and dies before they
// end: a segment chunk and the hunters copied from it keep the points they
// were made from, whatever becomes of the model.
TEST_F(ChunkAlienTest, ASegmentChunkAndItsHuntersOutliveTheModelTheyWereMadeFrom) {
  TestAlien maker, prey;
  prey.place(20, 0, 0);
  A.alien_chain = &prey.alien;
  auto vertices = std::make_unique<f32[][3]>(4);
  std::copy(&SQUARE0[0][0], &SQUARE0[0][0] + 12, &vertices[0][0]);
  maker.parts[0].vertices = vertices.get();
  std::strcpy(maker.parts[0].name, "WHIRL");
  Chunk* c = chunk_spawn_segment(&maker.alien, "WHIRL", &A);
  ASSERT_NE(c, nullptr);
  vertices.reset();
  maker.parts[0].vertices = nullptr;
  while (c->move == chunk_move_segment) c->move(*c);
  const std::vector<Chunk*> all = list_of(A);
  ASSERT_EQ(all.size(), 2u);
  for (const Chunk* k : all) {
    const SegmentRibbon& r = *k->segment.ribbon;
    const SegmentFrame& newest = r.frames[size_t((r.head + SEGMENT_HISTORY_MAX - 1) % SEGMENT_HISTORY_MAX)];
    // Points 0 and 1 are the square's lowest and highest corners along z,
    // 2 apart, about the centre the chunk stands at.
    EXPECT_NEAR(newest.points[1][2] - newest.points[0][2], 2.0f, 1e-4f);
    EXPECT_NEAR(newest.centre[2], k->matrix.m[11], 1e-4f);
  }
  const i32 head = all[1]->segment.ribbon->head;
  all[1]->move(*all[1]);  // the hunter records from its own copies
  EXPECT_EQ(all[1]->segment.ribbon->head, (head + 1) % SEGMENT_HISTORY_MAX);
}

TEST_F(ChunkAlienTest, HuntersDrainTheAliensTheyPassThroughAndSteerTowardTheirTarget) {
  TestAlien tough, weak, goal;
  tough.place(0, 0, 0), weak.place(0.5f, 0, 0), goal.place(30, 0, 0);
  tough.alien.health = ALIEN_INDESTRUCTIBLE;
  weak.alien.health = 3;
  A.alien_chain = &tough.alien, tough.alien.next = &weak.alien, weak.alien.next = &goal.alien;
  Chunk* c = segment_chunk(A, tough.parts[0]);
  c->move = chunk_move_segment_hunt;
  c->segment.target = &goal.alien;
  c->velocity[1] = 3;  // 0.1 a frame
  EXPECT_EQ(c->move(*c), 0);
  EXPECT_EQ(tough.alien.health, ALIEN_INDESTRUCTIBLE);
  EXPECT_EQ(weak.alien.health, 1);
  EXPECT_EQ(weak.alien.hit_part, 255);
  EXPECT_EQ(goal.alien.health, 100);
  EXPECT_EQ(c->life, 150 - 2 - 1);  // one tick for each alien it is inside, one of its own
  EXPECT_NEAR(c->velocity[0], 20.0f, 1e-3f);  // a tenth of the way to 200 toward the goal
  EXPECT_NEAR(c->velocity[1], 2.7f - 20 * 0.1f / std::sqrt(900.01f), 1e-3f);
  EXPECT_EQ(c->move(*c), 0);
  EXPECT_EQ(weak.alien.health, 0);  // drained: counted and killed
  c->life = 1;
  EXPECT_EQ(c->move(*c), 1);
}

}  // namespace
