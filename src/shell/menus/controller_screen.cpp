/*
 * Runs one frame of either the joystick or the mouse settings screen, with a ControllerKind table
 * supplying whatever differs between them. controller_screen_frame reads the device, moves the
 * selection by keys and then by pointer, applies left, right or select, and draws the result. The
 * selection lives in the ControllerScreen, while axis letters and button masks are edited in place
 * in the buffers the table points to, with config_changed set. Rows are numbered through four
 * items, the axes and sixteen actions, so an action's row number depends on how many axes the
 * device has.
 */
#include "shell/menus/controller_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/display.h"
#include "platform/force_feedback.h"
#include "platform/input.h"
#include "render/screen_buffer.h"
#include "shell/files/config_record.h"
#include "shell/float_int.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/menus/menu.h"

ControlScreens control_screens{};

namespace {

// Kept constant beside the changeable record, so that control_screen_services_reset has the
// original routines to copy back.
const ControlScreenServices kGameServices = {joystick_caps, joystick_read, joystick_axes_setup, InitForceFeedback};

constexpr u8 kCellSet = 6;
constexpr u8 kCellOutline = 14;

// With 2 axes, action 0 is row 6, action 15 is row 21 and row_count gives 22.
int action_row(const ControllerScreen& s, int action) { return CONTROLLER_ROW_AXES + s.axes + action; }
bool is_axis_row(const ControllerScreen& s, int row) {
  return row >= CONTROLLER_ROW_AXES && row < CONTROLLER_ROW_AXES + s.axes;
}
bool is_action_row(const ControllerScreen& s, int row) {
  return row >= action_row(s, 0) && row < action_row(s, CONTROLLER_ACTIONS);
}
int row_count(const ControllerScreen& s) { return CONTROLLER_ROW_AXES + s.axes + CONTROLLER_ACTIONS; }

// The grid's left edge, so that the cells sit centred on column 428.
int grid_left(int count) { return 428 - count * 16 / 2; }

void pointer_select(ControllerScreen& s) {
  // A resting pointer changes nothing; otherwise it would undo each move made with the keys.
  if (!control_pointer_active()) return;
  const int x = pointer_state.pointer_x, y = pointer_state.pointer_y;
  if (x < 250) {
    // The bands are 16 pixels high and match the drawing: y 20 gives 18 / 16 = row 1, and below it
    // y 300 gives 41 / 16 = axis 2.
    int r = (y - 2) / 16;
    if (r >= 0 && r <= CONTROLLER_ROW_QUIT) s.row = r;
    r = (y - 259) / 16;
    if (r >= 0 && r < s.axes) s.row = CONTROLLER_ROW_AXES + r;
    return;
  }
  const int r = (y - 33) / 16;
  if (r < 0 || r >= CONTROLLER_ACTIONS) return;
  s.row = action_row(s, r);
  // With 10 buttons the grid starts at 428 - 80 = 348, so x 400 gives column 3. The clamp takes
  // positions beside the grid to its first or last column.
  s.column = s.buttons > 0 ? std::clamp((x - grid_left(s.buttons)) / 16, 0, s.buttons - 1) : 0;
}

// Left (-1) or right (+1) on the selected row.
void step(const ControllerKind& k, int direction) {
  ControllerScreen& s = *k.screen;
  if (s.row == CONTROLLER_ROW_ON || s.row == CONTROLLER_ROW_TYPE) {
    k.toggle(s.row);
  } else if (is_axis_row(s, s.row)) {
    controller_axis_cycle(k.axes_map, k.axes_map_size, s.row - CONTROLLER_ROW_AXES, direction);
  } else if (is_action_row(s, s.row) && s.buttons > 0) {
    // Adding the count keeps the sum from going negative: with 10 buttons, left from column 0
    // gives (0 - 1 + 10) % 10 = 9. The test for buttons also keeps the division from being by
    // zero.
    s.column = (s.column + direction + s.buttons) % s.buttons;
  }
}

// 0 when the screen closed.
int select(const ControllerKind& k) {
  ControllerScreen& s = *k.screen;
  if (s.row == CONTROLLER_ROW_QUIT) {
    k.close();
    return 0;
  }
  if (s.row == CONTROLLER_ROW_ON || s.row == CONTROLLER_ROW_TYPE) {
    k.toggle(s.row);
  } else if (is_axis_row(s, s.row)) {
    // Select moves an axis letter forward, just as right does.
    controller_axis_cycle(k.axes_map, k.axes_map_size, s.row - CONTROLLER_ROW_AXES, 1);
  } else if (is_action_row(s, s.row) && s.buttons > 0) {
    controller_action_toggle(k.button_maps, s.row - action_row(s, 0), s.column);
  }
  return 1;
}

void draw(const ControllerKind& k) {
  const ControllerScreen& s = *k.screen;
  clear_screen();
  controller_item_draw(s, CONTROLLER_ROW_TEST, "JOY_TEST");
  controller_item_draw(s, CONTROLLER_ROW_ON, k.row_text(CONTROLLER_ROW_ON));
  controller_item_draw(s, CONTROLLER_ROW_TYPE, k.row_text(CONTROLLER_ROW_TYPE));
  controller_item_draw(s, CONTROLLER_ROW_QUIT, "JOY_QUIT");
  controller_action_row_draw(s, -1, font_find("JOY_B"), k.held_buttons(), s.buttons, -1);
  char key[16];
  for (int b = 0; b < CONTROLLER_ACTIONS; ++b) {
    // The configuration stores a mask of actions per button, but a grid row needs a mask of
    // buttons per action, so one bit is gathered from each map. If buttons 0 and 3 both have
    // action b, the row's mask is 0x9.
    u32 mask = 0;
    for (int c = 0; c < s.buttons; ++c)
      if (u32(k.button_maps[c]) & (1u << b)) mask |= 1u << c;
    std::snprintf(key, sizeof key, "JOY_B%c", 'A' + b);
    controller_action_row_draw(s, b, font_find(key), mask, s.buttons, s.row == action_row(s, b) ? s.column : -1);
  }
  char name[20];  // "JOY_AX" and any int
  for (int i = 0; i < s.axes; ++i) {
    std::snprintf(name, sizeof name, "JOY_AX%d", i);
    std::snprintf(key, sizeof key, "JOY_A%c", controller_axis_letter(k.axes_map, k.axes_map_size, i));
    // A letter the game has no use for (from a hand-edited file) shows as
    // unused when the language file has no text for it.
    if (key[5] > 'F' && !font_find_quiet(key)) key[5] = '0';
    controller_axis_draw(s, i, name, key, k.axis_value(i));
  }
  k.stick_draw();
  draw_arrow_cursor(pointer_state.pointer_x, pointer_state.pointer_y);
  present_frame();
  frame_clock_step_menu();
}

}  // namespace

ControlScreenServices control_screen_services = kGameServices;

void control_screen_services_reset() { control_screen_services = kGameServices; }

// An entry may contain its own action, as entry 3 (0x7C18) has bit 3. That has no effect, because
// controller_action_toggle applies an entry only while the action's bit is clear.
const u16 ActionExclusion[CONTROLLER_ACTIONS] = {0x0002, 0x0001, 0x0000, 0x7C18, 0x7C18, 0x00E0, 0x03E0, 0x03E0,
                                                 0x03C0, 0x03C0, 0x1C18, 0x1C18, 0x1C18, 0x6018, 0x6018, 0x0000};

int control_pointer_active() {
  PointerState& p = pointer_state;
  if (p.dx == 0 && p.dy == 0 && p.buttons == 0) return 0;
  p.pointer_x = std::min(p.pointer_x, 590);
  p.pointer_y = std::min(p.pointer_y, 350);
  return 1;
}

void controller_screen_frame(const ControllerKind& k) {
  ControllerScreen& s = *k.screen;
  k.read();
  if (key_flags.esc_hit) {
    k.close();
    return;
  }
  const int rows = row_count(s);
  if (menu_up_pressed()) s.row = s.row <= 0 ? rows - 1 : s.row - 1;
  if (menu_down_pressed()) s.row = s.row >= rows - 1 ? 0 : s.row + 1;
  // The pointer comes after up and down, so it wins when both move the selection, and before left,
  // right and select, so that these act on the row it points at.
  pointer_select(s);
  if (menu_left_pressed()) step(k, -1);
  if (menu_right_pressed()) step(k, 1);
  // Once select has closed the screen, nothing more of it may be drawn.
  if (menu_select_pressed() && !select(k)) return;
  draw(k);
}

char controller_axis_letter(const char* map, size_t size, int i) {
  // The bounded length keeps a map without a terminator from being read past its buffer.
  const size_t length = strnlen(map, size);
  if (i < 0 || size_t(i) >= length) return '0';
  const char c = map[i];
  return (c >= 'A' && c <= 'Z') || c == '0' ? c : '0';
}

void controller_axis_cycle(char* map, size_t size, int index, int direction) {
  // One byte must stay free for the terminator: a map of size 6 takes indexes 0 to 4.
  if (index < 0 || size_t(index) + 1 >= size) return;
  // Axes before the chosen one need letters too: map "A" with index 3 becomes "A000" before the
  // step.
  size_t length = strnlen(map, size - 1);
  while (length <= size_t(index)) map[length++] = '0';
  map[length] = 0;
  // The letters form a ring: F steps forward to 0, and 0 steps back to F. A character outside the
  // ring becomes 0 in either direction.
  char& c = map[index];
  if (direction > 0) {
    c = c == '0' ? 'A' : (c >= 'A' && c < 'F') ? char(c + 1) : '0';
  } else {
    c = c == '0' ? 'F' : (c > 'A' && c <= 'F') ? char(c - 1) : '0';
  }
  config.config_changed = 1;
}

void controller_action_toggle(i32* button_maps, int action, int button) {
  if (action < 0 || action >= CONTROLLER_ACTIONS || button < 0) return;
  i32& mask = button_maps[button];
  const u32 bit = 1u << action;
  // Clearing happens only when the action is being set. With mask 0x0002, setting action 0 clears
  // bit 1 and leaves 0x0001; toggling it again gives 0 and does not bring bit 1 back.
  if (!(u32(mask) & bit)) mask = i32(u32(mask) & ~u32(ActionExclusion[action]));
  mask = i32(u32(mask) ^ bit);
  config.config_changed = 1;
}

void controller_item_draw(const ControllerScreen& s, int i, const char* key) {
  const char* text = font_find(key);
  draw_text_small(s.row == i, (300 - text_width_small(text)) / 2, 16 + 16 * i, text);
}

void controller_axis_draw(const ControllerScreen& s, int i, const char* name_key, const char* mapping_key, f32 value) {
  const int y = 270 + 16 * i;
  draw_text_small(0, 60, y, font_find(name_key));
  draw_text_small(s.row == CONTROLLER_ROW_AXES + i, 90, y, font_find(mapping_key));
  draw_box(kCellOutline, 10, y - 11, 50, y - 3);
  // The range -1 to 1 maps onto x 10 to 50, the edges of the box, so 0.5 lands at 40. A value that
  // is not finite is shown centred, since it cannot be converted to a pixel position.
  const f32 centre = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) * 20.0f + 30.0f : 30.0f;
  const int x = to_int_trunc(centre);
  fill_rect(kCellSet, x - 2, y - 11, x + 2, y - 3);
}

void controller_action_row_draw(const ControllerScreen&, int i, const char* label, u32 mask, int count, int column) {
  // The header gets y 30, action 0 y 46 and action 15 y 286. Action 0's cells therefore start at
  // 33, the origin pointer_select uses, so the two must change together.
  const int y = 350 - (19 - i) * 16;
  const int x0 = grid_left(count);
  draw_text_small(0, x0 - 8 - text_width_small(label), y, label);
  for (int c = 0; c < count; ++c) {
    const int left = x0 + 16 * c, top = y - 13, right = left + 13, bottom = y - 1;
    const bool selected = c == column;
    // Selection has to show on both kinds of cell: a filled one gains an outline, an empty one has
    // its outline drawn in the fill colour.
    if (mask & (1u << c)) {
      fill_rect(kCellSet, left, top, right, bottom);
      if (selected) draw_box(kCellOutline, left, top, right, bottom);
    } else {
      draw_box(selected ? kCellSet : kCellOutline, left, top, right, bottom);
    }
  }
}
