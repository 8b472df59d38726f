// Firing the special weapons and the per-frame step of a shot: its flight,
// what it meets (aliens, walls, the ground) and how it ends.
#include "level/events/airstrike.h"
#include "level/hero/bullet.h"

#include <cmath>
#include <cstring>

#include "alien/alien.h"
#include "alien/actors/alien_create.h"
#include "alien/actors/alien_death.h"
#include "alien/script/alien_lookup.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_type.h"
#include "alien/script/command_file.h"
#include "level/traverse/arena.h"
#include "level/effects/blast.h"
#include "level/traverse/camera.h"
#include "level/traverse/collision.h"
#include "level/hero/hero.h"
#include "level/effects/impact_effect.h"
#include "level/level_samples.h"
#include "platform/force_feedback.h"
#include "platform/sound.h"
#include "render/model.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/shell_state.h"
#include "shell/screens/stats_screens.h"

std::array<Bullet, BULLET_COUNT> bullets{};
Bullet* current_bullet = nullptr;

namespace {

constexpr i32 HOMING_LIFE = 240;
constexpr i32 LOBBED_LIFE = 450;
constexpr i32 STRAIGHT_LIFE = 75;
constexpr f32 STRAIGHT_SPEED = 1100.0f;
constexpr f32 HOMING_SPEED = 400.0f;
constexpr f32 LOBBED_SPEED = 150.0f;
constexpr i32 BLAST_DAMAGE = 150;
constexpr f32 GRENADE_RADIUS = 25.0f;
constexpr f32 LOBBED_RADIUS = 50.0f;
constexpr i32 DIRECT_DAMAGE = 8;
constexpr i32 OVER_LINGER = 30;
constexpr i32 HIT_LINGER = 45;
constexpr f32 AIM_REACH = 10000.0f;
constexpr f32 SPIN_RATE = 720.0f;
constexpr i32 STRIKE_LAST_LEVEL = 4;  // from this level on the air strike works once

// The level frame each entry last stepped: the aliens of the current arena and of
// the shown neighbour are updated in two passes, each of which offers the
// shots a step; a shot moves once a frame.
std::array<u32, BULLET_COUNT> stepped_frame{};
std::array<bool, BULLET_COUNT> stepped_once{};

f32 frame_t() { return main_clock.frame_time; }

bool is_grenade(i32 kind) { return kind == WEAPON_GRENADE || kind == WEAPON_HOMING_GRENADE || kind == WEAPON_LOBBED; }

// The cool-down after a shot; the burst's refill is the level frame's.
void burst_spend() {
  HeroPlay& p = hero_play;
  if (p.burst_left > 0) --p.burst_left;
  p.weapon_cooldown += 1.0f;
  if (p.burst_left == 0) p.weapon_cooldown = 3.0f;
}

AlienType* kind_type(i32 kind) {
  static const char* const NAMES[] = {nullptr, "SW_HOME", "SW_SGREN", "SW_HGREN", "SW_LGREN"};
  if (kind >= 1 && kind <= 4) {
    const i32 index = enemy_type_find(NAMES[kind]);
    if (index >= 0 && index < ENEMY_TABLE_SIZE) return &enemy_table.entries[size_t(index)];
  }
  return &enemy_table.entries[1];
}

// True when the part's name (which may fill its field) contains "HEAD".
bool name_has_head(const ModelPart& part) {
  const size_t n = strnlen(part.name, sizeof part.name);
  for (size_t i = 0; i + 4 <= n; ++i)
    if (std::memcmp(part.name + i, "HEAD", 4) == 0) return true;
  return false;
}

void box_of(const f32 lo[3], const f32 hi[3], f32 box[6]) {
  for (int k = 0; k < 3; ++k) box[k] = lo[k], box[3 + k] = hi[k];
}

// For a homing shot: the target's head, else the weak point nearest the shot
// along the aim, else (none) its body.
void choose_target_part(Bullet& b, Alien& target) {
  b.target_part = nullptr;
  b.part_index = 0;
  AlienType* type = target.type;
  if (!type || !type->parts) return;
  for (i32 i = 0; i < type->part_count; ++i)
    if (name_has_head(type->parts[i])) {
      b.target_part = &type->parts[i];
      b.part_index = i;
      return;
    }
  if (!(target.flags[1] & AF1_WEAK_POINTS)) return;
  const f32* fwd = camera_block.forward;
  // Weak points met by the line from the shot on into the view.
  const f32 far[3] = {b.pos[0] + AIM_REACH * fwd[0], b.pos[1] + AIM_REACH * fwd[1], b.pos[2] + AIM_REACH * fwd[2]};
  f32 best = 0.0f;
  for (i32 i = 0; i < type->part_count; ++i) {
    ModelPart& part = type->parts[i];
    if (!part_is_weak_point(target, part)) continue;
    f32 box[6], hit[3];
    box_of(part.bounds_min, part.bounds_max, box);
    if (!segment_box_hit(b.pos, far, box, hit, nullptr)) continue;
    const f32 d[3] = {hit[0] - b.pos[0], hit[1] - b.pos[1], hit[2] - b.pos[2]};
    const f32 dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!b.target_part || dist < best) b.target_part = &part, b.part_index = i, best = dist;
  }
}

void fire_air_strike() {
  HeroPlay& p = hero_play;
  if (!hero_damp.strike_aim_found || p.strike_used) {
    SndPlaySingle(level_samples.raspberry, 1);
    return;
  }
  if (shell.level_number >= STRIKE_LAST_LEVEL) p.strike_used = 1;
  burst_spend();
  --p.ammo[WEAPON_STRIKE - 1];
  airstrike_launch();
}

void end_over(Bullet& b) {
  b.state = BULLET_OVER;
  b.life = 0;
  b.linger = OVER_LINGER;
  b.static_frame = 0;
}

// What the move from `from` to the shot's position struck.
struct Struck {
  Alien* alien = nullptr;
  i32 part = -1, face = -1;
};

// A model the move meets ends it where it was met: the shot stands on the
// alien's face (where its mark is painted and its sparks fly), and only a
// nearer alien, or a wall before it, can take the hit from it.
void scan_aliens(Arena* arena, const f32 from[3], f32 to[3], Struck& s) {
  if (!arena) return;
  for (Alien* a = arena->alien_chain; a; a = a->next) {
    if (!a->alive || a->health == 0 || (a->flags[0] & (AF0_NOT_TARGET | AF0_INERT))) continue;
    f32 box[6];
    box_of(a->bounds_min, a->bounds_max, box);
    if (!segment_bounds_overlap(from, to, box)) continue;
    i32 part, face;
    segment_model_hit(from, to, *a, part, face);
    if (part >= 0) s.alien = a, s.part = part, s.face = face;
  }
}

void wall_impact(Bullet& b, Arena& arena, const Face& face, const f32 hit[3], const f32 from[3]) {
  const u32 result = model_group_hit(arena, face, u32(b.kind), 0, hit, from);
  impact_effect(&arena, hit, nullptr, 1, (result & GROUP_HIT_HANDLED) ? 2 : 1);
}

// The lobbed grenade against the ground and the walls: it bounces.
void lobbed_contact(Bullet& b, const f32 from[3]) {
  const f32 extents[3] = {0, 0, 0};
  Arena* arena = hero_damp.current_arena;
  f32 end[3];
  const BspNode* node = nullptr;
  const Face* face = arena ? collide_sweep(from, b.pos, extents, end, 0, arena->block, 0.0f, &node, nullptr) : nullptr;
  if (!face && (arena = neighbour_for_queries()))
    face = collide_sweep(from, b.pos, extents, end, 0, arena->block, 0.0f, &node, nullptr);
  if (!face || !node) return;
  current_bullet = &b;
  const u32 result = model_group_hit(*arena, *face, u32(b.kind), 0, end, from);
  current_bullet = nullptr;
  const bool soft = result & GROUP_HIT_SOFTENED;
  const f32 across = soft ? 1.05f : 1.75f, up = soft ? 1.25f : 1.75f;
  const f32 n[3] = {node->a, node->b, node->c};
  f32 s, c;
  sin_cos(b.heading, s, c);
  f32 v[3] = {b.speed * c, b.speed * s, b.vz};
  const f32 d = v[0] * n[0] + v[1] * n[1] + v[2] * n[2];
  v[0] -= across * d * n[0];
  v[1] -= across * d * n[1];
  b.vz -= up * d * n[2];
  std::memcpy(b.pos, end, sizeof end);
  if (b.vz > 0.0f && b.vz < 4.0f) b.vz = 0.0f;
  b.speed = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  if (b.speed > 0.0f) b.heading = heading_of(v[1], v[0]);
  // Nearly at rest: the fuse is cut short.
  if (b.life > 15 && b.speed < 0.5f && b.vz < 1.0f) b.life = 15;
}

// A shot that flies in straight lines against the walls. True when the
// wall ended its frame.
bool wall_contact(Bullet& b, const f32 from[3]) {
  Arena* arena = hero_damp.current_arena;
  f32 hit[3];
  const BspNode* node = arena ? ray_query(from, b.pos, arena->block, hit) : nullptr;
  if (!node && (arena = neighbour_for_queries())) node = ray_query(from, b.pos, arena->block, hit);
  if (!node) return false;
  const Face* face = ray_hit_face();
  // One unit off the wall, on the side the shot came from.
  const f32 side = node_distance(*node, from) >= 0.0f ? 1.0f : -1.0f;
  const f32 off[3] = {hit[0] + side * node->a, hit[1] + side * node->b, hit[2] + side * node->c};
  if (b.kind == WEAPON_GRENADE || b.kind == WEAPON_HOMING_GRENADE) {
    if (face) wall_impact(b, *arena, *face, hit, from);
    std::memcpy(b.pos, off, sizeof off);
    bullet_explode(b, BLAST_DAMAGE, GRENADE_RADIUS, nullptr);
    return true;
  }
  end_over(b);
  if (face) wall_impact(b, *arena, *face, hit, from);
  return true;
}

void grenade_strikes(Bullet& b, const Struck& s) {
  Alien& a = *s.alien;
  bullet_explode(b, BLAST_DAMAGE, b.kind == WEAPON_LOBBED ? LOBBED_RADIUS : GRENADE_RADIUS, &a);
  ++hero_damp.sniper_hits;
  // The blast may have blown the alien up and freed its record.
  if (!a.alive) return;
  if (i8(a.hit_part) < 1) {
    a.hit_part = u8(s.part + 1);
    a.mark_part = u8(s.part + 1);
    a.state_byte = i8(b.kind);
  }
  std::memcpy(a.mark_point, b.pos, sizeof b.pos);
  a.mark_face = s.face;
  a.hit_heading = b.heading;
  a.hit_pitch = b.pitch;
}

void direct_hit(Bullet& b, const Struck& s) {
  Alien& a = *s.alien;
  a.hit_part = HIT_PART_WHOLE;
  a.state_byte = i8(b.kind);
  std::memcpy(a.mark_point, b.pos, sizeof b.pos);
  a.mark_part = u8(s.part + 1);
  a.mark_face = s.face;
  a.hit_heading = b.heading;
  a.hit_pitch = b.pitch;
  const Vec3 from{a.pos[0], a.pos[1], a.pos[2]};
  FfSetHitFrom(1, &from);
  if (a.health < ALIEN_INDESTRUCTIBLE) a.health -= DIRECT_DAMAGE;
  ++hero_damp.sniper_hits;
  if (a.health < 1) {
    stats_count_kill(a.type ? a.type->name : "");
    alien_kill_facing_hero(&a);
    b.state = BULLET_KILLED;
  } else {
    impact_effect(a.arena, a.mark_point, a.hit_sound, 3, a.hit_effect);
    b.state = BULLET_STRUCK;
    a.hit_part = u8(s.part + 1);
  }
  b.life = 30;
  b.linger = HIT_LINGER;
  b.static_frame = 0;
  b.cam_dist = 15.0f;
  bullet_eye_update(b);
}

}  // namespace

void bullets_clear() {
  for (Bullet& b : bullets) std::memset(static_cast<void*>(&b), 0, sizeof b);
  stepped_once.fill(false);
  current_bullet = nullptr;
}

void bullets_forget_target(const Alien* alien) {
  for (Bullet& b : bullets)
    if (b.target == alien) b.target = nullptr, b.target_part = nullptr;
}

void bullets_forget_target_part(const Alien* alien) {
  for (Bullet& b : bullets)
    if (b.target == alien) b.target_part = nullptr;
}

void bullet_fire() {
  HeroPlay& p = hero_play;
  const i32 kind = p.weapon_kind;
  if (kind == WEAPON_STRIKE) {
    fire_air_strike();
    return;
  }
  if (kind < WEAPON_PLAIN || kind > WEAPON_LOBBED) return;
  Bullet* free = nullptr;
  for (Bullet& b : bullets)
    if (b.state == BULLET_FREE) {
      free = &b;
      break;
    }
  if (!free) return;
  Bullet& b = *free;
  FfSetWeaponFired(kind + 1);
  hero_damp.shot_frames = 0;
  SndPlay(level_samples.sniper_shot);
  std::memset(static_cast<void*>(&b), 0, sizeof b);
  b.state = BULLET_FLYING;
  std::memcpy(b.pos, camera_block.position, sizeof b.pos);
  b.heading = hero_damp.heading;
  b.arena = hero_damp.current_arena;
  b.pitch = camera_block.pitch + hero_damp.look_pitch;
  b.cam_zoom = 2.0f;
  b.kind = kind;
  b.type = kind_type(kind);
  switch (kind) {
    case WEAPON_HOMING:
    case WEAPON_HOMING_GRENADE:
      b.behaviour = bullet_fly_homing;
      b.life = HOMING_LIFE;
      b.speed = HOMING_SPEED;
      break;
    case WEAPON_LOBBED: {
      b.behaviour = bullet_fly_lobbed;
      b.life = LOBBED_LIFE;
      f32 s, c;
      sin_cos(b.pitch, s, c);
      b.speed = LOBBED_SPEED * c;
      b.vz = -LOBBED_SPEED * s;
      break;
    }
    default:
      b.behaviour = bullet_fly_straight;
      b.life = STRAIGHT_LIFE;
      b.speed = STRAIGHT_SPEED;
      break;
  }
  if (kind >= WEAPON_HOMING) --p.ammo[kind - 1];
  burst_spend();
  if (hero_damp.aim_found && hero_damp.aim_alien) {
    b.target = hero_damp.aim_alien;
    if (kind == WEAPON_HOMING || kind == WEAPON_HOMING_GRENADE) choose_target_part(b, *b.target);
  }
  ++hero_damp.sniper_shots;
  const size_t index = size_t(&b - bullets.data());
  stepped_once[index] = false;
}

void bullet_update(Bullet& b) {
  const size_t index = size_t(&b - bullets.data());
  if (index < bullets.size()) {
    if (stepped_once[index] && stepped_frame[index] == hero_damp.frame_count) return;
    stepped_once[index] = true;
    stepped_frame[index] = hero_damp.frame_count;
  }
  const i32 step = main_clock.steps;
  if (b.state > BULLET_FLYING) {
    // The aftermath: the inset keeps showing the scene for a while.
    if (b.life > 0) {
      b.life -= step;
      if (b.kind == WEAPON_PLAIN || b.kind == WEAPON_HOMING) {
        b.cam_dist -= 5.0f * frame_t();
        bullet_eye_update(b);
      }
    }
    b.linger -= step;
    if (b.linger <= 0) b.state = BULLET_FREE;
    return;
  }
  if (b.state != BULLET_FLYING) return;

  const f32 from[3] = {b.pos[0], b.pos[1], b.pos[2]};
  (b.behaviour ? b.behaviour : bullet_fly_straight)(b);
  Struck struck;
  if (!(b.bullet_flags & BULLET_ON_PATH)) {
    scan_aliens(hero_damp.current_arena, from, b.pos, struck);
    if (hero_damp.neighbour_visible) scan_aliens(neighbour_for_queries(), from, b.pos, struck);
    if (b.kind == WEAPON_LOBBED) lobbed_contact(b, from);
    else if (wall_contact(b, from)) return;
  }

  b.life -= step;
  if (b.kind == WEAPON_LOBBED && b.life < 1) {
    bullet_explode(b, BLAST_DAMAGE, LOBBED_RADIUS, struck.alien);
    return;
  }
  if ((b.arena && b.pos[2] < b.arena->bounds[2]) || b.life < 1) end_over(b);
  if (!struck.alien) {
    if (b.kind != WEAPON_LOBBED) b.spin += SPIN_RATE * frame_t();
  } else if (is_grenade(b.kind)) {
    grenade_strikes(b, struck);
  } else {
    direct_hit(b, struck);
  }
}

void bullet_explode(Bullet& b, i32 damage, f32 radius, Alien* struck) {
  blast_damage(b.pos, damage, radius, 1, struck, BLAST_ALIENS | BLAST_SCENERY, SHOT_HIT_KIND);
  blast_damage(b.pos, to_int_trunc(f32(damage) * 0.5f), radius, 1, struck, BLAST_HERO, SHOT_HIT_KIND);
  explosion_spawn(b.arena, b.pos, 2.0f);
  b.state = BULLET_EXPLODED;
  b.life = b.linger = 30;
  b.static_frame = 0;
}

void bullet_switch_behaviour(const u8* path) {
  Bullet* b = current_bullet;
  if (!b || b->kind != WEAPON_LOBBED || (b->bullet_flags & BULLET_ON_PATH)) return;
  // Kept as its offset in the command file, which is how a save holds it.
  const u8* image = command_file.image;
  if (!image || !path || path <= image || path >= image + command_file.size) return;
  b->behaviour = bullet_follow_path;
  b->part_index = i32(path - image);
  b->speed = 0.0f;
  b->bullet_flags |= BULLET_ON_PATH;
}

void bullet_restore_types(Bullet& b) {
  b.type = b.state != BULLET_FREE ? kind_type(b.kind) : nullptr;
}
