// Commands that turn and push the running Alien: headings and pitches,
// aiming at the script target (with or without scatter), the moves to a
// point that motion carries out, and pushes on its velocity.
#include <cmath>

#include "alien/motion/alien_geometry.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/script/command_others.h"
#include "alien/script/commands.h"
#include "level/hero/hero.h"
#include "shell/random.h"

namespace {

// The offset goes on the target's z before the Alien's own z is subtracted, so a target at z 10 is
// aimed at as if it stood at 13.
constexpr f32 AIM_HEIGHT = 3.0f;         // aims at this height above the target's feet
constexpr f32 FACE_MIN_DISTANCE = 2.0f;  // nearer than this the heading is kept
constexpr f32 PERFECT_AIM = 100.0f;
constexpr f32 DISTANCE_SHARE = 0.01f;    // MoveNearTarget: offsets are hundredths of the distance

// The scatter of an aim: a random step of -10..9 weighed by the inaccuracy
// and divided by the distance term.
f32 scatter(f32 accuracy, f32 divisor) { return f32(random_range(20) - 10) * (PERFECT_AIM - accuracy) / divisor; }

f32 horizontal(f32 dx, f32 dy) { return std::sqrt(dx * dx + dy * dy); }

// Does not look at run.fault between reads. Callers test it once afterwards, before they use the
// values or touch the Alien.
void read3(ScriptRun& run, f32 out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = read_f32(run);
}

}  // namespace

void command_set_heading(ScriptRun& run) {
  const i16 degrees = read_s16(run);
  if (!run.fault) run.alien->heading = wrap_360(f32(degrees));
}

// Shifts only the stored move target, horizontally along the Alien's present heading. Neither the
// target's height nor the motion mode changes, so this starts no move by itself. At heading 0 a
// distance of 10 adds 10 to move_target[0] and nothing to move_target[1].
void command_advance_move_target(ScriptRun& run) {
  const f32 d = read_value(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  f32 s, c;
  sin_cos(a.heading, s, c);
  a.move_target[0] += d * c;
  a.move_target[1] += d * s;
}

// Turns by a rate scaled with the frame time, so a script has to repeat the command for a steady
// turn. A rate of 90 with a frame time of 0.5 adds 45.
void command_turn(ScriptRun& run) {
  const f32 rate = read_value(run);
  if (!run.fault) run.alien->heading = wrap_360(run.alien->heading + rate * main_clock.frame_time);
}

// Both operands are hundredths of the full 3D distance to the target. At a distance of 200, d is
// 2, so along = 50 puts the point 100 units out on the line to the target. A positive across
// shifts it sideways, towards negative y when the target lies along positive x. The height ignores
// both and comes from the target plus height_offset.
void command_move_near_target(ScriptRun& run) {
  const f32 along = read_f32(run);
  const f32 across = read_f32(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  // The operands are already read here, so leaving early still puts the stream at the next
  // command. The old move target and mode stay in force.
  if (a.arena != hero_damp.current_arena) return;
  const f32* t = run.target.pos;
  const f32 d = vec_distance(vec3_of(a.pos), vec3_of(t)) * DISTANCE_SHARE;
  f32 s, c;
  sin_cos(heading_of(t[1] - a.pos[1], t[0] - a.pos[0]), s, c);
  a.move_target[0] = a.pos[0] + along * d * c + across * d * s;
  a.move_target[1] = a.pos[1] + along * d * s - across * d * c;
  a.move_target[2] = t[2] + a.height_offset;
  alien_move_start(a, MMODE_GOTO);
}

// Turns in one step and keeps the pitch. Unlike command_face_and_pitch_at_target it has no minimum
// distance.
void command_face_target(ScriptRun& run) {
  Alien& a = *run.alien;
  a.heading = wrap_360(heading_of(run.target.pos[1] - a.pos[1], run.target.pos[0] - a.pos[0]));
}

void command_move_to(ScriptRun& run) {
  f32 p[3];
  read3(run, p);
  if (run.fault) return;
  Alien& a = *run.alien;
  for (int k = 0; k < 3; ++k) a.move_target[k] = p[k];
  alien_move_start(a, MMODE_CRAWL);
}

// A positive first value pushes against the heading, because it is subtracted, while the third is
// added to the upward speed. At heading 0, (10, 0, 5) takes 10 from vel[0] and adds 5 to vel[2].
// No frame time enters, so each call is a whole kick.
void command_push_relative(ScriptRun& run) {
  f32 p[3];
  read3(run, p);
  if (run.fault) return;
  Alien& a = *run.alien;
  f32 s, c;
  sin_cos(a.heading, s, c);
  a.vel[0] -= p[0] * c + p[1] * s;
  a.vel[1] -= p[1] * c + p[0] * s;
  a.vel[2] += p[2];
}

// Pushes along hit_heading, not the heading the Alien faces, and only horizontally. With a first
// byte of 1 the value is scaled by the frame time, which suits a command repeated every frame. Any
// other byte applies it whole.
void command_thrust(ScriptRun& run) {
  const u8 per_frame = read_u8(run);
  f32 v = read_value(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  if (per_frame == 1) v *= main_clock.frame_time;
  f32 s, c;
  sin_cos(a.hit_heading, s, c);
  a.vel[0] += v * c;
  a.vel[1] += v * s;
}

void command_push_toward(ScriptRun& run) {
  const f32 speed = read_f32(run);
  f32 p[3];
  read3(run, p);
  if (run.fault) return;
  Alien& a = *run.alien;
  const f32 d[3] = {p[0] - a.pos[0], p[1] - a.pos[1], p[2] - a.pos[2]};
  // The length is the sum of the absolute offsets, not the straight-line distance, so the shares
  // of speed add up to speed. For an offset of (30, 40, 0) and speed 70 it is 70, and the velocity
  // gains 30 and 40.
  const f32 length = std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]);
  // A point exactly at the Alien gives no direction and would divide by zero, so the velocity is
  // left alone.
  if (length > 0.0f)
    for (int k = 0; k < 3; ++k) a.vel[k] += d[k] / length * speed;
}

void command_face_and_pitch_at_target(ScriptRun& run) {
  Alien& a = *run.alien;
  const f32* t = run.target.pos;
  const f32 dx = t[0] - a.pos[0], dy = t[1] - a.pos[1], dz = t[2] + AIM_HEIGHT - a.pos[2];
  const f32 h = horizontal(dx, dy);
  // Almost above or below the target, tiny changes in dx and dy would swing the heading about. The
  // pitch is still set, since it stays meaningful there.
  if (h > FACE_MIN_DISTANCE) a.heading = heading_of(dy, dx);
  a.pitch = heading_of(dz, h);
  a.heading = wrap_360(a.heading);
}

void command_aim_at_target_scatter(ScriptRun& run) {
  const f32 accuracy = read_f32(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  const f32* t = run.target.pos;
  const f32 dx = t[0] - a.pos[0], dy = t[1] - a.pos[1], dz = t[2] + AIM_HEIGHT - a.pos[2];
  const f32 h = horizontal(dx, dy);
  a.heading = heading_of(dy, dx);
  a.pitch = heading_of(dz, h);
  if (accuracy != PERFECT_AIM) {
    // The added 0.1 keeps the divisor above zero when the Alien sits on the aim point. With
    // accuracy 50 and a distance of 50 the divisor is 50.1, so a random step of -10 turns the
    // heading by about -9.98. The pitch uses four times the divisor and so scatters a quarter as
    // much.
    const f32 d = std::sqrt(h * h + dz * dz) + 0.1f;
    a.heading += scatter(accuracy, d);
    a.pitch += scatter(accuracy, 4.0f * d);
  }
  a.heading = wrap_360(a.heading);
}

// Turns heading and pitch towards a point set relative to the target's own heading, by at most
// rate times the frame time per call, so it has to be repeated to arrive. A positive along puts
// the point behind the target: with target heading 0, along = 10 lowers the aimed x by 10.
void command_turn_to_aim_point(ScriptRun& run) {
  const f32 rate = read_f32(run);
  const f32 accuracy = read_f32(run);
  const f32 along = read_f32(run);
  const f32 across = read_f32(run);
  const f32 up = read_f32(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  const f32* t = run.target.pos;
  f32 s, c;
  sin_cos(run.target.heading, s, c);
  const f32 aim[3] = {t[0] - along * c - across * s, t[1] - across * c - along * s, t[2] + up};
  const f32 dx = aim[0] - a.pos[0], dy = aim[1] - a.pos[1], dz = aim[2] - a.pos[2] + a.height_offset;
  const f32 h = horizontal(dx, dy);
  f32 heading = heading_of(dy, dx);
  f32 pitch = heading_of(dz, h);
  if (accuracy != PERFECT_AIM) {
    // The scatter moves the goal, not the Alien's present angles, and is drawn afresh on each
    // call. Adding 1 keeps the divisors from reaching zero when the point is straight above or
    // below.
    heading += scatter(accuracy, 1.0f + h);
    pitch += scatter(accuracy, 1.0f + 4.0f * h);
  }
  const f32 step = rate * main_clock.frame_time;
  a.heading = turn_toward(heading, a.heading, step);
  a.pitch = turn_toward(pitch, a.pitch, step);
}

void command_turn_pitch(ScriptRun& run) {
  const f32 rate = read_f32(run);
  const f32 target = read_f32(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  // The wrapped difference picks the shorter way round. From pitch 350 to target 10 it is 20, so a
  // step of 5 goes up to 355 and not down through 180.
  const f32 d = wrap_180(target - a.pitch);
  const f32 step = rate * main_clock.frame_time;
  // Lands exactly on the target once it is within one step, which stops the pitch from swinging to
  // and fro around it.
  if (std::fabs(d) <= step) a.pitch = target;
  else a.pitch += d > 0.0f ? step : -step;
}

// Sets the pitch alone, in one step. The heading stays, so a script that also wants to face the
// target needs another command for that.
void command_aim_at_target(ScriptRun& run) {
  Alien& a = *run.alien;
  const f32* t = run.target.pos;
  a.pitch = heading_of(t[2] + AIM_HEIGHT - a.pos[2], horizontal(t[0] - a.pos[0], t[1] - a.pos[1]));
}
