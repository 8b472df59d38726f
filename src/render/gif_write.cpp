#include <array>
#include <cstring>
#include <string_view>

#include "render/gif.h"
#include "shell/bytes.h"
#include "shell/run/error_log.h"

namespace {

constexpr int kInitBits = 9;
constexpr int kMaxBits = 12;
constexpr int kMaxMaxCode = 1 << kMaxBits;
constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kHashSize = 5003;  // a prime a little above 4096 / 0.8
constexpr size_t kSubBlock = 254;

// The LZW coder state: an open-addressed table of (byte << 12) + prefix
// keys with the codes given to them, and the bit and byte packing of the
// output codes.
struct GifEncoder {
  std::array<i32, kHashSize> keys;
  std::array<u16, kHashSize> codes;
  int n_bits;
  int max_code;
  int free_code;
  bool clear_pending;
  u32 accum;
  int accum_bits;
  u8 block[kSubBlock];
  size_t block_fill;
  std::vector<u8>* out;
};
GifEncoder enc;

int max_code_of(int bits) { return (1 << bits) - 1; }

void flush_block() {
  if (enc.block_fill == 0) return;
  enc.out->push_back(u8(enc.block_fill));
  enc.out->insert(enc.out->end(), enc.block, enc.block + enc.block_fill);
  enc.block_fill = 0;
}

void put_byte(u8 b) {
  enc.block[enc.block_fill++] = b;
  if (enc.block_fill == kSubBlock) flush_block();
}

// Packs a code at the current width, least significant bit first; then
// widens the codes once the next free code no longer fits (or goes back to
// 9 bits after a clear code).
void output(int code) {
  enc.accum |= u32(code) << enc.accum_bits;
  enc.accum_bits += enc.n_bits;
  while (enc.accum_bits >= 8) {
    put_byte(u8(enc.accum));
    enc.accum >>= 8;
    enc.accum_bits -= 8;
  }
  if (enc.clear_pending) {
    enc.n_bits = kInitBits;
    enc.max_code = max_code_of(enc.n_bits);
    enc.clear_pending = false;
  } else if (enc.free_code > enc.max_code) {
    ++enc.n_bits;
    enc.max_code = enc.n_bits == kMaxBits ? kMaxMaxCode : max_code_of(enc.n_bits);
  }
  if (code == kEndCode) {
    while (enc.accum_bits > 0) {
      put_byte(u8(enc.accum));
      enc.accum >>= 8;
      enc.accum_bits -= 8;
    }
    enc.accum_bits = 0;
    flush_block();
  }
}

void clear_table() {
  enc.keys.fill(-1);
  enc.free_code = kClearCode + 2;
  enc.clear_pending = true;
  output(kClearCode);
}

void gif_compress(const u8* pixels, size_t count) {
  enc.n_bits = kInitBits;
  enc.max_code = max_code_of(enc.n_bits);
  enc.accum = 0;
  enc.accum_bits = 0;
  enc.block_fill = 0;
  clear_table();
  if (count == 0) {
    output(kEndCode);
    return;
  }
  int prefix = pixels[0];
  for (size_t n = 1; n < count; ++n) {
    const int c = pixels[n];
    const i32 key = (c << kMaxBits) + prefix;
    int i = (c << 4) ^ prefix;
    const int step = i == 0 ? 1 : kHashSize - i;
    bool found = false;
    while (enc.keys[size_t(i)] >= 0) {
      if (enc.keys[size_t(i)] == key) {
        found = true;
        break;
      }
      i -= step;
      if (i < 0) i += kHashSize;
    }
    if (found) {
      prefix = enc.codes[size_t(i)];
      continue;
    }
    output(prefix);
    prefix = c;
    if (enc.free_code < kMaxMaxCode) {
      enc.codes[size_t(i)] = u16(enc.free_code++);
      enc.keys[size_t(i)] = key;
    } else {
      clear_table();
    }
  }
  output(prefix);
  output(kEndCode);
}

}  // namespace

void gif_encode(int width, int height, std::span<const u8, 768> palette, const u8* pixels, std::vector<u8>& out) {
  ByteWriter w;
  for (char c : std::string_view("GIF87a")) w.u8_(u8(c));
  w.u16_(u16(width));
  w.u16_(u16(height));
  w.u8_(0xE7);  // global table of 256 colours, 8 bits of colour resolution
  w.u8_(0);     // background colour
  w.u8_(0);     // aspect
  w.bytes(palette);
  w.u8_(0x2C);
  w.u16_(0);
  w.u16_(0);
  w.u16_(u16(width));
  w.u16_(u16(height));
  w.u8_(0);  // no local table, not interlaced
  w.u8_(8);  // LZW minimum code size
  enc.out = &w.out;
  gif_compress(pixels, size_t(std::max(width, 0)) * size_t(std::max(height, 0)));
  enc.out = nullptr;
  w.u8_(0);
  w.u8_(0x3B);
  out = std::move(w.out);
}

bool gif_write(FILE* file, int width, int height, std::span<const u8, 768> palette, const u8* pixels) {
  std::vector<u8> bytes;
  gif_encode(width, height, palette, pixels, bytes);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0) {
    error_log("GIF write failed");
    return false;
  }
  return true;
}
