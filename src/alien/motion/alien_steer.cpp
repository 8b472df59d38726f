// Steering toward a goal point: turning, the speed approach, the stuck
// detector, and the detour searches around walls in the way.
#include <algorithm>
#include <cmath>

#include "alien/alien.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/motion/alien_move.h"
#include "level/traverse/arena.h"
#include "level/traverse/collision.h"
#include "shell/run/frame_clock.h"

namespace {

constexpr f32 TURN_RATE = 180.0f;  // degrees a second
constexpr f32 SHARP_TURN = 80.0f;  // a gap beyond this halves the aimed speed
constexpr f32 DETOUR_LIFT = 8.0f;  // the lines of the detour searches run this high
constexpr int STUCK_WINDOW = 16;
constexpr int STUCK_WINDOW_ROAM = 9;
constexpr u8 STUCK_FRAMES_AT_ONCE = 30;

bool same_point(const f32 a[3], const f32 b[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

void copy3(f32 out[3], const f32 in[3]) {
  for (int k = 0; k < 3; ++k) out[k] = in[k];
}

void stuck_reset(Alien& a, bool full) {
  a.stuck_frames = 0;
  for (f32& t : a.stuck_travel) t = 0.0f;
  if (full) a.stuck_count = 0;
}

void arrive(Alien& a) {
  a.motion_mode = MMODE_NONE;
  a.speed = 0.0f;
  alien_stuck_clear(a);
}

// Sums the travel of a blocked Alien over a window of frames; too little
// travel for its speed marks it stuck.
void stuck_detect(Alien& a, int window) {
  if (!(a.motion_flags & MFLAG_BLOCKED) || a.speed <= 2.0f) {
    stuck_reset(a, true);
    return;
  }
  if (a.stuck_frames < window) {
    for (int k = 0; k < 3; ++k) a.stuck_travel[k] += a.pos[k] - a.prev_pos[k];
    a.stuck_frames = u8(std::min(255, a.stuck_frames + main_clock.steps));
  }
  if (a.stuck_frames < window) return;
  const f32 travel = std::fabs(a.stuck_travel[0]) + std::fabs(a.stuck_travel[1]) + std::fabs(a.stuck_travel[2]);
  if (travel >= a.speed * 0.5f)
    stuck_reset(a, false);
  else
    a.motion_flags |= MFLAG_STUCK;
}

// Nudges the steering velocity so that this frame's move does not pass the
// goal by more than the correction on each of the first `axes` axes.
void correct_toward_goal(Alien& a, int axes) {
  const f32 m = a.speed * 0.01f, ft = main_clock.frame_time;
  for (int k = 0; k < axes; ++k) {
    const f32 next = a.pos[k] + a.anim_motion[k] * ft;
    if (next > a.move_goal[k] + m * ft)
      a.anim_motion[k] -= m;
    else if (next < a.move_goal[k] - m * ft)
      a.anim_motion[k] += m;
  }
}

f32 aimed_speed(const Alien& a, f32 gap) { return std::fabs(gap) > SHARP_TURN ? a.top_speed * 0.5f : a.top_speed; }

// The raised ends of a detour search: the Alien and its target.
void detour_ends(const Alien& a, f32 from[3], f32 to[3]) {
  copy3(from, a.pos);
  copy3(to, a.move_target);
  from[2] += DETOUR_LIFT;
  to[2] += DETOUR_LIFT;
}

f32 distance3(const f32 a[3], const f32 b[3]) {
  const f32 dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The candidate beside `base` at k x side x dist across the line, along
// (-sin h, cos h), square to the heading h whatever h is: taken as the goal
// when both legs to it and from it are clear.
bool try_detour(Alien& a, const f32 from[3], const f32 to[3], const f32 base[3], f32 amount, f32 s, f32 c) {
  const f32 candidate[3] = {base[0] - amount * s, base[1] + amount * c, base[2]};
  if (path_blocked(from, candidate, a.arena) || path_blocked(candidate, to, a.arena)) return false;
  copy3(a.move_goal, candidate);
  return true;
}

}  // namespace

f32 heading_between(const f32 a[3], const f32 b[3]) { return heading_of(b[1] - a[1], b[0] - a[0]); }

f32 turn_toward_point(Alien& a, const f32 point[3]) {
  const f32 dx = point[0] - a.pos[0], dy = point[1] - a.pos[1];
  const f32 h = dx == 0.0f && dy == 0.0f ? a.heading : heading_of(dy, dx);
  f32 gap = h - a.heading;
  if (gap > 180.0f) gap -= 360.0f * std::trunc((gap + 180.0f) / 360.0f);
  if (gap < -180.0f) gap += 360.0f * std::trunc((180.0f - gap) / 360.0f);
  const f32 step = std::min(TURN_RATE * main_clock.frame_time, std::fabs(gap));
  a.heading += gap > 0.0f ? step : -step;
  if (a.heading < 0.0f) a.heading += 360.0f;
  if (a.heading >= 360.0f) a.heading -= 360.0f;
  return gap;
}

void face_point(Alien& a, const f32 point[3]) { turn_toward_point(a, point); }

void speed_approach(Alien& a, f32 aimed) {
  if (aimed > a.speed)
    a.speed = std::min(aimed, a.speed + a.accel * main_clock.frame_time);
  else if (aimed < a.speed)
    a.speed = std::max(aimed, a.speed - a.decel * main_clock.frame_time);
}

bool path_blocked(const f32 from[3], const f32 to[3], const Arena* arena) {
  if (!arena) return false;
  f32 hit[3];
  return ray_query(from, to, arena->block, hit) != nullptr;
}

void steer_ground(Alien& a) {
  const bool same = same_point(a.move_goal, a.move_target);
  if (std::fabs(a.move_goal[0] - a.pos[0]) + std::fabs(a.move_goal[1] - a.pos[1]) < 5.0f) {
    if (same) {
      arrive(a);
      return;
    }
    copy3(a.move_goal, a.move_target);
  }
  const f32 gap = turn_toward_point(a, a.move_goal);
  speed_approach(a, aimed_speed(a, gap));
  if (a.motion_mode == MMODE_GOTO || a.motion_mode == MMODE_PATROL) {
    // A ground Alien going to a point counts as stuck at its first block.
    if (!(a.motion_flags & MFLAG_BLOCKED)) {
      stuck_reset(a, true);
    } else {
      a.motion_flags |= MFLAG_STUCK;
      a.stuck_frames = STUCK_FRAMES_AT_ONCE;
    }
  } else {
    stuck_detect(a, a.motion_mode == MMODE_ROAM ? STUCK_WINDOW_ROAM : STUCK_WINDOW);
  }
  f32 s, c;
  sin_cos(a.heading, s, c);
  a.anim_motion[0] += a.speed * c;
  a.anim_motion[1] += a.speed * s;
  correct_toward_goal(a, 2);
}

void steer_fly(Alien& a) {
  const bool same = same_point(a.move_goal, a.move_target);
  const bool no_turning = a.flags[2] & AF2_NO_TURNING;
  const bool near = std::fabs(a.move_goal[0] - a.pos[0]) + std::fabs(a.move_goal[1] - a.pos[1]) <= 3.0f;
  const f32 gap = no_turning || near ? 0.0f : turn_toward_point(a, a.move_goal);
  speed_approach(a, aimed_speed(a, gap));
  const f32 ft = main_clock.frame_time;
  if (!no_turning) {
    f32 s, c;
    sin_cos(a.heading, s, c);
    const f32 dxy = vec_distance_xy(vec3_of(a.pos), vec3_of(a.move_goal));
    const f32 dz = std::fabs(a.move_goal[2] - a.pos[2]);
    f32 f = dxy + dz > 0.0f ? dz / (dxy + dz) : 0.0f;
    if (a.move_goal[2] < a.pos[2]) f = -f;
    stuck_detect(a, STUCK_WINDOW);
    a.anim_motion[0] += a.speed * c * (1.0f - f);
    a.anim_motion[1] += a.speed * s * (1.0f - f);
    a.anim_motion[2] += a.speed * f;
    if (dxy < 4.0f && dz < 3.0f) {
      if (same) {
        arrive(a);
        return;
      }
      copy3(a.move_goal, a.move_target);
    }
    correct_toward_goal(a, 3);
    return;
  }
  f32 d[3];
  for (int k = 0; k < 3; ++k) d[k] = a.move_goal[k] - a.pos[k];
  const f32 length = std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]);
  if (length < 1.0f) {
    if (same) {
      copy3(a.pos, a.move_goal);
      arrive(a);
    } else {
      copy3(a.move_goal, a.move_target);
    }
    return;
  }
  if (!(ft > 0.0f)) return;  // no time, no move (the velocity divides by it)
  for (int k = 0; k < 3; ++k) {
    const f32 step = std::clamp(a.speed * ft * d[k] / length, -std::fabs(d[k]), std::fabs(d[k]));
    a.anim_motion[k] += step / ft;
  }
}

void detour_plan(Alien& a) {
  copy3(a.move_goal, a.move_target);
  f32 from[3], to[3];
  detour_ends(a, from, to);
  if (!path_blocked(from, to, a.arena)) return;
  f32 s, c;
  sin_cos(heading_between(from, to), s, c);
  const f32 dist = distance3(from, to);
  const f32 mid[3] = {(from[0] + to[0]) * 0.5f, (from[1] + to[1]) * 0.5f, (from[2] + to[2]) * 0.5f};
  f32 k = 0.1f;
  for (int step = 0; step < 11; ++step, k += 0.1f)
    for (f32 side : {-1.0f, 1.0f})
      if (try_detour(a, from, to, mid, k * side * dist, s, c)) return;
}

void detour_when_stuck(Alien& a) {
  if (!same_point(a.move_goal, a.move_target)) {
    copy3(a.move_goal, a.move_target);
    a.stuck_frames = 0;
    for (f32& t : a.stuck_travel) t = 0.0f;
    a.motion_flags &= u8(~MFLAG_STUCK);
    return;
  }
  f32 from[3], to[3];
  detour_ends(a, from, to);
  f32 s, c;
  sin_cos(heading_between(from, to), s, c);
  const f32 dist = distance3(from, to);
  f32 bases[2][3];
  for (int k = 0; k < 3; ++k) bases[0][k] = 0.75f * to[k] + 0.25f * from[k];
  copy3(bases[1], from);
  for (const f32* base : bases) {
    f32 k = 0.1f;
    for (int step = 0; step < 7; ++step, k += 0.3f)
      for (f32 side : {-1.0f, 1.0f})
        if (try_detour(a, from, to, base, k * side * dist, s, c)) return;
  }
}

void detour_plan(Alien* alien) {
  if (alien) detour_plan(*alien);
}
