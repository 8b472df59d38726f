// Chunk atlases: the images of a chunk image set (a Material whose pixels
// hold n images of its width and height one after another, n in the top 16
// bits of its flags, 1 when they give none) packed into one texture, so that every flying chunk is
// a textured quad. The level's fixed sets get theirs at level start, an
// alien's set on first use; each set's atlas is made once.
#pragma once

#include <string_view>

#include "render/material.h"
#include "shell/types.h"

constexpr int CHUNK_LEVEL_ATLASES = 8;
constexpr int CHUNK_ALIEN_ATLASES_MAX = 16;

struct ChunkUv {
  f32 u, v;  // texel position of an image's top-left corner in the atlas
};

struct ChunkAtlas {
  const Material* set;  // the image set it was made from; null: none
  Material atlas;       // masked; pixels from MemAlloc ("CHUNK blit")
  ChunkUv* uv;          // one pair per image, in the same block
  i32 count;
  i32 columns, rows;
};

struct ChunkAtlasState {
  ChunkAtlas level[CHUNK_LEVEL_ATLASES];
  ChunkAtlas aliens[CHUNK_ALIEN_ATLASES_MAX];
  i32 alien_count;
};

extern ChunkAtlasState chunk_atlases;

// Packs the set into `out`, made ready for its texture; null (and `out`
// empty) when the set holds no image or the memory is not there.
ChunkAtlas* build_chunk_atlas(const Material& set, ChunkAtlas& out);
void build_level_chunk_atlases();
// The atlas of the main-list set of that name, made when it has none yet;
// null when there is no such set or no room.
ChunkAtlas* build_alien_chunk_atlas(std::string_view set_name);
void free_chunk_atlas(ChunkAtlas& atlas);
// Every atlas, the level's and the aliens'.
void chunk_atlases_free();
// The atlas made from that set, or null.
ChunkAtlas* chunk_atlas_of(const Material* set);
