#include "level/hero/hero_vertical.h"

#include <algorithm>
#include <cmath>

#include "alien/alien.h"
#include "level/traverse/arena.h"
#include "level/traverse/collision.h"
#include "level/effects/fan.h"
#include "level/hero/hero.h"
#include "level/hero/hero_control.h"
#include "level/level_samples.h"
#include "platform/sound.h"
#include "shell/input/controls.h"
#include "shell/run/frame_clock.h"

namespace {

constexpr f32 JUMP_SPEED = 40.0f;
constexpr i32 JUMP_BOOST = 6;
constexpr f32 JUMP_BOOST_CUT = 20.0f / 6.0f;  // vz lost per boost frame left when the key is let go
constexpr f32 AIRBORNE_SPEED = -16.0f;
constexpr f32 GRAVITY = 64.0f;
constexpr f32 FALL_LIMIT = -250.0f;
constexpr f32 CHUTE_GRAVITY = 21.333333f;
constexpr f32 CHUTE_LIMIT = -8.0f;
constexpr f32 CHUTE_BRAKE = 256.0f;
constexpr f32 RISE_STEP = -2.1333333f;  // per tick while rising
constexpr f32 CHUTE_RISE_STEP = -0.7111111f;
constexpr f32 CHUTE_RISE_BRAKE = 8.5333333f;
constexpr f32 FAN_CAP = 40.0f;
constexpr f32 FAN_AIR_FALL = 1.75f;
constexpr u32 FAN_MASK_HERO = 1;
constexpr f32 CRASH_SPEED = -100.0f;
constexpr i32 CRASH_DAMAGE = 10;
constexpr f32 CREEP_LIMIT = 0.35f;  // x frame_time: a smaller landing move is undone
constexpr f32 GRAVITY_SLIDE = 0.5f;
constexpr f32 STEP_CLEARANCE = 0.5f;  // the walk's sweep passes over anything lower
constexpr f32 FEET_GAP = 0.01f;       // the gravity box rests this far above the feet
constexpr f32 PLATFORM_GAP = 0.05f;
constexpr f32 OUT_OF_WORLD = 50.0f;
constexpr f32 SLOPE_HOLD_MIN_Z = 0.25f;
constexpr f32 HEAD_HEIGHT = 4.6041665f;
constexpr f32 LEDGE_MIN_NORMAL_Z = 0.85f;
constexpr f32 LEDGE_MAX_TURN = 30.0f;
constexpr f32 LEDGE_PROBE_EXTENT = 0.1f;
constexpr u32 ALIEN_CARRIES_HERO = 0x800000;

bool standing_still() { return hero_damp.vz == 0.0f && (hero_damp.ground_flags & GROUND_ON); }

void request(i32 state, i32 prio) {
  hero_request.req_state = state;
  hero_request.req_prio = prio;
}

bool neighbour_ready() {
  const Arena* n = hero_damp.neighbour_arena;
  return n && n->block.nodes && n->block.node_count > 0;
}

// The walk's sweep rides STEP_CLEARANCE above the feet, so it carries the
// hero over a step or up a ramp with his feet inside it, and the gravity
// sweep that follows starts inside that floor and stays there. Once he has
// landed, a floor under his feet within the clearance lifts him onto it.
void step_onto_floor() {
  HeroDamp& d = hero_damp;
  const f32 from[3] = {d.pos.x, d.pos.y, d.pos.z + STEP_CLEARANCE};
  const f32 to[3] = {d.pos.x, d.pos.y, d.pos.z};
  f32 hit[3];
  const BspNode* node = ray_query_point(from, to, d.current_arena->block, hit);
  if (!node && neighbour_ready()) node = ray_query_point(from, to, d.neighbour_arena->block, hit);
  if (node) d.pos.z = hit[2];
}

bool riding_board() { return hero_damp.control_alien && control_mode_of(hero_damp.control_mode) == CONTROL_MODE_BOARD; }

void take_off_and_air(bool jump_key, bool moved) {
  HeroDamp& d = hero_damp;
  if (d.air_value == 0.0f) {
    if (d.vz < AIRBORNE_SPEED) d.air_value = 1.0f;
  } else if ((d.vz > 0.0f && d.state != DAMP_CHUTE) || standing_still()) {
    d.air_value = 0.0f;
  } else {
    d.air_value += main_clock.smoothed;
  }

  if (!d.jump_flag && d.state_prio < PRIO_AIR && hero_request.req_prio < PRIO_AIR && standing_still()) {
    if (!d.jump_latch && jump_key) {
      request(moved ? DAMP_RUN_JUMP : DAMP_JUMP, PRIO_AIR);
      d.jump_flag = 1;
      d.jump_b = JUMP_BOOST;
      d.vz = JUMP_SPEED;
      d.jump_c = 1;
      d.jump_latch = 1;
    }
  } else if (d.jump_flag && d.jump_c && d.jump_b > 0) {
    if (!jump_key) {
      // Letting go early cuts the boost that is left: a lower jump.
      d.vz -= f32(d.jump_b) * JUMP_BOOST_CUT;
      d.jump_b = 0;
      d.jump_c = 0;
    } else {
      d.jump_b = std::max(d.jump_b - main_clock.steps, 0);
    }
  }
  if (!jump_key) d.jump_latch = 0;

  d.chute_open = 0;
  if (d.air_value != 0.0f) {
    if (!jump_key || d.slide_hit) {
      request(DAMP_FALL, PRIO_AIR);
      if (!jump_key) {
        d.jump_c = 0;
        d.jump_latch = 1;
      }
    } else {
      if (d.state_prio == PRIO_AIR) d.state_prio = 0;
      request(DAMP_CHUTE, PRIO_AIR);
      d.chute_open = 1;
    }
  }
}

// On a slope the walk's step downhill pulls the hero down with it instead
// of letting him leave the ground.
void slope_hold(const f32* step) {
  HeroDamp& d = hero_damp;
  if (!d.floor_face || !d.surface || d.jump_flag || !step || d.air_value != 0.0f) return;
  f32 n[3] = {d.surface[0], d.surface[1], d.surface[2]};
  if (n[2] < 0.0f)
    for (f32& v : n) v = -v;
  if (n[2] <= SLOPE_HOLD_MIN_Z) return;
  const f32 dot = n[0] * step[0] + n[1] * step[1];
  if (dot <= 0.0f) return;
  d.vz = std::min(d.vz, -dot / main_clock.frame_time);
}

// The fans of an arena acting on the hero; non-zero when any acted.
i32 fans_on_hero(Arena* arena, f32 velocity[3]) {
  if (!arena) return 0;
  const f32 at[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z};
  return fan_apply(arena, at, velocity, FAN_MASK_HERO);
}

}  // namespace

void hero_vertical(const f32* displacement) {
  HeroDamp& d = hero_damp;
  if (d.slide_on) {
    hero_gravity();
    return;
  }
  if (d.state != DAMP_JUMP && d.state != DAMP_RUN_JUMP) d.jump_flag = 0;
  take_off_and_air(control_record.jump != 0, d.moved != 0);
  slope_hold(displacement);
  hero_gravity();
  hero_ledge();
  d.slide_hit = 0;
}

void hero_gravity() {
  HeroDamp& d = hero_damp;
  if (!d.physics_on || d.hang) return;
  const f32 ft = main_clock.frame_time;

  // 1. The vertical step.
  f32 dz = 0.0f;
  if (d.vz <= 0.0f || d.slide_on) {
    if (d.chute_open) {
      d.vz -= CHUTE_GRAVITY * ft;
      if (d.vz < CHUTE_LIMIT) d.vz = std::min(d.vz + CHUTE_BRAKE * ft, CHUTE_LIMIT);
    } else {
      d.vz = std::max(d.vz - GRAVITY * ft, FALL_LIMIT);
    }
    dz = d.vz * ft;
  } else {
    for (i32 tick = 0; tick < main_clock.steps; ++tick) {
      if (d.chute_open) {
        d.vz += CHUTE_RISE_STEP;
        if (d.vz < CHUTE_LIMIT) d.vz = std::min(d.vz + CHUTE_RISE_BRAKE, CHUTE_LIMIT);
      } else {
        d.vz += RISE_STEP;
      }
      d.vz = std::max(d.vz, FALL_LIMIT);
      dz += d.vz / 30.0f;
    }
  }

  // 2. Fans: an updraft opens the parachute.
  f32 velocity[3] = {0.0f, 0.0f, d.vz};
  i32 fan = fans_on_hero(d.current_arena, velocity);
  if (!fan && neighbour_ready()) fan = fans_on_hero(d.neighbour_arena, velocity);
  if (fan) {
    d.vz = velocity[2];
    if (d.state_prio == PRIO_AIR) d.state_prio = 0;
    request(DAMP_CHUTE, PRIO_AIR);
    d.chute_open = 1;
    d.air_value = std::max(d.air_value - FAN_AIR_FALL * main_clock.smoothed, 1.0f);
    dz = d.vz * ft;
    SndPlaySingle(level_samples.fan, 0);
  } else {
    if (d.state < DAMP_HANG && !d.control_alien && d.vz > FAN_CAP) {
      d.vz = FAN_CAP;
      dz = FAN_CAP * ft;
    }
    SndStopSample(level_samples.fan);
  }

  // 3. Falling onto the platform alien: stop just above its top.
  bool on_platform = false;
  if ((d.ground_flags & GROUND_PLATFORM) && dz <= 0.0f && d.pos.z + dz <= d.platform_top) {
    dz = d.platform_top + PLATFORM_GAP - d.pos.z;
    on_platform = true;
  }

  // 4. The move.
  d.ground_flags &= ~GROUND_ON;
  const f32 z_before = d.pos.z;
  const Vec3 before = d.pos;
  const f32 extents[3] = {0.4f, 0.4f, 2.5f};
  d.floor_face = hero_move(0.0f, 0.0f, dz, GRAVITY_SLIDE, extents, &d.surface);
  const f32 moved = d.pos.z - z_before;
  // A step can take the hero over the neighbour's floor in the frame
  // before the crossing makes it his arena: landing on it is landing too,
  // though its face is none of his arena's.
  const bool neighbour_floor = !d.floor_face && dz <= 0.0f && hero_move_met_neighbour();

  if (d.floor_face || on_platform || neighbour_floor) {
    // 5. Something was met.
    if (!d.floor_face && on_platform) {
      d.ride_alien = d.platform_alien;
      d.ride_parts = d.platform_part;
      if (d.platform_alien && (alien_flags_word(*d.platform_alien) & ALIEN_CARRIES_HERO)) {
        d.riding = 1;
      } else if (d.riding) {
        hero_reset();
        d.riding = 0;
      }
    }
    if (d.slide_on) {
      d.vz = moved / ft;
    } else if (dz > 0.0f && d.floor_face) {
      // Rising into a face stops the rise.
      d.vz = 0.0f;
      d.floor_face = nullptr;
      d.surface = nullptr;
    } else {
      // The gravity box starts FEET_GAP above the feet, so it touches the
      // floor with the feet that far below it: they are put on the floor.
      // A landing move too short to count leaves him where he stood.
      const bool soft = d.vz >= CRASH_SPEED || d.slide_hit;
      if (soft && std::fabs(moved) < CREEP_LIMIT * ft) d.pos = before;
      else d.pos.z += FEET_GAP;
      if (!soft && !riding_board()) {
        request(DAMP_CRASH, PRIO_ACTION);
        d.state_prio = 0;
        hero_damage_raw(CRASH_DAMAGE, nullptr);
        d.knock = 0.0f;
      }
      d.air_value = 0.0f;
      d.vz = 0.0f;
      d.ground_flags |= GROUND_ON;
      if (on_platform) d.pos.z = d.platform_top;
      else if (d.current_arena) step_onto_floor();
    }
  } else if (moved < 0.0f) {
    // 6. Nothing met on the way down.
    d.vz = moved / ft;
  }

  // 7. Out of the world.
  if (d.current_arena && d.pos.z <= d.current_arena->bounds[2] - OUT_OF_WORLD) {
    hero_play.health = 0;
    d.vz = 0.0f;
    d.ground_flags |= GROUND_ON;
  }
}

f32 segment_cross_t(const f32 a[2], const f32 b[2], const f32 c[2], const f32 d[2]) {
  const f32 rx = b[0] - a[0], ry = b[1] - a[1];
  const f32 qx = d[0] - c[0], qy = d[1] - c[1];
  const f32 denom = rx * qy - ry * qx;
  if (denom == 0.0f) return -1.0f;
  const f32 ex = c[0] - a[0], ey = c[1] - a[1];
  const f32 s = (ex * qy - ey * qx) / denom;  // along a-b
  const f32 t = (ex * ry - ey * rx) / denom;  // along c-d
  if (s < 0.0f || s > 1.0f || t < 0.0f || t > 1.0f) return -1.0f;
  return t;
}

void hero_ledge() {
  HeroDamp& d = hero_damp;
  if (!(control_record.advance_a > 0.0f) || d.vz > -0.25f || d.hang || d.state == DAMP_HANG ||
      d.state_prio >= PRIO_KNOCKED || !d.current_arena)
    return;
  f32 sine, cosine;
  sin_cos(d.heading, sine, cosine);

  // 1. The head's path, pushed 1, 2, 3 units ahead, against the arenas.
  const ArenaBlock* block = nullptr;
  const BspNode* node = nullptr;
  f32 from[3], to[3];
  for (int k = 1; k <= 3 && !node; ++k) {
    from[0] = d.prev_pos.x + cosine * f32(k), from[1] = d.prev_pos.y + sine * f32(k);
    from[2] = d.prev_pos.z + HEAD_HEIGHT;
    to[0] = d.pos.x + cosine * f32(k), to[1] = d.pos.y + sine * f32(k), to[2] = d.pos.z + HEAD_HEIGHT;
    f32 hit[3];
    block = &d.current_arena->block;
    node = ray_query_point(from, to, *block, hit);
    if (!node && neighbour_ready()) {
      block = &d.neighbour_arena->block;
      node = ray_query_point(from, to, *block, hit);
    }
  }
  if (!node || std::fabs(node->c) < LEDGE_MIN_NORMAL_Z) return;

  // 2. The edge of the top that the path crosses last.
  const i32 first = node->c >= 0.0f ? node->front_face_first : node->back_face_first;
  const i32 count = node->c >= 0.0f ? node->front_face_count : node->back_face_count;
  f32 best = -1.0f;
  Vec3 ledge{}, edge{};
  for (i32 f = first; f >= 0 && f < first + count && f < block->face_count; ++f) {
    const Face& face = block->faces[f];
    for (int e = 0; e < 3; ++e) {
      const u16 i0 = face.vertex[e], i1 = face.vertex[(e + 1) % 3];
      if (i0 >= block->vertex_count || i1 >= block->vertex_count) continue;
      const Vec3& p0 = block->vertices[i0];
      const Vec3& p1 = block->vertices[i1];
      const f32 e0[2] = {p0.x, p0.y}, e1[2] = {p1.x, p1.y};
      const f32 along_path = segment_cross_t(e0, e1, from, to);
      const f32 along_edge = segment_cross_t(from, to, e0, e1);
      if (along_path <= best || along_edge < 0.0f) continue;
      best = along_path;
      edge = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
      ledge = {p0.x + along_edge * edge.x, p0.y + along_edge * edge.y, p0.z + along_edge * edge.z};
    }
  }
  if (best < 0.0f) return;

  // 3. Facing the ledge closely enough, with room to reach it.
  const f32 ledge_heading = heading_wrap(heading_of(edge.y, edge.x) - 90.0f);
  f32 turn = std::fmod(std::fabs(ledge_heading - d.heading), 360.0f);
  if (turn > 180.0f) turn = 360.0f - turn;
  if (turn > LEDGE_MAX_TURN) return;
  const f32 head[3] = {d.pos.x, d.pos.y, d.pos.z + HEAD_HEIGHT};
  const f32 reach[3] = {ledge.x - cosine, ledge.y - sine, ledge.z + LEDGE_PROBE_EXTENT * 2.0f};
  const f32 probe[3] = {LEDGE_PROBE_EXTENT, LEDGE_PROBE_EXTENT, LEDGE_PROBE_EXTENT};
  f32 end[3];
  if (collide_sweep(head, reach, probe, end, 0, d.current_arena->block, 0.0f, nullptr, nullptr)) return;

  d.hang = 2;
  d.heading = ledge_heading;
  d.pos = {ledge.x - cosine, ledge.y - sine, ledge.z - HEAD_HEIGHT};
  request(DAMP_HANG, PRIO_ACTION);
  d.state_prio = 0;
  d.air_value = 0.0f;
  d.vz = 0.0f;
}
