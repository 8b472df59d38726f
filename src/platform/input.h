// The input devices: keyboard, mouse and joystick, read through the input
// object once a frame. The keyboard fills the key table; the window
// procedure feeds the same table and the mouse through here while the
// devices do not own them, so the game works with or without the devices.
// The joystick is found on its first use.
#pragma once

#include <array>

#include "shell/types.h"
#include "sys/dinput.h"

// Two sets of 128 bits by key number (bit number % 32 of word number / 32):
// keys pressed since the game shell last read the table, and keys held. A
// key number is the keyboard's scan code below 128; the extended keys (128
// and up) are folded onto the free numbers 96..112, every other one to 127.
struct KeyTable {
  u32 down[4];
  u32 held[4];
};

extern KeyTable key_table;

// Extended key (code & 0x7F) -> key number.
extern const std::array<u8, 128> extended_key_map;

constexpr int JOYSTICK_AXES = 6;

struct InputDevices {
  i32 keyboard_acquired;  // the keyboard device is there and acquired
  i32 mouse_acquired;     // the mouse device is there and acquired
  IDirectInput* direct_input;
  IDirectInputDevice* mouse;
  IDirectInputDevice* keyboard;
  IDirectInputDevice2* joystick;
  i32 joystick_needs_init;  // set at start; the first joystick_init clears it
  i32 joystick_buttons;
  i32 joystick_axes;
  i32 joystick_ff;
  i32 axis_slots[JOYSTICK_AXES];  // joystick-state offsets of the axes found, in order; -1 unset
  HWND window;
};

extern InputDevices input_devices;

void input_init(HINSTANCE instance, HWND window);
// Releases joystick, mouse, keyboard and the input object.
void input_shutdown();
// The key number of a scan code: extended codes (and every code of 128 or
// more) through the map.
int key_number(int code, int extended);
// A key went down (down non-zero) or up: down sets the key in both sets, up
// clears it in the held set only.
void key_event(int down, int key, int extended);
// The keyboard's buffered events into the key table.
void keyboard_read();
// This frame's mouse buttons (bit k: button k) and motion.
void mouse_read(i32& buttons, i32& dx, i32& dy, i32& dz);
// Finds the joystick, once.
void joystick_init();
// The axis of a slot from a joystick state, on -1..1 with a dead zone
// below 0.2, into out[slot]; an unset slot gives 0.
void joystick_axis(int slot, const DIJOYSTATE& state, f32* out);
// The axes whose bit is set in the mask (bit k: axis slot k) and buttons
// 1..10 as bits 0..9.
void joystick_read(u32 axis_mask, f32* axes, u32& buttons);
void joystick_caps(i32& buttons, i32& axes);
int joystick_has_ff();
