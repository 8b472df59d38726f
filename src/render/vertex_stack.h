// The one static stack of Vertex records every 3D drawing path takes its
// points from, strictly last-in first-out, with an 8-deep stack of marks.
#pragma once

#include <array>

#include "render/vertex.h"

constexpr int VERTEX_STACK_SIZE = 4096;
constexpr int VERTEX_MARK_DEPTH = 8;

struct VertexStack {
  std::array<Vertex, VERTEX_STACK_SIZE> records;
  Vertex* top;  // first free record
  i32 used;     // records taken
  i32 mark_depth;
  std::array<Vertex*, VERTEX_MARK_DEPTH> mark_top;
  std::array<i32, VERTEX_MARK_DEPTH> mark_used;
};

extern VertexStack vertex_stack;

// n consecutive records, or null (the request is logged and the program is
// asked to stop at the end of the frame). Callers skip drawing on null.
Vertex* vertex_stack_alloc(i32 n);
// Gives back the last block taken; anything else is logged and ignored.
void vertex_stack_release(Vertex* p, i32 n);
void vertex_stack_mark();
void vertex_stack_to_mark();
// Empties the stack and its marks (start-up state).
void vertex_stack_reset();
