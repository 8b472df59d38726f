/*
 * Carries an Alien along a keyed curve, reading the keys straight from the raw path bytes. Each
 * look-up first has the record checked for bounds and finite floats, and a record that fails
 * counts as having no keys. The frame step adjusts the speed, advances `path_time`, evaluates the
 * curve there, and then sets position and heading, or hands the horizontal movement to
 * `anim_motion` when the path must keep the Alien's height.
 */
#include "alien/motion/alien_path.h"

#include <algorithm>
#include <cmath>

#include "alien/alien.h"
#include "alien/alien_maths.h"
#include "alien/script/command_file.h"
#include "level/hero/hero.h"
#include "shell/bytes.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"

// It starts zeroed, so its key count is 0 and it cannot be followed until a record is written.
std::array<u8, 4 + AIRSTRIKE_PATH_KEYS * PATH_KEY_BYTES> airstrike_path{};

namespace {

struct PathKey {
  f32 time;
  f32 pos[3];
  f32 in[3];
  f32 out[3];
};

// True when the nine floats of every key are numbers.
bool keys_are_numbers(const u8* path, u32 n) {
  // The second 4 skips the integer time, which needs no such test: the first float of key 1 is at
  // byte 4 + 40 + 4 = 48.
  for (u32 k = 0; k < n; ++k)
    for (int i = 0; i < 9; ++i)
      if (!std::isfinite(get_f32le(path + 4 + size_t(k) * PATH_KEY_BYTES + 4 + 4 * size_t(i)))) return false;
  return true;
}

// The key count of a path that lies whole in the command file (or of the
// air strike's path) and whose keys are numbers, else 0.
u32 key_count(const u8* path) {
  if (path && path == airstrike_path.data()) {
    const u32 n = std::min(get_u32le(path), AIRSTRIKE_PATH_KEYS);
    return keys_are_numbers(path, n) ? n : 0;
  }
  const u8* image = command_file.image;
  if (!image || !path || path < image || path >= image + command_file.size) return 0;
  const size_t at = size_t(path - image);
  if (command_file.size - at < 4) return 0;
  const u32 n = get_u32le(path);
  // The product is taken in 64 bits because a corrupt count times 40 could wrap in 32 bits and
  // pass the check.
  if (!range_ok(at + 4, u64(n) * PATH_KEY_BYTES, command_file.size)) return 0;
  return keys_are_numbers(path, n) ? n : 0;
}

// Does no bounds check; k must be below `key_count(path)`.
PathKey key_at(const u8* path, u32 k) {
  const u8* p = path + 4 + size_t(k) * PATH_KEY_BYTES;
  PathKey key;
  key.time = f32(i32(get_u32le(p)));
  for (int c = 0; c < 3; ++c) {
    key.pos[c] = get_f32le(p + 4 + 4 * c);
    key.in[c] = get_f32le(p + 16 + 4 * c);
    key.out[c] = get_f32le(p + 28 + 4 * c);
  }
  return key;
}


void pace(Alien& a) {
  const PacingBehaviour& p = a.behaviour.pacing;
  f32 s, c;
  sin_cos(hero_damp.heading, s, c);
  const f32 ahead = (a.pos[0] - hero_damp.pos.x) * c + (a.pos[1] - hero_damp.pos.y) * s;
  const f32 goal = ahead > p.pace_distance + 5.0f    ? p.pace_slow
                   : ahead >= p.pace_distance - 5.0f ? p.pace_mid
                                                     : p.pace_fast;
  // The speed changes by half the slow-to-fast range per second, so crossing all of it takes two
  // seconds.
  const f32 step = std::fabs((p.pace_fast - p.pace_slow) * main_clock.frame_time * 0.5f);
  if (a.path_speed < goal)
    a.path_speed = std::fmin(a.path_speed + step, goal);
  else if (a.path_speed > goal)
    a.path_speed = std::fmax(a.path_speed - step, goal);
}

// Steps `path_time`: never over `path_stop`; loops wrap, one-shot paths
// end (the Alien lets go of the path).
void advance(Alien& a, f32 last) {
  const f32 old = a.path_time;
  const f32 step = frame_factor() * a.path_speed;
  f32 t = old + step;
  const f32 stop = a.path_stop;
  // Landing exactly on the stop is what makes the next frame's test in `alien_follow_path` hold
  // the Alien there. A negative `path_stop` means no stop.
  if (a.path_stop >= 0 && ((step > 0.0f && old < stop && stop <= t) || (step < 0.0f && t <= stop && stop < old)))
    t = stop;
  const bool forward = step >= 0.0f;
  if (!(a.flags[1] & AF1_PATH_ONCE)) {
    // The loop is `last - 1` long: with a last time of 101, 100.5 wraps to 0.5, and going backward
    // -0.5 becomes 99.5.
    if (forward && t >= last - 1.0f) t -= last - 1.0f;
    else if (!forward && t < 0.0f) t += last - 1.0f;
  } else if (forward && t >= last - 2.0f) {
    a.path = nullptr;
    t = last - 2.0f;
  } else if (!forward && t < 0.0f) {
    a.path = nullptr;
    t = 0.0f;
  }
  a.path_time = t;
}

}  // namespace

i32 path_point_at(const u8* path, f32 t, f32 out[3]) {
  const u32 n = key_count(path);
  if (n < 2) return 0;
  // Searches from the last piece down. With keys at 0, 10 and 20, time 10 belongs to the first
  // piece at u = 1, and a time before 0 also ends in the first piece.
  u32 k = n - 2;
  while (k > 0 && t <= key_at(path, k).time) --k;
  const PathKey k0 = key_at(path, k), k1 = key_at(path, k + 1);
  const f32 span = k1.time - k0.time;
  const f32 u = span != 0.0f ? (t - k0.time) / span : 0.0f;
  for (int c = 0; c < 3; ++c) {
    // Tangents are per whole piece, not per unit of time: a distance of 10 with both tangents 10
    // makes A and B zero, a straight line at even speed.
    const f32 d = k1.pos[c] - k0.pos[c];
    const f32 A = k0.out[c] + k1.in[c] - 2.0f * d;
    const f32 B = 3.0f * d - 2.0f * k0.out[c] - k1.in[c];
    out[c] = ((A * u + B) * u + k0.out[c]) * u + k0.pos[c];
  }
  return 1;
}

i32 path_last_time(const u8* path) {
  const u32 n = key_count(path);
  return n ? i32(get_u32le(path + 4 + size_t(n - 1) * PATH_KEY_BYTES)) : 0;
}

i32 path_key_time(const u8* path, u32 k, f32& time) {
  if (k >= key_count(path)) return 0;
  time = key_at(path, k).time;
  return 1;
}

void alien_path_place(Alien& a) {
  f32 p[3];
  if (!path_point_at(a.path, a.path_time, p)) return;
  for (int k = 0; k < 3; ++k) a.pos[k] = p[k] + a.path_offset[k];
}

void alien_follow_path(Alien& a) {
  // A local copy, because `advance` may clear `a.path` at the end of a one-shot path while the
  // final point must still be evaluated.
  const u8* path = a.path;
  if (key_count(path) < 2) {
    a.path = nullptr;  // nothing to follow
    return;
  }
  if (a.path_stop >= 0 && to_int_trunc(a.path_time) == a.path_stop) return;
  if (a.flags[3] & AF3_PACING) pace(a);
  advance(a, f32(path_last_time(path)));

  const f32 before[3] = {a.pos[0], a.pos[1], a.pos[2]};
  f32 p[3];
  path_point_at(path, a.path_time, p);
  for (int k = 0; k < 3; ++k) a.pos[k] = p[k] + a.path_offset[k];
  if (a.flags[3] & AF3_PATH_KEEP_Z) a.pos[2] = before[2];
  // The direction comes from the curve point half a time unit earlier, so the offset waits until
  // that point is past time 0. Travelling along +x, a positive `path_side` shifts the Alien toward
  // +y.
  if (a.path_side != 0.0f && a.path_time > 0.5f) {
    f32 behind[3];
    path_point_at(path, a.path_time - 0.5f, behind);
    f32 s, c;
    sin_cos(heading_of(p[1] - behind[1], p[0] - behind[0]), s, c);
    a.pos[0] -= a.path_side * s;
    a.pos[1] += a.path_side * c;
  }
  const f32 dx = a.pos[0] - before[0], dy = a.pos[1] - before[1];
  if (!(a.flags[2] & AF2_NO_TURNING) && std::fabs(dx) + std::fabs(dy) > main_clock.frame_time * 0.5f) {
    f32 h = heading_of(dy, dx);
    if (a.path_heading_offset != 0.0f) h += a.path_heading_offset;
    a.heading = wrap_360(h);
  }
  // The horizontal movement becomes a velocity and `pos` is put back, leaving the actual move to
  // `alien_step`, which collides. The heading above had to use the displacement before this.
  if (a.flags[3] & AF3_PATH_KEEP_Z) {
    const f32 t = main_clock.frame_time;
    if (t > 0.0f) {
      a.anim_motion[0] += dx / t;
      a.anim_motion[1] += dy / t;
    }
    a.pos[0] = before[0];
    a.pos[1] = before[1];
  }
}
