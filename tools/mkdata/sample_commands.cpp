// The sample levels' command files.
#include "mkdata/sample_commands.h"

#include <cmath>

#include "mkdata/sample_events.h"
#include "mkdata/sample_gallery.h"
#include "mkdata/sample_aliens.h"
#include "mkdata/sample_hall_robots.h"
#include "mkdata/sample_aliens_court.h"
#include "mkdata/sample_level_sounds.h"
#include "mkdata/sample_levelplay.h"
#include "mkdata/sample_play.h"
#include "mkdata/sample_lift.h"
#include "mkdata/sample_range.h"
#include "mkdata/sample_scenes.h"
#include "mkdata/sample_wilds.h"
#include "mkdata/sample_specials.h"
#include "mkdata/sample_strike.h"
#include "mkdata/sample_yard.h"
#include "mkdata/sample_traverse.h"

namespace mkdata {

namespace {

// The scripts of every sample level. Commands that the interpreter does not
// carry out yet (motion, health, sight) are stepped over.
constexpr const char* LEVEL_SCRIPT = R"(
; ROOM1's own script: counts the seconds the courtyard has been shown; after
; ten it raises bit 0 of the level's flags, which the hall waits for.
room_arena:
    SetResume
    AddVarTimed arena.0 1
    IfVar arena.0 ge 10 goto room_done
    EndRun
room_done:
    SetBit global 0
    End

hall_arena:
    SetResume
    IfBit global 0 goto hall_open
    EndRun
hall_open:
    SetVar arena.1 1
    End

link_arena:
    End

; Set-up of every soldier made in the courtyard: it walks on the floor and
; the walls and blocks stop it.
xg_init:
    LoopAnim @XGWALK
    Gravity 1
    SetCollide 1
    SetTopSpeed 40
    SetHealth 30
    SetVar own.0 0             ; the next leg of the patrol
    EndRun

; A soldier walks the four sides of the courtyard's open middle, one every
; 2.5 seconds, clear of the pillars, the ramp and the block; after a round
; it rests or looks round.
xg_patrol:
    SetResume
    IfTimer 2.5 gosub xg_leg
    IfHit goto xg_hurt
    EndRun
xg_leg:
    GotoIndexed own.0 4 xg_leg0 xg_leg1 xg_leg2 xg_leg3
    Return
xg_leg0:
    MoveTo 12 6 0
    SetVar own.0 1
    Return
xg_leg1:
    MoveTo 52 8 0
    SetVar own.0 2
    Return
xg_leg2:
    MoveTo 52 24 0
    SetVar own.0 3
    Return
xg_leg3:
    MoveTo 12 24 0
    SetVar own.0 0
    AddVar own.1 1             ; rounds walked
    WeightedGosub 2 3 xg_rest 1 xg_look
    Return
xg_rest:
    StopMoving
    Wait 1.5
    Return
xg_look:
    FaceTarget
    Return
xg_hurt:
    DebugPrint 0 "hit"
    Damage -10
    End

; Set-up of the hall's sentry: the seconds between turns, its first heading.
xf_init:
    SetVar own.1 2
    SetHeading 90
    EndRun

; The sentry turns by 45 degrees every own.1 seconds and counts its turns.
xf_sentry:
    SetResume
    IfStateTimer own.1 gosub xf_turn
    IfSeesHero 120 30 goto xf_alert
    EndRun
xf_turn:
    AddVar own.2 45
    IfVar own.2 lt 360 return
    SetVar own.2 0
    AddVar own.3 1
    Return
xf_alert:
    StartAlert
    Wait 3
    StopMoving
    End

; The crate spins until the hero takes it.
crate:
    SetResume
    IfTakenByHero goto crate_taken
    Spin 45
    EndRun
crate_taken:
    Vanish
)";

}  // namespace

// Assigning to enemy_types, main_scripts, init_scripts, records or script replaces the whole
// field, so each assignment stands before the helpers that add to that field; a helper moved above
// it would lose what it added. The helpers at the end take level_dir so that a level can differ:
// sample_events_commands, for one, changes nothing except in level 5.
CommandFileSource sample_command_source(int level_dir) {
  CommandFileSource s;
  s.base_name = "LEVEL" + std::to_string(level_dir) + ".CMI";
  ModelSource explosion = box_model({"EXPLODE"}, {box_part("", {-2, -2, -2}, {2, 2, 2}, 0)});
  // The explosion's one part has an empty name, so the model is marked as having no part names;
  // the bolt below follows the same rule.
  explosion.named = false;
  ModelSource bolt = box_model({"SL_SMA"}, {box_part("", {-0.5f, -0.1f, -0.1f}, {0.5f, 0.1f, 0.1f}, 0)});
  bolt.named = false;
  const ModelSource head = box_model({"PANEL1"}, {box_part("XG1_HEAD", {-0.6f, -0.6f, 4}, {0.6f, 0.6f, 5.2f}, 0)});
  const ModelSource soldier = sample_soldier();
  // The pieces are cut from the soldier: two opposite corners of the body's box (x -1..0 with z
  // 2..3.5, and x 0..1 with z 3.5..5) and the left leg at its full size. The materials stand in
  // the soldier's order, so index 0 dresses the body and 1 the leg as before.
  const ModelSource debris = box_model({"PANEL1", "STRIPE1"}, {box_part("XG1_BODY", {-1, -0.7f, 2}, {0, 0.7f, 3.5f}, 0),
                                                    box_part("XG1_BODY", {0, -0.7f, 3.5f}, {1, 0.7f, 5}, 0),
                                                    box_part("LEG_L", {-0.35f, 0.15f, 0}, {0.35f, 0.65f, 2}, 1)});
  // The reference point (1, 0, 3) lies on the turret's front face at x = 1, between its bottom at
  // z = 2 and its top at 3.5.
  const ModelSource sentry = box_model({"PANEL2", "STRIPE1"},
                                       {box_part("BASE", {-1.5f, -1.5f, 0}, {1.5f, 1.5f, 2}, 0),
                                        box_part("TURRET", {-1, -1, 2}, {1, 1, 3.5f}, 1)},
                                       {{1, 0, 3}});
  const ModelSource crate = box_model({"GRATE1"}, {box_part("CRATE", {-1, -1, 0}, {1, 1, 2}, 0)});
  // EXPLODE has to stay entry 0 and XGHEAD entry 1, so further types go behind these seven, as the
  // loops below add them.
  s.enemy_types = {{"EXPLODE", model_data(explosion)}, {"XGHEAD", model_data(head)}, {"XG", model_data(soldier)},
                   {"XGD", model_data(debris)},        {"XF", model_data(sentry)},   {"BOLT", model_data(bolt)},
                   {"CRATE", model_data(crate)}};
  for (CmiEnemyType& t : sample_strike_types()) s.enemy_types.push_back(std::move(t));
  for (CmiEnemyType& t : sample_special_types()) s.enemy_types.push_back(std::move(t));
  for (CmiEnemyType& t : sample_play_types()) s.enemy_types.push_back(std::move(t));
  // A key joins the arena, a dollar sign and the alien; the value is a label that has to be found
  // in the script text put together below.
  s.main_scripts = {{"ROOM1$XG_0", "xg_patrol"},
                    {"ROOM1$XG_1", "xg_patrol"},
                    {"HALL1$XF_0", "xf_sentry"},
                    {"HALL1$CRATE", "crate"}};
  // These keys carry no number, so one entry sets up every XG of ROOM1. xg_init puts 0 in own.0,
  // from which xg_leg walks the round (12, 6), (52, 8), (52, 24), (12, 24) and sets 0 again.
  s.init_scripts = {{"ROOM1$XG", "xg_init"}, {"HALL1$XF", "xf_init"}};
  for (const CmiEntry& e : sample_play_main_scripts()) s.main_scripts.push_back(e);
  for (const CmiEntry& e : sample_play_init_scripts()) s.init_scripts.push_back(e);
  // The main arenas stream their own ambient pairs from the level's bank;
  // the corridor plays the level's default ("C").
  s.records = {{"ROOM1", ROOM_AMBIENT[0], ROOM_AMBIENT[1], "room_arena"},
               {"HALL1", HALL_AMBIENT[0], HALL_AMBIENT[1], "hall_arena"},
               {"c1", "", "", "link_arena"},
               {"C", DEFAULT_AMBIENT, "", ""}};
  sample_play_records(level_dir, s.records);
  s.script = std::string(LEVEL_SCRIPT) + sample_play_script();
  sample_events_commands(level_dir, s);
  add_sample_aliens(level_dir, s);
  add_sample_hall_robots(level_dir, s);
  add_sample_yard_aliens(level_dir, s);
  add_sample_gallery_aliens(level_dir, s);
  add_sample_levelplay_commands(level_dir, s);
  add_sample_scene_commands(level_dir, s);
  add_sample_wilds_commands(level_dir, s);
  add_sample_range_commands(level_dir, s);
  add_sample_lift_commands(level_dir, s);
  add_sample_court_aliens(level_dir, s);
  return s;
}

// The walk cycle finds the legs by the names LEG_L and LEG_R and swings them about z = 2, the
// height where they meet the body, so a change of name or leg length has to be made there too. The
// first reference point is the middle of the gun's front face: x = 2.4, z = 3.7 between 3.5 and
// 3.9.
ModelSource sample_soldier() {
  return box_model({"PANEL1", "STRIPE1"},
                   {box_part("XG1_BODY", {-1, -0.7f, 2}, {1, 0.7f, 5}, 0),
                    box_part("XG1_HEAD", {-0.6f, -0.6f, 5}, {0.6f, 0.6f, 6.2f}, 1),
                    box_part("GUN", {0.8f, -0.2f, 3.5f}, {2.4f, 0.2f, 3.9f}, 1),
                    box_part("LEG_L", {-0.35f, 0.15f, 0}, {0.35f, 0.65f, 2}, 1),
                    box_part("LEG_R", {-0.35f, -0.65f, 0}, {0.35f, -0.15f, 2}, 1)},
                   {{2.4f, 0, 3.7f}, {0, 0, 5.8f}});
}

// Each part of the model gets one track: the two legs a matrix for every frame, the other parts a
// few vertex shifts. Taking the parts from sample_soldier keeps names and vertex counts in step
// with the model.
AnimSource sample_soldier_walk() {
  constexpr int FRAMES = 8;
  constexpr f32 HIP = 2.0f;     // the legs swing about the line x = 0, z = 2
  constexpr f32 SWING = 25.0f;  // degrees either way
  const ModelSource soldier = sample_soldier();
  AnimSource a;
  a.rate = 0.25f;  // a frame every 4 game frames at the normal animation speed: a step a second
  a.frames = FRAMES;
  for (const ModelPartSource& part : soldier.parts) {
    AnimTrackSource t;
    t.part = part.name;
    t.base = part.vertices;
    const bool left = part.name == "LEG_L";
    if (left || part.name == "LEG_R") {
      // The longest shift along x is HIP * sin(25 degrees), about 0.845, or some 108 units of
      // 1/128.
      t.shift_translation = 8;  // translations in 1/128
      for (int k = 0; k < FRAMES; ++k) {
        // One full sine wave over the cycle, with the legs in opposite phase and the division
        // turning degrees into radians. The left leg stands at 0 in frame 0, 25 degrees in frame
        // 2, 0 in frame 4 and -25 in frame 6. Frame 8 would equal frame 0, so it is left out and
        // the loop shows no pose twice.
        const f64 angle = SWING * std::sin(2 * 3.14159265358979 * k / FRAMES) * (left ? 1 : -1) / 57.29577951308232;
        // With these, a point on the hip line (x = 0, z = 2) stays put: x becomes 2s - 2s = 0 and
        // z becomes 2c + 2 - 2c = 2. The foot's middle at z = 0 goes to x = -2s, about 0.85 back
        // at 25 degrees.
        const f32 c = f32(std::cos(angle)), s = f32(std::sin(angle));
        // A turn about the y axis through the hip.
        t.matrices.push_back({c, 0, s, -HIP * s, 0, 1, 0, 0, -s, 0, c, HIP - HIP * c});
      }
    } else {
      // The upper body bobs 0.1 up on the stride's second and sixth frames.
      t.step = 0.02f;
      // Shifts are whole steps of 0.02, so 5 makes the 0.1, and there is one triple for each
      // vertex of the part. The shift at frame 4 takes back the one at frame 2 before frame 6
      // lifts the part again.
      const std::vector<std::array<i8, 3>> up(part.vertices.size(), {0, 0, 5}), down(part.vertices.size(), {0, 0, -5});
      t.deltas = {{2, up}, {4, down}, {6, up}};
    }
    a.tracks.push_back(t);
  }
  return a;
}

// The yard and the two wilds arenas have makers of their own; an arena not named here gets an
// empty set, which is no error.
OverlayNamed sample_overlay_named(const std::string& arena) {
  if (arena == "ZYARD1") return sample_yard_named();
  if (arena == "ZWILD" || arena == "ZTHROW") return sample_wilds_named(arena);
  OverlayNamed named;
  if (arena == "ROOM1") {
    // The name has to match the LoopAnim @XGWALK in xg_init, which runs in ROOM1, so the cycle is
    // stored with that arena.
    named.anims.push_back({"XGWALK", anim_data(sample_soldier_walk())});
    named.anims.push_back({"X_STRIKD", anim_data(sample_strike_flyby())});
  }
  return named;
}

// The list is all or nothing: when one level fails, the files already built are dropped and the
// caller gets an empty list with the message in error.
std::vector<std::pair<std::string, Bytes>> sample_command_files(std::string& error) {
  std::vector<std::pair<std::string, Bytes>> files;
  for (int n = 1; n <= 8; ++n) {
    Bytes image;
    // The source is built afresh for every level, since its base name and the helpers' additions
    // depend on n.
    if (!command_file_image(sample_command_source(n), image, error)) return {};
    const std::string k = std::to_string(n);
    add_traverse_file(files, n, "TRAVERSE/LEVEL" + k + "/LEVEL" + k + ".CMI", length_prefixed(image));
  }
  return files;
}

}  // namespace mkdata
