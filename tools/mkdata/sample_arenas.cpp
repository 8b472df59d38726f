/*
 * Builds the rooms of a sample level as polygons and turns them into the bytes of the level's
 * overlay and sound bank files; it also paints a sky. The arenas are first collected in a list, to
 * which other modules add their own, and colours are given out last so that the added main arenas
 * get them too. Each arena is then compiled and packed, and its main flag decides which of the two
 * files it goes to. One entry point packs a list handed to it for one level, another makes the
 * default lists of levels 1 to 8. Nothing is written to disk here: the results are pairs of path
 * and bytes.
 */
#include "mkdata/sample_arenas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "mkdata/sample_aliens.h"
#include "mkdata/sample_commands.h"
#include "mkdata/sample_gallery.h"
#include "mkdata/sample_level_sounds.h"
#include "mkdata/sample_levelplay.h"
#include "mkdata/sample_materials.h"
#include "mkdata/sample_lift.h"
#include "mkdata/sample_range.h"
#include "mkdata/sample_scenes.h"
#include "mkdata/sample_wilds.h"
#include "mkdata/sample_yard.h"
#include "mkdata/sound_writer.h"
#include "mkdata/sample_traverse.h"
#include "render/polygon.h"
#include "render/scene_walk.h"

namespace mkdata {

namespace {

SampleArena room1(int level_dir) {
  // The seed makes the textures differ by level yet come out the same on each run. The hall
  // multiplies by 37 instead, so within a level the two rooms' seeds do not meet: level 4 has 124
  // and 125 here, 148 and 149 there.
  const u32 seed = u32(level_dir) * 31u;
  SampleArena a{"ROOM1", {}, {}, true};
  a.own_materials = {texture_material("ROOMWALL", 2, 64, 64, texture_bricks(64, 64, RAMP_BRICK, seed)),
                     texture_material("ROOMFLR", 2, 64, 64, texture_panels(64, 64, RAMP_METAL, seed + 1))};
  RoomBuilder& r = a.room;
  // ROOMWALL and ROOMFLR are the textures made above and travel with the arena; the other
  // materials are used by name and are not among its own.
  const i16 wall = r.material("ROOMWALL"), ground = r.material("ROOMFLR"), stone = r.material("BRICK1");
  const i16 metal = r.material("PANEL1"), stripes = r.material("STRIPE1");
  // The floor around the pool, and the pool mirroring the sky.
  r.floor(0, 0, 64, 6, 0, ground);
  // The four floor pieces leave out exactly x 36..50, y 6..16, which the pool then fills at the
  // same height, so no two faces lie in one plane over each other.
  r.floor(0, 16, 64, 40, 0, ground);
  r.floor(0, 6, 36, 16, 0, ground);
  r.floor(50, 6, 64, 16, 0, ground);
  r.floor(36, 6, 50, 16, 0, CODE_REFLECTION_CENTRE);
  // The corners run clockwise seen from above, as the walls of the hall and the corridor do. The
  // opening is given as wall number from 0, start and end along that wall, and height: wall 2 runs
  // from y 40 down to 0, so 17..23 along it is y 23..17.
  r.walls({{0, 0}, {0, 40}, {64, 40}, {64, 0}}, 0, 16, wall, {{2, 17, 23, 10}});
  r.block(14, 10, 18, 14, 0, 16, stone, metal);
  r.block(14, 26, 18, 30, 0, 16, stone, metal);
  // The ramp's high end at x 42 and height 4 meets the edge of the block below, so one can walk up
  // onto it.
  r.ramp(30, 30, 42, 36, 0, 4, stripes, metal);
  r.block(42, 28, 52, 38, 0, 4, metal, ground);
  return a;
}

SampleArena hall1(int level_dir) {
  const u32 seed = u32(level_dir) * 37u;
  SampleArena a{"HALL1", {}, {}, true};
  // LEVEL4's hall has finer textures: its overlay entry is larger than a
  // frame's piece and streams in over several frames.
  const u16 side = level_dir == ALIENS_LEVEL_DIR ? 128 : 64;
  a.own_materials = {texture_material("HALLWALL", 2, side, side, texture_panels(side, side, RAMP_RUST, seed)),
                     texture_material("HALLFLR", 2, side, side, texture_bricks(side, side, RAMP_METAL, seed + 1))};
  RoomBuilder& r = a.room;
  const i16 wall = r.material("HALLWALL"), ground = r.material("HALLFLR");
  const i16 stone = r.material("BRICK1"), metal = r.material("PANEL1");
  // The two arms share the edge y 30, x 124..148 without overlapping, and the ceilings repeat the
  // same rectangles.
  r.floor(84, 10, 148, 30, 0, ground);
  r.floor(124, 30, 148, 70, 0, ground);
  r.ceiling(84, 10, 148, 30, 14, metal);
  r.ceiling(124, 30, 148, 70, 14, metal);
  // The opening lies in wall 0, which starts at y 10, so 7..13 along it is y 17..23, in line with
  // the corridor.
  r.walls({{84, 10}, {84, 30}, {124, 30}, {124, 70}, {148, 70}, {148, 10}}, 0, 14, wall, {{0, 7, 13, 10}});
  r.block(100, 18, 104, 22, 0, 14, stone, metal);
  // In LEVEL4 the long arm's pillar is face group 1, which the hall's
  // robots let the hero's gun break (tools/mkdata/sample_aliens.h).
  r.block(134, 48, 138, 52, 0, 14, stone, metal, level_dir == ALIENS_LEVEL_DIR ? 1u << FACE_GROUP_SHIFT : 0u);
  // In LEVEL4 the low block's triangles are outlined and drawn with the
  // two-point span group.
  r.block(140, 12, 146, 18, 0, 3, metal, metal,
          level_dir == ALIENS_LEVEL_DIR ? FACE_OUTLINE | FACE_OUTLINE_AB | FACE_OUTLINE_BC | FACE_ALT_SPAN_GROUP : 0u);
  r.panel(128, 40, 136, 40, 1, 9, CODE_SHIMMER);
  r.panel(108, 14, 116, 14, 0, 8, CODE_TINT_BASE);
  // LEVEL4's long arm has a second glass pane, tinted through the blend
  // tables of the lower codes.
  if (level_dir == ALIENS_LEVEL_DIR) r.panel(140, 40, 146, 40, 1, 9, CODE_TINT_MORE - 1);
  return a;
}

// As a link arena it brings no materials or colours of its own. Its ends at x 64 and x 84 have no
// walls, since the doorways of the two rooms lie there.
SampleArena corridor1() {
  SampleArena a{"c1", {}, {}, false};
  RoomBuilder& r = a.room;
  const i16 metal = r.material("PANEL1"), stripes = r.material("STRIPE1");
  r.floor(64, 17, 84, 23, 0, metal);
  r.ceiling(64, 17, 84, 23, 10, metal);
  r.wall(84, 17, 64, 17, 0, 10, stripes);
  r.wall(64, 23, 84, 23, 0, 10, stripes);
  return a;
}

}  // namespace

// Counts colours, not bytes: an arena's list holds three bytes for each.
int sample_arena_colours(int level_dir) { return level_dir == ALIENS_LEVEL_DIR ? RAMP_METAL.shades : 0; }

std::vector<SampleArena> sample_arenas(int level_dir) {
  std::vector<SampleArena> arenas = {room1(level_dir), hall1(level_dir), corridor1()};
  add_sample_yard_arenas(level_dir, arenas);
  add_sample_gallery_arenas(level_dir, arenas);
  add_sample_levelplay_arenas(level_dir, arenas);
  add_sample_scene_arenas(level_dir, arenas);
  add_sample_wilds_arenas(level_dir, arenas);
  add_sample_range_arenas(level_dir, arenas);
  add_sample_lift_arenas(level_dir, arenas);
  const int n = sample_arena_colours(level_dir);
  if (n > 0) {
    // The courtyard keeps the level palette's colours; the hall casts them
    // brass (more red, less blue).
    const Palette palette = sample_level_palette();
    // By reference, so that the colours go into the arenas that are returned.
    for (SampleArena& a : arenas) {
      if (!a.main) continue;
      const bool hall = a.name == "HALL1";
      for (int i = 0; i < 3 * n; ++i) {
        const int c = palette[size_t(3 * RAMP_METAL.base + i)];
        const int channel = i % 3;
        // In the hall a grey of 100, 100, 100 becomes 140, 100, 50. Red is capped because 230 + 40
        // would wrap round in a byte and come out as 14.
        a.own_colours.push_back(u8(!hall ? c : channel == 0 ? std::min(255, c + 40) : channel == 2 ? c / 2 : c));
      }
    }
  }
  return arenas;
}

// Callers get no error to check: an arena that does not compile ends the program with its name and
// the reason, so no level file is made from a broken room.
ArenaGeometry sample_arena_geometry(const SampleArena& arena) {
  ArenaGeometry g;
  std::string error;
  if (!compile_bsp(arena.room.polygons, arena.room.material_names, g, error)) {
    std::fprintf(stderr, "sample arena %s: %s\n", arena.name.c_str(), error.c_str());
    std::abort();
  }
  return g;
}

namespace {

// A level's main arenas go to its overlay file, its link arenas and the
// ambient sounds to its sound bank.
void level_arena_lists(const std::vector<SampleArena>& arenas, const std::function<OverlayNamed(const std::string&)>& named,
                       std::vector<OverlayEntry>& overlay, std::vector<SoundItem>& bank) {
  for (const SampleArena& a : arenas) {
    const Bytes block = arena_block_bytes(sample_arena_geometry(a));
    if (a.main)
      overlay.push_back({a.name, arena_overlay_payload(a.name, a.own_materials, a.own_colours, block, named(a.name))});
    else bank.push_back({a.name, SOUND_LIST_DATA, 0, block});
  }
  // The ambient sounds follow the link arenas and are added even when the list has none.
  for (SoundItem& sound : sample_ambient_sounds()) bank.push_back(std::move(sound));
}

}  // namespace

std::vector<std::pair<std::string, Bytes>> level_arena_files(int level_dir, const std::vector<SampleArena>& arenas,
                                                             const std::function<OverlayNamed(const std::string&)>& named) {
  const std::string k = std::to_string(level_dir), dir = "TRAVERSE/LEVEL" + k + "/LEVEL" + k;
  std::vector<OverlayEntry> overlay;
  std::vector<SoundItem> bank;
  level_arena_lists(arenas, named, overlay, bank);
  // The file's own name is passed along with its contents and must agree with the end of the path.
  return {{dir + "O.MTO", overlay_file("LEVEL" + k + "O.MTO", overlay)},
          {dir + "O.SNI", sound_bank_file("LEVEL" + k + "O.SNI", bank)}};
}

std::vector<std::pair<std::string, Bytes>> sample_arena_files() {
  std::vector<std::pair<std::string, Bytes>> files;
  for (int n = 1; n <= 8; ++n) {
    const std::string k = std::to_string(n), dir = "TRAVERSE/LEVEL" + k + "/LEVEL" + k;
    std::vector<OverlayEntry> overlay;
    std::vector<SoundItem> bank;
    level_arena_lists(sample_arenas(n), sample_overlay_named, overlay, bank);
    add_traverse_file(files, n, dir + "O.MTO", overlay_file("LEVEL" + k + "O.MTO", overlay));
    files.push_back({dir + "O.SNI", sound_bank_file("LEVEL" + k + "O.SNI", bank)});
    // Some levels also get a second bank under another path, made from the same list with smaller
    // sounds.
    if (small_traverse_holds(n))
      files.push_back({small_traverse_path(dir + "O.SNI"), sound_bank_file("LEVEL" + k + "O.SNI", smaller_sounds(bank))});
  }
  return files;
}

std::vector<u8> sky_panorama(int width, int height) {
  const int stride = width + 4;
  std::vector<u8> p(size_t(stride) * height);
  constexpr f64 TAU = 6.283185307179586;
  for (int x = 0; x < width; ++x) {
    // x runs through one full turn, and the waves below use whole multiples of t, so the right
    // edge meets the left without a seam.
    const f64 t = TAU * x / width;
    // Hills over the lowest quarter, one wave period per turn of the view.
    const f64 hill = height * (0.78 + 0.06 * std::sin(3 * t) + 0.04 * std::sin(7 * t + 1.0));
    for (int y = 0; y < height; ++y) {
      u8 c;
      if (y >= hill) {
        // The hill line stays between 0.68 and 0.88 of the height. Below it the shade goes from 2
        // at the crest to at most 7 at the bottom row.
        c = u8(RAMP_SLIME.base + 2 + (y - int(hill)) * 6 / std::max(1, height - int(hill)));
      } else {
        const f64 cloud = std::sin(2 * t + y * 0.21) * std::sin(5 * t - y * 0.13) + 0.5 * std::sin(11 * t);
        const int shade = 2 + y * 10 / height + (cloud > 0.55 ? 4 : 0);
        // A cloud low in the sky can reach shade 2 + 9 + 4 = 15; the cap keeps the index inside
        // the ramp.
        c = u8(RAMP_WATER.base + std::min(shade, int(RAMP_WATER.shades) - 1));
      }
      p[size_t(y) * stride + x] = c;
    }
  }
  // This runs after the picture is done, because it copies finished columns.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < 4; ++x) p[size_t(y) * stride + width + x] = p[size_t(y) * stride + x];
  return p;
}

}  // namespace mkdata
