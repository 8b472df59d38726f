#include "mkdata/sample_levelplay.h"

#include "level/traverse/level_data.h"
#include "mkdata/sample_materials.h"
#include "mkdata/sample_play.h"
#include "mkdata/textures.h"
#include "render/scene_walk.h"

namespace mkdata {

namespace {

// The lane's ends and the line the passages lie on.
constexpr f32 LANE_X0 = 400, LANE_X1 = 420;
constexpr f32 SOUTH_END = 3950, SOUTH_GATE = 3970, NORTH_GATE = 4030, NORTH_END = 4050;
// Connection numbers of the passages (clear of the courtyard's).
constexpr i32 SOUTH_PASSAGE = CONNECT_ID_BASE + 40, NORTH_PASSAGE = CONNECT_ID_BASE + 41;
// A hump on the lane's east side, x 414..419: up from the south passage's
// line to 2 high at y 3981 and down again by y 3991. Its south slope is a
// slide zone (MEAT_3's script) that throws a hero stepping onto it into a
// slide south, down it and over the passage into CMEAT_1. The lane's middle
// (x 410), where the hero walks, stays clear of it.
constexpr f32 HUMP_X0 = 414, HUMP_X1 = 419, HUMP_Y0 = SOUTH_GATE + 1, HUMP_TOP_Y = 3981, HUMP_Y1 = 3991, HUMP_Z = 2;
constexpr std::array<f32, 6> LANE_SLIDE = {HUMP_X0, HUMP_Y0, 0, HUMP_X1, HUMP_TOP_Y, HUMP_Z + 1};
constexpr u32 HOT_SPOT_SLIDE_ZONE = 9;
// A snowboard waits on the lane's west side in CMEAT_1, and its course runs
// north up the lane into MEAT_3.
constexpr f32 LANE_BOARD_X = 405, LANE_BOARD_FROM_Y = 3959, LANE_BOARD_TO_Y = 3996;
// DANT_2's belt: a strip of floor (face group 1) from its west wall, x
// 440..476 and y 24..32, that DANT_2's script runs east with a directional
// fan that runs and stands by turns.
constexpr f32 BELT_X1 = 476, BELT_Y0 = 24, BELT_Y1 = 32;
constexpr u32 BELT_GROUP = 1;
// A health apple high over DANT_2's floor, beyond the row of pickups,
// falls as the hero comes in and floats down under its parachute.
constexpr std::array<f32, 3> DANT_DROP = {490, 18, 40};

SampleArena lane_part(const char* name, bool main, f32 y0, f32 y1, int seed) {
  SampleArena a{name, {}, {}, main};
  if (main)
    a.own_materials = {texture_material("MEATFLR", 2, 64, 64, texture_panels(64, 64, RAMP_BRICK, u32(seed)))};
  RoomBuilder& r = a.room;
  const i16 ground = r.material(main ? "MEATFLR" : "PANEL1"), edge = r.material("STRIPE1");
  r.floor(LANE_X0, y0, LANE_X1, y1, 0, ground);
  if (main) {
    // Walls round it, with the doorways of the passages at its ends.
    constexpr f32 SIDE = 4, WIDTH = LANE_X1 - LANE_X0;
    r.floor(LANE_X0 - SIDE, y0, LANE_X0, y1, 0, ground);
    r.floor(LANE_X1, y0, LANE_X1 + SIDE, y1, 0, ground);
    r.walls({{LANE_X0 - SIDE, y0}, {LANE_X0 - SIDE, y1}, {LANE_X1 + SIDE, y1}, {LANE_X1 + SIDE, y0}}, 0, 16,
            r.material("BRICK1"), {{1, SIDE, SIDE + WIDTH, 10}, {3, SIDE, SIDE + WIDTH, 10}});
  }
  // Low kerbs along the sides, so that the lane shows where it runs.
  r.block(LANE_X0, y0, LANE_X0 + 1, y1, 0, 1, edge, edge);
  r.block(LANE_X1 - 1, y0, LANE_X1, y1, 0, 1, edge, edge);
  if (main) {
    // The hump: its two slopes and its two sides.
    r.polygon({{HUMP_X0, HUMP_Y0, 0}, {HUMP_X1, HUMP_Y0, 0}, {HUMP_X1, HUMP_TOP_Y, HUMP_Z}, {HUMP_X0, HUMP_TOP_Y, HUMP_Z}},
              edge);
    r.polygon({{HUMP_X0, HUMP_TOP_Y, HUMP_Z}, {HUMP_X1, HUMP_TOP_Y, HUMP_Z}, {HUMP_X1, HUMP_Y1, 0}, {HUMP_X0, HUMP_Y1, 0}},
              edge);
    r.polygon({{HUMP_X0, HUMP_Y1, 0}, {HUMP_X0, HUMP_Y0, 0}, {HUMP_X0, HUMP_TOP_Y, HUMP_Z}}, ground);
    r.polygon({{HUMP_X1, HUMP_Y0, 0}, {HUMP_X1, HUMP_Y1, 0}, {HUMP_X1, HUMP_TOP_Y, HUMP_Z}}, ground);
  }
  return a;
}

SampleArena lone() {
  SampleArena a{"cLONE", {}, {}, false};
  RoomBuilder& r = a.room;
  const i16 ground = r.material("PANEL1"), stone = r.material("BRICK1"), stripes = r.material("STRIPE1");
  r.floor(520, 0, 580, 40, 0, ground);
  r.block(520, 15, 530, 25, 0, 100, stone, stripes);
  return a;
}

SampleArena dant() {
  SampleArena a{"DANT_2", {}, {}, true};
  a.own_materials = {texture_material("DANTWALL", 2, 64, 64, texture_bricks(64, 64, RAMP_RUST, 808)),
                     texture_material("DANTFLR", 2, 64, 64, texture_panels(64, 64, RAMP_METAL, 809))};
  RoomBuilder& r = a.room;
  const i16 wall = r.material("DANTWALL"), ground = r.material("DANTFLR"), metal = r.material("PANEL1");
  r.floor(440, 0, 500, BELT_Y0, 0, ground);
  r.floor(440, BELT_Y0, BELT_X1, BELT_Y1, 0, r.material("STRIPE1"), BELT_GROUP << FACE_GROUP_SHIFT);
  r.floor(BELT_X1, BELT_Y0, 500, BELT_Y1, 0, ground);
  r.floor(440, BELT_Y1, 500, 40, 0, ground);
  r.walls({{440, 0}, {440, 40}, {500, 40}, {500, 0}}, 0, 16, wall);
  r.block(480, 4, 484, 16, 0, 14, wall, metal);
  return a;
}

LevelHotSpot spot(u32 type, i32 id, u32 kind, std::array<f32, 6> b) { return {type, id, kind, b, {}}; }
LevelHotSpot pickup(f32 x, f32 y, const char* name) { return {HOT_SPOT_PICK, 0, 0, {x, y, 0, 0, 0, 0}, name}; }
LevelHotSpot generator(f32 x, f32 y, const char* name) { return {HOT_SPOT_GEN, 0, 0, {x, y, 0, 0, 0, 0}, name}; }

constexpr const char* LEVELPLAY_SCRIPT = R"(
; MEAT_3: the slide zone on the lane's east side sends the hero sliding
; south (ended where he crosses into CMEAT_1).
meat_arena:
    SetResume
    SlideZone 1 270 6
    EndRun

; DANT_2: the belt runs east at 4 units a second for three seconds, then
; stands for three; its stripes scroll while it runs.
dant_arena:
    CreateDirectionalFan 1 "BELT" 0 1 0 0 0.5 0
    SetResume
    IfTimer 3 gosub dant_belt
    EndRun
dant_belt:
    GotoIndexed arena.0 2 dant_belt_on dant_belt_off
dant_belt_on:
    SetFanStrength "BELT" 4 0
    SetVar arena.0 1
    Return
dant_belt_off:
    SetFanStrength "BELT" 0 0
    SetVar arena.0 0
    Return

; DANT_2's dropped apple falls onto the floor.
dant_drop_init:
    Gravity 1
    SetCollide 1
    EndRun

; The lane's snowboard: ridden, it runs its course north; in MEAT_3 (from
; y 3990) it drops the hero, and three seconds later it is back.
lane_board_init:
    SetFlags 0x2000000
    SetHeading 90
    EndRun
lane_board:
    FollowPath lane_board_path 0 0 0 0 0 0 0
    SetPathStop 0
lane_board_waiting:
    SetResume
    IfControlAlien goto lane_board_ridden
    EndRun
lane_board_ridden:
    SetResume
    IfInBox 400 3990 -10 420 4030 20 goto lane_board_done
    IfStateTimer 4 goto lane_board_done
    EndRun
lane_board_done:
    ClearFlags 0x2000000
    Wait 3
    StopMoving
    SetFlags 0x2000000
    RandomGoto 1 lane_board
)";

constexpr const char* DANT_PICKUPS[] = {"SW_HBOMB", "SW_HBOMB", "SW_GATT", "SW_GATT", "SW_H150"};

}  // namespace

void add_sample_levelplay_arenas(int level_dir, std::vector<SampleArena>& arenas) {
  if (level_dir != LEVELPLAY_LEVEL_DIR) return;
  arenas.push_back(lane_part("MEAT_3", true, SOUTH_GATE, NORTH_GATE, 803));
  arenas.push_back(lane_part("CMEAT_1", false, SOUTH_END, SOUTH_GATE, 0));
  arenas.push_back(lane_part("CMEAT_3", false, NORTH_GATE, NORTH_END, 0));
  arenas.push_back(lone());
  arenas.push_back(dant());
}

void add_sample_levelplay_spots(int level_dir, LevelFile& f) {
  if (level_dir != LEVELPLAY_LEVEL_DIR) return;
  auto index = [&f](const char* name) { return level_arena_index(f, name); };
  const i32 meat = index("MEAT_3"), south = index("CMEAT_1"), north = index("CMEAT_3");
  const i32 lone1 = index("cLONE"), dant2 = index("DANT_2");
  const std::array<f32, 6> south_gate{LANE_X0, SOUTH_GATE, 0, LANE_X1, SOUTH_GATE, 10};
  const std::array<f32, 6> north_gate{LANE_X0, NORTH_GATE, 0, LANE_X1, NORTH_GATE, 10};
  // Northward (+y) passages are of kind 3, southward of kind 2.
  f.arenas[size_t(meat)].hot_spots = {
      spot(HOT_SPOT_SLIDE_ZONE, 0, 0, LANE_SLIDE),
      spot(HOT_SPOT_CONNECT, SOUTH_PASSAGE, 2, south_gate),
      spot(HOT_SPOT_CONNECT, NORTH_PASSAGE, 3, north_gate),
      spot(HOT_SPOT_SHOW, south, 0, {LANE_X0, SOUTH_GATE, 0, LANE_X1, 3990, 10}),
      spot(HOT_SPOT_PRELOAD, north, 0, {LANE_X0, 4005, 0, LANE_X1, 4012, 10}),
      spot(HOT_SPOT_SHOW, north, 0, {LANE_X0, 4012, 0, LANE_X1, NORTH_GATE, 10}),
  };
  f.arenas[size_t(south)].hot_spots = {
      spot(HOT_SPOT_CONNECT, SOUTH_PASSAGE, 3, south_gate),
      spot(HOT_SPOT_SHOW, meat, 0, {LANE_X0, 3960, 0, LANE_X1, SOUTH_GATE, 10}),
      generator(LANE_BOARD_X, LANE_BOARD_FROM_Y, "XSNOWB"),
  };
  f.arenas[size_t(north)].hot_spots = {
      spot(HOT_SPOT_CONNECT, NORTH_PASSAGE, 2, north_gate),
      spot(HOT_SPOT_SHOW, meat, 0, {LANE_X0, NORTH_GATE, 0, LANE_X1, 4040, 10}),
  };
  f32 x = 446;
  for (const char* name : DANT_PICKUPS) {
    f.arenas[size_t(dant2)].hot_spots.push_back(pickup(x, 10, name));
    x += 4;
  }
  f.arenas[size_t(dant2)].hot_spots.push_back({HOT_SPOT_PICK, 0, 0, {DANT_DROP[0], DANT_DROP[1], DANT_DROP[2], 0, 0, 0}, "SW_H25"});
  f.warps.push_back({7, meat, {410, 3975, 0}, 90});
  f.warps.push_back({8, south, {410, 3960, 0}, 90});
  f.warps.push_back({9, lone1, {524, 20, 100}, 0});
  f.warps.push_back({0, dant2, {442, 10, 0}, 0});
}

bool sample_levelplay_drops_from(const f32 pos[3]) {
  return pos[0] == DANT_DROP[0] && pos[1] == DANT_DROP[1] && pos[2] == DANT_DROP[2];
}

void add_sample_levelplay_commands(int level_dir, CommandFileSource& source) {
  if (level_dir != LEVELPLAY_LEVEL_DIR) return;
  for (const char* name : {"SW_HBOMB", "SW_GATT", "SW_H150", "SW_H25"})
    source.main_scripts.push_back({std::string("DANT_2$") + name, "pickup"});
  source.init_scripts.push_back({"DANT_2$SW_H150", "runner_init"});
  source.init_scripts.push_back({"DANT_2$SW_H25", "dant_drop_init"});
  source.main_scripts.push_back({"CMEAT_1$XSNOWB_0", "lane_board"});
  source.init_scripts.push_back({"CMEAT_1$XSNOWB", "lane_board_init"});
  source.records.push_back({"MEAT_3", "", "", "meat_arena"});
  source.records.push_back({"DANT_2", "", "", "dant_arena"});
  source.script += LEVELPLAY_SCRIPT;
  source.script += path_text("lane_board_path", {{0, {LANE_BOARD_X, LANE_BOARD_FROM_Y, 0}},
                                                 {i32(LANE_BOARD_TO_Y - LANE_BOARD_FROM_Y), {LANE_BOARD_X, LANE_BOARD_TO_Y, 0}}});
}

}  // namespace mkdata
