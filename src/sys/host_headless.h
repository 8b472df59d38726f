// The headless host: no window, a virtual clock, input from a script, frames
// kept in memory and optionally written as PNG files, audio output mixed in
// step with the virtual clock and optionally written as a WAVE file.
//
// The clock is virtual and moves only when the program looks at it: every
// read of the millisecond clock advances it by 1 ms, and a wait of n ms
// advances it by n. A busy wait on the clock therefore ends, and a run takes
// the same course on every machine.
//
// Script input arrives after its frame has been presented. A program that
// waits for input without presenting frames lets frames pass all the same:
// every HEADLESS_IDLE_POLLS asks for input in a row that find none count as
// one frame, for the script and for the frame limit alike. So a wait for a
// key ends when the script's key comes (or when ZUL_FRAMES closes the
// window), and what a script does up to frame N depends on its lines up to
// frame N alone.
//
// Audio output follows the same clock: whenever the output is locked (every
// change to a sound buffer) or closed, the mixer is run for the frames that
// have played since virtual time 0 at the output rate. The captured output
// starts at time 0 (silence until the output opens and while it is closed)
// and keeps the format of the first opening.
#pragma once

#include <string>
#include <vector>

#include "sys/d3d_raster.h"
#include "sys/input_script.h"

struct HeadlessConfig {
  std::string input_path;  // ZUL_INPUT: the input script (empty: none)
  u64 frames_limit = 0;    // ZUL_FRAMES: close after this many frames (0: never)
  std::string shots_dir;   // ZUL_SHOTS: where frames are written (empty: nowhere)
  u32 shot_every = 1;      // ZUL_SHOT_EVERY: write frames 0, K, 2K, ...
  std::string audio_path;  // ZUL_AUDIO: the WAVE file of the whole run's sound (empty: none)
  // ZUL_RASTER: the widest loops the 3D device's rasteriser may use, as on a
  // processor without the wider vector units (default: the widest it has).
  RasterLanes raster_lanes = RasterLanes::avx512;
};

constexpr u32 HEADLESS_IDLE_POLLS = 1000;

// The output format of a run whose sound was never opened.
constexpr AudioFormat HEADLESS_AUDIO_FORMAT{22050, 16, 2};

struct HeadlessState {
  HeadlessConfig config;
  u32 clock;
  InputScript script;
  size_t next_event;
  u64 frames_shown;
  u64 idle_frame;   // frames passed while waiting: input and the limit have reached this one
  u32 idle_polls;   // asks for input in a row that found none since the last frame passed
  bool quit_pending;
  bool limit_reached;  // ZUL_FRAMES has closed the window
  bool cursor_visible;
  bool shot_error_told;
  // The last frame shown, as the host saw it.
  std::vector<u8> last_pixels;
  u8 last_rgb[768];
  int last_width, last_height, last_bits;
  // Audio output.
  bool audio_open;
  bool audio_format_set;  // the output was opened once; its format holds for the run
  AudioFormat audio_format;
  u64 audio_frames;             // frames mixed since time 0
  std::vector<u8> audio_bytes;  // the output so far, when ZUL_AUDIO is set
  bool audio_error_told;
  bool mouse_captured;
  bool full_screen;  // the display would take the whole screen
  // The script's joystick: attached when the script moves one, with as
  // many axes as its widest line.
  int joystick_axes;
  bool joystick_force_feedback;  // the script's joystick reports force feedback
};

extern HeadlessState headless;

// Reads the ZUL_* variables into a configuration; false (with the reason in
// `error`) when one of them is malformed.
bool headless_config_from_env(HeadlessConfig& config, std::string& error);
// Fresh state with this configuration and script text (tests).
void headless_setup(const HeadlessConfig& config, std::string_view script_text = {});
// Mixes the audio output up to the present virtual time.
void headless_audio_catch_up();
// Writes ZUL_AUDIO (the output so far) when it is set.
void headless_audio_write();
// The frames passed: those presented, or more while a program waits
// without presenting.
u64 headless_frames_passed();
// The name of frame n's picture under the shots directory.
std::string headless_shot_path(const std::string& dir, u64 frame);
