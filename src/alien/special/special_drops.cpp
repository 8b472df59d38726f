// Behaviours of the objects that the hero's special weapons drop and of the
// drifting dropper: falls under a parachute, the runaway "SW_H150", the
// spinning pickups, and a dropper that drifts to its point, hurts what it
// touches and dies a while after landing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "alien/alien.h"
#include "alien/actors/alien_create.h"
#include "alien/actors/alien_death.h"
#include "alien/motion/alien_geometry.h"
#include "alien/actors/alien_hits.h"
#include "alien/script/alien_lookup.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_pose.h"
#include "alien/actors/alien_type.h"
#include "alien/special/special_behaviours.h"
#include "level/hero/hero.h"
#include "level/level_samples.h"
#include "platform/sound.h"
#include "shell/files/bank.h"
#include "shell/run/frame_clock.h"
#include "shell/files/name_compare.h"
#include "shell/random.h"

namespace {

constexpr f32 CHUTE_FALL_SPEED = -15.0f;  // the fastest fall under a parachute
constexpr u32 CHUTE_FLAGS = 0x820;        // inert, and kept out of area hits
constexpr f32 LANDED_LIFT = 1.5f;
constexpr f32 CHUTE_SHRINK_END = 0.2f;
constexpr i32 IDLE_CHANCE = 72;           // in 32768 a frame step, that an idle runner looks about again
constexpr f32 RUN_SPEED = 40.0f;
constexpr f32 RUN_TURN_RATE = 270.0f;     // degrees a second
constexpr f32 RUN_FROM_SQ = 400.0f;       // a hero nearer than this (squared, 3-D) starts the run
constexpr f32 RUN_UNTIL_SQ = 1000.0f;     // ... and farther than this (squared, x-y) ends it
constexpr f32 ANIM_RATE = 30.0f;
constexpr f32 PICKUP_SPIN = 180.0f;       // degrees a second
constexpr i32 DROPPER_ALIEN_DAMAGE = 1000, DROPPER_HERO_DAMAGE = 10;
constexpr f32 DROPPER_DRIFT = 50.0f;      // units a second on each axis

bool type_is(const Alien& a, const char* name) { return a.type && name_equal(a.type->name, name); }

void start_anim(Alien& a, const u8* anim, bool loop) {
  a.anim = anim;
  a.anim_name = nullptr;
  if (loop)
    a.flags[0] |= AF0_ANIM_LOOP;
  else
    a.flags[0] &= u8(~AF0_ANIM_LOOP);
  a.anim_speed = ANIM_RATE;
  a.anim_stop = -1;
  a.anim_pos = 0.0f;
  a.anim_frame = -1;
}

// The object's chute, while the record it points at still is that chute
// (a chute freed or recycled elsewhere is forgotten, not touched).
Alien* own_chute(Alien& a) {
  Alien*& chute = a.behaviour.pickup.chute;
  if (chute && !(chute->alive && chute->attach_to == &a)) chute = nullptr;
  return chute;
}

// A parachute that rides on the falling object, reference point 0 on 0.
void open_chute(Alien& a) {
  PickupBehaviour& drop = a.behaviour.pickup;
  if (own_chute(a)) return;
  const i32 t = enemy_type_find("SW_CHUTE");
  if (t <= 0) return;
  Alien* chute = enemy_spawn(a.arena, a.pos[0], a.pos[1], a.pos[2], 0, t, nullptr, 0);
  if (!chute) return;
  alien_set_flags_word(*chute, CHUTE_FLAGS);
  chute->attach_ref = chute->attach_other_ref = 0;
  chute->attach_to = &a;
  chute->motion_mode = MMODE_RIDE;
  alien_pose(*chute);
  drop.chute = chute;
}

// The chute folds away once its load is down.
void fold_chute(Alien& a) {
  Alien* chute = own_chute(a);
  if (!chute) return;
  if (chute->scale > CHUTE_SHRINK_END) {
    chute->scale -= main_clock.frame_time;
    return;
  }
  alien_free(chute);
  a.behaviour.pickup.chute = nullptr;
}

// "SW_H150" idles until the hero comes near, then runs from him until he
// is far enough away.
void runner(Alien& a) {
  a.height_offset = 0.0f;
  if (own_chute(a)) return;
  const u8* idle = bank_find("H150_I");
  const u8* run = bank_find("H150_R");
  const f32 hero[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z};
  // An idle runner whose look about has ended stands until chance starts the
  // next one: only then may it notice the hero again.
  if (!a.anim || a.anim_stop == ANIM_PLAYED_OUT) {
    if (game_rand() < IDLE_CHANCE * main_clock.steps) start_anim(a, idle, false);
    return;
  }
  if (run && a.anim == run) {
    f32 s, c;
    sin_cos(a.heading, s, c);
    a.anim_motion[0] += RUN_SPEED * c;
    a.anim_motion[1] += RUN_SPEED * s;
    f32 away = heading_between(a.pos, hero) + 180.0f;
    if (away > 360.0f) away -= 360.0f;
    a.heading = turn_toward(away, a.heading, RUN_TURN_RATE * main_clock.frame_time);
    a.flags[0] |= AF0_GRAVITY;
    const f32 dx = hero[0] - a.pos[0], dy = hero[1] - a.pos[1];
    if (dx * dx + dy * dy > RUN_UNTIL_SQ) start_anim(a, idle, false);
    return;
  }
  if (run && a.anim != run && vec_distance_sq(hero_damp.pos, vec3_of(a.pos)) < RUN_FROM_SQ) {
    start_anim(a, run, true);
    SndPlaySingle(level_samples.runner, 0);
  }
}

}  // namespace

void special_drop_behaviour(Alien* alien) {
  if (!alien) return;
  Alien& a = *alien;
  if ((a.flags[0] & AF0_GRAVITY) && !(a.flags[2] & AF2_DROP_LANDED)) {
    if (!(a.motion_flags & MFLAG_ON_FLOOR)) {
      if (a.vel[2] < CHUTE_FALL_SPEED) {
        a.vel[2] = CHUTE_FALL_SPEED;
        open_chute(a);
      }
    } else {
      a.flags[2] |= AF2_DROP_LANDED;
      a.height_offset = LANDED_LIFT;
      a.pos[2] += LANDED_LIFT;
    }
    return;
  }
  fold_chute(a);
  if (type_is(a, "SW_H150"))
    runner(a);
  else if (!type_is(a, "SW_SEAL") && !type_is(a, "SW_SBONE"))
    a.heading = wrap_360(a.heading + PICKUP_SPIN * main_clock.frame_time);
}

void dropper_behaviour(Alien* alien) {
  if (!alien) return;
  Alien& a = *alien;
  DropperBehaviour& d = a.behaviour.dropper;
  const bool on_floor = a.motion_flags & MFLAG_ON_FLOOR;
  // Until it has struck something it hurts what it touches and drifts on
  // toward its point; from then on it falls straight to the floor.
  if (!(a.flags[0] & AF0_INERT)) {
    const bool hit_aliens = alien_area_hit(a, AREA_HIT_ALIENS, DROPPER_ALIEN_DAMAGE, 0) != 0;
    const bool hit_hero = alien_area_hit(a, AREA_HIT_HERO, DROPPER_HERO_DAMAGE, 0) != 0;
    if (hit_aliens || hit_hero) a.flags[0] |= AF0_INERT;
    if (!on_floor && d.special_stage) {
      const f32 most = DROPPER_DRIFT * main_clock.frame_time;
      for (int k = 0; k < 2; ++k) a.pos[k] += std::clamp(d.special_stage[k] - a.pos[k], -most, most);
    }
  }
  if (!on_floor) return;
  a.flags[0] |= AF0_INERT;
  d.behaviour_timer -= main_clock.frame_time;
  if (d.behaviour_timer < 0.0f) alien_kill_facing_hero(&a);
}
