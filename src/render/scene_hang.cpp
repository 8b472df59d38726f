// Hanging the frame's objects on the tree: each object descends from the
// root to the leaf position on its side of every plane it meets. Segments
// that may be split are cut where they cross a plane, and alien models are
// split by parts; the copies go to the end of the object array and are hung
// when the loop reaches them.
#include <algorithm>
#include <cmath>

#include "alien/actors/alien_draw.h"
#include "level/hero/damp_anim.h"
#include "render/model.h"
#include "render/scene_walk.h"

namespace {

struct Hanging {
  std::span<BspNode> nodes;
  std::span<SceneObject> objects;
  i32 count;
  i32 capacity;
};

// Inserts into the list of the node's side that has no child; false when
// the object must go on down to `child`.
bool hang_at(Hanging& h, BspNode& n, bool positive, SceneObject& o, i32& node) {
  const i32 child = positive ? n.front : n.back;
  if (child >= 0 && child < i32(h.nodes.size())) {
    node = child;
    return false;
  }
  SceneObject*& head = positive ? n.front_objects : n.back_objects;
  object_list_insert(o, head);
  if (o.draw == damp_animate) scene.HeroObjectList = &head;
  return true;
}

void box_sphere(const SceneObject& o, f32 centre[3], f32& radius) {
  f32 sum = 0.0f;
  for (int k = 0; k < 3; ++k) {
    centre[k] = (o.A[k] + o.B[k]) * 0.5f;
    const f32 half = (o.B[k] - o.A[k]) * 0.5f;
    sum += half * half;
  }
  radius = std::sqrt(sum);
}

void box_reset(SceneObject& o) {
  for (int k = 0; k < 3; ++k) o.A[k] = 9e7f, o.B[k] = -9e7f;
}

void box_grow_over_parts(SceneObject& o) {
  const Model& m = *o.shape;
  for (i32 i = 0; i < std::min(m.part_count, 32); ++i) {
    if (!((o.part_mask >> i) & 1)) continue;
    for (int k = 0; k < 3; ++k) {
      o.A[k] = std::min(o.A[k], m.parts[i].bounds_min[k]);
      o.B[k] = std::max(o.B[k], m.parts[i].bounds_max[k]);
    }
  }
}

bool part_opposite(const Model& m, i32 part, const BspNode& n, f32 dist) {
  f32 centre[3];
  for (int k = 0; k < 3; ++k) centre[k] = (m.parts[part].bounds_min[k] + m.parts[part].bounds_max[k]) * 0.5f;
  return node_distance(n, centre) * dist < 0.0f;
}

bool part_split_applies(const Hanging& h, const SceneObject& o) {
  return PartSplitFlag && o.draw == alien_draw_model && o.part_mask != 0 && o.shape && h.count < h.capacity;
}

// Moves the parts on the far side of the plane into a copy of the object
// (or, when all of them are there, sends the whole object across); returns
// the distance that decides the object's side at this node.
f32 split_by_parts(Hanging& h, SceneObject& o, const BspNode& n, f32 dist, f32 centre[3], f32& radius) {
  const Model& m = *o.shape;
  const i32 parts = std::min(m.part_count, 32);
  u32 moved = 0;
  for (i32 i = 0; i < parts; ++i)
    if (((o.part_mask >> i) & 1) && part_opposite(m, i, n, dist)) moved |= 1u << i;
  if (m.linked_part >= 0 && m.linked_part < parts) {
    const u32 dependents = m.linked_mask & o.part_mask & ~(1u << m.linked_part);
    if (part_opposite(m, m.linked_part, n, dist)) moved |= dependents;
    else moved &= ~dependents;
  }
  if (moved == o.part_mask) return -dist;
  if (moved == 0) return dist;
  SceneObject& copy = h.objects[size_t(h.count++)];
  copy = o;
  copy.part_mask = moved;
  o.part_mask &= ~moved;
  box_reset(o);
  box_reset(copy);
  box_grow_over_parts(o);
  box_grow_over_parts(copy);
  box_sphere(o, centre, radius);
  return dist;
}

void hang_box(Hanging& h, SceneObject& o) {
  f32 centre[3], radius;
  box_sphere(o, centre, radius);
  i32 node = 0;
  for (size_t step = 0; step < h.nodes.size(); ++step) {
    BspNode& n = h.nodes[size_t(node)];
    f32 dist = node_distance(n, centre);
    if (dist < radius && dist > -radius) {
      // The sphere straddles: does the box? Its corner nearest the other side.
      const f32 coefficient[3] = {n.a, n.b, n.c};
      f32 corner[3];
      for (int k = 0; k < 3; ++k) corner[k] = coefficient[k] * dist > 0.0f ? o.A[k] : o.B[k];
      const f32 e = node_distance(n, corner);
      if (e * dist < 0.0f) {
        if (part_split_applies(h, o)) dist = split_by_parts(h, o, n, dist, centre, radius);
        else if (dist / e > -1.0f) dist = node_distance(n, scene.eye);
      }
    }
    if (hang_at(h, n, dist >= 0.0f, o, node)) return;
  }
}

void hang_segment(Hanging& h, SceneObject& o) {
  i32 node = 0;
  for (size_t step = 0; step < h.nodes.size(); ++step) {
    BspNode& n = h.nodes[size_t(node)];
    const f32 fa = node_distance(n, o.A), fb = node_distance(n, o.B);
    bool positive;
    if (fa * fb >= 0.0f) {
      positive = fa > 0.0f || (fa == 0.0f && fb >= 0.0f);
    } else if (!(o.flags & OBJECT_SEGMENT_SPLIT) || h.count >= h.capacity) {
      positive = std::fabs(fa) > std::fabs(fb) ? fa > 0.0f : fb > 0.0f;
    } else {
      SceneObject& copy = h.objects[size_t(h.count++)];
      copy = o;
      f32 cut[3];
      segment_plane_intersect(n, o.A, o.B, cut);
      std::copy(cut, cut + 3, o.B);
      std::copy(cut, cut + 3, copy.A);
      o.depth = (o.A[2] + o.B[2]) * 0.5f;
      copy.depth = (copy.A[2] + copy.B[2]) * 0.5f;
      positive = fa > 0.0f;
    }
    if (hang_at(h, n, positive, o, node)) return;
  }
}

}  // namespace

void segment_plane_intersect(const BspNode& node, const f32 a[3], const f32 b[3], f32 out[3]) {
  const f32 d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const f32 along = node.a * d[0] + node.b * d[1] + node.c * d[2];
  const f32 t = along == 0.0f ? 1.0f : -node_distance(node, a) / along;
  for (int k = 0; k < 3; ++k) out[k] = a[k] + d[k] * t;
}

i32 hang_scene_objects(std::span<BspNode> nodes, i32 count, std::span<SceneObject> objects) {
  scene.HeroObjectList = nullptr;
  Hanging h{nodes, objects, 0, i32(std::min<size_t>(objects.size(), SCENE_OBJECTS_MAX))};
  h.count = std::clamp(count, 0, h.capacity);
  if (nodes.empty()) return h.count;
  for (i32 i = 0; i < h.count; ++i) {
    SceneObject& o = objects[size_t(i)];
    if ((o.flags & OBJECT_HERO_LIST) && scene.HeroObjectList) {
      object_list_insert(o, *scene.HeroObjectList);
    } else if (o.flags & (OBJECT_SEGMENT | OBJECT_SEGMENT_SPLIT)) {
      hang_segment(h, o);
    } else {
      hang_box(h, o);
    }
  }
  return h.count;
}
