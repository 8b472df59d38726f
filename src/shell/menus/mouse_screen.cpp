// The mouse screen (MenuState 4): the joystick screen's twin for the mouse's
// three axes and four buttons, with "reversed up and down" in place of the
// pad type. Its stick box shows the mouse's movement in the frame.
#include <algorithm>
#include <cmath>

#include "platform/display.h"
#include "render/screen_buffer.h"
#include "shell/files/config_record.h"
#include "shell/menus/controller_screen.h"
#include "shell/float_int.h"
#include "shell/shell_state.h"

namespace {

ControllerScreen& M = control_screens.mouse;

const char* row_text(int row) {
  if (row == CONTROLLER_ROW_ON) return config.MouseOn ? "M_ENA" : "M_DIS";
  return config.MouseYReversed ? "M_REV" : "M_NORM";
}

void toggle(int row) {
  i32& flag = row == CONTROLLER_ROW_ON ? config.MouseOn : config.MouseYReversed;
  flag = flag ? 0 : 1;
  config.config_changed = 1;
}

void close_screen() { shell.MenuState = 11; }
void read() {}
u32 held_buttons() { return u32(pointer_state.buttons); }
f32 axis_value(int) { return 1.0f; }

// The frame's movement over the configured scale, as the stick's offset of
// at most 50 pixels; a scale of 0 shows no movement.
int movement_offset(i32 delta, f32 scale) {
  if (scale == 0.0f || !std::isfinite(scale)) return 0;
  return to_int_trunc(std::clamp(f32(delta) * 50.0f / scale, -50.0f, 50.0f));
}

const ControllerKind kMouse = {
    &M,   config.MouseWAxesMap, sizeof config.MouseWAxesMap, config.MouseWButtMapA, row_text, toggle, close_screen,
    read, held_buttons,         axis_value,                  mouse_stick_draw,
};

}  // namespace

void mouse_screen_open() {
  shell.MenuState = 4;
  M.row = 0;
  M.column = 0;
  M.axes = MOUSE_AXES;
  M.buttons = MOUSE_BUTTONS;
  M.axis_mask = (1u << MOUSE_AXES) - 1;
}

void mouse_screen() { controller_screen_frame(kMouse); }

void mouse_stick_draw() {
  draw_box(2, 50, 110, 150, 210);
  const int x = 100 + movement_offset(pointer_state.dx, config.MouseWXScale);
  const int y = 160 + movement_offset(pointer_state.dy, config.MouseWYScale);
  draw_box(3, x - 3, y - 3, x + 3, y + 3);
  draw_box(3, x - 2, y - 2, x + 2, y + 2);
}

void mouse_item_draw(int i, const char* key) { controller_item_draw(M, i, key); }

void mouse_axis_draw(int i, const char* name_key, const char* mapping_key, f32 value) {
  controller_axis_draw(M, i, name_key, mapping_key, value);
}

void mouse_action_row_draw(int i, const char* label, u32 mask, int count, int column) {
  controller_action_row_draw(M, i, label, mask, count, column);
}

void mouse_axis_cycle(int row, int direction) {
  controller_axis_cycle(config.MouseWAxesMap, sizeof config.MouseWAxesMap, row - CONTROLLER_ROW_AXES, direction);
}

void mouse_action_toggle(int action, int button) {
  if (button >= 0 && button < MOUSE_BUTTONS) controller_action_toggle(config.MouseWButtMapA, action, button);
}
