// The box and segment tests shared by aliens, the hero, bullets and the
// camera, as tables of cases named by what they show.
#include <gtest/gtest.h>

#include <array>

#include "render/boxes.h"
#include "render/model.h"

namespace {

using V3 = std::array<f32, 3>;
// Boxes are stored as the three minimum coordinates followed by the three maximum ones.
constexpr f32 CUBE[6] = {0, 0, 0, 10, 10, 10};

struct SegmentCase {
  const char* what;
  V3 from, to;
  // 0 means no contact, 1 a face crossed from outside, and 2 a start already inside the box.
  i32 result;
  // For result 1 this is the point on the crossed face; for result 2 it is the start itself.
  V3 hit;    // checked when the result is not 0
  // The end of the move with the blocked axis held back. Going from (-5, 5, 5) to (5, 4, 6), the x
  // face at 0 is met half way, at (0, 4.5, 5.5); x stays at 0 while y and z reach their ends,
  // giving (0, 4, 6).
  V3 slide;  // checked when the result is not 0
};

TEST(BoxesTest, SegmentAgainstBox) {
  const SegmentCase cases[] = {
      {"enters through the minimum x face", {-5, 5, 5}, {5, 4, 6}, 1, {0, 4.5f, 5.5f}, {0, 4, 6}},
      {"enters through the maximum x face", {15, 5, 5}, {5, 5, 5}, 1, {10, 5, 5}, {10, 5, 5}},
      {"enters through the top", {5, 5, 20}, {5, 5, 0}, 1, {5, 5, 10}, {5, 5, 10}},
      {"grazes an edge (bounds included)", {-5, 10, 5}, {5, 10, 5}, 1, {0, 10, 5}, {0, 10, 5}},
      {"an earlier face crossed outside the box does not count", {-5, -2, 5}, {5, 8, 5}, 1, {0, 3, 5}, {0, 8, 5}},
      {"passes beside", {-5, 15, 5}, {5, 15, 5}, 0, {}, {}},
      {"stops short of the box", {-5, 5, 5}, {-1, 5, 5}, 0, {}, {}},
      {"leaves from inside: the outward moves are kept", {2, 8, 5}, {1, 9, 6}, 2, {2, 8, 5}, {1, 9, 6}},
      {"moves inward from inside: the start is kept", {2, 8, 5}, {3, 7, 5}, 2, {2, 8, 5}, {2, 8, 5}},
      {"starts on a face going in: a hit at its start", {0, 5, 5}, {5, 5, 5}, 1, {0, 5, 5}, {0, 5, 5}},
  };
  for (const SegmentCase& c : cases) {
    SCOPED_TRACE(c.what);
    // No expected coordinate is -1, so an output the function failed to write shows up as a
    // mismatch.
    V3 hit{-1, -1, -1}, slide{-1, -1, -1};
    EXPECT_EQ(segment_box_hit(c.from.data(), c.to.data(), CUBE, hit.data(), slide.data()), c.result);
    if (c.result == 0) continue;
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(hit[k], c.hit[k]) << k;
      EXPECT_FLOAT_EQ(slide[k], c.slide[k]) << k;
    }
  }
}

TEST(BoxesTest, SegmentAgainstBoxOnXAndYOnly) {
  // Here z only rules out segments with both ends above or both below the box. In the "whatever
  // the height" case the start is below the box and still counts as inside, and the slide takes z
  // straight from the end, 5, although that move goes inward.
  const SegmentCase cases[] = {
      {"both ends below: nothing", {-5, 5, -1}, {5, 5, -2}, 0, {}, {}},
      {"both ends above: nothing", {-5, 5, 11}, {5, 5, 12}, 0, {}, {}},
      {"a steep crossing: its height is not compared", {-5, 5, 20}, {5, 5, -20}, 1, {0, 5, 0}, {0, 5, -20}},
      {"inside in x and y, whatever the height", {5, 5, -5}, {6, 5, 5}, 2, {5, 5, -5}, {6, 5, 5}},
      {"passes beside", {-5, 15, 5}, {5, 15, 5}, 0, {}, {}},
  };
  for (const SegmentCase& c : cases) {
    SCOPED_TRACE(c.what);
    V3 hit{-1, -1, -1}, slide{-1, -1, -1};
    EXPECT_EQ(segment_box_hit_alt(c.from.data(), c.to.data(), CUBE, hit.data(), slide.data()), c.result);
    if (c.result == 0) continue;
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(hit[k], c.hit[k]) << k;
      EXPECT_FLOAT_EQ(slide[k], c.slide[k]) << k;
    }
  }
}

TEST(BoxesTest, OverlapsIncludeTheirBounds) {
  struct Case {
    const char* what;
    std::array<f32, 6> other;
    bool overlaps;
  };
  const Case cases[] = {
      {"inside", {2, 2, 2, 3, 3, 3}, true},
      {"touching a face", {10, 0, 0, 12, 10, 10}, true},
      {"a point on a corner", {10, 10, 10, 10, 10, 10}, true},
      {"apart in z only", {0, 0, 10.5f, 10, 10, 11}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(boxes_overlap(CUBE, c.other.data()), c.overlaps);
    // Swapping the arguments must not change the answer.
    EXPECT_EQ(boxes_overlap(c.other.data(), CUBE), c.overlaps);
  }

  // The segment spans y 11 to 12, above the box's top at 10. A y margin of 1 makes the two just
  // touch at 11, which counts because bounds are included; so does ending at y 10 with no margin.
  const V3 a{-5, 12, 5}, b{5, 11, 5};
  EXPECT_FALSE(segment_bounds_overlap(a.data(), b.data(), CUBE));
  const f32 margin[3] = {0, 1, 0};
  EXPECT_TRUE(segment_bounds_overlap_margin(a.data(), b.data(), CUBE, margin));
  const V3 c{5, 10, 5};
  EXPECT_TRUE(segment_bounds_overlap(a.data(), c.data(), CUBE));
}

TEST(BoxesTest, ScalingAndBoundsOfPoints) {
  f32 box[6] = {0, 0, 0, 10, 4, 2};
  // The box shrinks about its own centre, not the origin: the centre (5, 2, 1) stays and the half
  // sizes (5, 2, 1) become (2.5, 1, 0.5).
  box_scale(0.5f, box);
  const f32 scaled[6] = {2.5f, 1, 0.5f, 7.5f, 3, 1.5f};
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(box[k], scaled[k]) << k;

  const f32 points[3][3] = {{1, 5, -1}, {-2, 0, 3}, {4, 2, 0}};
  f32 out[6] = {9, 9, 9, 9, 9, 9};
  points_bounds(out, points, 0);
  for (f32 v : out) EXPECT_EQ(v, 9.0f) << "no points write nothing";
  // The 9s left in the output exceed every point, so a maximum of 4, 5, 3 shows that the old
  // contents are overwritten and not merged.
  points_bounds(out, points, 3);
  const f32 bounds[6] = {-2, 0, -1, 4, 5, 3};
  for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(out[k], bounds[k]) << k;
}

TEST(BoxesTest, APartsWorldBoxHoldsTheRoomSweptSinceItsLastPose) {
  ModelPart part{};
  const f32 local[6] = {-1, -1, 0, 1, 1, 2};
  std::copy(local, local + 6, part.bounds);
  // A pose without rotation; the fourth number of the first row moves the part along x.
  const auto at = [](f32 x) { return Matrix34{{1, 0, 0, x, 0, 1, 0, 0, 0, 0, 1, 0}}; };

  // An inside-out box, minimum above maximum, is the empty start: the first bounds merged into it
  // replace every value.
  f32 out[6] = {1e29f, 1e29f, 1e29f, -1e29f, -1e29f, -1e29f};
  box_transform_bounds(out, part, at(10));
  EXPECT_FLOAT_EQ(out[0], 9.0f) << "a part never posed does not reach back to the origin";
  EXPECT_FLOAT_EQ(out[3], 11.0f);

  f32 moved[6] = {1e29f, 1e29f, 1e29f, -1e29f, -1e29f, -1e29f};
  // The part remembers its last pose between calls, so the order matters: the new span 19 to 21 is
  // joined with the earlier 9 to 11, giving 9 to 21. A fast part therefore leaves no gap between
  // two poses.
  box_transform_bounds(moved, part, at(20));
  EXPECT_FLOAT_EQ(moved[0], 9.0f) << "the previous pose is kept in";
  EXPECT_FLOAT_EQ(moved[3], 21.0f);
  // Only the newest pose is stored in the part; storing the joined box would make it grow with
  // every call.
  EXPECT_FLOAT_EQ(part.bounds_min[0], 19.0f) << "the part's own box is the new pose";
  EXPECT_FLOAT_EQ(part.bounds_max[0], 21.0f);
  EXPECT_FLOAT_EQ(moved[5], 2.0f);
}

}  // namespace
