// Axis-aligned boxes and segments: the overlap and crossing tests that
// alien motion, the hero, bullets and the camera share. A box is six
// floats: minimum x, y, z, then maximum x, y, z.
#pragma once

#include "render/matrix.h"
#include "shell/types.h"

struct ModelPart;

// Segment against box by slabs. 2 when `from` lies strictly inside the box
// (hit_out = from; slide_out, when given, keeps per axis the end point's
// coordinate where the motion leads away from the centre, else the start's);
// 1 when the segment enters the box at t <= 1 (hit_out = the entry point;
// slide_out = the end point held on the face crossed); else 0. A crossing
// just beyond the end (t below 1.1) still writes hit_out.
i32 segment_box_hit(const f32 from[3], const f32 to[3], const f32 box[6], f32 hit_out[3], f32* slide_out);
// The same on x and y only, for a segment that reaches the box's height:
// no z faces, the crossing's z interpolated and not compared.
i32 segment_box_hit_alt(const f32 from[3], const f32 to[3], const f32 box[6], f32 hit_out[3], f32* slide_out);
// True when the segment's bounding box overlaps the box (bounds included),
// the box grown by `margin` on both sides for the second.
bool segment_bounds_overlap(const f32 from[3], const f32 to[3], const f32 box[6]);
bool segment_bounds_overlap_margin(const f32 from[3], const f32 to[3], const f32 box[6], const f32 margin[3]);
// True when the two boxes overlap, bounds included (a point is a box whose
// minimum and maximum are the point).
bool boxes_overlap(const f32 a[6], const f32 b[6]);
// Scales the box about its centre by the factor on each axis.
void box_scale(f32 factor, f32 box[6]);
// Bounds of n points; nothing written for none.
void points_bounds(f32 out[6], const f32 (*points)[3], i32 n);
// The part's model-space box turned into world space by the matrix: the
// bounds of its 8 transformed corners become the part's world box, and
// `out` grows to contain that box and the part's previous world box (the
// room swept since the last pose; a part never posed has none).
void box_transform_bounds(f32 out[6], ModelPart& part, const Matrix34& matrix);
