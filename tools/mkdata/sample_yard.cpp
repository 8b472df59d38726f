// The yard of the sample data's level 3 and the aliens that live there: a
// door, soldiers that take cover, a strafing flyer, a rider, a pendulum, a
// hopper, a pacing tram, a tower that draws the view and a lane gunner.
#include "mkdata/sample_yard.h"

#include <array>
#include <cstdio>

#include "alien/motion/alien_targeting.h"
#include "level/traverse/level_data.h"
#include "mkdata/sample_commands.h"
#include "mkdata/sample_materials.h"
#include "mkdata/sample_play.h"
#include "mkdata/textures.h"

namespace mkdata {

namespace {

constexpr const char* YARD = "ZYARD1";
constexpr const char* CLOSET = "cz1";
constexpr u32 HOT_SPOT_MOVE = 5;                 // a move point for cover and roaming
// Both ends of the passage, the yard's and the closet's, are written with this id and with the box
// DOORWAY. Change either value here, so that the two ends keep agreeing.
constexpr i32 PASSAGE = CONNECT_ID_BASE + 7;     // the yard's doorway into the closet
// Two opposite corners of a flat box in the plane x 296: y 28..36, z 0..10. The gap in the yard's
// east wall and the open west end of the closet repeat these numbers, so a moved doorway has to be
// changed in all three places and in the CreateDoor lines.
constexpr std::array<f32, 6> DOORWAY{296, 28, 0, 296, 36, 10};
constexpr int DOOR_FRAMES = 10;
// The panel is 10 high and rises 9, so its lower edge ends at z 9 and a strip of 1 still hangs
// into the 10 high opening.
constexpr f32 DOOR_LIFT = 9.0f;

// The labels are reached in two ways: by the script tables that add_sample_yard_aliens fills, and
// as operands inside the text, as CreateDoor names zdoor. A renamed label must be changed in both.
// ztram_track is not defined here; path_text appends it later. The own.N slots hold an alien's
// state: zdrone_next adds 1 to own.0 and turns a 4 back into 0 before GotoIndexed reads it, so the
// index stays within the four corners and corner 3 is followed by corner 0.
constexpr const char* YARD_SCRIPT = R"(
; The yard's own script: counts the seconds it has been shown.
yard_arena:
    SetResume
    AddVarTimed arena.0 1
    EndRun

; The keeper makes the door into the closet; asked a second time, it finds
; the door standing and makes none.
zk_keeper:
    CreateDoor 295.5 32 0 0 0 "ZDOOR" "cz1" zdoor
    Wait 1
    CreateDoor 295.5 32 0 0 0 "ZDOOR" "cz1" zdoor
    End

; The door slides up within 12 of the hero and down beyond; while open it
; is no target.
zdoor:
    SetDoorAnims @ZDOPEN @ZDSHUT
    SetDoorSounds "" "" "" ""
    SetDoorRadius 12
    SetDoorOptions 0x10
    End

; Set-up of the soldiers: they walk on the floor, the walls and blocks stop
; them; each picks another soldier as its mate.
zsol_init:
    Gravity 1
    SetCollide 1
    SetTopSpeed 20
    SetAccel 60
    SetDecel 60
    SetHealth 60
    PickOther mode 1 "ZSOL"
    PickOther "ZSOL"
    EndRun

; A soldier shot at runs to cover: a move point behind a block that the
; hero cannot see, no farther from him than it stands; it marks the hit.
zsol_guard:
    SetResume
    AvoidNeighbours
    IfHit gosub zsol_shot_at
    EndRun
zsol_shot_at:
    PaintMark
    IfVar own.1 gt 0 return
    IfCoverFound gosubelse zsol_covered zsol_exposed
    Return
zsol_covered:
    AddVar own.1 1             ; times it found cover
    Return
zsol_exposed:
    AddVar own.2 1             ; times it found none
    Return

; The other soldier roams from move point to move point, and turns to
; watch a decoy it sees.
zsol_roamer:
    SetResume
    AvoidNeighbours
    PickOther mode 2 "SW_DUMMY"
    TurnTowardLinked 1 180
    IfTimer 3 gosub zsol_roam
    EndRun
zsol_roam:
    IfPickRoamPoint gosub zsol_roamed
    Return
zsol_roamed:
    AddVar own.1 1             ; roam points picked
    Return

; The patrol walks to a far patrol point (50 or more away), then the next.
zpat:
    Gravity 1
    SetCollide 1
    SetTopSpeed 15
    SetAccel 60
    SetDecel 60
    SetResume
    IfNoMotion gosub zpat_next
    EndRun
zpat_next:
    Wait 0.5
    IfPickPatrolPoint 0 gosub zpat_picked
    Return
zpat_picked:
    AddVar own.1 1
    Return

; The strafing flyer waits two seconds, then makes its runs at the hero.
zfly_strafe:
    Wait 2
    SetSpeed 1
    MoveMode6
    End

; The drone flies round a square 14 high, a corner every time it arrives.
zfly_drone:
    SetTopSpeed 12
    SetAccel 30
    SetDecel 30
    SetResume
    IfNoMotion gosub zdrone_next
    EndRun
zdrone_next:
    AddVar own.0 1
    IfVar own.0 ge 4 gosub zdrone_round
    GotoIndexed own.0 4 zdrone_0 zdrone_1 zdrone_2 zdrone_3
    Return
zdrone_round:
    SetVar own.0 0
    AddVar own.1 1             ; rounds flown
    Return
zdrone_0:
    MoveTo 236 26 14
    Return
zdrone_1:
    MoveTo 266 26 14
    Return
zdrone_2:
    MoveTo 266 40 14
    Return
zdrone_3:
    MoveTo 236 40 14
    Return

; The rider stands on the drone's top (its point 1) and goes where it goes.
zride:
    Wait 0.5
    FollowAlien 0 1 "ZFLY_1"
    End

; The pendulum swings from its pivot 12 above it; while the detail is on,
; slime drips from it (looked for every second: the detail may be switched
; on at any time).
zpend:
    SetPendulum 226 14 16 6 1
    SetResume
    IfTimer 1 gosub zpend_drip
    EndRun
zpend_drip:
    SlSprite "SLIME" 0 1
    Return

; The hopper hums and drips slime; it leaps at the hero every two and a half
; seconds and bursts on touching him.
zhop:
    Gravity 1
    SetCollide 1
    SetGravity 60
    SetDrag 0
    PlayLoopSound "FAN"
    SetResume
    IfTimer 2.5 gosub zhop_leap
    TouchDamage 1 5 1
    EndRun
zhop_leap:
    SlSprite "SLIME" 0 0
    MoveNearTarget 100 0
    IfJumpToTarget 3600 gosub zhop_leapt
    Return
zhop_leapt:
    AddVar own.1 1             ; leaps
    Return

; The tram keeps level with the hero on its track round the yard.
ztram:
    FollowPath ztram_track 0 0 0 0 0 0 0
    SetPathSide 1
    SetPacing 1 0 1 2 4
    End

; The tower draws the hero's view up toward its top while he faces it, and
; lobs a shell at him from its top every three seconds, four in all.
ztower:
    SetResume
    CameraPitchToward 0
    IfVar own.1 ge 4 goto ztower_rest
    IfTimer 3 gosub ztower_lob
ztower_rest:
    EndRun
ztower_lob:
    CreateEnemyRelative 0 0 24.5 "BOLT" ztower_shell
    AddVar own.1 1             ; shells lobbed
    Return
; A shell flies in an arc that comes down where the hero stands, hurts him
; if it meets him and is gone where it lands. Nothing slows it in the air:
; with the default drag it would stop a few steps from the tower and drop.
ztower_shell:
    Gravity 1
    SetCollide 1
    SetGravity 30
    SetDrag 0
    LobAtHero 1 120
    SetResume
    IfTouchingHero goto ztower_shell_hit
    IfOnFloor goto ztower_shell_down
    EndRun
ztower_shell_hit:
    HurtHero 2
    Vanish
ztower_shell_down:
    Vanish

; Six seconds on, the lane gunner steps to the hero's lane every two seconds
; and, aimed at him, fires a bolt south from its gun; three bolts in all.
zlane:
    Wait 6
    SetResume
    IfVar own.1 ge 3 goto zlane_done
    IfTimer 2 gosub zlane_turn
    EndRun
zlane_turn:
    PickLaneX 204 292 60
    IfPickHeading 62 0 gosub zlane_fire
    Return
zlane_fire:
    FireBullet 1 "GUN" "BOLT" zlane_bolt
    AddVar own.1 1             ; bolts fired
    Return
zlane_done:
    SetHeading 270
    End
zlane_bolt:
    SetSpeed 60
    SetBehaviourValue 1.5
    SetResume
    IfTouchingHero goto zlane_bolt_hit
    EndRun
zlane_bolt_hit:
    HurtHero 4
    Vanish
)";

// An alien's placement uses only the first corner of the box; the second stays zero. Type and id
// together give the name the script tables use: "ZSOL" with id 1 is ZSOL_1.
LevelHotSpot placed(i32 id, std::array<f32, 3> at, const char* type) {
  return {HOT_SPOT_GEN, id, 0, {at[0], at[1], at[2], 0, 0, 0}, type};
}

// The position is written as both corners, giving a box without extent: (247, 15, 0) becomes 247,
// 15, 0, 247, 15, 0. The type name stays empty because a point places no alien.
LevelHotSpot point(u32 type, i32 id, std::array<f32, 3> at) {
  return {type, id, 0, {at[0], at[1], at[2], at[0], at[1], at[2]}, ""};
}

// The origin lies on the floor in the middle of the doorway. Set down at (295.5, 32, 0), the panel
// covers y 28..36 and x 295.1..295.9, just inside the yard's wall at x 296. The part names matter:
// door_anim picks out HCLAMP by name.
ModelSource door_model() {
  return box_model({"PANEL2", "STRIPE1"}, {box_part("PANEL", {-0.4f, -4.0f, 0}, {0.4f, 4.0f, 10.0f}, 0),
                                           box_part("HCLAMP", {-0.3f, -0.3f, 10.0f}, {0.3f, 0.3f, 10.8f}, 1),
                                           box_part("LOCK", {-0.6f, -0.6f, 4.5f}, {0.6f, 0.6f, 5.5f}, 1)});
}

// Both directions come from one formula; shutting counts the frames backward, so its first pose
// equals the last one of opening. Frames run 0..9, hence the division by 9: at k = 3 the opening
// door is up 9 * 3 / 9 = 3, the shutting one 9 * 6 / 9 = 6.
AnimSource door_anim(bool opening) {
  return posed_anim(door_model(), DOOR_FRAMES, 0.5f, [opening](const std::string& part, int k) -> Matrix12 {
    const f32 up = DOOR_LIFT * f32(opening ? k : DOOR_FRAMES - 1 - k) / f32(DOOR_FRAMES - 1);
    // Three rows of four numbers, the last of each row being the shift, so only z changes. HCLAMP
    // is held at 0 and stays above the doorway while the panel and its lock slide past it.
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, part == "HCLAMP" ? 0.0f : up};
  });
}

// The second attachment point, number 1, lies on top of the dome at 1.5. The rider's FollowAlien
// names that point, so a change of the dome's height has to move it too.
ModelSource flyer() {
  return box_model({"PANEL2", "GRATE1"}, {box_part("HULL", {-1.5f, -1.0f, 0}, {1.5f, 1.0f, 0.8f}, 0),
                                          box_part("DOME", {-0.6f, -0.6f, 0.8f}, {0.6f, 0.6f, 1.5f}, 1)},
                   {{0, 0, 0}, {0, 0, 1.5f}});
}

// Appends without looking for the key, so a key set twice stays in the table twice.
void set_entry(std::vector<CmiEntry>& table, const std::string& key, const std::string& label) {
  table.push_back({key, label});
}

}  // namespace

// Does nothing for other levels, so it can be called for any of them. The names given here are the
// ones add_sample_yard_spots looks up; without both arenas it adds no spots.
void add_sample_yard_arenas(int level_dir, std::vector<SampleArena>& arenas) {
  if (level_dir != YARD_LEVEL_DIR) return;
  SampleArena yard{YARD, {}, {}, true};
  yard.own_materials = {texture_material("YARDFLR", 2, 64, 64, texture_panels(64, 64, RAMP_METAL, 71))};
  // A reference into yard, so the room has to be finished before yard is moved into the list
  // below.
  RoomBuilder& r = yard.room;
  const i16 ground = r.material("YARDFLR"), wall = r.material("BRICK1"), metal = r.material("PANEL1");
  r.floor(200, 0, 296, 64, 0, ground);
  // The corners run clockwise seen from above, and wall k goes from corner k to the next one. Wall
  // 2 therefore runs from (296, 64) to (296, 0), the east wall, and gets the gap y 28..36, 10
  // high, that DOORWAY describes.
  r.walls({{200, 0}, {200, 64}, {296, 64}, {296, 0}}, 0, 16, wall, {{2, 28, 36, 10}});
  r.block(240, 10, 244, 20, 0, 10, wall, metal);
  r.block(240, 44, 244, 54, 0, 10, wall, metal);
  arenas.push_back(std::move(yard));

  SampleArena closet{CLOSET, {}, {}, false};
  RoomBuilder& c = closet.room;
  const i16 plate = c.material("PANEL1"), stripes = c.material("STRIPE1");
  c.floor(296, 28, 312, 36, 0, plate);
  // The ceiling is at 10, the height of the doorway, so the closet's open end and the gap in the
  // yard's wall have the same outline.
  c.ceiling(296, 28, 312, 36, 10, plate);
  // Three walls only, clockwise like the yard's; the west side at x 296 stays open because the
  // passage is there.
  c.wall(312, 28, 296, 28, 0, 10, stripes);
  c.wall(296, 36, 312, 36, 0, 10, stripes);
  c.wall(312, 36, 312, 28, 0, 10, stripes);
  arenas.push_back(std::move(closet));
}

// Needs the arenas to be in the level already, since their indices are found by name. Nothing is
// added unless both are found, so a passage never gets just one end.
void add_sample_yard_spots(int level_dir, LevelFile& level) {
  if (level_dir != YARD_LEVEL_DIR) return;
  const i32 yard = level_arena_index(level, YARD), closet = level_arena_index(level, CLOSET);
  if (yard < 0 || closet < 0) return;
  // This reference and the closet's below stay valid because level.arenas itself does not grow
  // here; only the lists of hot spots do.
  std::vector<LevelHotSpot>& y = level.arenas[size_t(yard)].hot_spots;
  y.push_back({HOT_SPOT_CONNECT, PASSAGE, 1, DOORWAY, {}});
  y.push_back(placed(0, {290, 40, 0}, "ZK"));
  y.push_back(placed(0, {284, 32, 0}, "ZSOL"));
  y.push_back(placed(1, {276, 46, 0}, "ZSOL"));
  // The patrol's corners further down lie 84 apart in x but only 46 in y. As the patrol takes
  // points 50 or more away, it goes from a corner across the yard or diagonally, not to the
  // neighbour 46 away. Moving the corners changes which legs it can take.
  y.push_back(placed(0, {206, 58, 0}, "ZPAT"));
  y.push_back(placed(0, {220, 56, 14}, "ZFLY"));
  // Starts on a corner of its own round, the one zdrone_3 flies to.
  y.push_back(placed(1, {236, 40, 14}, "ZFLY"));
  // The drone's height 14 plus its attachment point at 1.5 gives 15.5, so the rider already sits
  // in place before its script starts to follow.
  y.push_back(placed(0, {236, 40, 15.5f}, "ZRIDE"));
  // Hangs at z 4, which is the pivot's 16 in SetPendulum less the rope's 12; x and y equal the
  // pivot's.
  y.push_back(placed(0, {226, 14, 4}, "ZPEND"));
  y.push_back(placed(0, {270, 24, 0}, "ZHOP"));
  // The first point of ztram_track.
  y.push_back(placed(0, {214, 6, 0}, "ZTRAM"));
  y.push_back(placed(0, {290, 58, 0}, "ZTOWER"));
  y.push_back(placed(0, {250, 61, 0}, "ZLANE"));
  y.push_back({HOT_SPOT_PICK, 0, 0, {216, 32, 0, 0, 0, 0}, "SW_DUMMY"});  // a decoy on the hero's way
  // Cover behind the blocks (hidden from the west) and points to roam to.
  for (const std::array<f32, 3>& at : {std::array<f32, 3>{247, 15, 0}, {247, 49, 0}, {270, 8, 0}, {270, 56, 0},
                                       {262, 32, 0}, {282, 20, 0}})
    y.push_back(point(HOT_SPOT_MOVE, 0, at));
  // The patrol's corners.
  for (i32 k = 0; const std::array<f32, 3>& at : {std::array<f32, 3>{206, 6, 0}, {290, 6, 0}, {290, 52, 0}, {206, 52, 0}})
    y.push_back(point(HOT_SPOT_PATROL, k++, at));

  std::vector<LevelHotSpot>& c = level.arenas[size_t(closet)].hot_spots;
  c.push_back({HOT_SPOT_CONNECT, PASSAGE, 0, DOORWAY, {}});
  // Here the id field carries the yard's arena index, not a number of the spot's own, which is why
  // the index has to be looked up first. The box covers the half of the closet next to the
  // doorway.
  c.push_back({HOT_SPOT_SHOW, yard, 0, {296, 28, 0, 304, 36, 10}, {}});
  level.warps.push_back({YARD_WARP, yard, {206, 32, 0}, 0});
}

void add_sample_yard_aliens(int level_dir, CommandFileSource& source) {
  if (level_dir != YARD_LEVEL_DIR) return;
  source.script += YARD_SCRIPT;
  // The track's label is the one FollowPath names in ztram. The numbers before the points rise
  // along the track, and the last point repeats the first, (214, 6, 0), which closes the round.
  source.script += path_text("ztram_track", {{0, {214, 6, 0}},
                                             {72, {250, 5, 0}},
                                             {144, {282, 6, 0}},
                                             {200, {288, 32, 0}},
                                             {256, {282, 58, 0}},
                                             {328, {250, 59, 0}},
                                             {400, {214, 58, 0}},
                                             {456, {208, 32, 0}},
                                             {512, {214, 6, 0}}});
  const ModelSource soldier = sample_soldier();
  source.enemy_types.push_back({"ZK", model_data(box_model({"STRIPE1"}, {box_part("POST", {-0.4f, -0.4f, 0}, {0.4f, 0.4f, 3}, 0)}))});
  source.enemy_types.push_back({"ZDOOR", model_data(door_model())});
  source.enemy_types.push_back({"ZSOL", model_data(soldier)});
  source.enemy_types.push_back({"ZPAT", model_data(soldier)});
  source.enemy_types.push_back({"ZLANE", model_data(soldier)});
  source.enemy_types.push_back({"ZFLY", model_data(flyer())});
  source.enemy_types.push_back({"ZRIDE", model_data(box_model({"STRIPE1"}, {box_part("SEAT", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1.5f}, 0)}))});
  source.enemy_types.push_back({"ZPEND", model_data(box_model({"GRATE1"}, {box_part("BALL", {-1, -1, -1}, {1, 1, 1}, 0)},
                                                              {{0, 0, -1}, {0, 0, -2}}))});
  source.enemy_types.push_back({"ZHOP", model_data(box_model({"PANEL1"}, {box_part("BODY", {-0.8f, -0.8f, 0}, {0.8f, 0.8f, 1.2f}, 0)}))});
  source.enemy_types.push_back({"ZTRAM", model_data(box_model({"PANEL2"}, {box_part("CAR", {-2, -1, 0}, {2, 1, 2}, 0)}))});
  // The shells are created 24.5 above the tower's foot, half a unit over its top at 24; a taller
  // tower needs that number in ztower_lob raised as well.
  source.enemy_types.push_back({"ZTOWER", model_data(box_model({"BRICK1"}, {box_part("TOWER", {-2, -2, 0}, {2, 2, 24}, 0)}))});

  // Keys are the arena's name, a "$" and the alien. Main scripts belong to one alien, as in
  // ZYARD1$ZSOL_0, while the init script's key names the type, so one zsol_init serves both
  // soldiers. The door, shells and bolts have no entry because the command that creates them names
  // their label.
  const std::string y = std::string(YARD) + "$";
  set_entry(source.main_scripts, y + "ZK_0", "zk_keeper");
  set_entry(source.main_scripts, y + "ZSOL_0", "zsol_guard");
  set_entry(source.main_scripts, y + "ZSOL_1", "zsol_roamer");
  set_entry(source.main_scripts, y + "ZPAT_0", "zpat");
  set_entry(source.main_scripts, y + "ZFLY_0", "zfly_strafe");
  set_entry(source.main_scripts, y + "ZFLY_1", "zfly_drone");
  set_entry(source.main_scripts, y + "ZRIDE_0", "zride");
  set_entry(source.main_scripts, y + "ZPEND_0", "zpend");
  set_entry(source.main_scripts, y + "ZHOP_0", "zhop");
  set_entry(source.main_scripts, y + "ZTRAM_0", "ztram");
  set_entry(source.main_scripts, y + "ZTOWER_0", "ztower");
  set_entry(source.main_scripts, y + "ZLANE_0", "zlane");
  set_entry(source.init_scripts, y + "ZSOL", "zsol_init");
  source.records.push_back({YARD, "", "", "yard_arena"});
  source.records.push_back({CLOSET, "", "", ""});
}

// Has to follow the heights in add_sample_yard_spots: these are the types placed above z 0, the
// flyers at 14, the rider at 15.5 and the pendulum at 4.
bool sample_yard_flies(const std::string& type) { return type == "ZFLY" || type == "ZRIDE" || type == "ZPEND"; }

OverlayNamed sample_yard_named() {
  OverlayNamed named;
  // Stored without the "@" that the script writes before the name in SetDoorAnims; a name changed
  // on one side only would no longer match.
  named.anims.push_back({"ZDOPEN", anim_data(door_anim(true))});
  named.anims.push_back({"ZDSHUT", anim_data(door_anim(false))});
  return named;
}

}  // namespace mkdata
