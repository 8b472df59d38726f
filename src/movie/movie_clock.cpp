// The movie's frame clock and frame sync. The clock value is the millisecond
// timer plus an offset and passes 0 at each frame's deadline; frame sync
// waits for a quarter period past it, marks the player late when it got
// there more than half a period after, and keeps the sound buffer in step
// with the frames.
#include <algorithm>

#include "movie/movie_player.h"
#include "sys/win32.h"

i32 movie_clock_value() {
  const MovieClock& c = movie_player.clock;
  return c.running ? i32(timeGetTime() + c.offset) : 0;
}

// The clock reads -ms_ahead now.
void movie_clock_restart(i32 ms_ahead) {
  MovieClock& c = movie_player.clock;
  c.offset = u32(-ms_ahead) - timeGetTime();
  c.running = true;
}

void movie_timer_create(u32 rate, u16 subdivision) {
  MovieClock& c = movie_player.clock;
  const i32 period = i32((u64(rate) * subdivision + 500) / 1000);
  if (c.running && c.period == period) return;
  c.period = period;
  movie_clock_restart(period);
}

namespace {

// p lies in the circular span from `from` up to (not including) `to`.
bool in_span(u32 p, u32 from, u32 to) { return from <= to ? p >= from && p < to : p >= from || p < to; }

u32 ring_sub(u32 a, u32 b, u32 size) { return (a % size + size - b % size) % size; }

}  // namespace

void movie_frame_sync() {
  MoviePlayer& m = movie_player;
  MovieClock& c = m.clock;
  const i32 quarter = c.period / 4;
  i32 now = movie_clock_value();
  while (c.running && now < quarter) {
    Sleep(DWORD(quarter - now));
    now = movie_clock_value();
  }
  const i32 lateness = now - quarter;
  c.offset -= u32(c.period);
  m.late = lateness > c.period / 2 && !m.skip_marker;
  m.skip_marker = false;

  MovieSound& s = m.sound;
  if (!s.buffer || s.size == 0) return;
  DWORD status = 0, play = 0, write = 0;
  s.buffer->GetStatus(&status);
  s.buffer->GetCurrentPosition(&play, &write);
  const u32 entry = s.ring[s.ring_read];
  const u32 start = ring_sub(entry, s.last_length, s.size);
  // Wait while this frame's sound has not begun, for at most the buffer's
  // length and two periods, so a stalled buffer cannot hold the movie.
  const u32 limit = u32(u64(s.size) * 1000 / std::max<u32>(s.bytes_per_second, 1)) + 2 * u32(c.period) + 1;
  u32 waited = 0;
  while ((status & DSBSTATUS_PLAYING) && in_span(start, play, s.write_offset) && waited < limit) {
    Sleep(1);
    ++waited;
    s.buffer->GetStatus(&status);
    s.buffer->GetCurrentPosition(&play, &write);
  }
  if (waited > 0) movie_clock_restart(c.period + c.period / 4);
  if (status & DSBSTATUS_PLAYING) {
    const u32 queued = ring_sub(s.write_offset, play, s.size);
    const u32 room = std::min(s.size - queued - 1, s.size / 2);
    const u32 end = (entry + s.last_length) % s.size;
    if (!in_span(end, ring_sub(play, room, s.size), s.write_offset)) s.buffer->Stop();
  } else if (in_span(entry, play, s.write_offset)) {
    s.buffer->SetCurrentPosition(entry);
    s.buffer->Play(0, 0, DSBPLAY_LOOPING);
    movie_clock_restart(c.period);
  }
  if (s.ring_read != s.ring_write) s.ring_read = (s.ring_read + 1) % MOVIE_SOUND_RING;
}
