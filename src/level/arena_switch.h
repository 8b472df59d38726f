// Which arenas are live (the current arena, which holds the hero, and the
// neighbour shown beside it or only preloaded), and the connections that
// take a moving point from one arena into another.
#pragma once

#include "shell/types.h"

struct Arena;
struct SndSample;

constexpr int OVERLAY_SOUND_HANDLES = 16;

struct ArenaStreamState {
  // The main arena whose overlay entry is in the overlay area or streaming
  // into it (only one at a time), or none.
  Arena* overlay_arena;
  // The sounds of the overlay entry's sound section.
  SndSample* overlay_sounds[OVERLAY_SOUND_HANDLES];
};

extern ArenaStreamState arena_stream;

// The arena on the other side of the first connection of `arena` that the
// step from `prev` to `pos` crosses, or none.
Arena* arena_crossing(Arena* arena, const f32 prev[3], const f32 pos[3]);

// Shows an arena as the neighbour (loading all its data at once), or hides
// the neighbour for none.
void arena_switch(Arena* arena);
// Starts loading an arena's data.
void arena_load_data(Arena* arena);
// Completes every pending step of arena loading at once (before a save).
void arena_stream_flush();
// Moves the hero into an arena at a position and heading, with everything
// that arena needs loaded at once.
void hero_teleport(Arena* arena, f32 x, f32 y, f32 z, f32 heading);
