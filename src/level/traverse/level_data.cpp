#include "level/traverse/level_data.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "shell/bytes.h"
#include "shell/run/error_log.h"

LevelData level_data{};

namespace {

constexpr size_t HEADER_BYTES = 36;  // the base name and the five offsets

struct Parse {
  std::span<const u8> image;
  std::string_view name;
  PoolAllocator alloc;

  [[noreturn]] void bad() const { error_bad_data(name); }

  // A reader at `offset` holding a u32 count and `count` records of
  // `record` bytes; the count is checked against the image.
  ByteReader table(u32 offset, u32 record, u32& count) const {
    ByteReader r(image);
    r.seek(offset);
    count = r.u32_();
    if (!r.ok || !range_ok(r.pos, u64(count) * record, image.size())) bad();
    return r;
  }

  template <class T>
  T* array(u32 count) const {
    if (count == 0) return nullptr;
    T* p = static_cast<T*>(alloc(sizeof(T) * count));
    std::memset(static_cast<void*>(p), 0, sizeof(T) * count);
    return p;
  }
};

void read_start(ByteReader& r, LevelStart& s) {
  s.arena = r.i32_();
  for (f32& c : s.pos) c = r.f32_finite();
  s.heading = r.f32_finite();
  s.sky_fill1 = fill_word(r.u32_());
  s.sky_fill2 = fill_word(r.u32_());
  s.sky_offset_y = r.i32_();
  s.sky_offset_x = r.i32_();
  s.panorama_width = r.i32_();
  s.panorama_height = r.i32_();
  const i32 a = r.i32_();
  const u32 b = r.u32_();
  s.second_fill = a > 0;
  s.second_fill_a = s.second_fill ? fill_word(u32(a)) : u32(a);
  s.second_fill_b = s.second_fill ? fill_word(b) : b;
  for (BlendColour& c : s.blend) {
    const u32 red = r.u32_(), green = r.u32_(), blue = r.u32_(), weight = r.u32_();
    c = {u8(blue), u8(green), u8(red), u8(weight)};
  }
}

// The floats of the box that a hot spot's type reads: six for a box, three
// for the position of a generator or pickup, none for a disabled hot spot
// or a type that nothing reads.
int box_floats(u32 type) {
  switch (type) {
    case HOT_SPOT_SHOW:
    case HOT_SPOT_PRELOAD:
    case HOT_SPOT_CONNECT:
    case HOT_SPOT_FAN:
      return 6;
    case HOT_SPOT_GEN:
    case HOT_SPOT_PICK:
      return 3;
    default:
      return 0;
  }
}

HotSpot read_hot_spot(ByteReader& r, const char* arena_name) {
  HotSpot h{};
  h.type = r.u32_();
  h.id = r.i32_();
  h.kind = r.u32_();
  const size_t at = r.pos;
  for (f32& c : h.box) c = r.f32_();
  // Generators and pickups keep a type name in the last 12 bytes.
  const std::string_view name = fixed_name(r.data.subspan(at + 12, HOT_SPOT_NAME_SIZE));
  std::memcpy(h.name, name.data(), name.size());
  // A connection without its number (1000 and up) can never be paired: it
  // is left out as an unmatched one is.
  if (h.type == HOT_SPOT_CONNECT && h.id < CONNECT_ID_BASE) {
    // Told in 64 bits: an id near the bottom of its range must not overflow.
    error_logf("Unmatched connect %s : connect_%lld", arena_name, static_cast<long long>(h.id) - CONNECT_ID_BASE);
    h.type = HOT_SPOT_DISABLED;
  }
  // What the type reads of the box must be numbers.
  for (int i = 0; i < box_floats(h.type); ++i)
    if (!std::isfinite(h.box[i])) r.fail();
  return h;
}

// Trigger ids are arena indices (or -1), used without a look-up later.
bool hot_spot_sound(const HotSpot& h, i32 arena_count) {
  if (h.type != HOT_SPOT_SHOW && h.type != HOT_SPOT_PRELOAD) return true;
  return h.id == HOT_SPOT_HIDE || (h.id >= 0 && h.id < arena_count);
}

}  // namespace

u32 fill_word(u32 colour) {
  const u32 w = (colour | (colour << 8)) & 0xFFFF;
  return w | (w << 16);
}

void level_data_parse(std::span<const u8> image, std::string_view name, PoolAllocator alloc, LevelData& out) {
  out = LevelData{};
  const Parse p{image, name, alloc};
  if (image.size() < HEADER_BYTES) p.bad();
  const std::string_view base = fixed_name(image.first(16));
  std::memcpy(out.name, base.data(), base.size());
  ByteReader header(image, 16);
  const u32 start_at = header.u32_(), warps_at = header.u32_(), arenas_at = header.u32_();
  const u32 palette_at = header.u32_(), sky_at = header.u32_();

  if (!range_ok(start_at, LEVEL_START_BYTES, image.size())) p.bad();
  ByteReader start(image, start_at);
  read_start(start, out.start);
  if (!start.ok) p.bad();
  LevelStart& s = out.start;

  u32 count = 0;
  ByteReader arenas = p.table(arenas_at, ARENA_ENTRY_BYTES, count);
  if (count == 0) p.bad();
  out.arena_count = i32(count);
  out.arenas = p.array<LevelArenaEntry>(count);
  std::vector<u32> list_at(count);
  for (u32 i = 0; i < count; ++i) {
    LevelArenaEntry& e = out.arenas[i];
    const std::string_view n = arenas.name(ARENA_NAME_SIZE);
    std::memcpy(e.name, n.data(), n.size());
    list_at[i] = arenas.u32_();
    e.rest_pitch = arenas.f32_finite();
    if (!arenas.ok) p.bad();
  }
  if (s.arena < 0 || s.arena >= out.arena_count) p.bad();

  // Hot-spot lists; entries that name the same list share its records.
  for (u32 i = 0; i < count; ++i) {
    LevelArenaEntry& e = out.arenas[i];
    u32 j = 0;
    while (j < i && list_at[j] != list_at[i]) ++j;
    if (j < i) {
      e.hot_spot_count = out.arenas[j].hot_spot_count;
      e.hot_spots = out.arenas[j].hot_spots;
      continue;
    }
    u32 n = 0;
    ByteReader r = p.table(list_at[i], HOT_SPOT_BYTES, n);
    e.hot_spot_count = i32(n);
    e.hot_spots = p.array<HotSpot>(n);
    for (u32 k = 0; k < n; ++k) {
      e.hot_spots[k] = read_hot_spot(r, e.name);
      if (!r.ok || !hot_spot_sound(e.hot_spots[k], out.arena_count)) p.bad();
    }
  }

  // Warp points: only the typed warp reads them, so one into no arena or to
  // no place is left out and the warp to it does nothing.
  ByteReader warps = p.table(warps_at, WARP_POINT_BYTES, count);
  out.warps = p.array<WarpPoint>(count);
  for (u32 i = 0; i < count; ++i) {
    WarpPoint w{};
    w.id = warps.i32_();
    w.arena = warps.i32_();
    for (f32& c : w.pos) c = warps.f32_();
    w.heading = warps.f32_();
    bool sound = w.arena >= 0 && w.arena < out.arena_count && std::isfinite(w.heading);
    for (f32 c : w.pos) sound = sound && std::isfinite(c);
    if (sound) out.warps[out.warp_count++] = w;
    else error_logf("Warp point %d left out", int(w.id));
  }

  ByteReader palette(image, palette_at);
  const u32 colours = palette.u32_();
  const std::span<const u8> triples = palette.bytes(LEVEL_PALETTE_BYTES);
  if (!palette.ok || colours > u32(ARENA_COLOURS_MAX)) p.bad();
  out.arena_colour_count = i32(colours);
  std::memcpy(out.palette, triples.data(), LEVEL_PALETTE_BYTES);
  out.palette[0] = out.palette[1] = out.palette[2] = 0;

  // The panorama is drawn modulo its width, so it must have a size.
  if (s.panorama_width <= 0 || s.panorama_height <= 0) p.bad();
  const u64 picture = (u64(s.panorama_width) + SKY_ROW_EXTRA) * u64(s.panorama_height);
  if (picture > u64(INT32_MAX) || !range_ok(sky_at, picture * (s.second_fill ? 2 : 1), image.size())) p.bad();
  s.panorama_size = i32(picture);
  out.sky = image.data() + sky_at;
  out.sky_bytes = image.size() - sky_at;
}
