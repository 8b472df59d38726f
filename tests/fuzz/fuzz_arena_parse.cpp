// An arena's geometry block, parsed alone: the block read into its node,
// face and vertex arrays, and every face's corners and every node's faces
// and children looked up, with no level loaded (fuzz_arena draws and walks
// the block in a level; this one runs thousands of inputs a second).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "level/traverse/arena_block.h"
#include "render/scene_walk.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<u8> bytes(data, data + size);
  ArenaBlock block{};
  f32 sum = 0;
  const bool whole = fuzz::survive([&] {
    arena_block_parse(bytes, "FUZZ", block);
    for (i32 i = 0; i < block.face_count; ++i)
      for (u16 v : block.faces[i].vertex) sum += block.vertices[v].x;
    for (i32 i = 0; i < block.node_count; ++i) {
      const BspNode& n = block.nodes[i];
      for (i32 f = 0; f < n.front_face_count; ++f) sum += f32(block.faces[n.front_face_first + f].code);
      for (i32 f = 0; f < n.back_face_count; ++f) sum += f32(block.faces[n.back_face_first + f].code);
      if (n.front >= 0) sum += block.nodes[n.front].d;
      if (n.back >= 0) sum += block.nodes[n.back].d;
    }
    for (i32 i = 0; i < block.material_count; ++i) sum += block.material_names[10 * i];
  });
  fuzz::tell("arena block: %s, %d faces, sum %g", whole ? "read" : "fatal", block.face_count, double(sum));
  arena_block_free(block);
  fuzz::after_input();
  return 0;
}
