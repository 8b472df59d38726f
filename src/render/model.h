// Models: movable meshes of parts (aliens, the hero, debris, pickups) that
// are not part of an arena's tree, drawn in face order or depth-sorted.
#pragma once

#include "render/matrix.h"
#include "render/scene_walk.h"

// One part of a model.
struct ModelPart {
  i32 vertex_count;
  i32 face_count;
  const f32 (*vertices)[3];  // model space
  const Face* faces;
  Vertex* projected;  // the part's Vertex block while it is being drawn
  // Bounds of the part as posed this frame (world space), read when an
  // object is split by parts.
  f32 bounds_min[3];
  f32 bounds_max[3];
  // Of the model data: the part's name (zero-terminated), its pivot and the
  // box of its vertices in model space (minimum x, y, z, maximum x, y, z).
  char name[12];
  f32 pivot[3];
  f32 bounds[6];
};

// A model as the drawers and the part splitting read it: its parts, and the
// part that others hang on (an index below 32, else none) with the mask of
// the parts that follow its side of a plane.
struct Model {
  ModelPart* parts;
  i32 part_count;
  i32 linked_part;
  u32 linked_mask;
};

// The back-face value of a triangle: drawn when it is 0 or above. Computed
// in camera space when a corner is nearer than the near plane, else on the
// screen.
f32 back_face_value(const Vertex& a, const Vertex& b, const Vertex& c);

// A model depth-sorted on its own, under the current material table; bit i
// of `skip_mask` leaves part i out.
void draw_model_sorted(ModelPart* parts, i32 part_count, const Matrix34& matrix, u32 skip_mask);
// A model in face order, without sorting.
void draw_model(ModelPart* parts, i32 part_count, const Matrix34& matrix, u32 skip_mask);
