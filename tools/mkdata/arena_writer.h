// Writers of arena geometry: the geometry block and the overlay entry of a
// main arena that carries it (the blocks of link arenas go into the level's
// sound bank, mkdata/sound_writer.h).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "mkdata/material_writer.h"
#include "mkdata/writers.h"

namespace mkdata {

struct BlockNode {
  f32 a = 0, b = 0, c = 0, d = 0;
  i16 back = -1, front = -1;
  u16 front_count = 0;
  i16 front_first = 0;
  u16 back_count = 0;
  i16 back_first = 0;
  u32 data_offset[2] = {0, 0};
};

struct BlockFace {
  u16 vertex[3] = {0, 0, 0};
  i16 code = 0;
  f32 uv[6] = {};
  u32 flags = 0;
};

// One 36-byte face record, as arena blocks and model data store it.
void put_block_face(ByteWriter& w, const BlockFace& f);

// An arena's geometry as the block stores it.
struct ArenaGeometry {
  std::vector<std::string> material_names;  // up to 10 characters each
  std::vector<BlockNode> nodes;
  std::vector<BlockFace> faces;
  std::vector<std::array<f32, 3>> vertices;
  Bytes data;  // trailing data
};

// The geometry block: the four arrays, each after its u32 count (two
// padding bytes after an odd number of names), then the trailing data
// after its size.
Bytes arena_block_bytes(const ArenaGeometry& g);

// The named entries of an overlay entry: animation records, and the model
// data of alien types that the command file leaves without a model.
struct OverlayNamed {
  std::vector<NamedItem> anims;
  std::vector<NamedItem> models;
};

// The section that ends an overlay entry: u32 a, u32 b, u32 sound count (no
// sounds), then a + b entries of an 8-byte name and a u32 offset counted
// from the section's start (the animations first, then the models), then
// their data.
Bytes overlay_named_section(const OverlayNamed& named);

// The payload of a main arena's overlay entry: the four header words (the
// section at the first word + 4, the arena colours, the block), the
// material block, the colour triples, the geometry block and the section
// with its named entries.
Bytes arena_overlay_payload(std::string_view block_name, const std::vector<MaterialEntry>& materials,
                            const Bytes& colours, const Bytes& block, const OverlayNamed& named = {});

}  // namespace mkdata
