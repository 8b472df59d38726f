// The options menu and the screens it opens: sound, display, help and the
// performance test; and the brightness key of play.
#pragma once

void options_menu_open();
void options_menu();
void sound_options_screen();
void display_options_screen();
void perf_test_screen();
void help_open();
void help_screen();
// Brightness + 1 (after 7 back to 0), the palette sent again.
void brightness_cycle();
