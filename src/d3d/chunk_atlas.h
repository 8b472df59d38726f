// Chunk atlases: the images of a chunk image set (a Material whose pixels
// hold n images of its width and height one after another, n in the top 16
// bits of its flags, 1 when they give none) packed into one texture, so that every flying chunk is
// a textured quad. The level's fixed sets get theirs at level start, an
// alien's set on first use; each set's atlas is made once. An alien's set
// may be a material of the overlay entry: its atlas goes with the entry.
#pragma once

#include <span>
#include <string_view>

#include "render/material.h"
#include "shell/types.h"

constexpr int CHUNK_LEVEL_ATLASES = 8;

struct ChunkUv {
  f32 u, v;  // texel position of an image's top-left corner in the atlas
};

struct ChunkAtlas {
  const Material* set;  // the image set it was made from; null: none
  Material atlas;       // masked; pixels from MemAlloc ("CHUNK blit")
  ChunkUv* uv;          // one pair per image, in the same block
  i32 count;
  i32 columns, rows;
  ChunkAtlas* next;     // the next alien set's atlas
};

struct ChunkAtlasState {
  ChunkAtlas level[CHUNK_LEVEL_ATLASES];
  // The atlases of the aliens' sets, as many as they use, newest first;
  // each record from MemAlloc ("CHUNK atlas").
  ChunkAtlas* aliens;
};

extern ChunkAtlasState chunk_atlases;

// Packs the set into `out`, made ready for its texture; null (and `out`
// empty) when the set holds no image or the memory is not there.
ChunkAtlas* build_chunk_atlas(const Material& set, ChunkAtlas& out);
void build_level_chunk_atlases();
// The atlas of the set of that name (in the level's materials or the
// overlay entry's, as find_material looks), made when it has none yet;
// null when there is no such set, it holds no image, or the memory is not
// there.
ChunkAtlas* build_alien_chunk_atlas(std::string_view set_name);
void free_chunk_atlas(ChunkAtlas& atlas);
// The atlases of the aliens' sets among these materials (the overlay
// entry's, which go with it).
void chunk_atlases_release(std::span<const Material> sets);
// Every atlas, the level's and the aliens'.
void chunk_atlases_free();
// The atlas made from that set, or null.
ChunkAtlas* chunk_atlas_of(const Material* set);
