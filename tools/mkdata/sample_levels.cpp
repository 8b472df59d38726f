/*
 * Builds the data of a level in memory and writes it out for levels 1 to 8. Hot spots, the start
 * and the warps refer to arenas by their place in the level's table, so the table is filled first,
 * in the order of the arena list. The spots of the first room, the corridor and the hall are then
 * assigned, and helpers for the other features add theirs by arena name or to the level as a
 * whole. Sky, tints and palette come last and depend on none of this.
 */
#include "mkdata/sample_levels.h"

#include "level/traverse/level_data.h"
#include "mkdata/sample_aliens.h"
#include "mkdata/sample_hall_robots.h"
#include "mkdata/sample_aliens_court.h"
#include "mkdata/sample_arenas.h"
#include "mkdata/sample_events.h"
#include "mkdata/sample_gallery.h"
#include "mkdata/sample_levelplay.h"
#include "mkdata/sample_materials.h"
#include "mkdata/sample_play.h"
#include "mkdata/sample_lift.h"
#include "mkdata/sample_range.h"
#include "mkdata/sample_scenes.h"
#include "mkdata/sample_wilds.h"
#include "mkdata/sample_yard.h"
#include "mkdata/sample_traverse.h"

namespace mkdata {

namespace {

LevelHotSpot box(u32 type, i32 id, u32 kind, std::array<f32, 6> b) { return {type, id, kind, b, {}}; }
// An alien of the named type placed at (x, y, z): a generator with its
// placement number, or a pickup.
LevelHotSpot placed(u32 type, i32 id, f32 x, f32 y, f32 z, const char* name) {
  // A placed thing is a point, so only the first three of the six numbers are used and the rest
  // stay zero.
  return {type, id, 0, {x, y, z, 0, 0, 0}, name};
}

// The doorways of the arenas: the planes the connections lie in.
constexpr std::array<f32, 6> ROOM_DOOR{64, 17, 0, 64, 23, 10};
constexpr std::array<f32, 6> HALL_DOOR{84, 17, 0, 84, 23, 10};

}  // namespace

// A passage is entered in both arenas it joins, with the same connection number and the same box.
// The kind tells which way it is crossed from that arena: 1 towards greater x, 0 towards smaller.
// Connection 0 is thus of kind 1 in ROOM1 and of kind 0 in c1.
LevelFile sample_level(int level_dir) {
  LevelFile f;
  f.name = "LEVEL" + std::to_string(level_dir) + ".DTI";
  std::vector<SampleArena> arenas = sample_arenas(level_dir);
  auto index = [&](const char* name) {
    for (size_t i = 0; i < arenas.size(); ++i)
      if (arenas[i].name == name) return i32(i);
    return -1;
  };
  // These three arenas must be in every level's list: a missing name gives -1, and the results
  // serve as subscripts below.
  const i32 room = index("ROOM1"), hall = index("HALL1"), corridor = index("c1");
  // Keeps the order of the arena list, so that an index found there also holds in the level's
  // table.
  for (const SampleArena& a : arenas) f.arenas.push_back({a.name, a.main ? 4.0f : 0.0f, {}});

  // Into the corridor through ROOM1's east doorway (ROOM1 lies at x <= 64).
  f.arenas[size_t(room)].hot_spots = {
      box(HOT_SPOT_CONNECT, CONNECT_ID_BASE + 0, 1, ROOM_DOOR),
      box(HOT_SPOT_SHOW, corridor, 0, {50, 10, 0, 64, 30, 16}),
      // Two soldiers at opposite corners of their patrol round.
      placed(HOT_SPOT_GEN, 0, 12, 24, 0, "XG"),
      placed(HOT_SPOT_GEN, 1, 52, 8, 0, "XG"),
  };
  // Appended after the assignment above, which would otherwise replace them.
  for (LevelHotSpot& h : sample_events_spots(level_dir, "ROOM1")) f.arenas[size_t(room)].hot_spots.push_back(h);
  // The corridor joins both doorways and shows the room ahead.
  f.arenas[size_t(corridor)].hot_spots = {
      box(HOT_SPOT_CONNECT, CONNECT_ID_BASE + 0, 0, ROOM_DOOR),
      box(HOT_SPOT_CONNECT, CONNECT_ID_BASE + 1, 1, HALL_DOOR),
      box(HOT_SPOT_SHOW, room, 0, {64, 17, 0, 72, 23, 10}),
      box(HOT_SPOT_SHOW, hall, 0, {76, 17, 0, 84, 23, 10}),
  };
  // Out of HALL1 through its west doorway (HALL1 lies at x >= 84).
  f.arenas[size_t(hall)].hot_spots = {
      box(HOT_SPOT_CONNECT, CONNECT_ID_BASE + 1, 0, HALL_DOOR),
      box(HOT_SPOT_SHOW, corridor, 0, {84, 10, 0, 98, 30, 14}),
      box(HOT_SPOT_PRELOAD, HOT_SPOT_HIDE, 0, {124, 40, 0, 148, 70, 14}),
      box(HOT_SPOT_FAN, 1, 0, {140, 12, 3, 146, 18, 12}),
      placed(HOT_SPOT_GEN, 0, 140, 64, 0, "XF"),  // the sentry at the far end
      placed(HOT_SPOT_PICK, 0, 120, 24, 0, "CRATE"),
  };
  for (LevelArena& a : f.arenas)
    for (LevelHotSpot& spot : sample_play_spots(level_dir, a.name)) a.hot_spots.push_back(std::move(spot));
  for (LevelArena& a : f.arenas) add_sample_alien_spots(level_dir, a.name, a.hot_spots);
  for (LevelArena& a : f.arenas) add_sample_hall_robot_spots(level_dir, a.name, a.hot_spots);
  for (LevelArena& a : f.arenas) add_sample_court_alien_spots(level_dir, a.name, a.hot_spots);
  for (LevelHotSpot& h : sample_events_spots(level_dir, "HALL1")) f.arenas[size_t(hall)].hot_spots.push_back(h);
  f.start_arena = room;
  f.start_pos = {8, 20, 0};
  f.start_heading = 0;
  // Assigned as a whole, so it has to come before the helpers below, which append their own warps.
  // Heading 0 looks along +x and 90 along +y, so warp 3 looks south down the hall.
  f.warps = {{1, room, {8, 20, 0}, 0}, {2, corridor, {74, 20, 0}, 0}, {3, hall, {136, 60, 0}, 270}};
  for (const LevelWarp& w : sample_play_warps(level_dir, room, hall)) f.warps.push_back(w);
  // These look up their arenas in the finished table. The lane arenas of level 8 and the lift of
  // level 6 get their whole spot list assigned here, replacing what the loops above may have put
  // there.
  add_sample_yard_spots(level_dir, f);
  add_sample_gallery_spots(level_dir, f);
  add_sample_levelplay_spots(level_dir, f);
  add_sample_scene_spots(level_dir, f);
  add_sample_wilds_spots(level_dir, f);
  add_sample_range_spots(level_dir, f);
  add_sample_lift_spots(level_dir, f);

  // The fills are palette indexes, not colours: one and two steps up from the dark ends of their
  // ramps.
  f.sky_fill1 = RAMP_WATER.base + 1;
  f.sky_fill2 = RAMP_SLIME.base + 2;
  f.sky_offset_y = SAMPLE_SKY_VERTICAL_OFFSET;
  f.panorama_width = SAMPLE_SKY_WIDTH;
  f.panorama_height = SAMPLE_SKY_HEIGHT;
  f.sky = sky_panorama(SAMPLE_SKY_WIDTH, SAMPLE_SKY_HEIGHT);
  // The four tints: glass, a red flash, shadow and a white flash.
  f.blend = {{{40, 160, 200, 96}, {200, 0, 0, 128}, {0, 0, 0, 160}, {255, 255, 255, 64}}};
  f.arena_colours = u32(sample_arena_colours(level_dir));
  f.palette = sample_level_palette();
  return f;
}

std::vector<std::pair<std::string, Bytes>> sample_level_files() {
  std::vector<std::pair<std::string, Bytes>> files;
  for (int n = 1; n <= 8; ++n) {
    const std::string k = std::to_string(n);
    const std::string path = "TRAVERSE/LEVEL" + k + "/LEVEL" + k + ".DTI";
    LevelFile level = sample_level(n);
    // Written before the level is changed for the small copy below.
    files.push_back({path, level_data_file(level)});
    if (!small_traverse_holds(n)) continue;
    // The small copy's sky has 900 columns instead of 1800 at the same 240 rows. It is drawn
    // again, since the picture must match the stored width; all else stays as in the full file.
    level.panorama_width = SAMPLE_SKY_WIDTH / 2;
    level.sky = sky_panorama(level.panorama_width, level.panorama_height);
    files.push_back({small_traverse_path(path), level_data_file(level)});
  }
  return files;
}

}  // namespace mkdata
