// The speed rules of the hero's movement modes.
#include <algorithm>

#include "level/hero/hero_walk.h"
#include "shell/run/frame_clock.h"

namespace {

// A speed opposing the step is dropped, not braked: -5 with step 2 becomes 2. The limit must carry
// the step's sign, since a negative step clamps from below.
void accel_by(f32* v, f32 step, f32 limit) {
  if (step >= 0.0f) {
    *v = *v >= 0.0f ? *v + step : step;
    *v = std::min(*v, limit);
  } else {
    *v = *v <= 0.0f ? *v + step : step;
    *v = std::max(*v, limit);
  }
}

}  // namespace

void speed_decay(f32* v, f32 rate) {
  const f32 step = rate * main_clock.smoothed;
  if (*v > 0.0f) *v = std::max(*v - step, 0.0f);
  else if (*v < 0.0f) *v = std::min(*v + step, 0.0f);
}

// The fast rate applies only beyond limit in either direction, and the clamp at 0 keeps a long
// frame from reversing the motion.
void speed_brake(f32* v, f32 slow, f32 fast, f32 limit) {
  const f32 factor = main_clock.smoothed;
  if (*v > limit) *v = std::max(*v - fast * factor, 0.0f);
  else if (*v > 0.0f) *v = std::max(*v - slow * factor, 0.0f);
  else if (*v < -limit) *v = std::min(*v + fast * factor, 0.0f);
  else if (*v < 0.0f) *v = std::min(*v + slow * factor, 0.0f);
}

void speed_accel(f32* v, f32 accel, f32 limit) { accel_by(v, accel * main_clock.smoothed, limit); }

// Here accel is the whole step, unscaled by frame time.
void speed_accel_now(f32* v, f32 accel, f32 limit) { accel_by(v, accel, limit); }
