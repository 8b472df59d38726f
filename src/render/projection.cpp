/*
 * Turns model points into camera-space vertices with clip flags and screen positions.
 * project_point does all of it from a matrix, while project_vertex only projects a vertex whose
 * camera position is already set, such as a corner made by clipping. Both go through
 * CurrentProjector, so set_projector must be called before a view's vertices are projected;
 * earlier ones keep their old positions.
 */
#include "render/projection.h"

#include <cstring>

#include "render/screen_buffer.h"

Projector CurrentProjector = project_view0;

namespace {

struct ViewConstants {
  f64 kx, ky, ox, oy;
};

// The pyramid |x| <= z, |y| <= z spread over each view's rectangle. The
// main view's Ky is 180.4, so y = z lands on row 360.85.
constexpr ViewConstants VIEWS[5] = {
    {299.95, 180.4, 0.0, 0.0},
    {191.95, 139.95, 108.0, 80.0},
    {69.95, 34.95, 72.0, 10.0},
    {69.95, 34.95, 228.0, 0.0},
    {69.95, 34.95, 384.0, 10.0},
};

template <int View>
void project(Vertex& v) {
  constexpr ViewConstants c = VIEWS[View];
  // The caller must rule out z = 0. In view 1, ratios -1, 0 and 1 land on columns 108.05, 300 and
  // 491.95.
  const f32 t = static_cast<f32>(static_cast<f64>(v.x) / v.z);
  const f32 u = static_cast<f32>(static_cast<f64>(v.y) / v.z);
  v.sx = static_cast<f32>((1.0 + t) * c.kx + c.ox + 0.05);
  v.sy = static_cast<f32>((1.0 + u) * c.ky + c.oy + 0.05);
}

}  // namespace

void project_view0(Vertex& v) { project<0>(v); }
void project_view1(Vertex& v) { project<1>(v); }
void project_view2(Vertex& v) { project<2>(v); }
void project_view3(Vertex& v) { project<3>(v); }
void project_view4(Vertex& v) { project<4>(v); }

void set_projector(int view) {
  switch (view) {
    case 1: CurrentProjector = project_view1; break;
    case 2: CurrentProjector = project_view2; break;
    case 3: CurrentProjector = project_view3; break;
    case 4: CurrentProjector = project_view4; break;
    default: CurrentProjector = project_view0; break;
  }
}

void project_point(const Matrix34& m, const f32 p[3], Vertex& v) {
  const f64 px = p[0], py = p[1], pz = p[2];
  v.x = static_cast<f32>(m.m[0] * px + m.m[1] * py + m.m[2] * pz + m.m[3]);
  v.y = static_cast<f32>(m.m[4] * px + m.m[5] * py + m.m[6] * pz + m.m[7]);
  v.z = static_cast<f32>(m.m[8] * px + m.m[9] * py + m.m[10] * pz + m.m[11]);
  u32 clip = 0;
  // Both tests of a pair can hold only for negative z, and then the first wins: y = 0, z = -2 sets
  // CLIP_BOTTOM alone.
  if (v.y > v.z) clip = CLIP_BOTTOM;
  else if (-v.z > v.y) clip = CLIP_TOP;
  if (v.x > v.z) clip |= CLIP_RIGHT;
  else if (-v.z > v.x) clip |= CLIP_LEFT;
  if (v.z < NEAR_PLANE_Z) {
    clip |= CLIP_NEAR;
    // These zeros last only when z is 0; at other depths the projector below overwrites them.
    v.sx = v.sy = 0.0f;
  }
  v.clip = clip;
  if (v.z != 0.0f) CurrentProjector(v);
}

void project_vertex(Vertex& v) {
  u32 bits;
  std::memcpy(&bits, &v.z, 4);
  // Masking off the sign bit makes -0.0 count as zero too.
  if ((bits & 0x7FFFFFFF) == 0) {
    v.sx = v.sy = 0.0f;
    return;
  }
  CurrentProjector(v);
}

bool projected_in_view(const Vertex& v) {
  // A NaN fails every comparison and so counts as outside.
  return v.sx >= 0.0f && v.sx < static_cast<f32>(SCREEN_W) && v.sy >= 0.0f && v.sy < static_cast<f32>(SCREEN_H + 1);
}
