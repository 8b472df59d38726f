// The movie player: plays one MVE movie at a time, step by step from the
// host's idle loop. The host installs its memory, read, blit and palette
// callbacks and its display and sound objects, prepares a movie from an
// open file, calls StepMovie until it returns non-zero and ends with
// EndMovie. The player owns a frame clock on the millisecond timer, a
// looping sound buffer fed by the movie's sound stream, two video buffers
// and the I/O buffer of its chunk reader.
#pragma once

#include "shell/types.h"
#include "sys/ddraw.h"
#include "sys/dsound.h"

// Results of PrepMovie and StepMovie.
enum MovieResult : i32 {
  MOVIE_SPECIAL = 2,          // aborted with a special code
  MOVIE_ABORTED = 1,
  MOVIE_OK = 0,               // a frame was shown (or skipped)
  MOVIE_END = -1,             // the movie's end
  MOVIE_IO = -2,              // file I/O or I/O buffer
  MOVIE_TIMER = -3,
  MOVIE_SOUND_BUFFERS = -4,
  MOVIE_VIDEO_BUFFERS = -5,
  MOVIE_SCREEN_TOO_SMALL = -6,
  MOVIE_GRAPHICS_MODE = -7,
  MOVIE_INVALID = -8,
  MOVIE_COLOUR_MODE = -9,
  MOVIE_NOT_PREPARED = -10,
  MOVIE_NO_DIRECTDRAW = -11,
  MOVIE_SURFACE_LOST = -12,
};

using MovieAllocCb = void* (*)(u32 size);
using MovieFreeCb = void (*)(void* memory);
// Non-zero when all `count` bytes were read.
using MovieReadCb = int (*)(void* file, void* buffer, u32 count);
// Puts a decoded frame on screen: the video buffer (its width and height in
// pixels), the rectangle of it to show (pixels) and where it goes.
using MovieBlitCb = void (*)(IDirectDrawSurface* surface, u32 width, u32 height, u32 source_x, u32 source_y,
                             u32 region_width, u32 region_height, i32 target_x, i32 target_y);
// `rgb` is the whole 256-entry palette (6-bit values); the range start ..
// start + count - 1 is to be set.
using MoviePaletteCb = void (*)(const u8* rgb, u32 start, u32 count);
// Moves the screen window to a bank.
using MovieBankCb = void (*)(u32 window, u32 bank);

void SetMovieMemoryCallbacks(MovieAllocCb alloc, MovieFreeCb free);
void SetMovieBlitCallback(MovieBlitCb blit);
void SetMovieReadCallback(MovieReadCb read);
void SetMoviePaletteCallback(MoviePaletteCb palette);
// The screen: its size and pitch, the window on screen memory that frames
// with display flags are copied into (number, base, size, granularity, bank
// routine; all 0 when there is none) and whether it shows true colour.
void SetMovieScreen(i32 width, i32 height, i32 pitch, u32 window_number, u8* window_base, u32 window_size,
                    u32 window_granularity, MovieBankCb bank, i32 true_colour_capable);
// Null: the movie plays without sound.
void SetMovieSoundObject(IDirectSound* sound);
void SetMovieDirectDraw(IDirectDraw* dd);

// Prepares the movie of an open file at (x, y) (negative: centred) with
// sound track `track`.
i32 PrepMovie(void* file, i32 x, i32 y, u32 track);
// Runs the movie to its next shown frame: 0, or the movie's end (-1), or a
// failure (the player has then stopped itself).
i32 StepMovie();
// Stops the player and releases its buffers.
void EndMovie();

const char* MovieErrorText(i32 code);
