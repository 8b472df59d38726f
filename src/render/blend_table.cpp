/*
 * Looks up and builds 256-byte colour mixing tables; blend_table's null result must be checked
 * before use.
 */
#include "render/blend_table.h"

#include <algorithm>

u8* BlendTables = nullptr;
i32 BlendTableCount = 0;

const u8* blend_table(i32 k) {
  if (!BlendTables || k < 0 || k >= BlendTableCount) return nullptr;
  return BlendTables + size_t(k) * 256;
}

void blend_table_build(const ColourTree& tree, u8 r, u8 g, u8 b, i32 w, std::span<u8, 256> table) {
  w = std::clamp(w, 0, 256);
  // The weights sum to 256, so a mix stays within a byte: 200 over 100 at w 128 gives 150.
  const int rest = 256 - w;
  for (int i = 0; i < 256; ++i) {
    const u8* p = &tree.palette[i * 4];
    u8 mr = u8((r * w + p[0] * rest) >> 8);
    u8 mg = u8((g * w + p[1] * rest) >> 8);
    u8 mb = u8((b * w + p[2] * rest) >> 8);
    // A failed lookup (-1) is stored as colour 255.
    table[i] = u8(colour_tree_nearest(tree, mr, mg, mb));
  }
}
