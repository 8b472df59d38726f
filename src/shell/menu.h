// The menu framework: on-screen messages and the menu sounds.
#pragma once

// Queues the text with that key for `seconds`; 1 when queued, 0 when the key
// has no text.
int message_add(const char* key, int flags, float seconds);
void menu_sounds_load();
