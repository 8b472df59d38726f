// The snowboard: the hero leans the board with the steering axis and sets
// its pace with the speed axis; the board pitches with the slope under its
// nose and tail, keeps to the path it was laid on, hops on the jump key and
// runs over what it meets.
//
// The board alien's own fields carry the ride: `path_side` the lean
// (degrees, -30..30), `pitch` the board's pitch, `path` and `path_time` the
// path it follows and its place on it, `path_stop` that place truncated,
// `matrix` its orientation and `roll` the banking the camera follows.
#include <algorithm>
#include <cmath>

#include "alien/alien.h"
#include "alien/actors/alien_death.h"
#include "alien/motion/alien_geometry.h"
#include "alien/motion/alien_path.h"
#include "level/traverse/arena.h"
#include "level/traverse/arena_switch.h"
#include "level/traverse/camera.h"
#include "level/traverse/collision.h"
#include "level/hero/hero.h"
#include "level/hero/hero_control.h"
#include "level/hero/hero_vertical.h"
#include "level/hero/hero_walk.h"
#include "level/hero/ride.h"
#include "level/traverse/traverse.h"
#include "platform/sound.h"
#include "shell/input/controls.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/files/name_compare.h"
#include "shell/shell_state.h"
#include "shell/vec_maths.h"

namespace {

constexpr u32 BOARD_CONTROLLABLE = 0x2000000;
constexpr u32 BOARD_NO_STEERING = 0x4000000;
constexpr u32 RUN_OVER_SPARED = 0x40304000;  // aliens the board does not run over
constexpr i32 RUN_OVER_DAMAGE = 5;

constexpr f32 LEAN_LIMIT = 30.0f;
constexpr f32 LEAN_RETURN = 3.0f;
constexpr i32 LEAN_EASE_TICKS = 15;  // the lean grows gently for the ticks below this
constexpr f32 LEAN_EASE = 2.0f * (1.0f / 30.0f);
constexpr f32 LEAN_PITCH = 0.25f;
constexpr f32 DRIFT = -0.8333333f * 0.0125f;
constexpr f32 AIR_DRIFT_DECAY = 0.0055556f;

constexpr f32 SPEED_TOP = 2.5f;
constexpr f32 SPEED_LOW = 1.1666666f;
constexpr f32 SPEED_CRUISE = 1.5f;
constexpr f32 SPEED_RISE = 0.05f;
constexpr f32 SPEED_SETTLE = 0.0027778f;
constexpr f32 SLOPE_TOP = 2.6666667f;
constexpr f32 SLOPE_PULL = 0.0666667f;
constexpr f64 STUCK_SPEED = 7.0 / 6.0;  // above the f32 floor SPEED_LOW
constexpr f32 STUCK_STEP = 0.5f;
constexpr f32 STUCK_PUSH = 2.0f;
constexpr f32 MOVE_SLIDE = 0.75f;
constexpr f32 SLOPE_HOLD_MIN_Z = 0.25f;

constexpr f32 PROBE_REACH = 4.0f;
constexpr f32 PROBE_DROP = 0.01f;
constexpr f32 PROBE_HEIGHT = 3.0f;
constexpr f32 PITCH_RATE = 90.0f;  // degrees per second
constexpr f32 PITCH_NOSE_UP = 45.0f;
constexpr f32 PITCH_NOSE_DOWN = 315.0f;

constexpr f32 HOP_SPEED = 28.5f;
constexpr i32 HOP_LATCH = 50;
constexpr i32 HOP_BUFFER = 12;  // ticks a press waits for the ground
constexpr f32 NO_HOP_Y = 2131.0f;

constexpr i32 LAND_FRAMES = 15;
constexpr i32 QUIET_FRAMES = 7;
constexpr f32 TURN_SOUND_LEAN = 22.5f;

constexpr f32 PATH_STEP = 1.0f;
constexpr f32 PATH_FINE_STEP = 0.2f;
constexpr i32 PATH_SEARCH_LIMIT = 1 << 16;

constexpr f32 TURN_RATE = 1.3333333f;
constexpr f32 TURN_LEAN = 0.0333333f;
constexpr f32 AIR_TURN_RATE = 0.4f;
constexpr f32 HERO_TURN_RATE = 360.0f;  // degrees per second
constexpr f32 SWING_RATE = 45.0f;       // degrees per second
constexpr f32 BOARD_BELOW_HERO = 0.25f;

struct BoardSounds {
  SndSample* ski;
  SndSample* land;
  SndSample* turn;
};

// `v` moved toward `target` by at most `step`, never past it.
f32 toward(f32 v, f32 target, f32 step) {
  if (v < target) return std::min(v + step, target);
  if (v > target) return std::max(v - step, target);
  return v;
}

f32 horizontal_sq(const f32 a[3], f32 x, f32 y) {
  const f32 dx = a[0] - x, dy = a[1] - y;
  return dx * dx + dy * dy;
}

// The steering axis leans the board; a lean of the other side snaps to 0
// first, and a fresh steer on the ground grows gently.
void lean_step(f32& lean, bool steerable, bool grounded) {
  HeroDamp& d = hero_damp;
  const f32 axis = control_record.steer_c;
  const f32 factor = main_clock.smoothed;
  if (!steerable || axis == 0.0f) {
    d.turn_lock = 0;
    lean = toward(lean, 0.0f, LEAN_RETURN * factor);
    return;
  }
  d.turn_lock += main_clock.steps;
  const f32 size = std::fabs(axis);
  const f32 s = grounded && d.turn_lock < LEAN_EASE_TICKS ? f32(d.turn_lock) * size * LEAN_EASE : size;
  if (axis > 0.0f) {
    if (lean > 0.0f) lean = 0.0f;
    else lean = std::max(lean - s * factor, -LEAN_LIMIT);
  } else {
    if (lean < 0.0f) lean = 0.0f;
    else lean = std::min(lean + s * factor, LEAN_LIMIT);
  }
}

// Pace on the ground: the speed axis within its bands, the lean's drift.
void speed_step(f32 lean, bool steerable, bool grounded) {
  HeroDamp& d = hero_damp;
  const f32 factor = main_clock.smoothed;
  if (!grounded) {
    speed_decay(&d.speed_side, AIR_DRIFT_DECAY);
    return;
  }
  if (lean != 0.0f) d.speed_side = lean * DRIFT * d.speed_fwd;
  f32& v = d.speed_fwd;
  const f32 axis = control_record.advance_e;
  if (!steerable) {
    if (v < SPEED_TOP) v = std::min(v + SPEED_RISE * factor, SPEED_TOP);
  } else if (axis > 0.0f) {
    if (v < SPEED_TOP) v = std::min(v + axis * factor, SPEED_TOP);
  } else if (axis < 0.0f) {
    if (v > SPEED_LOW) v = std::max(v + axis * factor, SPEED_LOW);
  } else if (v < SPEED_CRUISE) {
    v = std::min(v + SPEED_RISE * factor, SPEED_CRUISE);
  } else if (v > SPEED_CRUISE) {
    v = std::max(v - SPEED_SETTLE * factor, SPEED_CRUISE);
  }
}

// The two moves along and across the ride heading, the slope hold that
// keeps the board on a falling slope instead of flying off it, gravity and
// the ground contact.
void move_step(f32 sine, f32 cosine) {
  HeroDamp& d = hero_damp;
  const f32 f = main_clock.smoothed;
  f32 moved[2] = {0.0f, 0.0f};
  if (d.speed_fwd != 0.0f) {
    const f32 dx = d.speed_fwd * f * cosine, dy = d.speed_fwd * f * sine;
    hero_move(dx, dy, 0.0f, MOVE_SLIDE);
    moved[0] += dx, moved[1] += dy;
  }
  if (d.speed_side != 0.0f) {
    const f32 dx = d.speed_side * f * sine, dy = -d.speed_side * f * cosine;
    hero_move(dx, dy, 0.0f, MOVE_SLIDE);
    moved[0] += dx, moved[1] += dy;
  }
  if (d.floor_face && d.surface && d.jump_flag == 0 && main_clock.frame_time > 0.0f) {
    f32 n[3] = {d.surface[0], d.surface[1], d.surface[2]};
    if (n[2] < 0.0f)
      for (f32& c : n) c = -c;
    const f32 dot = moved[0] * n[0] + moved[1] * n[1];
    if (n[2] > SLOPE_HOLD_MIN_Z && dot > 0.0f) d.vz = std::min(d.vz, -dot / main_clock.frame_time);
  }
  hero_gravity();
  if (d.floor_face) d.control_mode |= CONTROL_BOARD_GROUND;
  else d.control_mode &= ~u32(CONTROL_BOARD_GROUND);
}

// The ground below `point`, from a little above it: the hit replaces it.
bool probe(f32 point[3]) {
  const HeroDamp& d = hero_damp;
  const f32 from[3] = {point[0], point[1], point[2] + PROBE_HEIGHT};
  f32 hit[3];
  bool found = d.current_arena && ray_query_point(from, point, d.current_arena->block, hit);
  const Arena* n = d.neighbour_arena;
  if (!found && n && !arena_stream.overlay_pending && n->block.nodes)
    found = ray_query(from, point, n->block, hit) != nullptr;
  if (found) std::copy(hit, hit + 3, point);
  return found;
}

// The board's nose and tail feel the ground; the pitch turns toward the
// slope they find at 90 degrees a second.
void pitch_step(Alien& board) {
  HeroDamp& d = hero_damp;
  const f32 axis[3] = {board.matrix[0], board.matrix[4], board.matrix[8]};
  f32 front[3], rear[3];
  for (int k = 0; k < 3; ++k) {
    front[k] = board.pos[k] + PROBE_REACH * axis[k];
    rear[k] = board.pos[k] - PROBE_REACH * axis[k];
  }
  front[2] -= PROBE_DROP, rear[2] -= PROBE_DROP;
  const bool front_hit = probe(front), rear_hit = probe(rear);
  if (!front_hit && !rear_hit) return;
  f32 v[3];
  for (int k = 0; k < 3; ++k) {
    if (front_hit && rear_hit) v[k] = front[k] - rear[k];
    else if (front_hit) v[k] = front[k] - board.pos[k];
    else v[k] = board.pos[k] - rear[k];
  }
  f32 target = heading_of(v[2], std::sqrt(v[0] * v[0] + v[1] * v[1]));
  if (board.pitch > PITCH_NOSE_UP && board.pitch < 180.0f) target = PITCH_NOSE_UP;
  else if (board.pitch >= 180.0f && board.pitch < PITCH_NOSE_DOWN) target = PITCH_NOSE_DOWN;
  d.control_mode |= CONTROL_BOARD_GROUND;
  if (target > 180.0f) target -= 360.0f;
  f32 pitch = board.pitch > 180.0f ? board.pitch - 360.0f : board.pitch;
  pitch = toward(pitch, target, PITCH_RATE * main_clock.frame_time);
  board.pitch = pitch < 0.0f ? pitch + 360.0f : pitch;
}

// Downhill the board gathers speed, uphill it loses it, within their bands.
void slope_speed(const Alien& board) {
  HeroDamp& d = hero_damp;
  const f32 p = board.pitch;
  const f32 change = sin_deg(p) * SLOPE_PULL * main_clock.smoothed;
  if ((p < 0.0f || p > 180.0f) && d.speed_fwd < SLOPE_TOP) d.speed_fwd = std::min(d.speed_fwd - change, SLOPE_TOP);
  else if (p > 0.0f && p <= 180.0f && d.speed_fwd > SPEED_LOW) d.speed_fwd = std::max(d.speed_fwd - change, SPEED_LOW);
}

// A press of the jump key hops the board off the ground, once a press; a
// press just before landing still counts.
void hop(bool steerable, bool grounded) {
  HeroDamp& d = hero_damp;
  const Arena* arena = d.current_arena;
  const bool barred = arena && name_equal(arena->name, "CMEAT_1") && d.pos.y >= NO_HOP_Y;
  if (!steerable || !control_record.jump || barred) {
    d.jump_latch = 0;
    return;
  }
  if (grounded && d.jump_latch <= HOP_BUFFER) {
    d.pos.z += 1.0f;
    d.vz = HOP_SPEED;
    d.floor_face = nullptr;
    d.jump_latch = HOP_LATCH;
    d.anim_frame = 0;
    d.state_prio = 0;
    hero_request.req_state = DAMP_SURF_JUMP;
    hero_request.req_prio = PRIO_ACTION;
  }
  d.jump_latch += main_clock.steps;
}

// The run on the snow, the landing thump and the carve of a hard lean; a
// long enough flight silences them.
void board_sounds(const BoardSounds& s, f32 lean, bool grounded) {
  i32& air = ride_state.board_air_frames;
  if (grounded) {
    if (air >= LAND_FRAMES && s.land) SndPlaySingle(s.land, 1);
    air = 0;
    if (s.ski) SndPlaySingle(s.ski, 0);
    if (std::fabs(lean) > TURN_SOUND_LEAN) {
      if (s.turn) SndPlaySingle(s.turn, 0);
    } else {
      SndStopSample(s.turn);
    }
    return;
  }
  air = to_int_trunc(f32(air) + main_clock.smoothed);
  if (air >= QUIET_FRAMES && s.ski && SndIsPlaying(s.ski)) {
    SndStopSample(s.ski);
    SndStopSample(s.turn);
  }
}

void gun_step() {
  HeroDamp& d = hero_damp;
  if (control_record.fire && d.state_prio <= PRIO_AIR && hero_request.req_prio <= PRIO_AIR) {
    if (d.gun_on == 0) {
      d.gun_on = 1;
      hero_loop_sound(1);
    }
  } else if (d.gun_on == 1) {
    d.gun_on = 0;
    hero_loop_sound(0);
  }
}

// The place on the board's path nearest the hero, searched only forwards:
// whole steps, then fifths. A board caught on something is pushed back
// toward the path.
void path_step(Alien& board, f32 start_x, f32 start_y) {
  HeroDamp& d = hero_damp;
  const u8* path = board.path;
  f32 point[3];
  if (!path || !path_point_at(path, board.path_time, point)) return;
  if (!(f32(path_last_time(path)) > board.path_time)) return;
  const f32 start = board.path_time;
  f32 t = start;
  f32 best = horizontal_sq(point, d.pos.x, d.pos.y);
  f32 last[3] = {point[0], point[1], point[2]};
  for (const f32 step : {PATH_STEP, PATH_FINE_STEP}) {
    for (i32 n = 0; n < PATH_SEARCH_LIMIT; ++n) {
      path_point_at(path, t + step, last);
      const f32 dist = horizontal_sq(last, d.pos.x, d.pos.y);
      if (!(dist < best)) break;
      best = dist;
      t += step;
    }
  }
  if (t == start) return;
  const f32 q[3] = {point[0], point[1], point[2]};
  board.path_time = t;
  board.path_stop = i16(std::clamp(to_int_trunc(t), -32768, 32767));
  ride_state.board_path_heading = heading_of(last[1] - q[1], last[0] - q[0]);
  const f32 mx = d.pos.x - start_x, my = d.pos.y - start_y;
  const f32 factor = main_clock.smoothed;
  if (f64(d.speed_fwd) >= STUCK_SPEED && factor > 0.0f && std::sqrt(mx * mx + my * my) / factor < STUCK_STEP) {
    const f32 dx = q[0] - d.pos.x, dy = q[1] - d.pos.y;
    const f32 len = std::sqrt(dx * dx + dy * dy);
    if (len > 0.0f) hero_move(dx / len * STUCK_PUSH, dy / len * STUCK_PUSH, 0.0f, MOVE_SLIDE);
  }
}

// The ride heading turns toward the path, faster into the lean; the hero
// turns toward the ride heading.
void turn_step(f32 lean, bool grounded) {
  HeroDamp& d = hero_damp;
  const f32 target = ride_state.board_path_heading;
  f32 rate = AIR_TURN_RATE;
  if (grounded) {
    const f32 gap = target - d.ride_heading;
    const bool with_lean = gap < -180.0f || (gap >= 0.0f && gap < 180.0f);
    rate = with_lean ? TURN_RATE + lean * TURN_LEAN : TURN_RATE - lean * TURN_LEAN;
  }
  d.ride_heading = turn_toward(target, d.ride_heading, rate * main_clock.smoothed);
  d.heading = turn_toward(d.ride_heading, d.heading, HERO_TURN_RATE * main_clock.frame_time);
}

// Whoever the board lands on is run over, and the hero feels it.
void run_over() {
  Alien* a = hero_damp.under_alien;
  if (!a || (alien_flags_word(*a) & RUN_OVER_SPARED) || a->health <= 0 || a->health >= ALIEN_INDESTRUCTIBLE) return;
  const f32 at[3] = {a->pos[0], a->pos[1], a->pos[2]};  // the record may be freed by its death
  alien_kill_facing_hero(a);
  hero_damage(RUN_OVER_DAMAGE, at);
}

}  // namespace

void hero_ride_board() {
  HeroDamp& d = hero_damp;
  Alien& board = *d.control_alien;
  f32& lean = board.path_side;

  // A board not ridden in the level frame before starts a new ride: it
  // keeps its heading until its path moves on.
  const i32 frame = i32(hero_damp.frame_count);
  if (ride_state.board != &board || u32(frame - ride_state.board_frame) > 1) {
    ride_state.board = &board;
    ride_state.board_path_heading = d.ride_heading;
  }
  ride_state.board_frame = frame;

  // 1. Set-up. A dead hero lets go of the board, so that he falls over.
  if (hero_play.health <= 0 && !shell.nodie) alien_set_flags_word(board, alien_flags_word(board) & ~BOARD_CONTROLLABLE);
  const BoardSounds sounds{SndFind("SKI"), SndFind("SKILAND"), SndFind("SKITURN")};
  hero_request.req_state = DAMP_SURF;
  hero_request.req_prio = PRIO_LAND;
  board.pitch -= std::fabs(lean) * LEAN_PITCH;
  const bool steerable = !(alien_flags_word(board) & BOARD_NO_STEERING);
  const bool grounded = d.control_mode & CONTROL_BOARD_GROUND;
  f32 sine, cosine;
  sin_cos(d.ride_heading, sine, cosine);

  lean_step(lean, steerable, grounded);         // 2
  speed_step(lean, steerable, grounded);        // 3
  const f32 start_x = d.pos.x, start_y = d.pos.y;
  move_step(sine, cosine);                      // 4
  pitch_step(board);                            // 5
  if (d.control_mode & CONTROL_BOARD_GROUND) slope_speed(board);  // 6
  hop(steerable, grounded);                     // 7
  board_sounds(sounds, lean, grounded);         // 8
  gun_step();                                   // 9
  path_step(board, start_x, start_y);           // 10
  turn_step(lean, grounded);                    // 11

  // 12. The board under the hero's feet, the camera banking with it.
  board.pos[0] = d.pos.x, board.pos[1] = d.pos.y, board.pos[2] = d.pos.z - BOARD_BELOW_HERO;
  board.heading = heading_wrap(d.ride_heading + lean);
  board.pitch += std::fabs(lean) * LEAN_PITCH;
  hero_request.camera_held = 1;
  camera_block.roll = toward(camera_block.roll, board.roll, SWING_RATE * main_clock.frame_time);

  run_over();  // 13
}
