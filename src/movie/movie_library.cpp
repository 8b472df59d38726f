// The player's calls for other hosts than the game: the clock read, holding
// a movie, the blocking play, the display-mode and divisor settings, the
// frame counters, a caller's I/O buffer, and the display mode routines.
#include "movie/movie_player.h"

i32 ReadMovieClock() { return movie_clock_value(); }

void PauseMovie() {
  MoviePlayer& m = movie_player;
  if (!m.prepared || m.paused) return;
  m.paused = true;
  if (m.sound.buffer) m.sound.buffer->Stop();
  m.clock.offset -= u32(m.clock.period);
}

void SetMoviePollCallback(MoviePollCb poll) { movie_player.poll = poll; }

i32 PlayMovie(void* file, i32 x, i32 y, u32 track) {
  MoviePlayer& m = movie_player;
  i32 r = PrepMovie(file, x, y, track);
  while (r == MOVIE_OK) {
    r = StepMovie();
    if (r != MOVIE_OK) break;
    i32 asked = m.poll ? m.poll() : 0;
    while (asked == -1) {
      PauseMovie();
      asked = m.poll();
    }
    if (asked != 0) {
      movie_stop();
      r = asked;
    }
  }
  return r == MOVIE_END ? MOVIE_OK : r;
}

void SetMovieDisplayMode(u32 flags) { movie_player.display_mode = flags; }

void SetMovieBytesPerPixel(u32 divisor) { movie_player.bytes_per_pixel = divisor == 3 ? 3 : 4; }

u32 MovieFramesShown() { return movie_player.frames_shown; }
u32 MovieFramesSkipped() { return movie_player.frames_skipped; }

void SetMovieBuffer(u8* buffer, u32 size) {
  MoviePlayer& m = movie_player;
  if (m.io && m.io_owned && m.free) m.free(m.io);
  m.io = buffer;
  m.io_size = buffer ? size : 0;
  m.io_owned = false;
}

void SetMovieVgaMode(u16 mode) {
  movie_player.vga_requested = true;
  movie_player.vga_mode = mode;
}

void SetMovieVgaRegisters(u8 misc_bits, const u8 (&crtc)[24]) {
  MoviePlayer& m = movie_player;
  // The registers change at the start of a vertical retrace.
  if (m.dd) m.dd->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
  MovieVgaRegisters& r = m.vga;
  r.sequencer[0] = 0x01;  // synchronous reset while the clock changes
  r.misc = u8((r.misc & 0x3F) | (misc_bits & 0xC0));
  r.sequencer[0] = 0x03;
  r.crtc[0x11] &= 0x7F;  // the timing registers open for writing
  r.crtc[0x03] |= 0x80;
  r.crtc[0x06] = crtc[0x06];
  r.crtc[0x07] = u8((r.crtc[0x07] & 0x10) | crtc[0x07]);
  r.crtc[0x09] = u8((r.crtc[0x09] & 0x40) | crtc[0x09]);
  r.crtc[0x10] = crtc[0x10];
  r.crtc[0x11] = u8((r.crtc[0x11] & 0x70) | crtc[0x11] | 0x80);
  r.crtc[0x12] = crtc[0x12];
  r.crtc[0x15] = crtc[0x15];
  r.crtc[0x16] = crtc[0x16];
}
