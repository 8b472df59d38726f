/*
 * Hands out runs of consecutive Vertex records from one static array and takes them back in
 * reverse order. Allocation and release move the top pointer and the used count together, so the
 * count stays equal to the distance of top from the first record. A mark saves both as a pair, and
 * going back to it drops everything taken since without separate releases.
 */
#include "render/vertex_stack.h"

#include <cstdint>

#include "shell/run/error_log.h"
#include "shell/run/frame_clock.h"
#include "shell/shell_state.h"

VertexStack vertex_stack{{}, vertex_stack.records.data(), 0, 0, {}, {}};

Vertex* vertex_stack_alloc(i32 n) {
  // A negative count gets null with no log entry and no quit request; zero gets the current top.
  if (n < 0) return nullptr;
  if (vertex_stack.used + n <= VERTEX_STACK_SIZE) {
    Vertex* block = vertex_stack.top;
    vertex_stack.top += n;
    vertex_stack.used += n;
    return block;
  }
  error_logf("Too many vertices requested: %d req, %d in use", n, vertex_stack.used);
  if (DrawFrameFlag == 0) error_log("Guess what?");
  shell.quit_requested = 1;
  return nullptr;
}

void vertex_stack_release(Vertex* p, i32 n) {
  // Distance in records from the block to the top, without assuming that p
  // points into the stack.
  auto top = reinterpret_cast<std::intptr_t>(vertex_stack.top);
  auto at = reinterpret_cast<std::intptr_t>(p);
  // With blocks of 4 and then 3 taken, releasing the first with n = 4 gives k = 7, which lands in
  // the wrong-order branch.
  std::intptr_t k = (top - at) / static_cast<std::intptr_t>(sizeof(Vertex));
  // A block that would reach below the first record was never taken.
  if (k == n && n >= 0 && n <= vertex_stack.used) {
    vertex_stack.top = p;
    vertex_stack.used -= n;
  } else if (k > n) {
    error_log("Vertices released in wrong order or not enough vertices released");
  } else {
    error_log("Too many vertices released for this pointer");
  }
}

void vertex_stack_mark() {
  if (vertex_stack.mark_depth == VERTEX_MARK_DEPTH) {
    error_log("No more vertex stack space");
    return;
  }
  vertex_stack.mark_top[vertex_stack.mark_depth] = vertex_stack.top;
  vertex_stack.mark_used[vertex_stack.mark_depth] = vertex_stack.used;
  ++vertex_stack.mark_depth;
}

void vertex_stack_to_mark() {
  if (vertex_stack.mark_depth == 0) {
    error_log("cannot pop from vertex stack");
    return;
  }
  --vertex_stack.mark_depth;
  vertex_stack.top = vertex_stack.mark_top[vertex_stack.mark_depth];
  vertex_stack.used = vertex_stack.mark_used[vertex_stack.mark_depth];
}

void vertex_stack_reset() {
  vertex_stack.top = vertex_stack.records.data();
  vertex_stack.used = 0;
  vertex_stack.mark_depth = 0;
}
