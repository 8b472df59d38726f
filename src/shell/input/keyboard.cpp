/*
 * Turns the key bitmaps of key_table into the flags, presses and typed text that the game reads.
 * keyboard_update drives it: it reads the keys, lets a playing demo replace them, finds new
 * presses by comparing with the previous update, then writes key_flags and the typed-text ring
 * from the result. key_down and key_hit answer for configured key codes and rely on flags written
 * earlier in that pass. input_clear and wait_keys_released drop pending input, so that a key meant
 * for one screen does not act in the next.
 */
#include "shell/input/keyboard.h"

#include <cstddef>
#include <cstring>

#include "platform/display.h"
#include "platform/input.h"
#include "shell/bytes.h"
#include "shell/files/config_record.h"
#include "shell/saves/demo.h"
#include "shell/run/error_log.h"
#include "shell/input/pointer.h"
#include "shell/saves/save_file.h"
#include "shell/shell_state.h"

KeyFlags key_flags{};
// The ring starts as spaces, so text taken before it has filled up is padded in front.
TypedText typed_text = [] {
  TypedText t{};
  std::memset(t.ring, ' ', sizeof t.ring);
  return t;
}();
KeyboardState keyboard_state{};

namespace {

KeyboardState& K = keyboard_state;

constexpr int kEsc = 1;
constexpr int kKeyCount = 128;
constexpr int kNoKey = 127;  // where extended keys without a number of their own go

// The key's bit in a set of four words; 0 for codes outside the set.
u32 in(const u32* set, int code) { return (code >= 0 && code < kKeyCount) ? set[code >> 5] & (1u << (code & 31)) : 0; }

bool any(const u32* set) { return (set[0] | set[1] | set[2] | set[3]) != 0; }

// Scan codes of a..z, then 0..9.
constexpr u8 kTypedKeys[36] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24, 25, 16, 19,
                               31, 20, 22, 47, 17, 45, 21, 44, 11, 2,  3,  4,  5,  6,  7,  8,  9,  10};
// Pairs with kTypedKeys by index: entry 0 is code 30 for a, entry 26 is code 11 for 0. A change to
// one table needs the same change in the other.
constexpr char kTypedChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
static_assert(kTypedKeys[16] == 16, "q is scan code 16");

// Codes of the letter and digit keys.
bool is_typed_key(int code) {
  return (code >= 2 && code <= 11) || (code >= 16 && code <= 25) || (code >= 30 && code <= 38) ||
         (code >= 44 && code <= 50);
}

// Most flags hold the key's raw bit, not 1: code 105 gives 0x200. Test them for non-zero rather
// than comparing with 1.
void write_key_flags() {
  const u32* down = key_table.down;
  const u32* hit = K.pressed;
  KeyFlags& f = key_flags;
  f.left_hit = in(hit, 105);
  f.right_hit = in(hit, 106);
  f.left_down = in(down, 105);
  f.right_down = in(down, 106);
  f.up_down = in(down, 103);
  f.down_down = in(down, 108);
  f.esc_hit = in(hit, kEsc);
  f.enter_hit = in(hit, 28);
  f.any_down = any(down);
  f.d_hit = in(hit, 32);
  f.f_hit = in(hit, 33);
  f.g_hit = in(hit, 34);
  f.quote_hit = in(hit, 40);
  f.n_hit = in(hit, 49);
  f.p_hit = in(hit, 25);
  f.q_down = in(down, 16);
  f.s_hit = in(hit, 31);
  f.w_down = in(down, 17);
  // By kTypedKeys these are the keys s, o, y, t and j.
  f.yes_hit = in(hit, 31) | in(hit, 24) | in(hit, 21) | in(hit, 20) | in(hit, 36);
  f.equals_hit = in(hit, 13);
  f.pgup_down = in(down, 104);
  f.pgdn_down = in(down, 109);
  f.home_down = in(down, 102);
  f.end_down = in(down, 107);
  f.insert_down = in(down, 110);
  f.delete_down = in(down, 111);
  f.tab_down = in(down, 15);
  f.backslash_hit = in(hit, 43);
  u32* const f1_to_f6[] = {&f.f1_hit, &f.f2_hit, &f.f3_hit, &f.f4_hit, &f.f5_hit, &f.f6_hit};
  for (int i = 0; i < 6; ++i) *f1_to_f6[i] = in(hit, 59 + i);
  f.f8_hit = in(hit, 66);
  f.f9_hit = in(hit, 67);
  f.f10_hit = in(hit, 68);
  f.f11_hit = in(hit, 87);
  f.f12_hit = in(hit, 88);
  f.numlock_down = in(down, 69);
  f.kp7_down = in(down, 71);
  f.lbracket_down = in(down, 26);
  f.rbracket_down = in(down, 27);
  // Left and right keys are merged, and key_down and key_hit answer codes 42, 29 and 56 from these
  // flags.
  f.shift_down = in(down, 42) | in(down, 54);
  f.ctrl_down = in(down, 29) | in(down, 97);
  f.alt_down = in(down, 56) | in(down, 101);
  f.shift_hit = in(hit, 42) | in(hit, 54);
  f.ctrl_hit = in(hit, 29) | in(hit, 97);
  f.alt_hit = in(hit, 56) | in(hit, 101);
  f.pause_hit = ((in(hit, 29) | in(down, 29)) && (in(hit, 69) | in(down, 69))) ? 1 : 0;

  const ConfigRecord& c = config;
  // Must follow the shift, ctrl and alt flags above: a command set to one of those keys would
  // otherwise see the previous update's state.
  f.cmd_left = key_down(c.KeyLeft);
  f.cmd_right = key_down(c.KeyRight);
  f.cmd_up = key_down(c.KeyUp);
  f.cmd_down = key_down(c.KeyDown);
  f.cmd_jump = key_down(c.KeyJump);
  f.cmd_side = key_down(c.KeySide);
  f.cmd_fire = key_down(c.KeyFire);
  f.cmd_sniper_hit = key_hit(c.KeySniper);
  f.cmd_turbo = key_down(c.KeyTurbo);
  f.cmd_sturbo_hit = key_hit(c.KeySturbo);
  f.cmd_look_up = key_down(c.KeyLookUp);
  f.cmd_look_down = key_down(c.KeyLookDown);
  f.cmd_zoom_in = key_down(c.KeyZoomIn);
  f.cmd_zoom_out = key_down(c.KeyZoomOut);
  f.cmd_zoom_in_hit = key_hit(c.KeyZoomIn);
  f.cmd_zoom_out_hit = key_hit(c.KeyZoomOut);
  for (int i = 0; i < 10; ++i) f.cmd_digit_hit[i] = key_hit(c.KeyNumbers[i]);
  f.cmd_item_next_hit = key_hit(c.KeyItemNext);
  f.cmd_item_prev_hit = key_hit(c.KeyItemPrev);
  f.cmd_item_use_hit = key_hit(c.KeyItemUse);
  f.cmd_side_left = key_down(c.KeySideL);
  f.cmd_side_right = key_down(c.KeySideR);
}

void take_typed_keys() {
  bool typed = false;
  for (int code = 0; code < kKeyCount; ++code) typed = typed || (is_typed_key(code) && in(K.pressed, code));
  if (typed) typed_text.fresh = 1;
  // Several keys pressed in one update are stored in table order, letters before digits, not in
  // the order they were struck.
  for (int i = 0; i < 36; ++i) {
    if (!in(K.pressed, kTypedKeys[i])) continue;
    // write is the next slot to fill and so also holds the oldest character, which is overwritten
    // here.
    typed_text.ring[typed_text.write] = kTypedChars[i];
    typed_text.write = (typed_text.write + 1) % TYPED_TEXT_SIZE;
  }
}

// The key-flag block that keys_init and input_clear zero: everything before
// the action flags.
void zero_key_block() { std::memset(&key_flags, 0, offsetof(KeyFlags, cmd_left)); }

}  // namespace

void keyboard_update() {
  keyboard_read();
  if (demo_state.demo_playing) {
    if (any(key_table.down)) {
      // A real key ends playback; the key itself is swallowed.
      demo_close();
      demo_stop();
      keys_clear();
      mouse_update();
      return;
    }
    u8 packet[20];
    if (demo_read_packet("KEYS", packet)) {
      // The four words sit little-endian at bytes 4, 8, 12 and 16 of the packet. From here on
      // recorded keys are handled like real ones.
      for (int i = 0; i < 4; ++i) key_table.down[i] = get_u32le(packet + 4 + 4 * i);
    } else {
      // The recording has ended. The flags are still written below, from
      // the emptied table, so no key of its last frame stays pressed into
      // the next one.
      demo_close();
      keys_clear();
      // No recorded hit of the last frame stays live into this one.
      input_clear();
      shell.demo_pending = 1;
    }
  }
  for (int i = 0; i < 4; ++i) {
    // A press is a key down now but not at the last update: down 6 with previous 2 gives pressed
    // 4. previous must be saved after this and before down is reset below.
    K.pressed[i] = key_table.down[i] & ~K.previous[i];
    K.previous[i] = key_table.down[i];
  }
  write_key_flags();
  take_typed_keys();
  // Keys no longer held drop out of down after counting for this update. Recorded keys go as well;
  // left in place they could pass for a real key and end the demo.
  std::memcpy(key_table.down, key_table.held, sizeof key_table.down);
}

void keys_clear() { key_table = KeyTable{}; }

void keys_init() {
  // Runs once until keys_forget is called, so repeated calls do not lose keys already noted.
  if (K.initialised) return;
  zero_key_block();
  K.initialised = 1;
  keys_clear();
}

void keys_forget() { K.initialised = 0; }

// key_table.held stays untouched, which wait_keys_released depends on. As previous is emptied, a
// key that shows up in down again counts as a new press.
void input_clear() {
  std::memset(K.pressed, 0, sizeof K.pressed);
  std::memset(K.previous, 0, sizeof K.previous);
  std::memset(key_table.down, 0, sizeof key_table.down);
  zero_key_block();
}

void wait_keys_released() {
  key_flags.esc_hit = in(K.pressed, kEsc);
  int esc_state = 0;
  auto held_other_than_no_key = [] {
    for (int i = 0; i < 4; ++i) {
      u32 word = key_table.held[i];
      // Code 127 is bit 31 of word 3. It stands for various extended keys, so it is not allowed to
      // keep the wait going.
      if (i == kNoKey / 32) word &= ~(1u << (kNoKey % 32));
      if (word) return true;
    }
    return false;
  };
  // A window closed while a key is held ends the wait too: the key's
  // release never comes.
  while (held_other_than_no_key() && !shell.quit_requested) {
    pump_messages();
    mouse_update();
    input_clear();
    const bool esc = in(key_table.held, kEsc) != 0;
    // Pressing and releasing Esc ends the wait even if another key still reads as held. State 0
    // waits for Esc to be up, 1 for its press and 2 for its release, so an Esc already down at the
    // start does not count.
    if (esc_state == 0 && !esc) {
      esc_state = 1;
    } else if (esc_state == 1 && esc) {
      esc_state = 2;
    } else if (esc_state == 2 && !esc) {
      const u32* h = key_table.held;
      error_logf("KEYBITS %8.8X %8.8X %8.8X %8.8X", h[0], h[1], h[2], h[3]);
      break;
    }
  }
  input_clear();
}

void typed_text_clear() {
  std::memset(typed_text.ring, ' ', sizeof typed_text.ring);
  typed_text.write = 0;
}

const char* typed_text_take() {
  // Null means that no letter or digit was typed since the last call. The ring itself is not
  // emptied, so earlier characters come back with later ones.
  if (!typed_text.fresh) return nullptr;
  typed_text.fresh = 0;
  // Unrolls the ring from oldest to newest: with write at 3, everything from slot 3 on comes
  // first, then slots 0 to 2.
  const int first = TYPED_TEXT_SIZE - typed_text.write;
  std::memcpy(typed_text.laid_out, typed_text.ring + typed_text.write, size_t(first));
  std::memcpy(typed_text.laid_out + first, typed_text.ring, size_t(typed_text.write));
  typed_text.laid_out[TYPED_TEXT_SIZE] = 0;
  // Points at the closing zero, not the start: the newest character is at index -1 and callers
  // look backwards from there.
  return typed_text.laid_out + TYPED_TEXT_SIZE;
}

// The lowest code wins when several keys are hit at once, and 0 means none.
int key_first_hit() {
  for (int code = 0; code < kKeyCount; ++code)
    if (in(K.pressed, code)) return code;
  return 0;
}

int key_capture() {
  switch (int code = key_first_hit()) {
    // Right shift, ctrl and alt become their left codes, the ones for which key_down and key_hit
    // accept either side.
    case 54: return 42;
    case 97: return 29;
    case 101: return 56;
    default: return code;
  }
}

char scan_to_char(int code) {
  static const char kRow[] = "??1234567890_???QWERTYUIOP????AS" "DFGHJKL?????ZXCVBNM?????????????";
  if (code < 0 || code >= 64) return 0;
  // Code 30 gives A and code 12 an underscore. Letters are capitals here, unlike those in the
  // typed-text ring.
  return kRow[code] == '?' ? 0 : kRow[code];
}

u32 key_down(int code) {
  switch (code) {
    case 42: return key_flags.shift_down;
    case 29: return key_flags.ctrl_down;
    case 56: return key_flags.alt_down;
    // After an update down has been reset to the held keys, so a later call tells what is held,
    // while the three cases above keep the flags of that update.
    default: return in(key_table.down, code);
  }
}

u32 key_hit(int code) {
  switch (code) {
    case 42: return key_flags.shift_hit;
    case 29: return key_flags.ctrl_hit;
    case 56: return key_flags.alt_hit;
    default: return in(K.pressed, code);
  }
}
