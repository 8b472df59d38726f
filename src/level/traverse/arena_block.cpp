/*
 * Turns the packed bytes of an arena block into an ArenaBlock whose arrays all lie in one heap
 * allocation. A first pass finds where each array starts and checks that it fits. The records are
 * then decoded one by one into native structs, and node, face and vertex indices are checked
 * against the counts. The output is filled in only after every check has passed. Freeing that
 * single allocation releases the whole block.
 */
#include "level/traverse/arena_block.h"

#include <cstring>
#include <string>
#include <vector>

#include "shell/bytes.h"
#include "shell/run/error_log.h"
#include "shell/memory/mem_heap.h"

namespace {

// Counts as stored in the block, and the byte offset in it where each array begins.
struct Layout {
  u32 names, nodes, faces, vertices, data_size;
  size_t names_at, nodes_at, faces_at, vertices_at, data_at;
};

// Locates the arrays; false when a count does not fit the bytes.
bool locate(std::span<const u8> block, Layout& l) {
  ByteReader r(block);
  // Each array is a u32 count followed by its records. The product is taken in 64 bits, so a huge
  // count cannot wrap round and pass the range check.
  auto array = [&](u32& count, size_t& at, u64 record) {
    count = r.u32_();
    at = r.pos;
    const u64 bytes = u64(count) * record;
    if (!r.ok || !range_ok(r.pos, bytes, block.size())) return false;
    r.skip(size_t(bytes));
    return true;
  };
  if (!array(l.names, l.names_at, ARENA_NAME_BYTES)) return false;
  // An odd number of names is followed by two bytes of padding before the node count.
  if (l.names & 1) r.skip(2);
  if (!array(l.nodes, l.nodes_at, ARENA_NODE_BYTES) || !array(l.faces, l.faces_at, ARENA_FACE_BYTES) ||
      !array(l.vertices, l.vertices_at, ARENA_VERTEX_BYTES) || !array(l.data_size, l.data_at, 1))
    return false;
  // Every count is an i32 of the records; the byte checks above keep them
  // far below that.
  return r.ok;
}

// The reads and the skip add up to 44 bytes. Nodes are read back to back, so a change here shifts
// every later one.
BspNode read_node(ByteReader& r) {
  BspNode n{};
  n.a = r.f32_finite(), n.b = r.f32_finite(), n.c = r.f32_finite(), n.d = r.f32_finite();
  n.back = r.i16_(), n.front = r.i16_();
  n.front_face_count = r.u16_(), n.front_face_first = r.i16_();
  n.back_face_count = r.u16_(), n.back_face_first = r.i16_();
  n.data_offset[0] = r.u32_(), n.data_offset[1] = r.u32_();
  r.skip(8);  // object-list slots, rebuilt every frame
  return n;
}

// With total 8, first 5 and count 3 pass, while first 6 gives 9 and fails. An empty range passes
// whatever its first is.
bool range_in(i32 first, u32 count, i32 total) { return count == 0 || (first >= 0 && i64(first) + count <= total); }

// A negative child means none. A data offset equal to data_size passes, so it may point just past
// the data.
bool node_sound(const BspNode& n, i32 nodes, i32 faces, u32 data_size) {
  return n.back < nodes && n.front < nodes && range_in(n.front_face_first, n.front_face_count, faces) &&
         range_in(n.back_face_first, n.back_face_count, faces) && n.data_offset[0] <= data_size &&
         n.data_offset[1] <= data_size;
}

// The children from the root form a tree: no node is reached twice.
bool is_tree(const BspNode* nodes, i32 count) {
  // Children index `seen` unchecked, so node_sound must have passed for every node first. Nodes
  // the root never reaches are accepted.
  if (count == 0) return true;
  std::vector<u8> seen(size_t(count), 0);
  std::vector<i32> pending{0};
  while (!pending.empty()) {
    const i32 i = pending.back();
    pending.pop_back();
    if (seen[size_t(i)]) return false;
    seen[size_t(i)] = 1;
    for (i32 child : {i32(nodes[i].back), i32(nodes[i].front)})
      if (child >= 0) pending.push_back(child);
  }
  return true;
}

template <class T>
size_t aligned(size_t at) {
  // Rounds up: 50 becomes 52 for an alignment of 4.
  return (at + alignof(T) - 1) / alignof(T) * alignof(T);
}

}  // namespace

Face read_face(ByteReader& r) {
  Face f{};
  for (u16& v : f.vertex) v = r.u16_();
  f.code = r.i16_();
  for (TexCoord& t : f.uv) t.u = r.f32_finite(), t.v = r.f32_finite();
  f.flags = r.u32_();
  return f;
}

// Overwrites `out` without freeing it, so a block it already holds must be released first.
void arena_block_parse(std::span<const u8> block, std::string_view name, ArenaBlock& out) {
  out = ArenaBlock{};
  Layout l{};
  if (!locate(block, l)) error_bad_data(name);
  const i32 nodes = i32(l.nodes), faces = i32(l.faces), vertices = i32(l.vertices), names = i32(l.names);

  // One allocation: nodes, faces, vertices, names, trailing data.
  const size_t node_at = 0;
  const size_t face_at = aligned<Face>(node_at + sizeof(BspNode) * l.nodes);
  const size_t vertex_at = aligned<Vec3>(face_at + sizeof(Face) * l.faces);
  const size_t names_at = vertex_at + sizeof(Vec3) * l.vertices;
  const size_t data_at = names_at + size_t(ARENA_NAME_BYTES) * l.names;
  const size_t total = data_at + l.data_size;
  u8* memory = static_cast<u8*>(MemAlloc(total ? total : 1, "arenablk"));
  auto* node = reinterpret_cast<BspNode*>(memory + node_at);
  auto* face = reinterpret_cast<Face*>(memory + face_at);
  auto* vertex = reinterpret_cast<Vec3*>(memory + vertex_at);
  // Frees the memory before reporting, since the code after each call counts on error_bad_data not
  // returning.
  auto fail = [&] {
    MemFree(memory);
    error_bad_data(name);
  };

  ByteReader r(block, l.nodes_at);
  for (i32 i = 0; i < nodes; ++i) {
    node[i] = read_node(r);
    if (!r.ok || !node_sound(node[i], nodes, faces, l.data_size)) fail();
  }
  if (!is_tree(node, nodes)) fail();
  r.seek(l.faces_at);
  for (i32 i = 0; i < faces; ++i) {
    face[i] = read_face(r);
    const Face& f = face[i];
    // Only the upper bound of code is tested, so a negative one gets through and users of a face
    // must allow for it.
    if (!r.ok || f.vertex[0] >= vertices || f.vertex[1] >= vertices || f.vertex[2] >= vertices || f.code >= names) fail();
  }
  r.seek(l.vertices_at);
  for (i32 i = 0; i < vertices; ++i) vertex[i] = {r.f32_finite(), r.f32_finite(), r.f32_finite()};
  if (!r.ok) fail();
  std::memcpy(memory + names_at, block.data() + l.names_at, size_t(ARENA_NAME_BYTES) * l.names);
  std::memcpy(memory + data_at, block.data() + l.data_at, l.data_size);

  out.node_count = nodes;
  out.face_count = faces;
  out.vertex_count = vertices;
  out.material_count = names;
  out.material_names = names ? memory + names_at : nullptr;
  out.nodes = node;
  out.faces = face;
  out.vertices = vertex;
  out.data = memory + data_at;
  out.data_size = l.data_size;
  out.memory = memory;
}

// Clearing the record drops the pointers into the freed memory and makes a second call harmless.
void arena_block_free(ArenaBlock& block) {
  if (block.memory) MemFree(block.memory);
  block = ArenaBlock{};
}
