// Collision sweeps and ray queries against an arena's tree: the same nodes,
// faces and vertices that are drawn. Everything that moves in an arena asks
// here where it may go: a box swept along a segment stops at the first face
// it touches and may slide along it; a ray finds the first face it crosses.
// Faces marked not solid (FACE_NOT_SOLID) are passed through.
#pragma once

#include "level/traverse/arena_block.h"

struct Alien;

// What a sweep's callback is told after a pass.
enum : i32 {
  SWEEP_SLID = 0,     // the pass hit the face and slid along it
  SWEEP_STOPPED = 1,  // the pass hit the face and stopped there
};

using SweepCallback = void (*)(const BspNode* node, const Face* face, i32 stopped);

// The results of the last sweep and the last ray, kept until the next one.
struct CollisionState {
  const BspNode* sweep_node;
  const BspNode* ray_node;
  const Face* ray_face;
};

extern CollisionState collision;

// Moves a box of half-extents `extents` from `start` towards `end` through
// the geometry. A pass stops the box at the first face it touches; with
// passes left, a face met at a glancing angle (the squared normal part of
// the first pass's motion at most `slide_factor` times its squared length)
// lets the box slide along it in the next pass, up to `passes` + 1 passes.
// `callback` (or none) is told of every pass that slid or stopped. When
// the last pass hit nothing, `result` is the end reached and the result is
// none; otherwise `result` is the contact point, `hit_node` (or none) the
// node of the face, and the result the face. None for unloaded geometry.
const Face* collide_sweep(const f32 start[3], const f32 end[3], const f32 extents[3], f32 result[3], i32 passes,
                          const ArenaBlock& geometry, f32 slide_factor, const BspNode** hit_node,
                          SweepCallback callback);
// The hit node of the last sweep.
const BspNode* collide_last_node();

// The node whose face the segment from `a` to `b` strictly crosses first,
// or none; on a hit `hit` is the crossing point. None for unloaded geometry.
const BspNode* ray_query(const f32 a[3], const f32 b[3], const ArenaBlock& geometry, f32 hit[3]);
// The same for a floor probe: only planes with |c| of 0.5 or more, and only
// the faces that look along the probe's way (up or down).
const BspNode* ray_query_point(const f32 a[3], const f32 b[3], const ArenaBlock& geometry, f32 hit[3]);
// The face of the last ray hit.
const Face* ray_hit_face();

// 1 when `p` lies inside the triangle a, b, c, tested in the plane of the
// two axes that `normal` is least along.
i32 point_in_triangle(const f32 p[3], const f32 normal[3], const f32 a[3], const f32 b[3], const f32 c[3]);

// The segment from `a` to `b` against the triangles of the Alien's model
// parts that are not hidden: on a hit `b` becomes the nearest point hit and
// `part` and `face` its indices; both are -1 when nothing is hit (and for
// an Alien without a model or with no scale).
void segment_model_hit(const f32 a[3], f32 b[3], const Alien& alien, i32& part, i32& face);
