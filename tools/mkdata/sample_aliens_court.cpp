// The courtyard robots of level 6: the quiz, the walker, the commander and
// its two robots, and the keeper of the world (sample_aliens_court.h).
#include "mkdata/sample_aliens_court.h"

#include <array>

#include "level/traverse/level_data.h"
#include "mkdata/sample_commands.h"

namespace mkdata {

namespace {

// The quiz keeps its score in own.0 and compares it with 17, the number of its gosubs to xk_right,
// so a question of that kind added or dropped must change that number too. A missed one does not
// stop the quiz: it adds nothing, the comparison fails and the code falls through into xk_wrong,
// so 16 right answers leave health 184. A goto to xk_wrong ends the quiz at once. The labels, the
// name XK_2 and the count of two XKR depend on the entries and placements made at the end of this
// file.
constexpr const char* COURT_SCRIPT = R"(
; The quiz robot stands in the courtyard's south-west corner, a little
; above the floor, and asks the commands their answers one after another:
; each right answer adds one to own.0. It draws no random number, so that
; the level plays as it did around it.
xk_quiz:
    SetPosition 10 2 1
    SetHeading 270
    Wait 0.5
    IfCount "XKR" 2 gosub xk_right          ; the commander's two robots obey anyone yet
    SetPriority 2
    SetObeyLevel 3
    SetTargetable 0
    SetTargetable 1
    IfBlocked 0 10 gosub xk_right           ; the south wall, 2 ahead
    FaceAndPitchAtTarget
    IfTargetAngle lt 1 gosub xk_right
    SetHeading 0
    AimAtTargetScatter 100
    IfTargetAngle lt 1 gosub xk_right
    SetHeading 0
    TurnToAimPoint 100000 100 0 0 0
    IfTargetAngle lt 1 gosub xk_right
    AimAtTarget
    TurnPitch 1000 5
    SetPitch 0
    IfTargetDistance in 10 30 gosub xk_right
    IfNotInCurrentArena goto xk_wrong
    IfDebugKey goto xk_wrong
    IfInHeroView 0 100 180 gosub xk_seen    ; behind the pillar or not, as the hero stands
    IfGroundBelow 2 gosub xk_right
    IfGroundBelow 0.5 goto xk_wrong
    IfHitPart "ANY" goto xk_wrong
    IfHitPart "" "GUN" goto xk_wrong
    IfAnimDone gosub xk_right               ; no animation yet
    SetAnimSound 1 "FOOT1"
    PlayAnim @XGWALK
    IfAnimDone goto xk_wrong
    Wait 1
    IfAnimFrame 2 gosub xk_right
    LoopAnim @XGWALK
    SetAnimSpeed 2
    SetAnimHold 3
    StopAnim
    IfAnimDone gosub xk_right
    DeltaAnim "PANEL1" 2
    SetDeathSound "ALDIE"
    SetHitSound "RICO1"
    Sfx 0 "ALERT"
    Sfx 0x11 0 0 1 "RICO1"
    Sfx 0x22 0 "RICO2"
    Sfx 0x40 10 2 0 "RICO3"
    Sfx 0x80 "FOOT1"
    Sfx 0x81 "FOOT2"
    Sfx 0x82 "FOOT3"
    Sfx 0x83 "FOOT4"
    Sfx 0x03 "ALERT"
    Sfx 0x05 "FAN"
    IfOwnSound 1 gosub xk_right "FAN"
    IfSoundPlaying "FAN" gosub xk_right
    PlayLoopSound "FAN"
    PlayLoopSound ""
    SetRocking 1
    SetRocking 0
    SetBanking 0
    SetBanking 1
    SetRolling 1
    SetRolling 1
    SetRolling 0
    SetPlatform 1
    SetPlatform 0
    IfCarryingHero goto xk_wrong
    SetGravity 30
    SetHeightOffset 0
    SetPathSpeed 1
    SetPathSide 0
    SetPathStop 0xFFFE
    SetPathStop 3
    ClearPath
    IfPathPoint 1 gosub xk_right            ; no path: at every point
    IfNoPath gosub xk_right
    SetScale 0.8
    SetScale ramp 1.2 0.5
    MoveMode6
    StartAlert
    MoveMode88 2
    IfNoMotion gosub xk_right
    SetHealth 40
    Damage -5
    IfHealth eq 35 gosub xk_right
    PaintMark
    BlowOff 2 1 "GUN"
    IfVerticalSpeed eq 0 gosub xk_right
    ClearGosubs
    IfVar own.0 eq 17 goto xk_done
xk_wrong:
    SetHealth 200
xk_wrong_count:
    IfVar own.0 le 0 goto xk_wrong_end
    Damage -1
    AddVar own.0 -1
    IfVar own.0 ge 0 goto xk_wrong_count
xk_wrong_end:
    End
xk_right:
    AddVar own.0 1
    Return
xk_seen:
    SetVar own.3 1
    Return
xk_done:
    SetHealth 77
    Wait 1
    SetScale 1
    SetID 9
    End

; The walker steps to the corners of its box and away from the hero (the
; points its moves aim at lie more than 5 away, nearer counts as arrived);
; its box keeps it in the corner.
xk_walker:
    Gravity 1
    SetCollide 1
    SetLimitBox 2 9 -5 9 16 20
    SetTopSpeed 10
    SetAccel 30
    SetDecel 30
    SetResume
    IfTimer 1.5 gosub xk_walker_step
    EndRun
xk_walker_step:
    AddVar own.0 1
    IfVar own.0 ge 4 gosub xk_walker_round
    GotoIndexed own.0 4 xk_walker_s0 xk_walker_s1 xk_walker_s2 xk_walker_s3
    Return
xk_walker_round:
    SetVar own.0 0
    Return
xk_walker_s0:
    MoveTo 9 9 0
    Return
xk_walker_s1:
    IfMoveTargetDistance gt 0.5 gosub xk_walker_far
    MoveTo 9 16 0
    AdvanceMoveTarget -1
    Return
xk_walker_far:
    AddVar own.1 1                 ; steps not yet at their point
    Return
xk_walker_s2:
    MoveTo 2 10 0
    Return
xk_walker_s3:
    MoveNearTarget -60 0             ; away from the hero: south
    Return

; The commander waits a second, then every second gives its two robots an
; order by another way of choosing them; each order turns them to a heading
; of its own. Then it calls them to its feet, carries XKR_1 and walks east.
xk_commander:
    Gravity 1
    SetCollide 1
    SetTopSpeed 6
    SetAccel 30
    SetDecel 30
    Wait 1
    CommandAliens 7 gosub xkr_h10 2 "XKR"
    Wait 1
    CommandAliens 7 goto xkr_h20 4 "XKR"
    Wait 1
    CommandAliens 7 goto xkr_h30 5 "XKR" 1
    Wait 1
    CommandAliens 7 goto xkr_h40 6 20 "XKR"
    Wait 1
    CommandAliens 7 goto xkr_h50 7 "XKR"
    Wait 1
    CommandAliens 7 goto xkr_h60 10 1 "XKR"
    Wait 1
    IfCount "XKR" 2 gosub xk_commander_named
    Wait 1
    CommandAliens 7 goto xkr_h70 9
    CommandAliens 43 0 0 2 "XKR"
    Wait 2
    CommandAliens 7 goto xkr_ride 5 "XKR" 1
    Wait 1
    MoveTo 11 2 0
    Wait 3
    End
xk_commander_named:
    CommandAliens 7 goto xkr_h70 1
    Return

; They stand by until given an order.
xkr_idle:
    SetResume
    EndRun
xkr_init:
    Gravity 1
    SetCollide 1
    SetTopSpeed 6
    SetAccel 30
    SetDecel 30
    SetObeyLevel 5
    EndRun
xkr_h10:
    SetHeading 10
    Return
xkr_h20:
    SetHeading 20
    End
xkr_h30:
    SetHeading 30
    End
xkr_h40:
    SetHeading 40
    End
xkr_h50:
    SetHeading 50
    End
xkr_h60:
    SetHeading 60
    End
xkr_h70:
    SetHeading 70
    End
; XKR_1 rides on the commander's head (its reference point 1).
xkr_ride:
    Gravity 0
    FollowAlien 0 1 "XK_2"
    End

; The keeper of the world. It looks for the hero on warp point 4 only
; from its fifth second on.
xk_world:
    Wait 1
    SetGroupState 5 2
    SetGroupState 5 3
    SetGroupState 5 4
    SetGroupState 5 5
    SetGroupState 5 0
    SetGroupState 5 1
    SniperZoomAtLeast 1.5
    SwitchBulletToPath xk_world
    BSPShow "c1"
    SlSprite "SLIME" 0 1
    Wait 1
    SlSprite "OFF" 0 0
    Wait 3
    SetResume
    IfHeroInRect 25.5 32.5 26.5 33.5 goto xk_world_move
    EndRun
xk_world_move:
    TeleportHero "" 20 33 0 180
    Wait 2
    TeleportHero "HALL1" 130 58 0 90
    End
)";

// A placement of an alien of the type, with its number, at (x, y, z).
LevelHotSpot placed(i32 id, std::array<f32, 3> at, const char* type) {
  // The number and the type together pick the script: id 2 of type XK is the robot that the key
  // ROOM1$XK_2 stands for. The last three of the six values stay zero for all these robots.
  return {HOT_SPOT_GEN, id, 0, {at[0], at[1], at[2], 0, 0, 0}, type};
}

// Sets the label of a key without making a second row for it: the first row with that key is
// changed in place, and a key not found gets a new row at the end. An entry the source already had
// for a placement thus gives way to the robot's, and the other rows keep their order.
void set_entry(std::vector<CmiEntry>& table, const std::string& key, const std::string& label) {
  for (CmiEntry& e : table)
    if (e.key == key) {
      // The loop variable is a reference, so the new label lands in the table itself and not in a
      // copy.
      e.label = label;
      // Without this return the key would be pushed again below and the table would hold it twice.
      return;
    }
  table.push_back({key, label});
}

}  // namespace

// Call this once for a source: a second call would append the script text, with its labels, and
// both types again, while the table rows would just be set to the same labels.
void add_sample_court_aliens(int level_dir, CommandFileSource& source) {
  if (level_dir != COURT_ALIENS_LEVEL_DIR) return;
  // The text opens with a line break, so its first line cannot run on from the last line of the
  // script before it.
  source.script += COURT_SCRIPT;
  // The robots are built as the soldiers are (the walk animation moves
  // their legs); the commanded ones are plain boxes with a head.
  source.enemy_types.push_back({"XK", model_data(sample_soldier())});
  // The body is 1.4 square and 2 high. The head sits on it from 2 to 2.6 and lies off centre,
  // reaching x 0.9 where the body ends at 0.7, so the turns the commander orders can be seen. The
  // last list holds two points, one at the foot and one level with the top of the head.
  source.enemy_types.push_back({"XKR", model_data(box_model({"PANEL2", "STRIPE1"},
                                                            {box_part("BODY", {-0.7f, -0.7f, 0}, {0.7f, 0.7f, 2}, 0),
                                                             box_part("HEAD", {0.2f, -0.3f, 2}, {0.9f, 0.3f, 2.6f}, 1)},
                                                            {{0, 0, 0}, {0, 0, 2.6f}}))});
  // The place in this list is the robot's number and has to agree with the order of the XK
  // placements below. xkr_ride follows XK_2 by name, so the commander must stay third.
  const char* scripts[] = {"xk_quiz", "xk_walker", "xk_commander", "xk_world"};
  // The key is arena, dollar sign, type and number: k = 3 gives ROOM1$XK_3, which runs xk_world.
  for (int k = 0; k < 4; ++k) set_entry(source.main_scripts, "ROOM1$XK_" + std::to_string(k), scripts[k]);
  // This key carries no number, so one row serves both XKR robots. The XK type gets no such row
  // here; its scripts do their own setting up.
  set_entry(source.init_scripts, "ROOM1$XKR", "xkr_init");
  // Both robots idle until the commander gives them a label of its choosing. The count of 2 must
  // match the two placements below and the tests for two XKR in the quiz and in the commander's
  // script.
  for (int k = 0; k < 2; ++k) set_entry(source.main_scripts, "ROOM1$XKR_" + std::to_string(k), "xkr_idle");
}

void add_sample_court_alien_spots(int level_dir, const std::string& arena, std::vector<LevelHotSpot>& spots) {
  // The arena is checked as well as the level because the table keys begin with ROOM1: a robot
  // placed in another arena would have no entry under its name.
  if (level_dir != COURT_ALIENS_LEVEL_DIR || arena != "ROOM1") return;
  // The first element spells out its type so that the loop can deduce what the bare braces after
  // it are. k grows with the list, so the third place, (3, 2), becomes XK_2. The quiz robot is put
  // on the floor here and raised by 1 in its script.
  for (i32 k = 0; const std::array<f32, 3>& at : {std::array<f32, 3>{10, 2, 0}, {5, 12, 0}, {3, 2, 0}, {2, 8, 0}})
    spots.push_back(placed(k++, at, "XK"));
  // Numbers count within a type, so XKR starts again at 0.
  spots.push_back(placed(0, {3, 6, 0}, "XKR"));
  // Number 1 is the robot that the commander singles out and later carries, so swapping these two
  // lines would change which one rides.
  spots.push_back(placed(1, {6, 5, 0}, "XKR"));
}

}  // namespace mkdata
