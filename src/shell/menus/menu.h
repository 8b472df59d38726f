// The menu framework every menu and option screen is built from: the menu
// keys with press-and-repeat, the select test (Enter or a click, once per
// press), the click sound, the highlight that grows the selected item, scaled
// and multi-line texts and the arrow pointer.
//
// Screens call the key tests once a frame each, before drawing, and draw the
// arrow last before presenting the frame.
#pragma once

#include "render/rle_shape.h"
#include "shell/screens/message_queue.h"
#include "shell/types.h"

// The highlight: the key (drawing position) of the item that is growing or
// grown, the key of the item that lost it, and the time in 1/30 seconds since
// the key last changed. Items centred in the view use x = -1.
struct Highlight {
  i32 key_x, key_y;
  i32 previous_x, previous_y;
  f32 timer;
};

struct MenuKit {
  // Repeat deadlines of the up, down, left and right keys in total_ticks;
  // 0 while the key is not held.
  u32 repeat_up, repeat_down, repeat_left, repeat_right;
  // Set once the pointer's buttons have been seen up since the last click.
  u32 select_latch;
  Highlight highlight;
  // The ARROW pointer, looked up on first use.
  bool arrow_ready;
  RleShape arrow;
};

extern MenuKit menu_kit;

// Loads the click sound SND_PUSH from the language file's entry of that key.
void menu_sounds_load();
// Plays SND_PUSH, cutting a click that is still sounding.
void menu_click();
// Enter, or a button going down after it had been up: 1 (with the click).
int menu_select_pressed();
// The arrow key is down and its repeat deadline has passed: 1 (with the
// click). A press acts at once, again one second later, then every 1/10 s.
int menu_up_pressed();
int menu_down_pressed();
int menu_left_pressed();
int menu_right_pressed();

// The text cut at each backslash-n, each piece centred in the view, the
// first with its baseline at y and each further one 36 rows lower. The text
// itself is not changed. The number of pieces (at least 1).
int draw_text_lines(int y, const char* text);

// The size of the item whose key is (x, y): 1.0 for the highlighted item once
// it has grown, 0.65 for the others. A selected item takes the highlight and
// grows over 5/30 s while the item that lost it shrinks back.
f32 highlight_scale(int selected, int x, int y);
// Items in the big font: left edge at x; centred on column x; centred in the
// view. y is the baseline.
void draw_item_scaled(int selected, int x, int y, const char* text);
void draw_item_centred_on(int selected, int x, int y, const char* text);
void draw_item_centred(int selected, int y, const char* text);

// The ARROW shape with its hot spot at (x, y).
void draw_arrow_cursor(int x, int y);
