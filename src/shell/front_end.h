// The front end: the title menu with its backdrops and the intro sequence.
#pragma once

// Enters the front end (GameMode 0); show_intro 1 plays the intro first.
void options_enter(int show_intro);
// One front-end frame.
void options_main();
// Loads the options bank once a run.
void options_bank_load();
