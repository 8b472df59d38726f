// The geometry block of an arena: the one self-contained record in which an
// arena's static geometry travels, inside the overlay entry of a main arena
// or bare in the level's geometry bank for a link arena.
//
// Layout (little-endian; offsets count from the first byte of the trailing
// data):
//   u32 nA, nA x 10-byte material names, 2 padding bytes when nA is odd;
//   u32 nB, nB x 44-byte nodes: f32 a, b, c, d; i16 back, i16 front;
//     u16 front face count, i16 first; u16 back face count, i16 first;
//     u32 two offsets into the trailing data; 8 bytes of object-list slots;
//   u32 nC, nC x 36-byte faces: u16 a, b, c; i16 material code;
//     f32 u, v three times; u32 flags;
//   u32 nD, nD x 12-byte vertices: f32 x, y, z;
//   u32 size, size bytes of trailing data.
#pragma once

#include <span>
#include <string_view>

#include "render/scene_walk.h"
#include "shell/vec_maths.h"

constexpr int ARENA_NAME_BYTES = 10;  // a material name of the block
constexpr int ARENA_NODE_BYTES = 44;
constexpr int ARENA_FACE_BYTES = 36;
constexpr int ARENA_VERTEX_BYTES = 12;

// The block read into our own records. The names and the trailing data are
// copied too, so the record does not depend on the bytes it was read from.
struct ArenaBlock {
  i32 node_count;
  i32 face_count;
  i32 vertex_count;
  i32 material_count;
  const u8* material_names;  // material_count x 10 bytes; null when there are none
  BspNode* nodes;
  Face* faces;
  Vec3* vertices;
  const u8* data;  // trailing data
  u32 data_size;
  void* memory;  // the one block all of the above live in (MemAlloc)
};

struct ByteReader;

// One 36-byte face record (u16 a, b, c; i16 material code; f32 u, v three
// times; u32 flags), as arena blocks and model data store it. A texture
// coordinate that is no number fails the reader.
Face read_face(ByteReader& r);

// Reads a block. Every count must fit the bytes, every child index, face
// range, data offset, vertex index and material code must point inside the
// block, and the children must form a tree (no node reached twice from the
// root, so no cycle), and every plane, texture coordinate and vertex must
// be numbers: anything else stops the program with "Error in data in
// <name>". A block whose arrays stop short is broken the same way.
void arena_block_parse(std::span<const u8> block, std::string_view name, ArenaBlock& out);
// Frees the records of a parsed block and clears it.
void arena_block_free(ArenaBlock& block);
