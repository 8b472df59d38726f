// The living aliens of the sample data's level 4: a patrol, a shooter, a
// target for the sniper and a formation of drones in the courtyard.
#include "mkdata/sample_aliens.h"

#include <array>

#include "alien/alien_targeting.h"
#include "level/level_data.h"
#include "mkdata/sample_commands.h"

namespace mkdata {

namespace {

constexpr const char* ALIEN_SCRIPT = R"(
; The patrol: a soldier on the ground walks to one of the patrol points
; near the one it stands at, rests there a second and picks the next.
patroller:
    Gravity 1
    SetCollide 1
    SetTopSpeed 15
    SetAccel 60
    SetDecel 60
    SetResume
    IfNoMotion gosub patrol_next
    EndRun
patrol_next:
    Wait 1
    IfPickPatrolPoint 1 gosub patrol_picked
    Return
patrol_picked:
    AddVar own.1 1             ; patrol points picked
    Return

; The shooter keeps turned to the hero and, every second and a half, fires
; a bolt at him from its gun, level, when it sees him within 30.
shooter:
    SetResume
    FaceTarget
    IfTimer 1.5 gosub shooter_look
    EndRun
shooter_look:
    IfSeesHero 30 60 gosub shooter_fire
    Return
shooter_fire:
    FireBullet 0 0 "BOLT" shooter_bolt
    AddVar own.1 1             ; bolts fired
    Return

; A bolt flies straight on for a second and a half; one that touches the
; hero hurts him and is gone.
shooter_bolt:
    SetSpeed 60
    SetBehaviourValue 1.5
    SetResume
    IfTouchingHero goto shooter_bolt_hit
    EndRun
shooter_bolt_hit:
    HurtHero 4
    Vanish

; The target stands facing the hero's start. One hit kills it: its head
; flies off, and a second later it blows up.
target:
    StopAnim
    SetHealth 1
    SetHeading 180
    SetDeathScript target_dies
    End
target_dies:
    BlowOff 0 1 "XG1_HEAD"
    Wait 1
    BlowUp 0 0 1

; Every drone flies at up to 30 a second.
drone_init:
    SetTopSpeed 30
    SetAccel 60
    EndRun

; The leading drone calls the others into formation, then circles at 8 a
; second, turning 45 degrees a second.
drone_leader:
    CommandAliens 1 2 "XW"
    SetTopSpeed 8
    MoveMode88 1
    SetResume
    Turn 45
    EndRun

; The others only keep their places beside the leader.
drone_wing:
    End
)";

// A placement of an alien of the type, with its number, at (x, y, z).
LevelHotSpot placed(i32 id, std::array<f32, 3> at, const char* type) {
  return {HOT_SPOT_GEN, id, 0, {at[0], at[1], at[2], 0, 0, 0}, type};
}

LevelHotSpot patrol_point(i32 id, std::array<f32, 3> at) {
  return {HOT_SPOT_PATROL, id, 0, {at[0], at[1], at[2], at[0], at[1], at[2]}, ""};
}

// The table entry of the key: replaced when the table has it, else added.
void set_entry(std::vector<CmiEntry>& table, const std::string& key, const std::string& label) {
  for (CmiEntry& e : table)
    if (e.key == key) {
      e.label = label;
      return;
    }
  table.push_back({key, label});
}

// The drone: a flat hull with a dome on top.
ModelSource drone() {
  return box_model({"PANEL2", "GRATE1"}, {box_part("HULL", {-1.5f, -1.0f, 0}, {1.5f, 1.0f, 0.8f}, 0),
                                          box_part("DOME", {-0.6f, -0.6f, 0.8f}, {0.6f, 0.6f, 1.5f}, 1)});
}

}  // namespace

void add_sample_aliens(int level_dir, CommandFileSource& source) {
  if (level_dir != ALIENS_LEVEL_DIR) return;
  source.script += ALIEN_SCRIPT;
  source.enemy_types.push_back({"XW", model_data(drone())});
  set_entry(source.main_scripts, "ROOM1$XG_0", "patroller");
  set_entry(source.main_scripts, "ROOM1$XG_1", "shooter");
  set_entry(source.main_scripts, "ROOM1$XG_2", "target");
  set_entry(source.main_scripts, "ROOM1$XW_0", "drone_leader");
  for (int k = 1; k <= 4; ++k) set_entry(source.main_scripts, "ROOM1$XW_" + std::to_string(k), "drone_wing");
  set_entry(source.init_scripts, "ROOM1$XW", "drone_init");
}

bool sample_alien_flies(const std::string& type) { return type == "XW"; }

void add_sample_alien_spots(int level_dir, const std::string& arena, std::vector<LevelHotSpot>& spots) {
  if (level_dir != ALIENS_LEVEL_DIR || arena != "ROOM1") return;
  // The patrol points, between the south pillar and the pool.
  spots.push_back(patrol_point(0, {22, 4, 0}));
  spots.push_back(patrol_point(1, {40, 3, 0}));
  spots.push_back(patrol_point(2, {30, 11, 0}));
  // The target, on the hero's line of sight as he starts.
  spots.push_back(placed(2, {30, 20, 0}, "XG"));
  // The drones: the leader over the pool's west end, the others 8 above.
  spots.push_back(placed(0, {32, 10, 12}, "XW"));
  for (i32 k = 1; k <= 4; ++k) spots.push_back(placed(k, {14.0f + 6.0f * f32(k), 4, 20}, "XW"));
}

}  // namespace mkdata
