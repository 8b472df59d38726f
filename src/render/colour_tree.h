// The colour tree: an octree over a palette that finds a palette index for
// any RGB colour by a greedy descent, with its fixed pool of nodes.
#pragma once

#include <array>
#include <span>

#include "shell/types.h"

constexpr int COLOUR_NODE_COUNT = 1352;
constexpr int COLOUR_LEAF_DEPTH = 7;

struct ColourNode {
  u8 r, g, b;  // centre of the node's cube
  u8 depth;    // 0 at the root, 7 at a leaf
  i32 index;   // palette index of a leaf; -1 for inner nodes and unset leaves
  ColourNode* child[8];  // child[0] is the free-list link while the node is free
};

struct ColourTree {
  ColourNode root;
  std::array<u8, 1024> palette;  // the palette the tree was built from: r, g, b, spare
};

struct ColourTreePool {
  ColourNode* nodes;  // COLOUR_NODE_COUNT nodes of game memory, or null
  ColourNode* free_list;
};

extern ColourTreePool colour_tree_pool;
// The tree of the palette on screen; levels rebuild it whenever they install
// new colours, before they build their blend tables.
extern ColourTree colour_tree;

// Forgets an earlier pool, takes a new one from game memory and threads its
// free list. Once at start-up.
void colour_tree_init();
// Forgets the pool (its memory belongs to the game pool). At shut-down.
void colour_tree_forget();
// Puts every node back on the free list, in pool order.
void colour_tree_reset();
// Resets the pool and builds the tree of a 256-colour palette (RGB triples):
// colours 0 to 255 are inserted in order.
void colour_tree_build(ColourTree& tree, std::span<const u8, 768> palette);
void colour_tree_insert(ColourNode& node, u8 r, u8 g, u8 b, i32 index);
// A cleared node from the free list, or null (logged) when none is left.
ColourNode* colour_node_take();
// Gives the node's children and then the node back to the free list.
void colour_tree_release(ColourNode* node);
// The palette index the greedy descent reaches for (r, g, b); -1 (logged)
// when the tree has a node without children.
i32 colour_tree_nearest(const ColourTree& tree, u8 r, u8 g, u8 b);
