// Hand-built arena geometry for the collision and ray tests: planes chained
// front to front (a convex room when every normal points inside), each with
// its faces in its front or back range.
#pragma once

#include <array>
#include <vector>

#include "level/traverse/arena_block.h"

class TestGeometry {
 public:
  // A node on the plane n . p + d = 0 with the given triangles (corner
  // triples) in its front range, or in its back range with `back`.
  void plane(std::array<f32, 3> n, f32 d, std::vector<std::array<Vec3, 3>> triangles, bool back = false,
             u32 flags = 0) {
    BspNode node{};
    node.a = n[0], node.b = n[1], node.c = n[2], node.d = d;
    node.back = node.front = -1;
    const i16 first = i16(faces_.size());
    for (const auto& t : triangles) {
      Face f{};
      for (int k = 0; k < 3; ++k) {
        f.vertex[k] = u16(vertices_.size());
        vertices_.push_back(t[size_t(k)]);
      }
      f.flags = flags;
      faces_.push_back(f);
    }
    const u16 count = u16(triangles.size());
    if (back) node.back_face_first = first, node.back_face_count = count;
    else node.front_face_first = first, node.front_face_count = count;
    if (!nodes_.empty()) nodes_.back().front = i16(nodes_.size());
    nodes_.push_back(node);
  }
  // Two triangles of the rectangle a, b, c, d.
  static std::vector<std::array<Vec3, 3>> quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) { return {{a, b, c}, {a, c, d}}; }

  const ArenaBlock& block() {
    g_.node_count = i32(nodes_.size());
    g_.face_count = i32(faces_.size());
    g_.vertex_count = i32(vertices_.size());
    g_.nodes = nodes_.data();
    g_.faces = faces_.data();
    g_.vertices = vertices_.data();
    return g_;
  }
  std::vector<BspNode> nodes_;
  std::vector<Face> faces_;
  std::vector<Vec3> vertices_;

 private:
  ArenaBlock g_{};
};

// A room 0..10 x 0..10 x 0..5: floor (node 0), east wall x = 10 (node 1),
// north wall y = 10 (node 2), a ceiling (node 3), every normal pointing in.
inline TestGeometry box_room() {
  TestGeometry g;
  g.plane({0, 0, 1}, 0, TestGeometry::quad({0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}));
  g.plane({-1, 0, 0}, 10, TestGeometry::quad({10, 0, 0}, {10, 10, 0}, {10, 10, 5}, {10, 0, 5}));
  g.plane({0, -1, 0}, 10, TestGeometry::quad({0, 10, 0}, {0, 10, 5}, {10, 10, 5}, {10, 10, 0}));
  g.plane({0, 0, -1}, 5, TestGeometry::quad({0, 0, 5}, {0, 10, 5}, {10, 10, 5}, {10, 0, 5}));
  return g;
}
