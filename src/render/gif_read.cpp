#include "render/gif.h"

#include <array>
#include <cstring>
#include <vector>

#include "shell/bytes.h"
#include "shell/memory/mem_heap.h"

namespace {

constexpr int kMaxCodeBits = 12;
constexpr u32 kMaxCodes = 1u << kMaxCodeBits;

// The decoder's dictionary: each code above the end code is a string that
// already stands in the output, kept as its offset and length there.
struct LzwTables {
  std::array<u32, kMaxCodes> start;
  std::array<u32, kMaxCodes> length;
};
LzwTables lzw;

// Reads the codes of an image, least significant bit first, from its
// gathered data sub-blocks.
struct CodeBits {
  std::span<const u8> data;
  size_t pos = 0;
  u32 bits = 0;
  int count = 0;

  // The next code of `width` bits, or -1 when the data has run out.
  int next(int width) {
    while (count < width) {
      if (pos >= data.size()) return -1;
      bits |= u32(data[pos++]) << count;
      count += 8;
    }
    int code = int(bits & ((1u << width) - 1));
    bits >>= width;
    count -= width;
    return code;
  }
};

// Decodes the code stream into `out`. Codes that name no string yet are
// passed over; a string that would run past the end of `out` ends the
// decoding (what came before it stays).
void lzw_decode(std::span<const u8> codes, int min_bits, std::span<u8> out) {
  const int clear = 1 << min_bits;
  const int end = clear + 1;
  int width = min_bits + 1;
  int next_free = clear + 2;
  CodeBits in{codes};
  size_t pos = 0;
  bool have_prev = false;
  u32 prev_start = 0, prev_length = 0;
  for (;;) {
    int code = in.next(width);
    if (code < 0 || code == end) return;
    if (code == clear) {
      width = min_bits + 1;
      next_free = clear + 2;
      have_prev = false;
      continue;
    }
    u32 length;
    if (code < clear) {
      length = 1;
    } else if (code < next_free && code > end) {
      length = lzw.length[size_t(code)];
    } else if (code == next_free && have_prev) {
      length = prev_length + 1;  // the previous string and its own first byte
    } else {
      continue;
    }
    if (length > out.size() - pos) return;
    u8* at = out.data() + pos;
    if (code < clear) {
      *at = u8(code);
    } else if (code == next_free) {
      std::memcpy(at, out.data() + prev_start, prev_length);
      at[prev_length] = out[prev_start];
    } else {
      std::memcpy(at, out.data() + lzw.start[size_t(code)], length);
    }
    // The new entry: the previous string and the first byte of this one,
    // which follows it directly in the output.
    if (have_prev && next_free < int(kMaxCodes)) {
      lzw.start[size_t(next_free)] = prev_start;
      lzw.length[size_t(next_free)] = prev_length + 1;
      ++next_free;
      if (next_free == (1 << width) && width < kMaxCodeBits) ++width;
    }
    have_prev = true;
    prev_start = u32(pos);
    prev_length = length;
    pos += length;
  }
}

// Passes over a chain of data sub-blocks; false when the data ends first.
bool skip_sub_blocks(ByteReader& r) {
  for (;;) {
    u8 n = r.u8_();
    if (!r.ok) return false;
    if (n == 0) return true;
    r.skip(n);
  }
}

// The sub-blocks of an image's data, gathered into one run of bytes.
bool gather_sub_blocks(ByteReader& r, std::vector<u8>& out) {
  for (;;) {
    u8 n = r.u8_();
    auto block = r.bytes(n);
    if (!r.ok) return false;
    if (n == 0) return true;
    out.insert(out.end(), block.begin(), block.end());
  }
}

bool read_colour_table(ByteReader& r, u8 flags, u8* palette) {
  if (!(flags & 0x80)) return true;
  size_t bytes = 3 * (size_t(2) << (flags & 7));
  auto table = r.bytes(bytes);
  if (!r.ok) return false;
  std::memcpy(palette, table.data(), bytes);
  return true;
}

// Rows of an interlaced image come in four passes: every 8th row from row
// 0, every 8th from row 4, every 4th from row 2, every 2nd from row 1.
void deinterlace(const u8* data_order, u8* out, size_t width, size_t height) {
  static constexpr size_t kStart[4] = {0, 4, 2, 1};
  static constexpr size_t kStep[4] = {8, 8, 4, 2};
  size_t src_row = 0;
  for (int pass = 0; pass < 4; ++pass)
    for (size_t y = kStart[pass]; y < height; y += kStep[pass], ++src_row)
      std::memcpy(out + y * width, data_order + src_row * width, width);
}

void* gif_alloc(size_t size) { return mem_try_alloc(size, "gifread", "gifread", __LINE__); }

}  // namespace

int gif_read_bytes(std::span<const u8> data, GifImage& out) {
  out = GifImage{};
  ByteReader r(data);
  auto signature = r.bytes(6);
  if (!r.ok) return GIF_BAD_FILE;
  if (std::memcmp(signature.data(), "GIF", 3) != 0) return GIF_NOT_GIF;
  u8* palette = static_cast<u8*>(gif_alloc(768));
  if (!palette) return GIF_NO_MEMORY;
  std::memset(palette, 0, 768);
  auto fail = [&](int result) {
    MemFree(palette);
    return result;
  };

  r.skip(4);  // logical screen width and height
  u8 screen_flags = r.u8_();
  r.skip(2);  // background colour, aspect
  if (!r.ok || !read_colour_table(r, screen_flags, palette)) return fail(GIF_BAD_FILE);

  for (;;) {
    u8 introducer = r.u8_();
    if (!r.ok) return fail(GIF_BAD_FILE);
    if (introducer == 0x3B) return fail(GIF_NO_IMAGE);
    if (introducer == 0x21) {
      r.u8_();  // label: graphic control, comment, plain text, application... none is used
      if (!skip_sub_blocks(r)) return fail(GIF_BAD_FILE);
      continue;
    }
    if (introducer != 0x2C) continue;  // anything else is passed over

    i32 left = r.u16_(), top = r.u16_();
    i32 width = r.u16_(), height = r.u16_();
    u8 flags = r.u8_();
    if (!r.ok || !read_colour_table(r, flags, palette)) return fail(GIF_BAD_FILE);
    u8 min_bits = r.u8_();
    std::vector<u8> codes;
    if (!r.ok || min_bits < 1 || min_bits > 8 || !gather_sub_blocks(r, codes)) return fail(GIF_BAD_FILE);
    const size_t pixel_count = size_t(width) * size_t(height);
    if (pixel_count == 0) return fail(GIF_BAD_FILE);
    if (pixel_count > GIF_MAX_PIXELS) return fail(GIF_NO_MEMORY);
    u8* pixels = static_cast<u8*>(gif_alloc(pixel_count));
    if (!pixels) return fail(GIF_NO_MEMORY);
    std::memset(pixels, 0, pixel_count);
    if (flags & 0x40) {
      std::vector<u8> data_order(pixel_count, 0);
      lzw_decode(codes, min_bits, data_order);
      deinterlace(data_order.data(), pixels, size_t(width), size_t(height));
    } else {
      lzw_decode(codes, min_bits, std::span<u8>(pixels, pixel_count));
    }
    out = GifImage{left, top, width, height, palette, pixels};
    return GIF_OK;
  }
}

int gif_read(FILE* file, GifImage& out) {
  out = GifImage{};
  std::vector<u8> data;
  u8 chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.insert(data.end(), chunk, chunk + n);
  if (std::ferror(file)) return GIF_BAD_FILE;
  return gif_read_bytes(data, out);
}

int gif_load(const char* path, GifImage& out) {
  out = GifImage{};
  FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  int result = gif_read(f, out);
  std::fclose(f);
  return result;
}

void gif_free(GifImage& image) {
  if (image.palette) MemFree(image.palette);
  if (image.pixels) MemFree(image.pixels);
  image = GifImage{};
}
