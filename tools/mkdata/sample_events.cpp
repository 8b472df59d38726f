#include "mkdata/sample_events.h"

#include "level/level_data.h"

namespace mkdata {

namespace {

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
)";

// A gun turret: a squat base and a barrel along +x.
ModelSource turret() {
  return box_model({"PANEL2", "STRIPE1"}, {box_part("BASE", {-1.5f, -1.5f, 0}, {1.5f, 1.5f, 2}, 0),
                                          box_part("BARREL", {1.5f, -0.3f, 1.2f}, {4.5f, 0.3f, 1.8f}, 1)});
}

}  // namespace

void sample_events_commands(int level_dir, CommandFileSource& s) {
  if (level_dir != SAMPLE_EVENT_LEVEL_DIR) return;
  s.enemy_types.push_back({"XGUNTAM", model_data(turret())});
  s.main_scripts.push_back({"ROOM1$BOLT_0", "ev_marker"});
  s.script += EVENT_SCRIPT;
}

std::vector<LevelHotSpot> sample_events_room_spots(int level_dir) {
  if (level_dir != SAMPLE_EVENT_LEVEL_DIR) return {};
  return {{HOT_SPOT_GEN, 0, 0, {8, 6, 0, 0, 0, 0}, "XGUNTAM"}, {HOT_SPOT_GEN, 0, 0, {28, 20, 0, 0, 0, 0}, "BOLT"}};
}

}  // namespace mkdata
