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
// Asked between frames by PlayMovie: 0 goes on, -1 holds the movie and asks
// again, any other value ends the play with that value.
using MoviePollCb = i32 (*)();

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

// The calls of the library that the game itself does not make.

// The frame clock: the millisecond timer plus the clock's offset while it
// runs (it passes 0 at each frame's deadline), else 0.
i32 ReadMovieClock();
// Holds a prepared movie: its sound stops and the next frame's deadline
// moves one period later. The next StepMovie goes on, and the sound starts
// again at that frame's sync. Holding a held movie changes nothing.
void PauseMovie();
void SetMoviePollCallback(MoviePollCb poll);
// Prepares the movie and steps it to its end, asking the poll callback
// between frames: 0 at the movie's end, else the failure or the poll's
// value that ended it (the player is stopped then; EndMovie releases it).
i32 PlayMovie(void* file, i32 x, i32 y, u32 track);
// Display-mode flags: bit 2 doubles the screen pitch (given to the next
// SetMovieScreen), any set bit halves the video buffers, and bits 0-1 pick
// the half-height decoder (1 or 2) for 8-bit block-coded frames.
void SetMovieDisplayMode(u32 flags);
// Bytes of the screen per four bytes of frame: 3, or 4 for any other value.
void SetMovieBytesPerPixel(u32 divisor);
// Frames shown and frames skipped since the movie was prepared.
u32 MovieFramesShown();
u32 MovieFramesSkipped();
// A caller's I/O buffer for the chunk reader: used while chunks fit it,
// never freed by the player (a larger chunk takes a buffer of its own).
void SetMovieBuffer(u8* buffer, u32 size);
// Asks that the movie's graphics-mode opcode be honoured: a movie asking for
// another mode than `mode` then fails with MOVIE_GRAPHICS_MODE. The next
// SetMovieScreen withdraws the request.
void SetMovieVgaMode(u16 mode);
// Sets the display's timing registers for a mode: the clock bits (6-7) of
// the miscellaneous output and the CRT controller values of `crtc`, indexed
// by register number.
void SetMovieVgaRegisters(u8 misc_bits, const u8 (&crtc)[24]);

// Movies prepared side by side, each in a context of its own: its chunk
// reader and its 8-bit video buffers. Opcodes a context does not handle go
// to its callback, which may end the step with a non-zero result.
using MovieContextCb = i32 (*)(u8 opcode, u8 version, const u8* data, u32 length);
struct MovieContext;
// Null when there is no memory or the file is not a movie.
MovieContext* OpenMovieContext(MovieReadCb read, void* file, MovieContextCb callback);
// Runs the context to its next frame: 0 with the frame's video buffer and
// its size, -1 at the movie's end, or a failure.
i32 StepMovieContext(MovieContext* context, IDirectDrawSurface** frame, u32* width, u32* height);
// Releases the context's buffers and the context.
void CloseMovieContext(MovieContext* context);
