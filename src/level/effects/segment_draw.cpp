// Drawing of segment ribbons: a strip of quads between successive recorded
// frames, each quad two triangles through the polygon clipper.
#include <cstring>

#include "level/traverse/camera.h"
#include "level/effects/chunk.h"
#include "level/effects/segment.h"
#include "render/projection.h"
#include "render/vertex_stack.h"

namespace {

constexpr i32 FLAT_OLD = -1054;      // translucent code of the older quads of a flat ribbon
constexpr i32 FLAT_NEWEST = 8;       // the newest quads fade through their own codes
constexpr f32 BAND_U[2] = {0.5f, 15.5f};
// v of the three bands of the 16 x 48 texture: oldest quad, middle, newest.
constexpr f32 BAND_V[3][2] = {{0.5f, 16.0f}, {16.0f, 32.0f}, {32.0f, 47.5f}};

// The frames' points projected, oldest frame first; `scale` gives the
// factor each frame's points are taken at.
template <class Scale>
Vertex* project_frames(const SegmentRibbon& r, Scale scale) {
  const i32 n = r.segments + 1;
  Vertex* v = vertex_stack_alloc(r.stored * n);
  if (!v) return nullptr;
  Matrix34 camera;
  std::memcpy(camera.m, camera_block.camera_matrix, sizeof camera.m);
  for (i32 i = 0; i < r.stored; ++i) {
    const SegmentFrame& f = r.frames[size_t((r.tail + i) % SEGMENT_HISTORY_MAX)];
    const f32 w = scale(i);
    for (i32 k = 0; k < n; ++k) {
      const f32 p[3] = {f.centre[0] + f.points[k][0] * w, f.centre[1] + f.points[k][1] * w,
                        f.centre[2] + f.points[k][2] * w};
      project_point(camera, p, v[i * n + k]);
    }
  }
  return v;
}

// The quad between frames i - 1 and i over segment s: corners older s,
// older s + 1, newer s + 1, newer s.
void quad(const Vertex* v, i32 n, i32 i, i32 s, const TexCoord uv[4], i32 code) {
  const Vertex& a = v[(i - 1) * n + s];
  const Vertex& b = v[(i - 1) * n + s + 1];
  const Vertex& c = v[i * n + s + 1];
  const Vertex& d = v[i * n + s];
  clip_polygon(a, b, c, uv[0], uv[1], uv[2], code);
  clip_polygon(a, c, d, uv[0], uv[2], uv[3], code);
}

}  // namespace

void segment_draw(const SegmentRibbon& r) {
  Material* texture = chunk_state.sprites.wmibtex;
  if (r.stored < 2 || r.segments < 1 || !texture) return;
  // Narrower toward the old end; the two newest frames at full width.
  Vertex* v = project_frames(r, [&](i32 i) {
    return i < r.stored - 2 ? f32(f64(i + 1 + r.history - r.stored) / f64(r.history - 1)) : 1.0f;
  });
  if (!v) return;
  Material* table[1] = {texture};
  Material** saved = materials.current_table;
  const i32 saved_count = materials.current_count;
  materials.current_table = table;
  materials.current_count = 1;
  const i32 n = r.segments + 1;
  for (i32 i = 1; i < r.stored; ++i) {
    const int band = i == 1 ? 0 : i == r.stored - 1 ? 2 : 1;
    const TexCoord uv[4] = {{BAND_U[0], BAND_V[band][0]},
                            {BAND_U[1], BAND_V[band][0]},
                            {BAND_U[1], BAND_V[band][1]},
                            {BAND_U[0], BAND_V[band][1]}};
    for (i32 s = 0; s < r.segments; ++s) quad(v, n, i, s, uv, 0);
  }
  materials.current_table = saved;
  materials.current_count = saved_count;
  vertex_stack_release(v, r.stored * n);
}

void segment_draw_flat(const SegmentRibbon& r) {
  if (r.stored < 2 || r.segments < 1) return;
  Vertex* v = project_frames(r, [](i32) { return 1.0f; });
  if (!v) return;
  const i32 n = r.segments + 1;
  const TexCoord uv[4] = {};
  for (i32 j = 1; j < r.stored; ++j) {
    const i32 code = j < r.stored - FLAT_NEWEST ? FLAT_OLD : CODE_TINT_MORE - (j + 37 - r.stored);
    for (i32 s = 0; s < r.segments; ++s) quad(v, n, j, s, uv, code);
  }
  vertex_stack_release(v, r.stored * n);
}
