// The memory pool and the 600x360 view, set up once for the benchmarks that
// draw into the view.
#pragma once

#include "render/screen_buffer.h"
#include "shell/mem_heap.h"
#include "shell/mem_pool.h"
#include "shell/shell_state.h"

inline void bench_view_setup() {
  static bool done = false;
  if (done) return;
  done = true;
  shell_state_clear();
  MemInit(0);
  shell.pool_size_kb = 16384;
  pool_init();
  screen_buffer_init();
}
