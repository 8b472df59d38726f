// MVE movies: header, chunks, opcodes, delta-coded sound and the block
// encoder of the third coding.
#include "mkdata/mve_writer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "movie/movie_player.h"
#include "movie/video_decode.h"

namespace mkdata {

Bytes mve_header() {
  const char magic[] = "Quorvalis MVE File";
  ByteWriter w;
  for (size_t i = 0; i + 1 < sizeof magic; ++i) w.u8_(u8(magic[i]));
  w.u8_(0x1A);
  w.u8_(0x00);
  w.u16_(26);
  w.u16_(0x0100);
  w.u16_(0x1133);
  return w.out;
}

Bytes mve_op(u8 opcode, u8 version, std::span<const u8> data) {
  ByteWriter w;
  w.u16_(u16(data.size()));
  w.u8_(opcode);
  w.u8_(version);
  w.bytes(data);
  return w.out;
}

Bytes mve_chunk(std::span<const u8> opcodes, u16 type) {
  ByteWriter w;
  w.u16_(u16(opcodes.size()));
  w.u16_(type);
  w.bytes(opcodes);
  return w.out;
}

void MveFile::op(u8 opcode, u8 version, std::span<const u8> data) {
  const Bytes o = mve_op(opcode, version, data);
  chunk.insert(chunk.end(), o.begin(), o.end());
}

void MveFile::end_chunk(u16 type) {
  op(MVE_END_CHUNK, 0);
  const Bytes c = mve_chunk(chunk, type);
  file.insert(file.end(), c.begin(), c.end());
  chunk.clear();
}

Bytes MveFile::finish() {
  op(MVE_END, 0);
  const Bytes c = mve_chunk(chunk, 0);
  file.insert(file.end(), c.begin(), c.end());
  chunk.clear();
  file.insert(file.end(), 4, 0);
  return file;
}

Bytes mve_timer_data(u32 rate_us, u16 subdivision) {
  ByteWriter w;
  w.u32_(rate_us);
  w.u16_(subdivision);
  return w.out;
}

Bytes mve_sound_setup_data(u16 flags, u16 rate, u32 length) {
  ByteWriter w;
  w.u16_(0);
  w.u16_(flags);
  w.u16_(rate);
  w.u32_(length);
  return w.out;
}

Bytes mve_video_setup_data(u8 version, u16 width, u16 height, u16 count, u16 true_colour) {
  ByteWriter w;
  w.u16_(width);
  w.u16_(height);
  if (version >= 1) w.u16_(count);
  if (version >= 2) w.u16_(true_colour);
  return w.out;
}

Bytes mve_frame_data(u16 x, u16 y, u16 width, u16 height, bool swap, std::span<const u8> coded) {
  ByteWriter w;
  w.u32_(0);
  w.u16_(x);
  w.u16_(y);
  w.u16_(width);
  w.u16_(height);
  w.u8_(swap ? 1 : 0);
  w.u8_(0);
  w.bytes(coded);
  return w.out;
}

Bytes mve_show_data(u16 start, u16 count) {
  ByteWriter w;
  w.u16_(start);
  w.u16_(count);
  return w.out;
}

Bytes mve_show_data(u16 start, u16 count, u16 flags) {
  Bytes b = mve_show_data(start, count);
  b.push_back(u8(flags));
  b.push_back(u8(flags >> 8));
  return b;
}

Bytes mve_sound_data(u16 sequence, u16 mask, u16 length, std::span<const u8> bytes) {
  ByteWriter w;
  w.u16_(sequence);
  w.u16_(mask);
  w.u16_(length);
  w.bytes(bytes);
  return w.out;
}

Bytes mve_silence_data(u16 sequence, u16 mask, u16 length) { return mve_sound_data(sequence, mask, length, {}); }

Bytes mve_palette_data(u16 start, std::span<const u8> rgb) {
  ByteWriter w;
  w.u16_(start);
  w.u16_(u16(rgb.size() / 3));
  w.bytes(rgb);
  return w.out;
}

Bytes mve_compress_sound(std::span<const i16> samples, bool stereo) {
  const size_t channels = stereo ? 2 : 1;
  ByteWriter w;
  if (samples.size() < channels) return w.out;
  i16 last[2] = {samples[0], stereo ? samples[1] : i16(0)};
  for (size_t c = 0; c < channels; ++c) w.i16_(last[c]);
  for (size_t i = channels; i < samples.size(); ++i) {
    i16& v = last[i % channels];
    int best = 0;
    i32 best_error = 1 << 30;
    for (int code = 0; code < 256; ++code) {
      const i16 next = i16(u16(u16(v) + u16(movie_sound_delta(u8(code)))));
      const i32 error = std::abs(i32(next) - i32(samples[i]));
      if (error < best_error) {
        best_error = error;
        best = code;
      }
    }
    v = i16(u16(u16(v) + u16(movie_sound_delta(u8(best)))));
    w.u8_(u8(best));
  }
  return w.out;
}

// --- block encoder ---------------------------------------------------------------

MveBlockEncoder::MveBlockEncoder(u32 w, u32 h)
    : width_blocks(w), height_blocks(h), front(size_t(w) * h * 64, 0), back(size_t(w) * h * 64, 0) {}

namespace {

struct Block {
  u8 px[64];
};

struct EncoderView {
  const std::vector<u8>& buffer;
  u32 pitch;
  u32 rows;
  // The block at pixel (x, y), when it lies inside the buffer.
  bool read(i32 x, i32 y, Block& out) const {
    if (x < 0 || y < 0 || u32(x) + 8 > pitch || u32(y) + 8 > rows) return false;
    for (int r = 0; r < 8; ++r) std::memcpy(out.px + 8 * r, &buffer[size_t(y + r) * pitch + size_t(x)], 8);
    return true;
  }
};

bool same(const Block& a, const Block& b) { return std::memcmp(a.px, b.px, 64) == 0; }

int colours_of(const Block& b, u8* out, int most) {
  int n = 0;
  for (u8 p : b.px) {
    if (std::find(out, out + n, p) != out + n) continue;
    if (n == most) return most + 1;
    out[n++] = p;
  }
  return n;
}

// Codes one block: appends its bytes and gives its code.
int encode_block(const Block& t, i32 bx, i32 by, const EncoderView& front, const EncoderView& back, Bytes& out) {
  Block s;
  if (front.read(bx, by, s) && same(s, t)) return 0;
  if (back.read(bx, by, s) && same(s, t)) return 1;
  u8 c[4];
  const int n = colours_of(t, c, 4);
  if (n == 1) {
    out.push_back(c[0]);
    return 14;
  }
  for (int b = 0; b < 256; ++b) {
    const MveMotion m = mve_previous_motion(u8(b));
    if (front.read(bx + m.dx, by + m.dy, s) && same(s, t)) {
      out.push_back(u8(b));
      return 4;
    }
  }
  for (int code = 2; code <= 3; ++code)
    for (int b = 0; b < 256; ++b) {
      const MveMotion m = mve_near_motion(u8(b));
      const i32 dx = code == 2 ? m.dx : -m.dx, dy = code == 2 ? m.dy : -m.dy;
      if (back.read(bx + dx, by + dy, s) && same(s, t)) {
        out.push_back(u8(b));
        return code;
      }
    }
  if (n == 2) {
    const u8 p0 = t.px[0], p1 = t.px[1];
    bool checker = p0 != p1;
    for (int i = 0; i < 64 && checker; ++i) checker = t.px[i] == (((i / 8 + i % 8) & 1) ? p1 : p0);
    if (checker) {
      out.push_back(p0);
      out.push_back(p1);
      return 15;
    }
  }
  bool quadrants = true;
  for (int i = 0; i < 64 && quadrants; ++i) quadrants = t.px[i] == t.px[(i / 32) * 32 + ((i % 8) / 4) * 4];
  if (quadrants) {
    for (int q : {0, 4, 32, 36}) out.push_back(t.px[q]);
    return 13;
  }
  if (n == 2) {
    const u8 lo = std::min(c[0], c[1]), hi = std::max(c[0], c[1]);
    out.push_back(lo);
    out.push_back(hi);
    for (int r = 0; r < 8; ++r) {
      u8 bits = 0;
      for (int i = 0; i < 8; ++i)
        if (t.px[8 * r + i] == hi) bits |= u8(1 << i);
      out.push_back(bits);
    }
    return 7;
  }
  bool cells = true;
  for (int i = 0; i < 64 && cells; ++i) cells = t.px[i] == t.px[((i / 8) & ~1) * 8 + ((i % 8) & ~1)];
  if (cells) {
    for (int r = 0; r < 8; r += 2)
      for (int x = 0; x < 8; x += 2) out.push_back(t.px[8 * r + x]);
    return 12;
  }
  if (n <= 4) {
    // Ascending colours keep both pairs in order (the 16-byte layout).
    u8 p[4] = {c[0], c[0], c[0], c[0]};
    std::copy(c, c + n, p);
    std::sort(p, p + 4);
    for (u8 v : p) out.push_back(v);
    for (int r = 0; r < 8; ++r)
      for (int half = 0; half < 2; ++half) {
        u8 bits = 0;
        for (int i = 0; i < 4; ++i) {
          const u8 v = t.px[8 * r + 4 * half + i];
          const int k = int(std::find(p, p + 4, v) - p);
          bits |= u8(k << (2 * i));
        }
        out.push_back(bits);
      }
    return 9;
  }
  out.insert(out.end(), t.px, t.px + 64);
  return 11;
}

}  // namespace

MveBlockEncoder::Frame MveBlockEncoder::encode(std::span<const u8> picture) {
  std::swap(front, back);
  const u32 pitch = width_blocks * 8, rows = height_blocks * 8;
  const EncoderView fv{front, pitch, rows}, bv{back, pitch, rows};
  Frame f;
  Bytes coded;
  for (u32 by = 0; by < height_blocks; ++by)
    for (u32 bx = 0; bx < width_blocks; bx += 2) {
      int codes[2];
      for (int k = 0; k < 2; ++k) {
        const u32 x = (bx + k) * 8, y = by * 8;
        Block t;
        for (int r = 0; r < 8; ++r) std::memcpy(t.px + 8 * r, &picture[size_t(y + r) * pitch + x], 8);
        codes[k] = encode_block(t, i32(x), i32(y), fv, bv, coded);
        for (int r = 0; r < 8; ++r) std::memcpy(&back[size_t(y + r) * pitch + x], t.px + 8 * r, 8);
      }
      f.map.push_back(u8(codes[0] | (codes[1] << 4)));
    }
  f.frame = mve_frame_data(0, 0, u16(width_blocks), u16(height_blocks), true, coded);
  return f;
}

}  // namespace mkdata
