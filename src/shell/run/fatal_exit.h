// The one orderly way out after an unrecoverable error.
#pragma once

[[noreturn]] void fatal_exit(int code);

// Called last, after everything of the game is released and before the
// process ends: the program's entry puts the routine that closes the window
// system (and finishes what it records) here.
extern void (*fatal_exit_last)();

// Null in the game. A program that feeds broken files to the loaders over
// and over (the fuzzing harnesses) puts a routine here that leaves the
// failed load by throwing; it is called first, before anything is released.
// When it returns, the program ends as usual.
extern void (*fatal_exit_hook)(int code);
