// Chunks: the pool and the arenas' lists, taking the place of less
// important chunks, the per-frame update, bouncing flight, hand-over
// between arenas, the kinds' set-ups and their drawing.
#include "level/effects/chunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "level/effects/chunk_fixture.h"
#include "level/traverse/geometry_fixture.h"

namespace {

i32 stay(Chunk&) { return 0; }
i32 finish(Chunk&) { return 1; }

Chunk* make(Arena& a, i32 priority, i32 life = 10) {
  Chunk* c = chunk_alloc(&a.chunks, priority);
  if (c) c->move = stay, c->life = life;
  return c;
}

TEST_F(ChunkTest, AFullPoolGivesTheLeastImportantChunksPlaceToAMoreImportantOne) {
  Chunk* low = make(A, 30);
  for (int i = 1; i < CHUNK_POOL_SIZE; ++i) ASSERT_NE(make(A, 60), nullptr);
  EXPECT_EQ(free_count(), 0);
  EXPECT_EQ(chunk_alloc(nullptr, 1000), nullptr);  // without an anchor nothing is taken
  EXPECT_EQ(chunk_alloc(&A.chunks, 30), nullptr);  // not above the least important
  EXPECT_EQ(chunk_alloc(&B.chunks, 50), nullptr);  // B has no chunk to give

  Chunk* c = chunk_alloc(&A.chunks, 50);
  ASSERT_EQ(c, low);  // the least important record, given back and taken again
  EXPECT_EQ(c->priority, 50);
  EXPECT_EQ(A.chunks.last, c);
  EXPECT_EQ(list_of(A).size(), size_t(CHUNK_POOL_SIZE));
  // Only the update puts the new chunk first again.
  c->move = stay;
  EXPECT_EQ(chunk_alloc(&A.chunks, 55), nullptr);
  chunks_update(A);
  EXPECT_EQ(A.chunks.first, c);
  // The chunk being moved is passed over.
  chunk_state.moving = c;
  EXPECT_EQ(chunk_alloc(&A.chunks, 61), A.chunks.last);
  EXPECT_EQ(A.chunks.first, c);
  chunk_state.moving = nullptr;
}

TEST_F(ChunkTest, AnAnchorWithoutAnArenaTakesChunksAtItsFront) {
  ChunkList own{};
  Chunk* a = chunk_alloc(&own, 1);
  Chunk* b = chunk_alloc(&own, 1);
  EXPECT_EQ(own.first, b);
  EXPECT_EQ(own.last, a);
  EXPECT_EQ(b->owner, nullptr);
  Chunk* alone = chunk_alloc(nullptr, 1);
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->list, nullptr);
  chunk_release(a);
  EXPECT_EQ(own.first, b);
  EXPECT_EQ(own.last, b);
  EXPECT_EQ(chunk_state.free, a);
  // Giving a chunk back twice leaves the pool as it was.
  chunk_release(a);
  EXPECT_EQ(free_count(), CHUNK_POOL_SIZE - 2);
}

TEST_F(ChunkTest, TheUpdateKeepsEachListInOrderOfPriorityThenLife) {
  const std::pair<i32, i32> made[] = {{5, 30}, {1, 10}, {5, 20}, {0, 99}, {1, 5}, {1, 10}};
  for (auto [p, life] : made) make(A, p, life);
  chunks_update(A);
  std::vector<std::pair<i32, i32>> order;
  for (const Chunk* c : list_of(A)) order.push_back({c->priority, c->life});
  const std::vector<std::pair<i32, i32>> sorted = {{0, 99}, {1, 5}, {1, 10}, {1, 10}, {5, 20}, {5, 30}};
  EXPECT_EQ(order, sorted);
}

Arena* next_arena;
i32 move_on(Chunk& c) {
  c.pending = next_arena;
  return 0;
}

TEST_F(ChunkTest, FinishedChunksAndChunksLeavingTheShownArenasAreReleased) {
  Chunk* stays = make(A, 1);
  make(A, 1)->move = finish;
  Chunk* to_b = make(A, 1);
  to_b->move = move_on;
  Chunk* to_b2 = make(A, 1);
  to_b2->move = move_on;
  make(A, 1)->move = nullptr;  // never set up: finished at once
  next_arena = &B;

  chunks_update(A);
  EXPECT_EQ(list_of(A), std::vector<Chunk*>{stays});
  EXPECT_EQ(list_of(B), (std::vector<Chunk*>{to_b2, to_b}));  // each went to the front
  EXPECT_EQ(to_b->pending, nullptr);
  EXPECT_EQ(free_count(), CHUNK_POOL_SIZE - 3);

  // Into C, which is not shown: given back.
  next_arena = &C;
  chunks_update(B);
  EXPECT_TRUE(list_of(B).empty());
  EXPECT_TRUE(list_of(C).empty());
  EXPECT_EQ(free_count(), CHUNK_POOL_SIZE - 1);
}

TEST_F(ChunkTest, ChunksFallBounceAndExpire) {
  TestGeometry g = box_room();
  A.block = g.block();
  Chunk* c = make(A, 1, 50);
  c->move = chunk_move_bounce;
  c->spin = Matrix33{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  put(*c, 3, 7, 3);
  c->velocity[0] = 1;
  EXPECT_EQ(chunk_move_bounce(*c), 0);
  EXPECT_FLOAT_EQ(c->matrix.m[3], 4.0f);
  EXPECT_NEAR(c->velocity[2], -0.28444f * 0.25f, 1e-7f);
  EXPECT_EQ(c->life, 49);

  // Down through the floor: it stays, and comes back up with 0.4 of its speed.
  put(*c, 3, 7, 0.5f);
  c->velocity[0] = 0, c->velocity[2] = -1;
  EXPECT_EQ(chunk_move_bounce(*c), 0);
  EXPECT_EQ(c->matrix.m[11], 0.5f);
  EXPECT_NEAR(c->velocity[2], 0.4f, 1e-6f);
  EXPECT_EQ(c->life, 49 - 20 - 1);

  c->life = 1;
  EXPECT_EQ(chunk_move_bounce(*c), 1);
}

TEST_F(ChunkTest, AChunkHittingTheShownNeighboursGeometryMovesIntoIt) {
  TestGeometry g = box_room();
  B.block = g.block();  // A, the owner and current arena, has no geometry
  Chunk* c = make(A, 1, 50);
  c->move = chunk_move_bounce;
  c->spin = Matrix33{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  put(*c, 3, 7, 0.5f);
  c->velocity[2] = -1;
  chunks_update(A);
  EXPECT_TRUE(list_of(A).empty());
  EXPECT_EQ(list_of(B), std::vector<Chunk*>{c});

  // Not while the neighbour is hidden.
  hero_damp.neighbour_visible = 0;
  Chunk* d = make(A, 1, 50);
  d->move = chunk_move_bounce;
  d->spin = c->spin;
  put(*d, 3, 7, 0.5f);
  d->velocity[2] = -1;
  chunks_update(A);
  EXPECT_EQ(list_of(A), std::vector<Chunk*>{d});
  EXPECT_EQ(d->matrix.m[11], -0.5f);
}

TEST_F(ChunkTest, FansPushFlyingChunks) {
  const f32 box[6] = {0, 0, 0.5f, 10, 10, 10};
  fan_create_at("UP", &A, 0, box, 0, 10.0f);
  Chunk* c = make(A, 1, 50);
  c->spin = Matrix33{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  put(*c, 5, 5, 3);
  EXPECT_EQ(chunk_move_bounce(*c), 0);
  // Gravity first, then the fan drives the upward speed toward 10 a second.
  const f32 fallen = -0.28444f * 0.25f * 30.0f;
  EXPECT_NEAR(c->velocity[2], (fallen + main_clock.frame_time * 74.0f) / 30.0f, 1e-6f);
}

TEST_F(ChunkTest, ShardsAreTetrahedraWithOutwardNormals) {
  for (int k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    Chunk* c = make(A, 1);
    const f32 at[3] = {1, 2, 3};
    const f32 size = k < 10 ? 0.5f : 2.0f;
    chunk_init_shard(*c, at, size, 48, 16);
    const ChunkShape& s = c->shape;
    EXPECT_EQ(s.face_count, 4);
    EXPECT_EQ(s.corner_count, 4);
    f32 mid[3] = {};
    for (const auto& v : s.corners)
      for (int i = 0; i < 3; ++i) mid[i] += v[i] / 4;
    for (int f = 0; f < 4; ++f) {
      const Face& face = s.faces[size_t(f)];
      const f32* n = s.normals[f];
      EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-5f);
      f32 out = 0;
      for (int i = 0; i < 3; ++i) out += n[i] * (s.corners[face.vertex[0]][i] - mid[i]);
      EXPECT_GT(out, 0.0f) << f;
    }
    EXPECT_NEAR(c->matrix.m[3], 1.0f, 1.0f);
    EXPECT_NEAR(c->matrix.m[11], 3.0f, 0.5f);
    EXPECT_GE(c->life, 60);
    EXPECT_LE(c->life, 123);
    EXPECT_EQ(c->draw, chunk_draw_faces);
    // Only shards of full size leave trails.
    if (size < 1) {
      EXPECT_EQ(c->move, chunk_move_bounce);
    }
    chunk_release(c);
  }
}

TEST_F(ChunkTest, ABrokenOffTriangleKeepsItsLookFromBothSides) {
  const f32 a[3] = {0, 0, 0}, b[3] = {3, 0, 0}, c[3] = {0, 3, 3};
  const TexCoord uv[3] = {{1, 2}, {3, 4}, {5, 6}};
  const f32 v[3] = {0.5f, 0, 1};
  Material* table[2] = {};
  Chunk* k = chunk_from_polygon(1, a, b, c, uv, {table, 2}, &A, 25, v, 77);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->priority, 25);
  EXPECT_EQ(k->life, 77);
  EXPECT_EQ(k->matrix.m[3], 1.0f);
  EXPECT_EQ(k->matrix.m[11], 1.0f);
  EXPECT_EQ(k->shape.corners[1][0], 2.0f);
  EXPECT_EQ(k->velocity[2], 1.0f);
  EXPECT_EQ(k->shape.face_count, 2);
  EXPECT_EQ(k->shape.materials.table, table);
  const Face& front = k->shape.faces[0];
  const Face& back = k->shape.faces[1];
  EXPECT_EQ(front.code, 1);
  EXPECT_EQ(back.code, 1);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(k->shape.normals[0][i], -k->shape.normals[1][i]);
  // The back face runs the corners the other way with their own (u, v).
  EXPECT_EQ(back.vertex[1], 2);
  EXPECT_EQ(back.uv[1].u, 5.0f);
  EXPECT_EQ(front.uv[1].u, 3.0f);
  EXPECT_EQ(k->box[0], -1.0f);
  EXPECT_EQ(k->box[3], 2.0f);
}

// Sprites of n frames of w x h, frame f filled with colour 10 + f.
struct Sprite {
  std::vector<u8> pixels;
  ChunkSprite s;
  Sprite(i32 w, i32 h, i32 n) : pixels(size_t(w * h * n)) {
    for (i32 f = 0; f < n; ++f) std::fill_n(pixels.begin() + f * w * h, w * h, u8(10 + f));
    s = {pixels.data(), w, h, w * h, n};
  }
};

TEST_F(ChunkTest, BubblesRiseSwellAndPop) {
  Sprite bubble(4, 4, 4), pop(4, 4, 6);
  chunk_state.sprites.bubb = bubble.s;
  chunk_state.sprites.bubb_pop = pop.s;
  const f32 at[3] = {5, 5, 1};
  Chunk* c = chunk_spawn_bubble(at, &A);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->priority, 5);
  EXPECT_EQ(c->life, 64);
  const f32 size = c->sprite.size;
  EXPECT_NEAR(size, 10.0f, 3.3f);
  for (int i = 0; i < 63; ++i) ASSERT_EQ(c->move(*c), 0);
  EXPECT_NEAR(c->velocity[2], 63 * 0.5f, 1e-3f);
  EXPECT_NEAR(c->sprite.size, size + 63 * 4.0f, 1e-3f);
  EXPECT_GT(c->matrix.m[11], 100.0f);
  EXPECT_EQ(c->move(*c), 0);  // its life ends the first time: it pops
  EXPECT_EQ(c->sprite.picture.pixels, pop.s.pixels);
  EXPECT_EQ(c->life, 11);
  const f32 z = c->matrix.m[11];
  for (int i = 0; i < 10; ++i) ASSERT_EQ(c->move(*c), 0);
  EXPECT_EQ(c->matrix.m[11], z);
  EXPECT_EQ(c->move(*c), 1);

  // Under a ceiling it pops at once.
  TestGeometry g = box_room();
  A.block = g.block();
  const f32 low[3] = {3, 6, 4.9f};
  Chunk* d = chunk_spawn_bubble(low, &A);
  d->velocity[2] = 1;
  EXPECT_EQ(d->move(*d), 0);
  EXPECT_EQ(d->sprite.picture.pixels, pop.s.pixels);
  EXPECT_EQ(chunk_spawn_bubble(low, nullptr), nullptr);
}

TEST_F(ChunkTest, SpritesAnimateForwardAsTheirLifeRunsDown) {
  Sprite trail(4, 4, 4);
  chunk_state.sprites.trail = trail.s;
  Chunk* mover = make(A, 1);
  chunk_state.moving = mover;
  const f32 at[3] = {0, 0, 10};
  Chunk* c = chunk_spawn_trail(at);
  chunk_state.moving = nullptr;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->owner, &A);
  EXPECT_EQ(c->life, 11);
  EXPECT_EQ(chunk_spawn_trail(at), nullptr);  // only from a chunk being moved

  // At 10 ahead a size of 10.24 is the picture's natural size.
  c->sprite.size = 10.24f;
  SceneObject o{};
  o.model = c;
  const std::pair<i32, u8> frames[] = {{11, 10 + 0}, {10, 10 + 1}, {9, 10 + 2}, {8, 10 + 3}, {7, 10 + 0}};
  for (auto [life, colour] : frames) {
    c->life = life;
    clear_screen();
    chunk_draw_sprite(o);
    EXPECT_EQ(pixel(300, 180), colour) << life;
  }
  // Behind the viewer nothing is drawn.
  put(*c, 0, 0, -1);
  clear_screen();
  chunk_draw_sprite(o);
  EXPECT_EQ(pixel(300, 180), 0);
}

// A shard of colours a and b drawn 10 in front of the eye: the colours of
// its pixels.
struct ShardColours {
  int drawn = 0;
  u8 low = 255, high = 0;
};
ShardColours draw_shard(Arena& arena, i32 a, i32 b) {
  Chunk* c = make(arena, 1);
  const f32 at[3] = {0, 0, 10};
  chunk_init_shard(*c, at, 6.0f, a, b);
  SceneObject o{};
  o.model = c;
  chunk_draw_faces(o);
  ShardColours s;
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x)
      if (const u8 p = ScreenBuffer[y * SCREEN_PITCH + x]) {
        ++s.drawn;
        s.low = std::min(s.low, p);
        s.high = std::max(s.high, p);
      }
  return s;
}

TEST_F(ChunkTest, ShardsAreDrawnInShadesOfTheirColourTurnedTowardTheViewer) {
  const ShardColours s = draw_shard(A, 48, 16);
  EXPECT_GT(s.drawn, 1000);
  EXPECT_GE(s.low, 48);
  EXPECT_LE(s.high, 64);
  // The faces drawn are the near ones, turned toward the viewer.
  EXPECT_GT(s.high, 56);
  EXPECT_EQ(vertex_stack.used, 0);
}

TEST_F(ChunkTest, AShardWithANegativeRangeDarkensTowardTheViewer) {
  // A spark off a wall: colour 37 down to 21.
  const ShardColours s = draw_shard(A, 37, -16);
  EXPECT_GT(s.drawn, 1000);
  EXPECT_GE(s.low, 21);
  EXPECT_LE(s.high, 37);
  EXPECT_LT(s.low, 29);
}

TEST_F(ChunkTest, ASplashTakesAsManyFramesAsTheTrailPictureHolds) {
  Sprite trail(32, 32, 12);  // 12288 bytes: three 64 x 64 frames
  chunk_state.sprites.trail = trail.s;
  Chunk* hit = make(A, 40, 500);
  put(*hit, 1, 2, 3);
  hit->box[5] = 7;
  chunk_spawn_splash(*hit);
  EXPECT_EQ(hit->life, 200);
  const std::vector<Chunk*> all = list_of(A);
  ASSERT_EQ(all.size(), 1u + 1 + 8);
  const Chunk* splash = all[1];
  EXPECT_EQ(splash->draw, chunk_draw_sprite);
  EXPECT_EQ(splash->sprite.picture.frame_count, 3);
  EXPECT_EQ(splash->sprite.picture.width, 64);
  EXPECT_EQ(splash->box[5], 7.0f);
  EXPECT_EQ(splash->life, 11);
  for (size_t i = 2; i < all.size(); ++i) EXPECT_EQ(all[i]->draw, chunk_draw_faces);
}

// The level's materials for the chunk sprites: `frames` claimed in the
// flags, `held` frames of 8 x 8 in the picture.
struct SpriteMaterials {
  std::vector<Material> list;
  std::vector<u8> pixels = std::vector<u8>(64 * 12);
  explicit SpriteMaterials(const char* skip = nullptr) {
    for (const char* n : {"WMIBTEX", "TRAIL", "SL_BIG", "SL_MED", "SL_SMA", "SB_MED", "SB_SMA", "BUBB", "BUBB_POP"}) {
      if (skip && std::string(n) == skip) continue;
      Material m{};
      std::strcpy(m.name, n);
      m.width = m.height = 8;
      m.flags = 12u << 16;
      m.pixels = pixels.data();
      m.image_bytes = u32(pixels.size());
      list.push_back(m);
    }
    materials.main_list = list.data();
    materials.main_count = i32(list.size());
  }
  ~SpriteMaterials() { materials = MaterialState{}; }
  Material& operator[](const char* name) {
    for (Material& m : list)
      if (std::string(m.name) == name) return m;
    return list[0];
  }
};

TEST_F(ChunkTest, SpritesTakeTheFramesTheirPicturesHold) {
  SpriteMaterials m;
  m["SL_BIG"].image_bytes = 64 * 3 + 10;  // claims 12, holds 3
  m["BUBB"].flags = 0;                    // no frame count: one frame
  chunks_init();
  const ChunkSprites& s = chunk_state.sprites;
  EXPECT_EQ(s.wmibtex, &m["WMIBTEX"]);
  EXPECT_EQ(s.trail.frame_count, 12);
  EXPECT_EQ(s.trail.frame_size, 64);
  EXPECT_EQ(s.sl_big.frame_count, 3);
  EXPECT_EQ(s.bubb.frame_count, 1);
  EXPECT_EQ(free_count(), CHUNK_POOL_SIZE);
}

TEST_F(ChunkTest, AMissingOrPlainSpriteStopsTheLevel) {
  EXPECT_EXIT(
      {
        SpriteMaterials m("BUBB");
        chunks_init();
      },
      testing::ExitedWithCode(EXIT_BAD_DATA), "Error finding BUBB");
  EXPECT_EXIT(
      {
        SpriteMaterials m;
        m["SL_MED"].pixels = nullptr;
        m["SL_MED"].flags = MATERIAL_PLAIN;
        chunks_init();
      },
      testing::ExitedWithCode(EXIT_BAD_DATA), "Error in data in SL_MED");
}

}  // namespace
