// Room shell/run: start-up to exit, the one frame loop, the frame clock, the error path, development aids.
//
// The program's entry: start-up in its fixed order, the main loop, and the
// shut-down that undoes it.
#pragma once

#include "shell/types.h"
#include "sys/win32.h"

// Which layers are up, so that the fatal exit releases only those.
struct StartupProgress {
  bool platform;
  bool input;
  bool pool;
  bool sound;
  bool screen;
  bool keys;
};

extern StartupProgress startup_progress;
// Tests watch the order of start-up and shut-down through this hook: it is
// given the name of each step as it begins.
extern void (*startup_step_hook)(const char* step);

// 0 after a normal run, 1 when the platform cannot start.
int WinMain(HINSTANCE instance, HINSTANCE previous, char* command_line, int show);
// The system colours from the language file's SYS_PAL into system_palette,
// sent to the display.
void load_system_palette();
// Fills system_palette from the language file's SYS_PAL (first 64 colours,
// colour 0 black) without sending it.
void system_palette_fill();
// The language resource file of a language letter (0: the default file).
void language_file_path(char letter, char* out, size_t size);
// True when the data set of a language this build must not run with is
// present: the language letter in use is one of the excluded letters.
bool data_set_forbidden(char language_letter, const char* excluded_letters);
// A floating-point library error as the runtime's error hook receives it.
struct MathException {
  int type;
  const char* name;
  double arg1;
  double arg2;
  double retval;
};
// The runtime's floating-point error hook: with the D debug keys on, logs
// "matherr: TYPE NAME(ARG1,ARG2)->RESULT". Always 1 (handled, no message of
// the runtime's own).
int matherr(MathException* e);

// The letters of the languages this build refuses (none).
extern const char* const excluded_languages;
