#include "render/sort_list.h"

#include <algorithm>
#include <cstring>

#include "render/triangle.h"
#include "shell/run/error_log.h"

SortList sort_list;

namespace {

i32 key_bits(f32 key) {
  i32 bits;
  std::memcpy(&bits, &key, 4);
  return bits;
}

void log_full() { error_log("Too many polygons for current sort list"); }

}  // namespace

void set_depth_key_mode(i32 mode) { sort_list.DepthKeyMode = mode; }

void sort_list_clear() { sort_list.count = 0; }

f32 sort_key_triangle(const Vertex& a, const Vertex& b, const Vertex& c) {
  switch (sort_list.DepthKeyMode) {
    case 1: return std::max(std::max(a.z, b.z), c.z) + SORT_KEY_BIAS;
    case 2: return std::min(std::min(a.z, b.z), c.z) + SORT_KEY_BIAS;
    default: return a.z + b.z + c.z + SORT_KEY_BIAS;
  }
}

f32 sort_key_object(f32 depth) {
  return sort_list.DepthKeyMode == 1 || sort_list.DepthKeyMode == 2 ? depth + SORT_KEY_BIAS
                                                                      : 3.0f * depth + SORT_KEY_BIAS;
}

bool compare_sort_keys(const SortEntry* a, const SortEntry* b) {
  // Positive floats order like their bit patterns, hence the bias. Compared,
  // not subtracted, so that no key can overflow the comparison, and ties go
  // by the entries' places, which are in the order they were added.
  const i32 ka = key_bits(a->key), kb = key_bits(b->key);
  if (ka != kb) return ka > kb;
  return a < b;
}

void sort_list_sort(i32 first, i32 n) {
  for (i32 i = 0; i < n; ++i) sort_list.order[size_t(first + i)] = &sort_list.entries[size_t(first + i)];
  std::sort(sort_list.order.begin() + first, sort_list.order.begin() + first + n, compare_sort_keys);
}

void sort_list_add_object(SceneObject& object) {
  if (sort_list.count >= SORT_LIST_SIZE) {
    log_full();
    return;
  }
  sort_list.entries[size_t(sort_list.count++)] = {sort_key_object(object.depth), nullptr, nullptr, &object, {}};
}

void sort_list_flush() {
  AltSpanGroupFlag.per_face = 0;
  sort_list_sort(0, sort_list.count);
  const DrawMaterialTable saved{materials.current_table, materials.current_count};
  // Only the entries sorted here are drawn: a callback that adds to the
  // list meanwhile does not reach into the unsorted part of it.
  const i32 sorted = sort_list.count;
  for (i32 i = 0; i < sorted; ++i) {
    const SortEntry& e = *sort_list.order[size_t(i)];
    if (!e.face) {
      if (e.object->draw) e.object->draw(*e.object);
      continue;
    }
    const Vertex* v = e.vertices;
    const Face& f = *e.face;
    materials.current_table = e.materials.table;
    materials.current_count = e.materials.count;
    clip_polygon(v[f.vertex[0]], v[f.vertex[1]], v[f.vertex[2]], f.uv[0], f.uv[1], f.uv[2], f.code);
    materials.current_table = saved.table;
    materials.current_count = saved.count;
  }
}
