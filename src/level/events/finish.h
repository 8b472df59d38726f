// The finish sequence (GameMode 8): once the last level is won, the level is
// freed and a full-screen animation plays with its sound cues and a white
// flash, then the closing movie, then the front end with its introduction.
#pragma once

#include <array>

#include "platform/sound.h"
#include "render/flic.h"
#include "shell/types.h"

// The animation, its sounds and the closing movie.
inline constexpr const char* FINISH_FLIC = "MISC\\FLIC\\ZULEND.FLC";
inline constexpr const char* FINISH_BANK = "MISC\\FINISH.BNI";
inline constexpr const char* FINISH_MOVIE = "MISC\\FLIC\\ZULBZK.MVE";
// The sounds of the bank, in the order of FinishState::samples.
enum FinishSound : int { FINISH_EXPLODE1, FINISH_DROP, FINISH_FLYBY, FINISH_ENDEXP, FINISH_DOGSHIP, FINISH_SOUNDS };
inline constexpr const char* FINISH_SOUND_NAMES[FINISH_SOUNDS] = {"EXPLODE1", "DROP", "FLYBY", "ENDEXP", "DOGSHIP"};

// The animation's frame in the 600 x 360 view.
constexpr int FINISH_FRAME_W = 600;
constexpr int FINISH_FRAME_H = 360;
constexpr size_t FINISH_FRAME_BYTES = size_t(FINISH_FRAME_W) * FINISH_FRAME_H;
// The file is read in pieces of at most this many bytes, the progress bar
// drawn after each.
constexpr size_t FINISH_READ_PIECE = 0x40000;
// The white flash: it rises from frame 210, holds white at frame 233 for
// this many clock frames and falls back until frame 259.
constexpr i32 FINISH_FLASH_START = 210;
constexpr i32 FINISH_FLASH_PEAK = 233;
constexpr i32 FINISH_FLASH_END = 259;
constexpr i32 FINISH_HOLD_FRAMES = 30;

struct FinishState {
  i32 finish_start;  // set by the request, cleared by the first step
  i32 finish_skip;   // 1: no animation, straight to the movie
  FlicPlayer flic;
  u8* image;         // the animation file, in level memory
  size_t image_size;
  u8* frame_buffer;  // 600 x 360 of level memory; null: no animation
  u8* saved_palette; // 768 bytes: the palette the flash brightens
  std::array<SndSample*, FINISH_SOUNDS> samples;
  i32 finish_frame;  // frames decoded so far
  i32 finish_hold;   // clock frames left of the white hold
  i32 hold_started;  // the hold has begun (it is taken only once)
};

extern FinishState finish_state;

// What the sequence calls outside its own state, in one record so that a
// test can watch the calls; the game's routines unless changed.
struct FinishServices {
  void (*traverse_free)();
  void (*present_frame)();
  void (*frame_clock_step)();
  void (*PlayMovieFile)(const char* name);
  void (*options_enter)(int show_intro);
  SndChannel* (*SndPlay)(SndSample* sample);
  void (*SndStopSample)(SndSample* sample);
};

extern FinishServices finish_services;
// Back to the game's routines.
void finish_services_reset();

// Sets GameMode 8; with 0 the sequence starts without its opening animation.
void RequestFinish(int with_opening);
// One frame of the finish sequence (the main loop's step in GameMode 8).
void FinishTick();
// Leaves GameMode 8 early (the abort confirmation): the animation, its
// sounds and the level memory are given back.
void FinishAbort();

// Loads the animation (with a progress bar) and its sounds. A file that
// cannot be opened or read whole, or is no animation, leaves no animation.
// A sound bank that is missing or holds a broken sound ends the program.
void FinishFlicOpen();
// One frame of the animation: 1 when it is over or absent, else 0.
i32 FinishFlicStep();
// Closes the animation, unloads its sounds, forgets the bank and resets
// level memory.
void FinishFlicClose();
