// The loading screen with its progress bars, shown while level files are
// copied into SCRATCH and while a level loads.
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

void load_progress_set(int step, int total);
// The progress routine handed to copy_file.
void load_progress_copy(u32 done, u32 total);
