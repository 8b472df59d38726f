// The state trace: with ZUL_TRACE=FILE set, one line of the game's state
// for every presented frame, as space-separated key=value pairs. Each line
// begins with the frame's number (as the host numbers its captured frames)
// and the running mode's name; the mode then adds what a player's moves
// change in it. Tests and people read the file from outside the program, so
// keys are only ever added, never renamed.
#pragma once

#include "shell/types.h"

// One line being built.
struct TraceLine {
  char text[4096];
  int length;
};

void trace_put_int(TraceLine& line, const char* key, i64 value);
// Two decimals.
void trace_put_float(TraceLine& line, const char* key, f64 value);
// A word without blanks (blanks and '=' become '_'; empty becomes "-").
void trace_put_text(TraceLine& line, const char* key, const char* value);

// Called as each frame reaches the screen; writes the frame's line when a
// trace file was asked for (opened at the first frame).
void trace_frame_presented(u64 frame);
// Writes out what is buffered and closes the file (the program's end).
void trace_close();
// The name the trace gives the running mode.
const char* trace_mode_name();
