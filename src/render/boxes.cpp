#include "render/boxes.h"

#include <algorithm>

#include "render/model.h"

namespace {

// A crossing counts while its parameter is below the best so far; this is
// the start, so that a crossing just past the end still reports its point.
constexpr f32 NO_CROSSING = 1.1f;

bool strictly_inside(const f32 p[3], const f32 box[6], int axes) {
  for (int k = 0; k < axes; ++k)
    if (!(p[k] > box[k] && p[k] < box[3 + k])) return false;
  return true;
}

// Per axis: the end point's coordinate where the motion leads away from the
// box centre (or starts at the centre and moves), else the start's.
void slide_from_inside(const f32 from[3], const f32 to[3], const f32 box[6], int axes, f32 slide[3]) {
  for (int k = 0; k < axes; ++k) {
    const f32 centre = (box[k] + box[3 + k]) * 0.5f, d = to[k] - from[k];
    const bool away = (from[k] > centre && d > 0.0f) || (from[k] < centre && d < 0.0f) ||
                      (from[k] == centre && d != 0.0f);
    slide[k] = away ? to[k] : from[k];
  }
  for (int k = axes; k < 3; ++k) slide[k] = to[k];
}

// The slab test over the first `axes` axes: faces of those axes only, the
// crossing point compared with the box on those axes only.
i32 slab_hit(const f32 from[3], const f32 to[3], const f32 box[6], f32 hit_out[3], f32* slide_out, int axes) {
  if (strictly_inside(from, box, axes)) {
    std::copy(from, from + 3, hit_out);
    if (slide_out) slide_from_inside(from, to, box, axes, slide_out);
    return 2;
  }
  f32 best = NO_CROSSING;
  for (int i = 0; i < axes; ++i) {
    f32 face;
    if (from[i] <= box[i] && to[i] > box[i])
      face = box[i];
    else if (from[i] >= box[3 + i] && to[i] < box[3 + i])
      face = box[3 + i];
    else
      continue;
    const f32 t = (face - from[i]) / (to[i] - from[i]);
    if (!(t < best)) continue;
    f32 p[3];
    for (int k = 0; k < 3; ++k) p[k] = k == i ? face : from[k] + t * (to[k] - from[k]);
    bool within = true;
    for (int k = 0; k < axes; ++k)
      if (k != i && (p[k] < box[k] || p[k] > box[3 + k])) within = false;
    if (!within) continue;
    best = t;
    std::copy(p, p + 3, hit_out);
    if (slide_out)
      for (int k = 0; k < 3; ++k) slide_out[k] = k == i ? face : to[k];
  }
  return best <= 1.0f ? 1 : 0;
}

}  // namespace

i32 segment_box_hit(const f32 from[3], const f32 to[3], const f32 box[6], f32 hit_out[3], f32* slide_out) {
  return slab_hit(from, to, box, hit_out, slide_out, 3);
}

i32 segment_box_hit_alt(const f32 from[3], const f32 to[3], const f32 box[6], f32 hit_out[3], f32* slide_out) {
  if ((from[2] < box[2] && to[2] < box[2]) || (from[2] > box[5] && to[2] > box[5])) return 0;
  return slab_hit(from, to, box, hit_out, slide_out, 2);
}

bool segment_bounds_overlap(const f32 from[3], const f32 to[3], const f32 box[6]) {
  constexpr f32 none[3] = {0.0f, 0.0f, 0.0f};
  return segment_bounds_overlap_margin(from, to, box, none);
}

bool segment_bounds_overlap_margin(const f32 from[3], const f32 to[3], const f32 box[6], const f32 margin[3]) {
  for (int k = 0; k < 3; ++k) {
    const f32 lo = std::min(from[k], to[k]), hi = std::max(from[k], to[k]);
    if (hi < box[k] - margin[k] || lo > box[3 + k] + margin[k]) return false;
  }
  return true;
}

bool boxes_overlap(const f32 a[6], const f32 b[6]) {
  for (int k = 0; k < 3; ++k)
    if (a[k] > b[3 + k] || b[k] > a[3 + k]) return false;
  return true;
}

void box_scale(f32 factor, f32 box[6]) {
  for (int k = 0; k < 3; ++k) {
    const f32 centre = (box[k] + box[3 + k]) * 0.5f, half = (box[3 + k] - box[k]) * 0.5f * factor;
    box[k] = centre - half;
    box[3 + k] = centre + half;
  }
}

void points_bounds(f32 out[6], const f32 (*points)[3], i32 n) {
  for (i32 i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      if (i == 0 || points[i][k] < out[k]) out[k] = points[i][k];
      if (i == 0 || points[i][k] > out[3 + k]) out[3 + k] = points[i][k];
    }
}

void box_transform_bounds(f32 out[6], ModelPart& part, const Matrix34& matrix) {
  f32 corners[8][3];
  for (int c = 0; c < 8; ++c) {
    f32 corner[3];
    for (int k = 0; k < 3; ++k) corner[k] = part.bounds[((c >> k) & 1) ? 3 + k : k];
    transform_point34(matrix, corner, corners[c]);
  }
  f32 world[6];
  points_bounds(world, corners, 8);
  // The box of the previous pose, unless the part was never posed (its
  // world box is then all zero and would stretch to the world's origin).
  bool posed = false;
  for (int k = 0; k < 3; ++k) posed = posed || part.bounds_min[k] != 0.0f || part.bounds_max[k] != 0.0f;
  for (int k = 0; k < 3; ++k) {
    f32 lo = world[k], hi = world[3 + k];
    if (posed) lo = std::min(lo, part.bounds_min[k]), hi = std::max(hi, part.bounds_max[k]);
    part.bounds_min[k] = world[k];
    part.bounds_max[k] = world[3 + k];
    out[k] = std::min(out[k], lo);
    out[3 + k] = std::max(out[3 + k], hi);
  }
}
