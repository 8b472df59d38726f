#include "sys/png.h"

#include <array>

#include "sys/file_write.h"

namespace {

const std::array<u32, 256>& crc_table() {
  static const std::array<u32, 256> table = [] {
    std::array<u32, 256> t{};
    for (u32 n = 0; n < 256; ++n) {
      u32 c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

struct BitWriter {
  std::vector<u8>& out;
  u32 acc = 0;
  int count = 0;

  void bits(u32 value, int n) {
    acc |= value << count;
    count += n;
    while (count >= 8) {
      out.push_back(u8(acc));
      acc >>= 8;
      count -= 8;
    }
  }
  // Huffman codes go out most significant bit first.
  void code(u32 value, int n) {
    u32 reversed = 0;
    for (int i = 0; i < n; ++i) reversed |= ((value >> i) & 1) << (n - 1 - i);
    bits(reversed, n);
  }
  void flush() {
    if (count > 0) out.push_back(u8(acc));
    acc = 0;
    count = 0;
  }
};

void literal_or_length(BitWriter& w, int symbol) {
  if (symbol < 144) w.code(u32(0x30 + symbol), 8);
  else if (symbol < 256) w.code(u32(0x190 + symbol - 144), 9);
  else if (symbol < 280) w.code(u32(symbol - 256), 7);
  else w.code(u32(0xC0 + symbol - 280), 8);
}

constexpr int kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// A match of `length` bytes at distance 1 (a run of the byte before).
void run(BitWriter& w, int length) {
  int i = 28;
  while (kLengthBase[i] > length) --i;
  literal_or_length(w, 257 + i);
  w.bits(u32(length - kLengthBase[i]), kLengthExtra[i]);
  w.code(0, 5);  // distance code 0: distance 1
}

std::vector<u8> zlib_fixed(const std::vector<u8>& data) {
  std::vector<u8> out{0x78, 0x01};
  BitWriter w{out};
  w.bits(1, 1);  // last block
  w.bits(1, 2);  // fixed codes
  size_t i = 0;
  while (i < data.size()) {
    size_t length = 0;
    if (i > 0)
      while (length < 258 && i + length < data.size() && data[i + length] == data[i - 1]) ++length;
    if (length >= 3) {
      run(w, int(length));
      i += length;
    } else {
      literal_or_length(w, data[i]);
      ++i;
    }
  }
  literal_or_length(w, 256);
  w.flush();
  u32 a = 1, b = 0;
  for (u8 byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  u32 adler = (b << 16) | a;
  for (int s = 24; s >= 0; s -= 8) out.push_back(u8(adler >> s));
  return out;
}

void put_be32(std::vector<u8>& out, u32 v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(u8(v >> s));
}

void chunk(std::vector<u8>& out, const char type[4], const std::vector<u8>& body) {
  put_be32(out, u32(body.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  put_be32(out, png_crc32(out.data() + start, out.size() - start));
}

// Rows with their filter byte: the first as it is, each later one as its
// difference to the row above (equal rows become zeros).
std::vector<u8> filtered_rows(const u8* pixels, int row_bytes, int height, int pitch) {
  std::vector<u8> raw;
  raw.reserve(size_t(row_bytes + 1) * size_t(height));
  for (int y = 0; y < height; ++y) {
    const u8* row = pixels + size_t(y) * size_t(pitch);
    if (y == 0) {
      raw.push_back(0);
      raw.insert(raw.end(), row, row + row_bytes);
      continue;
    }
    const u8* above = row - pitch;
    raw.push_back(2);
    for (int x = 0; x < row_bytes; ++x) raw.push_back(u8(row[x] - above[x]));
  }
  return raw;
}

std::vector<u8> encode(const u8* pixels, int width, int height, int pitch, int colour_type, const u8* rgb) {
  std::vector<u8> out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<u8> header;
  put_be32(header, u32(width));
  put_be32(header, u32(height));
  header.insert(header.end(), {8, u8(colour_type), 0, 0, 0});
  chunk(out, "IHDR", header);
  if (rgb) chunk(out, "PLTE", std::vector<u8>(rgb, rgb + 768));
  int row_bytes = colour_type == 3 ? width : width * 3;
  chunk(out, "IDAT", zlib_fixed(filtered_rows(pixels, row_bytes, height, pitch)));
  chunk(out, "IEND", {});
  return out;
}

}  // namespace

u32 png_crc32(const u8* data, size_t size, u32 crc) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = crc_table()[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::vector<u8> png_encode_indexed(const u8* pixels, int width, int height, int pitch, const u8* rgb) {
  return encode(pixels, width, height, pitch, 3, rgb);
}

std::vector<u8> png_encode_rgb(const u8* rgb_pixels, int width, int height) {
  return encode(rgb_pixels, width, height, width * 3, 2, nullptr);
}

bool png_write_file(const std::string& path, const std::vector<u8>& bytes) { return write_file_atomic(path, bytes); }
