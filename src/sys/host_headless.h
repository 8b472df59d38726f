// The headless host: no window, a virtual clock, input from a script, frames
// kept in memory and optionally written as PNG files.
//
// The clock is virtual and moves only when the program looks at it: every
// read of the millisecond clock advances it by 1 ms, and a wait of n ms
// advances it by n. A busy wait on the clock therefore ends, and a run takes
// the same course on every machine.
#pragma once

#include <string>
#include <vector>

#include "sys/input_script.h"

struct HeadlessConfig {
  std::string input_path;  // ZUL_INPUT: the input script (empty: none)
  u64 frames_limit = 0;    // ZUL_FRAMES: close after this many frames (0: never)
  std::string shots_dir;   // ZUL_SHOTS: where frames are written (empty: nowhere)
  u32 shot_every = 1;      // ZUL_SHOT_EVERY: write frames 0, K, 2K, ...
};

struct HeadlessState {
  HeadlessConfig config;
  u32 clock;
  InputScript script;
  size_t next_event;
  u64 frames_shown;
  bool quit_pending;
  bool cursor_visible;
  bool shot_error_told;
  // The last frame shown, as the host saw it.
  std::vector<u8> last_pixels;
  u8 last_rgb[768];
  int last_width, last_height, last_bits;
};

extern HeadlessState headless;

// Reads the ZUL_* variables into a configuration; false (with the reason in
// `error`) when one of them is malformed.
bool headless_config_from_env(HeadlessConfig& config, std::string& error);
// Fresh state with this configuration and script text (tests).
void headless_setup(const HeadlessConfig& config, std::string_view script_text = {});
// The name of frame n's picture under the shots directory.
std::string headless_shot_path(const std::string& dir, u64 frame);
