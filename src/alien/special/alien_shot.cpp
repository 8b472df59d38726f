// The shot that a flying piece fires at the hero when its life ends: a
// bullet alien made as a script's FireBullet makes one, aimed at the
// hero's aim point, with the firing sound. What the shot does is the
// level's: its type's init script (table 3 under "arena$type") gives it
// its speed and flight time, and its main script (table 1 under the same
// key) what it does when it touches the hero.
#include "alien/special/alien_shot.h"

#include <bit>
#include <cmath>
#include <cstdio>

#include "alien/alien.h"
#include "alien/actors/alien_create.h"
#include "alien/script/alien_lookup.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "alien/script/command_file.h"
#include "level/traverse/arena.h"
#include "level/hero/hero.h"
#include "level/level_samples.h"
#include "platform/sound.h"
#include "shell/vec_maths.h"

namespace {

constexpr const char* SHOT_TYPE = "BOLT";
constexpr f32 HERO_AIM_HEIGHT = 5.0f;  // the hero's aim point above his feet
// Used when the type's init script gives no flight: the creation defaults'
// top speed and a flight time that reaches well past the hero.
constexpr f32 SHOT_FLY_TIME = 3.0f;
constexpr u32 SOUND_AT_POINT = 0x1000E;  // a copy of the point, positioned
constexpr i32 SOUND_VOLUME = 32767;
constexpr f32 SOUND_REACH = 50.0f;
constexpr int KEY_SIZE = 64;

}  // namespace

void shot_fire_at_hero(f32 height, const f32 pos[3]) {
  Arena* arena = hero_damp.current_arena;
  if (!arena || !pos) return;
  const i32 t = enemy_type_find(SHOT_TYPE);
  if (t < 0) return;
  Alien* b = alien_alloc(arena);
  if (!b) return;
  b->type = alien_type_clone(enemy_table.entries[size_t(t)]);
  if (!b->type) b->type = &enemy_table.entries[0];
  b->type_index = u16(t);
  // From the middle of the piece, not its foot.
  const f32 start[3] = {pos[0], pos[1], pos[2] + height * 0.5f};
  for (int k = 0; k < 3; ++k) b->start_pos[k] = b->pos[k] = b->prev_pos[k] = start[k];
  b->arena = arena;
  alien_create(*b);
  if (!b->alive) return;
  b->motion_mode = MMODE_SHOT;
  b->flags[0] |= AF0_INERT;
  b->flags[1] |= AF1_BULLET;
  b->flags[2] |= AF2_CHANGES_ARENA;
  if (b->speed == 0.0f) b->speed = b->top_speed;
  if (b->behaviour.flight.fly_time <= 0.0f) b->behaviour.flight.fly_time = SHOT_FLY_TIME;
  // Aimed straight at the hero.
  const f32 dx = hero_damp.pos.x - start[0], dy = hero_damp.pos.y - start[1];
  const f32 dz = hero_damp.pos.z + HERO_AIM_HEIGHT - start[2];
  b->heading = heading_of(dy, dx);
  b->pitch = heading_of(dz, std::sqrt(dx * dx + dy * dy));
  char key[KEY_SIZE];
  std::snprintf(key, sizeof key, "%s$%s", arena->name, enemy_table.entries[size_t(t)].name);
  b->resume = cmi_find_code(cmi_main_scripts(), key);
  SndPlayAt(nullptr, level_samples.grunt_fire, SOUND_AT_POINT, start, nullptr, nullptr, SOUND_VOLUME, 1.0f,
            std::bit_cast<i32>(SOUND_REACH));
}
