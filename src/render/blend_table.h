// Blend tables: 256-byte tables that map a drawn colour index to another
// index of the same palette (translucency, tints, shading), built with the
// colour tree.
#pragma once

#include <span>

#include "render/colour_tree.h"
#include "shell/types.h"

// The block of tables in use: table k lies at BlendTables + k * 256. The
// level parts set the block (and its count) up and decide who fills which
// table.
extern u8* BlendTables;
extern i32 BlendTableCount;

// Table k of the block, or null when the block has no table k.
const u8* blend_table(i32 k);

// table[i] = the tree's index for the mix of (r, g, b) at weight w (0..256)
// with palette colour i of the tree at weight 256 - w, per channel
// (c * w + p * (256 - w)) >> 8. A weight outside 0..256 is held to it.
void blend_table_build(const ColourTree& tree, u8 r, u8 g, u8 b, i32 w, std::span<u8, 256> table);
