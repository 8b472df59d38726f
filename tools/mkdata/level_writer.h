// Writer of the level data file (LEVEL<n>.DTI): start block, warp points,
// arena table with hot-spot lists, palette block and sky panorama.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "mkdata/writers.h"

namespace mkdata {

struct LevelHotSpot {
  u32 type = 0;
  i32 id = 0;
  u32 kind = 0;
  std::array<f32, 6> box{};  // generators and pickups: the position in the first three
  std::string name;          // generators and pickups: written over the last three floats
};

struct LevelArena {
  std::string name;
  f32 rest_pitch = 0;
  std::vector<LevelHotSpot> hot_spots;
};

struct LevelWarp {
  i32 id = 0;
  i32 arena = 0;
  std::array<f32, 3> pos{};
  f32 heading = 0;
};

struct LevelFile {
  std::string name;  // base name, e.g. "LEVEL7.DTI"
  i32 start_arena = 0;
  std::array<f32, 3> start_pos{};
  f32 start_heading = 0;
  u32 sky_fill1 = 0, sky_fill2 = 0;
  i32 sky_offset_y = 0, sky_offset_x = 0;
  i32 panorama_width = 0, panorama_height = 0;
  i32 second_fill_a = 0;  // 0 or less: no second fill nor second picture
  u32 second_fill_b = 0;
  std::array<std::array<u32, 4>, 4> blend{};  // red, green, blue, weight
  std::vector<LevelWarp> warps;
  std::vector<LevelArena> arenas;
  u32 arena_colours = 0;
  Palette palette{};
  Bytes sky;  // the panorama (and the second picture behind it)
};

// The whole file: length prefix, base name, offsets, then the start block,
// the warp points, the arena table, the hot-spot lists, the palette block
// and the sky, in that order.
Bytes level_data_file(const LevelFile& level);

// The index of the named arena in the level's table, or -1.
i32 level_arena_index(const LevelFile& level, std::string_view name);

}  // namespace mkdata
