// The performance test of the options menu (MenuState 6): the grid of
// turning textured triangles drawn as fast as the machine can, with the
// running average frame length shown as a score beside three reference
// machines. P pauses the measurement, the tenth numbered key restarts the
// elapsed time, select moves on to the diagnostics page and from there back
// to the options menu.
#include <algorithm>
#include <cstdio>
#include <span>

#include "render/screen_buffer.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/memory/mem_heap.h"
#include "shell/menus/menu.h"
#include "shell/menus/options_screens.h"
#include "shell/menus/perf_check.h"
#include "shell/input/pointer.h"
#include "shell/shell_state.h"

namespace {

OptionsScreens& os = options_screens;
OptionsServices& svc = options_services;

constexpr int kTexturePixels = PERF_TEXTURE_SIDE * PERF_TEXTURE_SIDE;
constexpr int kRestartSlot = 9;  // the tenth numbered key, 0 by default
constexpr f32 kLeastAverage = 0.1f;
constexpr f32 kScoreScale = 125.0f;  // score of a frame of one 1/30 second
constexpr int kBarLeft = 140;
constexpr int kBarRight = 500;
constexpr u8 kBarColour = 2;
constexpr int kLabelX = 10;

// The frame lengths, in 1/30 seconds, of the three reference machines.
constexpr f32 kReferenceSteps[3] = {2.83f, 1.93f, 1.25f};
constexpr const char* kLabels[4] = {"PRF_P90", "PRF_P166", "PRF_P200", "PRF_THIS"};

void texture_make() {
  os.perf_texture = static_cast<u8*>(MemAlloc(kTexturePixels, "perftest"));
  for (int r = 0; r < PERF_TEXTURE_SIDE; ++r)
    for (int c = 0; c < PERF_TEXTURE_SIDE; ++c) os.perf_texture[r * PERF_TEXTURE_SIDE + c] = u8((3 * r + 7 * c) % 256);
  Material& m = os.perf_material;
  material_init_texture(m, "perftest", os.perf_texture, PERF_TEXTURE_SIDE, PERF_TEXTURE_SIDE, 0,
                        std::span<u8>(os.perf_texture, kTexturePixels));
  m.log2_width = 8;
  m.u_mask = 255;
  m.v_mask = 0xFF00;
  m.inverse_u_mask = 0xFFFFFF00;
  m.detail_threshold1 = 1.0e16f;
}

// The frame clock stepped without the limiter, so the test runs as fast as
// the machine can.
void clock_step_unthrottled() {
  const i32 limiter = shell.frame_limiter;
  shell.frame_limiter = 0;
  frame_clock_step();
  shell.frame_limiter = limiter;
}

// PRF_ELAP with the whole minutes and the seconds left over; a text that
// does not take exactly those two numbers is shown with them after it.
void elapsed_draw() {
  const char* format = font_find("PRF_ELAP");
  const int minutes = int(os.perf_elapsed / 60.0f);
  const f64 seconds = f64(os.perf_elapsed) - f64(minutes) * 60.0;
  char text[160];
  if (format_conversions_are(format, "df"))
    std::snprintf(text, sizeof text, format, minutes, seconds);
  else
    std::snprintf(text, sizeof text, "%s %d:%04.1f", format, minutes, seconds);
  draw_text_small(0, 2, 350, text);
}

void test_page() {
  clear_screen();
  draw_text_centred(0, 31, font_find("PRF_TEST"));
  perf_test_frame();
  os.perf_elapsed += main_clock.frame_time;
  os.perf_sum += main_clock.scale;
  os.perf_count += 1;
  const f32 average = std::max(os.perf_sum / f32(os.perf_count), kLeastAverage);
  // After an hour of frames the average carries on from its present value
  // as one frame, so the sum never grows too large to move.
  if (os.perf_count > PERF_AVERAGE_FRAMES) {
    os.perf_sum = average;
    os.perf_count = 1;
  }
  for (int i = 0; i < 4; ++i) draw_text_small(0, kLabelX, 100 + 22 * i, font_find(kLabels[i]));
  for (int i = 0; i < 3; ++i) perf_bar_draw(i, kReferenceSteps[i]);
  perf_bar_draw(3, average);
  elapsed_draw();
  draw_arrow_cursor(pointer_state.pointer_x, pointer_state.pointer_y);
  svc.present_frame();
}

}  // namespace

void perf_test_open() {
  shell.MenuState = MENU_PERF_TEST;
  svc.frontend_music_stop();
  os.perf_page = 0;
  if (!os.perf_texture) {
    texture_make();
    perf_grid_texture_acquire(os.perf_material, os.perf_texture_palette);
  }
  os.perf_elapsed = 0.0f;
  os.perf_sum = 0.0f;
  os.perf_count = 0;
  os.perf_paused = 0;
}

void perf_test_screen() {
  if (key_flags.esc_hit) {
    perf_test_close();
    return;
  }
  if (key_flags.p_hit) os.perf_paused = !os.perf_paused;
  if (key_flags.cmd_digit_hit[kRestartSlot]) {
    os.perf_elapsed = 0.0f;
    os.perf_paused = 0;
  }
  if (menu_select_pressed()) {
    if (os.perf_page != 0) {
      perf_test_close();
      return;
    }
    os.perf_page = 1;
  }
  if (os.perf_page != 0) {
    diagnostics_screen();
    return;
  }
  // While paused the time runs on but nothing is drawn or measured.
  if (os.perf_paused) os.perf_elapsed += main_clock.frame_time;
  else test_page();
  clock_step_unthrottled();
}

void perf_test_close() {
  shell.MenuState = MENU_OPTIONS;
  if (shell.GameMode == MODE_FRONT_END) svc.frontend_music_start();
  if (os.perf_texture) perf_grid_texture_release(os.perf_material, os.perf_texture_palette);
  MemFree(os.perf_texture);
  os.perf_texture = nullptr;
  os.perf_material.pixels = nullptr;
}

void perf_test_frame() { perf_grid_draw(os.perf_material, os.perf_angle); }

void perf_bar_draw(int i, f32 frame_step) {
  const f32 score = kScoreScale / frame_step;
  const int r = 100 + 22 * i;
  const int x1 = std::min(kBarLeft + int(score * f32(kBarRight - kBarLeft) / kScoreScale), kBarRight);
  fill_rect(kBarColour, kBarLeft, r - 12, x1, r);
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(score + 0.5f));
  draw_text_small(0, x1 + 10, r, text);
}
