// The key-map screen (MenuState 5): nineteen bindings in two columns, a
// "default keys" row and a "done" row. Selecting a binding waits for the
// next key pressed; Esc gives up the wait and leaves the binding as it was.
#include <algorithm>

#include "platform/display.h"
#include "render/screen_buffer.h"
#include "shell/files/config_file.h"
#include "shell/files/config_record.h"
#include "shell/menus/control_screens.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/menus/key_caps.h"
#include "shell/input/keyboard.h"
#include "shell/menus/menu.h"
#include "shell/shell_state.h"

namespace {

// Runs the key-binding screen as two modes sharing one selected row: menu mode moves the selection
// and acts on it, capture mode takes the next key for the selected binding. One call handles one
// frame, input first and drawing after, so a change shows at once. Bindings are read and written
// directly in the configuration record through a table of member pointers, and changes raise its
// changed flag.
constexpr u8 kOptionsMenu = 11;

struct Binding {
  const char* label;
  i32 ConfigRecord::*field;
};

constexpr Binding kBindings[KEYMAP_BINDINGS] = {
    {"KM_LEFT", &ConfigRecord::KeyLeft},         {"KM_RIGHT", &ConfigRecord::KeyRight},
    {"KM_UP", &ConfigRecord::KeyUp},             {"KM_DOWN", &ConfigRecord::KeyDown},
    {"KM_JUMP", &ConfigRecord::KeyJump},         {"KM_SIDEL", &ConfigRecord::KeySideL},
    {"KM_SIDE", &ConfigRecord::KeySide},         {"KM_SIDER", &ConfigRecord::KeySideR},
    {"KM_SNIPE", &ConfigRecord::KeySniper},      {"KM_FIRE", &ConfigRecord::KeyFire},
    {"KM_TURBO", &ConfigRecord::KeyTurbo},       {"KM_STURB", &ConfigRecord::KeySturbo},
    {"KM_LKUP", &ConfigRecord::KeyLookUp},       {"KM_LKDWN", &ConfigRecord::KeyLookDown},
    {"KM_ZOOMI", &ConfigRecord::KeyZoomIn},      {"KM_ZOOMO", &ConfigRecord::KeyZoomOut},
    {"KM_INEXT", &ConfigRecord::KeyItemNext},    {"KM_IPREV", &ConfigRecord::KeyItemPrev},
    {"KM_IUSE", &ConfigRecord::KeyItemUse},
};

KeymapScreen& K = control_screens.keymap;

// The capture ends on Esc (nothing changes) or on the first key pressed.
void capture_step() {
  if (key_flags.esc_hit) {
    K.capturing = 0;
    return;
  }
  // A code of 0 means no key yet, so capture stays on for the next frame.
  const int code = key_capture();
  if (code == 0) return;
  i32& word = keymap_binding(K.selected);
  // Pressing the key already bound ends the capture without marking the configuration changed.
  if (word != code) {
    word = code;
    config.config_changed = 1;
  }
  K.capturing = 0;
}

void pointer_select() {
  if (!control_pointer_active()) return;
  const int x = pointer_state.pointer_x, y = pointer_state.pointer_y;
  if (y < 64) {
    if (y >= 2 && y <= 17) K.selected = KEYMAP_ROW_RESET;
    if (y >= 18 && y <= 33) K.selected = KEYMAP_ROW_QUIT;
    return;
  }
  int r = (y - 50) / 30;
  if (r > 10) return;
  if (x >= 320) r += 10;
  if (r >= 0 && r < KEYMAP_BINDINGS) K.selected = r;
}

// 0 when the screen closed.
int menu_step() {
  // The single | makes both key tests run every frame; || would skip the second whenever the first
  // is true.
  const bool back = menu_up_pressed() | menu_left_pressed();
  const bool on = menu_down_pressed() | menu_right_pressed();
  if (back) K.selected = K.selected == 0 ? KEYMAP_ROWS - 1 : K.selected - 1;
  if (on) K.selected = K.selected == KEYMAP_ROWS - 1 ? 0 : K.selected + 1;
  pointer_select();
  if (key_flags.esc_hit) {
    shell.MenuState = kOptionsMenu;
    return 0;
  }
  if (!menu_select_pressed()) return 1;
  if (K.selected < KEYMAP_BINDINGS) {
    K.capturing = 1;
  } else if (K.selected == KEYMAP_ROW_RESET) {
    config_reset_keys();
    config.config_changed = 1;
  } else {
    shell.MenuState = kOptionsMenu;
    return 0;
  }
  return 1;
}

}  // namespace

// Returns a reference into the configuration itself, so assigning to it rebinds the key. An index
// out of range is clamped to the first or last binding.
i32& keymap_binding(int i) { return config.*kBindings[std::clamp(i, 0, KEYMAP_BINDINGS - 1)].field; }

void keymap_screen_open() {
  shell.MenuState = 5;
  K.selected = KEYMAP_ROW_QUIT;
  K.capturing = 0;
}

void keymap_row_draw(int i, const char* key, int scan_code) {
  const int column = i / 10, line = i % 10;
  const int y = 64 + 30 * line;
  // The highlight sits on the label while choosing and moves to the key name during capture.
  draw_text_small(!K.capturing && i == K.selected, 10 + 310 * column, y, font_find(key));
  // A key without a name yields 0, which makes an empty string.
  const char name[2] = {char(key_cap(scan_code)), 0};
  draw_text_small(K.capturing && i == K.selected, 210 + 310 * column, y, name);
}

void keymap_screen() {
  if (K.capturing) capture_step();
  else if (!menu_step()) return;
  clear_screen();
  for (int i = 0; i < KEYMAP_BINDINGS; ++i) keymap_row_draw(i, kBindings[i].label, keymap_binding(i));
  draw_text_small_centred(K.selected == KEYMAP_ROW_RESET, 16, font_find("KM_RESET"));
  draw_text_small_centred(K.selected == KEYMAP_ROW_QUIT, 32, font_find("KM_QUIT"));
  if (K.capturing) draw_text_small_centred(0, 354, font_find("KM_DOIT"));
  draw_arrow_cursor(pointer_state.pointer_x, pointer_state.pointer_y);
  present_frame();
  frame_clock_step_menu();
}
