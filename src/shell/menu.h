// The menu framework: on-screen messages and the menu sounds.
#pragma once

// Queues the text with that key for `seconds`; 1 when queued, 0 when the key
// has no text.
int message_add(const char* key, int flags, float seconds);
void menu_sounds_load();
// Draws the text centred, a line for each piece between backslash-n pairs,
// the first at row y and each further one 36 rows lower; the line count.
int draw_text_lines(int y, const char* text);
