/*
 * Gathers the keys, joystick and mouse into control_record for hero control. controls_read first
 * collects unscaled requests in an Asked, then scale_values turns them into the record's values,
 * and mouse_steering last overwrites some of those for the directions the mouse moved. Zoom steps,
 * the sniper button's state and always_run carry over between frames, while the other values
 * controls_read handles are set anew. key_flags, the joystick and pointer states and main_clock
 * must therefore be up to date before the call. The three controls_axes functions work apart from
 * this and fill their own fields from the direction keys or the first two joystick axes.
 */
#include "shell/input/controls.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "level/hero/hero.h"
#include "shell/files/config_record.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/input/pointer.h"
#include "shell/shell_state.h"

ControlRecord control_record{};
ControlsState controls_state{};

namespace {

ControlRecord& C = control_record;

constexpr int kJoystickButtons = 10;
constexpr int kMouseButtons = 4;
constexpr int kMouseAxes = 3;
constexpr f32 kMouseDeadZone = 0.2f;
constexpr f32 kMouseLimit = 4.0f;

// The joystick's value on the first axis (in map order, up to the first
// empty letter) whose map letter is in `plus` or `minus` (negated) and
// whose value is not 0; 0 when there is none.
f32 joystick_axis_for(std::string_view plus, std::string_view minus, bool& found) {
  found = false;
  for (int k = 0; k < 6 && config.JoyWAxesMap[k] != 0; ++k) {
    const char l = config.JoyWAxesMap[k];
    const bool negated = minus.find(l) != std::string_view::npos;
    // An axis at rest is passed over, so a later axis with a matching letter can still answer.
    // With the map "AD" and axes 0 and 0.5, asking for plus "A" and minus "D" skips the first and
    // gives -0.5.
    if ((plus.find(l) == std::string_view::npos && !negated) || joystick_state.axes[k] == 0.0f) continue;
    found = true;
    return negated ? -joystick_state.axes[k] : joystick_state.axes[k];
  }
  return 0.0f;
}

// On a tie b wins, so equal turn and strafe steer by the strafe value.
f32 bigger(f32 a, f32 b) { return std::fabs(a) > std::fabs(b) ? a : b; }

// The time factor that the mouse's values are divided by (never 0).
f32 time_factor() { return main_clock.smoothed > 0.0f ? main_clock.smoothed : 1.0f; }

f32 mouse_scale(int axis) {
  // The order must match mouse_delta and the letters of MouseWAxesMap, since one index is used for
  // all three.
  const f32 scales[kMouseAxes] = {config.MouseWXScale, config.MouseWYScale, config.MouseWZScale};
  return scales[axis];
}

i32 mouse_delta(int axis) {
  const i32 deltas[kMouseAxes] = {pointer_state.dx, pointer_state.dy, pointer_state.dz};
  return deltas[axis];
}

// The mouse wheel's zoom and the mouse's steering.
void mouse_zoom() {
  for (int k = 0; k < kMouseAxes; ++k) {
    const char letter = config.MouseWAxesMap[k];
    // The first axis mapped to G or H settles the zoom: the loop ends there even when that axis
    // did not move.
    if (letter != 'G' && letter != 'H') continue;
    const i32 delta = mouse_delta(k);
    if (delta != 0 && mouse_scale(k) != 0.0f) {
      // A scale from a hand-edited file can make the quotient huge or not a
      // number: it is bounded before it becomes a whole number (the result
      // is held within -8..8 anyway).
      f32 quotient = std::trunc(f32(delta) / mouse_scale(k));
      quotient = quotient == quotient ? std::clamp(quotient, -16.0f, 16.0f) : 0.0f;
      // Movement smaller than one scale unit truncates to 0. A delta of 240 at scale 120 gives 2
      // steps, added for G and subtracted for H.
      const i32 steps = i32(quotient);
      C.zoom_steps = std::clamp(C.zoom_steps + (letter == 'H' ? -steps : steps), -8, 8);
    }
    return;
  }
}

void mouse_steering(bool side, f32 advance) {
  // Cleared before the MouseOn test, so switching the mouse off cannot leave last frame's 1
  // standing.
  C.mouse_steer = 0;
  if (!config.MouseOn) return;
  f32 turn = 0.0f, pitch = 0.0f, strafe = 0.0f;
  for (int k = 0; k < kMouseAxes; ++k) {
    char letter = config.MouseWAxesMap[k];
    // With the side action held, turning letters act as strafing ones. Only the local copy
    // changes, not the configured map.
    if (side && letter == 'A') letter = 'C';
    if (side && letter == 'D') letter = 'F';
    if (mouse_scale(k) == 0.0f) continue;
    f32 v = f32(mouse_delta(k)) / mouse_scale(k);
    if (letter == 'D' || letter == 'E' || letter == 'F') v = -v;
    // The dead zone applies before the time factor: at scale 10 a delta of 1 gives 0.1 and is
    // dropped, a delta of 3 gives 0.3 and counts.
    if (!(std::fabs(v) >= kMouseDeadZone)) v = 0.0f;  // and not a number
    if (letter == 'A' || letter == 'D') turn = v;
    else if (letter == 'B' || letter == 'E') pitch = v;
    else if (letter == 'C' || letter == 'F') strafe = v;
  }
  // Taken while turn and strafe are still unscaled; after the blocks below it would be divided by
  // the time factor twice.
  f32 steer = bigger(turn, strafe);
  const f32 factor = time_factor();
  // Dividing by the frame's time factor turns distance moved into speed: 3 at factor 2 gives 1.5.
  // The limit of 4 holds turn_b within 12.
  auto scaled = [factor](f32 v) { return std::clamp(v / factor, -kMouseLimit, kMouseLimit); };
  if (turn != 0.0f) {
    turn = scaled(turn);
    // For a scaled turn of 1 at factor 2, turn_b is 3, turn_a 1.5, turn_c 1.125 and turn_d 2.25.
    C.turn_b = turn * 6.0f * 0.5f;
    C.turn_a = C.turn_b / factor;
    C.turn_c = C.turn_a * 0.75f;
    C.turn_d = C.turn_b * 0.75f;
    C.mouse_steer = 1;
  }
  if (steer != 0.0f) {
    steer = scaled(steer);
    // Only steer_c and steer_roll follow the mouse; the other steer values keep what scale_values
    // gave them.
    C.steer_c = steer * 4.0f;
    C.steer_roll = -steer * 45.0f;
  }
  if (strafe != 0.0f) {
    strafe = scaled(strafe);
    C.strafe_b = strafe * (4.0f / 3.0f) * 0.5f;
    C.strafe_a = C.strafe_b / factor;
  }
  if (pitch != 0.0f) {
    pitch = scaled(pitch);
    // A scaled pitch of -3 gives 2 here, or 1.5 with the chute open.
    C.advance_b = hero_damp.chute_open ? -pitch * 0.5f : -pitch * (4.0f / 3.0f) * 0.5f;
    C.advance_d = -pitch * (2.0f / 3.0f) * 0.5f * 0.5f;
    C.advance_e = -pitch * 0.05f * 0.5f;
    C.advance_lean = pitch >= 0.0f ? -advance * 35.0f * 0.5f : -advance * 15.0f * 0.5f;
    C.advance_a = C.advance_b / factor;
    C.advance_c = C.advance_d / factor;
  }
}

// What the keys, buttons and joystick ask of one frame, before scaling.
struct Asked {
  // Left and forward are negative, right and back positive. The forward and back buttons set
  // advance alone, so pitch can be 0 while advance is not, but not the other way round.
  bool side = false, turbo = false;
  f32 turn = 0.0f, pitch = 0.0f, strafe = 0.0f, advance = 0.0f;
  bool turn_turbo = false, pitch_turbo = false, strafe_turbo = false;
};

// The keys.
void read_keys(const KeyFlags& k, Asked& a) {
  // Toggled before turbo is worked out below, so the switch already counts in this frame.
  if (k.cmd_sturbo_hit) hero_damp.always_run = !hero_damp.always_run;
  C.jump = k.cmd_jump;
  C.sniper = k.cmd_sniper_hit;
  C.fire = k.cmd_fire;
  C.item_use = k.cmd_item_use_hit;
  C.item_next = k.cmd_item_next_hit;
  C.item_prev = k.cmd_item_prev_hit;
  for (int i = 0; i < 10; ++i) C.digit[i] = k.cmd_digit_hit[i];
  C.look_up = k.cmd_look_up;
  C.look_down = k.cmd_look_down;
  // A held key adds one step a frame and count_zoom takes at least one back in the same frame, so
  // holding it builds up no backlog.
  if (k.cmd_zoom_in) C.zoom_steps += 1;
  if (k.cmd_zoom_out) C.zoom_steps -= 1;
  a.side = k.cmd_side != 0;
  a.turbo = k.cmd_turbo || hero_damp.always_run;
}

// The button maps of the joystick and the mouse. The sniper view
// answers a button's press, not its hold.
void read_buttons(Asked& a) {
  u32 sniper_button = 0;
  auto apply = [&](u32 mask) {
    // Actions are only set here, never cleared, so read_keys must run first: its plain assignments
    // would wipe what the buttons asked.
    if (mask & BUTTON_FIRE) C.fire = 1;
    sniper_button |= mask & BUTTON_SNIPER;
    if (mask & BUTTON_JUMP) C.jump = 1;
    if (mask & BUTTON_LOOK_UP) C.look_up = 1;
    if (mask & BUTTON_LOOK_DOWN) C.look_down = 1;
    if (mask & BUTTON_ITEM_USE) C.item_use = 1;
    if (mask & BUTTON_ITEM_NEXT) C.item_next = 1;
    if (mask & BUTTON_ITEM_PREV) C.item_prev = 1;
    if (mask & BUTTON_ZOOM_IN) C.zoom_steps += 1;
    if (mask & BUTTON_ZOOM_OUT) C.zoom_steps -= 1;
    if (mask & BUTTON_SIDE) a.side = true;
    if (mask & BUTTON_STRAFE_LEFT) a.strafe = -1.0f;
    if (mask & BUTTON_STRAFE_RIGHT) a.strafe = 1.0f;
    if (mask & BUTTON_FORWARD) a.advance = -1.0f;
    if (mask & BUTTON_BACK) a.advance = 1.0f;
    if (mask & BUTTON_TURBO) a.turbo = true;
  };
  for (int i = 0; i < kJoystickButtons; ++i)
    if (joystick_state.buttons & (1u << i)) apply(u32(config.JoyWButtMapA[i]));
  for (int i = 0; i < kMouseButtons; ++i)
    if (pointer_state.buttons & (1 << i)) apply(u32(config.MouseWButtMapA[i]));
  // The bit is gathered from both devices before the comparison, so pressing a second sniper
  // button while the first is held is no new press.
  if (sniper_button && !controls_state.sniper_button) C.sniper = 1;
  controls_state.sniper_button = sniper_button;
}

// Turning, pitch (which moves the hero forward and back) and
// strafing; a key wins over the joystick, and a joystick axis of a
// digital joystick always turns fast.
void read_axes(const KeyFlags& k, Asked& a) {
  a.turn_turbo = a.pitch_turbo = a.strafe_turbo = a.turbo;
  bool found = false;
  // With the side action held, left and right leave turn at 0 and are picked up as strafing
  // further down.
  if (k.cmd_left && !a.side) {
    a.turn = -1.0f;
  } else if (k.cmd_right && !a.side) {
    a.turn = 1.0f;
  } else if (config.JoyOn && !a.side) {
    a.turn = joystick_axis_for("A", "D", found);
    if (found && config.JoyType) a.turn_turbo = true;
  }
  if (k.cmd_up) {
    a.pitch = a.advance = -1.0f;
  } else if (k.cmd_down) {
    a.pitch = a.advance = 1.0f;
  } else if (config.JoyOn) {
    a.pitch = joystick_axis_for("B", "E", found);
    if (found && config.JoyType) a.pitch_turbo = true;
    // The stick replaces a forward or back button's advance only when it is pushed further; a
    // stick at rest leaves the button's value alone.
    if (std::fabs(a.advance) < std::fabs(a.pitch)) a.advance = a.pitch;
  }
  if ((k.cmd_left && a.side) || k.cmd_side_left) {
    a.strafe = -1.0f;
  } else if ((k.cmd_right && a.side) || k.cmd_side_right) {
    a.strafe = 1.0f;
  } else if (config.JoyOn) {
    // With the side action held, the turning axes strafe too. When no axis answers, strafe keeps
    // what the buttons set.
    const f32 v = a.side ? joystick_axis_for("CA", "FD", found) : joystick_axis_for("C", "F", found);
    if (found) {
      a.strafe = v;
      if (config.JoyType) a.strafe_turbo = true;
    }
  }
}

// The values each mode reads, scaled from what was asked.
void scale_values(const KeyFlags& k, const Asked& a) {
  const f32 turn = a.turn, pitch = a.pitch, strafe = a.strafe, advance = a.advance;
  // Turning and strafing both feed the steer values, and the stronger of the two decides.
  const f32 steer = bigger(turn, strafe);
  if (turn == 0.0f) {
    C.turn_a = C.turn_b = C.turn_c = C.turn_d = 0.0f;
  } else {
    C.turn_a = turn * (a.turn_turbo ? 1.3f : 0.9f);
    C.turn_b = turn * (a.turn_turbo ? 6.0f : 4.0f);
    C.turn_c = turn * 0.9f * 0.75f;
    C.turn_d = turn * 4.0f * 0.75f;
  }
  if (steer == 0.0f) {
    C.steer_a = C.steer_b = C.steer_roll = C.steer_c = C.steer_d = C.steer_e = 0.0f;
  } else {
    const bool fast = a.turn_turbo || a.strafe_turbo;
    C.steer_a = steer * (fast ? 0.6f : 0.4f);
    C.steer_b = steer * (fast ? 6.0f : 4.0f);
    C.steer_roll = -steer * 45.0f;
    C.steer_c = steer * 4.0f;
    C.steer_d = steer / 3.0f;
    C.steer_e = steer * 10.0f;
  }
  if (strafe == 0.0f) {
    C.strafe_a = C.strafe_b = 0.0f;
  } else {
    C.strafe_a = strafe * (a.strafe_turbo ? 4.0f / 45.0f : 2.0f / 45.0f);
    C.strafe_b = strafe * (a.strafe_turbo ? 4.0f / 3.0f : 2.0f / 3.0f);
  }
  if (advance == 0.0f) {
    // read_axes raises advance to at least the size of pitch, so a zero advance means a zero pitch
    // and all of these can be cleared together.
    C.advance_a = C.advance_b = C.advance_c = C.advance_d = C.advance_e = C.advance_lean = 0.0f;
    C.pitch_a = C.pitch_b = C.pitch_c = C.pitch_d = 0.0f;
    return;
  }
  if (a.pitch_turbo) {
    C.advance_a = -advance * (4.0f / 45.0f);
    // Forward is negative, so the sign is turned: a full forward key with turbo gives 4/3, or 1
    // with the chute open. Without turbo the chute makes no difference.
    C.advance_b = hero_damp.chute_open ? -advance : -advance * (4.0f / 3.0f);
    C.pitch_a = pitch * 0.6f;
    C.pitch_b = pitch * 6.0f;
  } else {
    C.advance_a = -advance * (2.0f / 45.0f);
    C.advance_b = -advance * (2.0f / 3.0f);
    C.pitch_a = pitch * 0.4f;
    C.pitch_b = pitch * 4.0f;
  }
  C.advance_c = -advance * (2.0f / 45.0f) * 0.5f;
  C.advance_d = -advance * (2.0f / 3.0f) * 0.5f;
  C.advance_e = -advance * 0.05f;
  C.pitch_c = pitch / 3.0f;
  C.pitch_d = pitch * 10.0f;
  C.advance_lean = pitch >= 0.0f ? -advance * 35.0f : -advance * 15.0f;
  // Comes last so that it replaces the normal speeds; a full advance gives 20/3, five times the
  // turbo advance_b.
  if (shell.debug_keys_m && k.tab_down) C.advance_a = C.advance_b = -advance * (20.0f / 3.0f);
}

// Zoom, counted back by the frame's steps.
void count_zoom() {
  if (C.zoom_steps > 0) {
    C.zoom_a = -0.01f;
    C.zoom_b = -0.15f;
    // Longer frames use up more steps, and the count stops at 0 instead of changing sign. With 3
    // steps left and 2 steps a frame, zooming lasts two frames.
    C.zoom_steps = std::max(C.zoom_steps - main_clock.steps, 0);
  } else if (C.zoom_steps < 0) {
    C.zoom_a = 0.01f;
    C.zoom_b = 0.15f;
    C.zoom_steps = std::min(C.zoom_steps + main_clock.steps, 0);
  } else {
    C.zoom_a = C.zoom_b = 0.0f;
  }
}

}  // namespace

// The order matters: buttons add to what the keys assigned, axes weigh against the buttons, mouse
// steering must follow scale_values or be overwritten, and count_zoom needs the zoom requests of
// all devices.
void controls_read() {
  const KeyFlags& k = key_flags;
  Asked a;
  read_keys(k, a);
  read_buttons(a);
  read_axes(k, a);
  if (config.MouseOn) mouse_zoom();  // the mouse wheel
  scale_values(k, a);
  mouse_steering(a.side, a.advance);  // the mouse steers
  count_zoom();
}

void controls_axes_endlevel() {
  const KeyFlags& k = key_flags;
  // Keys win over the stick, and left wins when both directions are held.
  C.endlevel_x = k.cmd_left ? -1.0f : k.cmd_right ? 1.0f : joystick_state.axes[0];
  C.endlevel_y = k.cmd_up ? -1.0f : k.cmd_down ? 1.0f : joystick_state.axes[1];
}

void controls_axes_fall() {
  const KeyFlags& k = key_flags;
  constexpr f32 kA = 200.0f / 17.0f, kB = 2000.0f / 17.0f;
  const f32 x = k.cmd_left ? -1.0f : k.cmd_right ? 1.0f : joystick_state.axes[0];
  // Up is positive here, the opposite of the end-of-level axes, so the stick's value is negated to
  // agree with the keys.
  const f32 y = k.cmd_up ? 1.0f : k.cmd_down ? -1.0f : -joystick_state.axes[1];
  // The b values are ten times the a values: half a stick to the right gives about 5.9 and 58.8.
  C.fall_x_a = x * kA;
  C.fall_x_b = x * kB;
  C.fall_y_a = y * kA;
  C.fall_y_b = y * kB;
}

void controls_axes_stream() {
  const KeyFlags& k = key_flags;
  // Left and up are positive, so the stick is negated: half a stick to the right gives -90.
  C.stream_x = k.cmd_left ? 180.0f : k.cmd_right ? -180.0f : -joystick_state.axes[0] * 180.0f;
  C.stream_y = k.cmd_up ? 180.0f : k.cmd_down ? -180.0f : -joystick_state.axes[1] * 180.0f;
}
