// Third coding: a 4-bit code per block from the map, each code taking its
// bytes from the coded frame. The pattern codes (7 to 15) build the block in
// a small scratch block first, then the variant stores it: all eight rows,
// every other row (half height), or 16-bit pixels. One handler table per
// variant dispatches the codes.
#include <bit>
#include <cstring>

#include "movie/block_copy.h"
#include "movie/video_decode.h"
#include "shell/bytes.h"

static_assert(std::endian::native == std::endian::little, "16-bit pixels are stored in host order");

namespace {

// The bytes of one stream, taken in order; every take is checked.
struct Stream {
  const u8* at;
  const u8* end;
  bool has(size_t n) const { return size_t(end - at) >= n; }
};

template <class T>
T colour(Stream& s) {
  if constexpr (sizeof(T) == 1) {
    return *s.at++;
  } else {
    T v = get_u16le(s.at);
    s.at += 2;
    return v;
  }
}

// The choice between the two layouts of a pattern code: 8-bit data compares
// the two colours, true colour reads bit 15 of the first.
template <class T>
bool second_layout(T first, T second) {
  if constexpr (sizeof(T) == 1) return first > second;
  else return (first & 0x8000) != 0;
}

template <class T>
void fill_rect(T* blk, int x0, int y0, int w, int h, T c) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) blk[y * 8 + x] = c;
}

// Two rows of four pixels from a pattern byte (low nibble the upper row); a
// set bit picks `b`.
template <class T>
void nibble_rows(T* blk, int x0, int y0, u8 bits, T a, T b) {
  for (int i = 0; i < 8; ++i) blk[(y0 + i / 4) * 8 + x0 + i % 4] = (bits >> i) & 1 ? b : a;
}

// Builds the block of a pattern code (7 to 15) into `blk` (8x8); false when
// the stream runs out. `C` is the size of a colour in the stream.
template <class T>
bool build_pattern(int code, Stream& s, T* blk) {
  constexpr size_t C = sizeof(T);
  switch (code) {
    case 7: {
      if (!s.has(2 * C)) return false;
      T p0 = colour<T>(s), p1 = colour<T>(s);
      if (!second_layout(p0, p1)) {
        if (!s.has(8)) return false;
        for (int r = 0; r < 8; ++r) {
          u8 m = *s.at++;
          for (int i = 0; i < 8; ++i) blk[r * 8 + i] = (m >> i) & 1 ? p1 : p0;
        }
      } else {
        if (!s.has(2)) return false;
        for (int q = 0; q < 4; ++q) {
          u8 n = q & 1 ? u8(s.at[q / 2] >> 4) : u8(s.at[q / 2] & 15);
          for (int i = 0; i < 4; ++i) fill_rect(blk, 2 * i, 2 * q, 2, 2, (n >> i) & 1 ? p1 : p0);
        }
        s.at += 2;
      }
      return true;
    }
    case 8: {
      if (!s.has(2 * C)) return false;
      T p0 = colour<T>(s), p1 = colour<T>(s);
      if (!second_layout(p0, p1)) {
        // Quadrants top-left, bottom-left, top-right, bottom-right.
        static constexpr int qx[4] = {0, 0, 4, 4}, qy[4] = {0, 4, 0, 4};
        for (int q = 0; q < 4; ++q) {
          if (q > 0) {
            if (!s.has(2 * C)) return false;
            p0 = colour<T>(s);
            p1 = colour<T>(s);
          }
          if (!s.has(2)) return false;
          nibble_rows(blk, qx[q], qy[q], s.at[0], p0, p1);
          nibble_rows(blk, qx[q], qy[q] + 2, s.at[1], p0, p1);
          s.at += 2;
        }
        return true;
      }
      if (!s.has(4 + 2 * C + 4)) return false;
      const u8* first = s.at;
      s.at += 4;
      T p2 = colour<T>(s), p3 = colour<T>(s);
      const u8* second = s.at;
      s.at += 4;
      if (!second_layout(p2, p3)) {
        // Left half, then right half; each byte two rows of four pixels.
        for (int k = 0; k < 4; ++k) {
          nibble_rows(blk, 0, 2 * k, first[k], p0, p1);
          nibble_rows(blk, 4, 2 * k, second[k], p2, p3);
        }
      } else {
        // Top half, then bottom half; each byte one row.
        for (int k = 0; k < 4; ++k)
          for (int i = 0; i < 8; ++i) {
            blk[k * 8 + i] = (first[k] >> i) & 1 ? p1 : p0;
            blk[(k + 4) * 8 + i] = (second[k] >> i) & 1 ? p3 : p2;
          }
      }
      return true;
    }
    case 9: {
      if (!s.has(4 * C)) return false;
      T p[4];
      for (T& c : p) c = colour<T>(s);
      const bool a = second_layout(p[0], p[1]), b = second_layout(p[2], p[3]);
      if (!a && !b) {
        if (!s.has(16)) return false;
        for (int r = 0; r < 8; ++r)
          for (int i = 0; i < 8; ++i) blk[r * 8 + i] = p[(s.at[r * 2 + i / 4] >> (2 * (i % 4))) & 3];
        s.at += 16;
      } else if (!a && b) {
        // One byte a pair of rows, each value a 2x2 cell.
        if (!s.has(4)) return false;
        for (int q = 0; q < 4; ++q)
          for (int i = 0; i < 4; ++i) fill_rect(blk, 2 * i, 2 * q, 2, 2, p[(s.at[q] >> (2 * i)) & 3]);
        s.at += 4;
      } else if (a && !b) {
        // One byte a row, each value two pixels side by side.
        if (!s.has(8)) return false;
        for (int r = 0; r < 8; ++r)
          for (int i = 0; i < 4; ++i) fill_rect(blk, 2 * i, r, 2, 1, p[(s.at[r] >> (2 * i)) & 3]);
        s.at += 8;
      } else {
        // Two bytes a pair of rows, each value one pixel over two rows.
        if (!s.has(8)) return false;
        for (int q = 0; q < 4; ++q)
          for (int i = 0; i < 8; ++i) fill_rect(blk, i, 2 * q, 1, 2, p[(s.at[q * 2 + i / 4] >> (2 * (i % 4))) & 3]);
        s.at += 8;
      }
      return true;
    }
    case 10: {
      if (!s.has(4 * C)) return false;
      T p[4];
      for (T& c : p) c = colour<T>(s);
      if (!second_layout(p[0], p[1])) {
        static constexpr int qx[4] = {0, 0, 4, 4}, qy[4] = {0, 4, 0, 4};
        for (int q = 0; q < 4; ++q) {
          if (q > 0) {
            if (!s.has(4 * C)) return false;
            for (T& c : p) c = colour<T>(s);
          }
          if (!s.has(4)) return false;
          for (int r = 0; r < 4; ++r)
            for (int i = 0; i < 4; ++i) blk[(qy[q] + r) * 8 + qx[q] + i] = p[(s.at[r] >> (2 * i)) & 3];
          s.at += 4;
        }
        return true;
      }
      if (!s.has(8 + 4 * C + 8)) return false;
      const u8* first = s.at;
      s.at += 8;
      T p2[4];
      for (T& c : p2) c = colour<T>(s);
      const u8* second = s.at;
      s.at += 8;
      if (!second_layout(p2[0], p2[1])) {
        // Left half, then right half: one byte a 4-pixel row.
        for (int r = 0; r < 8; ++r)
          for (int i = 0; i < 4; ++i) {
            blk[r * 8 + i] = p[(first[r] >> (2 * i)) & 3];
            blk[r * 8 + 4 + i] = p2[(second[r] >> (2 * i)) & 3];
          }
      } else {
        // Top half, then bottom half: two bytes an 8-pixel row.
        for (int r = 0; r < 4; ++r)
          for (int i = 0; i < 8; ++i) {
            blk[r * 8 + i] = p[(first[r * 2 + i / 4] >> (2 * (i % 4))) & 3];
            blk[(r + 4) * 8 + i] = p2[(second[r * 2 + i / 4] >> (2 * (i % 4))) & 3];
          }
      }
      return true;
    }
    case 11:
      if (!s.has(64 * C)) return false;
      for (int i = 0; i < 64; ++i) blk[i] = colour<T>(s);
      return true;
    case 12:
      if (!s.has(16 * C)) return false;
      for (int q = 0; q < 4; ++q)
        for (int i = 0; i < 4; ++i) fill_rect(blk, 2 * i, 2 * q, 2, 2, colour<T>(s));
      return true;
    case 13: {
      if (!s.has(4 * C)) return false;
      // Quadrants top-left, top-right, bottom-left, bottom-right.
      for (int q = 0; q < 4; ++q) fill_rect(blk, 4 * (q & 1), 4 * (q >> 1), 4, 4, colour<T>(s));
      return true;
    }
    case 14: {
      if (!s.has(C)) return false;
      T c = colour<T>(s);
      for (int i = 0; i < 64; ++i) blk[i] = c;
      return true;
    }
    case 15: {
      if (!s.has(2 * C)) return false;
      T p0 = colour<T>(s), p1 = colour<T>(s);
      for (int r = 0; r < 8; ++r)
        for (int i = 0; i < 8; ++i) blk[r * 8 + i] = ((r + i) & 1) ? p1 : p0;
      return true;
    }
    default:
      return false;
  }
}

enum class Variant { full8, half8, full16 };

// The walk of one frame of the third coding in one variant.
template <Variant V>
struct BlockWalk {
  using T = std::conditional_t<V == Variant::full16, u16, u8>;
  static constexpr u32 kPixel = sizeof(T);
  static constexpr u32 kRows = V == Variant::half8 ? 4 : 8;

  Stream data;    // colours, patterns and (but in true colour) motion
  Stream motion;  // true colour: the motion bytes of codes 2 to 4
  const MveGeometry& g = mve_video.geometry;

  bool copy_back(size_t dst, i64 dx, i64 dy) {
    return block_copy(mve_video.back, dst, mve_video.back, i64(dst) + dx * kPixel + dy * i64(g.pitch), kRows,
                      g.pitch, 8 * kPixel, mve_video.size);
  }
  bool copy_other(size_t dst, i64 dx, i64 dy) {
    return block_copy(mve_video.back, dst, mve_video.other, i64(dst) + dx * kPixel + dy * i64(g.pitch), kRows,
                      g.pitch, 8 * kPixel, mve_video.size);
  }
  static i64 rows_of(i64 dy) { return V == Variant::half8 ? dy / 2 : dy; }

  void store(size_t dst, const T* blk) {
    u8* out = mve_video.back + dst;
    for (u32 r = 0; r < kRows; ++r) {
      const u32 from = V == Variant::half8 ? 2 * r : r;
      std::memcpy(out + size_t(r) * g.pitch, blk + from * 8, 8 * kPixel);
    }
  }

  bool block(int code, size_t dst) {
    Stream& m = V == Variant::full16 ? motion : data;
    switch (code) {
      case 0:
        return copy_other(dst, 0, 0);
      case 1:
        return true;
      case 2:
      case 3: {
        if (!m.has(1)) return false;
        MveMotion v = mve_near_motion(*m.at++);
        i64 dx = v.dx, dy = v.dy;
        if (code == 3) dx = -dx, dy = -dy;
        return copy_back(dst, dx, rows_of(dy));
      }
      case 4: {
        if (!m.has(1)) return false;
        MveMotion v = mve_previous_motion(*m.at++);
        return copy_other(dst, v.dx, rows_of(v.dy));
      }
      case 5:
      case 6: {
        // 6 is a skip in 8-bit data (handled by the walk) and a copy from
        // this frame in true colour.
        if (!data.has(2)) return false;
        i64 dx = i8(data.at[0]), dy = i8(data.at[1]);
        data.at += 2;
        return code == 5 ? copy_other(dst, dx, rows_of(dy)) : copy_back(dst, dx, dy);
      }
      default:
        break;
    }
    if constexpr (V == Variant::full16) {
      // No checkerboard in true colour: the block stays as it is.
      if (code == 15) return true;
    }
    if constexpr (V == Variant::half8) {
      if (code == 15) {
        if (!data.has(2)) return false;
        const u8 p0 = data.at[0], p1 = data.at[1];
        data.at += 2;
        u8* out = mve_video.back + dst;
        for (u32 r = 0; r < 4; ++r)
          for (u32 i = 0; i < 8; ++i) out[r * g.pitch + i] = ((r + i) & 1) ? p1 : p0;
        return true;
      }
    }
    T blk[64];
    if (!build_pattern<T>(code, data, blk)) return false;
    store(dst, blk);
    return true;
  }

  bool run(std::span<const u8> map, u32 x, u32 y, u32 width, u32 height) {
    const u32 n = g.fields;
    // The whole frame must lie inside the buffers.
    if (width % 2 != 0) return false;
    if (u64(x + u64(width)) * 8 * kPixel > g.pitch) return false;
    if (height > 0) {
      const u64 block_row = V == Variant::half8 ? 4 : u64(8) * n;
      const u64 last_row = u64(y) * 8 * n + (height - 1) * block_row + kRows;
      if (last_row > g.rows) return false;
    }
    const size_t block_row_step = size_t(V == Variant::half8 ? 4 : 8 * n) * g.pitch;
    const size_t top = size_t(y) * 8 * n * g.pitch + size_t(x) * 8 * kPixel;
    const u32 pairs = width / 2;
    const u64 total_pairs = u64(pairs) * height;
    const u8* map_at = map.data();
    const u8* map_end = map_at + map.size();
    u64 skip = 0;
    u64 index = 0;
    for (u32 by = 0; by < height; ++by) {
      size_t dst = top + by * block_row_step;
      for (u32 p = 0; p < pairs; ++p, ++index, dst += 16 * kPixel) {
        if (skip > 0) {
          --skip;
          continue;
        }
        if (map_at == map_end) return false;
        const u8 codes = *map_at++;
        const int left = codes & 15, right = codes >> 4;
        if constexpr (V != Variant::full16) {
          if (left == 6) {
            // This pair and the next right + 1 pairs stay as they are.
            skip = u64(right) + 1;
            if (skip > total_pairs - index - 1) return false;
            continue;
          }
          if (right == 6) return false;
        }
        if (!block(left, dst) || !block(right, dst + 8 * kPixel)) return false;
      }
    }
    return true;
  }
};

template <Variant V>
bool decode_blocks(std::span<const u8> map, std::span<const u8> coded, u32 x, u32 y, u32 width, u32 height) {
  BlockWalk<V> walk;
  const u8* begin = coded.data();
  const u8* end = begin + coded.size();
  walk.data = Stream{begin, end};
  walk.motion = Stream{end, end};
  if constexpr (V == Variant::full16) {
    if (coded.size() < 2) return false;
    const u16 second = get_u16le(begin);
    if (second < 2 || second > coded.size()) return false;
    walk.data = Stream{begin + 2, end};
    walk.motion = Stream{begin + second, end};
  }
  const MveGeometry& g = mve_video.geometry;
  const u32 n = g.fields;
  const u32 pixel = BlockWalk<V>::kPixel;
  mve_video.region = MveRegion{x * 8 * pixel, y * 8 * n, width * 8 * pixel,
                               V == Variant::half8 ? height * 8 * n / 2 : height * 8 * n};
  return walk.run(map, x, y, width, height);
}

}  // namespace

MveMotion mve_near_motion(u8 b) {
  if (b < 56) return MveMotion{i8(8 + b % 7), i8(b / 7)};
  return MveMotion{i8(-14 + (b - 56) % 29), i8(8 + (b - 56) / 29)};
}

MveMotion mve_previous_motion(u8 b) { return MveMotion{i8(-8 + (b & 15)), i8(-8 + (b >> 4))}; }

bool mve_decode_blocks8(std::span<const u8> map, std::span<const u8> coded, u32 x, u32 y, u32 width, u32 height) {
  return decode_blocks<Variant::full8>(map, coded, x, y, width, height);
}

bool mve_decode_blocks8_half(std::span<const u8> map, std::span<const u8> coded, u32 x, u32 y, u32 width,
                             u32 height) {
  return decode_blocks<Variant::half8>(map, coded, x, y, width, height);
}

bool mve_decode_blocks16(std::span<const u8> map, std::span<const u8> coded, u32 x, u32 y, u32 width, u32 height) {
  return decode_blocks<Variant::full16>(map, coded, x, y, width, height);
}
