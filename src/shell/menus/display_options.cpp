// The display screen (MenuState 7): the brightness, added to every colour
// sent to the display, judged against four test ramps of grey, red, green
// and blue; the perspective correction switch; and the way back. F11 in
// play steps the brightness without the screen.
#include <algorithm>
#include <cstdio>

#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "shell/files/config_record.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/menus/menu.h"
#include "shell/menus/options_screens.h"
#include "shell/input/pointer.h"
#include "shell/program.h"
#include "shell/shell_state.h"

namespace {

OptionsScreens& os = options_screens;
OptionsServices& svc = options_services;

constexpr int kPointerTop = 5;
constexpr int kRowStep = 36;
constexpr int kItemBrightness = 0;
constexpr int kItemDetail = 1;
constexpr int kItemDone = 2;
// The test ramps: 48 steps each of grey, red, green and blue from colour 64.
constexpr int kRampFirst = 64;
constexpr int kRampSteps = 48;
constexpr int kRamps = 4;

// The brightness moved by `step`, wrapping over 0..7.
void brightness_move(int step) {
  config.Brightness = ((config.Brightness + step) % BRIGHTNESS_LEVELS + BRIGHTNESS_LEVELS) % BRIGHTNESS_LEVELS;
}

// d3dgame's textures and backdrop surfaces hold colours with the old
// brightness: they are made again.
void d3d_brightness_follow() {
  if (!is_d3dgame()) return;
  if (svc.textures_flush) svc.textures_flush();
  if (svc.backdrop_surfaces_remake) svc.backdrop_surfaces_remake();
}

void brightness_step(int step) {
  brightness_move(step);
  config.config_changed = 1;
  // The same colours sent again take the new brightness.
  palette_services.set(0, 256, os.slut);
  d3d_brightness_follow();
}

void detail_toggle() {
  config.ForcePCorrect = config.ForcePCorrect ? 0 : 1;
  config.config_changed = 1;
}

// DSP_BRGT with the brightness as its number; a text that does not take
// exactly one number is shown with the number after it.
void brightness_draw(int selected) {
  const char* format = font_find("DSP_BRGT");
  char text[160];
  if (format_conversions_are(format, "d")) std::snprintf(text, sizeof text, format, int(config.Brightness));
  else std::snprintf(text, sizeof text, "%s %d", format, int(config.Brightness));
  draw_item_centred(selected, 31, text);
}

}  // namespace

void display_options_open() {
  shell.MenuState = MENU_DISPLAY;
  os.display_selected = kItemDone;
  palette_services.read(os.dlut);
  std::copy(os.dlut, os.dlut + 3 * kRampFirst, os.slut);
  for (int i = 0; i < kRampSteps; ++i) {
    const u8 v = u8(i * 255 / (kRampSteps - 1));
    const u8 ramps[kRamps][3] = {{v, v, v}, {v, 0, 0}, {0, v, 0}, {0, 0, v}};
    for (int b = 0; b < kRamps; ++b)
      std::copy(ramps[b], ramps[b] + 3, os.slut + 3 * (kRampFirst + kRampSteps * b + i));
  }
  palette_set_upper(PaletteBytes(os.slut, 768));
}

void display_options_screen() {
  if (menu_up_pressed()) os.display_selected = os.display_selected == 0 ? kItemDone : os.display_selected - 1;
  if (menu_down_pressed()) os.display_selected = os.display_selected == kItemDone ? 0 : os.display_selected + 1;
  const int row = options_pointer_row(kPointerTop, kRowStep);
  if (row >= 0 && row <= kItemDone) os.display_selected = row;
  if (key_flags.esc_hit) {
    display_options_close();
    return;
  }
  const bool left = menu_left_pressed(), right = menu_right_pressed(), select = menu_select_pressed();
  switch (os.display_selected) {
    case kItemBrightness:
      if (left) brightness_step(-1);
      if (right) brightness_step(1);
      if (select) brightness_step(1);
      break;
    case kItemDetail:
      for (bool pressed : {left, right, select})
        if (pressed) detail_toggle();
      break;
    default:
      if (select) {
        display_options_close();
        return;
      }
      break;
  }

  clear_screen();
  brightness_draw(os.display_selected == kItemBrightness);
  draw_item_centred(os.display_selected == kItemDetail, 67, font_find(config.ForcePCorrect ? "DSP_DETH" : "DSP_DETL"));
  draw_item_centred(os.display_selected == kItemDone, 103, font_find("DSP_QUIT"));
  display_test_pattern();
  draw_arrow_cursor(pointer_state.pointer_x, pointer_state.pointer_y);
  svc.present_frame();
  frame_clock_step_menu();
}

void display_test_pattern() {
  for (int b = 0; b < kRamps; ++b)
    for (int i = 0; i < kRampSteps; ++i)
      fill_rect(kRampFirst + kRampSteps * b + i, 60 + 10 * i, 200 + 32 * b, 69 + 10 * i, 231 + 32 * b);
}

void display_options_close() {
  shell.MenuState = MENU_OPTIONS;
  palette_services.set(0, 256, os.dlut);
}

void brightness_cycle() {
  u8 palette[768];
  palette_services.read(palette);
  brightness_move(1);
  palette_services.set(0, 256, palette);
  d3d_brightness_follow();
}
