// The arena geometry block: read into our own records with every count,
// index and offset checked against the block.
#include "level/traverse/arena_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "mkdata/arena_writer.h"
#include "shell/memory/mem_heap.h"

namespace {

// Turns a small valid arena into bytes with mkdata::arena_block_bytes, then checks what
// arena_block_parse makes of them. The good cases compare the records in block_ with the values
// small_arena put in. The refusal cases start from the same arena and spoil one thing, so the exit
// can be put down to that change alone. Those parses run in the child process of EXPECT_EXIT, and
// the fixture's own block_ stays empty. The exit code is masked because a process status keeps
// only its low 8 bits: 999 becomes 231.
constexpr int EXIT_BAD_DATA = 999 & 0xFF;

// A root splitting at z = 0 with a leaf on each side, two faces, four
// vertices and eight bytes of trailing data.
mkdata::ArenaGeometry small_arena() {
  mkdata::ArenaGeometry g;
  g.material_names = {"WALL", "FLOOR_0001"};
  mkdata::BlockNode root;
  root.c = 1.0f, root.d = -0.5f, root.front = 1, root.back = 2;
  // The second offset equals the size of the data, 8, which is still accepted; the broken case
  // uses 9.
  root.data_offset[0] = 4, root.data_offset[1] = 8;
  mkdata::BlockNode front;
  front.a = 1.0f, front.front_count = 1, front.front_first = 0;
  mkdata::BlockNode back;
  back.b = -1.0f, back.back_count = 1, back.back_first = 1;
  g.nodes = {root, front, back};
  mkdata::BlockFace f0;
  f0.vertex[0] = 0, f0.vertex[1] = 1, f0.vertex[2] = 2, f0.code = 1, f0.flags = 0x03800010;
  for (int i = 0; i < 6; ++i) f0.uv[i] = 8.0f * f32(i);
  mkdata::BlockFace f1;
  f1.vertex[0] = 3, f1.vertex[1] = 2, f1.vertex[2] = 1, f1.code = -1028;
  g.faces = {f0, f1};
  g.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5f, -2, 3}};
  g.data = {1, 2, 3, 4, 5, 6, 7, 8};
  return g;
}

class ArenaBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
  }
  void TearDown() override {
    // Comes before the heap is forgotten, while the block's memory is still known to it. Death
    // tests leave block_ zeroed here, so arena_block_free has to accept an empty block.
    arena_block_free(block_);
    mem_heap_forget();
  }
  void parse(const mkdata::ArenaGeometry& g) {
    const mkdata::Bytes bytes = mkdata::arena_block_bytes(g);
    arena_block_parse(bytes, "TESTAREN", block_);
  }
  ArenaBlock block_{};
};

TEST_F(ArenaBlockTest, ReadsEveryRecordIntoItsOwnMemory) {
  mkdata::Bytes bytes = mkdata::arena_block_bytes(small_arena());
  arena_block_parse(bytes, "TESTAREN", block_);
  std::fill(bytes.begin(), bytes.end(), 0xCD);  // the records do not point into the bytes

  EXPECT_EQ(block_.node_count, 3);
  EXPECT_EQ(block_.face_count, 2);
  EXPECT_EQ(block_.vertex_count, 4);
  ASSERT_EQ(block_.material_count, 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block_.material_names), 4), "WALL");
  // This name fills all 10 bytes and leaves no room for a terminator, so names have to be read by
  // length.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block_.material_names) + 10, 10), "FLOOR_0001");

  const BspNode& root = block_.nodes[0];
  EXPECT_EQ(root.c, 1.0f);
  EXPECT_EQ(root.d, -0.5f);
  EXPECT_EQ(root.front, 1);
  EXPECT_EQ(root.back, 2);
  EXPECT_EQ(root.data_offset[0], 4u);
  EXPECT_EQ(root.data_offset[1], 8u);
  EXPECT_EQ(root.front_objects, nullptr);
  EXPECT_EQ(block_.nodes[2].back_face_count, 1);
  EXPECT_EQ(block_.nodes[2].back_face_first, 1);
  // small_arena never sets this child; -1 means there is none on that side.
  EXPECT_EQ(block_.nodes[1].front, -1);

  const Face& f = block_.faces[0];
  EXPECT_EQ(f.vertex[1], 1);
  EXPECT_EQ(f.code, 1);
  // The six values are u, v pairs: uv[2] takes the fifth and sixth, 8 * 4 and 8 * 5.
  EXPECT_EQ(f.uv[2].u, 32.0f);
  EXPECT_EQ(f.uv[2].v, 40.0f);
  EXPECT_EQ(f.flags, 0x03800010u);
  EXPECT_EQ(face_group(f), 3u);
  EXPECT_EQ(block_.faces[1].code, -1028);
  EXPECT_EQ(block_.vertices[3].x, 0.5f);
  EXPECT_EQ(block_.vertices[3].y, -2.0f);
  EXPECT_EQ(block_.vertices[3].z, 3.0f);
  ASSERT_EQ(block_.data_size, 8u);
  EXPECT_EQ(block_.data[7], 8);
}

// Names are 10 bytes each, with 2 bytes of padding after an odd count; an
// empty tree still locates the faces, vertices and data behind it.
TEST_F(ArenaBlockTest, FindsTheArraysBehindAnyNumberOfNames) {
  // One name takes 10 + 2 bytes, two take 20 and three take 30 + 2, so both paddings are met.
  for (int names = 0; names <= 3; ++names) {
    SCOPED_TRACE(names);
    mkdata::ArenaGeometry g = small_arena();
    g.material_names.assign(size_t(names), "M");
    g.nodes.clear();
    // Code 1 needs at least two names, as code 2 is refused with two; a negative code passes with
    // none.
    g.faces[0].code = -1;
    parse(g);
    EXPECT_EQ(block_.material_count, names);
    EXPECT_EQ(block_.material_names == nullptr, names == 0);
    EXPECT_EQ(block_.node_count, 0);
    EXPECT_EQ(block_.face_count, 2);
    EXPECT_EQ(block_.faces[1].vertex[0], 3);
    EXPECT_EQ(block_.vertices[3].z, 3.0f);
    EXPECT_EQ(block_.data[0], 1);
    // The next round parses into the same block_, so its arrays are given back first.
    arena_block_free(block_);
  }
}

// One way to spoil small_arena. The text in what becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct BrokenBlock {
  const char* what;
  std::function<void(mkdata::ArenaGeometry&)> change;
};

class BrokenArenaBlock : public ArenaBlockTest, public ::testing::WithParamInterface<BrokenBlock> {};

TEST_P(BrokenArenaBlock, IsRefusedAsBadData) {
  mkdata::ArenaGeometry g = small_arena();
  GetParam().change(g);
  EXPECT_EXIT(parse(g), ::testing::ExitedWithCode(EXIT_BAD_DATA), "Error in data in TESTAREN");
}

// Most indices sit just past the limit: node 3 of nodes 0-2, vertex 4 of 0-3, data offset 9 of 8
// bytes. The face range 0 + 3 overruns two faces. The cycle leads node 2 back to the root, and the
// shared child gives both sides of the root node 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenArenaBlock,
    ::testing::Values(
        BrokenBlock{"child_beyond_the_nodes", [](auto& g) { g.nodes[1].front = 3; }},
        BrokenBlock{"children_in_a_cycle", [](auto& g) { g.nodes[2].back = 0; }},
        BrokenBlock{"node_its_own_child", [](auto& g) { g.nodes[1].back = 1; }},
        BrokenBlock{"child_shared_by_two_sides", [](auto& g) { g.nodes[0].back = 1; }},
        BrokenBlock{"face_range_past_the_faces", [](auto& g) { g.nodes[1].front_count = 3; }},
        BrokenBlock{"face_range_starting_below_zero", [](auto& g) { g.nodes[2].back_first = -1; }},
        BrokenBlock{"data_offset_past_the_data", [](auto& g) { g.nodes[0].data_offset[1] = 9; }},
        BrokenBlock{"vertex_index_past_the_vertices", [](auto& g) { g.faces[1].vertex[2] = 4; }},
        BrokenBlock{"material_code_past_the_names", [](auto& g) { g.faces[0].code = 2; }},
        BrokenBlock{"plane_not_a_number", [](auto& g) { g.nodes[2].d = NAN; }},
        BrokenBlock{"plane_infinite", [](auto& g) { g.nodes[0].c = -INFINITY; }},
        BrokenBlock{"texture_coordinate_not_a_number", [](auto& g) { g.faces[1].uv[5] = NAN; }},
        BrokenBlock{"vertex_infinite", [](auto& g) { g.vertices[3][1] = INFINITY; }}),
    [](const auto& info) { return std::string(info.param.what); });

// A block cut short anywhere in its arrays or their counts.
TEST_F(ArenaBlockTest, TruncatedBlockIsRefusedAsBadData) {
  // The sections start at bytes 0, 4, 24, 28, 160, 164, 236, 240, 288 and 292, 300 in all. Each
  // cut falls in a different one: 14 is within the names, 236 just before the vertex count, and
  // the last loses one byte of data.
  const mkdata::Bytes bytes = mkdata::arena_block_bytes(small_arena());
  // Sections: names count 4, names 20, nodes count 4, nodes 132, faces
  // count 4, faces 72, vertices count 4, vertices 48, size 4, data 8.
  for (size_t cut : {size_t(2), size_t(14), size_t(26), size_t(100), size_t(162), size_t(200), size_t(236),
                     size_t(270), size_t(290), bytes.size() - 1}) {
    SCOPED_TRACE(cut);
    // Only the length shrinks; the remaining bytes still lie behind the span, so reading too far
    // would find plausible values instead of crashing.
    const std::span<const u8> part(bytes.data(), cut);
    EXPECT_EXIT(arena_block_parse(part, "TESTAREN", block_), ::testing::ExitedWithCode(EXIT_BAD_DATA),
                "Error in data in TESTAREN");
  }
}

TEST_F(ArenaBlockTest, CountLargerThanTheBlockIsRefused) {
  mkdata::Bytes bytes = mkdata::arena_block_bytes(small_arena());
  // Byte 24 follows the 4-byte name count and 20 bytes of names. The count becomes 0x7FFFFFFF,
  // which times 44 bytes a node wraps to -44 in 32 bits, so a size check must not multiply that
  // narrowly.
  bytes[24] = 0xFF, bytes[25] = 0xFF, bytes[26] = 0xFF, bytes[27] = 0x7F;  // the node count
  EXPECT_EXIT(arena_block_parse(bytes, "TESTAREN", block_), ::testing::ExitedWithCode(EXIT_BAD_DATA),
              "Error in data in TESTAREN");
}

}  // namespace
