// The language resource file (.FTI): every text of the game by an
// 8-character key, the three fonts (F8, FONTSML, FONTBIG) and a few shared
// resources (SYS_PAL, ARROW, SND_PUSH), with the text drawers that write
// into the 600 x 360 ScreenBuffer.
//
// Payload: u32 count, then count entries of an 8-byte key (zero-padded; no
// terminator when it has 8 characters) and a u32 offset of the resource from
// the payload start. A text is zero-terminated ("\n" written as the two
// characters backslash and n). F8 is 256 glyphs of 8 rows, bit 7 leftmost.
// FONTSML and FONTBIG: 256 u32 offsets from the font's start (0 = no glyph);
// a glyph is i8 a (rows above the baseline), i8 b (rows below), u8 w (width),
// then a + b + 1 rows of w colour bytes, 0 transparent.
#pragma once

#include <string>

#include "shell/types.h"

constexpr size_t FONT_KEY_SIZE = 8;
constexpr size_t FONT_ENTRY_SIZE = 12;
constexpr size_t F8_SIZE = 256 * 8;
constexpr size_t PROP_FONT_INDEX_SIZE = 256 * 4;
// The system palette resource: 256 colours of 3 bytes.
constexpr const char* SYS_PAL_KEY = "SYS_PAL";
constexpr size_t SYS_PAL_SIZE = 256 * 3;

struct FontTableState {
  const u8* payload;  // null until loaded
  u32 size;
  u32 count;
  std::string file_name;  // for the data-error message
  // Set by font_select.
  const u8* f8;
  const u8* font_small;
  const u8* font_big;
  i32 fonts_ready;
  // The highlight frame's colour phase, advanced by the frame scale.
  f32 flash_counter;
};

extern FontTableState font_table;

// Loads the language resource file whole (a hard-disk copy first) into game
// memory. A missing file stops the program with "Error opening %s - check
// manual" and exit code 1, since no text can be shown yet; entries that lie
// outside the file, or a system palette cut short by its end, stop it with
// "Error in data in %s".
void font_table_load(const char* path);
// True once the language resource file is loaded.
bool font_table_loaded();

// The resource with that key; a missing key is fatal ("Error finding %s").
const char* font_find(const char* key);
// The resource or null.
const char* font_find_quiet(const char* key);
// The resource, or the fallback when the key is missing or no table is loaded.
const char* font_find_or(const char* key, const char* fallback);

// Looks up the three fonts and checks every glyph against the file.
void font_select();
void draw_glyph8(int character, int colour, int x, int y);
// Characters 8 pixels apart in the 8x8 font.
void draw_debug_text(int colour, int x, int y, const char* text);
int text_width_big(const char* text);
int text_width_small(const char* text);
// y is the baseline. A non-zero highlight draws the flashing frame around.
void draw_text_big(int highlight, int x, int y, const char* text);
void draw_text_small(int highlight, int x, int y, const char* text);
void draw_text_centred(int highlight, int y, const char* text);
void draw_text_small_centred(int highlight, int y, const char* text);
void draw_text_big_scaled(int highlight, int x, int y, const char* text, f32 scale);
void draw_text_big_centred_scaled(int highlight, int y, const char* text, f32 scale);
void draw_flash_frame(int left, int top, int right, int bottom);
