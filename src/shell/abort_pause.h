// The abort confirmation and the pause box.
#pragma once

void abort_open();
void abort_menu();
// Each paused frame, and once when the pause ends.
void pause_overlay();
void pause_overlay_end();
