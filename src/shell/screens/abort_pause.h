// The abort confirmation and the pause box.
//
// The abort confirmation (MenuState 9) asks whether to leave what runs: in
// the front end yes ends the program, in a part it shuts the part down and
// goes back to the title menu; no returns to where the player was. While it
// is open the lower 64 colours are the system colours and the game's
// palette waits in a copy.
//
// The pause box blinks the PAUSED text over the frozen frame: shown for 30
// ticks, hidden for 15, only the box itself redrawn.
#pragma once

#include "shell/types.h"

struct AbortScreen {
  i32 answer;         // 0 yes, 1 no
  u8* saved_palette;  // 768 bytes while the screen is open
};

struct PauseBox {
  const char* text;  // PAUSED, looked up on first use after each pause
  i32 width;         // its width in the big font
  i32 timer;         // phase in ticks, 0..44; kept from one pause to the next
  i32 shown;         // the text is on screen
};

extern AbortScreen abort_screen;
extern PauseBox pause_box;

void abort_open();
// One frame of the abort screen.
void abort_menu();
// Answer i (0 yes, 1 no) in the big font, grown while it is selected.
void abort_line_draw(int i, const char* key);
// Frees the saved palette, sending it back first when `restore` is set.
void abort_close(int restore);
void abort_cancel();
void abort_confirm();

// Each paused frame, and once when the pause ends.
void pause_overlay();
void pause_box_draw();
void pause_overlay_end();
