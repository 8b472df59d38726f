#include "platform/wave_header.h"

#include <cstring>

#include "shell/bytes.h"

namespace {

constexpr u32 kMinRate = 100;
constexpr u32 kMaxRate = 100000;

bool tag_at(std::span<const u8> image, size_t at, const char* tag) {
  return range_ok(at, 4, image.size()) && std::memcmp(image.data() + at, tag, 4) == 0;
}

}  // namespace

bool wave_read_header(std::span<const u8> image, WaveHeader& out) {
  if (image.size() < 44 || !tag_at(image, 12, "fmt ")) return false;
  const u8* p = image.data();
  // Where the data chunk's tag stands, by the format chunk's size.
  size_t data_tag;
  const u32 format_size = get_u32le(p + 16);
  if (format_size == 16) {
    data_tag = 36;
  } else if (format_size != 18) {
    return false;
  } else if (tag_at(image, 38, "fact")) {
    if (!range_ok(42, 4, image.size()) || get_u32le(p + 42) != 4) return false;
    data_tag = 50;
  } else {
    data_tag = 38;
  }
  if (!tag_at(image, data_tag, "data") || !range_ok(data_tag + 4, 4, image.size())) return false;
  const u64 start = data_tag + 8;
  const u64 length = get_u32le(p + data_tag + 4);
  const u64 riff_end = 8 + u64(get_u32le(p + 4));
  if (!range_ok(start, length, image.size()) || start + length > riff_end) return false;

  out.channels = get_u16le(p + 22);
  out.rate = get_u32le(p + 24);
  out.block_align = get_u16le(p + 32);
  out.bits = get_u16le(p + 34);
  out.data = image.subspan(size_t(start), size_t(length));
  if (get_u16le(p + 20) != 1) return false;  // PCM only
  if (out.channels != 1 && out.channels != 2) return false;
  if (out.bits != 8 && out.bits != 16) return false;
  if (out.block_align != out.channels * out.bits / 8) return false;
  if (out.rate < kMinRate || out.rate > kMaxRate) return false;
  return length >= u64(out.block_align);
}
