// Swept boxes and rays against hand-built geometry: hits, slides, misses,
// grazing paths, faces that are not solid and degenerate faces.
#include "level/traverse/collision.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/traverse/geometry_fixture.h"

namespace {

// Sweeps boxes and casts rays through hand-built planes and compares the face, node, end point and
// callbacks with values worked out by hand. Tables of cases drive most tests, and each case in the
// room builds a room of its own, so flags changed for one do not reach the next. Faces are named
// by index: in the room every node holds two, so face / 2 is the node. The sweep callback writes
// to one shared list, which has to be cleared before each sweep that is checked.
struct Report {
  const BspNode* node;
  const Face* face;
  // 1 when the move ended at this contact, 0 when the box slid on from it.
  i32 stopped;
};
// Kept at namespace scope because the callback receives no context argument through which it could
// reach a local list.
std::vector<Report> reports;
void record(const BspNode* node, const Face* face, i32 stopped) { reports.push_back({node, face, stopped}); }

struct SweepCase {
  const char* what;
  std::array<f32, 3> start, end, extents;
  // The two cases along the wall differ only here: with 2 the box slides on to y = 8, with 0 it
  // stays at the contact, a quarter of the way along, at y = 1 + 7 / 4 = 2.75.
  i32 passes;
  u32 wall_flags;  // of the east wall's faces
  // A box can touch both triangles of a quad: at y = 3, z = 2 it lies across the wall's diagonal z
  // = y / 2, and face 2, the first in the node's range, is expected. A contact the box slid along
  // still counts as -1.
  i32 face;        // index of the face returned, -1 none
  std::array<f32, 3> result;
  std::vector<std::pair<i32, i32>> reports;  // (face, stopped) of each callback
};

TEST(CollideSweep, MovesBoxesThroughTheRoom) {
  const std::array<f32, 3> half{0.5f, 0.5f, 0.5f};
  const SweepCase cases[] = {
      {"touching nothing", {5, 5, 2}, {6, 6, 2.5f}, half, 2, 0, -1, {6, 6, 2.5f}, {}},
      {"straight into the wall stops at the contact", {5, 3, 2}, {12, 3, 2}, half, 2, 0, 2, {9.5f, 3, 2}, {{2, 1}}},
      {"along the wall slides, held off it", {9, 1, 2}, {11, 8, 2}, half, 2, 0, -1, {9.49f, 8, 2}, {{2, 0}}},
      {"along the wall without passes left stops", {9, 1, 2}, {11, 8, 2}, half, 0, 0, 2, {9.5f, 2.75f, 2}, {{2, 1}}},
      {"through a wall that is not solid", {5, 3, 2}, {12, 3, 2}, half, 2, FACE_NOT_SOLID, -1, {12, 3, 2}, {}},
      {"grazing the wall at the box's reach", {9.5f, 1, 2}, {9.5f, 8, 2}, half, 2, 0, -1, {9.5f, 8, 2}, {}},
      {"falling onto the middle of a large floor triangle",
       {3, 7, 3},
       {3, 7, -3},
       {0.5f, 0.5f, 1},
       2,
       0,
       1,
       {3, 7, 1},
       {{1, 1}}},
      {"landing at a shallow angle slides over the floor", {2, 2, 3}, {8, 3, 0}, half, 2, 0, -1, {8, 3, 0.51f}, {{0, 0}}},
  };
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestGeometry g = box_room();
    // Both triangles need the flag: the box touches both, so one left solid would still stop it.
    g.faces_[2].flags = g.faces_[3].flags = c.wall_flags;
    // The block holds raw pointers into the fixture's vectors, so block() has to be called again
    // after any further plane().
    const ArenaBlock& block = g.block();
    reports.clear();
    f32 result[3] = {-1, -1, -1};
    // Starts at the ceiling, which no case hits, so a sweep that leaves the pointer unwritten
    // fails both branches below.
    const BspNode* node = &g.nodes_[3];
    const Face* face = collide_sweep(c.start.data(), c.end.data(), c.extents.data(), result, c.passes, block, 0.25f,
                                     &node, record);
    if (c.face < 0) {
      EXPECT_EQ(face, nullptr);
      EXPECT_EQ(node, nullptr);
    } else {
      ASSERT_NE(face, nullptr);
      EXPECT_EQ(face - g.faces_.data(), c.face);
      // Each node holds two faces.
      EXPECT_EQ(node, &g.nodes_[size_t(c.face / 2)]);
      EXPECT_EQ(collide_last_node(), node);
    }
    // A slide is held 0.01 off the face (9.49 against 9.5), far more than this tolerance, so the
    // two outcomes cannot be confused.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(result[i], c.result[size_t(i)], 1e-5f) << i;
    // Must abort on a mismatch, since the loop indexes both lists by the same k.
    ASSERT_EQ(reports.size(), c.reports.size());
    for (size_t k = 0; k < reports.size(); ++k) {
      EXPECT_EQ(reports[k].face - g.faces_.data(), c.reports[k].first);
      EXPECT_EQ(reports[k].node, &g.nodes_[size_t(c.reports[k].first / 2)]);
      EXPECT_EQ(reports[k].stopped, c.reports[k].second);
    }
  }
}

TEST(CollideSweep, ACallbackMayStartASweepOfItsOwn) {
  // The lambda captures nothing, so the geometry and the inner result have to be static for it to
  // reach them.
  static TestGeometry g = box_room();
  static f32 inner[3];
  const ArenaBlock& block = g.block();
  auto nested = [](const BspNode*, const Face*, i32) {
    const f32 s[3] = {5, 3, 2}, e[3] = {12, 3, 2}, half[3] = {0.5f, 0.5f, 0.5f};
    // No callback is passed here, which keeps the nested sweep from starting another one at its
    // own contact.
    collide_sweep(s, e, half, inner, 2, g.block(), 0.25f, nullptr, nullptr);
  };
  const f32 start[3] = {9, 1, 2}, end[3] = {11, 8, 2}, half[3] = {0.5f, 0.5f, 0.5f};
  f32 result[3];
  // Same path and result as the sliding case above: working state overwritten by the inner sweep
  // would show up here.
  EXPECT_EQ(collide_sweep(start, end, half, result, 2, block, 0.25f, nullptr, nested), nullptr);
  EXPECT_NEAR(result[0], 9.49f, 1e-5f);
  EXPECT_NEAR(result[1], 8.0f, 1e-5f);
  // Statics start at zero, so 9.5 also proves that the callback ran.
  EXPECT_EQ(inner[0], 9.5f);
}

TEST(CollideSweep, DegenerateFacesAndUnloadedGeometryGiveNoHit) {
  TestGeometry g;
  const Vec3 p{10, 30, 2};
  using Tri = std::array<Vec3, 3>;
  // The point lies at y = 30 and the line runs from y = 0 to 6, both on the plane x = 10. The
  // first sweep, at y = 20 with a reach of 0.5, crosses that plane between them.
  g.plane({-1, 0, 0}, 10, {Tri{p, p, p}, Tri{Vec3{10, 0, 2}, Vec3{10, 6, 2}, Vec3{10, 1, 2}}});  // a point, a line
  g.plane({0, 0, 0}, 1, {Tri{Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 1, 0}}});  // a plane without a normal
  const f32 start[3] = {5, 20, 2}, end[3] = {12, 20, 2}, half[3] = {0.5f, 0.5f, 0.5f};
  f32 result[3];
  EXPECT_EQ(collide_sweep(start, end, half, result, 2, g.block(), 0.25f, nullptr, nullptr), nullptr);
  EXPECT_EQ(result[0], 12.0f);
  // The line lies across the box's path: it is met.
  const f32 across[3] = {5, 3, 2}, across_end[3] = {12, 3, 2};
  // The box covers y = 2.5 to 3.5 while the line's corners are at 0, 1 and 6, so the contact is
  // with an edge and not with a corner.
  EXPECT_EQ(collide_sweep(across, across_end, half, result, 2, g.block(), 0.25f, nullptr, nullptr), &g.faces_[1]);

  // Preset to a real node to show that a sweep without geometry still clears it.
  const BspNode* node = &g.nodes_[0];
  EXPECT_EQ(collide_sweep(start, end, half, result, 2, ArenaBlock{}, 0.25f, &node, nullptr), nullptr);
  EXPECT_EQ(node, nullptr);
}

struct RayCase {
  const char* what;
  // Selects ray_query_point, which passes over walls and ceilings, instead of ray_query.
  bool floor_probe;
  std::array<f32, 3> a, b;
  u32 wall_flags;
  i32 face;  // -1 none
  std::array<f32, 3> hit;
};

TEST(RayQuery, FindsTheFirstFaceASegmentCrosses) {
  const RayCase cases[] = {
      {"down onto the floor", false, {3, 7, 2}, {3, 7, -1}, 0, 1, {3, 7, 0}},
      {"ending on the floor's plane", false, {3, 7, 2}, {3, 7, 0}, 0, -1, {}},
      {"out through the wall", false, {5, 3, 2}, {12, 3, 2}, 0, 3, {10, 3, 2}},
      {"in through the wall's back", false, {12, 3, 2}, {5, 3, 2}, 0, 3, {10, 3, 2}},
      {"through a wall that is not solid", false, {5, 3, 2}, {12, 3, 2}, FACE_NOT_SOLID, -1, {}},
      {"across the plane outside its faces", false, {15, 5, 1}, {15, 5, -1}, 0, -1, {}},
      {"up into the ceiling", false, {3, 6, 4}, {3, 6, 6}, 0, 6, {3, 6, 5}},
      {"probe: walls are not floors", true, {5, 3, 2}, {12, 3, 2}, 0, -1, {}},
      {"probe: a ceiling does not face down", true, {3, 6, 4}, {3, 6, 6}, 0, -1, {}},
      {"probe: down onto the floor", true, {3, 7, 2}, {3, 7, -1}, 0, 1, {3, 7, 0}},
  };
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestGeometry g = box_room();
    g.faces_[2].flags = g.faces_[3].flags = c.wall_flags;
    // No expected hit has this value, so finding it after a miss shows that the output was left
    // alone.
    f32 hit[3] = {-7, -7, -7};
    const BspNode* node = c.floor_probe ? ray_query_point(c.a.data(), c.b.data(), g.block(), hit)
                                        : ray_query(c.a.data(), c.b.data(), g.block(), hit);
    if (c.face < 0) {
      EXPECT_EQ(node, nullptr);
      EXPECT_EQ(hit[0], -7.0f);
      continue;
    }
    ASSERT_EQ(node, &g.nodes_[size_t(c.face / 2)]);
    // ray_hit_face takes no argument and answers for the latest query, so it is read before
    // another one runs.
    EXPECT_EQ(ray_hit_face(), &g.faces_[size_t(c.face)]);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(hit[i], c.hit[size_t(i)], 1e-5f);
  }
  f32 hit[3];
  const f32 a[3] = {3, 7, 2}, b[3] = {3, 7, -1};
  EXPECT_EQ(ray_query(a, b, ArenaBlock{}, hit), nullptr);
}

TEST(PointInTriangle, TestsInThePlaneTheNormalIsLeastAlong) {
  struct Case {
    const char* what;
    std::array<f32, 3> p, n, a, b, c;
    // In the floor cases the long edge is x + y = 4: (1, 1) gives 2 and is inside, (3, 3) gives 6
    // and is outside.
    i32 inside;
  };
  const Case cases[] = {
      {"floor, inside whatever the height", {1, 1, 7}, {0, 0, 1}, {0, 0, 0}, {4, 0, 0}, {0, 4, 0}, 1},
      {"floor, beyond the long edge", {3, 3, 0}, {0, 0, 1}, {0, 0, 0}, {4, 0, 0}, {0, 4, 0}, 0},
      {"wall along x works in y and z", {5, 1, 1}, {1, 0, 0}, {0, 0, 0}, {0, 4, 0}, {0, 0, 4}, 1},
      {"wall along x, outside", {0, 3, 3}, {-1, 0, 0}, {0, 0, 0}, {0, 4, 0}, {0, 0, 4}, 0},
      {"wall along y works in x and z", {1, 9, 1}, {0, 1, 0}, {0, 0, 0}, {4, 0, 0}, {0, 0, 4}, 1},
      {"tilted, x above y but not above z: x and y", {1, 1, 9}, {0.5f, 0.2f, 0.8f}, {0, 0, 0}, {4, 0, 0}, {0, 4, 0},
       1},
      {"either winding", {1, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 4, 0}, {4, 0, 0}, 1},
      {"a triangle of one point", {1, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The coordinate along the normal's largest component is ignored, so a result of 1 says
    // nothing about the point's distance from the triangle's plane.
    EXPECT_EQ(point_in_triangle(c.p.data(), c.n.data(), c.a.data(), c.b.data(), c.c.data()), c.inside);
  }
}

}  // namespace
