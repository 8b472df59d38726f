// The far arenas of level 5 and the aliens that raise its scenes: the ship
// watched by the orbiting camera, and the robots watched from fixed places.
#include "mkdata/sample_scenes.h"

#include <array>

#include "level/traverse/level_data.h"
#include "mkdata/sample_commands.h"
#include "mkdata/sample_materials.h"
#include "mkdata/textures.h"

namespace mkdata {

namespace {

constexpr const char* PIT = "XBNPIT";
constexpr const char* VIEW_A = "VIEWA";
constexpr const char* VIEW_B = "VIEWB";
// SCENE_SCRIPT writes these heights out again: the ship flies at z -2250, which is PIT_FLOOR + 15,
// and the robots walk at -360 and 305. A floor that moves has to be changed in both places.
constexpr f32 PIT_FLOOR = -2265, VIEW_A_FLOOR = -360, VIEW_B_FLOOR = 305;

// xbn_next counts the ship's legs in own.0 and picks the next one through GotoIndexed. A further
// leg needs its label in that list and has to jump back to xbn_fly, as xbn_c1 and xbn_c2 do,
// because the firing timer and the test for the end of the motion are there.
constexpr const char* SCENE_SCRIPT = R"(
; The ship: a second after the hero comes the orbiting camera looks up at
; it from below; it flies off (the camera follows behind it once it is 12
; away) round the pit, firing a bolt every second in a flash; then the camera
; rises
; behind it, and the scene ends.
xbn_ship:
    SetTopSpeed 8
    SetAccel 20
    SetDecel 20
    Wait 1
    LevelEvent 52
    Wait 1
    MoveTo 445 80 -2250
xbn_fly:
    SetResume
    IfTimer 1 gosub xbn_fire
    IfNoMotion goto xbn_next
    EndRun
xbn_next:
    AddVar own.0 1
    GotoIndexed own.0 4 xbn_fly xbn_c1 xbn_c2 xbn_rise
xbn_c1:
    MoveTo 445 98 -2250
    RandomGoto 1 xbn_fly
xbn_c2:
    MoveTo 415 98 -2250
    RandomGoto 1 xbn_fly
xbn_fire:
    FireBullet 0 0 "BOLT" xbn_bolt
    Flash 60
    Return
xbn_rise:
    LevelEvent 55
    MoveTo 430 90 -2250
    Wait 2
    LevelEvent 53
    End
xbn_bolt:
    SetSpeed 20
    SetBehaviourValue 1.5
    End

; The flapper circles over the pit.
xm5_flap:
    SetResume
    Turn 60
    EndRun

; The soldier turns on the spot.
xev_turner:
    SetResume
    Turn 45
    EndRun

; A robot of the fixed cameras: a second after the hero comes it raises its
; scene, walks a square round the room's middle and ends the scene.
xev_a:
    SetTopSpeed 8
    SetAccel 30
    SetDecel 30
    Wait 1
    LevelEvent 91
    MoveTo -105 3335 -360
    Wait 1.5
    MoveTo -105 3360 -360
    Wait 1.5
    LevelEvent 92
    End
xev_b:
    SetTopSpeed 8
    SetAccel 30
    SetDecel 30
    Wait 1
    LevelEvent 93
    MoveTo 1175 4995 305
    Wait 1.5
    MoveTo 1175 5025 305
    Wait 1.5
    LevelEvent 53
    End

; The marker bears a pickup's flags: the fixed camera of event 93 stops it.
xevm_init:
    SetFlags 0x200000
    EndRun
)";

ModelSource ship() {
  // The nose points along +x, and the reference point lies 0.2 beyond the hull's front end at x 4.
  // The last argument of each box_part is an index into the texture list.
  return box_model({"PANEL2", "STRIPE1", "GRATE1"},
                   {box_part("HULL", {-4, -1.5f, -1}, {4, 1.5f, 1}, 0),
                    box_part("WINGS", {-1.5f, -5, -0.3f}, {1.5f, 5, 0.3f}, 1),
                    box_part("BRIDGE", {-1, -0.8f, 1}, {1.5f, 0.8f, 2}, 2)},
                   {{4.2f, 0, 0}});
}

ModelSource flapper() {
  return box_model({"WAVE1", "STRIPE1"}, {box_part("BODY", {-1, -0.5f, -0.5f}, {1, 0.5f, 0.5f}, 0),
                                          box_part("WINGS", {-0.4f, -3, 0}, {0.4f, 3, 0.2f}, 1)});
}

ModelSource marker() {
  // The flag sticks out to one side, from the post's edge at x 0.3 to x 2, so that the marker can
  // be seen to turn.
  return box_model({"STRIPE1"}, {box_part("POST", {-0.3f, -0.3f, 0}, {0.3f, 0.3f, 4}, 0),
                                 box_part("FLAG", {0.3f, -0.1f, 3}, {2, 0.1f, 4}, 0)});
}

SampleArena room(const char* name, f32 x0, f32 y0, f32 x1, f32 y1, f32 z, f32 height, int seed) {
  SampleArena a{name, {}, {}, true};
  // The floor texture is named after the arena, so the rooms do not clash, and the seed varies its
  // pattern. RoomBuilder has to be asked for the same name below: for VIEWA it is VIEWAF.
  a.own_materials = {texture_material(std::string(name) + "F", 2, 64, 64, texture_panels(64, 64, RAMP_METAL, u32(seed)))};
  RoomBuilder& r = a.room;
  const i16 ground = r.material(std::string(name) + "F"), wall = r.material("BRICK1");
  r.floor(x0, y0, x1, y1, z, ground);
  // The corners run clockwise seen from above, as they do in the firing range. `height` counts
  // from the floor: the pit's walls go from -2265 to -2225, which is 25 above the ship's flight.
  r.walls({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, z, z + height, wall);
  return a;
}

LevelHotSpot placed(i32 id, std::array<f32, 3> at, const char* type) {
  return {HOT_SPOT_GEN, id, 0, {at[0], at[1], at[2], 0, 0, 0}, type};
}

}  // namespace

void add_sample_scene_arenas(int level_dir, std::vector<SampleArena>& arenas) {
  if (level_dir != SCENES_LEVEL_DIR) return;
  arenas.push_back(room(PIT, 395, 55, 465, 115, PIT_FLOOR, 40, 521));
  arenas.push_back(room(VIEW_A, -150, 3320, -90, 3375, VIEW_A_FLOOR, 16, 522));
  arenas.push_back(room(VIEW_B, 1130, 4980, 1190, 5035, VIEW_B_FLOOR, 16, 523));
}

void add_sample_scene_spots(int level_dir, LevelFile& level) {
  if (level_dir != SCENES_LEVEL_DIR) return;
  const i32 pit = level_arena_index(level, PIT), a = level_arena_index(level, VIEW_A), b = level_arena_index(level, VIEW_B);
  // It is all or nothing: if one of the three arenas is not in the level, the other two get no
  // spots or warps either.
  if (pit < 0 || a < 0 || b < 0) return;
  // The list is assigned, not appended to, so hot spots that the arena had before are replaced.
  // The ship waits 15 above the floor, the height that its MoveTo commands keep, and the flapper
  // 12 above it.
  level.arenas[size_t(pit)].hot_spots = {placed(0, {425, 85, PIT_FLOOR + 15}, "XBN"),
                                         placed(0, {440, 70, PIT_FLOOR + 12}, "XM5_FLAP"),
                                         placed(0, {400, 60, PIT_FLOOR}, "XG")};
  level.arenas[size_t(a)].hot_spots = {placed(0, {-105, 3350, VIEW_A_FLOOR}, "XEV"),
                                       placed(0, {-130, 3368, VIEW_A_FLOOR}, "XEVM")};
  level.arenas[size_t(b)].hot_spots = {placed(0, {1175, 5020, VIEW_B_FLOOR}, "XEV"),
                                       placed(0, {1145, 5025, VIEW_B_FLOOR}, "XEVM")};
  // The numbers start at 7 because sample_play_warps uses 4 to 6. Each warp sets the hero down
  // near a corner, inside the walls, and heads him west, east or north (180, 0, 90).
  level.warps.push_back({7, pit, {455, 110, PIT_FLOOR}, 180});
  level.warps.push_back({8, a, {-145, 3325, VIEW_A_FLOOR}, 0});
  level.warps.push_back({9, b, {1135, 4985, VIEW_B_FLOOR}, 90});
}

void add_sample_scene_commands(int level_dir, CommandFileSource& source) {
  if (level_dir != SCENES_LEVEL_DIR) return;
  source.script += SCENE_SCRIPT;
  source.enemy_types.push_back({"XBN", model_data(ship())});
  source.enemy_types.push_back({"XM5_FLAP", model_data(flapper())});
  source.enemy_types.push_back({"XEV", model_data(sample_soldier())});
  source.enemy_types.push_back({"XEVM", model_data(marker())});
  // The arena is part of the key, which lets the XEV of VIEWA run xev_a and that of VIEWB run
  // xev_b, although both share one type and model.
  const std::string pit = std::string(PIT) + "$", a = std::string(VIEW_A) + "$", b = std::string(VIEW_B) + "$";
  source.main_scripts.push_back({pit + "XBN_0", "xbn_ship"});
  source.main_scripts.push_back({pit + "XM5_FLAP_0", "xm5_flap"});
  source.main_scripts.push_back({pit + "XG_0", "xev_turner"});
  source.main_scripts.push_back({a + "XEV_0", "xev_a"});
  source.main_scripts.push_back({b + "XEV_0", "xev_b"});
  source.main_scripts.push_back({a + "XEVM_0", "xev_turner"});
  source.main_scripts.push_back({b + "XEVM_0", "xev_turner"});
  source.init_scripts.push_back({a + "XEVM", "xevm_init"});
  source.init_scripts.push_back({b + "XEVM", "xevm_init"});
}

// The names must match those given to enemy_types above letter for letter. For a type that stands
// on the floor, such as XEV, the answer is false.
bool sample_scene_flies(const std::string& type) { return type == "XBN" || type == "XM5_FLAP"; }

}  // namespace mkdata
