/*
 * Changes and breaks up the faces of an arena that share a group id, and answers hits on them. A
 * hit may show its group and mark it pending, so that the next partial apply hides it again; it
 * may also record the strike in face_break and run the group's script. A break reads that strike
 * point and direction, cuts each face of the group into small triangles and hands them over as
 * chunks. The stop switch in face_break ends a break early, through the recursion and the face
 * loop alike.
 */
#include "alien/actors/alien_create.h"
#include "render/face_groups.h"

#include <algorithm>
#include <cmath>

#include "alien/script/interpreter.h"
#include "level/traverse/arena.h"
#include "level/effects/chunk.h"
#include "shell/float_int.h"

FaceBreak face_break;

namespace {

constexpr i32 CHUNK_PRIORITY_BROKEN = 25;
// A triangle is cut in two at most this many times over: a piece size of 0
// (or one far below the face) would otherwise cut without end.
constexpr int BREAK_DEPTH_MAX = 16;

// A negative count is held at 0, as turning it into a size would give a huge span.
std::span<Face> faces_of(Arena& arena) {
  return {arena.block.faces, size_t(std::max(arena.block.face_count, 0))};
}

// Settings of one break, passed down the recursion. The code and the material table are set anew
// for each face; the rest holds for the whole group.
struct Breaking {
  Arena* arena;
  f32 threshold;  // |n|^2 of the largest piece
  f32 direction[3];
  bool radial;
  f32 reach_sq;  // Dmax^2
  f32 speed;
  i32 life;
  i32 code;
  DrawMaterialTable materials;
};

f32 dot(const f32 a[3], const f32 b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void make_chunk(const Breaking& k, const f32 a[3], const f32 b[3], const f32 c[3], const TexCoord uv[3]) {
  f32 offset[3];
  for (int i = 0; i < 3; ++i) offset[i] = (a[i] + b[i] + c[i]) / 3.0f - face_break.point[i];
  const f32 distance_sq = dot(offset, offset);
  // Speed falls with the squared distance: full at the strike point, three quarters at half the
  // reach, none at the full reach. A reach of 0 would divide by zero, so it counts as full speed.
  const f32 falloff = k.reach_sq > 0.0f ? 1.0f - distance_sq / k.reach_sq : 1.0f;
  f32 velocity[3];
  if (!k.radial) {
    for (int i = 0; i < 3; ++i) velocity[i] = falloff * k.speed * k.direction[i];
  } else if (distance_sq > 0.0f) {
    const f32 length = std::sqrt(distance_sq);
    for (int i = 0; i < 3; ++i) velocity[i] = offset[i] / length * k.speed * falloff;
  } else {
    // A piece centred on the strike point has no outward direction, so it is sent along +z.
    velocity[0] = velocity[1] = 0.0f;
    velocity[2] = k.speed * falloff;
  }
  // A chunk that cannot be made stops the whole break, not just this piece.
  if (!chunk_from_polygon(k.code, a, b, c, uv, k.materials, k.arena, CHUNK_PRIORITY_BROKEN, velocity, k.life))
    face_break.stop = 1;
}

void break_triangle(const Breaking& k, const f32 a[3], const f32 b[3], const f32 c[3], const TexCoord uv[3],
                    int depth) {
  const f32 ba[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const f32 bc[3] = {b[0] - c[0], b[1] - c[1], b[2] - c[2]};
  const f32 n[3] = {ba[1] * bc[2] - ba[2] * bc[1], ba[2] * bc[0] - ba[0] * bc[2], ba[0] * bc[1] - ba[1] * bc[0]};
  // The length of n is twice the area. Each cut halves the area and so quarters the square: from
  // 256 with a threshold of 16, two cuts (64, then 16) leave four pieces.
  if (dot(n, n) <= k.threshold || depth >= BREAK_DEPTH_MAX) {
    make_chunk(k, a, b, c, uv);
    return;
  }
  // Cut at the midpoint of the longest edge: edge e runs from corner e to
  // corner e + 1, opposite corner e + 2.
  const f32* p[3] = {a, b, c};
  auto length_sq = [&](int e) {
    const f32* s = p[e];
    const f32* t = p[(e + 1) % 3];
    const f32 d[3] = {t[0] - s[0], t[1] - s[1], t[2] - s[2]};
    return dot(d, d);
  };
  // Only a strictly longer edge replaces the choice, so ties go to the lower edge number.
  int e = 0;
  if (length_sq(1) > length_sq(e)) e = 1;
  if (length_sq(2) > length_sq(e)) e = 2;
  const int e1 = (e + 1) % 3;
  f32 m[3];
  for (int i = 0; i < 3; ++i) m[i] = (p[e][i] + p[e1][i]) * 0.5f;
  const TexCoord uvm{(uv[e].u + uv[e1].u) * 0.5f, (uv[e].v + uv[e1].v) * 0.5f};
  // Each half keeps the corners' order of the whole.
  const f32* first[3] = {p[0], p[1], p[2]};
  const f32* second[3] = {p[0], p[1], p[2]};
  TexCoord uv_first[3] = {uv[0], uv[1], uv[2]};
  TexCoord uv_second[3] = {uv[0], uv[1], uv[2]};
  // The first half gives up corner e + 1 for the midpoint, the second corner e: for edge 0 they
  // are (a, m, c) and (m, b, c).
  first[e1] = m, uv_first[e1] = uvm;
  second[e] = m, uv_second[e] = uvm;
  break_triangle(k, first[0], first[1], first[2], uv_first, depth + 1);
  if (!face_break.stop) break_triangle(k, second[0], second[1], second[2], uv_second, depth + 1);
}

}  // namespace

void model_group_set(i32 g, i32 action, std::span<Face> faces) {
  if (g < 1 || g > 255) return;
  for (Face& f : faces) {
    if (face_group(f) != u32(g)) continue;
    switch (action) {
      case GROUP_HIDE_AND_NOT_SOLID: f.flags |= FACE_HIDDEN | FACE_NOT_SOLID; break;
      case GROUP_HIDE: f.flags |= FACE_HIDDEN; break;
      case GROUP_SHOW: f.flags &= ~FACE_HIDDEN; break;
      case GROUP_NOT_SOLID: f.flags |= FACE_NOT_SOLID; break;
      case GROUP_SOLID: f.flags &= ~FACE_NOT_SOLID; break;
      default: f.flags &= ~(FACE_HIDDEN | FACE_NOT_SOLID); break;
    }
  }
}

// The code is kept in 16 bits, and its sign matters later: a break takes negative codes from the
// current material table and the others from the arena's own.
void model_group_set_material(i32 g, i32 code, Arena& arena) {
  for (Face& f : faces_of(arena))
    if (face_group(f) == u32(g)) f.code = i16(code);
}

void model_groups_apply(Arena& arena, i32 full) {
  const std::span<Face> faces = faces_of(arena);
  FaceGroups& groups = arena.groups;
  if (!full) {
    // Bit 0 has no effect, since model_group_set refuses group 0; the masks thus reach groups 1 to
    // 31.
    for (i32 g = 0; g < FACE_GROUP_MASK_BITS; ++g) {
      if (!((groups.pending_mask >> g) & 1)) continue;
      model_group_set(g, GROUP_HIDE, faces);
      // Cleared once served, so a group shown again later stays visible until something marks it
      // again.
      groups.pending_mask &= ~(1u << g);
    }
    return;
  }
  for (Face& f : faces)
    if (f.flags & FACE_HIDDEN_AGAIN) f.flags |= FACE_HIDDEN | FACE_NOT_SOLID;
  for (i32 g = 0; g < FACE_GROUP_MASK_BITS; ++g) {
    const bool hide = (groups.hide_mask >> g) & 1, not_solid = (groups.not_solid_mask >> g) & 1;
    if (hide && not_solid) model_group_set(g, GROUP_HIDE_AND_NOT_SOLID, faces);
    else if (hide) model_group_set(g, GROUP_HIDE, faces);
    else if (not_solid) model_group_set(g, GROUP_NOT_SOLID, faces);
  }
}

u32 model_group_hit(Arena& arena, const Face& face, u32 kind, i32 amount, const f32 point[3], const f32 origin[3]) {
  const u32 g = face_group(face);
  if (g < 1 || g > FACE_GROUP_TABLE) return 0;
  FaceGroups& groups = arena.groups;
  const u32 k = g - 1;
  u32 result = 0;
  bool kill = false;
  const u8 flags = groups.flags[k];
  if (kind & flags) {
    if (flags & GROUP_HIT_FLASH) {
      model_group_set(i32(g), GROUP_SHOW, faces_of(arena));
      // Group ids here are at most 16, so the shift fits the mask.
      groups.pending_mask |= 1u << g;
    }
    kill = flags & GROUP_HIT_KILL;
    if (flags & GROUP_HIT_SOFT) result |= GROUP_HIT_SOFTENED;
  }
  // Without a script the hit is not counted and face_break keeps its old strike, but the soft bit
  // is still reported.
  if (!groups.handler[k]) return result;
  if (!(kind & groups.handler_kind[k]) && !kill) return result;
  // Written before the script runs, because the script may break the group and the break reads
  // both. The direction is left unscaled; the break normalises it.
  for (int i = 0; i < 3; ++i) {
    face_break.direction[i] = point[i] - origin[i];
    face_break.point[i] = point[i];
  }
  // A kill hit of amount 0 still counts as 1; other hits add their amount as given.
  groups.hits[k] += amount == 0 && kill ? 1 : amount;
  run_commands_scratch(groups.handler[k], &arena, u8(kind));
  return result | GROUP_HIT_HANDLED;
}

void model_group_break(i32 g, f32 lifetime, f32 piece_size, Arena& arena, f32 speed) {
  if (g < 1 || g > 255) return;
  // Clears what an earlier break may have left, or no piece would get past the first check.
  face_break.stop = 0;
  Breaking k{};
  k.arena = &arena;
  // Compared with the square of twice the area, this allows an area of a quarter of piece_size:
  // size 8 gives 16, so a piece may have an area of 2.
  k.threshold = piece_size * piece_size * 0.25f;
  k.speed = speed;
  // Seconds to frames, rounded to the nearest frame.
  k.life = to_int_trunc(std::nearbyint(f64(lifetime) * 30.0));
  const f32 length = std::sqrt(dot(face_break.direction, face_break.direction));
  // With no usable direction the pieces fly outward from the strike point instead.
  k.radial = !(length > 0.0f);
  for (int i = 0; i < 3; ++i) k.direction[i] = k.radial ? (i == 2 ? 1.0f : 0.0f) : face_break.direction[i] / length;

  const std::span<Face> faces = faces_of(arena);
  const Vec3* v = arena.block.vertices;
  // Starts inside out, so the first corner replaces both bounds.
  f32 low[3] = {1e10f, 1e10f, 1e10f}, high[3] = {-1e10f, -1e10f, -1e10f};
  for (const Face& f : faces) {
    if (face_group(f) != u32(g)) continue;
    for (u16 i : f.vertex) {
      const f32 p[3] = {v[i].x, v[i].y, v[i].z};
      for (int a = 0; a < 3; ++a) low[a] = std::min(low[a], p[a]), high[a] = std::max(high[a], p[a]);
    }
  }
  k.reach_sq = 0.0f;
  for (int a = 0; a < 3; ++a) {
    const f32 dl = face_break.point[a] - low[a], dh = face_break.point[a] - high[a];
    // Taking the farther side on each axis gives the squared distance to the box's farthest
    // corner: with bounds 0 and 10 and the point at 3, the axis adds 49. No piece's centre lies
    // beyond that, so the falloff does not turn negative.
    k.reach_sq += std::max(dl * dl, dh * dh);
  }

  const DrawMaterialTable current{materials.current_table, materials.current_count};
  const DrawMaterialTable own{arena.materials, arena.block.material_count};
  for (const Face& f : faces) {
    if (face_group(f) != u32(g)) continue;
    if (face_break.stop) break;
    const f32 a[3] = {v[f.vertex[0]].x, v[f.vertex[0]].y, v[f.vertex[0]].z};
    const f32 b[3] = {v[f.vertex[1]].x, v[f.vertex[1]].y, v[f.vertex[1]].z};
    const f32 c[3] = {v[f.vertex[2]].x, v[f.vertex[2]].y, v[f.vertex[2]].z};
    k.code = f.code;
    if (f.code < 0) {
      // Faces with negative codes are cut with zeroed texture coordinates; their own are not read.
      const TexCoord none[3] = {};
      k.materials = current;
      break_triangle(k, a, b, c, none, 0);
    } else {
      k.materials = own;
      break_triangle(k, a, b, c, f.uv, 0);
    }
  }
}
