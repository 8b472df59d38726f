// The key caps of the key-map screen: for each key number 0..127 the font
// character that names the key. Letters, digits and punctuation are their
// own characters; codes 1..31 and 128..146 are key-cap pictures of the fonts
// (Esc, Tab, the function keys, the arrows and so on). Keyboards of French
// and German layout have tables of their own, chosen by the first letter of
// the language file's LANG text.
#pragma once

#include <array>

#include "shell/types.h"

constexpr int KEY_CAP_CODES = 128;

using KeyCapTable = std::array<u8, KEY_CAP_CODES>;

extern const KeyCapTable key_caps_default;
extern const KeyCapTable key_caps_french;
extern const KeyCapTable key_caps_german;

// The table of the loaded language: 'F' French, 'G' German, any other
// first letter or no LANG text the default.
const KeyCapTable& key_cap_table();
// The character naming the key, 0 for a key without a name and for any code
// outside 0..127 (a hand-edited configuration file can hold one).
u8 key_cap(int code);
