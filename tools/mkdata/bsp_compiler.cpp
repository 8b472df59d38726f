/*
 * Turns convex polygons into a BSP tree whose nodes hold fan triangles over a shared vertex list.
 * compile_bsp checks and filters the input, then hands it to a Builder that writes straight into
 * the caller's geometry and error string. At each node the builder picks one polygon's plane,
 * stores the polygons lying in it, and recurses into those in front and behind, cutting the ones
 * that cross. The error string doubles as the stop flag: once it is set, further recursion returns
 * at once and the geometry is left partly filled.
 */
#include "mkdata/bsp_compiler.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

namespace mkdata {

namespace {

// Distances within this of a plane count as in it.
constexpr f64 ON_PLANE = 1e-4;
// Pieces smaller than this (twice the area) are dropped after a cut.
constexpr f64 SLIVER = 1e-8;
constexpr size_t INDEX_LIMIT = 32767;  // nodes and face starts are 16-bit signed
constexpr size_t VERTEX_LIMIT = 65536;

// The normal (a, b, c) has unit length, so at() gives a signed distance that can be compared with
// ON_PLANE directly.
struct Plane {
  f64 a, b, c, d;
  f64 at(const Point3& p) const { return a * p.x + b * p.y + c * p.z + d; }
};

f64 dot(const Point3& p, const Point3& q) { return p.x * q.x + p.y * q.y + p.z * q.z; }

Point3 area_normal(const ArenaPolygon& p) { return polygon_normal(p.corners); }

// Needs a polygon of non-zero area, since it divides by the normal's length; compile_bsp and the
// split step drop the others first. The plane passes through the mean of the corners, so rounding
// in a single corner does not shift it fully.
Plane plane_of(const ArenaPolygon& p) {
  Point3 n = area_normal(p);
  const f64 length = std::sqrt(dot(n, n));
  n = {n.x / length, n.y / length, n.z / length};
  Point3 centre{0, 0, 0};
  for (const Point3& c : p.corners) centre = {centre.x + c.x, centre.y + c.y, centre.z + c.z};
  const f64 k = 1.0 / f64(p.corners.size());
  return {n.x, n.y, n.z, -dot(n, {centre.x * k, centre.y * k, centre.z * k})};
}

enum class Side { front, back, on, spanning };

// Corners within the tolerance set neither flag, so a polygon that merely touches the plane is not
// cut: corner distances 0, 0 and 2 give front.
Side classify(const ArenaPolygon& p, const Plane& plane) {
  bool front = false, back = false;
  for (const Point3& c : p.corners) {
    const f64 d = plane.at(c);
    front |= d > ON_PLANE;
    back |= d < -ON_PLANE;
  }
  if (front && back) return Side::spanning;
  if (front) return Side::front;
  if (back) return Side::back;
  return Side::on;
}

bool worth_keeping(const ArenaPolygon& p) {
  if (p.corners.size() < 3) return false;
  const Point3 n = area_normal(p);
  // Both sides are squared, which saves a square root.
  return dot(n, n) > SLIVER * SLIVER;
}

// Cuts a polygon at the plane: the part on the positive side and the part
// on the negative side; corners in the plane belong to both.
void split(const ArenaPolygon& p, const Plane& plane, ArenaPolygon& front, ArenaPolygon& back) {
  // Clears the outputs before reading p, so p must not be the same object as front or back.
  front = back = ArenaPolygon{{}, {}, p.code, p.flags};
  const size_t n = p.corners.size();
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    const Point3 &s = p.corners[i], &e = p.corners[j];
    const f64 ds = plane.at(s), de = plane.at(e);
    if (ds >= -ON_PLANE) front.corners.push_back(s), front.uv.push_back(p.uv[i]);
    if (ds <= ON_PLANE) back.corners.push_back(s), back.uv.push_back(p.uv[i]);
    // An edge is cut when its ends lie strictly beyond the tolerance on opposite sides. An end in
    // the plane has already gone to both parts, and cutting there too would double it.
    if ((ds > ON_PLANE && de < -ON_PLANE) || (ds < -ON_PLANE && de > ON_PLANE)) {
      // With ds = 3 and de = -1, t is 3/4 of the way from s to e. The signs differ, so the divisor
      // cannot be zero.
      const f64 t = ds / (ds - de);
      const Point3 m{s.x + (e.x - s.x) * t, s.y + (e.y - s.y) * t, s.z + (e.z - s.z) * t};
      const std::array<f64, 2> uv{p.uv[i][0] + (p.uv[j][0] - p.uv[i][0]) * t,
                                  p.uv[i][1] + (p.uv[j][1] - p.uv[i][1]) * t};
      front.corners.push_back(m), front.uv.push_back(uv);
      back.corners.push_back(m), back.uv.push_back(uv);
    }
  }
}

struct Builder {
  ArenaGeometry& out;
  std::string& error;
  // Keyed by the coordinates after rounding to f32, so corners that become equal in the output
  // share one vertex.
  std::map<std::tuple<f32, f32, f32>, u16> vertex_index;

  u16 vertex(const Point3& p) {
    const std::tuple<f32, f32, f32> key{f32(p.x), f32(p.y), f32(p.z)};
    auto it = vertex_index.find(key);
    if (it != vertex_index.end()) return it->second;
    if (out.vertices.size() >= VERTEX_LIMIT) {
      error = "too many vertices";
      // A placeholder index; the error already makes the compile fail.
      return 0;
    }
    const u16 i = u16(out.vertices.size());
    out.vertices.push_back({f32(p.x), f32(p.y), f32(p.z)});
    vertex_index.emplace(key, i);
    return i;
  }

  // The polygons as a fan of triangles, each turned so that it faces the
  // viewer when its screen corners run clockwise, as model faces do.
  void add_faces(const std::vector<ArenaPolygon>& polygons, u16& count, i16& first) {
    // Clamped so that the cast cannot wrap; the check after the loop reports a start beyond the
    // limit.
    first = i16(std::min(out.faces.size(), INDEX_LIMIT));
    const size_t start = out.faces.size();
    for (const ArenaPolygon& p : polygons)
      for (size_t i = 1; i + 1 < p.corners.size(); ++i) {
        BlockFace f;
        // Swapping the last two corners reverses the winding: a quad gives 0, 2, 1 and 0, 3, 2.
        const size_t corner[3] = {0, i + 1, i};
        for (int k = 0; k < 3; ++k) {
          f.vertex[k] = vertex(p.corners[corner[k]]);
          f.uv[2 * k] = f32(p.uv[corner[k]][0]);
          f.uv[2 * k + 1] = f32(p.uv[corner[k]][1]);
        }
        f.code = p.code;
        f.flags = p.flags;
        out.faces.push_back(f);
      }
    if (out.faces.size() - start > 65535 || start > INDEX_LIMIT) error = "too many faces";
    count = u16(out.faces.size() - start);
    if (count == 0) first = 0;
  }

  // The plane that cuts fewest polygons, then splits the rest most evenly.
  size_t choose_splitter(const std::vector<ArenaPolygon>& polygons) {
    size_t best = 0;
    long best_score = -1;
    for (size_t i = 0; i < polygons.size(); ++i) {
      const Plane plane = plane_of(polygons[i]);
      long front = 0, back = 0, cuts = 0;
      for (const ArenaPolygon& p : polygons) {
        switch (classify(p, plane)) {
          case Side::front: ++front; break;
          case Side::back: ++back; break;
          case Side::spanning: ++cuts; break;
          case Side::on: break;
        }
      }
      // One cut weighs as much as an imbalance of eight: 1 cut with 5 against 3 scores 10 and
      // loses to no cuts with 9 against 0, which scores 9.
      const long score = cuts * 8 + std::labs(front - back);
      // The strict comparison keeps the earliest polygon on a tie, so the same input order gives
      // the same tree.
      if (best_score < 0 || score < best_score) best = i, best_score = score;
    }
    return best;
  }

  // Returns the new node's index, or -1 for no child. A flat splitter polygon lies in its own
  // plane and stays at the node, which is what makes the recursion end.
  i16 build(const std::vector<ArenaPolygon>& polygons) {
    if (polygons.empty() || !error.empty()) return -1;
    if (out.nodes.size() >= INDEX_LIMIT) {
      error = "too many nodes";
      return -1;
    }
    const Plane plane = plane_of(polygons[choose_splitter(polygons)]);
    const size_t at = out.nodes.size();
    // The slot is taken before the children are built; this gives the preorder numbering.
    out.nodes.push_back({});
    std::vector<ArenaPolygon> front, back, facing_front, facing_back;
    const Point3 normal{plane.a, plane.b, plane.c};
    for (const ArenaPolygon& p : polygons) {
      switch (classify(p, plane)) {
        case Side::front: front.push_back(p); break;
        case Side::back: back.push_back(p); break;
        case Side::on: (dot(area_normal(p), normal) > 0 ? facing_front : facing_back).push_back(p); break;
        case Side::spanning: {
          ArenaPolygon f, b;
          split(p, plane, f, b);
          if (worth_keeping(f)) front.push_back(f);
          if (worth_keeping(b)) back.push_back(b);
          break;
        }
      }
    }
    BlockNode node;
    node.a = f32(plane.a), node.b = f32(plane.b), node.c = f32(plane.c), node.d = f32(plane.d);
    add_faces(facing_front, node.front_count, node.front_first);
    add_faces(facing_back, node.back_count, node.back_first);
    out.nodes[at] = node;
    const i16 front_child = build(front);
    const i16 back_child = build(back);
    // Looked up by index again because the recursive calls grow the vector and may move its
    // elements.
    out.nodes[at].front = front_child;
    out.nodes[at].back = back_child;
    return i16(at);
  }
};

}  // namespace

// Sums one term per edge, the modulo closing the loop. A unit square at z = 0, counter-clockwise
// from the origin, gives (0, 0, 2).
Point3 polygon_normal(const std::vector<Point3>& corners) {
  Point3 n{0, 0, 0};
  for (size_t i = 0; i < corners.size(); ++i) {
    const Point3& s = corners[i];
    const Point3& t = corners[(i + 1) % corners.size()];
    n.x += (s.y - t.y) * (s.z + t.z);
    n.y += (s.z - t.z) * (s.x + t.x);
    n.z += (s.x - t.x) * (s.y + t.y);
  }
  return n;
}

bool compile_bsp(const std::vector<ArenaPolygon>& polygons, const std::vector<std::string>& material_names,
                 ArenaGeometry& out, std::string& error) {
  out = ArenaGeometry{};
  out.material_names = material_names;
  error.clear();
  std::vector<ArenaPolygon> kept;
  for (const ArenaPolygon& p : polygons) {
    if (p.uv.size() != p.corners.size()) {
      error = "a polygon without a texture coordinate for each corner";
      return false;
    }
    // Negative codes pass, as they do not index the names.
    if (p.code >= i16(material_names.size())) {
      error = "a material code beyond the material names";
      return false;
    }
    if (worth_keeping(p)) kept.push_back(p);
  }
  Builder b{out, error, {}};
  // With nothing kept no node is made, and the compile still succeeds.
  b.build(kept);
  return error.empty();
}

}  // namespace mkdata
