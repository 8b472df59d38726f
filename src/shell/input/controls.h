// The control record: the hero's steering values and action flags, built
// once a frame during level play from the configured keys, the joystick and
// the mouse, and the axes of the end-of-level, free-fall and stream parts.
#pragma once

#include "shell/types.h"

struct ControlRecord {
  // Analog values of level play; what each means is hero control's.
  f32 steer_a, steer_b, pitch_a, pitch_b, zoom_a, zoom_b, strafe_a, strafe_b, turn_a, turn_b, advance_a, advance_b;
  f32 steer_roll, advance_lean, turn_c, turn_d, advance_c, advance_d, steer_c, advance_e, steer_d, steer_e;
  f32 pitch_c, pitch_d;
  f32 endlevel_x, endlevel_y;                   // the end-of-level sequence
  f32 fall_x_a, fall_x_b, fall_y_a, fall_y_b;  // the free-fall level
  f32 stream_x, stream_y;                       // the stream level
  i32 zoom_steps;   // zoom requests, counted back to 0 frame by frame
  u32 mouse_steer;  // the mouse turned the hero this frame
  u32 jump, sniper, fire, item_use, item_next, item_prev, look_up, look_down;
  u32 digit[10];
};

extern ControlRecord control_record;

struct ControlsState {
  u32 sniper_button;  // last frame's button-mapped sniper action
};

extern ControlsState controls_state;

// Button actions of the configured button maps.
enum : u32 {
  BUTTON_FIRE = 0x1,
  BUTTON_SNIPER = 0x2,
  BUTTON_JUMP = 0x4,
  BUTTON_LOOK_UP = 0x8,
  BUTTON_LOOK_DOWN = 0x10,
  BUTTON_ITEM_USE = 0x20,
  BUTTON_ITEM_NEXT = 0x40,
  BUTTON_ITEM_PREV = 0x80,
  BUTTON_ZOOM_IN = 0x100,
  BUTTON_ZOOM_OUT = 0x200,
  BUTTON_SIDE = 0x400,
  BUTTON_STRAFE_LEFT = 0x800,
  BUTTON_STRAFE_RIGHT = 0x1000,
  BUTTON_FORWARD = 0x2000,
  BUTTON_BACK = 0x4000,
  BUTTON_TURBO = 0x8000,
};

// Once a frame from hero control.
void controls_read();
void controls_axes_endlevel();
void controls_axes_fall();
void controls_axes_stream();
