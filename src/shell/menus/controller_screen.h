// What the joystick and mouse screens share: one frame of either screen,
// driven by a table of what differs between the two (the configuration
// fields edited, the texts of the on/off and type rows, how the screen reads
// its device and how it closes).
#pragma once

#include <cstddef>

#include "shell/menus/control_screens.h"

struct ControllerKind {
  ControllerScreen* screen;
  char* axes_map;  // the axis letters in the configuration
  size_t axes_map_size;
  i32* button_maps;  // action masks of buttons A, B, ...
  // The text keys of rows 1 and 2 as the settings stand.
  const char* (*row_text)(int row);
  // Rows 1 and 2: left, right and select all flip the row's setting.
  void (*toggle)(int row);
  void (*close)();
  // The device this frame: the buttons held and the value of axis i.
  void (*read)();
  u32 (*held_buttons)();
  f32 (*axis_value)(int i);
  void (*stick_draw)();
};

void controller_screen_frame(const ControllerKind& kind);
// The letter of axis `index` in the map, one step along 0, A..F; the map is
// padded with '0' until it reaches that axis.
void controller_axis_cycle(char* map, size_t size, int index, int direction);
void controller_action_toggle(i32* button_maps, int action, int button);
// The letter shown for axis i: '0' past the map's end.
char controller_axis_letter(const char* map, size_t size, int i);
void controller_item_draw(const ControllerScreen& s, int i, const char* key);
void controller_axis_draw(const ControllerScreen& s, int i, const char* name_key, const char* mapping_key, f32 value);
void controller_action_row_draw(const ControllerScreen& s, int i, const char* label, u32 mask, int count, int column);
