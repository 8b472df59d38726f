// Writers of arena geometry: the geometry block, the overlay entry of a
// main arena that carries it, and the level's geometry bank of link arenas.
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

// The payload of a main arena's overlay entry: the four header words (the
// sound section at the first word + 4, the arena colours, the block), the
// material block, the colour triples, the geometry block and an empty sound
// section.
Bytes arena_overlay_payload(std::string_view block_name, const std::vector<MaterialEntry>& materials,
                            const Bytes& colours, const Bytes& block);

// An entry of a sound bank: a sound or other named data.
struct BankEntry {
  std::string name;  // up to 12 characters
  u16 flags = 0;     // bit 15: data that is not a sound
  u16 volume = 0;
  Bytes bytes;
};
constexpr u16 BANK_NOT_A_SOUND = 0x8000;

// A sound bank file (the level's geometry and stream bank): u32 payload
// size, 16-byte base name, u32 count, 24-byte entries (12-byte name, u16
// flags, u16 volume, u32 file offset of a u32 that precedes the data, u32
// size), then per entry that u32 (the size) and the data.
Bytes sound_bank_file(std::string_view base_name, const std::vector<BankEntry>& entries);

}  // namespace mkdata
