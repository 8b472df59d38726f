// The overlay entry of a main arena: the bytes streamed into the overlay
// area when the arena is loaded (render/overlay.h), carrying its materials,
// its own colours, its geometry block and its sounds.
//
// Payload (little-endian; offsets from the payload's start):
//   0   u32 L: the sound section begins at L + 4;
//   4   u32 offset of the arena's own colours (N RGB triples, N the level
//       data's arena colour count), installed from palette entry 64;
//   8   u32 offset of the arena's geometry block (level/arena_block.h);
//   12  u32, not read;
//   16  the material block, laid out as a material file image.
// Sound section: u32 a, u32 b, u32 n; (a + b) named entries of 12 bytes
// (8-byte name, u32 offset: a animation records, then b models); n sound
// records of 24 bytes as in a sound list, their offsets counting from the
// section's start.
#pragma once

#include <span>
#include <string_view>

#include "shell/types.h"

struct Arena;

constexpr u32 OVERLAY_NAMED_BYTES = 12;

struct ArenaOverlayEntry {
  std::span<u8> materials;           // from payload offset 16 to the end
  const u8* colours;                 // N triples; none when N is 0
  std::span<const u8> block;         // from the block's offset to the end
  std::span<const u8> sound_section;  // from L + 4 to the end
  u32 named_count;                   // a + b
  u32 sound_count;                   // n
  std::span<const u8> sound_records;  // n x 24 bytes
};

// Finds the parts of an entry. Every offset and count must fit the payload
// (and the colours N triples); otherwise the program stops with "Error in
// data in <name>".
void arena_overlay_entry(std::span<u8> payload, i32 colour_count, std::string_view name, ArenaOverlayEntry& out);

// Loads the entry's sounds into the overlay sound handles; an entry of more
// sounds than there are handles loads none ("Too many overlay sounds").
// Returns whether they were loaded.
bool arena_overlay_sounds_load(const ArenaOverlayEntry& entry);
// Stops and unloads the overlay sounds and clears their handles.
void arena_overlay_sounds_free();

// After an overlay entry has come in: the overlay arena's geometry is read
// from it (once), its face groups set to their start state and its bounds
// computed; the current and neighbour arenas' materials are looked up again;
// the overlay arena's own colours are installed; the aliens of the current
// and neighbour arenas get their types back.
void arena_overlay_parse();
// The bounds of the arena's vertices, once (while they are empty); the
// arena's script actor stands at their centre.
void arena_compute_bounds(Arena& arena);
// Looks the arena's material names up again (the level's list, then the
// overlay list) into its table, in place, and lists its delta animations
// anew. An arena without geometry has no names to look up.
void arena_resolve_materials(Arena& arena);
// The same for every arena whose materials have been looked up: after the
// overlay list is let go, no table or delta animation points into it.
void arenas_resolve_materials();
// Before an arena's geometry is given back: its table keeps its place (the
// chunks broken from its faces hold it) but names no material, and it has
// no delta animations, until its geometry comes again.
void arena_forget_materials(Arena& arena);
// Installs the arena's own colours from palette entry 64, marks them to be
// sent, and rebuilds the colour tree and the level's blend tables (and the
// effect tables in the steady sniper view).
void arena_install_colours(const Arena& arena);
