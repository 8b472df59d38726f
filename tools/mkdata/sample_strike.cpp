/*
 * Builds the strike craft's models from one shared hull and wing, and a camera path that circles
 * the craft. Two of the models carry a fixed eye and target pair made from the same constants as
 * the path, so the path's first frame starts from that very view. Changing the distance or height
 * moves both together.
 */
#include "mkdata/sample_strike.h"

#include <cmath>
#include <string>

namespace mkdata {

namespace {

constexpr int FLYBY_FRAMES = 90;
constexpr f32 EYE_DISTANCE = 24.0f;
constexpr f32 EYE_HEIGHT = 4.0f;
constexpr int BOMBS = 10;

ModelPartSource hull() { return box_part("HULL", {-6, -1, -1}, {6, 1, 1}, 0); }
ModelPartSource wing() { return box_part("AWING", {-1.5f, -7, -0.2f}, {1.5f, 7, 0.2f}, 1); }

}  // namespace

std::vector<CmiEnemyType> sample_strike_types() {
  std::vector<ModelPartSource> plane = {hull(), wing()};
  for (int n = 0; n < BOMBS; ++n) {
    // Spreads the bombs evenly from y -6 to 6, inside the wing's 7: BOMB_0 at -6, BOMB_1 at about
    // -4.67, BOMB_9 at 6. Dividing by BOMBS - 1 needs at least two bombs.
    const f32 y = -6.0f + 12.0f * f32(n) / f32(BOMBS - 1);
    plane.push_back(box_part("BOMB_" + std::to_string(n), {-0.8f, y - 0.3f, -0.9f}, {0.8f, y + 0.3f, -0.3f}, 0));
  }
  return {
      {"X_STRIKB", model_data(box_model({"PANEL2", "STRIPE1"},
                                        {hull(), wing(), box_part("CANOPY", {1, -0.6f, 1}, {3, 0.6f, 1.8f}, 1),
                                         box_part("LEVER", {2, -0.1f, 1}, {2.2f, 0.1f, 1.6f}, 0),
                                         box_part("LEVER01", {1.6f, -0.1f, 1}, {1.8f, 0.1f, 1.6f}, 0)},
                                        {{-EYE_DISTANCE, 0, EYE_HEIGHT}, {0, 0, 0}}))},
      {"X_STRIKD", model_data(box_model({"PANEL2", "STRIPE1"}, {hull(), wing()},
                                        {{-EYE_DISTANCE, 0, EYE_HEIGHT}, {0, 0, 0}}))},
      {"X_STRIKE", model_data(box_model({"PANEL2", "STRIPE1"}, plane))},
      {"X_TOOTH", model_data(box_model({"STRIPE1"}, {box_part("TOOTH", {-0.8f, -0.3f, -0.3f}, {0.8f, 0.3f, 0.3f}, 0)}))},
  };
}

AnimSource sample_strike_flyby() {
  AnimSource a;
  a.rate = 1.0f;
  a.frames = FLYBY_FRAMES;
  std::vector<Vec> eye, target;
  for (int k = 0; k < FLYBY_FRAMES; ++k) {
    // Half a turn round the craft, from behind to ahead, rising a little.
    const f64 turn = 3.14159265358979 * k / (FLYBY_FRAMES - 1);
    // Frame 0 is at (-24, 0, 4), the middle of the path passes y 24, and frame 89 ends at x 24, z
    // about 5.98.
    eye.push_back({f32(-EYE_DISTANCE * std::cos(turn)), f32(EYE_DISTANCE * std::sin(turn)),
                   f32(EYE_HEIGHT + 2.0 * k / FLYBY_FRAMES)});
    target.push_back({0, 0, 0});
  }
  // Eye first, then target, as in the models' pairs, with one entry per frame in each.
  a.refs = {eye, target};
  return a;
}

}  // namespace mkdata
