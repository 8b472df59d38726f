#include "render/model.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "render/sort_list.h"
#include "render/triangle.h"
#include "render/vertex_stack.h"
#include "shell/run/error_log.h"

namespace {

// Takes and projects the part's vertices; null when the stack is full.
Vertex* project_part(ModelPart& part, const Matrix34& matrix) {
  Vertex* v = vertex_stack_alloc(part.vertex_count);
  if (!v) return nullptr;
  part.projected = v;
  for (i32 k = 0; k < part.vertex_count; ++k) project_point(matrix, part.vertices[k], v[k]);
  return v;
}

bool face_in_part(const Face& f, const ModelPart& part) {
  return f.vertex[0] < part.vertex_count && f.vertex[1] < part.vertex_count && f.vertex[2] < part.vertex_count;
}

bool skipped(u32 skip_mask, i32 part) { return part < 32 && ((skip_mask >> part) & 1); }

void draw_face(const Vertex* v, const Face& f) {
  clip_polygon(v[f.vertex[0]], v[f.vertex[1]], v[f.vertex[2]], f.uv[0], f.uv[1], f.uv[2], f.code);
}

// Calls take(face, a, b, c) for every face of the part that faces the
// viewer, until it returns false; false then.
template <class Take>
bool front_faces(const ModelPart& part, const Vertex* v, Take take) {
  for (i32 k = 0; k < part.face_count; ++k) {
    const Face& f = part.faces[k];
    if (!face_in_part(f, part)) continue;
    const Vertex &a = v[f.vertex[0]], &b = v[f.vertex[1]], &c = v[f.vertex[2]];
    if (back_face_value(a, b, c) >= 0.0f && !take(f, a, b, c)) return false;
  }
  return true;
}

// Stores an entry at `at` of the list's storage and moves it on; false
// (logged) when the storage is full.
bool add_entry(i32& at, const SortEntry& e) {
  if (at >= SORT_LIST_SIZE) {
    error_log("Too many polygons for current sort list");
    return false;
  }
  sort_list.entries[size_t(at++)] = e;
  return true;
}

}  // namespace

f32 back_face_value(const Vertex& a, const Vertex& b, const Vertex& c) {
  if ((a.clip | b.clip | c.clip) & CLIP_NEAR) {
    const f32 e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const f32 e2[3] = {c.x - b.x, c.y - b.y, c.z - b.z};
    const f32 n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    return b.x * n[0] + b.y * n[1] + b.z * n[2];
  }
  return (b.sx - a.sx) * (c.sy - a.sy) - (b.sy - a.sy) * (c.sx - a.sx);
}

void sort_list_add_model(ModelPart* parts, i32 part_count, const Matrix34& matrix, DrawMaterialTable table,
                         u32 skip_mask) {
  for (i32 i = 0; i < part_count; ++i) {
    if (skipped(skip_mask, i)) continue;
    const Vertex* v = project_part(parts[i], matrix);
    if (!v) continue;
    const bool room = front_faces(parts[i], v, [&](const Face& f, const Vertex& a, const Vertex& b, const Vertex& c) {
      return add_entry(sort_list.count, {sort_key_triangle(a, b, c), &f, v, nullptr, table});
    });
    if (!room) return;
  }
}

void draw_model_sorted(ModelPart* parts, i32 part_count, const Matrix34& matrix, u32 skip_mask) {
  AltSpanGroupFlag.per_face = 0;
  vertex_stack_mark();
  // The storage of the shared list is reused from its end on: when the list
  // is empty, as it is whenever objects are not sorted, that is entry 0.
  const i32 first = sort_list.count;
  i32 end = first;
  for (i32 i = 0; i < part_count; ++i) {
    if (skipped(skip_mask, i)) continue;
    const Vertex* v = project_part(parts[i], matrix);
    if (!v) continue;
    // A full list abandons the rest of this part; the next part tries again.
    front_faces(parts[i], v, [&](const Face& f, const Vertex& a, const Vertex& b, const Vertex& c) {
      return add_entry(end, {sort_key_triangle(a, b, c), &f, v, nullptr, {}});
    });
  }
  sort_list_sort(first, end - first);
  for (i32 i = first; i < end; ++i) {
    const SortEntry& e = *sort_list.order[size_t(i)];
    draw_face(e.vertices, *e.face);
  }
  vertex_stack_to_mark();
}

void draw_model(ModelPart* parts, i32 part_count, const Matrix34& matrix, u32 skip_mask) {
  AltSpanGroupFlag.per_face = 0;
  for (i32 i = 0; i < part_count; ++i) {
    if (skipped(skip_mask, i)) continue;
    Vertex* v = project_part(parts[i], matrix);
    if (!v) continue;
    front_faces(parts[i], v, [&](const Face& f, const Vertex&, const Vertex&, const Vertex&) {
      draw_face(v, f);
      return true;
    });
    vertex_stack_release(v, parts[i].vertex_count);
  }
}
