/*
 * Plays a texture animation by patching the picture in place. The advance reads the stored
 * position, applies frames forward one by one until the whole frame number matches the wanted one,
 * then stores the new position and refreshes the texture if a frame was applied. Patches build on
 * each other, so none on the way may be skipped.
 */
#include "render/delta_anim.h"

#include <cmath>
#include <cstring>

#include "d3d/texture.h"
#include "shell/bytes.h"
#include "shell/run/error_log.h"

namespace {

// Wraps a frame position into [0, frames) by adding or taking away the frame
// count; a position far outside first loses whole turns at once.
f32 wrap_position(f32 p, f32 frames) {
  if (!std::isfinite(p)) return 0.0f;
  // For a huge value, subtracting the frame count could round away to nothing and the loops would
  // not end. The remainder keeps its sign, which they still correct.
  if (std::fabs(p) > 1.0e6f) p = std::fmod(p, frames);
  while (p < 0.0f) p += frames;
  while (p >= frames) p -= frames;
  return p;
}

}  // namespace

bool delta_frame_apply(std::span<u8> destination, std::span<const u8> runs, std::span<const u8> data) {
  ByteReader r(runs);
  // Skip 2, then runs of 3 and 1 units with a skip of 1 between them, fill bytes 8 to 19 and 24 to
  // 27 from data bytes 0 to 15.
  size_t at = size_t{r.u16_()} * 4;
  const u16 count = r.u16_();
  size_t from = 0;
  for (u16 i = 0; i < count && r.ok; ++i) {
    const size_t length = size_t{r.u8_()} * 4;
    if (!r.ok || !range_ok(at, length, destination.size()) || !range_ok(from, length, data.size())) return false;
    std::memcpy(destination.data() + at, data.data() + from, length);
    at += length;
    from += length;
    if (i + 1 < count) at += size_t{r.u8_()} * 4;
  }
  return r.ok;
}

void delta_anim_advance(Material& material, int relative, f32 position) {
  const u32 frames = material.flags >> 16;
  if (frames == 0 || material.flags == MATERIAL_PLAIN || !material.pixels) return;
  const size_t picture = size_t(material.width) * size_t(material.height);
  const size_t table = 4 + size_t{frames} * 8;
  if (!range_ok(picture, table, material.image_bytes)) error_bad_data(material.name);
  u8* anim = material.pixels + picture;
  const std::span<const u8> after(anim + 4, material.image_bytes - picture - 4);  // offsets count from here

  const f32 n = static_cast<f32>(frames);
  f32 current = wrap_position(get_f32le(anim), n);
  f32 wanted = wrap_position(relative ? position + current : position, n);
  bool changed = false;
  // Stepping back also goes forward through the wrap: from 3.5 to 2.0 of 8 frames applies 3, 4, 5,
  // 6, 7, 0 and 1.
  while (static_cast<i32>(current) != static_cast<i32>(wanted)) {
    changed = true;
    const u32 f = static_cast<u32>(current);
    const u32 runs = get_u32le(anim + 4 + 4 * f);
    const u32 data = get_u32le(anim + 4 + 4 * (frames + f));
    // The offsets are checked first because subspan itself requires them to lie within the span.
    if (runs > after.size() || data > after.size() ||
        !delta_frame_apply({material.pixels, picture}, after.subspan(runs), after.subspan(data)))
      error_bad_data(material.name);
    current += 1.0f;
    if (current >= n) current -= n;
  }
  put_f32le(anim, wanted);
  // d3dgame: a texture made from the old pixels is made again from the new.
  if (changed) texture_refresh(material);
}
