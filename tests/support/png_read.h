// A small PNG reader for the tests: checks the signature and every chunk's
// CRC, inflates the image data (stored and fixed-code blocks, which is what
// the game's writer makes), undoes the row filters None, Sub and Up, and
// gives the pixels with the palette.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sys/png.h"

struct PngImage {
  bool ok = false;
  std::string error;
  int width = 0, height = 0, colour_type = 0;
  std::vector<uint8_t> palette;  // 768 bytes for palette images
  std::vector<uint8_t> pixels;   // rows without filter bytes
};

namespace png_read_detail {

struct Bits {
  const std::vector<uint8_t>& d;
  size_t pos = 0;
  int bit = 0;
  bool bad = false;
  int one() {
    if (pos >= d.size()) {
      bad = true;
      return 0;
    }
    int v = (d[pos] >> bit) & 1;
    if (++bit == 8) {
      bit = 0;
      ++pos;
    }
    return v;
  }
  uint32_t get(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint32_t(one()) << i;
    return v;
  }
};

inline int fixed_literal(Bits& b) {
  int code = 0;
  for (int len = 1; len <= 9; ++len) {
    code = (code << 1) | b.one();
    if (len == 7 && code <= 0x17) return 256 + code;
    if (len == 8 && code >= 0x30 && code <= 0xBF) return code - 0x30;
    if (len == 8 && code >= 0xC0 && code <= 0xC7) return 280 + code - 0xC0;
    if (len == 9 && code >= 0x190) return 144 + code - 0x190;
  }
  return -1;
}

inline bool inflate(const std::vector<uint8_t>& z, std::vector<uint8_t>& out) {
  static const int len_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const int len_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static const int dist_base[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static const int dist_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  if (z.size() < 6 || (z[0] & 0x0F) != 8 || ((z[0] << 8) | z[1]) % 31 != 0) return false;
  Bits b{z, 2};
  for (;;) {
    int last = int(b.get(1));
    int type = int(b.get(2));
    if (type == 0) {
      if (b.bit) {
        b.bit = 0;
        ++b.pos;
      }
      if (b.pos + 4 > z.size()) return false;
      size_t n = z[b.pos] | (z[b.pos + 1] << 8);
      b.pos += 4;
      if (b.pos + n > z.size()) return false;
      out.insert(out.end(), z.begin() + long(b.pos), z.begin() + long(b.pos + n));
      b.pos += n;
    } else if (type == 1) {
      for (;;) {
        int sym = fixed_literal(b);
        if (sym < 0 || b.bad) return false;
        if (sym < 256) {
          out.push_back(uint8_t(sym));
          continue;
        }
        if (sym == 256) break;
        if (sym > 285) return false;
        int length = len_base[sym - 257] + int(b.get(len_extra[sym - 257]));
        int dcode = 0;
        for (int i = 0; i < 5; ++i) dcode = (dcode << 1) | b.one();
        if (dcode >= 30) return false;
        size_t dist = size_t(dist_base[dcode]) + b.get(dist_extra[dcode]);
        if (dist > out.size()) return false;
        for (int i = 0; i < length; ++i) out.push_back(out[out.size() - dist]);
      }
    } else {
      return false;  // dynamic codes are not made by the writer under test
    }
    if (b.bad) return false;
    if (last) break;
  }
  if (b.bit) ++b.pos;
  if (b.pos + 4 > z.size()) return false;
  uint32_t a = 1, s2 = 0;
  for (uint8_t byte : out) {
    a = (a + byte) % 65521;
    s2 = (s2 + a) % 65521;
  }
  uint32_t want = (uint32_t(z[b.pos]) << 24) | (uint32_t(z[b.pos + 1]) << 16) | (uint32_t(z[b.pos + 2]) << 8) | z[b.pos + 3];
  return want == ((s2 << 16) | a);
}

inline uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

}  // namespace png_read_detail

inline PngImage png_decode(const std::vector<uint8_t>& f) {
  using namespace png_read_detail;
  PngImage img;
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (f.size() < 8 || std::memcmp(f.data(), sig, 8) != 0) {
    img.error = "signature";
    return img;
  }
  std::vector<uint8_t> idat;
  size_t pos = 8;
  bool ended = false;
  while (pos + 12 <= f.size() && !ended) {
    uint32_t len = be32(&f[pos]);
    if (pos + 12 + len > f.size()) break;
    std::string type(reinterpret_cast<const char*>(&f[pos + 4]), 4);
    const uint8_t* body = &f[pos + 8];
    if (png_crc32(&f[pos + 4], len + 4) != be32(body + len)) {
      img.error = "crc of " + type;
      return img;
    }
    if (type == "IHDR" && len == 13) {
      img.width = int(be32(body));
      img.height = int(be32(body + 4));
      img.colour_type = body[9];
    } else if (type == "PLTE") {
      img.palette.assign(body, body + len);
    } else if (type == "IDAT") {
      idat.insert(idat.end(), body, body + len);
    } else if (type == "IEND") {
      ended = true;
    }
    pos += 12 + len;
  }
  if (!ended) {
    img.error = "no IEND";
    return img;
  }
  std::vector<uint8_t> raw;
  if (!inflate(idat, raw)) {
    img.error = "inflate";
    return img;
  }
  int bpp = img.colour_type == 3 ? 1 : 3;
  size_t row = size_t(img.width) * size_t(bpp);
  if (raw.size() != (row + 1) * size_t(img.height)) {
    img.error = "data size";
    return img;
  }
  img.pixels.assign(row * size_t(img.height), 0);
  for (int y = 0; y < img.height; ++y) {
    uint8_t filter = raw[size_t(y) * (row + 1)];
    const uint8_t* src = &raw[size_t(y) * (row + 1) + 1];
    uint8_t* dst = &img.pixels[size_t(y) * row];
    const uint8_t* up = y ? dst - row : nullptr;
    for (size_t x = 0; x < row; ++x) {
      uint8_t left = x >= size_t(bpp) ? dst[x - size_t(bpp)] : 0;
      uint8_t above = up ? up[x] : 0;
      switch (filter) {
        case 0: dst[x] = src[x]; break;
        case 1: dst[x] = uint8_t(src[x] + left); break;
        case 2: dst[x] = uint8_t(src[x] + above); break;
        default: img.error = "filter"; return img;
      }
    }
  }
  img.ok = true;
  return img;
}

inline PngImage png_read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    PngImage img;
    img.error = "cannot open " + path;
    return img;
  }
  std::stringstream s;
  s << in.rdbuf();
  std::string bytes = s.str();
  return png_decode(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}
