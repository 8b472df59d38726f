// The arenas of the sample levels, built by the BSP compiler.
//
// Every level has the same three arenas (their textures differ by level):
//   ROOM1  a main arena: an open courtyard, x 0..64, y 0..40, walls 16 high,
//          with two pillars, a ramp up to a block, a pool that mirrors the
//          sky, and a doorway in the east wall (y 17..23, 10 high);
//   HALL1  a main arena: an L-shaped hall under a ceiling 14 high, the arm
//          x 84..148, y 10..30 and the arm x 124..148, y 30..70, with two
//          pillars, a low block, a shimmering screen, a tinted glass panel
//          and a doorway in the west wall (y 17..23, 10 high);
//   c1     a link arena: the corridor x 64..84, y 17..23, 10 high, that
//          joins the two doorways.
// The main arenas are entries of the level's overlay file, the link arena
// an entry of its geometry bank. Only LEVEL4's main arenas have colours of
// their own (`sample_arena_colours` of them, from palette entry 64 on: the metal
// ramp): the courtyard the level palette's, the hall a brassy cast of them;
// the other levels' data give an arena colour count of 0.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mkdata/arena_writer.h"
#include "mkdata/room_builder.h"

namespace mkdata {

struct SampleArena {
  std::string name;
  RoomBuilder room;  // polygons and the material names they use
  std::vector<MaterialEntry> own_materials;  // the material block of a main arena's overlay entry
  bool main;
  Bytes own_colours = {};  // the arena's colours (red, green, blue each), LEVEL4's main arenas
};

// The arena colour count of a level's data.
int sample_arena_colours(int level_dir);

std::vector<SampleArena> sample_arenas(int level_dir);
// The arena compiled (the sample arenas always compile).
ArenaGeometry sample_arena_geometry(const SampleArena& arena);

// TRAVERSE\LEVEL<n>\LEVEL<n>O.MTO (the main arenas, each entry with the
// named entries `named` gives it) and LEVEL<n>O.SNI (the link arenas and
// the level's ambient sounds) of one level: (path under the data
// directory, bytes).
std::vector<std::pair<std::string, Bytes>> level_arena_files(int level_dir, const std::vector<SampleArena>& arenas,
                                                             const std::function<OverlayNamed(const std::string&)>& named);
// The same files of every level.
std::vector<std::pair<std::string, Bytes>> sample_arena_files();

// A sky panorama: `height` rows of `width` + 4 colour indices (the last
// four columns repeat the first four), blue sky with clouds over hills.
std::vector<u8> sky_panorama(int width, int height);

}  // namespace mkdata
