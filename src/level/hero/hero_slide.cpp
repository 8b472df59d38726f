#include "level/hero/hero_slide.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "level/traverse/camera.h"
#include "level/hero/damp_anim.h"
#include "level/hero/hero.h"
#include "level/hero/hero_control.h"
#include "platform/sound.h"
#include "shell/input/controls.h"
#include "shell/run/frame_clock.h"

HeroSlideSounds hero_slide_sounds{};

namespace {

constexpr f32 SLIDE_CAP = 50.0f;
constexpr f32 SLIDE_CAP_MIN = 15.0f, SLIDE_CAP_MAX = 80.0f;
constexpr f32 SLIDE_CAP_GROW = 10.0f, SLIDE_CAP_FALL = 25.0f, SLIDE_CAP_RETURN = 20.0f;
constexpr f32 SLIDE_SPEED_MIN = 15.0f;  // pushing and braking act above this speed
constexpr f32 SLOPE_PUSH = 10.0f;
// The least slope push that moves a slide along x and along y; a smaller
// one only lets the slide run down.
constexpr f32 PUSH_LEAST_X = 0.1f, PUSH_LEAST_Y = 0.01f;
constexpr f32 SLIDE_SINK = 128.0f;
constexpr f32 SLIDE_MOVE_SLIDE = 0.75f;
constexpr f32 AIRBORNE_LIMIT = 20.0f;
constexpr i32 RATE_PUSHING = 15000;
constexpr i32 RATE_SLIDING = 11025;

void request(i32 state, i32 prio) {
  hero_request.req_state = state;
  hero_request.req_prio = prio;
}

void slide_sounds_look_up() {
  HeroSlideSounds& s = hero_slide_sounds;
  if (s.looked_up) return;
  s.slide = SndFind("BUTSLIDE");
  s.brake = SndFind("BUTBRAKE");
  s.looked_up = 1;
}

void slide_sounds_forget() {
  HeroSlideSounds& s = hero_slide_sounds;
  if (!s.looked_up) return;
  SndStopSample(s.slide);
  SndStopSample(s.brake);
  s = HeroSlideSounds{};
}

// The slide ends in a fall.
void slide_end() {
  HeroDamp& d = hero_damp;
  d.slide_on = 0;
  d.state_prio = 0;
  d.slide_vx = d.slide_vy = 0.0f;
  request(DAMP_FALL, PRIO_AIR);
}

// Moves v toward 0 by step, stopping there.
void toward_zero(f32& v, f32 step) {
  if (v > 0.0f) v = std::max(v - step, 0.0f);
  else if (v < 0.0f) v = std::min(v + step, 0.0f);
}

// The smoothing only nears 0 on level ground and, in floats, comes to rest a
// few steps short of it (0.8 of the smallest values rounds back to them), so
// a component too small to tell a unit normal from upright is taken as 0.
f32 slope_settled(f32 v) { return std::fabs(v) < std::numeric_limits<f32>::epsilon() ? 0.0f : v; }

bool slope_pushes(f32 push_x, f32 push_y) {
  return std::fabs(push_x) > PUSH_LEAST_X || std::fabs(push_y) > PUSH_LEAST_Y;
}

void slide_push(f32& v, f32 slope, f32 threshold, f32 ft) {
  if (slope > threshold) v += slope * slope * ft;
  else if (slope < -threshold) v -= slope * slope * ft;
  else toward_zero(v, 2.0f * ft);
}

}  // namespace

void hero_slide_start() {
  HeroDamp& d = hero_damp;
  if (d.slide_on) return;
  if (d.gun_on) {
    d.gun_on = 0;
    hero_loop_sound(0);
  }
  d.slide_on = 1;
  d.slide_cap = SLIDE_CAP;
  d.slope_x = d.slope_y = 0.0f;
  d.slope_z = 1.0f;
  d.slide_vx = d.slide_vy = 0.0f;
  d.state = DAMP_SLIP;
  d.anim_frame = 0;
}

void hero_slide_speed(f32 sx, f32 sy) {
  const f32 ft = main_clock.frame_time;
  slide_push(hero_damp.slide_vx, sx, PUSH_LEAST_X, ft);
  slide_push(hero_damp.slide_vy, sy, PUSH_LEAST_Y, ft);
}

void hero_slide() {
  HeroDamp& d = hero_damp;
  const ControlRecord& c = control_record;
  const f32 ft = main_clock.frame_time;
  if (!d.slide_on) {
    slide_sounds_forget();
    return;
  }
  // 1-2. The level frame's countdown, or too long in the air.
  if (d.slide_on < 0) {
    d.slide_on = std::min(d.slide_on + main_clock.steps, 0);
    if (d.slide_on == 0) {
      slide_end();
      return;
    }
  }
  if (d.air_value > AIRBORNE_LIMIT) {
    slide_end();
    return;
  }

  // 3. The smoothed slope under the hero.
  f32 push_x = 0.0f, push_y = 0.0f;
  if (!d.surface) {
    d.air_value += f32(main_clock.steps);
  } else {
    d.air_value = 0.0f;
    d.slope_x = slope_settled(0.8f * d.slope_x + 0.2f * d.surface[0]);
    d.slope_y = slope_settled(0.8f * d.slope_y + 0.2f * d.surface[1]);
    d.slope_z = 0.5f * d.slope_z + 0.5f * d.surface[2];
    push_x = SLOPE_PUSH * d.slope_x;
    push_y = SLOPE_PUSH * d.slope_y;
    // Stopped where nothing will push him again: on flat ground, or on
    // ground so gently sloping that neither the smoothed slope nor the one
    // it settles toward pushes (there his speed has run down to 0 and
    // would stay so).
    const bool stopped = d.slide_vx == 0.0f && d.slide_vy == 0.0f;
    if (stopped && !slope_pushes(push_x, push_y) &&
        !slope_pushes(SLOPE_PUSH * d.surface[0], SLOPE_PUSH * d.surface[1])) {
      // The getting-up half of the fall.
      d.air_value = 0.0f;
      d.anim_state = DAMP_KNOCKED;
      d.anim_frame = damp_anim_frame_count("K_BANG");
      d.state_prio = 0;
      d.slide_on = 0;
      request(DAMP_KNOCKED, PRIO_KNOCKED);
      return;
    }
  }

  // 4. The slope pushes; the hero faces the way he slides and steers.
  hero_slide_speed(push_x, push_y);
  f32 slide_heading = heading_of(d.slide_vy, d.slide_vx);
  if (std::fabs(d.slide_vx) + std::fabs(d.slide_vy) > 0.5f) d.heading = slide_heading;
  const f32 steer = c.steer_roll * ft;
  d.heading = heading_wrap(d.heading + steer);
  slide_heading = heading_wrap(slide_heading + steer);

  // 5. Pushing on or braking.
  f32 speed = std::min(std::hypot(d.slide_vx, d.slide_vy), d.slide_cap);
  i32 state = DAMP_SLIDE;
  const f32 brake_axis = c.advance_lean;
  if (brake_axis > 0.0f) {
    if (speed > SLIDE_SPEED_MIN) speed += brake_axis * ft;
    d.slide_cap = std::min(d.slide_cap + SLIDE_CAP_GROW * ft, SLIDE_CAP_MAX);
    state = DAMP_SLIDE_FWD;
  } else if (brake_axis < 0.0f) {
    if (speed > SLIDE_SPEED_MIN) speed = std::max(speed + brake_axis * ft, SLIDE_SPEED_MIN);
    d.slide_cap = std::max(d.slide_cap - SLIDE_CAP_FALL * ft, SLIDE_CAP_MIN);
    state = DAMP_SLIDE_BACK;
  } else if (d.slide_cap < SLIDE_CAP) {
    d.slide_cap = std::min(d.slide_cap + SLIDE_CAP_RETURN * ft, SLIDE_CAP);
  } else {
    d.slide_cap = std::max(d.slide_cap - SLIDE_CAP_RETURN * ft, SLIDE_CAP);
  }
  if (d.state == DAMP_SLIP) state = DAMP_SLIP;
  request(state, state / 100);
  d.state_prio = 0;

  // 6. The sounds.
  slide_sounds_look_up();
  const HeroSlideSounds& s = hero_slide_sounds;
  if (state == DAMP_SLIDE_FWD) {
    SndStopSample(s.brake);
    SndPlaySingleRate(s.slide, 0, RATE_PUSHING);
  } else if (state == DAMP_SLIDE_BACK) {
    SndStopSample(s.slide);
    SndPlaySingle(s.brake, 0);
  } else {
    SndStopSample(s.brake);
    SndPlaySingleRate(s.slide, 0, RATE_SLIDING);
  }

  // 7. The move; a wall met at an angle deflects the slide.
  speed = std::min(speed, d.slide_cap);
  f32 sine, cosine;
  sin_cos(slide_heading, sine, cosine);
  const f32 want_x = cosine * speed * ft, want_y = sine * speed * ft;
  const Vec3 before = d.pos;
  hero_move(want_x, want_y, 0.0f, SLIDE_MOVE_SLIDE);
  d.vz -= SLIDE_SINK * ft;
  const f32 got_x = d.pos.x - before.x, got_y = d.pos.y - before.y;
  const bool cut = (std::fabs(want_x) > 0.5f && std::fabs(got_x) < 0.5f * std::fabs(want_x)) ||
                   (std::fabs(want_y) > 0.5f && std::fabs(got_y) < 0.5f * std::fabs(want_y));
  if (cut) {
    slide_heading = (heading_of(got_y, got_x) + slide_heading) * 0.5f;
    speed = (std::hypot(got_x, got_y) / ft + speed) * 0.5f;
    sin_cos(slide_heading, sine, cosine);
  }
  d.slide_vx = cosine * speed;
  d.slide_vy = sine * speed;

  // 8. The camera leans with the slope across the slide.
  f32 dx = 0.0f, dy = 0.0f;
  if (speed >= 0.01f) dx = cosine, dy = sine;
  camera_block.roll = (90.0f - heading_of(d.slope_z, d.slope_x * dy - d.slope_y * dx)) * 0.1f + 0.9f * camera_block.roll;
  hero_request.camera_held = 1;
}
