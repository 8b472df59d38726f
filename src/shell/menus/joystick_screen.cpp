// The joystick screen (MenuState 3): switch the joystick on or off, choose
// game pad or analogue stick, give each axis a letter and each button its
// actions. While the screen is open the game ignores the joystick (JoyOn is
// held at 0); the setting chosen takes effect when the screen closes.
#include <algorithm>
#include <cmath>

#include "platform/display.h"
#include "render/screen_buffer.h"
#include "shell/files/config_record.h"
#include "shell/menus/controller_screen.h"
#include "shell/float_int.h"
#include "shell/shell_state.h"

namespace {

ControllerScreen& J = control_screens.joystick;

const char* row_text(int row) {
  if (row == CONTROLLER_ROW_ON) return J.saved_joy_on ? "JOY_DIS" : "JOY_ENA";
  return config.JoyType == 0 ? "JOY_GPAD" : "JOY_PROP";
}

// Every change of these rows is a setting to keep.
void toggle(int row) {
  if (row == CONTROLLER_ROW_ON) J.saved_joy_on = J.saved_joy_on ? 0 : 1;
  else config.JoyType = config.JoyType == 0 ? 1 : 0;
  config.config_changed = 1;
}

void read() { control_screen_services.joystick_read(J.axis_mask, J.stick.axes, J.stick.buttons); }
u32 held_buttons() { return J.stick.buttons; }
f32 axis_value(int i) { return J.stick.axes[i]; }

const ControllerKind kJoystick = {
    &J,   config.JoyWAxesMap, sizeof config.JoyWAxesMap, config.JoyWButtMapA, row_text, toggle, joystick_screen_close,
    read, held_buttons,       axis_value,                joystick_stick_draw,
};

}  // namespace

void joystick_screen_open() {
  shell.MenuState = 3;
  J.row = 0;
  J.column = 0;
  J.saved_joy_on = config.JoyOn;
  config.JoyOn = 0;
  J.stick = joystick_state;
  i32 buttons = 0, axes = 0;
  control_screen_services.joystick_caps(buttons, axes);
  J.axes = std::clamp(axes, 0, CONTROLLER_MAX_AXES);
  J.buttons = std::clamp(buttons, 0, CONTROLLER_MAX_BUTTONS);
  J.axis_mask = (1u << J.axes) - 1;
}

void joystick_screen() { controller_screen_frame(kJoystick); }

void joystick_screen_close() {
  config.JoyOn = J.saved_joy_on;
  control_screen_services.joystick_axes_setup();
  shell.MenuState = 11;
  control_screen_services.force_feedback_init();
}

void joystick_stick_draw() {
  draw_box(2, 50, 110, 150, 210);
  const int x = 100 + to_int_trunc(std::clamp(J.stick.axes[0], -1.0f, 1.0f) * 50.0f);
  const int y = 160 + to_int_trunc(std::clamp(J.stick.axes[1], -1.0f, 1.0f) * 50.0f);
  draw_box(3, x - 3, y - 3, x + 3, y + 3);
  draw_box(3, x - 2, y - 2, x + 2, y + 2);
}

void joystick_item_draw(int i, const char* key) { controller_item_draw(J, i, key); }

void joystick_axis_draw(int i, const char* name_key, const char* mapping_key, f32 value) {
  controller_axis_draw(J, i, name_key, mapping_key, value);
}

void joystick_action_row_draw(int i, const char* label, u32 mask, int count, int column) {
  controller_action_row_draw(J, i, label, mask, count, column);
}

void joystick_axis_cycle(int row, int direction) {
  controller_axis_cycle(config.JoyWAxesMap, sizeof config.JoyWAxesMap, row - CONTROLLER_ROW_AXES, direction);
}

void joystick_action_toggle(int action, int button) {
  if (button >= 0 && button < CONTROLLER_MAX_BUTTONS) controller_action_toggle(config.JoyWButtMapA, action, button);
}
