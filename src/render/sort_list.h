// The depth sort list: triangles of models and whole objects of one object
// list, sorted farthest first by a float key compared as an integer, then
// drawn. Equal keys keep the order in which they were added (the first added
// is drawn first).
#pragma once

#include <array>

#include "render/model.h"
#include "render/polygon.h"

constexpr int SORT_LIST_SIZE = 4096;
constexpr f32 SORT_KEY_BIAS = 8000.0f;  // keeps every key positive

struct SortEntry {
  f32 key;
  const Face* face;          // null for a whole object
  const Vertex* vertices;    // the Vertex block of the triangle's part
  SceneObject* object;       // the whole object
  DrawMaterialTable materials;  // in force while the triangle is drawn
};

struct SortList {
  std::array<SortEntry, SORT_LIST_SIZE> entries;
  std::array<SortEntry*, SORT_LIST_SIZE> order;  // the array that is sorted
  i32 count;
  // 0: sum of the three depths (objects 3 x depth); 1: the largest; 2: the smallest.
  i32 DepthKeyMode;
};

extern SortList sort_list;

void set_depth_key_mode(i32 mode);
void sort_list_clear();
void sort_list_add_object(SceneObject& object);
// The front faces of every part not in `skip_mask`, with the material table
// they are drawn with. The parts' vertices stay on the vertex stack until
// the caller returns to its mark.
void sort_list_add_model(ModelPart* parts, i32 part_count, const Matrix34& matrix, DrawMaterialTable table,
                         u32 skip_mask);
// Sorts and draws the list; the current material table is the same after.
void sort_list_flush();
// Orders a before b when a's key is larger (keys compared as 32-bit patterns).
bool compare_sort_keys(const SortEntry* a, const SortEntry* b);

// Key of a triangle and of a whole object of depth d under the current mode.
f32 sort_key_triangle(const Vertex& a, const Vertex& b, const Vertex& c);
f32 sort_key_object(f32 depth);
// Sorts entries [first, first + n) of the order array, farthest first.
void sort_list_sort(i32 first, i32 n);
