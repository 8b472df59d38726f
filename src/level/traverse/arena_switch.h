// Which arenas are live (the current arena, which holds the hero, and the
// neighbour shown beside it or only preloaded), and the connections that
// take a moving point from one arena into another.
#pragma once

#include "shell/types.h"

struct Arena;
struct SndSample;

constexpr int OVERLAY_SOUND_HANDLES = 16;
constexpr int AMBIENT_NAME_SIZE = 12;

struct ArenaStreamState {
  // The main arena whose overlay entry is in the overlay area or streaming
  // into it (only one at a time), or none.
  Arena* overlay_arena;
  // The sounds of the overlay entry's sound section.
  SndSample* overlay_sounds[OVERLAY_SOUND_HANDLES];
  // Background loading, served one step a frame in this order.
  i32 overlay_pending;  // the overlay entry is streaming in
  i32 block_pending;    // link-arena blocks are to be loaded or freed
  i32 sounds_pending;   // the arena sounds are streaming in
  u32 overlay_total;    // bytes of the entry when its streaming began
  u32 sound_total;      // bytes of the sound pair when its streaming began
  // The arena whose ambient sounds are loaded or streaming, the two names
  // its command-file record gives and the samples the stream made of them:
  // none for a name a sound list had loaded already, whose sample the arena
  // plays but does not own.
  Arena* sound_arena;
  char sound_names[2][AMBIENT_NAME_SIZE];
  SndSample* sound_samples[2];
  // The level's two default ambient sounds, for arenas without their own.
  SndSample* default_ambient[2];
  // The two ambient channels: the sounds playing now (fading in) and the
  // ones they replaced (fading out).
  SndSample* ambient_present[2];
  SndSample* ambient_previous[2];
  i32 fade_in_volume;   // 0..32767
  i32 fade_out_volume;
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
// A link arena's geometry block from the level's geometry bank.
void arena_link_block_load(Arena& arena);
// The digit (seventh name character) of the link arenas a MEAT arena
// wants loaded, from the sixth character of its name and the hero's y.
char meat_wanted_digit(char c, f32 y);
// Hides the neighbour; an overlay entry still streaming for it is
// forgotten.
void arena_hide_neighbour();
// One background loading step: the overlay entry, else the link-arena
// blocks, else the arena sounds.
void arena_load_step();
// Completes all pending loading at once.
void arena_stream_flush();
// After a saved game is read: loads the arena's data at once as if it were
// current or the neighbour, then puts both pointers back.
void arena_restore_loaded(Arena* arena);
// Releases the arena's chunks and unloads its aliens.
void arena_unload(Arena* arena);
// Frees the geometry and the resolved materials of every arena and forgets
// the overlay arena and the stream state (the level ends).
void arena_stream_free();
// The show and preload triggers of the current arena that the hero's last
// step crossed.
void arena_neighbour_triggers();
// Records the platform alien under the hero, if any.
void hero_find_platform();
// Starts streaming the arena's two ambient sounds (named by its
// command-file record); an arena without them loses its ambient flag.
void arena_sounds_start(Arena& arena);
// One refill of the ambient sound stream.
void arena_sounds_step();
// The ambient sounds: the current arena's own, else the level's defaults.
void ambient_sound_switch(Arena* arena);
// Per frame: the new ambient sounds fade in, the old ones out.
void ambient_volume_ramp();

// Moves the hero into an arena at a position and heading, with everything
// that arena needs loaded at once.
void hero_teleport(Arena* arena, f32 x, f32 y, f32 z, f32 heading);
