// The movie palette (256 entries of 6-bit red, green, blue) and the
// player's own display routines: the palette opcodes, the palette callback
// in force until the host installs one (it keeps the colour registers in
// the player's record), and the copy of a decoded frame into a window on
// screen memory, moving the window bank by bank.
#include <algorithm>
#include <cstring>

#include "movie/movie_player.h"
#include "shell/bytes.h"

namespace {

// 63 x i / (n - 1); a ramp of one step stays at 0.
u32 ramp(u32 i, u32 n) { return n > 1 ? 63 * i / (n - 1) : 0; }

}  // namespace

bool movie_palette_ramps(std::span<const u8> data) {
  if (data.size() < 6) return false;
  u8* pal = movie_player.palette;
  for (int k = 0; k < 2; ++k) {
    const u32 start = data[3 * k], rows = data[3 * k + 1], columns = data[3 * k + 2];
    if (start + rows * columns > 256) return false;
    for (u32 i = 0; i < rows; ++i)
      for (u32 j = 0; j < columns; ++j) {
        u8* e = pal + 3 * (start + i * columns + j);
        const u8 level = u8(ramp(i, rows));
        e[0] = k == 0 ? level : 0;
        e[1] = k == 0 ? 0 : level;
        e[2] = u8(ramp(j, columns) * 5 / 8);
      }
  }
  return true;
}

bool movie_palette_entries(std::span<const u8> data) {
  if (data.size() < 4) return false;
  const u32 start = get_u16le(data.data()), count = get_u16le(data.data() + 2);
  if (start + count > 256 || data.size() < 4 + 3 * size_t(count)) return false;
  std::memcpy(movie_player.palette + 3 * start, data.data() + 4, 3 * size_t(count));
  return true;
}

bool mve_palette_unpack(std::span<const u8> data) {
  size_t at = 0;
  u8* pal = movie_player.palette;
  for (u32 g = 0; g < 32; ++g) {
    if (at >= data.size()) return false;
    const u8 mask = data[at++];
    for (u32 i = 0; i < 8; ++i) {
      if (!((mask >> i) & 1)) continue;
      if (data.size() - at < 3) return false;
      std::memcpy(pal + 3 * (8 * g + i), data.data() + at, 3);
      at += 3;
    }
  }
  return true;
}

void mve_default_palette_cb(const u8* rgb, u32 start, u32 count) {
  if (start >= 256) return;
  count = std::min(count, 256 - start);
  MoviePlayer& m = movie_player;
  std::memcpy(m.dac + 3 * start, rgb + 3 * start, 3 * size_t(count));
  m.dac_writes += count;
}

void mve_show_frame_direct(const u8* source, u32 source_pitch, u32, u32 x_offset, u32 y_offset, u32 width,
                           u32 height, i32 screen_x, i32 screen_y, u32 flags) {
  const MovieScreen& s = movie_player.screen;
  if (!s.window_base || s.window_size == 0) return;
  width &= ~3u;
  const i64 row_step = i64(s.pitch) * (flags != 0 ? 2 : 1);
  i64 sx = i64(screen_x) + x_offset;
  if (flags != 0 && x_offset >= source_pitch / 2) sx -= source_pitch / 2;
  const i64 sy = i64(screen_y) + y_offset;
  const i64 start = sy * row_step + sx + ((flags & 1) ? s.pitch : 0);
  if (start < 0 || row_step <= 0) return;
  const i64 size = s.window_size;
  // Writes inside the window only.
  auto put = [&](i64 at, const u8* from, i64 n) {
    const i64 lo = std::max<i64>(at, 0), hi = std::min<i64>(at + n, size);
    if (lo < hi) std::memcpy(s.window_base + lo, from + (lo - at), size_t(hi - lo));
  };
  const u8* src = source + size_t(y_offset) * source_pitch + x_offset;
  if (!s.bank) {
    for (u32 r = 0; r < height; ++r, src += source_pitch) put(start + r * row_step, src, width);
    return;
  }
  const i64 granularity = s.window_granularity;
  u32 bank = granularity ? u32(start / granularity) : 0;
  i64 dst = granularity ? start % granularity : start;
  s.bank(s.window_number, bank);
  u32 left = height;
  while (left > 0) {
    i64 whole = (size - dst + row_step - i64(width)) / row_step;
    whole = std::clamp<i64>(whole, 0, left);
    for (i64 r = 0; r < whole; ++r, dst += row_step, src += source_pitch) put(dst, src, width);
    left -= u32(whole);
    if (left == 0) break;
    // The row that crosses the window's end: the words before it, then the
    // next bank for the rest.
    const i64 words = std::clamp<i64>((size - dst) / 4, 0, width / 4);
    put(dst, src, 4 * words);
    bank += s.bank_step;
    dst -= size;
    s.bank(s.window_number, bank);
    put(dst + 4 * words, src + 4 * words, i64(width) - 4 * words);
    dst += row_step;
    src += source_pitch;
    --left;
  }
}
