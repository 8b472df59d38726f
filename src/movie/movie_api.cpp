// The player's calls: callbacks and objects, preparing, stepping and ending
// a movie, and the texts of its results.
#include <cstring>

#include "movie/movie_player.h"

// Holds the one player record that the movie routines share and drives a movie through it. The
// setters store the host's callbacks, DirectDraw and sound objects and screen window; PrepMovie
// then reads the header and first chunk, each StepMovie runs opcodes, and EndMovie gives the
// buffers back. A DirectDraw object has to be set before PrepMovie, and PrepMovie has to succeed
// before StepMovie. A failed step clears the prepared flag, so the movie must be prepared again.
MoviePlayer movie_player{};

namespace {

// Takes the place of a null blit callback, so the blit can be called without a test.
void no_blit(IDirectDrawSurface*, u32, u32, u32, u32, u32, u32, i32, i32) {}

}  // namespace

// Overwrites the record's pointers without releasing them, so a running movie has to be ended
// first.
void movie_player_reset() {
  movie_player = MoviePlayer{};
  movie_player.blit = no_blit;
  movie_player.palette_cb = mve_default_palette_cb;
  movie_player.screen.bank_step = 1;
  movie_player.bytes_per_pixel = 4;
}

void SetMovieMemoryCallbacks(MovieAllocCb alloc, MovieFreeCb free) {
  movie_player.alloc = alloc;
  movie_player.free = free;
}

void SetMovieBlitCallback(MovieBlitCb blit) { movie_player.blit = blit ? blit : no_blit; }
void SetMovieReadCallback(MovieReadCb read) { movie_player.read = read; }
void SetMoviePaletteCallback(MoviePaletteCb palette) {
  movie_player.palette_cb = palette ? palette : mve_default_palette_cb;
}

void SetMovieScreen(i32 width, i32 height, i32 pitch, u32 window_number, u8* window_base, u32 window_size,
                    u32 window_granularity, MovieBankCb bank, i32 true_colour_capable) {
  MovieScreen& s = movie_player.screen;
  s.width = width;
  s.height = height;
  // The display mode is read here only, so it has to be set before the screen: with bit 2 set, a
  // pitch of 640 is stored as 1280.
  s.pitch = (movie_player.display_mode & 4) ? pitch * 2 : pitch;
  s.window_number = window_number;
  s.window_base = window_base;
  s.window_size = window_size;
  s.window_granularity = window_granularity;
  s.bank = bank;
  s.true_colour_capable = true_colour_capable;
  s.window_end = window_base ? window_base + window_size : nullptr;
  // Banks to advance for one whole window: 65536 / 4096 gives 16. The test avoids a division by
  // zero.
  s.bank_step = window_granularity == 0 ? 1 : window_size / window_granularity;
  // Drops an earlier mode request, so SetMovieVgaMode has to come after this call.
  movie_player.vga_requested = false;
}

void SetMovieSoundObject(IDirectSound* sound) { movie_player.sound_object = sound; }
void SetMovieDirectDraw(IDirectDraw* dd) { movie_player.dd = dd; }

void movie_stop() {
  movie_sound_release();
  movie_player.clock.running = false;
  movie_player.prepared = false;
}

i32 PrepMovie(void* file, i32 x, i32 y, u32 track) {
  MoviePlayer& m = movie_player;
  if (!m.dd) return MOVIE_NO_DIRECTDRAW;
  m.x = x;
  m.y = y;
  // Track 3 gives mask 8; a track of 16 or more gives 0, which matches no sound data, so the movie
  // plays silently.
  m.track_mask = track < 16 ? 1u << track : 0;
  m.file = file;
  if (i32 r = movie_read_header()) {
    movie_stop();
    return r;
  }
  if (i32 r = movie_read_chunk()) {
    movie_stop();
    return r;
  }
  m.prepared = true;
  m.paused = false;
  m.frames_shown = 0;
  m.frames_skipped = 0;
  return MOVIE_OK;
}

i32 StepMovie() {
  MoviePlayer& m = movie_player;
  if (!m.prepared) return MOVIE_NOT_PREPARED;
  m.paused = false;
  const i32 r = movie_run_opcodes();
  // MOVIE_END is not a failure and passes through without a stop here.
  if (r != MOVIE_OK && r != MOVIE_END) movie_stop();
  return r;
}

void EndMovie() {
  MoviePlayer& m = movie_player;
  movie_stop();
  // A buffer lent through SetMovieBuffer is not owned and is only forgotten.
  if (m.io && m.io_owned && m.free) m.free(m.io);
  m.io = nullptr;
  m.io_size = 0;
  m.io_owned = false;
  m.chunk = nullptr;
  m.chunk_length = 0;
  m.has_next = false;
  movie_video_release();
}

const char* MovieErrorText(i32 code) {
  // Folds the open ranges onto one code each: 7 becomes 2, and -20 becomes -13, which falls to the
  // default text.
  if (code > 1) code = 2;
  if (code < -12) code = -13;
  switch (code) {
    case 2: return "Movie aborted with special code";
    case 1: return "Movie aborted";
    case 0:
    case -1: return "Movie completed normally";
    case -2: return "File I/O error or Unable to allocate I/O buffers";
    case -3: return "Unable to create timer";
    case -4: return "Unable to allocate sound buffers";
    case -5: return "Unable to allocate video buffers";
    case -6: return "Insufficient screen resolution for movie";
    case -7: return "Unable to setup graphics mode used by movie";
    case -8: return "Invalid movie file";
    case -9: return "Incorrect screen color mode";
    case -10: return "StepMovie() without PrepMovie()";
    case -11: return "Unable to initialize DirectDraw";
    case -12: return "DirectDraw Surface Lost";
    default: return "Unknown movie error code";
  }
}
