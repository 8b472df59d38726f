// Face groups: hidden, shown, not solid, recoloured, flashed and scripted
// by hits, broken into debris.
#include "render/face_groups.h"

#include <gtest/gtest.h>

#include <vector>

#include "level/traverse/arena.h"
#include "level/effects/chunk.h"

namespace {

Face in_group(u32 g, u32 flags = 0) {
  Face f{};
  f.vertex[0] = 0, f.vertex[1] = 1, f.vertex[2] = 2;
  f.flags = (g << FACE_GROUP_SHIFT) | flags;
  return f;
}

class FaceGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    faces = {in_group(3), in_group(3), in_group(4), in_group(0), in_group(5)};
    vertices = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    arena = Arena{};
    arena.block.faces = faces.data();
    arena.block.face_count = i32(faces.size());
    arena.block.vertices = vertices.data();
    arena.block.vertex_count = 3;
    face_break = FaceBreak{};
    chunk_state.free = nullptr;  // no debris to be had unless a test makes the pool
  }
  void TearDown() override {
    chunk_state.free = nullptr;
    chunk_state.moving = nullptr;
  }
  std::vector<Chunk*> debris() const {
    std::vector<Chunk*> made;
    for (Chunk* c = arena.chunks.first; c; c = c->next) made.push_back(c);
    return made;
  }
  u32 state(size_t i) const { return faces[i].flags & (FACE_HIDDEN | FACE_NOT_SOLID); }
  std::vector<Face> faces;
  std::vector<Vec3> vertices;
  Arena arena;
};

TEST_F(FaceGroupTest, ActionsSetAndClearTheHiddenAndNotSolidBits) {
  constexpr u32 BOTH = FACE_HIDDEN | FACE_NOT_SOLID;
  struct Case {
    i32 action;
    u32 from, to;
  };
  const Case cases[] = {
      {GROUP_HIDE_AND_NOT_SOLID, 0, BOTH}, {GROUP_HIDE, 0, FACE_HIDDEN},        {GROUP_SHOW, BOTH, FACE_NOT_SOLID},
      {GROUP_NOT_SOLID, 0, FACE_NOT_SOLID}, {GROUP_SOLID, BOTH, FACE_HIDDEN},   {1, BOTH, 0},
      {6, BOTH, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    for (Face& f : faces) f.flags = (f.flags & ~BOTH) | c.from;
    model_group_set(3, c.action, faces);
    EXPECT_EQ(state(0), c.to);
    EXPECT_EQ(state(1), c.to);
    EXPECT_EQ(state(2), c.from);  // another group
    EXPECT_EQ(state(3), c.from);  // no group
  }
  // Group 0 is no group: nothing changes.
  for (Face& f : faces) f.flags &= ~BOTH;
  model_group_set(0, GROUP_HIDE, faces);
  EXPECT_EQ(state(3), 0u);
}

TEST_F(FaceGroupTest, AFullApplySetsTheArenasStartState) {
  faces[3].flags |= FACE_HIDDEN_AGAIN;
  arena.groups.hide_mask = (1u << 3) | (1u << 5);
  arena.groups.not_solid_mask = (1u << 4) | (1u << 5);
  model_groups_apply(arena, 1);
  EXPECT_EQ(state(0), FACE_HIDDEN);
  EXPECT_EQ(state(2), FACE_NOT_SOLID);
  EXPECT_EQ(state(3), FACE_HIDDEN | FACE_NOT_SOLID);
  EXPECT_EQ(state(4), FACE_HIDDEN | FACE_NOT_SOLID);
}

TEST_F(FaceGroupTest, AFlashGroupIsShownForTheFrameOfTheHitOnly) {
  model_group_set(3, GROUP_HIDE, faces);
  arena.groups.flags[2] = GROUP_HIT_FLASH | 0x02;
  const f32 point[3] = {1, 1, 0}, origin[3] = {1, 1, 5};
  EXPECT_EQ(model_group_hit(arena, faces[0], 0x01, 0, point, origin), 0u);  // a kind it does not answer
  EXPECT_EQ(state(0), FACE_HIDDEN);
  model_group_hit(arena, faces[0], 0x02, 0, point, origin);
  EXPECT_EQ(state(0), 0u);  // drawn in frame n
  EXPECT_EQ(arena.groups.pending_mask, 1u << 3);
  model_groups_apply(arena, 0);  // frame n + 1
  EXPECT_EQ(state(0), FACE_HIDDEN);
  EXPECT_EQ(arena.groups.pending_mask, 0u);
}

TEST_F(FaceGroupTest, HitsRunTheGroupsScriptWhenTheirKindMatches) {
  FaceGroups& g = arena.groups;
  g.handler[3] = 0x1234;  // group 4
  g.handler_kind[3] = 0x08;
  const f32 point[3] = {2, 3, 4}, origin[3] = {2, 1, 1};
  struct Case {
    const char* what;
    u8 flags;
    u32 kind;
    i32 amount;
    u32 result;
    i32 hits;
  };
  const Case cases[] = {
      {"another kind", 0, 0x04, 5, 0, 0},
      {"the handler's kind", 0, 0x08, 5, GROUP_HIT_HANDLED, 5},
      {"a killing hit of another kind counts one", GROUP_HIT_KILL | 0x04, 0x04, 0, GROUP_HIT_HANDLED, 1},
      {"a soft group", GROUP_HIT_SOFT | 0x04, 0x04, 2, GROUP_HIT_SOFTENED, 0},
      {"soft and handled", GROUP_HIT_SOFT | 0x08, 0x08, 2, GROUP_HIT_SOFTENED | GROUP_HIT_HANDLED, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.flags[3] = c.flags;
    g.hits[3] = 0;
    face_break = FaceBreak{};
    EXPECT_EQ(model_group_hit(arena, faces[2], c.kind, c.amount, point, origin), c.result);
    EXPECT_EQ(g.hits[3], c.hits);
    if (c.result & GROUP_HIT_HANDLED) {
      EXPECT_EQ(face_break.direction[1], 2.0f);
      EXPECT_EQ(face_break.direction[2], 3.0f);
      EXPECT_EQ(face_break.point[0], 2.0f);
    }
  }
  // Groups beyond the 16 with tables, and faces of no group, are not hit.
  Face outside = in_group(17);
  g.flags[0] = 0xFF;
  EXPECT_EQ(model_group_hit(arena, outside, 0xFF, 1, point, origin), 0u);
  EXPECT_EQ(model_group_hit(arena, faces[3], 0xFF, 1, point, origin), 0u);
}

TEST_F(FaceGroupTest, RecolouringChangesOnlyTheGroupsFaces) {
  model_group_set_material(3, -77, arena);
  EXPECT_EQ(faces[0].code, -77);
  EXPECT_EQ(faces[1].code, -77);
  EXPECT_EQ(faces[2].code, 0);
}

// Without a chunk to be had the break stops at its first piece, whatever
// the piece size (0 would otherwise cut without end) and direction.
TEST_F(FaceGroupTest, ABreakStopsWhenNoDebrisCanBeHad) {
  for (f32 piece : {0.0f, 1.0f, 100.0f}) {
    SCOPED_TRACE(piece);
    face_break = FaceBreak{};
    face_break.point[0] = 1;
    model_group_break(3, 2.0f, piece, arena, 4.0f);
    EXPECT_EQ(face_break.stop, 1);
  }
  face_break = FaceBreak{};
  model_group_break(0, 2.0f, 1.0f, arena, 4.0f);  // no group
  EXPECT_EQ(face_break.stop, 0);
}

// Group 3 is the triangle (0,0,0) (4,0,0) (0,4,0) twice: |n|^2 = 256, and
// the bounds around the hit point (0,0,0) give Dmax^2 = 32. A whole face's
// centre (4/3, 4/3, 0) lies 32/9 away squared, so its falloff is 8/9.
TEST_F(FaceGroupTest, ABreakCutsTheGroupIntoDebrisFlyingOffWithTheHit) {
  constexpr f32 C = 4.0f / 3.0f, FALL = 8.0f / 9.0f, SPEED = 4.0f;
  constexpr f32 DIAGONAL = 0.70710678f;
  struct Case {
    const char* what;
    f32 direction[3];
    f32 point[3];
    f32 piece;
    size_t pieces;
    f32 velocity[3];  // of every piece (pieces of one face only when uncut)
  };
  const Case cases[] = {
      {"whole faces along the hit", {0, 0, 2}, {0, 0, 0}, 100.0f, 2, {0, 0, FALL * SPEED}},
      {"cut twice each: |n|^2 256 -> 64 -> 16, the threshold", {0, 0, 2}, {0, 0, 0}, 8.0f, 8, {}},
      {"no direction: away from the hit point", {0, 0, 0}, {0, 0, 0}, 100.0f, 2,
       {DIAGONAL * SPEED * FALL, DIAGONAL * SPEED * FALL, 0}},
      {"no direction, hit at the centre: straight up", {0, 0, 0}, {C, C, 0}, 100.0f, 2, {0, 0, SPEED}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    chunk_pool_init();
    arena.chunks = ChunkList{};
    face_break = FaceBreak{};
    std::copy(c.direction, c.direction + 3, face_break.direction);
    std::copy(c.point, c.point + 3, face_break.point);
    model_group_break(3, 1.99f, c.piece, arena, SPEED);
    EXPECT_EQ(face_break.stop, 0);
    const std::vector<Chunk*> made = debris();
    ASSERT_EQ(made.size(), c.pieces);
    // The pieces are halves of halves: of equal size, so their centres
    // average to the faces' centre.
    f32 mean[3] = {};
    for (Chunk* k : made) {
      f32 p[3];
      chunk_position(*k, p);
      for (int i = 0; i < 3; ++i) mean[i] += p[i] / f32(made.size());
      EXPECT_EQ(k->life, 60);  // 1.99 s to the nearest frame
      if (c.pieces == 2) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(k->velocity[i], c.velocity[i], 1e-5f) << i;
      }
    }
    EXPECT_NEAR(mean[0], C, 1e-5f);
    EXPECT_NEAR(mean[1], C, 1e-5f);
    EXPECT_NEAR(mean[2], 0.0f, 1e-5f);
  }
}

// With three chunks left the break makes three and stops.
TEST_F(FaceGroupTest, ABreakEndsWhenThePoolRunsOut) {
  chunk_pool_init();
  chunk_state.pool[2].next = nullptr;
  face_break.direction[2] = 1;
  model_group_break(3, 1.0f, 8.0f, arena, 1.0f);
  EXPECT_EQ(face_break.stop, 1);
  EXPECT_EQ(debris().size(), 3u);
}

}  // namespace
