// Entry points whose subsystems are not built yet.
//
// Every routine here is declared in the header of the subsystem that will own
// it and does the least its callers need (a game mode with nothing behind it
// returns to the title). When the real routine is written, delete its stub
// from this file: a routine defined twice does not link.
//
// This file is the list of what is still missing; keep it short and sorted by
// subsystem.

#include "level/camera.h"
#include "platform/display.h"
#include "platform/palette.h"
#include "render/effect_fills.h"
#include "shell/demo.h"
#include "shell/loading_bar.h"
#include "shell/save_file.h"

// --- loading bar ----------------------------------------------------------
LoadProgress load_progress{};
void load_progress_set(int step, int total) {
  load_progress.step = step;
  load_progress.total = total;
  load_progress.done = 0;
}
void load_progress_copy(u32 done, u32 total) {
  load_progress.done = done;
  load_progress.copy_total = total;
}

// --- save and demo files ---------------------------------------------------
DemoState demo_state{};
int save_read_packet(const char*, void*) { return 0; }
void save_write_packet(const char*, const void*) {}

// --- backdrop and screen-space effects ---------------------------------------
void DrawShimmerTriangle(const Vertex&, const Vertex&, const Vertex&) {}
void DrawReflectionTriangle(i32, const Vertex&, const Vertex&, const Vertex&) {}

// --- level play: camera ----------------------------------------------------------
CameraBlock camera_block{};

// --- display and palette -----------------------------------------------------
void palette_set(int, int, const u8*) {}
void palette_store(int, int, const u8*) {}
void palette_mark(int, int, const u8*) {}
void palette_flush() {}
void palette_brighten(int, int) {}
void palette_read(u8* out) {
  for (int i = 0; i < 768; ++i) out[i] = 0;
}
void wait_vblank() {}
void present_frame() {}
void present_frame_at(int, int, int, int) {}
void present_fullscreen(const u8*) {}
void display_clear() {}
void pump_messages() {}
// Advances on every read, so that a wait on the clock always ends.
u32 clock_ms() {
  static u32 now;
  return now++;
}
