// A segment against an alien's model: taken into model space, tested
// against every face of every part that is shown.
#include "alien/alien.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/collision.h"

namespace {

// The point in model space: (p - position) times the transposed scaled
// rotation, over the scale squared.
void to_model(const Alien& a, const f32 p[3], f32 out[3]) {
  const f32* m = a.matrix;
  const f32 d[3] = {p[0] - m[3], p[1] - m[7], p[2] - m[11]};
  const f32 k = 1.0f / (a.scale * a.scale);
  for (int i = 0; i < 3; ++i) out[i] = (m[i] * d[0] + m[4 + i] * d[1] + m[8 + i] * d[2]) * k;
}

void to_world(const Alien& a, const f32 p[3], f32 out[3]) {
  const f32* m = a.matrix;
  for (int r = 0; r < 3; ++r) out[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
}

// The face's triangle crossed by the segment a-b: b moves to the crossing.
bool segment_face_hit(const f32 a[3], f32 b[3], const f32 va[3], const f32 vb[3], const f32 vc[3]) {
  const f32 e1[3] = {vb[0] - va[0], vb[1] - va[1], vb[2] - va[2]};
  const f32 e2[3] = {vc[0] - va[0], vc[1] - va[1], vc[2] - va[2]};
  const f32 n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  const f32 d = -(n[0] * va[0] + n[1] * va[1] + n[2] * va[2]);
  const f32 da = n[0] * a[0] + n[1] * a[1] + n[2] * a[2] + d;
  const f32 db = n[0] * b[0] + n[1] * b[1] + n[2] * b[2] + d;
  if (da * db > 0) return false;
  const f32 denom = n[0] * (b[0] - a[0]) + n[1] * (b[1] - a[1]) + n[2] * (b[2] - a[2]);
  const f32 t = denom != 0 ? -da / denom : 0.0f;
  const f32 p[3] = {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
  if (!point_in_triangle(p, n, va, vb, vc)) return false;
  for (int i = 0; i < 3; ++i) b[i] = p[i];
  return true;
}

}  // namespace

void segment_model_hit(const f32 a[3], f32 b[3], const Alien& alien, i32& part, i32& face) {
  part = face = -1;
  const AlienType* type = alien.type;
  // A model shrunk to nothing has no inside to hit.
  if (!type || !type->parts || alien.scale == 0) return;
  f32 ma[3], mb[3];
  to_model(alien, a, ma);
  to_model(alien, b, mb);
  for (i32 k = 0; k < type->part_count; ++k) {
    if (k < 32 && ((alien.part_hidden >> k) & 1)) continue;
    const ModelPart& p = type->parts[k];
    for (i32 f = 0; f < p.face_count; ++f) {
      const Face& fc = p.faces[f];
      if (fc.vertex[0] >= p.vertex_count || fc.vertex[1] >= p.vertex_count || fc.vertex[2] >= p.vertex_count)
        continue;
      // Each hit shortens the segment, so the last one is the nearest.
      if (segment_face_hit(ma, mb, p.vertices[fc.vertex[0]], p.vertices[fc.vertex[1]], p.vertices[fc.vertex[2]]))
        part = k, face = f;
    }
  }
  if (part >= 0) to_world(alien, mb, b);
}
