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
  // The array's terminating zero is left out; the zero of the header is written after the 0x1A.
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
  // The size counts the data alone, not these four bytes, and holds at most 65535.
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

// Gathers opcodes in `chunk`; nothing reaches `file` until end_chunk or finish wraps them.
void MveFile::op(u8 opcode, u8 version, std::span<const u8> data) {
  const Bytes o = mve_op(opcode, version, data);
  chunk.insert(chunk.end(), o.begin(), o.end());
}

// The closing opcode is added before wrapping, so the chunk's size counts it. Clearing `chunk`
// afterwards keeps these opcodes out of the next one.
void MveFile::end_chunk(u16 type) {
  op(MVE_END_CHUNK, 0);
  const Bytes c = mve_chunk(chunk, type);
  file.insert(file.end(), c.begin(), c.end());
  chunk.clear();
}

// Opcodes still pending go into the last chunk, ahead of MVE_END. The four zero bytes behind it
// have the shape of a chunk head of size 0 and type 0. Call this once: `file` is kept, so another
// call would append a second ending.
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

// The length depends on the version: 4 bytes for version 0, 6 with the count from version 1, 8
// with the colour word from version 2. The version given to mve_op has to be the same one.
Bytes mve_video_setup_data(u8 version, u16 width, u16 height, u16 count, u16 true_colour) {
  ByteWriter w;
  w.u16_(width);
  w.u16_(height);
  if (version >= 1) w.u16_(count);
  if (version >= 2) w.u16_(true_colour);
  return w.out;
}

// A 14-byte head, then the coded bytes. The encoders below give width and height in blocks of 8
// pixels, not in pixels.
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

// The length is written as given although no bytes follow it.
Bytes mve_silence_data(u16 sequence, u16 mask, u16 length) { return mve_sound_data(sequence, mask, length, {}); }

// The count is in colours, so `rgb` must hold whole triples: 30 bytes count as 10.
Bytes mve_palette_data(u16 start, std::span<const u8> rgb) {
  ByteWriter w;
  w.u16_(start);
  w.u16_(u16(rgb.size() / 3));
  w.bytes(rgb);
  return w.out;
}

Bytes mve_palette_ramps_data(u8 start0, u8 rows0, u8 columns0, u8 start1, u8 rows1, u8 columns1) {
  return Bytes{start0, rows0, columns0, start1, rows1, columns1};
}

// Each group of eight colours has a mask byte, followed by the triples whose bits are set; a group
// with none still costs its zero mask. Sending just colours 1 and 3 gives the mask 0x0A, 6 colour
// bytes and 31 zero masks, 38 bytes in all.
Bytes mve_palette_packed_data(std::span<const u8> palette, const std::array<bool, 256>& sent) {
  Bytes out;
  for (int g = 0; g < 32; ++g) {
    u8 mask = 0;
    for (int i = 0; i < 8; ++i)
      if (sent[size_t(8 * g + i)]) mask = u8(mask | (1 << i));
    out.push_back(mask);
    for (int i = 0; i < 8; ++i)
      if (sent[size_t(8 * g + i)]) out.insert(out.end(), &palette[size_t(3 * (8 * g + i))], &palette[size_t(3 * (8 * g + i)) + 3]);
  }
  return out;
}

Bytes mve_graphics_mode_data(u16 mode) {
  ByteWriter w;
  w.u32_(0);
  w.u16_(mode);
  return w.out;
}

// The first sample of each channel goes out whole; every later one becomes the byte whose delta
// lands nearest to it. All 256 codes are tried, and among equals the lowest wins. Input with less
// than one sample a channel gives no bytes.
Bytes mve_compress_sound(std::span<const i16> samples, bool stereo) {
  const size_t channels = stereo ? 2 : 1;
  ByteWriter w;
  if (samples.size() < channels) return w.out;
  i16 last[2] = {samples[0], stereo ? samples[1] : i16(0)};
  for (size_t c = 0; c < channels; ++c) w.i16_(last[c]);
  for (size_t i = channels; i < samples.size(); ++i) {
    // This is the value a decoder will have reached in this channel, not the true sample. Choosing
    // each delta from it lets later codes make up for earlier errors instead of adding to them.
    i16& v = last[i % channels];
    int best = 0;
    // Above the greatest possible error, 65535, so the first code tried is taken as a start.
    i32 best_error = 1 << 30;
    for (int code = 0; code < 256; ++code) {
      // The sum wraps at 16 bits, and the error is measured after wrapping, so a delta that runs
      // over is judged by the value it really leaves.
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

// Pixels row by row. `at` takes the row first, while the helpers below take x before y.
struct Block {
  u8 px[64];
  u8 at(int row, int column) const { return px[8 * row + column]; }
};

// A window on a buffer, with pitch and rows in pixels. It refers to the vector and does not copy
// it, so blocks stored with put_block during encoding show up in later reads.
struct EncoderView {
  const std::vector<u8>& buffer;
  u32 pitch;
  u32 rows;
  // The block at pixel (x, y), when it lies inside the buffer.
  bool read(i32 x, i32 y, Block& out) const {
    // The signs are tested before the casts: u32(-1) + 8 wraps to 7 and would pass as inside.
    if (x < 0 || y < 0 || u32(x) + 8 > pitch || u32(y) + 8 > rows) return false;
    for (int r = 0; r < 8; ++r) std::memcpy(out.px + 8 * r, &buffer[size_t(y + r) * pitch + size_t(x)], 8);
    return true;
  }
};

bool same(const Block& a, const Block& b) { return std::memcmp(a.px, b.px, 64) == 0; }

// The colours of a rectangle of the block, at most `most` (more: most + 1).
int colours_of(const Block& b, int x0, int y0, int w, int h, u8* out, int most) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const u8 p = b.at(y, x);
      if (std::find(out, out + n, p) != out + n) continue;
      // One colour too many ends the scan; `out` then holds the first `most` found, and the
      // callers give up on the layout.
      if (n == most) return most + 1;
      out[n++] = p;
    }
  return n;
}

// Two colours holding the rectangle's (at most two), in ascending order or,
// when `descending`, with the first above the second, as the pattern codes
// tell their layouts apart.
bool colour_pair(const Block& t, int x0, int y0, int w, int h, bool descending, u8 (&p)[2]) {
  u8 c[2];
  const int n = colours_of(t, x0, y0, w, h, c, 2);
  if (n > 2) return false;
  u8 lo = c[0], hi = c[0];
  // With one colour and ascending order both entries stay equal, say (9, 9). Descending order
  // needs two different values, so a neighbour is made up: 9 gives (9, 8), and 0, which has none
  // below, gives (1, 0).
  if (n == 2) {
    lo = std::min(c[0], c[1]);
    hi = std::max(c[0], c[1]);
  } else if (descending) {
    if (c[0] > 0) lo = u8(c[0] - 1);
    else hi = 1;
  }
  p[0] = descending ? hi : lo;
  p[1] = descending ? lo : hi;
  return true;
}

// Four different colours holding the rectangle's (at most four): padded
// with unused ones, ascending, each pair swapped when asked.
bool colour_four(const Block& t, int x0, int y0, int w, int h, bool descending01, bool descending23, u8 (&p)[4]) {
  u8 c[4];
  int n = colours_of(t, x0, y0, w, h, c, 4);
  if (n > 4) return false;
  // The four must differ, or the order inside a pair could not tell the layouts apart. Colours 0
  // and 5 are padded with 1 and 2 and sorted to 0, 1, 2, 5; with the first pair descending that is
  // 1, 0, 2, 5.
  for (int v = 0; n < 4; ++v)
    if (std::find(c, c + n, u8(v)) == c + n) c[n++] = u8(v);
  std::sort(c, c + 4);
  p[0] = c[descending01 ? 1 : 0];
  p[1] = c[descending01 ? 0 : 1];
  p[2] = c[descending23 ? 3 : 2];
  p[3] = c[descending23 ? 2 : 3];
  return true;
}

// The colour must be one of the four: a miss gives 4, which would spill into the next index in
// pack4.
int index_of(const u8 (&p)[4], u8 v) { return int(std::find(p, p + 4, v) - p); }

// Whether the block is made of uniform cells of w x h pixels.
bool cells(const Block& t, int w, int h) {
  // Each pixel is compared with the top-left one of its cell: with 4x4 cells, the pixel at row 1,
  // column 5 is held against row 0, column 4.
  for (int i = 0; i < 64; ++i)
    if (t.px[i] != t.at((i / 8) / h * h, (i % 8) / w * w)) return false;
  return true;
}

// Four 2-bit indices a byte, the first in the low bits.
u8 pack4(const u8 (&p)[4], const u8* values) {
  // Indices 1, 0, 3, 2 give 1 + 0 + 48 + 128 = 0xB1.
  u8 b = 0;
  for (int i = 0; i < 4; ++i) b = u8(b | (index_of(p, values[i]) << (2 * i)));
  return b;
}

// `code` is the four-bit value that goes into the map. `form` is not written: the order of the
// colours in the data shows it, and here it only picks the counter in `uses`.
struct Coded {
  int code, form;
};

// The layouts of the pattern codes, each trying to give the block exactly:
// false when it cannot, else its bytes appended.
bool code7(const Block& t, int form, Bytes& out) {
  // Form 0 takes 10 bytes, a bit a pixel with the colours ascending or equal; form 1 takes 4, a
  // bit for each 2x2 cell with the first colour above the second.
  u8 p[2];
  if (form == 0) {
    if (!colour_pair(t, 0, 0, 8, 8, false, p)) return false;
    out.insert(out.end(), p, p + 2);
    for (int r = 0; r < 8; ++r) {
      // In a block of one colour both entries are equal and each pixel would match the second; the
      // extra test leaves the bits zero.
      u8 bits = 0;
      for (int i = 0; i < 8; ++i)
        if (t.at(r, i) == p[1] && p[0] != p[1]) bits = u8(bits | (1 << i));
      out.push_back(bits);
    }
    return true;
  }
  if (!cells(t, 2, 2) || !colour_pair(t, 0, 0, 8, 8, true, p)) return false;
  out.insert(out.end(), p, p + 2);
  u8 bytes[2] = {0, 0};
  // Two rows of cells share a byte, the upper in the low nibble: the cell at row 1, column 2 is
  // bit 6 of the first byte.
  for (int q = 0; q < 4; ++q)
    for (int i = 0; i < 4; ++i)
      if (t.at(2 * q, 2 * i) == p[1]) bytes[q / 2] = u8(bytes[q / 2] | (1 << (i + 4 * (q & 1))));
  out.insert(out.end(), bytes, bytes + 2);
  return true;
}

// Two rows of four pixels as a byte, the upper row in the low nibble.
u8 nibble_rows(const Block& t, int x0, int y0, u8 second) {
  u8 bits = 0;
  for (int i = 0; i < 8; ++i)
    if (t.at(y0 + i / 4, x0 + i % 4) == second) bits = u8(bits | (1 << i));
  return bits;
}

// The order of the colour pairs marks the form: 0 opens with an ascending or equal pair (16
// bytes), 1 has a descending pair and then an ascending or equal one, 2 has two descending pairs
// (12 bytes each).
bool code8(const Block& t, int form, Bytes& out) {
  u8 p[2], q[2];
  if (form == 0) {
    // Quadrants top-left, bottom-left, top-right, bottom-right.
    static constexpr int qx[4] = {0, 0, 4, 4}, qy[4] = {0, 4, 0, 4};
    // Gathered apart, so a later quadrant with too many colours leaves `out` as it was.
    Bytes b;
    for (int k = 0; k < 4; ++k) {
      if (!colour_pair(t, qx[k], qy[k], 4, 4, false, p)) return false;
      b.insert(b.end(), p, p + 2);
      // The complement of a colour is never that colour, so a quadrant of one colour matches
      // nothing and its bits stay zero.
      b.push_back(nibble_rows(t, qx[k], qy[k], p[0] == p[1] ? u8(~p[0]) : p[1]));
      b.push_back(nibble_rows(t, qx[k], qy[k] + 2, p[0] == p[1] ? u8(~p[0]) : p[1]));
    }
    out.insert(out.end(), b.begin(), b.end());
    return true;
  }
  if (form == 1) {
    // Left half, then right half.
    if (!colour_pair(t, 0, 0, 4, 8, true, p) || !colour_pair(t, 4, 0, 4, 8, false, q)) return false;
    out.insert(out.end(), p, p + 2);
    // No such guard is needed here: a descending pair always has two different colours.
    for (int k = 0; k < 4; ++k) out.push_back(nibble_rows(t, 0, 2 * k, p[1]));
    out.insert(out.end(), q, q + 2);
    for (int k = 0; k < 4; ++k) out.push_back(nibble_rows(t, 4, 2 * k, q[0] == q[1] ? u8(~q[0]) : q[1]));
    return true;
  }
  // Top half, then bottom half; a byte a row.
  if (!colour_pair(t, 0, 0, 8, 4, true, p) || !colour_pair(t, 0, 4, 8, 4, true, q)) return false;
  auto row = [&](int r, u8 second) {
    u8 bits = 0;
    for (int i = 0; i < 8; ++i)
      if (t.at(r, i) == second) bits = u8(bits | (1 << i));
    return bits;
  };
  out.insert(out.end(), p, p + 2);
  for (int k = 0; k < 4; ++k) out.push_back(row(k, p[1]));
  out.insert(out.end(), q, q + 2);
  for (int k = 0; k < 4; ++k) out.push_back(row(k + 4, q[1]));
  return true;
}

bool code9(const Block& t, int form, Bytes& out) {
  u8 p[4];
  // The order inside the two colour pairs marks the form, so this table and the cell sizes below
  // must stay in step. The forms take 20, 8, 12 and 12 bytes, the four colours included.
  static constexpr bool kDescending[4][2] = {{false, false}, {false, true}, {true, false}, {true, true}};
  static constexpr int kCell[4][2] = {{1, 1}, {2, 2}, {2, 1}, {1, 2}};  // width, height
  if (!cells(t, kCell[form][0], kCell[form][1])) return false;
  if (!colour_four(t, 0, 0, 8, 8, kDescending[form][0], kDescending[form][1], p)) return false;
  out.insert(out.end(), p, p + 4);
  u8 v[4];
  switch (form) {
    case 0:  // two bytes a row
      for (int r = 0; r < 8; ++r)
        for (int h = 0; h < 2; ++h) {
          for (int i = 0; i < 4; ++i) v[i] = t.at(r, 4 * h + i);
          out.push_back(pack4(p, v));
        }
      break;
    case 1:  // a byte a pair of rows, 2x2 cells
      for (int q = 0; q < 4; ++q) {
        for (int i = 0; i < 4; ++i) v[i] = t.at(2 * q, 2 * i);
        out.push_back(pack4(p, v));
      }
      break;
    case 2:  // a byte a row, 2x1 cells
      for (int r = 0; r < 8; ++r) {
        for (int i = 0; i < 4; ++i) v[i] = t.at(r, 2 * i);
        out.push_back(pack4(p, v));
      }
      break;
    default:  // two bytes a pair of rows, 1x2 cells
      for (int q = 0; q < 4; ++q)
        for (int h = 0; h < 2; ++h) {
          for (int i = 0; i < 4; ++i) v[i] = t.at(2 * q, 4 * h + i);
          out.push_back(pack4(p, v));
        }
      break;
  }
  return true;
}

// Forms are told apart as in code8, by the first two colours of each set: ascending first for form
// 0 (32 bytes), descending then ascending for form 1, descending twice for form 2 (24 bytes each).
bool code10(const Block& t, int form, Bytes& out) {
  u8 p[4], q[4], v[4];
  if (form == 0) {
    static constexpr int qx[4] = {0, 0, 4, 4}, qy[4] = {0, 4, 0, 4};
    Bytes b;
    for (int k = 0; k < 4; ++k) {
      if (!colour_four(t, qx[k], qy[k], 4, 4, false, false, p)) return false;
      b.insert(b.end(), p, p + 4);
      for (int r = 0; r < 4; ++r) {
        for (int i = 0; i < 4; ++i) v[i] = t.at(qy[k] + r, qx[k] + i);
        b.push_back(pack4(p, v));
      }
    }
    out.insert(out.end(), b.begin(), b.end());
    return true;
  }
  // Both halves are checked before the first byte is appended, so a refusal adds nothing to `out`.
  if (form == 1) {
    // Left half, then right half: a byte a row of four.
    if (!colour_four(t, 0, 0, 4, 8, true, false, p) || !colour_four(t, 4, 0, 4, 8, false, false, q)) return false;
    out.insert(out.end(), p, p + 4);
    for (int r = 0; r < 8; ++r) {
      for (int i = 0; i < 4; ++i) v[i] = t.at(r, i);
      out.push_back(pack4(p, v));
    }
    out.insert(out.end(), q, q + 4);
    for (int r = 0; r < 8; ++r) {
      for (int i = 0; i < 4; ++i) v[i] = t.at(r, 4 + i);
      out.push_back(pack4(q, v));
    }
    return true;
  }
  // Top half, then bottom half: two bytes a row.
  if (!colour_four(t, 0, 0, 8, 4, true, false, p) || !colour_four(t, 0, 4, 8, 4, true, false, q)) return false;
  out.insert(out.end(), p, p + 4);
  for (int r = 0; r < 4; ++r)
    for (int h = 0; h < 2; ++h) {
      for (int i = 0; i < 4; ++i) v[i] = t.at(r, 4 * h + i);
      out.push_back(pack4(p, v));
    }
  out.insert(out.end(), q, q + 4);
  for (int r = 4; r < 8; ++r)
    for (int h = 0; h < 2; ++h) {
      for (int i = 0; i < 4; ++i) v[i] = t.at(r, 4 * h + i);
      out.push_back(pack4(q, v));
    }
  return true;
}

using Pattern = bool (*)(const Block&, int, Bytes&);
// encode_block takes the first entry of the table that fits, so a layout's place decides how small
// the result is. The sizes run 4, 8, 10, four times 12, twice 16, 20, twice 24, and 32 bytes.
struct Try {
  int code, form;
  Pattern pattern;  // null: the 2x2 cells of code 12
};
// The pattern layouts from two bytes up, fewest bytes first.
constexpr Try kTries[] = {
    {7, 1, code7},  {9, 1, code9},    {7, 0, code7},  {8, 1, code8},  {8, 2, code8},   {9, 2, code9},
    {9, 3, code9},  {12, 0, nullptr}, {8, 0, code8},  {9, 0, code9},  {10, 1, code10}, {10, 2, code10},
    {10, 0, code10},
};

bool try_pattern(const Try& k, const Block& t, Bytes& out) {
  if (k.pattern) return k.pattern(t, k.form, out);
  if (!cells(t, 2, 2)) return false;
  for (int r = 0; r < 8; r += 2)
    for (int x = 0; x < 8; x += 2) out.push_back(t.at(r, x));
  return true;
}

// Every pattern code and layout that gives the block exactly, with its
// bytes.
std::vector<std::pair<Coded, Bytes>> patterns_of(const Block& t) {
  std::vector<std::pair<Coded, Bytes>> all;
  if (cells(t, 8, 8)) all.push_back({{14, 0}, {t.px[0]}});
  bool checker = true;
  // Pixels whose row and column add up to an even number must equal the first, the others the
  // second. A block of one colour passes too, so it is listed under 15 as well as 14.
  for (int i = 0; i < 64 && checker; ++i) checker = t.px[i] == (((i / 8 + i % 8) & 1) ? t.px[1] : t.px[0]);
  if (checker) all.push_back({{15, 0}, {t.px[0], t.px[1]}});
  // Offsets 0, 4, 32 and 36 are the top-left pixels of the four quadrants.
  if (cells(t, 4, 4)) all.push_back({{13, 0}, {t.px[0], t.px[4], t.px[32], t.px[36]}});
  for (const Try& k : kTries) {
    Bytes b;
    if (try_pattern(k, t, b)) all.push_back({{k.code, k.form}, std::move(b)});
  }
  return all;
}

// Codes one block that neither buffer holds in place: the code of the
// fewest bytes (the earlier of equals) that gives it exactly.
Coded encode_block(const Block& t, i32 bx, i32 by, const EncoderView& front, const EncoderView& back, Bytes& out) {
  Block s;
  // One byte.
  if (cells(t, 8, 8)) {
    out.push_back(t.px[0]);
    return {14, 0};
  }
  // The byte is an index into the motions, so all 256 are tried and the first exact match is kept.
  for (int b = 0; b < 256; ++b) {
    const MveMotion m = mve_previous_motion(u8(b));
    if (front.read(bx + m.dx, by + m.dy, s) && same(s, t)) {
      out.push_back(u8(b));
      return {4, 0};
    }
  }
  for (int code = 2; code <= 3; ++code)
    for (int b = 0; b < 256; ++b) {
      const MveMotion m = mve_near_motion(u8(b));
      // Code 3 uses the motions of code 2 mirrored. Both read the back buffer, which holds this
      // picture where blocks are done and an older one elsewhere, so a match in either part
      // counts.
      const i32 dx = code == 2 ? m.dx : -m.dx, dy = code == 2 ? m.dy : -m.dy;
      if (back.read(bx + dx, by + dy, s) && same(s, t)) {
        out.push_back(u8(b));
        return {code, 0};
      }
    }
  // Two bytes: a farther copy from the previous frame, the checkerboard.
  for (int dy = -8; dy <= 8; ++dy)
    for (int dx = -32; dx <= 31; ++dx)
      if (front.read(bx + dx, by + dy, s) && same(s, t)) {
        // Offsets are stored as signed bytes: -3 becomes 0xFD.
        out.push_back(u8(i8(dx)));
        out.push_back(u8(i8(dy)));
        return {5, 0};
      }
  {
    bool checker = true;
    for (int i = 0; i < 64 && checker; ++i) checker = t.px[i] == (((i / 8 + i % 8) & 1) ? t.px[1] : t.px[0]);
    if (checker) {
      out.push_back(t.px[0]);
      out.push_back(t.px[1]);
      return {15, 0};
    }
  }
  // The patterns, fewest bytes first.
  if (cells(t, 4, 4)) {
    for (int q : {0, 4, 32, 36}) out.push_back(t.px[q]);
    return {13, 0};
  }
  for (const Try& k : kTries) {
    Bytes b;
    if (try_pattern(k, t, b)) {
      out.insert(out.end(), b.begin(), b.end());
      return {k.code, k.form};
    }
  }
  // Plain pixels fit any block, so a code is always found.
  out.insert(out.end(), t.px, t.px + 64);
  return {11, 0};
}

Block block_of(std::span<const u8> picture, u32 pitch, u32 x, u32 y) {
  Block t;
  for (int r = 0; r < 8; ++r) std::memcpy(t.px + 8 * r, &picture[size_t(y + u32(r)) * pitch + x], 8);
  return t;
}

void put_block(std::vector<u8>& buffer, u32 pitch, u32 x, u32 y, const Block& t) {
  for (int r = 0; r < 8; ++r) std::memcpy(&buffer[size_t(y + u32(r)) * pitch + x], t.px + 8 * r, 8);
}

// The value of a block of the first two codings, or 0 for new pixels:
// the previous frame in place or near it, else a new block of this frame
// with the same pixels (`seen`: the new blocks so far, by their offset).
u16 block_value(const Block& t, u32 x, u32 y, const EncoderView& front, u32 pitch,
                const std::vector<std::pair<Block, i64>>& seen) {
  const i64 here = i64(y) * pitch + x;
  Block s;
  for (int d = 0; d <= 8; ++d)
    for (int dy = -d; dy <= d; ++dy)
      for (int dx = -d; dx <= d; ++dx) {
        // Each step of `d` looks only at the outline of its square, as the inside was searched
        // before; nearer matches therefore win, the block in place first.
        if (std::max(std::abs(dx), std::abs(dy)) != d) continue;
        const i64 k = i64(dy) * pitch + dx;
        // These limits keep a copy from the previous frame within 0x8000 to 0xFFFF. At a pitch of
        // 320, one row down and two pixels left is 318, written as 0xC13E.
        if (k < -0x4000 || k > 0x3FFF) continue;
        if (front.read(i32(x) + dx, i32(y) + dy, s) && same(s, t)) return u16(0xC000 + k);
      }
  for (const auto& [b, at] : seen) {
    // These values fall within 0x0001 to 0x7FFF, which leaves 0 free to mean new pixels; an offset
    // of -0x4000 would collide with it. A match with the block just to the left is -8, written as
    // 0x3FF8.
    const i64 k = at - here;
    if (k >= -0x3FFF && k <= 0x3FFF && same(b, t)) return u16(0x4000 + k);
  }
  return 0;
}

}  // namespace

MveBlockEncoder::Frame MveBlockEncoder::encode(std::span<const u8> picture, bool vary) {
  // `front` is now the picture coded last and `back` the one before it, to be overwritten block by
  // block. The other two encoding methods swap the same way, so each picture must be passed once,
  // in playing order, whichever method codes it.
  std::swap(front, back);
  const u32 pitch = width_blocks * 8, rows = height_blocks * 8;
  const EncoderView fv{front, pitch, rows}, bv{back, pitch, rows};
  // Blocks are coded two side by side, so the width in blocks must be even for the last column to
  // be covered.
  const u32 pairs_a_row = width_blocks / 2, pairs = pairs_a_row * height_blocks;
  // Pairs whose both blocks the back buffer holds already.
  std::vector<bool> kept(pairs);
  for (u32 p = 0; p < pairs; ++p) {
    const u32 x = (p % pairs_a_row) * 16, y = (p / pairs_a_row) * 8;
    Block a, b;
    // The results of these reads can be ignored, since a pair's place is inside the buffer by the
    // way it is computed.
    bv.read(i32(x), i32(y), a);
    bv.read(i32(x + 8), i32(y), b);
    kept[p] = same(a, block_of(picture, pitch, x, y)) && same(b, block_of(picture, pitch, x + 8, y));
  }
  Frame f;
  Bytes coded;
  for (u32 p = 0; p < pairs;) {
    u32 run = 0;
    while (p + run < pairs && run < 17 && kept[p + run]) ++run;
    // A single kept pair is not worth a run: it falls through and takes one map byte with a code
    // for each block. Runs may cross from one row into the next, and `back` needs no writing for
    // them.
    if (run >= 2) {
      // The high nibble holds the length less two, so 2 to 17 pairs fit: 5 pairs give 0x36 and 17
      // give 0xF6.
      f.map.push_back(u8(6 | ((run - 2) << 4)));
      ++uses[6][0];
      p += run;
      continue;
    }
    int codes[2];
    for (int k = 0; k < 2; ++k) {
      const u32 x = (p % pairs_a_row) * 16 + u32(k) * 8, y = (p / pairs_a_row) * 8;
      const Block t = block_of(picture, pitch, x, y);
      Block s;
      Coded c{0, 0};
      // A block found in place costs no data bytes, just its code; the previous picture is tried
      // before the back buffer.
      if (fv.read(i32(x), i32(y), s) && same(s, t)) c = {0, 0};
      else if (bv.read(i32(x), i32(y), s) && same(s, t)) c = {1, 0};
      else if (vary) {
        std::vector<std::pair<Coded, Bytes>> all = patterns_of(t);
        if (all.empty()) {
          coded.insert(coded.end(), t.px, t.px + 64);
          c = {11, 0};
        } else {
          // The counter lives on between blocks and frames, so successive blocks step through the
          // layouts that fit them: at 7 with three choices, the second is used.
          auto& [chosen, bytes] = all[varied++ % all.size()];
          coded.insert(coded.end(), bytes.begin(), bytes.end());
          c = chosen;
        }
      } else {
        c = encode_block(t, i32(x), i32(y), fv, bv, coded);
      }
      ++uses[size_t(c.code)][size_t(c.form)];
      codes[k] = c.code;
      // Stored at once, whatever the code, because later blocks search `back` for copies from this
      // picture.
      put_block(back, pitch, x, y, t);
    }
    // The left block's code goes in the low nibble.
    f.map.push_back(u8(codes[0] | (codes[1] << 4)));
    ++p;
  }
  f.frame = mve_frame_data(0, 0, u16(width_blocks), u16(height_blocks), true, coded);
  return f;
}

Bytes MveBlockEncoder::encode_values(std::span<const u8> picture) {
  std::swap(front, back);
  const u32 pitch = width_blocks * 8, rows = height_blocks * 8;
  const EncoderView fv{front, pitch, rows};
  std::vector<std::pair<Block, i64>> seen;
  ByteWriter values;
  Bytes pixels;
  for (u32 by = 0; by < height_blocks; ++by)
    for (u32 bx = 0; bx < width_blocks; ++bx) {
      const Block t = block_of(picture, pitch, bx * 8, by * 8);
      const u16 v = block_value(t, bx * 8, by * 8, fv, pitch, seen);
      values.u16_(v);
      // Only blocks sent as new pixels are remembered, so a later copy refers to one of those and
      // not to another copy.
      if (v == 0) {
        seen.push_back({t, i64(by * 8) * pitch + bx * 8});
        pixels.insert(pixels.end(), t.px, t.px + 64);
      }
    }
  // The picture becomes the back buffer whole, so it must have exactly the buffers' size.
  back.assign(picture.begin(), picture.end());
  // All the values come first, then the new blocks' pixels in the order of their zero values.
  Bytes coded = values.out;
  coded.insert(coded.end(), pixels.begin(), pixels.end());
  return mve_frame_data(0, 0, u16(width_blocks), u16(height_blocks), true, coded);
}

MveBlockEncoder::Changed MveBlockEncoder::encode_changed(std::span<const u8> picture) {
  std::swap(front, back);
  const u32 pitch = width_blocks * 8, rows = height_blocks * 8;
  const EncoderView fv{front, pitch, rows}, bv{back, pitch, rows};
  std::vector<std::pair<Block, i64>> seen;
  ByteWriter values;
  Bytes pixels;
  std::vector<bool> bits;
  for (u32 by = 0; by < height_blocks; ++by)
    for (u32 bx = 0; bx < width_blocks; ++bx) {
      const Block t = block_of(picture, pitch, bx * 8, by * 8);
      Block s;
      // Compared with the back buffer, the picture before the previous one, since that is what an
      // untouched block would still show.
      const bool changed = !(bv.read(i32(bx * 8), i32(by * 8), s) && same(s, t));
      bits.push_back(changed);
      // An unchanged block leaves just its clear bit, so the values line up with the set bits and
      // not with block positions.
      if (!changed) continue;
      const u16 v = block_value(t, bx * 8, by * 8, fv, pitch, seen);
      values.u16_(v);
      if (v == 0) {
        seen.push_back({t, i64(by * 8) * pitch + bx * 8});
        pixels.insert(pixels.end(), t.px, t.px + 64);
      }
    }
  // Fifteen bits a word from the top; the lowest set bit ends the word.
  ByteWriter words;
  for (size_t i = 0; i < bits.size(); i += 15) {
    const size_t n = std::min<size_t>(15, bits.size() - i);
    // The end mark sits right below the last bit used, at bit 0 in a full word. Three bits 1, 0, 1
    // give 0x8000 + 0x2000 + the mark 0x1000 = 0xB000.
    u16 w = u16(1u << (15 - n));
    for (size_t k = 0; k < n; ++k)
      if (bits[i + k]) w = u16(w | (1u << (15 - k)));
    words.u16_(w);
  }
  back.assign(picture.begin(), picture.end());
  // Unlike encode_values, the frame data carries the pixels alone; the values are handed back
  // separately.
  return Changed{words.out, values.out, mve_frame_data(0, 0, u16(width_blocks), u16(height_blocks), true, pixels)};
}

}  // namespace mkdata
