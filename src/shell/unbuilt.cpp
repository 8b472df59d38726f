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
#include "platform/input.h"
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

// --- input devices ---------------------------------------------------------
InputDevices input_devices{};
void input_init(HINSTANCE, HWND) {}
void input_shutdown() {}
void key_event(int, int, int) {}
