// The level data file (LEVEL%d.DTI): the static skeleton of a traverse
// level. It says where the hero starts, lists the warp points and the
// arenas with their hot spots, and holds the level palette and the sky
// panorama. The file is kept whole in level memory while the level plays;
// its records are read into our own arrays, the sky pictures are used in
// place.
//
// Layout (little-endian; offsets count from the first byte of the file's
// base name, the payload of its length prefix):
//   0   16-byte base name;
//   16  u32 offsets of the start block, the warp-point table, the arena
//       table, the palette block and the sky panorama.
// Start block, 116 bytes: u32 start arena; f32 x, y, z, heading; u32 sky
//   fill colours 1 and 2; u32 sky vertical and horizontal offsets; u32
//   panorama width W and height H; u32 second fill colours A and B (A of 0
//   or less: none); four blend colours of u32 red, green, blue, weight.
// Warp-point table: u32 count, 24-byte records {u32 id, u32 arena, f32 x,
//   y, z, heading}.
// Arena table: u32 count, 16-byte entries {8-byte name, u32 offset of the
//   hot-spot list, f32 rest pitch of the camera}.
// Hot-spot list: u32 count, 36-byte records {u32 type, u32 id, u32 kind, six
//   f32: a box (minimum x, y, z, maximum x, y, z), or for generators and
//   pickups a position and a 12-byte type name}.
// Palette block: u32 arena colour count N, 256 RGB triples.
// Sky: H rows of W + 4 colour indices; when A is above 0 a second picture of
//   the same size follows.
#pragma once

#include <span>
#include <string_view>

#include "shell/memory/mem_pool.h"
#include "shell/types.h"

constexpr int LEVEL_START_BYTES = 116;
constexpr int WARP_POINT_BYTES = 24;
constexpr int ARENA_ENTRY_BYTES = 16;
constexpr int HOT_SPOT_BYTES = 36;
constexpr int ARENA_NAME_SIZE = 8;
constexpr int HOT_SPOT_NAME_SIZE = 12;
constexpr int LEVEL_BLEND_COLOURS = 4;
constexpr int LEVEL_PALETTE_BYTES = 768;
// Arena colours replace the palette from this entry on, at most up to 255.
constexpr int ARENA_COLOURS_FIRST = 64;
constexpr int ARENA_COLOURS_MAX = 256 - ARENA_COLOURS_FIRST;
// Sky rows are stored this many bytes wider than the panorama.
constexpr int SKY_ROW_EXTRA = 4;

// Hot-spot types.
enum : u32 {
  HOT_SPOT_DISABLED = 0,
  HOT_SPOT_SHOW = 1,     // id: the arena to show, or -1 to hide the neighbour
  HOT_SPOT_GEN = 2,      // an alien generator; id: the type index in the high 16 bits
  HOT_SPOT_PRELOAD = 3,  // id: the arena to preload as the neighbour, or -1 to hide it
  HOT_SPOT_PICK = 4,     // a pickup; id: the type index
  HOT_SPOT_CONNECT = 6,  // id: 1000 + connection number in the file, the arena beyond once paired
  HOT_SPOT_FAN = 7,      // id: the fan id
};

constexpr i32 CONNECT_ID_BASE = 1000;
constexpr i32 HOT_SPOT_HIDE = -1;  // id of a show or preload trigger that hides the neighbour
constexpr u32 CONNECT_KINDS = 8;

struct HotSpot {
  u32 type;
  i32 id;
  u32 kind;     // connections: which face is crossed (0..7)
  f32 box[6];   // minimum x, y, z, maximum x, y, z; generators and pickups: position in the first three
  char name[HOT_SPOT_NAME_SIZE + 1];  // generators and pickups: the type name
};

struct WarpPoint {
  i32 id;
  i32 arena;  // index in the arena table
  f32 pos[3];
  f32 heading;
};

// A blend colour as the level blend tables take it.
struct BlendColour {
  u8 blue, green, red, weight;
};

struct LevelStart {
  i32 arena;  // index of the start arena
  f32 pos[3];
  f32 heading;
  u32 sky_fill1, sky_fill2;  // fill words: the colour in each of the four bytes
  i32 sky_offset_y, sky_offset_x;
  i32 panorama_width, panorama_height;
  i32 second_fill;  // the second fill pair and the second picture are present
  u32 second_fill_a, second_fill_b;  // fill words when present, else as read
  BlendColour blend[LEVEL_BLEND_COLOURS];
  i32 panorama_size;  // (W + 4) x H bytes
};

struct LevelArenaEntry {
  char name[ARENA_NAME_SIZE + 1];
  i32 hot_spot_count;
  HotSpot* hot_spots;  // entries naming the same list share its records
  f32 rest_pitch;
};

struct LevelData {
  char name[17];
  LevelStart start;
  i32 warp_count;
  WarpPoint* warps;
  i32 arena_count;
  LevelArenaEntry* arenas;
  i32 arena_colour_count;  // N: colours an arena with its own colours replaces from entry 64
  u8 palette[LEVEL_PALETTE_BYTES];  // colour 0 is black
  const u8* sky;     // in the image; the second picture follows the first when second_fill is set
  size_t sky_bytes;  // bytes of the image from `sky` to its end
};

// The fill word of a colour: c | c << 8, its low half repeated in the high.
u32 fill_word(u32 colour);

// Reads the image (the payload of the file, from its base name on). The
// arrays come from `alloc`. Every offset and count must fit the image, the
// start arena must name an arena of the table, show and preload triggers an
// arena or -1, the arena colours be at most 192, the start, the rest pitches
// and what a hot spot's type reads of its box be numbers, and the panorama
// must have a size and fit; anything else stops the program with "Error in
// data in <name>". What only disables an entry is logged and read on: a
// connection without its number (an id below 1000) is disabled (type 0),
// and a warp point into no arena or with a position or heading that is no
// number is left out of `warps`.
void level_data_parse(std::span<const u8> image, std::string_view name, PoolAllocator alloc, LevelData& out);

// The level data of the traverse level being played.
extern LevelData level_data;
