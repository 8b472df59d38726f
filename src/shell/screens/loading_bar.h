// The loading screen with its progress bars, shown while level files are
// copied into SCRATCH and while a level loads.
//
// The callers own its lifecycle: they set `enabled`, the title key and the
// picture before the first step and clear `enabled` at the end. Each step
// draws the whole screen and presents it.
#pragma once

#include "shell/types.h"

struct LoadProgress {
  i32 enabled;
  i32 step;  // main bar
  i32 total;
  u32 done;  // copy bar
  u32 copy_total;
  const char* title_key;  // LOAD_CPY while copying, LOAD_MSG while a level loads
  i32 picture_width;
  i32 picture_height;
  const u8* picture;  // null while copying
};

extern LoadProgress load_progress;

// A new step of the main bar; the copy bar starts empty.
void load_progress_set(int step, int total);
// The progress routine handed to copy_file.
void load_progress_copy(u32 done, u32 total);
// Nothing while not enabled; else the picture centred above, the title
// text, the main bar (the step, plus the part of the file copied) and,
// while a file is being copied, the copy bar. A total of 0 draws an empty
// bar.
void load_progress_draw();
