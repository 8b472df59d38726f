// The ways the hero loses health (ordinary hits, hits placed by a script,
// unprotected damage), with the red flash and the knock-down accumulation
// that go with them, and the choice of the gun's looping sound.
#include <algorithm>

#include "alien/alien.h"
#include "alien/actors/alien_death.h"
#include "level/hero/hero.h"
#include "level/level_samples.h"
#include "platform/force_feedback.h"
#include "platform/sound.h"
#include "shell/files/config_record.h"
#include "shell/shell_state.h"

namespace {

constexpr i32 FLASH_PER_POINT = 25;
constexpr i32 FLASH_MIN = 75;
constexpr i32 FLASH_MAX = 180;

enum class HitKind { Direction, Angle, Raw };

bool hero_can_be_hurt() { return hero_play.health > 0 || shell.nodie; }

// A hit right after a knock-down, while falling over or dying only clears
// the knock-down accumulator.
bool hero_protected() {
  const HeroDamp& d = hero_damp;
  return d.safe_time > 0.0f || d.state == DAMP_CRASH || d.state == DAMP_KNOCKED || d.state == DAMP_DYING ||
         d.death_timer == 1;
}

// Skill 0 takes two thirds (at least a point for a real hit), Skill 2 twice.
i32 skill_scaled(i32 amount) {
  switch (config.Skill) {
    case 0: return amount > 0 ? std::max(amount * 2 / 3, 1) : amount;
    case 2: return amount * 2;
    default: return amount;
  }
}

// The ridden XD or strike craft takes the hit instead of the hero; an
// indestructible alien loses nothing. True when it took it.
bool ride_takes_hit(i32 amount) {
  Alien* ride = hero_damp.control_alien;
  if (!ride || !(hero_damp.control_mode & CONTROL_DAMAGE_TO_RIDE)) return false;
  if (ride->health < ALIEN_INDESTRUCTIBLE) {
    ride->health -= amount;
    if (ride->health <= 0) alien_kill_facing_hero(ride);
  }
  return true;
}

void damage(i32 amount, HitKind kind, const f32* direction, f32 angle) {
  HeroDamp& d = hero_damp;
  if (!hero_can_be_hurt()) return;
  if (kind != HitKind::Raw && hero_protected()) {
    d.knock = 0.0f;
    return;
  }
  amount = skill_scaled(amount);
  if (amount > 0) d.flash_red = std::clamp(d.flash_red + FLASH_PER_POINT * amount, FLASH_MIN, FLASH_MAX);
  if (kind != HitKind::Raw && ride_takes_hit(amount)) return;
  if (kind == HitKind::Angle) FfSetPush(amount, angle);
  else if (direction) {
    const Vec3 from{direction[0], direction[1], direction[2]};
    FfPushFrom(amount, &from);
  } else {
    FfPushFrom(amount, nullptr);
  }
  hero_play.health = std::max(hero_play.health - amount, 0);
  d.knock += f32(amount);
}

}  // namespace

void hero_damage(i32 amount, const f32* direction) { damage(amount, HitKind::Direction, direction, 0.0f); }

void hero_damage_script(i32 amount, f32 angle) { damage(amount, HitKind::Angle, nullptr, angle); }

void hero_damage_raw(i32 amount, const f32* direction) { damage(amount, HitKind::Raw, direction, 0.0f); }

void hero_loop_sound(i32 mode) {
  if (mode == 0) {
    FfSetLoopKind(0);
    SndStopSample(level_samples.multi_fire);
    SndStopSample(level_samples.gatt_fire);
    return;
  }
  if (hero_play.gatling_ammo > 0) {
    FfSetLoopKind(2);
    SndStopSample(level_samples.multi_fire);
    SndPlaySingle(level_samples.gatt_fire, 0);
  } else {
    FfSetLoopKind(1);
    SndStopSample(level_samples.gatt_fire);
    SndPlaySingle(level_samples.multi_fire, 0);
  }
}
