// The key-map, joystick and mouse screens of the options menu: the player
// binds the configured keys, chooses what each stick or mouse axis drives
// and which actions each button triggers. Each screen returns to the options
// menu (MenuState 11), which writes the configuration file when a setting
// changed.
#pragma once

#include "shell/input/pointer.h"
#include "shell/types.h"

// Key map rows: 0..18 the bindings, then "reset to defaults" and "done".
constexpr int KEYMAP_BINDINGS = 19;
constexpr int KEYMAP_ROW_RESET = 19;
constexpr int KEYMAP_ROW_QUIT = 20;
constexpr int KEYMAP_ROWS = 21;

// Rows of the joystick and mouse screens: four items, one per axis, then
// one per button action.
constexpr int CONTROLLER_ROW_TEST = 0;
constexpr int CONTROLLER_ROW_ON = 1;
constexpr int CONTROLLER_ROW_TYPE = 2;
constexpr int CONTROLLER_ROW_QUIT = 3;
constexpr int CONTROLLER_ROW_AXES = 4;
constexpr int CONTROLLER_ACTIONS = 16;
constexpr int CONTROLLER_MAX_AXES = 6;
// Button columns shown: the buttons the game reads.
constexpr int CONTROLLER_MAX_BUTTONS = 10;
constexpr int MOUSE_AXES = 3;
constexpr int MOUSE_BUTTONS = 4;

struct KeymapScreen {
  i32 selected;   // 0..20
  i32 capturing;  // waiting for the key of the selected binding
};

struct ControllerScreen {
  i32 row;      // 0 .. axes + 19
  i32 column;   // the button of the selected action row
  i32 axes;     // 0..6
  i32 buttons;  // grid columns
  u32 axis_mask;
  JoystickState stick;  // the joystick as read this frame (joystick screen)
  i32 saved_joy_on;     // JoyOn, held at 0 while the joystick screen is open
};

struct ControlScreens {
  KeymapScreen keymap;
  ControllerScreen joystick;
  ControllerScreen mouse;
};

extern ControlScreens control_screens;

// The platform routines the joystick screen calls, in one record so that a
// test can stand in for the joystick; the game's routines unless changed.
struct ControlScreenServices {
  void (*joystick_caps)(i32& buttons, i32& axes);
  void (*joystick_read)(u32 axis_mask, f32* axes, u32& buttons);
  void (*joystick_axes_setup)();
  void (*force_feedback_init)();
};

extern ControlScreenServices control_screen_services;
// Back to the game's routines.
void control_screen_services_reset();

// Action bits that cannot share a button with the action of that index:
// setting the action clears them first.
extern const u16 ActionExclusion[CONTROLLER_ACTIONS];

// The pointer moved or a button is held: the pointer is kept off the view's
// right and bottom edges (written back) and 1 is returned.
int control_pointer_active();

// Key map (MenuState 5).
void keymap_screen_open();
void keymap_screen();
// Binding i: its label and the key's name, in two columns of ten.
void keymap_row_draw(int i, const char* key, int scan_code);
// The configuration word of binding i (0..18).
i32& keymap_binding(int i);

// Joystick (MenuState 3). Closing puts JoyOn back and sets the joystick up
// again with the new axis map.
void joystick_screen_open();
void joystick_screen();
void joystick_screen_close();
void joystick_stick_draw();
void joystick_item_draw(int i, const char* key);
void joystick_axis_draw(int i, const char* name_key, const char* mapping_key, f32 value);
// Button grid row i (-1 the header of buttons held, 0..15 the actions): a
// cell for each of `count` buttons, filled where `mask` has its bit; column
// is the selected cell, -1 for none.
void joystick_action_row_draw(int i, const char* label, u32 mask, int count, int column);
// The axis letter of an axis row, one step forward (+1) or back (-1) through
// 0, A..F.
void joystick_axis_cycle(int row, int direction);
// Flips action bit b of button c's mask; setting it first clears the actions
// it excludes.
void joystick_action_toggle(int action, int button);

// Mouse (MenuState 4).
void mouse_screen_open();
void mouse_screen();
void mouse_stick_draw();
void mouse_item_draw(int i, const char* key);
void mouse_axis_draw(int i, const char* name_key, const char* mapping_key, f32 value);
void mouse_action_row_draw(int i, const char* label, u32 mask, int count, int column);
void mouse_axis_cycle(int row, int direction);
void mouse_action_toggle(int action, int button);
