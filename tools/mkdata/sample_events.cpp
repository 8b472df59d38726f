/*
 * Adds a scripted scene and a finale to one sample level and leaves the others as they are. One
 * function appends the turret's model, the script text and the entries that tie aliens to labels;
 * the other gives the generators that place those aliens. The two meet only through names: BOLT
 * placed in ROOM1 is the alien of the entry ROOM1$BOLT_0, so a change on one side needs the same
 * change on the other.
 */
#include "mkdata/sample_events.h"

#include "level/traverse/level_data.h"

namespace mkdata {

namespace {

// finale_turret runs on into finale_wait, whose SetResume makes later runs start there, so health
// and heading are set once.
constexpr const char* EVENT_SCRIPT = R"(
; The marker waits for the hero, then runs the scene and the air strike.
ev_marker:
    SetResume
    IfHeroInBox 24 16 -1 32 24 10 goto ev_scene
    EndRun
ev_scene:
    LevelEvent 61              ; a fixed camera watches the turret
    Wait 2
    LevelEvent 51              ; the air strike, then the hero shown here
    Wait 2
    LevelEvent 53              ; back to play
    End

; The finale's turret waits at the end of the hall's long arm. The hero who
; comes into the arm is shown it; then it fights him until it dies.
finale_turret:
    SetHealth 150
    SetHeading 270
    SetDeathScript finale_won
finale_wait:
    SetResume
    IfHeroInBox 124 36 -1 148 70 14 goto finale_seen
    EndRun
finale_seen:
    LevelEvent 61              ; the turret's scene
    Wait 2
    LevelEvent 53              ; back to play
finale_fight:
    SetResume
    FaceTarget
    IfTimer 1 gosub finale_look
    EndRun
finale_look:
    IfSeesHero 60 60 gosub finale_fire
    Return
finale_fire:
    FireBullet 0 0 "BOLT" finale_bolt
    Return

; The turret's bolt flies straight on for two seconds; one that touches the
; hero hurts him and is gone.
finale_bolt:
    SetSpeed 50
    SetBehaviourValue 2
    SetResume
    IfTouchingHero goto finale_bolt_hit
    EndRun
finale_bolt_hit:
    HurtHero 5
    Vanish

; Destroyed, the turret loses its dome and barrel and is shown once more
; while the screen shakes; then the level is won.
finale_won:
    SetHeading 270             ; turned down the arm, where the scene's camera sees it
    LevelEvent 61
    BlowOff 0 2 "DOME" "BARREL"
    CameraShake 4
    Wait 2.5
    LevelEvent 81              ; the finish
    End
)";

// A gun turret: a squat base, a dome and a long barrel along +x, its
// muzzle at the barrel's end.
ModelSource turret() {
  // BlowOff in finale_won names DOME and BARREL, so those names have to stay. The muzzle at x =
  // 7.2 lies 0.2 beyond the barrel's end.
  return box_model({"PANEL2", "STRIPE1"},
                   {box_part("BASE", {-2.5f, -2.5f, 0}, {2.5f, 2.5f, 2.5f}, 0),
                    box_part("DOME", {-1.5f, -1.5f, 2.5f}, {1.5f, 1.5f, 4}, 1),
                    box_part("BARREL", {1.5f, -0.4f, 2.8f}, {7, 0.4f, 3.6f}, 1)},
                   {{7.2f, 0, 3.2f}});
}

}  // namespace

// Appends to s, so the base tables have to be filled first; they also supply the BOLT type used
// here.
void sample_events_commands(int level_dir, CommandFileSource& s) {
  if (level_dir != SAMPLE_EVENT_LEVEL_DIR) return;
  s.enemy_types.push_back({"XGUNTAM", model_data(turret())});
  s.main_scripts.push_back({"ROOM1$BOLT_0", "ev_marker"});
  s.main_scripts.push_back({"HALL1$XGUNTAM_0", "finale_turret"});
  s.script += EVENT_SCRIPT;
}

// The marker's place (28, 20) is the middle of the box ev_marker tests, 24..32 by 16..24.
std::vector<LevelHotSpot> sample_events_spots(int level_dir, const std::string& arena) {
  if (level_dir != SAMPLE_EVENT_LEVEL_DIR) return {};
  if (arena == "ROOM1")
    return {{HOT_SPOT_GEN, 0, 0, {8, 6, 0, 0, 0, 0}, "XGUNTAM"}, {HOT_SPOT_GEN, 0, 0, {28, 20, 0, 0, 0, 0}, "BOLT"}};
  if (arena == "HALL1") return {{HOT_SPOT_GEN, 0, 0, {127, 66, 0, 0, 0, 0}, "XGUNTAM"}};
  return {};
}

}  // namespace mkdata
