/*
 * Lays out one level as a single image in one pass: a 36-byte head is reserved, the blocks are
 * appended while their start positions are noted, and those positions are patched in last. Offsets
 * count from the start of the name, because the length prefix is put on after everything is
 * placed.
 */
#include "mkdata/level_writer.h"

namespace mkdata {

namespace {

// The box takes 24 bytes in either form, six floats or three floats and a 12-byte name, so a
// record is 36 bytes; level_data_file counts on that size.
void hot_spot(ByteWriter& w, const LevelHotSpot& h) {
  w.u32_(h.type);
  w.i32_(h.id);
  w.u32_(h.kind);
  if (h.name.empty()) {
    for (f32 c : h.box) w.f32_(c);
  } else {
    for (int i = 0; i < 3; ++i) w.f32_(h.box[size_t(i)]);
    w.name(h.name, 12);
  }
}

}  // namespace

Bytes level_data_file(const LevelFile& level) {
  ByteWriter w;
  w.name(level.name, 16);
  w.zeros(20);  // the five offsets, patched below

  const u32 start_at = u32(w.size());
  w.i32_(level.start_arena);
  for (f32 c : level.start_pos) w.f32_(c);
  w.f32_(level.start_heading);
  w.u32_(level.sky_fill1), w.u32_(level.sky_fill2);
  w.i32_(level.sky_offset_y), w.i32_(level.sky_offset_x);
  w.i32_(level.panorama_width), w.i32_(level.panorama_height);
  w.i32_(level.second_fill_a), w.u32_(level.second_fill_b);
  for (const auto& c : level.blend)
    for (u32 v : c) w.u32_(v);

  const u32 warps_at = u32(w.size());
  w.u32_(u32(level.warps.size()));
  for (const LevelWarp& p : level.warps) {
    w.i32_(p.id), w.i32_(p.arena);
    for (f32 c : p.pos) w.f32_(c);
    w.f32_(p.heading);
  }

  const u32 arenas_at = u32(w.size());
  w.u32_(u32(level.arenas.size()));
  // The lists follow the table in arena order, so their places are known ahead: with two arenas
  // the first is at arenas_at + 36, and if it holds 2 hot spots the next begins 4 + 72 = 76 bytes
  // on.
  u32 list_at = arenas_at + 4 + u32(level.arenas.size()) * 16;
  for (const LevelArena& a : level.arenas) {
    w.name(a.name, 8);
    w.u32_(list_at);
    w.f32_(a.rest_pitch);
    list_at += 4 + u32(a.hot_spots.size()) * 36;
  }
  for (const LevelArena& a : level.arenas) {
    w.u32_(u32(a.hot_spots.size()));
    for (const LevelHotSpot& h : a.hot_spots) hot_spot(w, h);
  }

  const u32 palette_at = u32(w.size());
  w.u32_(level.arena_colours);
  w.bytes(level.palette);

  const u32 sky_at = u32(w.size());
  w.bytes(level.sky);

  const u32 offsets[] = {start_at, warps_at, arenas_at, palette_at, sky_at};
  for (u32 i = 0; i < 5; ++i) w.patch_u32(16 + 4 * i, offsets[i]);
  return length_prefixed(w.out);
}

i32 level_arena_index(const LevelFile& level, std::string_view name) {
  for (size_t i = 0; i < level.arenas.size(); ++i)
    if (level.arenas[i].name == name) return i32(i);
  return -1;
}

}  // namespace mkdata
