// The memory pool and the 600x360 view, set up once for the benchmarks that
// draw into the view; d3dgame's platform, started once for those that draw
// through its device.
#pragma once

#include "d3d/d3d_device.h"
#include "platform/window.h"
#include "render/screen_buffer.h"
#include "shell/files/config_record.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/program.h"
#include "shell/shell_state.h"
#include "support/headless_fixture.h"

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

// d3dgame's platform on the headless host (display, device, back surface),
// started once; false when it cannot start. The program flag is left on
// swgame: a benchmark of d3dgame's path sets it while it runs.
inline bool bench_d3d_started() {
  static int started = -1;
  if (started >= 0) return started == 1;
  bench_view_setup();
  reset_headless();
  config = config_defaults;
  running_program = Program::d3dgame;
  d3d_state_reset();
  started = platform_init(nullptr, nullptr, "", 1) ? 1 : 0;
  running_program = Program::swgame;
  return started == 1;
}
