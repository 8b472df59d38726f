// Entry points whose subsystems are not built yet.
//
// Every routine here is declared in the header of the subsystem that will own
// it and does the least its callers need (a game mode with nothing behind it
// returns to the title). When the real routine is written, delete its stub
// from this file: a routine defined twice does not link.
//
// This file is the list of what is still missing; keep it short and sorted by
// subsystem.

#include "platform/display.h"
#include "platform/palette.h"
#include "render/raster_tables.h"
#include "render/span_fill.h"
#include "shell/data_paths.h"
#include "shell/font_table.h"
#include "shell/frame_clock.h"

// --- language resource file and text drawing -----------------------------
const char* font_find(const char*) { return nullptr; }
const char* font_find_quiet(const char*) { return nullptr; }
const char* font_find_or(const char*, const char* fallback) { return fallback; }
bool font_table_loaded() { return false; }
void font_select() {}
void draw_glyph8(int, int, int, int) {}
void draw_debug_text(int, int, int, const char*) {}
int text_width_big(const char*) { return 0; }
int text_width_small(const char*) { return 0; }
void draw_text_big(int, int, int, const char*) {}
void draw_text_small(int, int, int, const char*) {}
void draw_text_centred(int, int, const char*) {}
void draw_text_small_centred(int, int, const char*) {}
void draw_text_big_scaled(int, int, int, const char*, f32) {}
void draw_text_big_centred_scaled(int, int, const char*, f32) {}
void draw_flash_frame(int, int, int, int) {}
void font_table_load(const char*) {}

// --- data paths --------------------------------------------------------------
std::string save_dir_path(std::string_view name) { return "SAVES/" + std::string(name); }
void copy_level_files(int) {}
void scratch_clean() {}

// --- frame clock -------------------------------------------------------------
FrameClock main_clock{1.0f, 1, 4, 1.0f, 1.0f / 30, 0};
FrameClock demo_clock{1.0f, 1, 4, 1.0f, 1.0f / 30, 0};
i32 DrawFrameFlag = 1;
void frame_clock_reset(FrameClock& clock) { clock = FrameClock{1.0f, 1, 4, 1.0f, 1.0f / 30, 0}; }
void frame_clock_step() {}
void frame_clock_step_menu() {}
u32 read_cycle_counter() { return 0; }
u32* cycle_counter_alloc(const char*) {
  static u32 slot;
  return &slot;
}
void timing_line_draw(int, int, int) {}

// --- rasteriser tables ----------------------------------------------------
void RasterInit() {}
void RasterShutdown() {}
void SelectSpanFillers(int) {}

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
u32 clock_ms() { return 0; }
