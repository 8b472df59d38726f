/*
 * Builds box models and poses them frame by frame. Each animation calls the same model function
 * that the type list uses, so the part names tested in its pose function are the ones the model
 * declares. A pose function takes a part's name and a frame and returns that part's matrix, and
 * any name it doesn't test falls to its last branch. Renaming a box part therefore means changing
 * the pose functions too, or the part silently gets another part's motion.
 */
#include "mkdata/sample_specials.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "mkdata/anim_writer.h"

namespace mkdata {

namespace {

constexpr f64 PI = 3.14159265358979;
// The identity in three rows of four, with the offset in each row's last place: the pose of a part
// that keeps its modelled position.
constexpr Matrix12 STILL = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// The frames at which the thump strikes the ground.
constexpr int THUMP_AT[] = {28, 54, 64, 71, 77, 82, 87, 92, 97, 102, 107, 112, 117, 122, 127};
// Runs 13 frames past the last thump at 127, during which the hammer rests on the ground.
constexpr int THUMP_ANIM_FRAMES = 140;
constexpr int NUKE_ANIM_FRAMES = 120;
constexpr f32 HAMMER_LIFT = 1.5f;

ModelSource dummy() {
  return box_model({"PANEL1"}, {box_part("BODY", {-0.5f, -0.3f, 0}, {0.5f, 0.3f, 1.6f}, 0),
                                box_part("HEAD", {-0.3f, -0.3f, 1.6f}, {0.3f, 0.3f, 2.2f}, 0)});
}

ModelSource tooth() {
  return box_model({"STRIPE1"}, {box_part("JAW_U", {-0.6f, -0.4f, 0.4f}, {0.6f, 0.4f, 0.8f}, 0),
                                 box_part("JAW_L", {-0.6f, -0.4f, 0}, {0.6f, 0.4f, 0.4f}, 0)});
}

ModelSource thumper() {
  return box_model({"PANEL2", "STRIPE1"}, {box_part("BASE", {-0.8f, -0.8f, 0}, {0.8f, 0.8f, 0.4f}, 0),
                                           box_part("HAMMER", {-0.5f, -0.5f, 0.4f}, {0.5f, 0.5f, 1.2f}, 1)});
}

ModelSource nuke() {
  return box_model({"PANEL2"}, {box_part("STEM", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 3}, 0),
                                box_part("CLOUD", {-2, -2, 3}, {2, 2, 5}, 0)});
}

ModelSource runner() {
  return box_model({"PANEL1", "STRIPE1"}, {box_part("BODY", {-0.5f, -0.4f, 0.8f}, {0.5f, 0.4f, 1.8f}, 0),
                                           box_part("LEG_L", {-0.15f, 0.1f, 0}, {0.15f, 0.35f, 0.8f}, 1),
                                           box_part("LEG_R", {-0.15f, -0.35f, 0}, {0.15f, -0.1f, 0.8f}, 1)});
}

// The parachute of a dropped pickup, which rides on the load's position: a
// striped canopy above it and a cord down from each corner.
ModelSource chute() {
  // A cord is 2 * CORD = 0.1 wide, so starting the far ones at R - 2 * CORD puts their outer faces
  // flush with the canopy's edge. The canopy is already in the list, so the size gives the names
  // CORD1 to CORD4.
  constexpr f32 R = 1.2f, CORD = 0.05f, TOP = 2.6f;
  std::vector<ModelPartSource> parts = {box_part("CANOPY", {-R, -R, TOP}, {R, R, TOP + 0.4f}, 0)};
  for (const f32 x : {-R, R - 2 * CORD})
    for (const f32 y : {-R, R - 2 * CORD})
      parts.push_back(box_part("CORD" + std::to_string(parts.size()), {x, y, 0.8f}, {x + 2 * CORD, y + 2 * CORD, TOP}, 1));
  return box_model({"STRIPE1", "PANEL1"}, parts);
}

// One full sine period over the frames. Frame 0 is zero and the last frame stops one step short of
// it, so a loop repeats no pose.
f64 wave(int k, int frames) { return std::sin(2 * PI * k / frames); }

// The hammer's height at a frame: down at each thump, up between them.
f32 hammer_height(int k) {
  // Each gap between thumps is half a sine, so the peak is HAMMER_LIFT whatever the gap's length:
  // between 28 and 54, frame 41 gives sin(PI / 2) * 1.5 = 1.5. The thump frames must ascend.
  int from = 0;
  for (int at : THUMP_AT) {
    if (k <= at) return HAMMER_LIFT * f32(std::sin(PI * (k - from) / std::max(1, at - from)));
    from = at;
  }
  return 0.0f;
}

}  // namespace

std::vector<CmiEnemyType> sample_special_types() {
  return {{"SW_DUMMY", model_data(dummy())},
          {"SW_INTER", model_data(tooth())},
          {"SW_THUMP", model_data(thumper())},
          {"SW_NUKE", model_data(nuke())},
          {"SW_H150", model_data(runner())},
          {"SW_CHUTE", model_data(chute())}};
}

std::vector<NamedItem> sample_special_anims() {
  std::vector<NamedItem> items;
  // The decoy sways and nods.
  items.push_back({"SW_DUM_M", anim_data(posed_anim(dummy(), 16, 0.5f, [](const std::string& part, int k) {
                     return part == "HEAD" ? turn_z(30.0 * wave(k, 16)) : turn_z(12.0 * wave(k, 16));
                   }))});
  // The tooth's jaws open and snap shut.
  items.push_back({"SW_INTER", anim_data(posed_anim(tooth(), 30, 1.0f, [](const std::string& part, int k) {
                     // Dividing by 29, the last of the 30 frames, brings the jaw back shut at the
                     // end. The 0.4 is the height where the jaws meet.
                     return part == "JAW_U" ? turn_x(-40.0 * std::sin(PI * k / 29), 0.4f) : STILL;
                   }))});
  items.push_back({"SW_THUMP", anim_data(posed_anim(thumper(), THUMP_ANIM_FRAMES, 1.0f, [](const std::string& part, int k) {
                     return part == "HAMMER" ? scaled(1.0f, {}, {0, 0, hammer_height(k)}) : STILL;
                   }))});
  // The cloud swells from a fifth of its size to twice it.
  items.push_back({"SW_NUKE", anim_data(posed_anim(nuke(), NUKE_ANIM_FRAMES, 1.0f, [](const std::string& part, int k) {
                     // Runs from 0.2 at frame 0 to 2.0 at frame 119. The stem's scale is capped at
                     // 1, which it reaches at frame 53, while the cloud goes on growing.
                     const f32 s = 0.2f + 1.8f * f32(k) / f32(NUKE_ANIM_FRAMES - 1);
                     return part == "CLOUD" ? scaled(s, {0, 0, 3}) : scaled(std::min(s, 1.0f));
                   }))});
  // The runaway looks left and right, then runs with its legs swinging.
  items.push_back({"H150_I", anim_data(posed_anim(runner(), 24, 0.5f, [](const std::string& part, int k) {
                     return part == "BODY" ? turn_z(30.0 * wave(k, 24)) : STILL;
                   }))});
  items.push_back({"H150_R", anim_data(posed_anim(runner(), 8, 1.0f, [](const std::string& part, int k) {
                     // The legs take opposite signs, so at frame 2 one is at 30 degrees and the
                     // other at -30. The 0.8 is the height of their tops.
                     const f64 swing = 30.0 * wave(k, 8);
                     return part == "LEG_L" ? turn_x(swing, 0.8f) : part == "LEG_R" ? turn_x(-swing, 0.8f) : STILL;
                   }))});
  return items;
}

}  // namespace mkdata
