// The swept box: every pass walks the tree from the root, visiting the
// subtrees the box's path reaches on its start side, then testing the
// node's faces that face the start at the point where the box touches the
// plane, then going on into the far side.
#include <array>
#include <cmath>

#include "level/traverse/collision.h"

CollisionState collision{};

namespace {

constexpr f32 NO_HIT = 5000.0f;  // nearest hit parameter of a pass before any hit
constexpr f32 HIT_LIMIT = 100.0f;
constexpr f32 PUSH_OUT = 0.01f;  // slid ends stay this far beyond the box's reach
constexpr f32 STEEP = 0.75f;     // planes with |c| below this slide only horizontally
constexpr f32 PROJECTED = 0.1f;  // the overlap is tested in the planes of axes the normal is along

struct Sweep {
  const ArenaBlock* g;
  f32 start[3], end[3];
  f32 delta[3], first_delta[3];
  f32 slide_limit;
  f32 margin;
  f32 E[3];
  f32 nearest;
  i32 hit;  // the pass slides
  i32 slide_allowed;
  f32 contact[3], slid_end[3];
  const BspNode* node;
  const Face* face;
};

// Moves p along the normal to distance r on its own side when it lies
// nearer than r; the xy form moves only x and y.
void push_out_of_plane(f32 p[3], const BspNode& n, f32 r, bool xy_only) {
  const f32 d = node_distance(n, p);
  if (d < -r || d > r) return;
  const f32 s = (d < 0 ? -r : r) - d;
  p[0] += n.a * s;
  p[1] += n.b * s;
  if (!xy_only) p[2] += n.c * s;
}

// Out-codes of a projected point against the rectangle [-ei, ei] x [-ej, ej].
u32 out_code(f32 i, f32 j, f32 ei, f32 ej) {
  return (i < -ei ? 1u : 0u) | (i > ei ? 2u : 0u) | (j < -ej ? 4u : 0u) | (j > ej ? 8u : 0u);
}

// The projected triangle (relative to the box centre) against the
// rectangle: a corner inside overlaps, corners all beyond one side do not;
// otherwise the triangle's edges are the only axes left that can separate
// them.
bool projected_overlap(const f32 u[3], const f32 v[3], f32 ei, f32 ej) {
  u32 all = 0xF;
  for (int k = 0; k < 3; ++k) {
    const u32 code = out_code(u[k], v[k], ei, ej);
    if (code == 0) return true;
    all &= code;
  }
  if (all) return false;
  for (int k = 0; k < 3; ++k) {
    const int l = (k + 1) % 3, m = (k + 2) % 3;
    const f32 nu = v[k] - v[l], nv = u[l] - u[k];  // perpendicular of the edge k-l
    const f32 edge = nu * u[k] + nv * v[k];
    const f32 other = nu * u[m] + nv * v[m];
    const f32 reach = std::fabs(nu) * ei + std::fabs(nv) * ej;
    if (std::fmin(edge, other) > reach || std::fmax(edge, other) < -reach) return false;
  }
  return true;
}

bool face_box_overlap(const Sweep& s, const BspNode& n, const Face& f, const f32 p[3]) {
  const f32 normal[3] = {n.a, n.b, n.c};
  f32 corner[3][3];
  for (int k = 0; k < 3; ++k) {
    const Vec3& v = s.g->vertices[f.vertex[k]];
    corner[k][0] = v.x - p[0], corner[k][1] = v.y - p[1], corner[k][2] = v.z - p[2];
  }
  static constexpr int AXES[3][2] = {{1, 2}, {0, 2}, {0, 1}};
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(normal[k]) < PROJECTED) continue;
    const int i = AXES[k][0], j = AXES[k][1];
    const f32 u[3] = {corner[0][i], corner[1][i], corner[2][i]};
    const f32 v[3] = {corner[0][j], corner[1][j], corner[2][j]};
    if (!projected_overlap(u, v, s.E[i], s.E[j])) return false;
  }
  return true;
}

// The first solid face of the run that overlaps the box centred on p.
const Face* sweep_face_test(const Sweep& s, const BspNode& n, i32 first, u32 count, const f32 p[3]) {
  for (u32 k = 0; k < count; ++k) {
    const Face& f = s.g->faces[first + i32(k)];
    if (f.flags & FACE_NOT_SOLID) continue;
    if (face_box_overlap(s, n, f, p)) return &f;
  }
  return nullptr;
}

// The faces of the node that face the start, tested at start + t x delta.
const Face* faces_at(const Sweep& s, const BspNode& n, f32 dS, f32 t, f32 p[3]) {
  for (int k = 0; k < 3; ++k) p[k] = s.start[k] + t * s.delta[k];
  return dS >= 0 ? sweep_face_test(s, n, n.front_face_first, n.front_face_count, p)
                 : sweep_face_test(s, n, n.back_face_first, n.back_face_count, p);
}

void sweep_node(Sweep& s, const BspNode& n, f32 e, f32 dS, f32 dE) {
  if (!(dS < 0 ? dS <= dE : dE <= dS)) return;  // moving away from the plane
  const f32 o = std::fmin(std::fmax(dS, -e), e);
  const f32 denom = n.a * s.delta[0] + n.b * s.delta[1] + n.c * s.delta[2];
  if (denom == 0) return;
  f32 t = -(dS - o) / denom;
  if (!(t <= s.nearest && t <= 1.0f)) return;
  f32 p[3];
  const Face* face = faces_at(s, n, dS, t, p);
  if (!face) {
    const f32 t2 = std::fmin(-dS / denom, 1.0f);
    if (!(t2 <= s.nearest)) return;
    face = faces_at(s, n, dS, t2, p);
    if (!face) return;
    t = t2;
  }
  s.face = face;
  s.node = &n;
  if (s.slide_allowed) {
    const f32 v = n.a * s.first_delta[0] + n.b * s.first_delta[1] + n.c * s.first_delta[2];
    if (v * v <= s.slide_limit) {
      s.hit = 1;
      const f32 k = denom * (1.0f - t);
      s.slid_end[0] = s.end[0] - k * n.a;
      s.slid_end[1] = s.end[1] - k * n.b;
      const bool steep = (n.c >= 0 && n.c < STEEP && denom <= 0) || (n.c > -STEEP && n.c <= 0 && denom >= 0);
      s.slid_end[2] = steep ? s.end[2] : s.end[2] - k * n.c;
      push_out_of_plane(s.slid_end, n, e + PUSH_OUT, steep);
    } else {
      s.hit = 0;
      for (int i = 0; i < 3; ++i) s.slid_end[i] = p[i];
    }
  }
  s.nearest = t;
  for (int i = 0; i < 3; ++i) s.contact[i] = p[i];
}

// One node on the walk's stack; `stage` says what is done at it next.
struct Frame {
  i32 node;
  u8 stage;  // 0 new, 1 front side walked, 2 near sides walked
  u8 start_sides;
};

// Children are 16-bit, so no tree holds more nodes than this, and a node
// is on the stack at most once.
std::array<Frame, BSP_DEPTH_MAX> walk_stack;

void sweep_walk(Sweep& s) {
  const BspNode* nodes = s.g->nodes;
  i32 top = 0;
  walk_stack[0] = {0, 0, 0};
  while (top >= 0) {
    Frame& f = walk_stack[size_t(top)];
    const BspNode& n = nodes[f.node];
    const f32 dS = node_distance(n, s.start);
    if (f.stage == 0) {
      f.start_sides = u8((dS >= -s.margin ? 1 : 0) | (dS <= s.margin ? 2 : 0));
      f.stage = 1;
      if ((f.start_sides & 1) && n.front >= 0) {
        walk_stack[size_t(++top)] = {n.front, 0, 0};
        continue;
      }
    }
    if (f.stage == 1) {
      f.stage = 2;
      if ((f.start_sides & 2) && n.back >= 0) {
        walk_stack[size_t(++top)] = {n.back, 0, 0};
        continue;
      }
    }
    const f32 dE = node_distance(n, s.end);
    const u32 ss = f.start_sides;
    const u32 es = (dE >= -s.margin ? 1u : 0u) | (dE <= s.margin ? 2u : 0u);
    if ((ss | es) == 3) {
      const f32 e = std::fabs(s.E[0] * n.a) + std::fabs(s.E[1] * n.b) + std::fabs(s.E[2] * n.c);
      sweep_node(s, n, e, dS, dE);
    }
    // The far side: where the end lies and the start does not.
    const u32 far = es & (ss ^ es);
    const i32 child = (far & 1) ? n.front : (far & 2) ? n.back : -1;
    if (child >= 0) f = {child, 0, 0};
    else --top;
  }
}

}  // namespace

const Face* collide_sweep(const f32 start[3], const f32 end[3], const f32 extents[3], f32 result[3], i32 passes,
                          const ArenaBlock& geometry, f32 slide_factor, const BspNode** hit_node,
                          SweepCallback callback) {
  if (hit_node) *hit_node = nullptr;
  if (!geometry.nodes || !geometry.vertices || geometry.node_count <= 0) return nullptr;
  Sweep s{};
  s.g = &geometry;
  for (int i = 0; i < 3; ++i) {
    s.start[i] = start[i];
    s.end[i] = end[i];
    s.E[i] = extents[i];
    s.first_delta[i] = end[i] - start[i];
  }
  s.slide_limit = slide_factor * (s.first_delta[0] * s.first_delta[0] + s.first_delta[1] * s.first_delta[1] +
                                  s.first_delta[2] * s.first_delta[2]);
  s.margin = (std::fabs(s.E[0]) + std::fabs(s.E[1]) + std::fabs(s.E[2])) * 2.0f;
  s.hit = 1;
  for (i32 left = passes < 0 ? 0 : passes;; --left) {
    s.face = nullptr;
    s.slide_allowed = left != 0;
    s.hit = 0;
    for (int i = 0; i < 3; ++i) s.delta[i] = s.end[i] - s.start[i];
    s.nearest = NO_HIT;
    sweep_walk(s);
    if (s.hit) {
      for (int i = 0; i < 3; ++i) s.start[i] = s.contact[i], s.end[i] = s.slid_end[i];
      if (callback) callback(s.node, s.face, SWEEP_SLID);
    } else if (s.face && callback) {
      callback(s.node, s.face, SWEEP_STOPPED);
    }
    if (!s.hit || left == 0) break;
  }
  collision.sweep_node = s.node;
  if (s.nearest >= HIT_LIMIT) {
    for (int i = 0; i < 3; ++i) result[i] = s.end[i];
    return nullptr;
  }
  for (int i = 0; i < 3; ++i) result[i] = s.contact[i];
  if (hit_node) *hit_node = s.node;
  return s.face;
}

const BspNode* collide_last_node() { return collision.sweep_node; }
