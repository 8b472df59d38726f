// The pointer and the joystick, read once a frame after the message pump:
// a screen pointer that moves within the 600x360 view (menus and option
// screens) and the raw joystick axes and buttons (the control record and
// the joystick screen). While a demo plays both are held at zero.
#pragma once

#include "shell/types.h"

struct PointerState {
  i32 pointer_x;  // 0..599
  i32 pointer_y;  // 0..359
  i32 wheel_total;
  i32 buttons;  // bit 0 first button, bit 1 second, bit 2 third
  i32 dx, dy, dz;
};

extern PointerState pointer_state;

struct JoystickState {
  u32 axis_mask;  // bit k: axis k is in use
  u32 buttons;    // bit k: button k + 1, for ten buttons
  f32 axes[6];    // -1..1
};

extern JoystickState joystick_state;

// At start-up: the key layer, the pointer in the middle of the view, the
// joystick's axes.
void mouse_init();
// The axes in use: one for each letter of the configured axis map, as many
// as the joystick has (at most six).
void joystick_axes_setup();
// Once a frame: the keyboard first, then pointer and joystick.
void mouse_update();
