/*
 * Finds palette indices for RGB colours with an octree whose nodes, all but the root, come from
 * one fixed pool. With the pool set up, a build empties it and sends each palette colour down
 * seven levels, taking a node wherever the path has none. A lookup descends by the same child test
 * but takes nothing. Every build resets the shared pool, so only the tree built last has valid
 * nodes.
 */
#include "render/colour_tree.h"

#include <cstring>

#include "shell/run/error_log.h"
#include "shell/memory/mem_pool.h"

ColourTreePool colour_tree_pool{};
ColourTree colour_tree{};

namespace {

// Child number of a colour at a node: bit 0 when the node's red is at most
// the colour's, bit 1 for green, bit 2 for blue.
int child_of(const ColourNode& node, u8 r, u8 g, u8 b) {
  // Equality goes to the upper half: at the root's centre of 128, the colour (200, 128, 10) gives
  // 1 + 2 + 0, child 3.
  return (node.r <= r ? 1 : 0) | (node.g <= g ? 2 : 0) | (node.b <= b ? 4 : 0);
}

void clear_node(ColourNode& node) {
  node = ColourNode{};
  node.index = -1;
}

// Order in which the children next to a missing one are tried.
constexpr int kNeighbours[7] = {1, 2, 4, 3, 5, 6, 7};

}  // namespace

void colour_tree_init() {
  colour_tree_forget();
  // Enough for any 256 colours: levels 1 and 2 need at most 8 + 64 nodes, levels 3 to 7 at most
  // 256 each, 1352 in all.
  colour_tree_pool.nodes = static_cast<ColourNode*>(pool_game_alloc(sizeof(ColourNode) * COLOUR_NODE_COUNT));
  colour_tree_reset();
}

void colour_tree_forget() { colour_tree_pool = ColourTreePool{}; }

void colour_tree_reset() {
  ColourNode* nodes = colour_tree_pool.nodes;
  colour_tree_pool.free_list = nodes;
  if (!nodes) return;
  for (int i = 0; i < COLOUR_NODE_COUNT; ++i) nodes[i].child[0] = i + 1 < COLOUR_NODE_COUNT ? &nodes[i + 1] : nullptr;
}

ColourNode* colour_node_take() {
  ColourNode* node = colour_tree_pool.free_list;
  if (!node) {
    error_log("No more colour nodes");
    return nullptr;
  }
  // The link must be read before the clear wipes it.
  colour_tree_pool.free_list = node->child[0];
  clear_node(*node);
  return node;
}

void colour_tree_release(ColourNode* node) {
  if (!node) return;
  for (ColourNode*& c : node->child) {
    colour_tree_release(c);
    c = nullptr;
  }
  node->child[0] = colour_tree_pool.free_list;
  colour_tree_pool.free_list = node;
}

void colour_tree_insert(ColourNode& start, u8 r, u8 g, u8 b, i32 index) {
  ColourNode* node = &start;
  while (node->depth < COLOUR_LEAF_DEPTH) {
    int c = child_of(*node, r, g, b);
    if (!node->child[c]) {
      ColourNode* made = colour_node_take();
      if (!made) return;
      int d = node->depth + 1;
      // The step halves per level from 64 to 1, so centres stay within 1 to 255. A leaf spans two
      // values per channel: 200 and 201 both end at 201.
      int h = 1 << (COLOUR_LEAF_DEPTH - d);
      made->depth = u8(d);
      made->r = u8(node->r + ((c & 1) ? h : -h));
      made->g = u8(node->g + ((c & 2) ? h : -h));
      made->b = u8(node->b + ((c & 4) ? h : -h));
      node->child[c] = made;
    }
    node = node->child[c];
  }
  // Of several colours in one leaf the last inserted wins.
  node->r = r;
  node->g = g;
  node->b = b;
  node->index = index;
}

void colour_tree_build(ColourTree& tree, std::span<const u8, 768> palette) {
  colour_tree_reset();
  clear_node(tree.root);
  tree.root.r = tree.root.g = tree.root.b = 128;
  for (int i = 0; i < 256; ++i) colour_tree_insert(tree.root, palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2], i);
  for (int i = 0; i < 256; ++i) {
    tree.palette[i * 4] = palette[i * 3];
    tree.palette[i * 4 + 1] = palette[i * 3 + 1];
    tree.palette[i * 4 + 2] = palette[i * 3 + 2];
    tree.palette[i * 4 + 3] = 0;
  }
}

i32 colour_tree_nearest(const ColourTree& tree, u8 r, u8 g, u8 b) {
  const ColourNode* node = &tree.root;
  while (node->depth < COLOUR_LEAF_DEPTH) {
    int c = child_of(*node, r, g, b);
    const ColourNode* next = node->child[c];
    // Flips bits of the wanted child, single channels first: if 3 is missing, it tries 2, 1, 7, 0,
    // 6, 5, 4.
    for (int i = 0; !next && i < 7; ++i) next = node->child[c ^ kNeighbours[i]];
    if (!next) {
      error_log("Illegal tree");
      return -1;
    }
    node = next;
  }
  return node->index;
}
