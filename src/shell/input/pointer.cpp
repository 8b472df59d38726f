/*
 * Reads the keyboard, then the pointer and joystick, once a frame into two shared records.
 * mouse_init comes first, since it centres the pointer and works out the axis mask that later
 * joystick reads use. While a demo plays the keyboard is still read, but the pointer record is
 * zeroed and the joystick rested, with its axis mask kept.
 */
#include "shell/input/pointer.h"

#include <algorithm>
#include <cctype>

#include "platform/input.h"
#include "shell/files/config_record.h"
#include "shell/saves/demo.h"
#include "shell/input/keyboard.h"

PointerState pointer_state{};
JoystickState joystick_state{};

namespace {

constexpr i32 kViewWidth = 600;
constexpr i32 kViewHeight = 360;

void joystick_rest() {
  for (f32& a : joystick_state.axes) a = 0.0f;
  joystick_state.buttons = 0;
}

}  // namespace

void mouse_init() {
  keys_init();
  pointer_state.pointer_x = kViewWidth / 2;
  pointer_state.pointer_y = kViewHeight / 2;
  joystick_rest();
  joystick_axes_setup();
}

void joystick_axes_setup() {
  i32 buttons = 0, axes = 0;
  joystick_caps(buttons, axes);
  if (axes > 6) axes = 6;
  joystick_state.axis_mask = 0;
  // Character k of the map stands for axis k: with three axes, "X-Z" gives mask 5.
  for (int k = 0; k < axes && config.JoyWAxesMap[k] != 0; ++k)
    if (std::isalpha(static_cast<unsigned char>(config.JoyWAxesMap[k]))) joystick_state.axis_mask |= 1u << k;
}

void mouse_update() {
  keyboard_update();
  if (demo_state.demo_playing) {
    pointer_state = PointerState{};
    joystick_rest();
    return;
  }
  PointerState& p = pointer_state;
  mouse_read(p.buttons, p.dx, p.dy, p.dz);
  // Added in 64 bits, so a huge step clamps at the edge instead of overflowing.
  if (p.dx != 0) p.pointer_x = i32(std::clamp<i64>(i64(p.pointer_x) + p.dx, 0, kViewWidth - 1));
  if (p.dy != 0) p.pointer_y = i32(std::clamp<i64>(i64(p.pointer_y) + p.dy, 0, kViewHeight - 1));
  if (p.dz != 0) p.wheel_total = i32(u32(p.wheel_total) + u32(p.dz));  // a running sum that wraps
  if (config.JoyOn) joystick_read(joystick_state.axis_mask, joystick_state.axes, joystick_state.buttons);
  else joystick_rest();
}
