// First and second codings: a u16 value per block (0: new pixels from the
// pixel stream; below 0x8000: a copy from this frame, value - 0x4000 pixels
// away; from 0x8000: a copy from the previous frame, value - 0xC000 pixels
// away). Two passes over the fields: first every new block, then every copy,
// so copies see the whole frame's new blocks. The buffer geometry shared by
// all decoders lives here too.
#include <bit>

#include "movie/block_copy.h"
#include "movie/video_decode.h"
#include "shell/bytes.h"

MveVideo mve_video{};

void mve_row_table_init() {
  MveGeometry& g = mve_video.geometry;
  for (int i = 0; i < 256; ++i) g.row_table[i] = (i < 128 ? i : i - 256) * i32(g.pitch);
}

void mve_geometry_set(u32 width_blocks, u32 rows, u32 fields, u32 pixel_bytes) {
  MveGeometry& g = mve_video.geometry;
  g.pixel_bytes = pixel_bytes;
  g.pitch = width_blocks * 8 * pixel_bytes;
  g.fields = fields == 0 ? 1 : fields;
  g.rows = rows;
  mve_row_table_init();
}

namespace {

// The u16 values of the blocks, in field and block order.
struct ValueStream {
  const u8* at;
  const u8* end;
  bool next(u16& v) {
    if (end - at < 2) return false;
    v = get_u16le(at);
    at += 2;
    return true;
  }
};

// Change bits: one bit a block from the most significant bit down; the
// lowest set bit of a word ends it.
struct ChangeBits {
  const u8* at;
  const u8* end;
  u16 word = 0;
  int bit = -1;   // the next bit to read
  int stop = 0;   // the word's ending bit
  bool next(bool& changed) {
    while (bit <= stop) {
      if (end - at < 2) return false;
      word = get_u16le(at);
      at += 2;
      if (word == 0) continue;
      stop = std::countr_zero(word);
      bit = 15;
    }
    changed = (word >> bit--) & 1;
    return true;
  }
};

// Where each block of the region lies and how its rows step.
struct FieldWalk {
  u32 x, y, width, height;
  size_t block_bytes;  // 8 pixels
  size_t row_step;     // fields x pitch

  // Calls f(offset) for every block, field by field, row by row; stops at
  // the first false.
  template <class F>
  bool each(F&& f) const {
    const MveGeometry& g = mve_video.geometry;
    for (u32 field = 0; field < g.fields; ++field)
      for (u32 by = 0; by < height; ++by)
        for (u32 bx = 0; bx < width; ++bx) {
          const size_t offset = (size_t(y + by) * 8 * g.fields + field) * g.pitch + size_t(x + bx) * block_bytes;
          if (!f(offset)) return false;
        }
    return true;
  }
};

bool region_fits(u32 x, u32 y, u32 width, u32 height, u32 pixel) {
  const MveGeometry& g = mve_video.geometry;
  if (g.pixel_bytes != pixel) return false;
  mve_video.region = MveRegion{x * 8 * pixel, y * 8 * g.fields, width * 8 * pixel, height * 8 * g.fields};
  return (u64(x) + width) * 8 * pixel <= g.pitch && (u64(y) + height) * 8 * g.fields <= g.rows;
}

// A new block: 8 rows of pixels from the stream.
bool new_block(const FieldWalk& w, size_t offset, ValueStream& pixels) {
  if (size_t(pixels.end - pixels.at) < 8 * w.block_bytes) return false;
  for (u32 r = 0; r < 8; ++r) {
    std::memcpy(mve_video.back + offset + r * w.row_step, pixels.at, w.block_bytes);
    pixels.at += w.block_bytes;
  }
  return true;
}

bool copy_block(const FieldWalk& w, size_t offset, u16 value) {
  const i64 pixel = i64(w.block_bytes / 8);
  if (value < 0x8000)
    return block_copy(mve_video.back, offset, mve_video.back, i64(offset) + (i64(value) - 0x4000) * pixel, 8,
                      w.row_step, u32(w.block_bytes), mve_video.size);
  return block_copy(mve_video.back, offset, mve_video.other, i64(offset) + (i64(value) - 0xC000) * pixel, 8,
                    w.row_step, u32(w.block_bytes), mve_video.size);
}

bool values_any(std::span<const u8> coded, u32 x, u32 y, u32 width, u32 height, u32 pixel) {
  if (!region_fits(x, y, width, height, pixel)) return false;
  const MveGeometry& g = mve_video.geometry;
  const FieldWalk w{x, y, width, height, 8 * size_t(pixel), size_t(g.fields) * g.pitch};
  const u64 value_bytes = u64(width) * height * g.fields * 2;
  if (value_bytes > coded.size()) return false;
  const u8* values = coded.data();
  ValueStream pixels{values + value_bytes, coded.data() + coded.size()};
  ValueStream v{values, pixels.at};
  if (!w.each([&](size_t offset) {
        u16 value = 0;
        v.next(value);
        return value != 0 || new_block(w, offset, pixels);
      }))
    return false;
  v = ValueStream{values, pixels.at};
  return w.each([&](size_t offset) {
    u16 value = 0;
    v.next(value);
    return value == 0 || copy_block(w, offset, value);
  });
}

bool changed_any(std::span<const u8> change_bits, std::span<const u8> values, std::span<const u8> pixel_data,
                 u32 x, u32 y, u32 width, u32 height, u32 pixel) {
  if (!region_fits(x, y, width, height, pixel)) return false;
  const MveGeometry& g = mve_video.geometry;
  const FieldWalk w{x, y, width, height, 8 * size_t(pixel), size_t(g.fields) * g.pitch};
  const u8* bits_end = change_bits.data() + change_bits.size();
  const u8* values_end = values.data() + values.size();
  ValueStream pixels{pixel_data.data(), pixel_data.data() + pixel_data.size()};
  for (int pass = 0; pass < 2; ++pass) {
    ChangeBits bits{change_bits.data(), bits_end};
    ValueStream v{values.data(), values_end};
    if (!w.each([&](size_t offset) {
          bool changed = false;
          if (!bits.next(changed)) return false;
          if (!changed) return true;
          u16 value = 0;
          if (!v.next(value)) return false;
          if (pass == 0) return value != 0 || new_block(w, offset, pixels);
          return value == 0 || copy_block(w, offset, value);
        }))
      return false;
  }
  return true;
}

}  // namespace

bool mve_decode_values(std::span<const u8> coded, u32 x, u32 y, u32 width, u32 height) {
  if (mve_video.geometry.pixel_bytes == 2) return mve_decode_values16(coded, x, y, width, height);
  return values_any(coded, x, y, width, height, 1);
}

bool mve_decode_values16(std::span<const u8> coded, u32 x, u32 y, u32 width, u32 height) {
  return values_any(coded, x, y, width, height, 2);
}

bool mve_decode_changed(std::span<const u8> change_bits, std::span<const u8> values, std::span<const u8> pixels,
                        u32 x, u32 y, u32 width, u32 height) {
  if (mve_video.geometry.pixel_bytes == 2)
    return mve_decode_changed16(change_bits, values, pixels, x, y, width, height);
  return changed_any(change_bits, values, pixels, x, y, width, height, 1);
}

bool mve_decode_changed16(std::span<const u8> change_bits, std::span<const u8> values, std::span<const u8> pixels,
                          u32 x, u32 y, u32 width, u32 height) {
  return changed_any(change_bits, values, pixels, x, y, width, height, 2);
}
