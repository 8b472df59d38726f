/*
 * Builds material and overlay files around a table of fixed-size records that is reserved first;
 * each record is copied in as its data block is appended. Material offsets count from the base
 * name, since the size word is put on afterwards, while overlay offsets include that word.
 * delta_animation makes separate bytes for a caller to place in a texture's `after`.
 */
#include "mkdata/material_writer.h"

#include <algorithm>
#include <cstring>

#include "mkdata/writers.h"
#include "shell/bytes.h"

namespace mkdata {

namespace {

constexpr size_t ENTRY_SIZE = 24;

// PLAIN_COLOUR has every bit set, the two framed bits among them, so it is ruled out before the
// mask is tested.
bool framed(const MaterialEntry& e) { return e.flags != PLAIN_COLOUR && (e.flags & 0x30000) != 0; }

}  // namespace

MaterialEntry plain_material(std::string_view name, u8 colour) {
  MaterialEntry e;
  e.name = std::string(name);
  e.flags = PLAIN_COLOUR;
  e.colour = colour;
  return e;
}

MaterialEntry texture_material(std::string_view name, u32 flags, u16 width, u16 height, std::vector<u8> pixels,
                               f32 threshold1, f32 threshold2) {
  MaterialEntry e;
  e.name = std::string(name);
  e.flags = flags;
  e.threshold1 = threshold1;
  e.threshold2 = threshold2;
  e.texture.width = width;
  e.texture.height = height;
  e.texture.pixels = std::move(pixels);
  // Short pixel data is filled up with zeros and long data cut, so the block agrees with the size
  // written before it.
  e.texture.pixels.resize(size_t(width) * height);
  return e;
}

std::vector<u8> material_image(std::string_view base_name, const std::vector<MaterialEntry>& entries) {
  ByteWriter w;
  w.out.reserve(64);
  w.name(base_name, 16);
  w.u32_(u32(entries.size()));
  const size_t table = w.size();
  w.zeros(entries.size() * ENTRY_SIZE);
  for (size_t i = 0; i < entries.size(); ++i) {
    const MaterialEntry& e = entries[i];
    ByteWriter entry;
    entry.out.reserve(ENTRY_SIZE);
    entry.name(e.name, 8);
    entry.u32_(e.flags);
    if (e.flags == PLAIN_COLOUR) {
      entry.u32_(e.colour);
      entry.zeros(8);
    } else {
      entry.f32_(e.threshold1);
      entry.f32_(e.threshold2);
      // Taken before the block is appended, so for a framed texture it points at the frame count,
      // not at the width.
      entry.u32_(u32(w.size()));
      if (framed(e)) {
        w.u16_(e.texture.frames);
        w.u16_(0);
      }
      w.u16_(e.texture.width);
      w.u16_(e.texture.height);
      w.bytes(e.texture.pixels);
      w.bytes(e.texture.after);
    }
    // Appending the block may have moved the buffer, so its address is taken afresh here and not
    // kept across the loop.
    std::memcpy(w.out.data() + table + i * ENTRY_SIZE, entry.out.data(), ENTRY_SIZE);
  }
  return w.out;
}

std::vector<u8> material_file(std::string_view base_name, const std::vector<MaterialEntry>& entries) {
  return length_prefixed(material_image(base_name, entries));
}

std::vector<u8> delta_animation(const std::vector<std::vector<u8>>& pictures, f32 start) {
  const size_t frames = pictures.size();
  std::vector<std::vector<u8>> runs(frames), data(frames);
  for (size_t f = 0; f < frames; ++f) {
    const std::vector<u8>& from = pictures[f];
    const std::vector<u8>& to = pictures[(f + 1) % frames];
    // Bytes after the last whole group of four are neither compared nor sent.
    const size_t groups = std::min(from.size(), to.size()) / 4;
    // Runs of changed groups: (skip before, length), skips and lengths up to 255.
    std::vector<std::pair<size_t, size_t>> list;
    size_t g = 0, last_end = 0;
    while (g < groups) {
      if (std::memcmp(&from[g * 4], &to[g * 4], 4) == 0) {
        ++g;
        continue;
      }
      size_t begin = g;
      while (g < groups && g - begin < 255 && std::memcmp(&from[g * 4], &to[g * 4], 4) != 0) ++g;
      // The first run's skip goes out as 16 bits and needs no bridge. A later one has a byte: a
      // gap of 300 becomes the copy {0, 255}, of groups equal in both pictures, and then a skip of
      // 45.
      size_t skip = begin - last_end;
      // A skip longer than one byte holds is bridged by copying unchanged groups.
      while (!list.empty() && skip > 255) {
        size_t take = std::min<size_t>(255, skip);
        list.push_back({0, take});
        skip -= take;
      }
      list.push_back({skip, g - begin});
      last_end = g;
    }
    ByteWriter r, d;
    size_t first_skip = list.empty() ? 0 : list[0].first;
    r.u16_(u16(first_skip));
    r.u16_(u16(list.size()));
    size_t at = first_skip;
    for (size_t i = 0; i < list.size(); ++i) {
      // The first skip already stands in the head of the runs, so skips are written from the
      // second run on.
      if (i > 0) {
        r.u8_(u8(list[i].first));
        at += list[i].first;
      }
      r.u8_(u8(list[i].second));
      d.bytes({to.data() + at * 4, list[i].second * 4});
      at += list[i].second;
    }
    runs[f] = r.out;
    data[f] = d.out;
  }
  ByteWriter w;
  w.f32_(start);
  // Offsets count from behind the start value: two tables of 4-byte entries take 8 bytes a frame,
  // so with 2 frames the first runs are at 16.
  size_t offset = frames * 8;
  for (size_t f = 0; f < frames; ++f) {
    w.u32_(u32(offset));
    offset += runs[f].size();
  }
  for (size_t f = 0; f < frames; ++f) {
    w.u32_(u32(offset));
    offset += data[f].size();
  }
  for (auto& r : runs) w.bytes(r);
  for (auto& d : data) w.bytes(d);
  return w.out;
}

std::vector<u8> overlay_file(std::string_view base_name, const std::vector<OverlayEntry>& entries) {
  ByteWriter w;
  w.out.reserve(64);
  w.u32_(0);  // payload size, patched below
  w.name(base_name, 16);
  w.u32_(u32(entries.size()));
  const size_t directory = w.size();
  w.zeros(entries.size() * 12);
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = w.size();
    ByteWriter d;
    d.out.reserve(12);
    d.name(entries[i].name, 8);
    d.u32_(u32(at));
    std::memcpy(w.out.data() + directory + i * 12, d.out.data(), 12);
    w.u32_(u32(entries[i].payload.size()));
    w.bytes(entries[i].payload);
  }
  w.patch_u32(0, u32(w.size() - 4));
  return w.out;
}

}  // namespace mkdata
