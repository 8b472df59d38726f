// Keyboard state as the game reads it once a frame: the key flags (one word
// per key or key combination a screen or mode looks at, then one word per
// configurable action), rewritten whole by keyboard_update.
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

// Once a frame (from mouse_update): the keyboard into the key flags.
void keyboard_update();
// First call only: clears the key flags and the key table.
void keys_init();
// Lets the next keys_init clear again (shut-down and the fatal exit).
void keys_forget();
