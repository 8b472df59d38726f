// The command line: words starting with '-' are matched against a table of
// switches that set development and test flags, the language, the traverse
// data directory and the pool size.
#pragma once

#include <string_view>

// Splits the text into words at white space and hands each to parse_switch.
// The text is changed while a word is handled and restored afterwards.
void parse_command_line(char* text);
// Acts on the first switch the word matches; other words are ignored.
void parse_switch(const char* word);
// 1 when the word begins with the switch whose scrambled name is `stored`.
int switch_matches(const char* word, const char* stored);
// The scrambling of switch names and typed codes: n characters of `source`
// into `destination` (which gets a zero at n), from the last to the first
// with a shift of 3, 10, 17, ...: letters are lower-cased and rotated by the
// shift, digits rotated by it, anything else copied.
void typed_code_transform(int n, const char* source, char* destination);

// The switch names, in table order (the README lists them).
struct SwitchName {
  const char* name;
  const char* meaning;
};
extern const SwitchName switch_names[14];
// d3dgame's own switch, at the head of its list.
extern const SwitchName hel_switch;
