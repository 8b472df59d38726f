// Demo playback: recordings of keyboard state and frame timing replayed
// through the keyboard update and the frame clock.
#pragma once

#include "shell/types.h"

struct DemoState {
  i32 demo_playing;    // a recording is being played back
  i32 demo_recording;  // a recording is being written
};

extern DemoState demo_state;

// Opens the next recording of the demo list.
void demo_next();
// Closes the recording being played (demo_playing cleared).
void demo_close();
// Leaves demo playback for the front end.
void demo_stop();
