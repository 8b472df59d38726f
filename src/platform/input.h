// The input devices: keyboard, mouse and joystick. The window procedure
// feeds the keyboard table and the mouse through here while the devices do
// not own them.
#pragma once

#include "shell/types.h"
#include "sys/win32.h"

struct InputDevices {
  i32 keyboard_acquired;  // the keyboard device is there and acquired
  i32 mouse_acquired;     // the mouse device is there and acquired
};

extern InputDevices input_devices;

void input_init(HINSTANCE instance, HWND window);
// Releases joystick, mouse, keyboard and the input object.
void input_shutdown();
// A key went down (down 1) or up; extended keys are folded onto free numbers.
void key_event(int down, int key, int extended);
