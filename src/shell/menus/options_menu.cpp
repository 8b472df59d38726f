// The options menu (MenuState 11): help, sound, the three control screens,
// the performance test, the skill level, the display screen and the way out;
// d3dgame adds its Direct3D screen before the way out. It opens over play or
// the front end with the system palette and gives the palette back when it
// closes, writing the configuration file first when a setting changed.
#include <algorithm>
#include <cstring>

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

constexpr int kPointerTop = 23;
constexpr int kRowStep = 36;
constexpr int kFirstRow = 49;
constexpr int kSkillItem = 6;
// d3dgame: "Direct3D" is item 8 at row 319 and the way out item 9 below it.
constexpr int kD3dItem = 8;
constexpr int kD3dRow = 319;
constexpr int kD3dQuitRow = 349;
constexpr int kD3dQuitPointerY = 334;  // pointer rows from here on pick the way out

enum Press { LEFT, RIGHT, SELECT };

constexpr const char* kKeys[OPTIONS_ITEMS] = {"OM_HELP", "OM_SOUND", "OM_JOY", "OM_MOUSE", "OM_KEY",
                                              "OM_PERF", nullptr,  "OM_DISPL", "OM_QUIT"};

int item_count() { return is_d3dgame() ? OPTIONS_ITEMS + 1 : OPTIONS_ITEMS; }
int quit_item() { return item_count() - 1; }

// Items 2-4 (the control screens) while the controls are hidden.
bool hidden(int item) { return shell.options_hide_controls && item >= 2 && item <= 4; }

void pointer_select() {
  int row = options_pointer_row(kPointerTop, kRowStep);
  if (row < 0) return;
  if (is_d3dgame() && row >= kD3dItem) row = pointer_state.pointer_y < kD3dQuitPointerY ? kD3dItem : quit_item();
  if (row < item_count() && !hidden(row)) os.menu_selected = row;
}

void skill_step(int step) {
  config.Skill += step;
  if (config.Skill < 0) config.Skill = 2;
  if (config.Skill > 2) config.Skill = 0;
  config.config_changed = 1;
}

// Items 0-7: the screen the item opens, or the skill step.
void open_or_step(int item, Press press) {
  switch (item) {
    case 0: help_open(); break;
    case 1: sound_options_open(); break;
    case 2: svc.joystick_screen_open(); break;
    case 3: svc.mouse_screen_open(); break;
    case 4: svc.keymap_screen_open(); break;
    case 5: perf_test_open(); break;
    case kSkillItem: skill_step(press == LEFT ? -1 : 1); break;
    case 7: display_options_open(); break;
    default: break;
  }
}

// The selected item's answer to one press; 0 when the menu is no longer
// the screen on show.
int act(int item, Press press) {
  if (hidden(item)) return 1;
  if (item == quit_item()) {
    if (press == SELECT) options_menu_close();
  } else if (is_d3dgame() && item == kD3dItem) {
    svc.d3d_options_enter();
  } else {
    open_or_step(item, press);
  }
  return shell.MenuState == MENU_OPTIONS;
}

// The skill item's text; a skill outside 0..2 (from a hand-edited file)
// shows as the nearest level.
const char* skill_key() {
  static constexpr const char* keys[3] = {"OM_SK_0", "OM_SK_1", "OM_SK_2"};
  return keys[std::clamp(config.Skill, 0, 2)];
}

}  // namespace

void options_menu_open() {
  if (shell.GameMode != MODE_FRONT_END) svc.SndPauseAll();
  shell.MenuState = MENU_OPTIONS;
  // Item 8 is selected: the way out in swgame, "Direct3D" in d3dgame.
  os.menu_selected = OPTIONS_ITEM_QUIT;
  svc.display_clear();
  palette_services.read(os.svlut);
  palette_services.set(0, 256, system_palette);
}

void options_menu() {
  const int items = item_count();
  if (menu_up_pressed()) {
    os.menu_selected = os.menu_selected == 0 ? items - 1 : os.menu_selected - 1;
    if (hidden(os.menu_selected)) os.menu_selected = 1;
  }
  if (menu_down_pressed()) {
    os.menu_selected = os.menu_selected == items - 1 ? 0 : os.menu_selected + 1;
    if (hidden(os.menu_selected)) os.menu_selected = 5;
  }
  pointer_select();
  if (key_flags.esc_hit) {
    options_menu_close();
    return;
  }
  // Left, right and select in turn act on the selected item; opening a
  // screen or closing the menu ends the frame before the next key is
  // looked at.
  if (menu_left_pressed() && !act(os.menu_selected, LEFT)) return;
  if (menu_right_pressed() && !act(os.menu_selected, RIGHT)) return;
  if (menu_select_pressed() && !act(os.menu_selected, SELECT)) return;

  clear_screen();
  for (int i = 0; i < OPTIONS_ITEMS - 1; ++i) {
    if (hidden(i)) continue;
    options_item_draw(i, i == kSkillItem ? skill_key() : kKeys[i]);
  }
  if (is_d3dgame()) {
    draw_item_centred(os.menu_selected == kD3dItem, kD3dRow, "Direct3D");
    draw_item_centred(os.menu_selected == quit_item(), kD3dQuitRow, font_find("OM_QUIT"));
  } else {
    options_item_draw(OPTIONS_ITEM_QUIT, "OM_QUIT");
  }
  draw_arrow_cursor(pointer_state.pointer_x, pointer_state.pointer_y);
  svc.present_frame();
  frame_clock_step_menu();
}

void options_item_draw(int i, const char* key) {
  draw_item_centred(i == os.menu_selected, kFirstRow + kRowStep * i, font_find(key));
}

void options_menu_close() {
  shell.MenuState = 0;
  if (config.config_changed) {
    svc.config_write();
    config.config_changed = 0;
  }
  // The display is cleared before the sniper view is shown again: clearing
  // it afterwards would take away the scope's frame round the view.
  svc.display_clear();
  palette_services.set(0, 256, os.svlut);
  if (shell.GameMode != MODE_FRONT_END) {
    svc.SndResumeAll();
    if (shell.GameMode == MODE_TRAVERSE && svc.sniper_view_restore) svc.sniper_view_restore();
  }
}
