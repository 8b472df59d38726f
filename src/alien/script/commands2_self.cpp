// Actions of the second opcode range on the running Alien: its movement and
// orientation, its working fields, the set-up of its behaviours (door,
// pendulum, path pacing, weak points, drawn lines) and its link to another
// Alien.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "alien/level_hooks.h"
#include "alien/actors/alien_death.h"
#include "alien/motion/alien_geometry.h"
#include "alien/actors/alien_hits.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/motion/alien_move.h"
#include "alien/actors/alien_pool.h"
#include "alien/motion/alien_sight.h"
#include "alien/motion/alien_targeting.h"
#include "alien/actors/alien_type.h"
#include "alien/script/commands2.h"
#include "alien/script/alien_lookup.h"
#include "level/traverse/arena.h"
#include "level/hero/hero.h"
#include "shell/files/name_compare.h"
#include "shell/random.h"

namespace {

constexpr u8 NO_TEST = 0xFF;        // TurnToward without a condition
constexpr u32 ANY_ID = 0xFFFFFFFF;  // MoveAwayFrom: any placement ID
// The square of 100 units: the pairing loop compares squared distances and so needs no square
// root.
constexpr f32 PAIR_REACH_SQ = 10000.0f;
// Caps the sideways scatter of the approach, not the distance kept from the other Alien: at a
// distance of 20 the scatter is scaled by 6, at a distance of 4 by 4.
constexpr f32 APPROACH_MAX = 6.0f;
constexpr f32 APPROACH_RAISE = 2.5f;
constexpr f32 ARRIVED = 0.5f;       // MoveToward: sum of the offsets
// Least divisor in MoveToward. It keeps the division finite at the target and lies below ARRIVED,
// so raising the sum to it does not change the arrival test.
constexpr f32 OFFSET_FLOOR = 0.1f;
constexpr f32 FRAMES_PER_SECOND = 30.0f;
constexpr i32 BLAST_ALL = -1;
constexpr i32 BLAST_KIND_SCRIPT = -5;

f32 frame_time() { return main_clock.frame_time; }

// The heading from point p to point q.
f32 heading_to(const f32 p[3], const f32 q[3]) { return heading_of(q[1] - p[1], q[0] - p[0]); }

// A name operand kept by the Alien, "NONE" meaning none.
const char* sound_name(const char* name) { return name_equal(name, "NONE") ? nullptr : name; }

// The forms "0, u8 n" or a name (the first byte is the name's length).
bool read_zero_form(ScriptRun& run) {
  // A first byte other than 0 belongs to the name, so pc steps back for read_name to read it
  // again. A fault counts as the zero form; both callers test run.fault before they act on what
  // they read.
  if (read_u8(run) == 0 || run.fault) return true;
  --run.pc;
  return false;
}

// An Alien without a type matches no name.
bool same_type(const Alien& a, const char* name) { return a.type && name_equal(a.type->name, name); }

}  // namespace

// Drops the fraction towards zero, so 3.9 gives 3 and -3.9 gives -3. A float outside the i32 range
// has no defined cast, so 3e9 gives 0; NaN does too, because it fails both comparisons.
i32 operand_whole(f32 v) {
  const f32 t = std::trunc(v);
  return t >= -2147483648.0f && t < 2147483648.0f ? i32(t) : 0;
}

// Starts a move to a.move_target, which both callers here fill in first. The mode is set and the
// old path dropped before detour_plan runs, so the planner meets the new move and not the old one.
void script_move_start(Alien& a, u8 motion_mode) {
  a.motion_mode = motion_mode;
  a.path = nullptr;
  detour_plan(&a);
  alien_stuck_clear(a);
}

// The rate is scaled by the frame time, so the spin does not depend on the frame rate. The fault
// test stands between the reading and the change: a broken operand leaves the roll as it was.
void command_spin(ScriptRun& run) {
  const f32 rate = read_value(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  a.roll = wrap_360(a.roll + rate * frame_time());
}

void command_set_door_anims(ScriptRun& run) {
  const u8* open = read_offset(run);
  const u8* close = read_offset(run);
  if (run.fault) return;
  // The operands are kept: the door looks its animations up in the entry
  // in use when it starts one.
  DoorBehaviour& door = run.alien->behaviour.door;
  door.open_anim = open;
  door.close_anim = close;
}

// All four names are read whatever they hold, so a script writes NONE in the place of a sound it
// does without, and that sound is stored as null.
void command_set_door_sounds(ScriptRun& run) {
  const char* opening = read_name(run);
  const char* closing = read_name(run);
  const char* open = read_name(run);
  const char* closed = read_name(run);
  if (run.fault) return;
  DoorBehaviour& door = run.alien->behaviour.door;
  door.opening_sound = sound_name(opening);
  door.closing_sound = sound_name(closing);
  door.open_sound = sound_name(open);
  door.closed_sound = sound_name(closed);
}

void command_set_door_options(ScriptRun& run) {
  const u32 bits = read_u32(run);
  if (run.fault) return;
  u32& word = run.alien->behaviour.door.door_word;
  // The low four bits of the word survive and the script sets the rest: a word of 0x13 with
  // operand 0x125 becomes 0x123.
  word = (word & 0x0000000Fu) | (bits & 0xFFFFFFF0u);
}

void command_set_door_radius(ScriptRun& run) {
  const f32 r = read_f32(run);
  if (!run.fault) run.alien->behaviour.door.door_radius = r;
}

// Takes the first living match in chain order, not the nearest, and replaces the whole velocity
// with one of length speed pointing away from it. An offset of (3, 0, 4) at speed 10 gives k = 2
// and a velocity of (6, 0, 8). Without a match, velocity and path stay.
void command_move_away_from(ScriptRun& run) {
  const char* name = read_name(run);
  const u32 id = read_u32(run);
  const f32 speed = read_f32(run);
  Alien& a = *run.alien;
  if (run.fault || !a.arena) return;
  for (const Alien* o = a.arena->alien_chain; o; o = o->next) {
    if (!o->alive || !same_type(*o, name) || (id != ANY_ID && u32(o->id) != id)) continue;
    const f32 d[3] = {a.pos[0] - o->pos[0], a.pos[1] - o->pos[1], a.pos[2] - o->pos[2]};
    const f32 q = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // Two Aliens on one spot give no direction and would divide by zero. This also covers the
    // running Alien finding itself in the chain; the search ends there.
    if (!(q > 0.0f)) return;
    const f32 k = speed / std::sqrt(q);
    for (int i = 0; i < 3; ++i) a.vel[i] = d[i] * k;
    a.path = nullptr;
    return;
  }
}

void command_touch_damage(ScriptRun& run) {
  const u8 mode = read_u8(run);
  const u16 amount = read_u16(run);
  const u32 options = read_u32(run);
  // The branch target is in the script only when option bit 0x02 is set; reading it otherwise
  // would eat the start of the next command.
  const u8* target = options & 0x02 ? read_offset(run) : nullptr;
  if (run.fault) return;
  Alien& a = *run.alien;
  const i32 hit = alien_area_hit(a, mode, amount, i32(options));
  // Health is tested after the hit, which may have used it up. An Alien at 0 ends its script, even
  // where the hit would have branched.
  if (a.health == 0) run.ended = true;
  else if (hit && (options & 0x02)) script_goto(run, target);
}

void command_set_pacing(ScriptRun& run) {
  const u8 on = read_u8(run);
  f32 v[4] = {};
  // The off form carries no numbers. It clears the flag and leaves the stored distances and speeds
  // untouched.
  if (on)
    for (f32& x : v) x = read_f32(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  if (!on) {
    a.flags[3] &= ~AF3_PACING;
    return;
  }
  PacingBehaviour& p = a.behaviour.pacing;
  p.pace_distance = v[0], p.pace_slow = v[1], p.pace_mid = v[2], p.pace_fast = v[3];
  a.path_speed = v[2];
  a.flags[3] |= AF3_PACING;
}

void command_approach_second_special(ScriptRun& run) {
  f32 d = read_f32(run);
  const Alien* other = hero_damp.special_alien_2;
  if (run.fault || !other) return;
  Alien& a = *run.alien;
  f32 dx = a.pos[0] - other->pos[0], dy = a.pos[1] - other->pos[1];
  const f32 length = std::sqrt(dx * dx + dy * dy);
  // At zero length dx and dy stay 0, so the goal is the other Alien's own place and the scatter
  // below has no effect.
  if (length > 0.0f) dx /= length, dy /= length;
  a.move_target[0] = other->pos[0] + dx * d;
  a.move_target[1] = other->pos[1] + dy * d;
  d = std::min(d, APPROACH_MAX);
  // Scatters the goal at right angles to the line between the two. With the other at the origin,
  // this Alien at (40, 0) and d = 20, the goal is (20, 0); a draw of 24576 gives j = 3 and moves
  // it to (20, 3).
  const f32 j = f32(game_rand() - 16384) / 16384.0f * d;
  a.move_target[0] -= dy * j;
  a.move_target[1] += dx * j;
  a.move_target[2] = other->pos[2] + APPROACH_RAISE + a.height_offset;
  script_move_start(a, MMODE_CRAWL);
}

void command_set_roll_radius(ScriptRun& run) {
  const f32 r = read_value(run);
  if (!run.fault) run.alien->behaviour.rolling.roll_radius = r;
}

void command_inherit_hero_motion(ScriptRun& run) {
  const f32 k = read_f32(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  f32 s, c;
  sin_cos(hero_damp.heading, s, c);
  const f32 f = hero_damp.speed_fwd, g = hero_damp.speed_side;
  // Adds to the velocity, so running the command twice adds the share twice. The forward and side
  // speeds are brought from per frame to per second here, while vz goes in without that factor.
  a.vel[0] += (f * c + g * s) * FRAMES_PER_SECOND * k;
  a.vel[1] += (f * s - g * c) * FRAMES_PER_SECOND * k;
  a.vel[2] += hero_damp.vz * k;
}

void command_set_blast_reach(ScriptRun& run) {
  const f32 r = read_value(run);
  if (!run.fault) run.alien->blast_reach_max = r;
}

void command_snap_to_linked(ScriptRun& run) {
  const u8 offset = read_u8(run);
  f32 d[3] = {};
  if (offset)
    for (f32& x : d) x = read_f32(run);
  Alien& a = *run.alien;
  // The offset has been read by now, so pc is right even when there is no link and nothing moves.
  // The offset is along the world axes and does not turn with the linked Alien.
  if (run.fault || !a.linked) return;
  for (int k = 0; k < 3; ++k) a.pos[k] = a.linked->pos[k] + d[k];
}

void command_blow_up(ScriptRun& run) {
  const f32 damage = read_f32(run), radius = read_f32(run), k = read_f32(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  // Set ahead of the blast, so whatever blast_damage reaches already finds this Alien marked
  // inert.
  a.flags[0] |= AF0_INERT;
  if (damage != 0.0f && radius != 0.0f) {
    const f32 point[3] = {a.pos[0], a.pos[1], a.pos[2]};
    blast_damage(point, operand_whole(damage), radius, 0, nullptr, BLAST_ALL, BLAST_KIND_SCRIPT);
  }
  // Scales the height of the bounds about their middle, before the kill call can use them: 0 to 10
  // with k = 0.5 becomes 2.5 to 7.5.
  const f32 m = (a.bounds_min[2] + a.bounds_max[2]) * 0.5f;
  a.bounds_min[2] = (a.bounds_min[2] - m) * k + m;
  a.bounds_max[2] = (a.bounds_max[2] - m) * k + m;
  alien_kill_facing_hero(&a);
  run.ended = true;
}

// A distance of 0 leaves the animation speed as it is.
void command_anim_speed_from_speed(ScriptRun& run) {
  // This byte has no use here but must be read to bring pc to the distance.
  read_u8(run);
  const f32 d = read_f32(run);
  if (run.fault || d == 0.0f) return;
  Alien& a = *run.alien;
  // The speed per second over the distance: a speed of 0.5 with a distance of 3 gives 5.
  a.anim_speed = a.speed * FRAMES_PER_SECOND / d;
}

void command_random_kick(ScriptRun& run) {
  const f32 h = read_f32(run), v = read_f32(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  f32 s, c;
  sin_cos(f32(random_range(360)), s, c);
  // Strength varies about the operand: a draw of 0 gives half of it, 16384 the whole. The upward
  // part has a draw of its own, so the two vary apart.
  const f32 h2 = h * f32(game_rand() + 16384) / 32768.0f;
  const f32 v2 = v * f32(game_rand() + 16384) / 32768.0f;
  a.vel[0] += s * h2;
  a.vel[1] += c * h2;
  a.vel[2] += v2;
}

// A lob with no time of flight or no way across (the hero straight below,
// a flight that takes no time) does nothing.
void command_lob_at_hero(ScriptRun& run) {
  const u8 mode = read_u8(run);
  f32 max_speed = 0.0f, height = 0.0f;
  if (mode == 0 || mode == 1) max_speed = read_f32(run);
  if (mode == 0) height = read_f32(run);
  if (run.fault || mode > 1) return;
  Alien& a = *run.alien;
  if (mode == 1) height = hero_damp.pos.z;
  const f32 dz = height - a.pos[2];
  // A landing height above the Alien is refused, and the velocity stays as it is.
  if (dz > 0.0f) return;
  f32 t1, t2;
  // Solves for the time at which the present vertical velocity and gravity bring the Alien to the
  // landing height. With no vertical velocity, gravity 32 and a drop of 64 the roots are -2 and 2;
  // the later one is the landing.
  if (!solve_quadratic(-0.5f * a.gravity, a.vel[2], -dz, &t1, &t2)) return;
  const f32 t = std::max(t1, t2);
  const f32 ex = hero_damp.pos.x - a.pos[0], ey = hero_damp.pos.y - a.pos[1];
  const f32 e = std::sqrt(ex * ex + ey * ey);
  if (!(t > 0.0f) || !std::isfinite(t) || !(e > 0.0f)) return;
  // The first term makes up for what drag takes off on the way: 2 seconds, drag 10 and a distance
  // of 60 need 10 + 30 = 40. Where max_speed cuts this down, the lob falls short. The vertical
  // velocity is left alone.
  const f32 s = std::min(0.5f * a.drag * t + e / t, max_speed);
  a.vel[0] = ex * s / e;
  a.vel[1] = ey * s / e;
}

void command_face_motion(ScriptRun& run) {
  const u8 mode = read_u8(run);
  // Mode 3 alone is followed by a name, so the other modes must not read one.
  const char* name = mode == 3 ? read_name(run) : "";
  if (run.fault) return;
  Alien& a = *run.alien;
  if (mode == 1 || mode == 2) {
    if (a.vel[0] != 0.0f && a.vel[1] != 0.0f) a.heading = heading_of(a.vel[1], a.vel[0]);
    a.heading = wrap_360(a.heading);
    const f32 h = std::sqrt(a.vel[0] * a.vel[0] + a.vel[1] * a.vel[1]);
    if (mode == 2 && h != 0.0f && a.vel[2] != 0.0f) a.pitch = heading_of(a.vel[2], h);
  } else if (mode == 3 && a.arena) {
    for (const Alien* o = a.arena->alien_chain; o; o = o->next) {
      if (!o->alive || !same_type(*o, name)) continue;
      a.heading = o->heading;
      return;
    }
  }
}

// The prefix length is kept within the name, so prefix compares stay inside
// the command file.
void command_set_weak_points(ScriptRun& run) {
  const char* prefix = read_name(run);
  const u8 length = read_u8(run);
  const u32 value = read_u32(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  a.flags[1] |= AF1_WEAK_POINTS;
  WeakPointBehaviour& w = a.behaviour.weak;
  w.weak_prefix = prefix;
  w.weak_prefix_len = i32(std::min<size_t>(length, std::strlen(prefix)));
  w.weak_value = value;
  // The eight parts start alike from the low 16 bits, while weak_value keeps the full word:
  // 0x00010064 gives each part 100.
  for (int i = 0; i < 8; ++i) {
    w.part_hp[i] = i16(u16(value));
    w.part_value[i] = u16(value);
  }
}

void command_set_path_heading_offset(ScriptRun& run) {
  const f32 v = read_value(run);
  if (!run.fault) run.alien->path_heading_offset = v;
}

void command_move_toward(ScriptRun& run) {
  const f32 speed = read_f32(run);
  f32 target[3];
  for (f32& x : target) x = read_f32(run);
  const Action action = read_action(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  const bool gravity = a.flags[0] & AF0_GRAVITY;
  // Under gravity the height is left to the fall: it is neither driven here nor counted in the
  // arrival test.
  const int axes = gravity ? 2 : 3;
  f32 d[3];
  f32 e = 0.0f;
  for (int k = 0; k < 3; ++k) d[k] = target[k] - a.pos[k];
  for (int k = 0; k < axes; ++k) e += std::fabs(d[k]);
  if (e <= OFFSET_FLOOR) e = OFFSET_FLOOR;
  const f32 step = speed * frame_time();
  // A frame of no length would divide by zero; the arrival test below still runs.
  if (frame_time() > 0.0f) {
    for (int k = 0; k < axes; ++k) {
      // Shares the step out by offset over the sum of offsets and stops it at the target. For
      // offsets (3, 1), speed 8 and a frame of 0.25 the step is 2, split into 1.5 and 0.5, which
      // as rates are 6 and 2. An axis already at its target keeps its anim_motion.
      if (d[k] > 0.0f) a.anim_motion[k] = std::min(step * d[k] / e, d[k]) / frame_time();
      else if (d[k] < 0.0f) a.anim_motion[k] = std::max(step * d[k] / e, d[k]) / frame_time();
    }
  }
  // The sum was taken before this frame's motion, so arrival is noticed on the run after the Alien
  // has come close enough.
  take_action(run, action, e < ARRIVED);
}

void command_push(ScriptRun& run) {
  const f32 amount = read_f32(run), angle = read_f32(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  f32 s, c;
  sin_cos(a.heading + angle, s, c);
  a.anim_motion[0] += amount * c;
  a.anim_motion[1] += amount * s;
}

void command_camera_pitch_toward(ScriptRun& run) {
  const u8 mode = read_u8(run);
  const f32 v = mode == 1 ? read_f32(run) : 0.0f;
  if (!run.fault) camera_pitch_toward(*run.alien, mode, v);
}

void command_avoid_neighbours(ScriptRun& run) { alien_avoid_neighbours(*run.alien); }

void command_set_hit_effect(ScriptRun& run) {
  const u8 e = read_u8(run);
  if (!run.fault) run.alien->hit_effect = e;
}

void command_turn_toward(ScriptRun& run) {
  const f32 rate = read_f32(run), target = read_f32(run);
  // This byte is either the marker for no condition or the first byte of an action. In the second
  // case pc steps back so that read_action gets it whole.
  const bool test = read_u8(run) != NO_TEST;
  Action action{};
  if (test && !run.fault) {
    --run.pc;
    action = read_action(run);
  }
  if (run.fault) return;
  Alien& a = *run.alien;
  a.heading = turn_toward(target, a.heading, rate * frame_time());
  // An exact comparison, made before the wrap: a target operand outside the range of wrap_360
  // would not equal the wrapped heading.
  const bool arrived = a.heading == target;
  a.heading = wrap_360(a.heading);
  if (test) take_action(run, action, arrived);
}

void command_set_touch_scale(ScriptRun& run) {
  const f32 s = read_value(run);
  if (!run.fault) run.alien->hit_scale = s;
}

// Clears the velocity alone; a path and anim_motion carry on.
void command_stop(ScriptRun& run) {
  for (f32& v : run.alien->vel) v = 0.0f;
}

void command_set_pitch2(ScriptRun& run) {
  const f32 p = read_f32(run);
  if (!run.fault) run.alien->pitch = p;
}

void command_pick_lane_x(ScriptRun& run) {
  const f32 x_min = read_f32(run), x_max = read_f32(run), y_max = read_f32(run);
  if (!run.fault) alien_pick_lane_x(*run.alien, x_min, x_max, y_max);
}

void command_set_pendulum(ScriptRun& run) {
  f32 pivot[3];
  for (f32& x : pivot) x = read_f32(run);
  const f32 rate = read_f32(run), g = read_f32(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  for (int k = 0; k < 3; ++k) a.start_pos[k] = pivot[k];
  PendulumBehaviour& p = a.behaviour.pendulum;
  p.swing_rate = rate;
  p.swing_gravity = g;
  p.turn_goal = a.heading;
  // The drop from pivot to Alien, so the Alien should already hang below the pivot: a pivot at
  // height 200 and the Alien at 150 give a rope of 50.
  p.rope_length = pivot[2] - a.pos[2];
  a.flags[2] |= AF2_PENDULUM;
}

// Both targets are taken as they stand: an offset of 0 names no command, so
// a branch to it stops the script.
void command_dodge_linked(ScriptRun& run) {
  const u8* stay = read_offset(run);
  const u8* dodge = read_offset(run);
  Alien& a = *run.alien;
  if (run.fault || !a.linked) return;
  f32 a1 = heading_to(run.target.pos, a.pos);
  const f32 a2 = heading_to(run.target.pos, a.linked->pos);
  // The angle between the two Aliens as the target sees them, brought into -180 to 180: bearings
  // 350 and 20 give -330, then 30. Beyond 120 neither branch is taken and the script runs on.
  f32 g = a2 - a1;
  if (g > 180.0f) g -= 360.0f;
  if (g < -180.0f) g += 360.0f;
  if (std::fabs(g) > 120.0f) return;
  if (std::fabs(g) < 45.0f && alien_faces_hero(a, 32.0f, 10.0f) == 1 && alien_probe_down(a, -42.0f, 0.0f, 0.0f) &&
      !alien_probe_ahead(a, 0.0f, 42.0f)) {
    script_goto(run, stay);
    return;
  }
  // The step of 20 leads away from the target, turned 60 degrees to the side the linked Alien is
  // on. The move is started before the branch, so the commands at dodge run with it under way.
  a1 += g > 0.0f ? 60.0f : -60.0f;
  f32 s, c;
  sin_cos(a1, s, c);
  a.move_target[0] = a.pos[0] + 20.0f * c;
  a.move_target[1] = a.pos[1] + 20.0f * s;
  a.move_target[2] = run.target.pos[2] + a.height_offset;
  script_move_start(a, MMODE_GOTO);
  script_goto(run, dodge);
}

void command_pair_up(ScriptRun& run) {
  Alien& a = *run.alien;
  if (read_zero_form(run)) {
    const u8 keep = read_u8(run);
    // Clears this Alien's side of the link; the partner's own pointer is not touched.
    if (!run.fault && keep == 0) a.linked = nullptr;
    return;
  }
  const char* name = read_name(run);
  if (run.fault || !run.arena) return;
  // Pairs up the whole arena, not just the running Alien. Those already linked are passed over, so
  // nobody gets two partners: of three close together the first two pair and the third stays
  // single.
  for (Alien* x = run.arena->alien_chain; x; x = x->next) {
    if (!x->alive || x->linked || !same_type(*x, name)) continue;
    for (Alien* y = x->next; y; y = y->next) {
      if (y->linked || !same_type(*y, name)) continue;
      if (vec_distance_sq(vec3_of(x->pos), vec3_of(y->pos)) >= PAIR_REACH_SQ) continue;
      x->linked = y;
      y->linked = x;
      break;
    }
  }
}

void command_aim_at_target_offset(ScriptRun& run) {
  const f32 rate = read_f32(run), accuracy = read_f32(run), oa = read_f32(run), ob = read_f32(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  f32 s, c;
  sin_cos(run.target.heading, s, c);
  const f32 p[3] = {run.target.pos[0] - oa * c - ob * s, run.target.pos[1] - ob * c - oa * s, a.pos[2]};
  const f32 e = vec_distance_xy(vec3_of(p), vec3_of(a.pos));
  f32 bearing = wrap_360(heading_to(a.pos, p));
  a.heading = wrap_360(a.heading);
  // The aiming error shrinks with distance and with accuracy: at accuracy 50 and distance 49 the
  // factor is 1, so a draw of 0 turns the bearing by -10 degrees. Accuracy 100 takes no draw.
  if (accuracy != 100.0f) bearing += f32(random_range(20) - 10) * (100.0f - accuracy) / (1.0f + e);
  a.heading = turn_toward(bearing, a.heading, rate * frame_time());
}

void command_set_limit_box(ScriptRun& run) {
  f32 box[6];
  for (f32& x : box) x = read_f32(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  for (int k = 0; k < 3; ++k) a.limit_min[k] = box[k], a.limit_max[k] = box[3 + k];
}

void command_set_line(ScriptRun& run) {
  const u8 on = read_u8(run);
  f32 v[12] = {};
  if (on)
    for (f32& x : v) x = read_f32(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  if (!on) {
    a.line_flag = 0;
    return;
  }
  a.line_on = 1;
  a.line_flag = 0xFF;
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k) {
      // The numbers come as from and to of the first line, then of the second, which starts at
      // v[6].
      a.lines[i].line_from[k] = v[6 * i + k];
      a.lines[i].line_to[k] = v[6 * i + 3 + k];
    }
}

void command_pick_other(ScriptRun& run) {
  u8 mode = 0;
  // The name follows in both forms; without the leading 0 the mode is 0.
  if (read_zero_form(run)) mode = read_u8(run);
  const char* name = read_name(run);
  if (!run.fault) alien_pick_other(mode, name, *run.alien);
}

void command_turn_toward_linked(ScriptRun& run) {
  const u8 flags = read_u8(run);
  const f32 rate = read_f32(run);
  Alien& a = *run.alien;
  // Bit 0x01 turns the heading and is needed for anything to happen; bit 0x80 adds the pitch.
  if (run.fault || !(flags & 0x01) || !a.linked) return;
  const f32* l = a.linked->pos;
  const f32 bearing = wrap_360(heading_to(a.pos, l));
  a.heading = turn_toward(bearing, wrap_360(a.heading), rate * frame_time());
  if (!(flags & 0x80)) return;
  const f32 h = std::sqrt((l[0] - a.pos[0]) * (l[0] - a.pos[0]) + (l[1] - a.pos[1]) * (l[1] - a.pos[1]));
  a.pitch = turn_toward(heading_of(l[2] - a.pos[2] + a.height_offset, h), a.pitch, rate * frame_time());
}

void command_set_role(ScriptRun& run) {
  const u8 r = read_u8(run);
  if (run.fault) return;
  Alien& a = *run.alien;
  a.role = r;
  // An Alien giving up its role must not stay behind as the tracked one, but another Alien's
  // tracking is left alone.
  if (r == 0 && alien_pool.tracked_alien == &a) alien_pool.tracked_alien = nullptr;
  if (r == 2) {
    // Copies the hero's present place and heading into the run's target, which commands such as
    // DodgeLinked measure from.
    run.target.pos[0] = hero_damp.pos.x, run.target.pos[1] = hero_damp.pos.y, run.target.pos[2] = hero_damp.pos.z;
    run.target.heading = hero_damp.heading;
  }
}
