#include "render/line3d.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "d3d/emit.h"
#include "level/traverse/camera.h"
#include "render/projection.h"
#include "render/scene_walk.h"
#include "render/screen_buffer.h"
#include "render/screen_line.h"
#include "shell/float_int.h"
#include "shell/program.h"

namespace {

struct Segment {
  Vertex end[2];
  f64 weight[2];
};



// Clips in the order near, left, right, bottom, top, each only where an end
// lies beyond; false when nothing of the segment is in view.
bool clip_segment(Segment& s) {
  if (s.end[0].clip & s.end[1].clip) return false;
  for (u32 plane : {CLIP_NEAR, CLIP_LEFT, CLIP_RIGHT, CLIP_BOTTOM, CLIP_TOP}) {
    if (!((s.end[0].clip | s.end[1].clip) & plane)) continue;
    const int o = (s.end[0].clip & plane) ? 0 : 1;  // the end replaced
    const Vertex& in = s.end[1 - o];
    Vertex& out = s.end[o];
    const f64 x0 = in.x, y0 = in.y, z0 = in.z, x1 = out.x, y1 = out.y, z1 = out.z;
    f64 t;
    switch (plane) {
      case CLIP_NEAR: t = (0.05 - z0) / (z1 - z0); break;
      case CLIP_LEFT: t = (-z0 - x0) / ((x1 - x0) + (z1 - z0)); break;
      case CLIP_RIGHT: t = (z0 - x0) / ((x1 - x0) - (z1 - z0)); break;
      case CLIP_BOTTOM: t = (z0 - y0) / ((y1 - y0) - (z1 - z0)); break;
      default: t = (-z0 - y0) / ((z1 - z0) + (y1 - y0)); break;
    }
    out.x = static_cast<f32>(x0 + t * (x1 - x0));
    out.y = static_cast<f32>(y0 + t * (y1 - y0));
    switch (plane) {
      case CLIP_NEAR:
        out.z = NEAR_PLANE_Z;
        out.clip = clip_flags_first_side(out);
        break;
      case CLIP_LEFT: out.z = -out.x, out.clip = clip_flags_vertical(out); break;
      case CLIP_RIGHT: out.z = out.x, out.clip = clip_flags_vertical(out); break;
      case CLIP_BOTTOM: out.z = out.y, out.clip = 0; break;
      default: out.z = -out.y, out.clip = 0; break;
    }
    s.weight[o] *= t;
    if (out.clip == 0) project_vertex(out);
    if (s.end[0].clip & s.end[1].clip) return false;
  }
  // Ends outside the view come only from geometry that is not a number.
  return (s.end[0].clip | s.end[1].clip) == 0 && projected_in_view(s.end[0]) && projected_in_view(s.end[1]);
}

}  // namespace

void draw_line_3d(const Vertex& a, const Vertex& b, i32 colour) {
  Segment s{{a, b}, {1.0, 1.0}};
  if (is_d3dgame()) {
    // A line inside the view goes to the Direct3D renderer as it is; the
    // colour is its material code (a palette index c as the code -c).
    const i32 code = colour > 0 ? -(colour & 0xFF) : colour;
    if ((a.clip | b.clip) == 0) emit_line(a, b, code, code);
    else if (clip_segment(s)) emit_line(s.end[0], s.end[1], code, code);
    return;
  }
  if (!clip_segment(s)) return;
  const i32 x0 = to_int_trunc(s.end[0].sx), y0 = to_int_trunc(s.end[0].sy);
  const i32 x1 = to_int_trunc(s.end[1].sx), y1 = to_int_trunc(s.end[1].sy);
  if (colour <= -1024) draw_line_translucent(-1024 - colour, x0, y0, x1, y1);
  else draw_line(colour & 0xFF, x0, y0, x1, y1);
}

void draw_segment_3d(const Vertex& a, const Vertex& b, i32 ca, i32 cb) {
  Segment s{{a, b}, {1.0, 1.0}};
  // d3dgame: palette entries ca and cb at the two ends, shaded by Direct3D.
  if (is_d3dgame() && (a.clip | b.clip) == 0) {
    emit_line(a, b, -ca, -cb);
    return;
  }
  if (!clip_segment(s)) return;
  const i32 colour_a = to_int_trunc(cb + (static_cast<f64>(ca) - cb) * s.weight[0]);
  const i32 colour_b = to_int_trunc(ca + (static_cast<f64>(cb) - ca) * s.weight[1]);
  if (is_d3dgame()) {
    emit_line(s.end[0], s.end[1], -colour_a, -colour_b);
    return;
  }
  auto held = [](f32 v, i32 limit) { i32 i = to_int_trunc(v); return i < 0 ? 0 : i > limit ? limit : i; };
  draw_line_shaded(colour_a, colour_b, held(s.end[0].sx, SCREEN_W - 1), held(s.end[0].sy, SCREEN_H - 1),
                   held(s.end[1].sx, SCREEN_W - 1), held(s.end[1].sy, SCREEN_H - 1));
}

void draw_segment_object(SceneObject& object) {
  Matrix34 camera;
  std::copy(std::begin(camera_block.camera_matrix), std::end(camera_block.camera_matrix), camera.m);
  const f32 b[3] = {object.B[0], object.B[1], object.depth};
  Vertex va, vb;
  project_point(camera, object.A, va);
  project_point(camera, b, vb);
  draw_segment_3d(va, vb, 17, 37);
}
