// The help page (MenuState 10): eighteen lines of keys and what they do,
// opened from the options menu or by F1 in play. Any menu key closes it
// and returns to what it interrupted; play's sounds wait while it is open.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "render/screen_buffer.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/menus/menu.h"
#include "shell/menus/options_screens.h"
#include "shell/input/pointer.h"
#include "shell/shell_state.h"

namespace {

OptionsScreens& os = options_screens;
OptionsServices& svc = options_services;

constexpr int kFirstLineRow = 60;
constexpr int kLineStep = 16;
constexpr int kKeyX = 4;
constexpr int kMeaningX = 150;

}  // namespace

void help_open() {
  if (shell.GameMode != MODE_FRONT_END && shell.MenuState == 0) svc.SndPauseAll();
  os.help_return = shell.MenuState;
  shell.MenuState = MENU_HELP;
  svc.display_clear();
}

void help_screen() {
  // Every key test runs each frame, so each keeps its own repeat state.
  const bool esc = key_flags.esc_hit != 0;
  const bool select = menu_select_pressed(), up = menu_up_pressed(), down = menu_down_pressed();
  const bool left = menu_left_pressed(), right = menu_right_pressed();
  if (esc || select || up || down || left || right) {
    help_close();
    return;
  }
  clear_screen();
  draw_text_centred(0, 31, font_find("HELP_TOP"));
  char key[16];
  for (int i = 1; i <= HELP_LINES; ++i) {
    std::snprintf(key, sizeof key, "HELP_%2.2d", i);
    help_line(i - 1, key);
  }
  draw_text_small_centred(0, 354, font_find("HELP_BOT"));
  draw_arrow_cursor(pointer_state.pointer_x, pointer_state.pointer_y);
  svc.present_frame();
  frame_clock_step_menu();
}

void help_line(int i, const char* key) {
  const char* text = font_find(key);
  const int row = kFirstLineRow + kLineStep * i;
  const char* tab = std::strchr(text, '\t');
  if (!tab) {
    draw_text_small(0, kKeyX, row, text);
    return;
  }
  // The part before the tab is copied out: the language text stays as it is.
  char before[128];
  const size_t length = std::min(size_t(tab - text), sizeof before - 1);
  std::memcpy(before, text, length);
  before[length] = 0;
  draw_text_small(0, kKeyX, row, before);
  draw_text_small(0, kMeaningX, row, tab + 1);
}

void help_close() {
  shell.MenuState = os.help_return;
  if (shell.GameMode != MODE_FRONT_END && os.help_return == 0) {
    svc.SndResumeAll();
    if (shell.GameMode == MODE_TRAVERSE && svc.sniper_view_restore) svc.sniper_view_restore();
  }
}
