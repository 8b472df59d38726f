/*
 * Ends an Alien's life in one of two ways: a death script takes over the living record, or the
 * Alien is blown up and its record freed. The blow-up first releases what the Alien holds, then
 * plays the sound, raises the flash and throws debris while the record can still be read. Only
 * then is the record freed and a separate explosion Alien made in the same arena. Callers must not
 * use the Alien after alien_blow_up.
 */
#include "alien/actors/alien_death.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "alien/alien.h"
#include "alien/actors/alien_create.h"
#include "alien/alien_maths.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/effects/chunk.h"
#include "level/hero/hero.h"
#include "level/level_samples.h"
#include "platform/sound.h"
#include "shell/float_int.h"
#include "shell/files/name_compare.h"
#include "shell/random.h"
#include "shell/shell_state.h"

namespace {

constexpr u8 MOTION_ALERT = 15;
constexpr i32 ALERT_END_FRAMES = 10;
constexpr f32 FLASH_MAX = 150.0f;
constexpr i32 DEBRIS_PRIORITY = 30;
constexpr i32 SHARD_PRIORITY = 20;
constexpr int SHARDS = 16;
constexpr int SHOWER_MAX = 32;
constexpr u8 RETIRED_FRAMES = 255;

void start_death_script(Alien& a) {
  a.motion_mode = 0;
  a.health = 0;
  a.flags[0] |= AF0_INERT;
  a.wait = 0.0f;
  a.resume = a.death_script;
  a.wait_resume = a.death_script;
  // Clearing it means the script starts once: a second kill, or a second fall out of the world,
  // finds none and removes the Alien.
  a.death_script = nullptr;
}

void release_belongings(Alien& a) {
  // Each pointer is cleared once released, so nothing is given back twice when the record is freed
  // later.
  for (Chunk*& c : a.chunks)
    if (c) chunk_release(c), c = nullptr;
  if (a.sound) {
    SndStop(a.sound);
    a.sound = nullptr;
    a.loop_sound = nullptr;
  }
  // start_death_script sets the motion mode to 0, so an Alien that went through it does not start
  // this timer unless its script sets mode 15 again.
  if (a.motion_mode == MOTION_ALERT) hero_damp.alert_end_timer = ALERT_END_FRAMES;
}

// The white flash grows by 1000 over the distance from the hero, held to
// 0..150 (reckoned in floating point, so a kill at the hero's feet cannot
// overflow it).
void raise_flash(const f32 point[3]) {
  const f32 d = vec_distance(hero_damp.pos, vec3_of(point));
  // Written as a negated test so that a distance that is no number is turned away along with 0.
  if (!(d > 0.0f)) return;
  // Flashes add up: 20 already there and a kill 10 away give 20 + 100 = 120, and at a distance of
  // 5 the sum of 220 is held to 150.
  const f32 flash = std::clamp(f32(hero_damp.flash_blast) + 1000.0f / d, 0.0f, FLASH_MAX);
  hero_damp.flash_blast = to_int_trunc(flash);
}

// The type the debris is made of: the "D" variant, its model resolved from
// the overlay into a clone that waits on the retired list while the debris
// draws it.
AlienType* debris_type(const Alien& a) {
  AlienType* v = a.type ? a.type->variant : nullptr;
  // A null variant is returned as it is, which makes the caller throw shards; a variant that has
  // its parts, or is not marked as lacking a model, is used directly.
  if (!v || !v->no_model || v->parts) return v;
  AlienType* clone = alien_type_clone(*v);
  if (!clone) return nullptr;
  clone->countdown = RETIRED_FRAMES;
  // On the retired list the `variant` field serves as the link to the next type, so a retired
  // clone no longer names a variant of its own.
  clone->variant = enemy_table.retired_types;
  enemy_table.retired_types = clone;
  return clone;
}

// Parts are matched by name because the debris variant is another type, whose part numbers need
// not agree with the Alien's. Parts from the 33rd on have no hidden bit and count as shown.
bool hidden_on_alien(const Alien& a, const char* part_name) {
  if (!a.type || !a.type->parts) return false;
  for (i32 i = 0; i < a.type->part_count && i < 32; ++i)
    if (name_equal(a.type->parts[i].name, part_name)) return (a.part_hidden >> i) & 1;
  return false;
}

// A roll equal to `centre` gives 0 and one 16384 above it gives 1, so a lower centre shifts the
// result upward: 2048 in place of 16384 adds 0.875, which throws the shower up.
f32 unit_random(i32 centre) { return f32(game_rand() - centre) / 16384.0f; }

void debris(Alien& a, AlienType& v) {
  Arena* arena = a.arena;
  for (i32 i = 0; v.parts && i < v.part_count; ++i) {
    ModelPart& part = v.parts[i];
    if (hidden_on_alien(a, part.name)) continue;
    // Without a free chunk just this part is left out, and the loop goes on to the next.
    if (Chunk* c = chunk_alloc(&arena->chunks, DEBRIS_PRIORITY)) chunk_init_alien_debris(*c, &a, &part, {v.materials, v.material_count});
  }
  if (!shell.extra_effects) return;
  // Elements 3, 7 and 11 are the translation column of the 3 x 4 matrix.
  const f32 at[3] = {a.matrix[3], a.matrix[7], a.matrix[11]};
  for (int n = 0; n < SHOWER_MAX; ++n) {
    f32 velocity[3];
    velocity[0] = a.move_vel[0] + unit_random(16384);
    velocity[1] = a.move_vel[1] + unit_random(16384);
    velocity[2] = a.move_vel[2] + unit_random(2048);
    const f32 size = f32(game_rand()) * 0.00005f + 5.0f;
    if (!chunk_spawn_sl_small(at, velocity, size, arena)) break;
  }
}

void shards(Alien& a) {
  for (int n = 0; n < SHARDS; ++n)
    if (Chunk* c = chunk_alloc(&a.arena->chunks, SHARD_PRIORITY)) chunk_init_shard(*c, a.pos, 1.0f, 48, 16);
}

// The explosion of a blow-up: turned up toward the camera unless it is
// close, scaled to the height of what blew up (a height that cannot be
// measured counts as the explosion model's own).
void explosion(Arena* arena, const f32 point[3], f32 heading, f32 height) {
  const f32* eye = camera_block.position;
  const f32 across = std::sqrt((eye[0] - point[0]) * (eye[0] - point[0]) + (eye[1] - point[1]) * (eye[1] - point[1]));
  const f32 rise = eye[2] + 5.0f - point[2];
  const f32 pitch = across > 5.0f || std::fabs(rise) > 8.0f ? heading_of(rise, across) : 0.0f;
  const AlienType& type = enemy_table.entries[0];
  const f32 model = type.parts ? type.parts[0].bounds[5] - type.parts[0].bounds[2] : 0.0f;
  // An Alien 12 high with an explosion model 6 high gives 12 / 6 * 1.5 = 3. A zero, infinite or
  // undefined height falls back to 1.5.
  const f32 scale = height > 0.0f && model > 0.0f && std::isfinite(height) ? height / model * 1.5f : 1.5f;
  explosion_alien(arena, point, heading, pitch, scale);
}

}  // namespace

void alien_kill(Alien* alien, const f32 point[3], f32 heading) {
  if (!alien) return;
  if (alien->death_script)
    start_death_script(*alien);
  else
    alien_blow_up(alien, point, heading);
}

void alien_kill_facing_hero(Alien* alien) {
  if (!alien) return;
  const Alien& a = *alien;
  const f32 at[3] = {a.pos[0], a.pos[1], a.pos[2] + 3.0f};
  alien_kill(alien, at, heading_of(hero_damp.pos.y - a.pos[1], hero_damp.pos.x - a.pos[0]));
}

void alien_blow_up(Alien* alien, const f32 point[3], f32 heading) {
  // The `alive` test makes a second blow-up of the same Alien do nothing.
  if (!alien || !alien->alive) return;
  Alien& a = *alien;
  release_belongings(a);
  SndSample* sound = a.death_sound && *a.death_sound ? SndFind(a.death_sound) : level_samples.explode;
  SndPlayAt(nullptr, sound, 0x10006, point, nullptr, nullptr, 32767, 1.0f, std::bit_cast<i32>(200.0f));
  raise_flash(point);
  if (a.arena) {
    if (AlienType* v = debris_type(a))
      debris(a, *v);
    else
      shards(a);
  }
  // Height and arena are read before alien_free, since the explosion asks for a record straight
  // after and may be given this one.
  const f32 height = a.bounds_max[2] - a.bounds_min[2];
  Arena* arena = a.arena;
  const f32 at[3] = {point[0], point[1], point[2]};  // the point may lie in the record freed now
  alien_free(&a);
  explosion(arena, at, heading, height);
}

void alien_fall_out(Alien* alien) {
  if (!alien) return;
  Alien& a = *alien;
  if (!a.death_script) {
    alien_free(&a);
    return;
  }
  start_death_script(a);
  if (!a.arena) return;
  const f32 lowest = a.arena->bounds[2];
  // With a floor at 0, an Alien at -250 is lifted to -150, its fall stopped and its gravity flag
  // cleared; one at -100 is left where it is and keeps falling.
  if (a.pos[2] < lowest - 200.0f) {
    a.pos[2] = lowest - 150.0f;
    a.vel[2] = 0.0f;
    a.flags[0] &= u8(~AF0_GRAVITY);
  }
}
