// The chunk decoders of the FLIC player (8-bit destination).
#include <cstring>

#include "render/flic.h"
#include "render/palette_fx.h"
#include "shell/bytes.h"

const FlicDecoderSet FlicDecoderSets[1] = {{flic_decode_colour_256, flic_decode_colour_64, flic_decode_word_delta,
                                            flic_decode_byte_run, flic_decode_copy, flic_decode_byte_delta}};

namespace {

// True when the player's frame fits its destination.
bool dest_ok(const FlicPlayer& p) {
  if (!p.dest || p.width < 0 || p.height < 0 || p.dest_pitch < p.width) return false;
  return p.height == 0 || u64(p.height - 1) * u64(p.dest_pitch) + u64(p.width) <= p.dest_size;
}

u8* line(FlicPlayer& p, i64 y) { return p.dest + y * p.dest_pitch; }

// Palette packets: skip a number of entries, then set a number (0 = 256) of
// RGB entries; every entry stays inside the 256. The whole palette is then
// sent to the display.
int decode_colour(FlicPlayer& p, std::span<const u8> data, bool six_bit) {
  ByteReader r(data);
  u32 packets = r.u16_();
  u32 index = 0;
  for (u32 i = 0; i < packets && r.ok; ++i) {
    index += r.u8_();
    u32 count = r.u8_();
    if (count == 0) count = 256;
    auto rgb = r.bytes(size_t(count) * 3);
    if (!r.ok || index + count > 256) return FLIC_BAD_CHUNK;
    for (u32 c = 0; c < count * 3; ++c) {
      u8 v = rgb[c];
      p.palette[index * 3 + c] = six_bit ? u8((v << 2) | (v >> 4)) : v;
    }
    index += count;
  }
  if (!r.ok) return FLIC_BAD_CHUNK;
  palette_services.set(0, 256, p.palette.data());
  return FLIC_OK;
}

// The packets of one delta line: each a column skip and a signed count of
// units (1 or 2 pixels); a positive count copies that many units, a negative
// one repeats a single unit that many times. Every packet stays inside the
// line.
int decode_packets(ByteReader& r, u8* out, i64 width, u32 packets, i64 unit) {
  i64 x = 0;
  for (u32 k = 0; k < packets; ++k) {
    x += r.u8_();
    i32 count = r.i8_();
    if (!r.ok) return FLIC_BAD_CHUNK;
    i64 n = unit * (count > 0 ? count : -count);
    if (x + n > width) return FLIC_BAD_CHUNK;
    auto bytes = r.bytes(size_t(count >= 0 ? n : unit));
    if (!r.ok) return FLIC_BAD_CHUNK;
    if (count >= 0) {
      std::memcpy(out + x, bytes.data(), size_t(n));
    } else {
      for (i64 i = 0; i < n; i += unit) std::memcpy(out + x + i, bytes.data(), size_t(unit));
    }
    x += n;
  }
  return FLIC_OK;
}

}  // namespace

int flic_decode_colour_256(FlicPlayer& p, std::span<const u8> data) { return decode_colour(p, data, false); }
int flic_decode_colour_64(FlicPlayer& p, std::span<const u8> data) { return decode_colour(p, data, true); }

// Each line: a packet-count byte (not used), then signed counts until the
// line is full: a positive count repeats the next byte, a negative one
// copies that many bytes.
int flic_decode_byte_run(FlicPlayer& p, std::span<const u8> data) {
  if (!dest_ok(p)) return FLIC_BAD_CHUNK;
  ByteReader r(data);
  for (i64 y = 0; y < p.height; ++y) {
    u8* out = line(p, y);
    r.u8_();
    for (i64 x = 0; x < p.width;) {
      i32 count = r.i8_();
      if (!r.ok || count == 0) return FLIC_BAD_CHUNK;
      i64 n = count > 0 ? count : -count;
      if (x + n > p.width) return FLIC_BAD_CHUNK;
      if (count > 0) {
        u8 v = r.u8_();
        std::memset(out + x, v, size_t(n));
      } else {
        auto bytes = r.bytes(size_t(n));
        if (!r.ok) return FLIC_BAD_CHUNK;
        std::memcpy(out + x, bytes.data(), size_t(n));
      }
      if (!r.ok) return FLIC_BAD_CHUNK;
      x += n;
    }
  }
  return FLIC_OK;
}

// A line count; per line, words with both top bits set skip lines (by their
// negative), a word with only the top bit set gives the line's last pixel,
// and a word with both clear is the packet count. A packet is a column skip
// and a signed count: positive copies that many pixel pairs, negative
// repeats one pair that many times.
int flic_decode_word_delta(FlicPlayer& p, std::span<const u8> data) {
  if (!dest_ok(p)) return FLIC_BAD_CHUNK;
  ByteReader r(data);
  u32 lines = r.u16_();
  i64 y = 0;
  for (u32 l = 0; l < lines; ++l, ++y) {
    u32 packets;
    for (;;) {
      u16 w = r.u16_();
      if (!r.ok) return FLIC_BAD_CHUNK;
      if ((w & 0xC000) == 0xC000) {
        y += 0x10000 - w;
      } else if ((w & 0xC000) == 0x8000) {
        if (y >= p.height || p.width == 0) return FLIC_BAD_CHUNK;
        line(p, y)[p.width - 1] = u8(w);
      } else if (w & 0x4000) {
        return FLIC_BAD_CHUNK;
      } else {
        packets = w;
        break;
      }
    }
    if (y >= p.height) return FLIC_BAD_CHUNK;
    if (decode_packets(r, line(p, y), p.width, packets, 2) != FLIC_OK) return FLIC_BAD_CHUNK;
  }
  return FLIC_OK;
}

// The older delta of FLI files: the first changed line and a count of lines;
// per line a packet count, each packet a column skip and a signed count:
// positive copies that many bytes, negative repeats the next byte.
int flic_decode_byte_delta(FlicPlayer& p, std::span<const u8> data) {
  if (!dest_ok(p)) return FLIC_BAD_CHUNK;
  ByteReader r(data);
  i64 y = r.u16_();
  u32 lines = r.u16_();
  if (!r.ok || y + i64(lines) > p.height) return FLIC_BAD_CHUNK;
  for (u32 l = 0; l < lines; ++l, ++y) {
    u32 packets = r.u8_();
    if (decode_packets(r, line(p, y), p.width, packets, 1) != FLIC_OK) return FLIC_BAD_CHUNK;
  }
  return r.ok ? FLIC_OK : FLIC_BAD_CHUNK;
}

// width x height bytes, row by row.
int flic_decode_copy(FlicPlayer& p, std::span<const u8> data) {
  if (!dest_ok(p) || data.size() < size_t(p.width) * size_t(p.height)) return FLIC_BAD_CHUNK;
  for (i64 y = 0; y < p.height; ++y) std::memcpy(line(p, y), data.data() + y * p.width, size_t(p.width));
  return FLIC_OK;
}
