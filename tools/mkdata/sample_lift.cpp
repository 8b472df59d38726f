// The lift of the sample data's level 6 (see sample_lift.h).
#include "mkdata/sample_lift.h"

#include "level/traverse/level_data.h"
#include "mkdata/sample_play.h"

namespace mkdata {

namespace {

constexpr const char* LIFT = "ZLIFT1";
constexpr f64 X0 = 900, X1 = 940, Y0 = 100, Y1 = 140, HIGH = 24;
constexpr f64 LEDGE_Y = 130, LEDGE_Z = 20;
// The well under the car, south of the ledge, and the car's place in it.
constexpr f64 WELL_X0 = 916, WELL_X1 = 924, WELL_Y0 = 122, WELL_DEPTH = 1;
constexpr f32 CAR_X = 920, CAR_Y = 126;
// The car stands on the well's floor; its deck's top is then level with
// the floor round the well, and at the ledge's top when it has risen by the
// ledge's height.
constexpr f32 CAR_LOW = f32(-WELL_DEPTH), CAR_HIGH = f32(LEDGE_Z - WELL_DEPTH);

constexpr const char* LIFT_SCRIPT = R"(
; The lift car: a platform that carries the hero. Stepped on, it waits a
; second and rises to the ledge's top (its path's last frame a little
; short of it, it is set there), where it lets him go; three seconds later
; it goes down again for the next ride.
zlift_init:
    SetPlatform 2
    EndRun
zlift:
    SetResume
    IfCarryingHero goto zlift_ridden
    EndRun
zlift_ridden:
    Wait 1
    FollowPath zlift_up 0 1 0 0 0 0 0
zlift_rising:
    SetResume
    IfNoPath goto zlift_top
    EndRun
zlift_top:
    SetPosition 920 126 19
    SetPlatform 1
    Wait 3
    FollowPath zlift_down 0 1 0 0 0 0 0
zlift_sinking:
    SetResume
    IfNoPath goto zlift_bottom
    EndRun
zlift_bottom:
    SetPosition 920 126 -1
    SetPlatform 2
    RandomGoto 1 zlift
)";

}  // namespace

void add_sample_lift_arenas(int level_dir, std::vector<SampleArena>& arenas) {
  if (level_dir != LIFT_LEVEL_DIR) return;
  SampleArena a{LIFT, {}, {}, true};
  RoomBuilder& r = a.room;
  const i16 ground = r.material("PANEL1"), wall = r.material("BRICK1"), stripes = r.material("STRIPE1");
  // The floor round the well, the well's floor and its three sides (the
  // ledge's face is its fourth).
  r.floor(X0, Y0, X1, WELL_Y0, 0, ground);
  r.floor(X0, WELL_Y0, WELL_X0, LEDGE_Y, 0, ground);
  r.floor(WELL_X1, WELL_Y0, X1, LEDGE_Y, 0, ground);
  r.floor(WELL_X0, WELL_Y0, WELL_X1, LEDGE_Y, -WELL_DEPTH, stripes);
  r.wall(WELL_X1, WELL_Y0, WELL_X0, WELL_Y0, -WELL_DEPTH, 0, stripes);
  r.wall(WELL_X0, WELL_Y0, WELL_X0, LEDGE_Y, -WELL_DEPTH, 0, stripes);
  r.wall(WELL_X1, LEDGE_Y, WELL_X1, WELL_Y0, -WELL_DEPTH, 0, stripes);
  // The ledge: its top and its face, down into the well.
  r.floor(X0, LEDGE_Y, X1, Y1, LEDGE_Z, ground);
  r.wall(X0, LEDGE_Y, X1, LEDGE_Y, -WELL_DEPTH, LEDGE_Z, wall);
  r.walls({{X0, Y0}, {X0, Y1}, {X1, Y1}, {X1, Y0}}, 0, HIGH, wall);
  arenas.push_back(std::move(a));
}

void add_sample_lift_spots(int level_dir, LevelFile& level) {
  if (level_dir != LIFT_LEVEL_DIR) return;
  const i32 lift = level_arena_index(level, LIFT);
  if (lift < 0) return;
  level.arenas[size_t(lift)].hot_spots = {{HOT_SPOT_GEN, 0, 0, {CAR_X, CAR_Y, CAR_LOW, 0, 0, 0}, "ZLIFT"},
                                          {HOT_SPOT_PICK, 0, 0, {CAR_X, 136, f32(LEDGE_Z), 0, 0, 0}, "SW_HOME"}};
  level.warps.push_back({LIFT_WARP, lift, {CAR_X, 108, 0}, 90});
}

void add_sample_lift_commands(int level_dir, CommandFileSource& source) {
  if (level_dir != LIFT_LEVEL_DIR) return;
  source.script += std::string(LIFT_SCRIPT) +
                   path_text("zlift_up", {{0, {CAR_X, CAR_Y, CAR_LOW}}, {60, {CAR_X, CAR_Y, CAR_HIGH}}}) +
                   path_text("zlift_down", {{0, {CAR_X, CAR_Y, CAR_HIGH}}, {60, {CAR_X, CAR_Y, CAR_LOW}}});
  // The deck fills the well; a post at its south-east corner marks it out.
  const f32 deck = f32(WELL_DEPTH);
  source.enemy_types.push_back(
      {"ZLIFT", model_data(box_model({"STRIPE1", "PANEL2"}, {box_part("DECK", {-4, -4, 0}, {4, 4, deck}, 0),
                                                             box_part("POST", {3, -4, deck}, {4, -3, deck + 3}, 1)}))});
  const std::string in = std::string(LIFT) + "$";
  source.main_scripts.push_back({in + "ZLIFT_0", "zlift"});
  source.main_scripts.push_back({in + "SW_HOME", "pickup"});
  source.init_scripts.push_back({in + "ZLIFT", "zlift_init"});
}

}  // namespace mkdata
