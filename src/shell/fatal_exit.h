// The one orderly way out after an unrecoverable error.
#pragma once

[[noreturn]] void fatal_exit(int code);

// Called last, after everything of the game is released and before the
// process ends: the program's entry puts the routine that closes the window
// system (and finishes what it records) here.
extern void (*fatal_exit_last)();
