// The pointer and the joystick, read once a frame after the message pump.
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

// At start-up: the key layer, the pointer in the middle of the view, the
// joystick's axes.
void mouse_init();
// Once a frame: the keyboard first, then pointer and joystick.
void mouse_update();
