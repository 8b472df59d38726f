// Segment ribbons: the pool, the points taken from a part, the ring of
// recorded frames and the two ways of drawing a ribbon.
#include "level/effects/segment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "level/effects/chunk_fixture.h"
#include "render/blend_table.h"

namespace {

using SegmentTest = ChunkTest;

TEST_F(SegmentTest, ThePoolHoldsSixtyFour) {
  SegmentRibbon* list = nullptr;
  std::vector<SegmentRibbon*> taken;
  for (int i = 0; i < SEGMENT_POOL_SIZE; ++i) taken.push_back(segment_take(i < 2 ? &list : nullptr));
  EXPECT_EQ(segment_take(nullptr), nullptr);
  EXPECT_EQ(list, taken[1]);
  EXPECT_EQ(list->next, taken[0]);
  EXPECT_EQ(taken[5]->next, nullptr);
  segment_give(taken[1], &list);
  EXPECT_EQ(list, taken[0]);
  EXPECT_EQ(segment_take(nullptr), taken[1]);
  segment_give(taken[7], &list);  // not in the list: only freed
  EXPECT_EQ(list, taken[0]);
  EXPECT_EQ(segment_take(nullptr), taken[7]);
}

// A stick along y with a foot forward in z: y from -1 to 1, the foot at
// z 2 (ties broken by the first vertex).
const f32 STICK[][3] = {{0, -1, 0}, {0, 1, 0}, {0, 0.5f, 0}, {0, 0, 2}, {0, 1, 0}};
ModelPart stick() {
  ModelPart p{};
  p.vertex_count = 5;
  p.vertices = STICK;
  return p;
}

std::vector<f32> xyz(const f32* p) { return {p[0], p[1], p[2]}; }

TEST_F(SegmentTest, PointsAreThePartsExtremesAlongAnAxis) {
  const ModelPart part = stick();
  const f32 m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  SegmentRibbon r{};
  segment_init_part(r, &part, m, 8);
  segment_add_point(r, nullptr, 1);
  EXPECT_EQ(r.segments, 1);
  EXPECT_EQ(xyz(r.points[0]), xyz(STICK[0]));
  EXPECT_EQ(xyz(r.points[1]), xyz(STICK[1]));
  // Along z the extremes are the first vertex and the foot; the foot lies
  // farther from point 1.
  segment_add_point(r, nullptr, 2);
  EXPECT_EQ(xyz(r.points[2]), xyz(STICK[3]));
  segment_add_point(r, nullptr, 0);  // a third call changes nothing
  EXPECT_EQ(r.segments, 2);
  EXPECT_EQ(xyz(r.points[2]), xyz(STICK[3]));
}

// The ribbon keeps its points when the model they came from is gone (a
// whirl's ribbon outlives the thrown object and its copy of the type).
TEST_F(SegmentTest, TheRibbonKeepsItsPointsWhenThePartIsGone) {
  const f32 m[12] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0};
  SegmentRibbon r{};
  {
    auto* vertices = new f32[5][3];
    std::memcpy(vertices, STICK, sizeof STICK);
    ModelPart part{};
    part.vertex_count = 5;
    part.vertices = vertices;
    segment_init_part(r, &part, m, 8);
    segment_add_point(r, nullptr, 1);
    delete[] vertices;
  }
  segment_record(r);
  const SegmentFrame& f = r.frames[0];
  EXPECT_EQ(f.centre[0], 5.0f);
  EXPECT_EQ(f.points[0][1], -1.0f);
  EXPECT_EQ(f.points[1][1], 1.0f);
}

TEST_F(SegmentTest, TheRingKeepsTheHistoryLengthOfNewestFrames) {
  const ModelPart part = stick();
  f32 m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 10};
  SegmentRibbon r{};
  segment_init_part(r, &part, m, 8);
  segment_record(r);  // nothing to record without a segment
  EXPECT_EQ(r.stored, 0);
  segment_add_point(r, nullptr, 1);
  for (int i = 0; i < 11; ++i) {
    m[3] = f32(i);
    segment_record(r);
  }
  EXPECT_EQ(r.stored, 8);
  EXPECT_EQ(r.head, 11);
  EXPECT_EQ(r.tail, 3);
  const SegmentFrame& newest = r.frames[10];
  EXPECT_EQ(newest.centre[0], 10.0f);
  EXPECT_EQ(newest.centre[2], 10.0f);
  EXPECT_EQ(newest.points[0][1], -1.0f);
  EXPECT_EQ(newest.points[1][1], 1.0f);

  // Longer histories than the ring are cut to it.
  segment_init_part(r, &part, m, 50);
  EXPECT_EQ(r.history, SEGMENT_HISTORY_MAX);
  EXPECT_EQ(r.stored, 0);
  EXPECT_EQ(r.segments, 0);
  segment_add_point(r, nullptr, 1);
  for (int i = 0; i < 40; ++i) segment_record(r);
  EXPECT_EQ(r.stored, SEGMENT_HISTORY_MAX);
  EXPECT_EQ(r.head, 40 % SEGMENT_HISTORY_MAX);
  EXPECT_EQ(r.tail, r.head);
}

// A ribbon of `frames` frames of the stick, 10 ahead, moving right 0.5 a
// frame from x = -4.
struct Ribbon {
  ModelPart part = stick();
  f32 m[12] = {1, 0, 0, -4, 0, 1, 0, 0, 0, 0, 1, 10};
  SegmentRibbon r{};
  explicit Ribbon(int frames, int history = 32) {
    segment_init_part(r, &part, m, history);
    segment_add_point(r, nullptr, 1);
    for (int i = 0; i < frames; ++i, m[3] += 0.5f) segment_record(r);
  }
};

TEST_F(SegmentTest, TheFlatRibbonFadesThroughItsNewestEightQuads) {
  // Blend table k turns every colour into 100 + k.
  std::vector<u8> tables(40 * 256);
  for (int k = 0; k < 40; ++k) std::fill_n(tables.begin() + k * 256, 256, u8(100 + k));
  BlendTables = tables.data();
  BlendTableCount = 40;
  Ribbon one(1);
  segment_draw_flat(one.r);
  for (int x = 0; x < SCREEN_W; ++x) ASSERT_EQ(pixel(x, 180), 0);

  Ribbon ribbon(12);
  segment_draw_flat(ribbon.r);
  // Quad j lies between x = -4 + 0.5 (j - 1) and -4 + 0.5 j: 15 columns each.
  for (int j = 1; j < 12; ++j) {
    const int x = int((1.0 + (-4.0 + 0.5 * j - 0.25) / 10) * 300);
    const int table = j < 12 - 8 ? 25 : j + 25;  // codes -1054, then -1058 .. -1065
    EXPECT_EQ(pixel(x, 175), 100 + table) << j;
  }
  EXPECT_EQ(vertex_stack.used, 0);
  BlendTables = nullptr;
  BlendTableCount = 0;
}

TEST_F(SegmentTest, TheTexturedRibbonTapersTowardItsOldEnd) {
  // The ribbon texture: its three bands in colours 1, 2 and 3.
  std::vector<u8> pixels(16 * 64 + 8192, 0);
  for (int v = 0; v < 48; ++v) std::fill_n(pixels.begin() + 4096 + v * 16, 16, u8(1 + v / 16));
  Material wmib{};
  material_init_texture(wmib, "WMIBTEX", pixels.data() + 4096, 16, 48, 0, pixels);
  chunk_state.sprites.wmibtex = &wmib;
  Ribbon ribbon(12, 12);
  segment_draw(ribbon.r);
  // The newest quad in the last band, the oldest in the first, the middle
  // ones between; the old end is narrower.
  auto column = [](int j) { return int((1.0 + (-4.0 + 0.5 * j - 0.25) / 10) * 300); };
  auto height = [](int x) {
    int n = 0;
    for (int y = 0; y < SCREEN_H; ++y) n += pixel(x, y) != 0;
    return n;
  };
  EXPECT_EQ(pixel(column(11), 180), 3);
  EXPECT_EQ(pixel(column(5), 180), 2);
  EXPECT_EQ(pixel(column(1), 180), 1);
  EXPECT_LT(height(column(1)), height(column(5)));
  EXPECT_LT(height(column(5)), height(column(11)));
  EXPECT_EQ(materials.current_table, nullptr);  // the table is put back

  // One frame draws nothing.
  clear_screen();
  Ribbon one(1);
  segment_draw(one.r);
  EXPECT_EQ(height(column(0)), 0);
}

}  // namespace
