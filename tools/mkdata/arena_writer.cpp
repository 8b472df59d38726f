/*
 * Builds the binary forms of arena geometry and of the overlay entry around it.
 * arena_overlay_payload appends the parts in order, noting where each starts, and patches the
 * header once the positions are known; overlay_named_section fills its directory the same way.
 * Indices and offsets inside nodes and faces are written as given, so the caller must keep them
 * consistent.
 */
#include "mkdata/arena_writer.h"

#include <algorithm>

#include "shell/bytes.h"

namespace mkdata {

void put_block_face(ByteWriter& w, const BlockFace& f) {
  for (u16 v : f.vertex) w.u16_(v);
  w.i16_(f.code);
  for (f32 t : f.uv) w.f32_(t);
  w.u32_(f.flags);
}

Bytes arena_block_bytes(const ArenaGeometry& g) {
  ByteWriter w;
  w.u32_(u32(g.material_names.size()));
  for (const std::string& n : g.material_names) w.name(n, 10);
  // Names take 10 bytes each, so an odd number would leave the next count off a 4-byte boundary: 4
  // + 3 * 10 = 34, padded to 36.
  if (g.material_names.size() & 1) w.zeros(2);
  w.u32_(u32(g.nodes.size()));
  for (const BlockNode& n : g.nodes) {
    w.f32_(n.a), w.f32_(n.b), w.f32_(n.c), w.f32_(n.d);
    // The child links put back before front, but the count and first pairs that follow put front
    // before back.
    w.i16_(n.back), w.i16_(n.front);
    w.u16_(n.front_count), w.i16_(n.front_first);
    w.u16_(n.back_count), w.i16_(n.back_first);
    w.u32_(n.data_offset[0]), w.u32_(n.data_offset[1]);
    w.zeros(8);
  }
  w.u32_(u32(g.faces.size()));
  for (const BlockFace& f : g.faces) put_block_face(w, f);
  w.u32_(u32(g.vertices.size()));
  for (const auto& v : g.vertices)
    for (f32 c : v) w.f32_(c);
  w.u32_(u32(g.data.size()));
  w.bytes(g.data);
  return w.out;
}

Bytes overlay_named_section(const OverlayNamed& named) {
  ByteWriter w;
  w.u32_(u32(named.anims.size()));
  w.u32_(u32(named.models.size()));
  w.u32_(0);  // no sounds
  const size_t directory = w.size();
  w.zeros(12 * (named.anims.size() + named.models.size()));
  size_t entry = directory;
  // Entries carry no mark of their kind; only the two counts tell animations from models, so this
  // order must hold.
  for (const auto* list : {&named.anims, &named.models})
    for (const NamedItem& item : *list) {
      const u32 offset = u32(w.size());
      w.bytes(item.bytes);
      // A longer name is cut to 8 bytes. A shorter one keeps the directory's zeros behind it, and
      // one of exactly 8 has no terminator.
      const Bytes name(item.name.begin(), item.name.begin() + std::min<size_t>(item.name.size(), 8));
      std::copy(name.begin(), name.end(), w.out.begin() + std::ptrdiff_t(entry));
      for (int i = 0; i < 4; ++i) w.out[entry + 8 + size_t(i)] = u8(offset >> (8 * i));
      entry += 12;
    }
  return w.out;
}

Bytes arena_overlay_payload(std::string_view block_name, const std::vector<MaterialEntry>& materials,
                            const Bytes& colours, const Bytes& block, const OverlayNamed& named) {
  ByteWriter w;
  w.zeros(16);  // the four header words, filled below
  w.bytes(material_image(block_name, materials));
  const u32 colours_at = u32(w.size());
  w.bytes(colours);
  const u32 block_at = u32(w.size());
  w.bytes(block);
  const u32 sound = u32(w.size());
  w.bytes(overlay_named_section(named));
  // The first word is stored 4 too low, as the reader adds 4 to it; the other two are plain
  // offsets. The fourth word stays zero.
  w.patch_u32(0, sound - 4);
  w.patch_u32(4, colours_at);
  w.patch_u32(8, block_at);
  return w.out;
}

}  // namespace mkdata
