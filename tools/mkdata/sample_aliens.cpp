// The living aliens of the sample data's level 4: a patrol, a shooter, a
// target for the sniper and a formation of drones in the courtyard.
#include "mkdata/sample_aliens.h"

#include <array>

#include "alien/motion/alien_targeting.h"
#include "level/traverse/level_data.h"
#include "mkdata/sample_commands.h"

namespace mkdata {

namespace {

// The labels here are bound to aliens by add_sample_aliens, and several checks rest on values set
// elsewhere in the file. The quiz needs the health of 50 from xq_init, and its total of 22 must
// change with the number of its right answers. The mover raises own.0 before using it as an index
// from 0, so its first push is xq_mover_p1 and xq_mover_p0 comes when 6 wraps to 0. The spawner's
// Wait 4 outlasts the three seconds its shells live.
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

; The hall's robots answer the byte code's commands. Every one stands on
; the floor, is hurt by nothing it does itself and hums its fan.
xq_init:
    Gravity 1
    SetCollide 1
    SetHealth 50
    PlayLoopSound "FAN"
    EndRun

; The quiz robot asks the flow and condition commands their answers one
; after another; each right answer adds one to own.0. All 22 right, it
; shows health 77; a wrong answer shows health 99 and stops it.
xq_quiz:
    SetHeading 90
    Wait 1
    ClearBit own 3
    IfBit own 3 goto xq_quiz_wrong
    ToggleBit own 3
    IfNotBit own 3 goto xq_quiz_wrong
    SetVar own.1 2
    GosubIndexed own.1 3 xq_quiz_wrong xq_quiz_wrong xq_quiz_right
    WeightedGosub 2 0 xq_quiz_wrong 3 xq_quiz_right
    RandomGosub 1 xq_quiz_right
    IfChance 100 gosub xq_quiz_right
    IfChance 0 goto xq_quiz_wrong
    SetArenaCounter 2 7
    IfArenaCounter 2 eq 7 gosub xq_quiz_right
    IfHealth eq 50 gosub xq_quiz_right
    IfHeading eq 90 gosub xq_quiz_right
    IfPosition 0 in 107 109 gosub xq_quiz_right
    IfTypeCount "XQ" ge 4 gosub xq_quiz_right
    IfHeroHealth gt 0 gosub xq_quiz_right
    IfItemCount 1 eq 0 gosub xq_quiz_right
    IfHeroCounter 1 eq 0 gosub xq_quiz_right
    IfCommandCount gt 3 gosub xq_quiz_right
    IfSoundPlaying "NUKE" goto xq_quiz_wrong
    PlayLoopSound "FAN"
    IfOwnSound 1 gosub xq_quiz_right "FAN"
    IfOnFloor gosub xq_quiz_right
    IfNoLeader gosub xq_quiz_right
    IfNoPath gosub xq_quiz_right
    IfNoSecondSpecial gosub xq_quiz_right
    IfHeroInRect 0 0 1 1 goto xq_quiz_wrong
    IfHeroInBox 0 0 0 1 1 1 goto xq_quiz_wrong
    IfInBox 100 20 -1 116 30 2 gosub xq_quiz_right
    IfInArea 0xFF "XQ" 2 100 20 116 30 gosub xq_quiz_right
    IfVerticalSpeed in -1 1 gosub xq_quiz_right
    IfTakenByHero goto xq_quiz_wrong
    IfControlAlien goto xq_quiz_wrong
    IfCarryingHero goto xq_quiz_wrong
    IfPartHidden "HEAD" goto xq_quiz_wrong
    HideParts 1 "HEAD"
    IfPartHidden "HEAD" gosub xq_quiz_right
    ShowParts 1 "HEAD"
    IfPartHidden "HEAD" goto xq_quiz_wrong
    ClearGosubs
    IfVar own.0 eq 22 goto xq_quiz_done
xq_quiz_wrong:
    DebugPrint 0 "quiz wrong"
    SetHealth 99
    End
xq_quiz_right:
    AddVar own.0 1
    Return
xq_quiz_done:
    SetHealth 77
    End

; The mover is kept in its box (x 88..98, y 11..17) while it is pushed
; every half second a different way.
xq_mover:
    SetLimitBox 88 11 -5 98 17 20
    SetDrag 1
    SetResume
    IfTimer 0.5 gosub xq_mover_push
    EndRun
xq_mover_push:
    AddVar own.0 1
    IfVar own.0 ge 6 gosub xq_mover_round
    GotoIndexed own.0 6 xq_mover_p0 xq_mover_p1 xq_mover_p2 xq_mover_p3 xq_mover_p4 xq_mover_p5
    Return
xq_mover_round:
    SetVar own.0 0
    Return
xq_mover_p0:
    PushRelative -20 0 0
    Return
xq_mover_p1:
    PushToward 20 200 100 0
    Return
xq_mover_p2:
    Thrust 0 15
    Return
xq_mover_p3:
    RandomKick 20 5
    Return
xq_mover_p4:
    Push 30 90
    Return
xq_mover_p5:
    MoveToward 10 80 0 0 return
    Stop
    Return

; The spawner makes robots' shells (XQS) by every way there is; each lives
; three seconds, bursts and is gone. The one linked to it keeps beside it
; until then.
xq_spawner:
    Wait 1
    CreateEnemy 120 12 0 "XQS" xqs_life
    CreateEnemyRelative 3 0 0 "XQS" xqs_life
    CreateEnemyHeading 128 12 0 90 0x80000000 "XQS" xqs_life
    CreateEnemyAtPoint 1 "XQS" xqs_life
    CreateSpecialEnemy 124 22 0 "XQS" xqs_life
    CreateLinked "XQS" xqs_linked
    CreateEnemyFrom 0 2 2 2 "GRATE1" xqs_life
    Wait 4
    CameraShake 0.5
    SpawnChunks 100 1
    SpawnChunkBurst 6 124 16 3 2000 1 0 0 8 0.3
    Explode 1 0 0 3 1
    End
xqs_life:
    Gravity 1
    SetCollide 1
    Wait 3
    SpawnChunks 250 0
    Explode 1 0 0 1 0.5
    Vanish
xqs_linked:
    SetResume
    SnapToLinked 1 0 3 0
    IfStateTimer 3 goto xqs_life_end
    EndRun
xqs_life_end:
    Explode 1 0 0 1 0.5
    Vanish

; The chain: three links (XQC) stacked on the robot's head, each turned a
; quarter from the one below, turning with it; after four seconds the
; robot lets them go and they fall to the floor.
xq_chain:
    Wait 1
    CreateChain 3 "XQC" xqc_link
    SetResume
    Turn 30
    IfStateTimer 4 goto xq_chain_release
    EndRun
xq_chain_release:
    ReleaseChain 3 return
    End
; The fan keeper makes the long arm's pillar breakable by the hero's gun,
; sets a gust (a box fan) across the hall's long arm before
; its pillar, strengthening over two seconds, a lift over the low block
; (the hall's fan hot spot) and a belt on the pillar's faces (group 1),
; which no one stands on: it scrolls their texture;
; three seconds later it switches the belt on and takes the lift away.
xq_fans:
    SetGroupHitScript 0xFF 1 xq_pillar_hit
    CreateFanBox "GUST" 130 53 0 142 58 6 1 0 2
    CreateDirectionalFan 1 "BELT" 4 1 0 0 0.5 0
    CreateFan 1 "LIFT" 1 6 3
    EnableFan 0 "BELT"
    SetFanStrength2 "GUST" 24 2
    Wait 3
    EnableFan 1 "BELT"
    SetFanStrength "BELT" 2 0
    RemoveFan2 "LIFT"
    End

; A hit on the long arm's pillar (face group 1): the third breaks it into
; pieces flying off the way the shot went, and the pillar is gone.
xq_pillar_hit:
    AddVar arena.5 1
    IfVar arena.5 ge 3 goto xq_pillar_break
    End
xq_pillar_break:
    BreakGroup 1 3 1 8
    SetGroupState 1 0
    End

xqc_link:
    SetResume
    IfNoLeader goto xqc_free
    EndRun
xqc_free:
    Gravity 1
    SetCollide 1
    End
)";

// A placement of an alien of the type, with its number, at (x, y, z).
LevelHotSpot placed(i32 id, std::array<f32, 3> at, const char* type) {
  // The type and number have to agree with the script tables: number 2 of type XG in ROOM1 is the
  // alien of the key ROOM1$XG_2. The last three of the six values stay zero for a placement.
  return {HOT_SPOT_GEN, id, 0, {at[0], at[1], at[2], 0, 0, 0}, type};
}

LevelHotSpot patrol_point(i32 id, std::array<f32, 3> at) {
  // A patrol point has no type, and both halves of its six values hold the same position.
  return {HOT_SPOT_PATROL, id, 0, {at[0], at[1], at[2], at[0], at[1], at[2]}, ""};
}

// The table entry of the key: replaced when the table has it, else added.
void set_entry(std::vector<CmiEntry>& table, const std::string& key, const std::string& label) {
  // Stopping at the first match is enough as long as keys are added through this function, which
  // never adds a key twice.
  for (CmiEntry& e : table)
    if (e.key == key) {
      e.label = label;
      return;
    }
  table.push_back({key, label});
}

// The drone: a flat hull with a dome on top.
ModelSource drone() {
  // The dome starts at z 0.8, exactly where the hull ends, so the two boxes meet without a gap.
  return box_model({"PANEL2", "GRATE1"}, {box_part("HULL", {-1.5f, -1.0f, 0}, {1.5f, 1.0f, 0.8f}, 0),
                                          box_part("DOME", {-0.6f, -0.6f, 0.8f}, {0.6f, 0.6f, 1.5f}, 1)});
}

// The hall's robot: a body, a head and an arm. Its reference point 0 is the
// top of its head (where a chain stands on it), 1 the end of its arm.
ModelSource robot() {
  // The reference points are derived from the boxes and must move with them: 3.0 is the top of the
  // head, and (1.8, 1.55) is the arm's far end at half its height, (1.4 + 1.7) / 2. The quiz hides
  // and shows the part by the name HEAD, so that name is shared with the script.
  return box_model({"PANEL2", "STRIPE1"}, {box_part("BODY", {-0.8f, -0.8f, 0}, {0.8f, 0.8f, 2.2f}, 0),
                                           box_part("HEAD", {-0.5f, -0.5f, 2.2f}, {0.5f, 0.5f, 3.0f}, 1),
                                           box_part("ARM", {0.8f, -0.15f, 1.4f}, {1.8f, 0.15f, 1.7f}, 1)},
                   {{0, 0, 3.0f}, {1.8f, 0, 1.55f}});
}

}  // namespace

// Adds the script text, the models of the new alien types and the table entries that tie placed
// aliens to labels of the script. Call it once for a source: set_entry replaces an entry it finds,
// but the script and the types are appended again on every call.
void add_sample_aliens(int level_dir, CommandFileSource& source) {
  if (level_dir != ALIENS_LEVEL_DIR) return;
  // Appended, so script text already in the source is kept. ALIEN_SCRIPT begins with a line break,
  // which keeps its first line apart from whatever the source ended with.
  source.script += ALIEN_SCRIPT;
  source.enemy_types.push_back({"XW", model_data(drone())});
  // Keys are the arena, a dollar sign, the type and the alien's number. An entry the source
  // already holds for such a key gets the new label in place of its old one.
  set_entry(source.main_scripts, "ROOM1$XG_0", "patroller");
  set_entry(source.main_scripts, "ROOM1$XG_1", "shooter");
  set_entry(source.main_scripts, "ROOM1$XG_2", "target");
  set_entry(source.main_scripts, "ROOM1$XW_0", "drone_leader");
  // Numbers 1 to 4 are the drones add_sample_alien_spots places behind the leader, which has
  // number 0. Changing the size of the formation means changing both loops.
  for (int k = 1; k <= 4; ++k) set_entry(source.main_scripts, "ROOM1$XW_" + std::to_string(k), "drone_wing");
  // An init key carries no number: one entry serves the leader and the other drones alike.
  set_entry(source.init_scripts, "ROOM1$XW", "drone_init");
  // The hall's robots and what they make.
  source.enemy_types.push_back({"XQ", model_data(robot())});
  // The spawner's script creates this type by name. Its box is a cube of side 1 with its base at z
  // 0, so it rests on the floor at its own position.
  source.enemy_types.push_back({"XQS", model_data(box_model({"PANEL1"}, {box_part("SHELL", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, 0)}))});
  // The two reference points are the link's bottom and top, 1.5 apart like the box's height. Three
  // links stacked on the robot's head at 3.0 therefore reach up to 7.5.
  source.enemy_types.push_back({"XQC", model_data(box_model({"STRIPE1"}, {box_part("LINK", {-0.4f, -0.4f, 0}, {0.4f, 0.4f, 1.5f}, 0)},
                                                            {{0, 0, 0}, {0, 0, 1.5f}}))});
  set_entry(source.init_scripts, "HALL1$XQ", "xq_init");
  // The position in this list is the robot's number, so the order must match the places given for
  // HALL1 in add_sample_alien_spots: xq_quiz is number 0 and stands at (108, 26). A further robot
  // needs an entry here, a place there and a higher loop bound.
  const char* robots[] = {"xq_quiz", "xq_mover", "xq_spawner", "xq_chain", "xq_fans"};
  for (int k = 0; k < 5; ++k) set_entry(source.main_scripts, "HALL1$XQ_" + std::to_string(k), robots[k]);
}

// The drones are placed in the air, at z 12 and 20, and their scripts never turn Gravity on.
// Another flying type has to be named here as well.
bool sample_alien_flies(const std::string& type) { return type == "XW"; }

// The counterpart of add_sample_aliens: it appends the places of the aliens whose scripts are
// bound there, and leaves other levels and arenas as they are.
void add_sample_alien_spots(int level_dir, const std::string& arena, std::vector<LevelHotSpot>& spots) {
  if (level_dir != ALIENS_LEVEL_DIR) return;
  // The scripts rely on these places. The quiz expects x between 107 and 109 and a position inside
  // the box 100..116 by 20..30, which (108, 26) meets, and it counts at least 4 robots of type XQ
  // where five are placed. The mover at (92, 14) starts inside its limit box of 88..98 by 11..17.
  if (arena == "HALL1") {
    // The robots: the quiz, the mover, the spawner, the chain and the fans.
    for (i32 k = 0; const std::array<f32, 3>& at : {std::array<f32, 3>{108, 26, 0}, {92, 14, 0}, {124, 16, 0}, {132, 24, 0}, {144, 34, 0}})
      spots.push_back(placed(k++, at, "XQ"));
    return;
  }
  if (arena != "ROOM1") return;
  // The patrol points, between the south pillar and the pool.
  spots.push_back(patrol_point(0, {22, 4, 0}));
  // Patrol points are numbered separately from aliens, so 0 to 2 can appear again among the
  // placements below.
  spots.push_back(patrol_point(1, {40, 3, 0}));
  spots.push_back(patrol_point(2, {30, 11, 0}));
  // The target, on the hero's line of sight as he starts.
  spots.push_back(placed(2, {30, 20, 0}, "XG"));
  // The drones: the leader over the pool's west end, the others 8 above.
  spots.push_back(placed(0, {32, 10, 12}, "XW"));
  // x runs 20, 26, 32, 38 for k = 1 to 4. At 6 apart, hulls 3 long in x leave gaps of 3 between
  // them, and z 20 is 8 above the leader's 12. k starts at 1 because number 0 is the leader.
  for (i32 k = 1; k <= 4; ++k) spots.push_back(placed(k, {14.0f + 6.0f * f32(k), 4, 20}, "XW"));
}

}  // namespace mkdata
