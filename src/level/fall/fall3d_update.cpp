// One frame of every free-fall actor: the hero steered inside the shaft,
// homing missiles and their hits, explosions, the launcher climbing from
// below, parachuted power-ups and the dog.
#include <algorithm>
#include <cmath>

#include "alien/actors/alien_anim.h"
#include "alien/actors/alien_type.h"
#include "level/fall/fall3d_state.h"
#include "level/hero/hero.h"
#include "level/hero/hero_walk.h"
#include "level/hero/inventory.h"
#include "level/effects/segment.h"
#include "platform/force_feedback.h"
#include "platform/sound.h"
#include "render/material.h"
#include "render/matrix.h"
#include "shell/input/controls.h"
#include "shell/files/config_record.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/random.h"
#include "shell/vec_maths.h"

namespace {

// Moves the actors on the fall.head list by one frame, each through the updater its kind selects.
// The hero must be first in that list: the other updaters read his position, and the missile and
// power-up tests read the box he has just rebuilt. Depth runs downwards to 0 at the ground, so
// falling lowers pos[2] while missiles and the launcher's head climb towards him. An updater may
// free its actor, so it returns the one to visit next. Hits change the hero's animation, his
// health and the shared brightness in FallState.
constexpr f32 HERO_FALL_SPEED = 66.666664f;
constexpr f32 HERO_BRAKE = 11.764706f;
constexpr f32 HERO_BOX[3] = {4.0f, 4.0f, 5.0f};
// From 30 seconds on missiles can no longer hit, and after it the hero is drawn to the centre,
// ahead of FALL_END_TIME at 33.
constexpr f32 CENTRE_TIME = 30.0f;
constexpr f32 MISSILE_SPEED = 250.0f;
constexpr f32 HOMING_SCALE = 0.004444f;
constexpr f32 LAUNCHER_CLIMB = 3000.0f;
constexpr f32 LAUNCHER_SINK = 1500.0f;
constexpr f32 LAUNCHER_NEAR = 2.9411765f;
constexpr i16 LAUNCHER_MOVE_TICKS = 30;
constexpr f32 LAUNCHER_RADIUS = 10.0f;
constexpr f32 PICKUP_TURN = 30.0f;
constexpr f32 CHUTE_SPEED = -50.0f;
constexpr f32 CHUTE_BRAKE = 66.667f;
constexpr f32 DOG_FALL_SPEED = 74.074074f;
constexpr i32 HIT_PUSH = 0x7FFF;
// Corners of a hexagon of radius 1, in the order in which the launcher's ring points are numbered.
constexpr f32 HEX[6][2] = {{0.5f, 0.866f}, {1.0f, 0.0f}, {0.5f, -0.866f}, {-0.5f, -0.866f}, {-1.0f, 0.0f}, {-0.5f, 0.866f}};

// Three measures of the same frame: dt scales movement, ticks counts down whole-number timers, and
// factor advances the explosion's animation.
f32 dt() { return main_clock.frame_time; }
i32 ticks() { return main_clock.steps; }
f32 factor() { return main_clock.smoothed; }

// The matrix does not follow the fields by itself, so call this after the last change to position,
// angles or scale in a frame.
void rebuild_matrix(Alien& a) {
  Matrix34 m;
  matrix_from_angles(a.heading, a.pitch, a.roll, a.scale, a.pos[0], a.pos[1], a.pos[2], m);
  std::copy(m.m, m.m + 12, a.matrix);
}

void move_by_velocity(Alien& a) {
  for (int i = 0; i < 3; ++i) a.pos[i] += a.vel[i] * dt();
}

// Whether the segment p0 -> p1 meets the box lo .. hi.
bool segment_meets_box(const f32* p0, const f32* p1, const f32* lo, const f32* hi) {
  // t0..t1 is the part of the segment inside the box on the axes seen so far. Going from 100 to 90
  // against a box of 92 to 94 gives 0.8 and 0.6, swapped to 0.6..0.8. Once the range is empty
  // there is no hit; just touching counts as one.
  f32 t0 = 0.0f, t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    const f32 d = p1[i] - p0[i];
    // No movement along this axis: dividing would fail, so the point only has to lie between the
    // two faces.
    if (d == 0.0f) {
      if (p0[i] < lo[i] || p0[i] > hi[i]) return false;
      continue;
    }
    f32 a = (lo[i] - p0[i]) / d, b = (hi[i] - p0[i]) / d;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

// Tests the whole path of the frame and not just its end, so a fast actor cannot jump over the
// box. The caller must have saved prev_pos before moving.
bool crosses_hero(const Alien& a) {
  const Alien* hero = fall.head;
  return hero && segment_meets_box(a.prev_pos, a.pos, hero->bounds_min, hero->bounds_max);
}

void play_one_of(SndSample* const* samples, int n) { SndPlay(samples[random_range(n)]); }

// A missile reached the hero.
void missile_hit(Alien& m) {
  Alien& hero = *fall.head;
  // Steps back to where the missile was before the hit, so that the push comes from that side.
  std::copy(m.prev_pos, m.prev_pos + 3, m.pos);
  hero.anim = fall.anim_hit;
  hero.anim_frame = FALL_ANIM_NONE;
  hero.anim_pos = -1.0f;
  hero.anim_stop = -1;
  // Without the loop flag the hit animation can play out, after which fall3d_hero_update puts the
  // fall pose back.
  hero.flags[0] &= u8(~FALL_FLAG_LOOP);
  // A hero already at zero takes no more damage or push, but the sounds and the explosion still
  // follow.
  if (hero_play.health > 0) {
    const Vec3 from = {m.pos[0], m.pos[1], m.pos[2]};
    FfPushFrom(HIT_PUSH, &from);
    const i32 skill = config.Skill;
    if (skill == 0) {
      hero_play.health -= 4;
    } else {
      // A hit costs 4 at Skill 0, 4 to 11 at Skill 1, and 8 to 22 from Skill 2 up.
      hero_play.health -= 4 + (game_rand() & 7);
      if (skill >= 2) hero_play.health -= 4 + (game_rand() & 7);
    }
    fall.brightness = 3.0f;
    if (hero_play.health < 0) {
      hero_play.health = 0;
      hero.flags[0] |= FALL_FLAG_LOOP;
    }
  }
  play_one_of(fall.sounds.explode, 2);
  play_one_of(fall.sounds.v_hit, 7);
  // The missile becomes the explosion.
  FallActor& x = fall_actor(&m);
  // The missile's clone and trail are given back before the same record is reused, or they would
  // be lost.
  if (m.type) alien_type_free(m.type);
  if (x.segment) {
    segment_give(x.segment, nullptr);
    x.segment = nullptr;
  }
  m.type_index = FALL_EXPLOSION;
  AlienType& bang = enemy_table.entries[FALL_TYPE_EXPLODE];
  // With no explosion model the type stays null, and explosion_update then treats it as having one
  // frame.
  m.type = bang.parts ? alien_type_clone(bang) : nullptr;
  std::copy(hero.pos, hero.pos + 3, m.pos);
  m.heading = f32(random_range(360));
  m.pitch = 90.0f;
  m.scale = 1.0f;
  m.anim_pos = -1.0f;
  x.flare_count = 0;
  x.textured_model = 1;
  std::fill(m.vel, m.vel + 3, 0.0f);
  rebuild_matrix(m);
}

void missile_home(Alien& m, FallActor& x) {
  const Alien& hero = *fall.head;
  if (x.flare_count > 0) --x.flare_count;
  const f32 dz = hero.pos[2] - m.pos[2];
  if (dz > -5.0f) {
    // The scale is 1/225, so k is the time to cover dz at 225 units a second, and the aim drops by
    // what the hero falls meanwhile. For dz = 225, k is about 1 and the aim lies about 66.7 below
    // him. The lead is capped at ten seconds' fall.
    const f32 k = HOMING_SCALE * dz;
    x.aim[2] = k >= 10.0f ? -666.6667f : k * -66.667f;
    f32 to[3];
    for (int i = 0; i < 3; ++i) to[i] = hero.pos[i] + x.aim[i] - m.pos[i];
    const f32 len = std::sqrt(to[0] * to[0] + to[1] * to[1] + to[2] * to[2]);
    // Turns gradually: four fifths of the old velocity plus a fifth of full speed towards the aim.
    // At zero distance there is no direction, so the velocity stays.
    if (len > 0.0f)
      for (int i = 0; i < 3; ++i) m.vel[i] = 0.8f * m.vel[i] + 0.2f * MISSILE_SPEED * to[i] / len;
  } else {
    SndPlay(fall.sounds.m_pass);
    // More than 5 above the hero it has missed; a negative timer ends the homing for good.
    x.phase_timer = -1;
  }
}

Alien* missile_update(Alien* a) {
  Alien& m = *a;
  FallActor& x = fall_actor(a);
  const Alien& hero = *fall.head;
  std::copy(m.pos, m.pos + 3, m.prev_pos);
  move_by_velocity(m);
  // Far below the hero, under three quarters of his height, the missile climbs at four times its
  // speed. This comes before the hit test, which so covers the extra distance.
  if (m.pos[2] < 0.75f * hero.pos[2]) m.pos[2] += 3.0f * m.vel[2] * dt();
  if (fall.fall_time < CENTRE_TIME && crosses_hero(m)) {
    missile_hit(m);
    // The record is now an explosion, first updated as one in the next frame.
    return a->next;
  }
  fall3d_frame_from_dir(m.matrix, m.vel, nullptr);
  // The direction gives only the orientation, so the position is written into the matrix by hand.
  m.matrix[3] = m.pos[0], m.matrix[7] = m.pos[1], m.matrix[11] = m.pos[2];
  if (x.segment) segment_record(*x.segment);
  // The timer is the missile's state: above zero it flies straight and its flare grows to 8, at
  // zero it homes, and below zero it has passed and is freed after more than 60 ticks.
  if (x.phase_timer > 0) {
    if (x.flare_count < 8) ++x.flare_count;
    // Stopping at zero matters: a timer that jumped below it would skip the homing.
    x.phase_timer = i16(std::max(0, x.phase_timer - ticks()));
  } else if (x.phase_timer == 0) {
    missile_home(m, x);
  } else {
    x.phase_timer = i16(x.phase_timer - ticks());
    if (x.phase_timer < -60) return fall3d_actor_free(a);
  }
  return a->next;
}

Alien* explosion_update(Alien* a) {
  Alien& e = *a;
  // Follows the hero's depth so that the blast falls along with him, while x and y stay where he
  // was hit.
  e.pos[2] = fall.head->pos[2];
  e.anim_pos += factor();
  i32 frames = 1;
  if (e.type && e.type->materials && e.type->material_count > 0 && e.type->materials[0])
    frames = material_frame_count(e.type->materials[0]->flags);
  if (e.anim_pos >= f32(frames)) return fall3d_actor_free(a);
  e.anim_frame = i16(std::max(0, to_int_trunc(e.anim_pos)));
  // Grows with the frames: of 10, frame 5 gives scale 1.0 and the last, frame 9, gives 1.8.
  e.scale = 2.0f * f32(e.anim_frame) / f32(frames);
  rebuild_matrix(e);
  return a->next;
}

// The launcher's model follows its head: a base, three rings on the way
// up and a ring at the head, each ring a hexagon.
void launcher_shape(Alien& l, const FallActor& x) {
  AlienType* t = l.type;
  if (!t || !t->parts || t->part_count < 1 || t->parts[0].vertex_count < 25) return;
  auto* v = const_cast<f32*>(&t->parts[0].vertices[0][0]);
  // The radius grows with the climb: 5 at half the target height, 10 at full.
  const f32 full = x.target_height > 0.0f ? LAUNCHER_RADIUS * x.head[2] / x.target_height : 0.0f;
  v[0] = v[1] = v[2] = 0.0f;
  f32 centre[3] = {0.0f, 0.0f, 0.0f}, radius = 0.0f;
  for (int ring = 0; ring < 4; ++ring) {
    if (ring < 3) {
      // Each ring goes halfway from the one before to the head, at 1/2, 3/4 and 7/8 of the way.
      // With the head at 80 the rings are at 40, 60 and 70, and the last sits at 80.
      for (int i = 0; i < 3; ++i) centre[i] = 0.5f * (centre[i] + x.head[i]);
      radius = 0.5f * (radius + full);
    } else {
      std::copy(x.head, x.head + 3, centre);
      radius = full;
    }
    for (int k = 0; k < 6; ++k) {
      f32* p = v + 3 * (1 + 6 * ring + k);
      p[0] = centre[0] + radius * HEX[k][0];
      p[1] = centre[1] + radius * HEX[k][1];
      p[2] = centre[2];
    }
  }
}

Alien* launcher_update(Alien* a) {
  Alien& l = *a;
  FallActor& x = fall_actor(a);
  const Alien& hero = *fall.head;
  l.pos[0] = -4.0f * fall.camera[0];
  l.pos[1] = -4.0f * fall.camera[1];
  l.pos[2] = 0.0f;
  // Taken anew each frame, so the head keeps 3 below the falling hero.
  x.target_height = hero.pos[2] - 3.0f;
  const f32 height = x.target_height;
  if (x.phase_timer < 0) {  // retreating
    x.head[2] -= LAUNCHER_SINK * dt();
    if (x.head[2] <= 0.0f) {
      // The next launcher waits the tuned pause plus 0 to 63 once this one is back at the ground.
      fall.launcher_timer = fall.tuning.launcher_pause_base + (game_rand() & 63);
      return fall3d_actor_free(a);
    }
  } else if (x.head[2] < height) {  // rising
    x.head[2] = std::min(height, x.head[2] + LAUNCHER_CLIMB * dt());
    const f32 k = height > 0.0f ? x.head[2] / height : 1.0f;
    // Scaling x and y by the height climbed takes the head up a straight line to its target.
    x.head[0] = x.target[0] * k;
    x.head[1] = x.target[1] * k;
    if (x.head[2] >= height) {
      x.head[0] = x.target[0];
      x.head[1] = x.target[1];
      fall3d_random_target(a);
    }
  } else {  // at depth: after the target
    x.head[2] = height;
    const f32 d[2] = {x.target[0] - x.head[0], x.target[1] - x.head[1]};
    const f32 len = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    for (int i = 0; i < 2; ++i) {
      // The tuned missile_speed drives the launcher's head here; missiles home at the fixed
      // MISSILE_SPEED.
      const f32 pull = len > 0.0f ? fall.tuning.missile_speed * d[i] / len : 0.0f;
      l.vel[i] = 0.75f * l.vel[i] + 0.25f * pull;
      x.head[i] += l.vel[i] * dt();
    }
    // At depth the timer counts up, so that a target the head cannot reach is dropped after more
    // than 30 ticks.
    x.phase_timer = i16(x.phase_timer + ticks());
    if ((std::fabs(x.target[0] - x.head[0]) < LAUNCHER_NEAR && std::fabs(x.target[1] - x.head[1]) < LAUNCHER_NEAR) ||
        x.phase_timer > LAUNCHER_MOVE_TICKS) {
      SndPlay(fall.sounds.r_move);
      x.phase_timer = 0;
      fall3d_pick_target(a);
    }
    const f32 hx = hero.pos[0] - x.head[0], hy = hero.pos[1] - x.head[1];
    // Within 15 units sideways (15 squared is 225) the salvo is ordered and the negative timer
    // starts the retreat, so one launcher orders just one salvo.
    if (hx * hx + hy * hy < 225.0f) {
      x.phase_timer = -1;
      fall.salvo_left += (game_rand() & 1) + fall.tuning.salvo_size_base;
      fall.salvo_timer = 1;
      // Dims by half a unit but not below 0.75: 2.0 becomes 1.5, and 1.0 becomes 0.75.
      fall.brightness_target = std::max(0.75f, fall.brightness_target - 0.5f);
      fall.brightness_rate = 3.0f;
      SndPlay(fall.sounds.v_seen);
    }
  }
  launcher_shape(l, x);
  rebuild_matrix(l);
  return a->next;
}

Alien* pickup_update(Alien* a) {
  Alien& p = *a;
  FallActor& x = fall_actor(a);
  std::copy(p.pos, p.pos + 3, p.prev_pos);
  move_by_velocity(p);
  if (x.chute) p.heading = std::fmod(p.heading + PICKUP_TURN * dt(), 360.0f);
  if (x.phase_timer > 0) {
    x.phase_timer = i16(std::max(0, x.phase_timer - ticks()));
  } else {
    if (!x.chute) {
      AlienType& chute = enemy_table.entries[FALL_TYPE_CHUTE];
      if (chute.parts) x.chute = alien_type_clone(chute);
      SndPlay(fall.sounds.p_chute);
      x.phase_timer = -1;  // opened once
    }
    // Eases a faster fall to 50 a second; from 100 that takes 0.75 seconds.
    if (p.vel[2] < CHUTE_SPEED) p.vel[2] = std::min(CHUTE_SPEED, p.vel[2] + CHUTE_BRAKE * dt());
    // The hero falls faster than an open parachute, so a missed power-up ends up above the camera
    // and is freed there.
    if (p.pos[2] > fall.camera[2]) return fall3d_actor_free(a);
  }
  if (crosses_hero(p)) {
    SndPlay(fall.sounds.p_coll);
    play_one_of(fall.sounds.v_coll, 2);
    give_by_name(x.name);
    return fall3d_actor_free(a);
  }
  rebuild_matrix(p);
  return a->next;
}

Alien* dog_update(Alien* a) {
  Alien& d = *a;
  FallActor& x = fall_actor(a);
  alien_animate(d);
  d.pos[2] -= DOG_FALL_SPEED * dt();
  // The dog falls about 7.4 units a second faster than the hero, and its sound plays once, as it
  // drops past him.
  if (!x.sounded && d.pos[2] < fall.head->pos[2]) {
    x.sounded = 1;
    SndPlay(fall.sounds.bones);
  }
  rebuild_matrix(d);
  return a->next;
}

// A pushed axis drives the velocity towards its own limit, which has the
// axis's sign; a released one brakes it to rest.
void steer_axis(f32& v, f32 accel, f32 limit) {
  if (accel != 0.0f)
    speed_accel(&v, accel, limit);
  else
    speed_decay(&v, HERO_BRAKE);
}

}  // namespace

Alien* fall3d_hero_update(Alien* a) {
  Alien& h = *a;
  controls_axes_fall();
  // Covers the first frame, with no animation yet, and the end of a hit animation.
  if (!h.anim || h.anim_stop == ANIM_PLAYED_OUT) {
    h.anim = fall.anim_fall;
    h.anim_frame = FALL_ANIM_NONE;
    h.anim_pos = -1.0f;
    h.anim_stop = -1;
    h.flags[0] |= FALL_FLAG_LOOP;
  }
  alien_animate(h);
  h.pos[2] -= HERO_FALL_SPEED * dt();
  item_select_keys();
  if (fall.fall_time <= CENTRE_TIME) {
    steer_axis(h.vel[0], control_record.fall_x_a, control_record.fall_x_b);
    steer_axis(h.vel[1], control_record.fall_y_a, control_record.fall_y_b);
  } else {
    // Settles towards a velocity of minus twice the offset: at 10 from the centre, starting at
    // rest, it is -10, then nears -20. The pull fades as he gets there.
    for (int i = 0; i < 2; ++i) h.vel[i] = (h.vel[i] - 2.0f * h.pos[i]) * 0.5f;
    if (!fall.finish_played) {
      fall.finish_played = 1;
      SndPlay(fall.sounds.v_finish);
    }
  }
  const f32 bound[2] = {FALL_BOUND_X, FALL_BOUND_Y};
  for (int i = 0; i < 2; ++i) {
    h.pos[i] += h.vel[i] * dt();
    // At a wall the speed is dropped as well, so steering away works at once and need not first
    // undo it.
    if (h.pos[i] < -bound[i] || h.pos[i] > bound[i]) {
      h.pos[i] = std::clamp(h.pos[i], -bound[i], bound[i]);
      h.vel[i] = 0.0f;
    }
  }
  rebuild_matrix(h);
  // Built after the move and the clamp, because the actors updated next test against this box.
  for (int i = 0; i < 3; ++i) {
    h.bounds_min[i] = h.pos[i] - HERO_BOX[i];
    h.bounds_max[i] = h.pos[i] + HERO_BOX[i];
  }
  return a->next;
}

void fall3d_update_objects() {
  Alien* a = fall.head;
  // Always go on with the returned pointer; reading a->next after the call could touch a freed
  // record.
  while (a) {
    switch (a->type_index) {
      case FALL_HERO: a = fall3d_hero_update(a); break;
      case FALL_MISSILE: a = missile_update(a); break;
      case FALL_EXPLOSION: a = explosion_update(a); break;
      case FALL_LAUNCHER: a = launcher_update(a); break;
      case FALL_PICKUP: a = pickup_update(a); break;
      case FALL_DOG: a = dog_update(a); break;
      default: a = a->next; break;
    }
  }
}
