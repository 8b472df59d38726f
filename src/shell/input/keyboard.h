// Room shell/input: keyboard, pointer and joystick read once a frame, turned into the control record and typed codes.
//
// Keyboard state as the game reads it once a frame: the key flags (one word
// per key or key combination a screen or mode looks at, then one word per
// configurable action), rewritten whole by keyboard_update, and the typed
// text (the last 32 letters and digits, for typed codes and names). Key
// codes are the keyboard's scan codes below 128, the extended keys folded
// onto 96 and up (platform/input.h).
#pragma once

#include "shell/types.h"

struct KeyFlags {
  // Hit: newly pressed this frame. Down: down this frame.
  u32 left_hit, right_hit, left_down, right_down, up_down, down_down;
  u32 esc_hit, enter_hit, any_down, d_hit, f_hit, g_hit, quote_hit, n_hit, p_hit, q_down, s_hit, w_down;
  u32 yes_hit, equals_hit, pgup_down, pgdn_down, home_down, end_down, insert_down, delete_down, tab_down;
  u32 backslash_hit;
  u32 f1_hit, f2_hit, f3_hit, f4_hit, f5_hit, f6_hit, f8_hit, f9_hit, f10_hit, f11_hit, f12_hit;
  u32 numlock_down, kp7_down, lbracket_down, rbracket_down;
  u32 shift_down, ctrl_down, alt_down, shift_hit, ctrl_hit, alt_hit;
  u32 pause_hit;
  // Actions of the configured keys.
  u32 cmd_left, cmd_right, cmd_up, cmd_down, cmd_jump, cmd_side, cmd_fire, cmd_sniper_hit, cmd_turbo;
  u32 cmd_sturbo_hit, cmd_look_up, cmd_look_down, cmd_zoom_in, cmd_zoom_out, cmd_zoom_in_hit, cmd_zoom_out_hit;
  u32 cmd_digit_hit[10];
  u32 cmd_item_next_hit, cmd_item_prev_hit, cmd_item_use_hit, cmd_side_left, cmd_side_right;
};

extern KeyFlags key_flags;

constexpr int TYPED_TEXT_SIZE = 32;

struct TypedText {
  char ring[TYPED_TEXT_SIZE];
  i32 write;  // where the next character goes
  i32 fresh;  // a letter or digit was typed since the last take
  char laid_out[TYPED_TEXT_SIZE + 1];  // what typed_text_take returns into
};

extern TypedText typed_text;

// The private part of the keyboard update.
struct KeyboardState {
  u32 pressed[4];   // newly pressed this frame
  u32 previous[4];  // last frame's down-this-frame set
  i32 initialised;  // keys_init has run
};

extern KeyboardState keyboard_state;

// Once a frame (from mouse_update): the keyboard into the key flags.
void keyboard_update();
// First call only: clears the key flags and the key table.
void keys_init();
// Lets the next keys_init clear again (shut-down and the fatal exit).
void keys_forget();
// No key counts as pressed or held.
void keys_clear();
// Clears the edge sets, the key table's down-this-frame set and the key
// flags; keys held stay held.
void input_clear();
// Waits until no key is held (a traverse level starting); Esc pressed,
// released, pressed and released again logs the held keys and ends it.
void wait_keys_released();

void typed_text_clear();
// Null when nothing was typed since the last take; else the last 32
// characters oldest first, pointing at their terminating zero (callers
// compare a word of n characters against the n before it).
const char* typed_text_take();

// The lowest newly pressed key code, 0 when none.
int key_first_hit();
// As key_first_hit, with the right-hand Shift, Ctrl and Alt read as the
// left-hand ones.
int key_capture();
// The upper-case letter, digit or '_' of a key code, 0 for any other key.
char scan_to_char(int code);
// Non-zero when the key is down this frame / newly pressed; the codes of
// left Shift, Ctrl and Alt stand for either side. Codes outside the table
// are never down.
u32 key_down(int code);
u32 key_hit(int code);
