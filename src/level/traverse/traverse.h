// Room level/traverse: the traverse level, its load and frame, arenas and their crossings, collision, the camera.
//
// The traverse level (GameMode 3).
#pragma once

#include <cstdint>
#include <span>

#include "render/backdrop.h"
#include "shell/files/bank.h"
#include "shell/types.h"

struct Alien;
struct Arena;

// Loads the level of shell.level_number (flags below), runs one frame of
// it, frees it.
void traverse_load(int restored);
void traverse_frame();
void traverse_free();

// traverse_load flags.
enum : int {
  TRAVERSE_FADE = 1 << 0,      // fade the screen to black first
  TRAVERSE_RESTORED = 1 << 1,  // a restored game: the hero, the arenas and the camera stay as the caller set them
};

constexpr int LEVEL_LOAD_STEPS = 13;
constexpr int LEVEL_BLEND_BYTES = 2048;  // four level tables, then the four effect tables
constexpr int LEVEL_BLEND_TABLE_COUNT = 8;
constexpr int VIEW_ORIGIN_X = 20, VIEW_ORIGIN_Y = 60;  // the 600 x 360 view centred in 640 x 480


// The profiling slots of a frame.
enum TraverseTiming : int { TIMING_BG, TIMING_CLIP, TIMING_DRAW, TIMING_COPY, TIMING_SYNC, TIMING_ALIEN, TIMING_SLOTS };

// The pictures of the level's sprite bank that level play keeps at hand.
struct TraverseSprites {
  std::span<const u8> sniper_ga;  // the inset frames
  std::span<const u8> bomb_target, cross;
  const u8 *h150_i, *h150_r, *sw_thump, *sw_dum_m, *sw_dum_i, *sw_inter, *sw_nuke, *x_strikb;
};

// The state of the traverse level that lives from frame to frame. What the
// hero's records hold (the view origin, the flashes, the frame counter, the
// target bar's time, the frames since the last special shot) lives there.
struct TraverseState {
  Arena* last_current;  // last frame's current and neighbour arenas (for unloading)
  Arena* last_neighbour;
  i32 draw_order;   // the current arena is drawn first
  i32 sniper_target;
  u32* timing[TIMING_SLOTS];
  // The loading picture while the level loads.
  u8* load_picture;
  TraverseSprites sprites;
};

extern TraverseState traverse;

// The steps of traverse_load, apart for the tests.
void level_load_files();
void level_load_sounds();
// Clears the camera and hero state for a new level.
void traverse_state_reset();

// One view of the frame for eye side -1, 0 or +1, with the two arenas in
// draw order.
void traverse_draw_pass(int side, Arena* first, Arena* second);
// Draws `first` then `second`, each when set and not the hidden neighbour.
void draw_level_arenas(Arena* first, Arena* second);
// The HUD pass of a drawn frame.
void traverse_draw_hud();
struct ChunkList;
// A hit effect at a point: a sound (the named one, else one of the three
// ricochets) and `count` shards in the owner's chunk list; style 0 a body
// hit, 1 a spark off a wall, others debris.
void impact_effect(ChunkList* owner, const f32 point[3], const char* sound, int count, int style);
// The hero's gun against the aliens of the current and the shown arena,
// once a frame.
void aliens_hero_pass();
// The gun's score of a target point with its box (lower is better), or -1
// when it lies outside the gun's reach or cone, out of sight, or scores no
// better than `best` (when that is 0 or more).
f32 aim_test(const f32 aim[3], const f32 box[6], const f32 point[3], f32 best);

// Cyclic interval test of animation counters: the step from `from` to `to`
// in the direction passed `value`.
int value_passed(f32 value, int direction, f32 from, f32 to);

// Draws the 12 edges of the box from `min` to `max` as 3D lines.
void draw_wire_box(const f32 min[3], const f32 max[3]);
// The effect blend tables (from table 4 of the block) for the palette now
// on screen.
void build_effect_blend_tables();

// The picture that hits paint onto alien textures ("BHOLE", or "BHOLE2"
// with the effects off), fetched when the level loads.
extern BankImage hole_image;

// The backdrop number the scripts set is the backdrop's drawing mode (0 the
// picture, 1 a fill, other values nothing): one value, which the level
// drawing reads, the developer keys cycle and saves keep.
inline i32& backdrop_number = BackdropMode;

// A level event that a script raises (numbers above 50): event views and
// other sequences run by level play.
void LevelEventCommand(Alien* alien, i32 n);
