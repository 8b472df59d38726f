// The firing range of the sample data's level 6 (see sample_range.h).
#include "mkdata/sample_range.h"

#include "level/traverse/level_data.h"
#include "mkdata/sample_play.h"
#include "render/scene_walk.h"

namespace mkdata {

namespace {

constexpr const char* RANGE = "ZRANGE1";
constexpr f64 X0 = 600, X1 = 860, Y0 = 100, Y1 = 140, HIGH = 14;
// RANGE_SCRIPT writes the pad's group out as the 3 in SetGroupHitScript, so a change of PAD_GROUP
// needs one there as well.
constexpr u32 PAD_GROUP = 3, LIFT_GROUP = 4;
constexpr f64 PAD_X0 = 680, PAD_X1 = 720, PAD_Y0 = 110, PAD_Y1 = 130;
constexpr f64 LIFT_X0 = 740, LIFT_X1 = 748, LIFT_Y0 = 116, LIFT_Y1 = 124;
constexpr f32 LIFT_TOP = 20;
constexpr f32 TARGET_X = 830, TARGET_Y = 124;

// `POD1` is the part name that the model in add_sample_range_commands gives to the pod, and the
// fan's 1 is the id of the hot spot that add_sample_range_spots pushes. Each pair has to be
// changed together.
constexpr const char* RANGE_SCRIPT = R"(
; The range's own script: a lobbed grenade that lands on the pad (face
; group 3) is flung along the pad's path; the lift's updraft (the fan hot
; spot 1) rises at a pace that takes a hero to its top in about two
; seconds.
range_arena:
    SetGroupHitScript 4 3 range_fling
    CreateFan 1 "ZLIFT" 0 6 2.5
    End
range_fling:
    SwitchBulletToPath range_fling_path
    End

; The target: its pod is a weak point of 40; the blast that takes its points
; blows it off.
zpods:
    SetHealth 5000
    SetWeakPoints "POD" 3 40
    SetResume
    IfHitPart "POD1" gosub zpods_pod1
    EndRun
zpods_pod1:
    BlowOff 0 1 "POD1"
    Return
)";

LevelHotSpot placed(u32 type, i32 id, std::array<f32, 6> box, const char* name) { return {type, id, 0, box, name}; }

}  // namespace

void add_sample_range_arenas(int level_dir, std::vector<SampleArena>& arenas) {
  if (level_dir != RANGE_LEVEL_DIR) return;
  SampleArena a{RANGE, {}, {}, true};
  // `r` refers into `a`, so the room has to be finished before `a` is moved into the list at the
  // end.
  RoomBuilder& r = a.room;
  const i16 ground = r.material("PANEL1"), wall = r.material("BRICK1"), pad = r.material("PANEL2");
  const i16 stripes = r.material("STRIPE1");
  // The floor in strips round the pad and the lift's square.
  r.floor(X0, Y0, PAD_X0, Y1, 0, ground);
  // The columns that hold a square are cut in three so that the faces meet without overlapping: y
  // 100 to 110, 110 to 130 and 130 to 140 at the pad, and y 100 to 116, 116 to 124 and 124 to 140
  // at the lift.
  r.floor(PAD_X0, Y0, PAD_X1, PAD_Y0, 0, ground);
  r.floor(PAD_X0, PAD_Y0, PAD_X1, PAD_Y1, 0, pad, PAD_GROUP << FACE_GROUP_SHIFT);
  r.floor(PAD_X0, PAD_Y1, PAD_X1, Y1, 0, ground);
  r.floor(PAD_X1, Y0, LIFT_X0, Y1, 0, ground);
  r.floor(LIFT_X0, Y0, LIFT_X1, LIFT_Y0, 0, ground);
  r.floor(LIFT_X0, LIFT_Y0, LIFT_X1, LIFT_Y1, 0, stripes, LIFT_GROUP << FACE_GROUP_SHIFT);
  r.floor(LIFT_X0, LIFT_Y1, LIFT_X1, Y1, 0, ground);
  r.floor(LIFT_X1, Y0, X1, Y1, 0, ground);
  r.walls({{X0, Y0}, {X0, Y1}, {X1, Y1}, {X1, Y0}}, 0, HIGH, wall);
  arenas.push_back(std::move(a));
}

void add_sample_range_spots(int level_dir, LevelFile& level) {
  if (level_dir != RANGE_LEVEL_DIR) return;
  // The arena is looked up by name, so add_sample_range_arenas must have done its part first.
  // Without the arena neither the spots nor the warp are added.
  const i32 range = level_arena_index(level, RANGE);
  if (range < 0) return;
  std::vector<LevelHotSpot>& s = level.arenas[size_t(range)].hot_spots;
  f32 x = 612;
  for (const char* name : {"SW_HOME", "SW_SGREN", "SW_HGREN", "SW_LGREN", "SW_BONES"}) {
    s.push_back(placed(HOT_SPOT_PICK, 0, {x, 120, 0, 0, 0, 0}, name));
    x += 4;
  }
  // The fan fills a real box, from the floor up to LIFT_TOP, while the point spots around it leave
  // the second corner at 0.
  s.push_back(placed(HOT_SPOT_FAN, 1, {f32(LIFT_X0), f32(LIFT_Y0), 0, f32(LIFT_X1), f32(LIFT_Y1), LIFT_TOP}, ""));
  s.push_back(placed(HOT_SPOT_GEN, 0, {TARGET_X, TARGET_Y, 0, 0, 0, 0}, "ZPODS"));
  level.warps.push_back({RANGE_WARP, range, {606, 120, 0}, 0});
}

// The path starts 1 above the pad's middle and ends at (829, 124, 11), 1 above the slab's top at z
// 10. Its second key gets half of (790 - 700, 122 - 120, 16 - 1) as its tangent, which is (45, 1,
// 7.5).
void add_sample_range_commands(int level_dir, CommandFileSource& source) {
  if (level_dir != RANGE_LEVEL_DIR) return;
  // Up from the pad's middle, over the range and down onto the target's top.
  source.script += std::string(RANGE_SCRIPT) + path_text("range_fling_path", {{0, {700, 120, 1}},
                                                                              {20, {730, 120, 16}},
                                                                              {50, {790, 122, 16}},
                                                                              {70, {TARGET_X - 1, TARGET_Y, 11}}});
  // A slab facing west with the pod on its face at the eye height of a hero
  // standing on the floor.
  source.enemy_types.push_back(
      {"ZPODS", model_data(box_model({"PANEL2", "STRIPE1"}, {box_part("SLAB", {-0.5f, -3, 0}, {0.5f, 3, 10}, 0),
                                                              box_part("POD1", {-1.5f, -1.5f, 3.5f}, {-0.5f, 1.5f, 6.5f}, 1)}))});
  source.main_scripts.push_back({std::string(RANGE) + "$ZPODS_0", "zpods"});
  source.records.push_back({RANGE, "", "", "range_arena"});
}

}  // namespace mkdata
