#include "platform/wave_header.h"

#include <algorithm>
#include <cstring>

#include "shell/bytes.h"

namespace {

constexpr u32 kMinRate = 100;
constexpr u32 kMaxRate = 100000;
constexpr size_t kFirstChunk = 12;  // after "RIFF", its size and "WAVE"
constexpr size_t kFormatSize = 16;  // the fields every format chunk has
constexpr u16 kFormatPcm = 1;
constexpr u16 kFormatExtensible = 0xFFFE;
constexpr size_t kExtensibleSize = 40;   // ... with the sub-format at 24
constexpr size_t kSubFormatAt = 24;

struct Chunk {
  size_t body;  // where its bytes start
  u64 size;     // as its header gives it
};

bool is_tag(const u8* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// The format's code: PCM directly, or PCM named by an extensible format's
// sub-format.
u16 format_code(std::span<const u8> image, const Chunk& fmt) {
  const u16 tag = get_u16le(image.data() + fmt.body);
  if (tag != kFormatExtensible) return tag;
  if (fmt.size < kExtensibleSize) return 0;
  return get_u16le(image.data() + fmt.body + kSubFormatAt);
}

}  // namespace

bool wave_read_header(std::span<const u8> image, WaveHeader& out) {
  // The chunks from the first one after the RIFF header, each body padded
  // to an even length: the format chunk, then the data chunk; any other
  // chunk is passed over. The RIFF size is not looked at: the image's own
  // size bounds the walk.
  Chunk fmt{}, data{};
  bool have_fmt = false;
  for (size_t at = kFirstChunk; range_ok(at, 8, image.size());) {
    const u8* head = image.data() + at;
    const Chunk c{at + 8, get_u32le(head + 4)};
    if (is_tag(head, "data")) {
      data = c;
      break;
    }
    if (is_tag(head, "fmt ") && !have_fmt) {
      if (c.size < kFormatSize || !range_ok(c.body, c.size, image.size())) return false;
      fmt = c;
      have_fmt = true;
    }
    const u64 next = u64(c.body) + c.size + (c.size & 1);
    if (next > image.size()) return false;
    at = size_t(next);
  }
  if (!have_fmt || data.body == 0) return false;

  const u8* p = image.data() + fmt.body;
  out.channels = get_u16le(p + 2);
  out.rate = get_u32le(p + 4);
  out.block_align = get_u16le(p + 12);
  out.bits = get_u16le(p + 14);
  if (format_code(image, fmt) != kFormatPcm) return false;
  if (out.channels != 1 && out.channels != 2) return false;
  if (out.bits != 8 && out.bits != 16) return false;
  if (out.block_align != out.channels * out.bits / 8) return false;
  if (out.rate < kMinRate || out.rate > kMaxRate) return false;
  // A data chunk that claims more than the image holds plays the whole
  // sample frames that are there.
  u64 length = std::min<u64>(data.size, image.size() - data.body);
  length -= length % u64(out.block_align);
  if (length == 0) return false;
  out.data = image.subspan(data.body, size_t(length));
  return true;
}
