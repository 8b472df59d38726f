// The hero's gun against the aliens: while it fires, the alien (or the part
// of an alien) nearest ahead within the gun's cone and in clear sight takes
// the frame's damage; with no target the shot hits the arena's walls.
#include <cmath>

#include "alien/alien.h"
#include "alien/actors/alien_death.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/arena.h"
#include "level/traverse/arena_switch.h"
#include "level/traverse/collision.h"
#include "level/hero/hero.h"
#include "level/hero/inventory.h"
#include "level/traverse/traverse.h"
#include "platform/force_feedback.h"
#include "render/face_groups.h"
#include "shell/run/frame_clock.h"
#include "shell/screens/stats_screens.h"
#include "shell/vec_maths.h"

namespace {

constexpr f32 AIM_HEIGHT = 5.0f;
constexpr f32 AIM_REACH = 150.0f;
constexpr f32 AIM_SLACK = 140.0f;
constexpr f32 AIM_MIN_SIZE = 10.0f;
constexpr f32 AIM_CONE = 90.0f;
constexpr i32 POWER_UP_FACTOR = 6;
constexpr int POWER_UP_ITEM = 6;  // the gatling
constexpr i32 UNDRAINED_HEALTH = 65000;
constexpr u16 TARGET_BAR_MAX = 900;
constexpr f32 KILL_PUSH = 20.0f;
// A target the gun leaves alive gives way along the aim by this much for
// each point of health the hit takes: a second of fire moves it a unit.
constexpr f32 PUSH_PER_POINT = 1.0f / 30.0f;
constexpr i32 HIT_FEEDBACK = 30;
constexpr u32 RIDE_LETS_GUN_FIRE = 0x02;  // first-byte flag of a ridden control alien
constexpr u32 WALL_HIT = 2;
constexpr int WEAK_PARTS = 8;

struct Target {
  Alien* alien = nullptr;
  i32 part = -1;
  f32 point[3] = {};
  f32 score = -1.0f;
};

f32 distance(const f32 a[3], const f32 b[3]) {
  const f64 dx = f64(a[0]) - b[0], dy = f64(a[1]) - b[1], dz = f64(a[2]) - b[2];
  return f32(std::sqrt(dx * dx + dy * dy + dz * dz));
}

bool clear_in(const Arena* arena, const f32 from[3], const f32 to[3]) {
  f32 hit[3];
  return !arena || !arena->block.vertices || !ray_query(from, to, arena->block, hit);
}

}  // namespace

f32 aim_test(const f32 aim[3], const f32 box[6], const f32 point[3], f32 best) {
  const f32 size = std::max(distance(box, box + 3), AIM_MIN_SIZE);
  const f32 d = distance(aim, point);
  if (d > size + AIM_SLACK) return -1.0f;
  f32 bearing = heading_of(point[1] - aim[1], point[0] - aim[0]) - hero_damp.heading;
  bearing = std::fmod(bearing, 360.0f);
  if (bearing < 0.0f) bearing += 360.0f;
  const f32 w = AIM_CONE * (size - 2.0f) / (size - 2.0f + d);
  if (bearing > w && bearing < 360.0f - w) return -1.0f;
  const f32 dx = point[0] - aim[0], dy = point[1] - aim[1], dz = point[2] - hero_damp.pos.z;
  const f32 score = dx * dx + dy * dy + 4.0f * dz * dz;
  if (best >= 0.0f && score >= best) return -1.0f;
  if (!clear_in(hero_damp.current_arena, aim, point)) return -1.0f;
  Arena* nb = hero_damp.neighbour_arena;
  if (nb && !arena_stream.overlay_pending && !clear_in(nb, aim, point)) return -1.0f;
  return score;
}

namespace {

void consider(Target& t, Alien& a, i32 part, const f32 box[6], const f32 aim[3]) {
  f32 point[3];
  for (int k = 0; k < 3; ++k) point[k] = (box[k] + box[3 + k]) * 0.5f;
  const f32 score = aim_test(aim, box, point, t.score);
  if (score < 0.0f) return;
  t = Target{&a, part, {point[0], point[1], point[2]}, score};
}

void search(Target& t, Arena* arena, const f32 aim[3]) {
  for (Alien* a = arena ? arena->alien_chain : nullptr; a; a = a->next) {
    if (!a->alive || a->health <= 0 || a == hero_damp.control_alien) continue;
    const AlienType* type = a->type;
    if ((a->flags[1] & AF1_WEAK_POINTS) && type && type->parts) {
      for (i32 i = 0; i < type->part_count && i < 32; ++i) {
        if ((a->part_blown >> i) & 1) continue;
        const ModelPart& p = type->parts[i];
        const f32 box[6] = {p.bounds_min[0], p.bounds_min[1], p.bounds_min[2],
                            p.bounds_max[0], p.bounds_max[1], p.bounds_max[2]};
        consider(t, *a, i, box, aim);
      }
    } else {
      const f32 box[6] = {a->bounds_min[0], a->bounds_min[1], a->bounds_min[2],
                          a->bounds_max[0], a->bounds_max[1], a->bounds_max[2]};
      consider(t, *a, -1, box, aim);
    }
  }
}

// No target: the shot meets the walls ahead.
void shoot_walls(const f32 aim[3], i32 damage) {
  f32 s, c;
  sin_cos(hero_damp.heading, s, c);
  const f32 end[3] = {aim[0] + c * AIM_REACH, aim[1] + s * AIM_REACH, aim[2]};
  f32 hit[3];
  Arena* arena = hero_damp.current_arena;
  if (!arena || !arena->block.vertices) return;
  const BspNode* node = ray_query(aim, end, arena->block, hit);
  Arena* nb = hero_damp.neighbour_arena;
  if (!node && nb && nb->block.vertices && !arena_stream.overlay_pending) {
    arena = nb;
    node = ray_query(aim, end, arena->block, hit);
  }
  const Face* face = node ? ray_hit_face() : nullptr;
  if (!face) return;
  const u32 result = model_group_hit(*arena, *face, WALL_HIT, damage, hit, aim);
  impact_effect(&arena->chunks, hit, "", 1, result ? 2 : 1);
}

// The living target gives way, level, along the line from the aim to the
// point hit, so it keeps its bearing from the hero and only goes farther.
// The push is a velocity of this frame only: the target's own step moves it
// through its arena, and it does not drift on once the fire stops.
void push_along_aim(Alien& a, const f32 aim[3], const f32 point[3], i32 drained) {
  const f32 dx = point[0] - aim[0], dy = point[1] - aim[1];
  const f32 d = std::sqrt(dx * dx + dy * dy);
  if (drained <= 0 || !(d > 0.0f) || !(main_clock.frame_time > 0.0f)) return;
  const f32 speed = PUSH_PER_POINT * f32(drained) / main_clock.frame_time;
  a.anim_motion[0] += speed * dx / d;
  a.anim_motion[1] += speed * dy / d;
}

void hit_target(const Target& t, const f32 aim[3], i32 damage) {
  Alien& a = *t.alien;
  if (t.part >= 0 && t.part < WEAK_PARTS) {
    i16& hp = a.behaviour.weak.part_hp[t.part];
    hp = i16(hp - damage);
    if (hp <= 0) a.part_blown |= 1u << t.part;
  }
  if (a.full_health <= TARGET_BAR_MAX) {
    hero_damp.target_time = 1.0f;
    hero_damp.target_alien = &a;
  }
  // What the hit takes: nothing from a target the gun does not drain, which
  // is not pushed either.
  const i32 drained = a.health < UNDRAINED_HEALTH ? damage : 0;
  a.health -= drained;
  const Vec3 from{aim[0], aim[1], aim[2]};
  FfPushFrom(HIT_FEEDBACK, &from);
  if (a.health > 0) {
    push_along_aim(a, aim, t.point, drained);
    impact_effect(a.arena ? &a.arena->chunks : nullptr, t.point, "", 1, 0);
    return;
  }
  if (a.type) stats_count_kill(a.type->name);
  if (hero_play.gatling_ammo > 0) {
    const f32 d = std::max(distance(aim, t.point), 1e-3f);
    for (int k = 0; k < 3; ++k) a.vel[k] += KILL_PUSH * (t.point[k] - aim[k]) / d;
  }
  alien_kill(&a, t.point, hero_damp.heading + 180.0f);
}

}  // namespace

void aliens_hero_pass() {
  if (!hero_damp.gun_on) return;
  if (hero_damp.control_alien && !(hero_damp.control_alien->flags[0] & RIDE_LETS_GUN_FIRE)) return;
  const f32 aim[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z + AIM_HEIGHT};
  i32 damage = main_clock.steps;
  // The gatling's rounds are the gun's power-up: while any are left, a frame
  // of fire spends the frame's steps of them and does six times the damage;
  // the last spent, the gatling item is used up and the gun's loop sound goes
  // back to the plain gun's.
  if (hero_play.gatling_ammo > 0) {
    hero_play.gatling_ammo -= main_clock.steps;
    damage *= POWER_UP_FACTOR;
    if (hero_play.gatling_ammo <= 0) {
      inventory_use_up(POWER_UP_ITEM);
      hero_play.gatling_ammo = 0;
      hero_loop_sound(1);
    }
  }
  // The gun's figures: its damage over the frames it fires, and the part of
  // it that struck an alien.
  hero_damp.shots += damage;
  Target t;
  search(t, hero_damp.current_arena, aim);
  if (hero_damp.neighbour_visible) search(t, hero_damp.neighbour_arena, aim);
  if (t.alien) {
    hero_damp.hits += damage;
    hit_target(t, aim, damage);
  } else {
    shoot_walls(aim, damage);
  }
}
