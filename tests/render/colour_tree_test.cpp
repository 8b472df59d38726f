#include "render/colour_tree.h"

#include <gtest/gtest.h>

#include <array>

#include "render/blend_table.h"
#include "scratch_dir.h"
#include "view_fixture.h"

namespace {

using Palette = std::array<u8, 768>;

class ColourTreeTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    colour_tree_init();
  }
  void TearDown() override {
    colour_tree_forget();
    ViewTest::TearDown();
  }
  static void set(Palette& p, int i, u8 r, u8 g, u8 b) {
    p[i * 3] = r;
    p[i * 3 + 1] = g;
    p[i * 3 + 2] = b;
  }
  // Colours spread over the whole cube, all different.
  static Palette spread() {
    Palette p{};
    for (int i = 0; i < 256; ++i) set(p, i, u8(i), u8(255 - i), u8((i * 97) & 255));
    return p;
  }
};

// A leaf holds a 2x2x2 cell of the colour cube: colours that agree in their
// top seven bits per channel meet in one leaf, where the last inserted wins.
int last_index_in_leaf(const Palette& p, int i) {
  int found = i;
  for (int j = 0; j < 256; ++j)
    if ((p[j * 3] >> 1) == (p[i * 3] >> 1) && (p[j * 3 + 1] >> 1) == (p[i * 3 + 1] >> 1) &&
        (p[j * 3 + 2] >> 1) == (p[i * 3 + 2] >> 1))
      found = j;
  return found;
}

TEST_F(ColourTreeTest, ExactPaletteColoursFindTheirOwnLeaf) {
  Palette p = spread();
  set(p, 10, 100, 100, 100);
  set(p, 11, 101, 100, 100);  // same leaf as 10: 11 wins
  set(p, 12, 102, 100, 100);  // the next leaf
  colour_tree_build(colour_tree, p);
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(colour_tree_nearest(colour_tree, p[i * 3], p[i * 3 + 1], p[i * 3 + 2]), last_index_in_leaf(p, i)) << i;
  EXPECT_EQ(colour_tree_nearest(colour_tree, 100, 100, 100), 11);
  EXPECT_EQ(colour_tree_nearest(colour_tree, 102, 100, 100), 12);
  EXPECT_EQ(colour_tree.palette[10 * 4], 100);
  EXPECT_EQ(colour_tree.palette[11 * 4], 101);
  EXPECT_EQ(colour_tree.palette[11 * 4 + 3], 0);
}

TEST_F(ColourTreeTest, MissingChildrenAreSearchedInTheirFixedOrder) {
  // A palette of black and white only (every other entry repeats them):
  // the descent takes the first present neighbour at the root, c ^ 1 first.
  Palette p{};
  for (int i = 0; i < 256; ++i) set(p, i, i % 2 ? 255 : 0, i % 2 ? 255 : 0, i % 2 ? 255 : 0);
  colour_tree_build(colour_tree, p);
  struct Case {
    u8 r, g, b;
    int index;
  };
  const Case cases[] = {
      {0, 0, 0, 254},        // child 0 itself
      {255, 255, 255, 255},  // child 7 itself
      {200, 0, 0, 254},      // child 1 absent: 1 ^ 1 = 0
      {0, 200, 0, 254},      // child 2: 2 ^ 1 = 3 absent, 2 ^ 2 = 0
      {200, 200, 0, 255},    // child 3: 2 and 1 absent, 3 ^ 4 = 7 is tried before 3 ^ 3 = 0
      {0, 200, 200, 255},    // child 6: 6 ^ 1 = 7 present
      {0, 0, 200, 254},      // child 4: 4 ^ 1 = 5, 4 ^ 2 = 6 absent, 4 ^ 4 = 0
  };
  for (const Case& c : cases) EXPECT_EQ(colour_tree_nearest(colour_tree, c.r, c.g, c.b), c.index) << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

TEST_F(ColourTreeTest, TheWorstPaletteFillsThePoolExactlyAndRebuildsReuseIt) {
  // Every colour in its own cell from depth 3 down, and all 8 and 64 cells
  // of depths 1 and 2 used: 8 + 64 + 5 x 256 = 1352 nodes.
  Palette p{};
  for (int i = 0; i < 256; ++i)
    set(p, i, u8(((i & 3) << 6) | (((i >> 6) & 1) << 5)), u8((((i >> 2) & 3) << 6) | (((i >> 7) & 1) << 5)),
        u8(((i >> 4) & 3) << 6));
  ScratchDir dir;
  for (int round = 0; round < 2; ++round) {
    colour_tree_build(colour_tree, p);
    EXPECT_EQ(colour_tree_pool.free_list, nullptr);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(colour_tree_nearest(colour_tree, p[i * 3], p[i * 3 + 1], p[i * 3 + 2]), i);
  }
  EXPECT_EQ(dir.log(), "");
}

TEST_F(ColourTreeTest, ExhaustionAndBrokenTreesAreLogged) {
  ScratchDir dir;
  for (int i = 0; i < COLOUR_NODE_COUNT; ++i) ASSERT_NE(colour_node_take(), nullptr);
  EXPECT_EQ(colour_node_take(), nullptr);
  EXPECT_NE(dir.log().find("No more colour nodes"), std::string::npos);

  // With no node left the colours stay out of the tree, whose root then has
  // no child: a lookup fails.
  ColourTree tree{};
  tree.root.r = tree.root.g = tree.root.b = 128;
  tree.root.index = -1;
  colour_tree_insert(tree.root, 1, 2, 3, 5);
  EXPECT_EQ(colour_tree_nearest(tree, 1, 2, 3), -1);
  EXPECT_NE(dir.log().find("Illegal tree"), std::string::npos);

  // Released nodes come back to the pool.
  colour_tree_reset();
  ColourNode* a = colour_node_take();
  colour_tree_insert(*a, 1, 2, 3, 5);
  colour_tree_release(a);
  int free_nodes = 0;
  for (ColourNode* n = colour_tree_pool.free_list; n; n = n->child[0]) ++free_nodes;
  EXPECT_EQ(free_nodes, COLOUR_NODE_COUNT);
}

TEST_F(ColourTreeTest, BlendTables) {
  Palette p = spread();
  colour_tree_build(colour_tree, p);
  std::array<u8, 256> table{};

  // Weight 0 keeps each colour: the identity, up to colours sharing a leaf.
  blend_table_build(colour_tree, 255, 0, 0, 0, table);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], last_index_in_leaf(p, i)) << i;

  // Weight 256 (and anything above it) gives every entry the colour's index.
  set(p, 77, 255, 0, 0);
  colour_tree_build(colour_tree, p);
  for (int w : {256, 1000}) {
    blend_table_build(colour_tree, 255, 0, 0, w, table);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(table[i], 77) << w << " " << i;
  }

  // Half way: (c * 128 + p * 128) >> 8 per channel, then the tree.
  blend_table_build(colour_tree, 255, 0, 0, 128, table);
  for (int i : {0, 100, 200})
    EXPECT_EQ(table[i], colour_tree_nearest(colour_tree, u8((255 * 128 + p[i * 3] * 128) >> 8),
                                            u8((p[i * 3 + 1] * 128) >> 8), u8((p[i * 3 + 2] * 128) >> 8)));

  // A tree without nodes stores its failed lookups as colour 255.
  ScratchDir dir;
  ColourTree empty{};
  blend_table_build(empty, 1, 2, 3, 0, table);
  EXPECT_EQ(table[0], 255);
  EXPECT_EQ(table[255], 255);
}

TEST_F(ColourTreeTest, BlendTableLookupIsBoundedByTheBlock) {
  std::array<u8, 512> block{};
  BlendTables = block.data();
  BlendTableCount = 2;
  EXPECT_EQ(blend_table(1), block.data() + 256);
  EXPECT_EQ(blend_table(2), nullptr);
  EXPECT_EQ(blend_table(-1), nullptr);
  BlendTables = nullptr;
  BlendTableCount = 0;
  EXPECT_EQ(blend_table(0), nullptr);
}

}  // namespace
