// The robots of LEVEL8's hall: the second range of the byte code at work.
#include "mkdata/sample_hall_robots.h"

#include <array>

#include "level/traverse/level_data.h"

namespace mkdata {

namespace {

// The script is plain text whose labels the tables filled in by add_sample_hall_robots name as
// entry points, so a label renamed here must be renamed there. Its numbers depend on the
// placements below: the quiz robot at (128, 56) sees the hero at (136, 60) offset by 8 and 4, a
// distance of about 8.9 (asked: 8 to 10) and, from heading 90, a bearing of about 63 (asked: 60 to
// 66). Eighteen quiz lines can add to own.0 and the end asks for exactly 17, so adding or dropping
// a counted line means changing that number. Moving a robot or the warp point means reworking
// these ranges.
constexpr const char* HALL_SCRIPT = R"(
; Every robot of the hall stands on the floor, bumps into the walls and
; takes many hits; it stays only when the hero stands at the warp point
; (136, 60) as it is made.
xh_init:
    IfHeroInBox 135 59 -1 137 61 2 goto xh_awake
    Vanish
xh_awake:
    Gravity 1
    SetCollide 1
    SetHealth 500
    EndRun

; The quiz robot asks the second range's conditions their answers, facing
; +y, a second after the hero comes; each right answer adds one to own.0.
; All 17 right, it shows health 77; a wrong answer shows 99 and stops it.
xh_quiz:
    SetHeading 90
    Wait 1
    WaitAnimFrame 5                     ; no animation: it goes straight on
    IfSpeed lt 0.5 gosub xh_quiz_right
    IfTargetDistanceXY in 8 10 gosub xh_quiz_right
    IfHeroOffset 0x80 in 7 9 gosub xh_quiz_right
    IfHeroOffset 1 in 3 5 gosub xh_quiz_right
    IfHeroOffset 0x81 in -5 -3 goto xh_quiz_wrong
    IfTargetBearing in 60 66 gosub xh_quiz_right
    IfProbeLimit 0 0 0 0.5 goto xh_quiz_wrong
    IfProbeLimit 0 0 0 2 gosub xh_quiz_right
    IfProbeClear 0 0 0 goto xh_quiz_wrong
    IfProbeClear 0 100 0 gosub xh_quiz_right
    IfHitKind 0 gosub xh_quiz_right
    IfCarryingHeroLow goto xh_quiz_wrong
    IfHitFD goto xh_quiz_wrong
    IfStopped goto xh_quiz_wrong
    IfSeesSecondSpecial goto xh_quiz_wrong
    IfHeroOnFloor gosub xh_quiz_right
    IfPointSeesHero 0 30 gosub xh_quiz_right
    IfPointSeesHero 0 5 goto xh_quiz_wrong
    IfEffectsFlag 0 gosub xh_quiz_right
    IfEffectsFlag 1 gosub xh_quiz_right
    IfLinkedDistance eq 0 gosub xh_quiz_right
    IfLinkedBearing eq 0 gosub xh_quiz_right
    CreateLinked "XHS" xhs_partner
    IfLinkedDistance eq 1 gosub xh_quiz_right
    IfLinkedBearing eq 90 gosub xh_quiz_right
    IfOwnSound 0 goto xh_quiz_wrong     ; it plays no sound
    IfOwnSound 2 gosub xh_quiz_right
    IfInArea 0xFF "XH" 3 127 55 -1 129 57 1 gosub xh_quiz_right
    IfInArea 0xFF "XH" 3 127 55 1 129 57 2 goto xh_quiz_wrong
    IfInArea 15 3 100 10 -1 148 70 15 goto xh_quiz_shots   ; the hero's shots, if any fly
xh_quiz_shots:
    ClearGosubs
    IfVar own.0 eq 17 goto xh_quiz_done
xh_quiz_wrong:
    DebugPrint 0 "xh quiz wrong"
    SetHealth 99
    End
xh_quiz_right:
    AddVar own.0 1
    Return
xh_quiz_done:
    SetHealth 77
    End

; A partner stands where it was made.
xhs_partner:
    End

; The acrobat sets its working values, roams to the move point, turns,
; makes a partner and dodges it, pairs and picks others, is moved away,
; lobbed and put in a lane, jumps, and ends swinging on a rope. Its four
; tests (roamed, turned, linked, jumped) count in own.0.
xh_acrobat:
    SetGravity 40
    SetTopSpeed 10
    SetAccel 40
    SetDecel 40
    Wait 1
    SetTouchScale 1
    SetHitEffect 1
    SetBlastReach 5
    SetRollRadius 1
    SetPathHeadingOffset 0
    SetWeakPoints "ARM" 3 40
    SetPacing 1 10 1 2 3
    SetPacing 0
    SetLine 1 142 36 3 142 36 12 142 36 3 128 56 3
    SetLine 0
    CameraPitchToward 0
    CameraPitchToward 1 2
    AvoidNeighbours
    InheritHeroMotion 1
    AnimSpeedFromSpeed 0 2
    ApproachSecondSpecial 3
    TouchDamage 1 5 0
    SetRole 2
    SetRole 0
    IfPickRoamPoint gosub xh_acro_right
    Wait 2
    StopMoving
    TurnToward 3600 180 none
    TurnToward 3600 90 gosub xh_acro_right
    AimAtTargetOffset 3600 100 0 0
    AimAtTargetOffset 3600 50 1 1
    FaceMotion 3 "XH"
    CreateLinked "XHS" xhs_partner
    TurnTowardLinked 0x81 90
    DodgeLinked xh_acro_stay xh_acro_dodge
xh_acro_dodge:
xh_acro_stay:
    StopMoving
    PairUp none 0
    PairUp "XHS"
    PickOther mode 1 "XH"
    IfLinkedDistance gt 1 gosub xh_acro_right
    PickOther "XHS"
    MoveAwayFrom "XH" 0 5
    Wait 0.5
    FaceMotion 1
    FaceMotion 2
    Stop
    LobAtHero 0 10 -5                   ; as if the hero stood 5 lower
    Wait 0.5
    LobAtHero 1 10
    Stop
    PickLaneX 130 146 68
    IfPickHeading 36 0 goto xh_acro_aimed   ; aimed at the hero or not, it goes on
xh_acro_aimed:
    MoveTo 142 36 0
    StopMoving
    IfJumpToTarget 36000 gosub xh_acro_right
    Wait 2
    SetHealth 99
    IfVar own.0 eq 4 gosub xh_acro_done
    SetPitch2 25
    SetPendulum 142 36 12 0 1
    End
xh_acro_right:
    AddVar own.0 1
    Return
xh_acro_done:
    SetHealth 77
    Return

; The keeper of the world: the hall's face groups and meter, a help line,
; the corridor shown beside the hall, the hero moved, knocked down and
; knocked back.
xh_world:
    Wait 1
    AdvanceDeltaAnim "XHWAVE" 1 1
    BreakGroupAimed 3 1 1 4 130 34 2 0 0 1
    BreakGroupUp 3 1 1 4 130 34 2
    SetGroupMaterial 3 2
    SetGroupStateByte 2 0x80
    SetGroupStateByte 3 0
    SetGroupStatesNearHero 0 1 4 0 0
    SetBackdrop 1
    AddStat 1 2
    AddStat 2 1
    SetSafeTime 0 0
    SetKnock 3
    SetArenaCounter 1 40
    ShowMeter 0 1 100
    SetVar arena.0 5
    ShowMeter 1 0 0 10 100
    ShowMeter 2
    Flash 40
    Message 0 "HELP_04" 3
    Wait 2
    SetNeighbour "c1"
    Wait 1
    TeleportHeroBy "" "HALL1" -4 0 0 0
    Wait 1
    TeleportHeroBy "HALL1"
    SetKnock 1
    Wait 1
    SetSafeTime 0 0
    SetSafeTime 1 0.5
    KnockHero 1 20 5
    Wait 1
    KnockHero 0 10 0 3
    SetHealth 77
    SetResume
    IfVar own.2 eq 1 goto xh_world_end
    SetVar own.2 1
    SetCameraValue own.1                ; ends this run; the next one ends it all
xh_world_end:
    End

; The maker: a door to the corridor at the hall's west doorway (asked for
; twice: the second finds it there), a row of three along a path, paired,
; explosions at an offset and at its head, and a blast beside the hero.
xh_maker:
    Wait 1
    CreateDoor 86 20 0 0 0 "XHD" "c1" xhd_door
    CreateDoor 86 20 0 0 0 "XHD" "c1" xhd_door
    SpawnAlongPath xh_row 10 "XHR" xhr_life
    IfTypeCount "XHR" eq 3 gosub xh_maker_right
    PairUp "XHR"
    Explode 2 0 3 0 1
    Explode 3 0 1
    Wait 1
    ExplodeWithBlast 0 134 60 1 1 10 6 1
    ExplodeWithBlast 3 1 1 0 0 0
    IfVar own.0 eq 1 goto xh_maker_done
    SetHealth 99
    End
xh_maker_right:
    AddVar own.0 1
    Return
xh_maker_done:
    SetHealth 77
    End

; The door opens to a hero within 6 of it; it has no animations or sounds.
xhd_door:
    SetDoorAnims @XHDOPEN @XHDSHUT
    SetDoorSounds "NONE" "NONE" "NONE" "NONE"
    SetDoorOptions 0
    SetDoorRadius 6
    End

; Each of the row lasts four seconds.
xhr_life:
    Gravity 1
    Wait 4
    Vanish

; The row's path: from (96, 12) to (120, 12) over 30 time steps.
xh_row:
    .u32 2
    .u32 0
    .f32 96 12 0 0 0 0 0 0 0
    .u32 30
    .f32 120 12 0 0 0 0 0 0 0
)";

// Goes into the same first field of a LevelHotSpot that holds HOT_SPOT_GEN for the robots; the
// acrobat's IfPickRoamPoint is the test that needs such a point in the hall.
constexpr u32 HOT_SPOT_MOVE_POINT = 5;  // a point the aliens roam to

// The hall's robot: a body, a head and an arm. Its reference point 0 is the
// top of its head, 1 the end of its arm.
ModelSource hall_robot() {
  // The boxes touch without gaps: the head starts at the body's top, z 2.2, and the arm at its
  // side, x 0.8. The two reference points are worked out by hand from the boxes, the arm's being x
  // 1.8 at mid height (1.4 + 1.7) / 2 = 1.55, so resizing a part means moving its point too. The
  // script uses the part name ARM in SetWeakPoints and point 0 in IfPointSeesHero.
  return box_model({"PANEL1", "STRIPE1"}, {box_part("BODY", {-0.8f, -0.8f, 0}, {0.8f, 0.8f, 2.2f}, 0),
                                           box_part("HEAD", {-0.5f, -0.5f, 2.2f}, {0.5f, 0.5f, 3.0f}, 1),
                                           box_part("ARM", {0.8f, -0.15f, 1.4f}, {1.8f, 0.15f, 1.7f}, 1)},
                   {{0, 0, 3.0f}, {1.8f, 0, 1.55f}});
}

// The door: a leaf with a lock and a shown-when-closed bar.
ModelSource hall_door() {
  // The leaf is centred on x and y and stands on z 0, 6 wide and 8 high, so its origin is the
  // middle of its foot. Lock and bar both start at x 0.3, the leaf's face, and thus stick out on
  // the +x side only; where they cross, the bar is the thinner and lies within the lock.
  return box_model({"GRATE1", "STRIPE1"}, {box_part("LEAF", {-0.3f, -3, 0}, {0.3f, 3, 8}, 0),
                                           box_part("LOCK", {0.3f, -0.5f, 3.5f}, {0.6f, 0.5f, 4.5f}, 1),
                                           box_part("HCBAR", {0.3f, -3, 3.8f}, {0.5f, 3, 4.2f}, 1)});
}

// The id becomes the number in the script table's key: id 2 is the robot that "HALL1$XH_2" speaks
// of. The last three of the six numbers stay zero.
LevelHotSpot placed(i32 id, std::array<f32, 3> at) { return {HOT_SPOT_GEN, id, 0, {at[0], at[1], at[2], 0, 0, 0}, "XH"}; }

}  // namespace

// Script, types and script tables are tied together only by strings, so each name has to agree
// with the text of HALL_SCRIPT. Everything is appended, which keeps what the source already holds;
// a second call for the same source would add it all again.
void add_sample_hall_robots(int level_dir, CommandFileSource& source) {
  if (level_dir != HALL_ROBOTS_LEVEL_DIR) return;
  source.script += HALL_SCRIPT;
  source.enemy_types.push_back({"XH", model_data(hall_robot())});
  // XHS, XHR and XHD get no entries in the script tables below: the commands that make them
  // (CreateLinked, SpawnAlongPath, CreateDoor) pass the label to run, such as xhs_partner.
  source.enemy_types.push_back({"XHS", model_data(box_model({"PANEL2"}, {box_part("SHELL", {-0.4f, -0.4f, 0}, {0.4f, 0.4f, 1}, 0)}))});
  source.enemy_types.push_back({"XHR", model_data(box_model({"STRIPE1"}, {box_part("RING", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0.6f}, 0)}))});
  source.enemy_types.push_back({"XHD", model_data(hall_door())});
  // The key carries no number, unlike those of the main scripts, so this one entry serves all four
  // robots.
  source.init_scripts.push_back({"HALL1$XH", "xh_init"});
  // A robot's place in this list is its id, so the order must match that of the positions in
  // add_sample_hall_robot_spots. Swapping two names here alone would, for one, run the quiz from a
  // spot where its distances fail.
  const char* robots[] = {"xh_quiz", "xh_acrobat", "xh_world", "xh_maker"};
  // For k = 1 this pairs "HALL1$XH_1" with xh_acrobat. The bound 4 is written out, so a fifth
  // robot needs it raised as well as a new name and position.
  for (int k = 0; k < 4; ++k) source.main_scripts.push_back({"HALL1$XH_" + std::to_string(k), robots[k]});
}

// The counterpart of add_sample_hall_robots: that one supplies the type XH and its scripts, this
// one the places where it appears.
void add_sample_hall_robot_spots(int level_dir, const std::string& arena, std::vector<LevelHotSpot>& spots) {
  // The level test is the same as in add_sample_hall_robots, so that robots are placed only where
  // their type is defined; the arena test keeps the spots out of the level's other arenas.
  if (level_dir != HALL_ROBOTS_LEVEL_DIR || arena != "HALL1") return;
  // Ids count up from 0 in list order: quiz, acrobat, keeper, maker. Only the first position
  // spells out its type, which settles the element type of the list; the plain braces after it are
  // converted to that.
  for (i32 k = 0; const std::array<f32, 3>& at : {std::array<f32, 3>{128, 56, 0}, {142, 36, 0}, {130, 34, 0}, {100, 26, 0}})
    spots.push_back(placed(k++, at));
  // The point is given twice, filling both halves of the six numbers, so a move has to change
  // both. It lies about 8.9 from the acrobat's start at (142, 36). Its id 0 does not clash with
  // robot 0, since the first field tells the two kinds apart.
  spots.push_back({HOT_SPOT_MOVE_POINT, 0, 0, {138, 44, 0, 138, 44, 0}, ""});
}

}  // namespace mkdata
