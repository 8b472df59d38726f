/*
 * Decodes a list of line records and applies each to two successive view rows, either shading the
 * frame in place or building it from a stepped source picture. Both routines read records strictly
 * in order through one reader. A row's three runs share one column counter, so each starts where
 * the previous one ended.
 */
#include "render/shade_run_list.h"

#include <algorithm>

#include "render/screen_buffer.h"
#include "shell/bytes.h"

namespace {

constexpr u32 kGroupsPerRow = SCREEN_W / 4;
constexpr size_t kSourcePitch = 1024;

// One line record read from the list: three runs of groups, the first and
// last with their shade bytes. A record cut short by the end of the list
// keeps what it has (missing counts are 0, missing shade bytes shorten their
// run).
struct LineRecord {
  std::span<const u8> first_shades;
  u32 middle;
  std::span<const u8> last_shades;
};

std::span<const u8> shade_groups(ByteReader& r) {
  u32 n = r.u32_();
  // The product is taken in 64 bits so a huge count cannot wrap, then cut to whole groups: n = 3
  // with 10 bytes left gives 8.
  size_t bytes = std::min<u64>(u64(n) * 4, r.remaining()) / 4 * 4;
  return r.bytes(bytes);
}

LineRecord read_record(ByteReader& r) {
  LineRecord rec{};
  rec.first_shades = shade_groups(r);
  rec.middle = r.u32_();
  rec.last_shades = shade_groups(r);
  return rec;
}

}  // namespace

void shade_run_list(u8* dest, std::span<const u8> list, const u8* table) {
  ByteReader r(list);
  for (int k = 0; k < SHADE_LINE_RECORDS && r.remaining() > 0; ++k) {
    LineRecord rec = read_record(r);
    for (int half = 0; half < 2; ++half) {
      u8* row = dest + (2 * k + half) * SCREEN_PITCH;
      u32 col = 0;
      auto shade = [&](std::span<const u8> shades) {
        for (size_t i = 0; i < shades.size() && col < SCREEN_W; ++i, ++col) row[col] = table[shades[i] * 256 + row[col]];
      };
      shade(rec.first_shades);
      col = u32(std::min<u64>(u64(col) + u64(rec.middle) * 4, SCREEN_W));
      shade(rec.last_shades);
    }
  }
}

void shade_run_list_scaled(ShadeScaledParams& p) {
  ByteReader r(p.list);
  const u8* source_row = p.source;
  u8* out = p.dest;
  for (int k = 0; k < SHADE_LINE_RECORDS; ++k) {
    LineRecord rec = read_record(r);
    for (int half = 0; half < 2; ++half, out += SCREEN_PITCH) {
      const u8* s = source_row;
      u32 frac = p.x_fraction_start;
      u32 col = 0;
      auto sample = [&]() {
        u8 v = *s;
        u32 next = frac + p.x_step_fraction;
        // A sum smaller than the old fraction means it carried: 0xC0000000 + 0x80000000 leaves
        // 0x40000000, and s moves one pixel further.
        s += p.x_step_whole + (next < frac ? 1 : 0);
        frac = next;
        return v;
      };
      auto shade = [&](std::span<const u8> shades) {
        for (size_t i = 0; i < shades.size() && col < SCREEN_W; ++i, ++col) out[col] = p.table[shades[i] * 256 + sample()];
      };
      shade(rec.first_shades);
      // Unshaded pixels also step the sampler, which keeps the last run aligned with its source
      // columns.
      for (u64 n = std::min<u64>(u64(rec.middle) * 4, SCREEN_W - col); n > 0; --n, ++col) out[col] = sample();
      shade(rec.last_shades);
      u32 next = p.y_fraction + p.y_step_fraction;
      source_row += p.source_row_step + (next < p.y_fraction ? kSourcePitch : 0);
      // Stored in the caller's struct, which therefore comes back with y_fraction advanced, while
      // source and dest keep their values.
      p.y_fraction = next;
    }
  }
}
