// An arena: a named region of a level, its geometry and the state of its
// face groups.
#pragma once

#include "level/arena_block.h"
#include "render/face_groups.h"
#include "render/material.h"

struct Arena {
  char name[9];
  ArenaBlock block;  // counts, material names, nodes, faces, vertices, trailing data
  Material** materials;  // the resolved material list (one per name); null until resolved
  Vertex* projected_vertices;  // while the arena is being drawn
  FaceGroups groups;
};
