// The language resource file: every text of the game by an 8-character key,
// the three fonts and a few shared resources, and the text drawers.
#pragma once

#include "shell/types.h"

// The resource with that key; a missing key is fatal ("Error finding %s").
const char* font_find(const char* key);
// The resource or null.
const char* font_find_quiet(const char* key);
// The resource, or the fallback when the key is missing or no table is loaded.
const char* font_find_or(const char* key, const char* fallback);
// True once the language resource file is loaded.
bool font_table_loaded();

void font_select();
void draw_glyph8(int character, int colour, int x, int y);
void draw_debug_text(int colour, int x, int y, const char* text);
int text_width_big(const char* text);
int text_width_small(const char* text);
void draw_text_big(int highlight, int x, int y, const char* text);
void draw_text_small(int highlight, int x, int y, const char* text);
void draw_text_centred(int highlight, int y, const char* text);
void draw_text_small_centred(int highlight, int y, const char* text);
void draw_text_big_scaled(int highlight, int x, int y, const char* text, f32 scale);
void draw_text_big_centred_scaled(int highlight, int y, const char* text, f32 scale);
void draw_flash_frame(int left, int top, int right, int bottom);

// Loads the language resource file whole (a hard-disk copy first) into game
// memory. A missing file stops the program with "Error opening %s - check
// manual" and exit code 1, since no text can be shown yet.
void font_table_load(const char* path);
