// Ray queries: the walk visits the subtree on the segment's start side
// first, so the first face found is the nearest one the segment crosses.
#include <array>
#include <cmath>

#include "level/traverse/collision.h"

namespace {

enum RayMode { RAY_NORMAL = 0, RAY_FLOOR = 1 };
constexpr f32 FLOOR_PLANE = 0.5f;  // floor probes test planes with |c| at least this

struct Ray {
  const ArenaBlock* g;
  f32 a[3], b[3];
  RayMode mode;
  f32 hit[3];
};

// Where the segment crosses the node's plane (its end when parallel).
void plane_segment_point(const BspNode& n, const f32 a[3], const f32 b[3], f32 out[3]) {
  const f32 da = node_distance(n, a);
  const f32 denom = n.a * (b[0] - a[0]) + n.b * (b[1] - a[1]) + n.c * (b[2] - a[2]);
  const f32 t = denom != 0 ? -da / denom : 1.0f;
  for (int i = 0; i < 3; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
}

// The first solid face of the run whose triangle holds the point.
const Face* ray_face_test(const Ray& r, const BspNode& n, i32 first, u32 count) {
  const f32 normal[3] = {n.a, n.b, n.c};
  for (u32 k = 0; k < count; ++k) {
    const Face& f = r.g->faces[first + i32(k)];
    if (f.flags & FACE_NOT_SOLID) continue;
    const Vec3& va = r.g->vertices[f.vertex[0]];
    const Vec3& vb = r.g->vertices[f.vertex[1]];
    const Vec3& vc = r.g->vertices[f.vertex[2]];
    const f32 a[3] = {va.x, va.y, va.z}, b[3] = {vb.x, vb.y, vb.z}, c[3] = {vc.x, vc.y, vc.z};
    if (point_in_triangle(r.hit, normal, a, b, c)) return &f;
  }
  return nullptr;
}

// The faces of a node the segment strictly crosses.
const Face* ray_node_faces(Ray& r, const BspNode& n) {
  if (r.mode == RAY_FLOOR) {
    if (std::fabs(n.c) < FLOOR_PLANE) return nullptr;
    plane_segment_point(n, r.a, r.b, r.hit);
    return n.c < FLOOR_PLANE ? ray_face_test(r, n, n.back_face_first, n.back_face_count)
                             : ray_face_test(r, n, n.front_face_first, n.front_face_count);
  }
  plane_segment_point(n, r.a, r.b, r.hit);
  const Face* f = ray_face_test(r, n, n.front_face_first, n.front_face_count);
  return f ? f : ray_face_test(r, n, n.back_face_first, n.back_face_count);
}

struct Frame {
  i32 node;
  u8 stage;  // 0 new, 1 the start side walked
};

std::array<Frame, BSP_DEPTH_MAX> walk_stack;

const BspNode* ray_walk(Ray& r) {
  const BspNode* nodes = r.g->nodes;
  i32 top = 0;
  walk_stack[0] = {0, 0};
  while (top >= 0) {
    Frame& f = walk_stack[size_t(top)];
    const BspNode& n = nodes[f.node];
    const f32 da = node_distance(n, r.a);
    const i32 near = da >= 0 ? n.front : n.back;
    if (f.stage == 0) {
      f.stage = 1;
      if (near >= 0) {
        walk_stack[size_t(++top)] = {near, 0};
        continue;
      }
    }
    const f32 db = node_distance(n, r.b);
    if (da * db < 0) {
      if (const Face* face = ray_node_faces(r, n)) {
        collision.ray_face = face;
        collision.ray_node = &n;
        return &n;
      }
    }
    // The end's side, when it is not the side already walked.
    const i32 far = db >= 0 ? n.front : n.back;
    if ((da >= 0) != (db >= 0) && far >= 0) f = {far, 0};
    else --top;
  }
  return nullptr;
}

const BspNode* ray(const f32 a[3], const f32 b[3], const ArenaBlock& geometry, f32 hit[3], RayMode mode) {
  if (!geometry.nodes || !geometry.vertices || geometry.node_count <= 0) return nullptr;
  Ray r{};
  r.g = &geometry;
  r.mode = mode;
  for (int i = 0; i < 3; ++i) r.a[i] = a[i], r.b[i] = b[i];
  const BspNode* node = ray_walk(r);
  if (node)
    for (int i = 0; i < 3; ++i) hit[i] = r.hit[i];
  return node;
}

}  // namespace

const BspNode* ray_query(const f32 a[3], const f32 b[3], const ArenaBlock& geometry, f32 hit[3]) {
  return ray(a, b, geometry, hit, RAY_NORMAL);
}

const BspNode* ray_query_point(const f32 a[3], const f32 b[3], const ArenaBlock& geometry, f32 hit[3]) {
  return ray(a, b, geometry, hit, RAY_FLOOR);
}

const Face* ray_hit_face() { return collision.ray_face; }

i32 point_in_triangle(const f32 p[3], const f32 normal[3], const f32 a[3], const f32 b[3], const f32 c[3]) {
  const f32 nx = std::fabs(normal[0]), ny = std::fabs(normal[1]), nz = std::fabs(normal[2]);
  int i, j;  // the two axes kept
  if (nx <= ny) {
    i = 0, j = ny <= nz ? 1 : 2;
  } else if (nx > nz) {
    i = 1, j = 2;
  } else {
    i = 0, j = 1;
  }
  const f32 u[3] = {a[i] - p[i], b[i] - p[i], c[i] - p[i]};
  const f32 v[3] = {a[j] - p[j], b[j] - p[j], c[j] - p[j]};
  // Crossings of the ray from p along +u.
  int crossings = 0;
  for (int k = 0; k < 3; ++k) {
    const int l = (k + 1) % 3;
    const bool above_k = v[k] >= 0, above_l = v[l] >= 0;
    if (above_k == above_l) continue;
    const bool right_k = u[k] >= 0, right_l = u[l] >= 0;
    if (right_k && right_l) ++crossings;
    else if ((right_k || right_l) && u[k] - v[k] * (u[l] - u[k]) / (v[l] - v[k]) > 0) ++crossings;
  }
  return crossings & 1;
}
