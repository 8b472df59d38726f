// Chunks made from aliens: fragments of destroyed aliens and the slime
// sprites that sit on an alien and spray drops.
#include <algorithm>
#include <cmath>

#include "alien/alien.h"
#include "alien/actors/alien_type.h"
#include "level/effects/chunk.h"
#include "shell/run/frame_clock.h"
#include "shell/random.h"

namespace {

constexpr i32 PRIORITY_SLIME = 50;
constexpr i32 BURST_TICKS = 30;
constexpr i32 EMISSION_FULL = 32767;
constexpr f32 DROP_REACH = 0.1f;  // drops move this share of the way to the second point a tick
constexpr f32 DROP_SIZE = 4.0f;
constexpr f32 DEBRIS_LIFT = 2.0f;

f32 r() { return f32(game_rand() - 16384); }

// An index outside the table is moved to the nearest valid reference point, so a bad one still
// yields a readable position.
const f32* ref_point(const Alien& a, i32 k) { return a.ref_world[std::clamp(k, 0, ALIEN_REF_POINTS - 1)]; }

}  // namespace

void chunk_init_alien_debris(Chunk& c, Alien* alien, ModelPart* part, DrawMaterialTable materials) {
  Matrix34 m{};
  if (alien) std::copy(std::begin(alien->matrix), std::end(alien->matrix), m.m);
  m.m[11] += DEBRIS_LIFT;
  chunk_init_model_debris(c, part, materials, m);
  if (alien)
    for (int i = 0; i < 3; ++i) c.velocity[i] += alien->vel[i];
  // Debris that splashes always trails.
  if ((c.flags & CHUNK_SPLASH) && c.move != chunk_move_trail) {
    c.move = chunk_move_trail;
    c.trail_interval = c.trail_countdown = (game_rand() & 1) + 1;
  }
}

Chunk* chunk_spawn_sl(Alien* alien, i32 ref_a, i32 ref_b, Arena* arena) {
  const ChunkSprite& s = chunk_state.sprites.sl_big;
  Chunk* c = alien && arena ? chunk_alloc(&arena->chunks, PRIORITY_SLIME) : nullptr;
  if (!c) return nullptr;
  c->sprite.picture = s;
  c->sprite.size = 10.0f;
  c->sprite.frame_rate = 0.5f;
  c->sprite.alien = alien;
  c->sprite.ref_a = ref_a;
  c->sprite.ref_b = ref_b;
  c->sprite.emission = EMISSION_FULL;
  // At half a frame per tick this spans one pass of the animation: with 8 frames, life 15 draws
  // frame 0 and life 1 draws frame 7.
  c->life = 2 * s.frame_count - 1;
  c->move = chunk_move_sl;
  c->draw = chunk_draw_sprite;
  for (int i = 0; i < 3; ++i) c->box[i] = -0.5f, c->box[i + 3] = 0.5f;
  const f32* a = ref_point(*alien, ref_a);
  c->matrix = Matrix34{{1, 0, 0, a[0], 0, 1, 0, a[1], 0, 0, 1, a[2]}};
  return c;
}

// Running out of life only restarts the animation; the chunk reports itself finished only when it
// has no alien.
i32 chunk_move_sl(Chunk& c) {
  ChunkSpriteKind& s = c.sprite;
  // Without its Alien it has nothing to sit on.
  if (!s.alien) return 1;
  const f32* a = ref_point(*s.alien, s.ref_a);
  chunk_set_position(c, a);
  const i32 n = main_clock.steps;
  c.life -= n;
  if (c.life < 1) {
    c.life = 2 * s.picture.frame_count - 1;
    // Each cycle takes 128 to 255 off, so from 32767 emission reaches 0 after 129 to 256 cycles.
    s.emission = std::max(0, s.emission - ((game_rand() & 127) + 128));
  }
  // The chance of a new burst shrinks with emission. The drift is drawn once and kept for the
  // whole burst.
  if (s.timer <= 0 && game_rand() < s.emission) {
    s.timer = BURST_TICKS;
    for (f32& d : s.drift) d = r() / 65536.0f;
  }
  if (s.timer > 0) {
    // The timer falls by ticks but one drop is spawned per call: at 2 steps a call, a burst of 30
    // makes 15 drops.
    s.timer -= n;
    const f32* b = ref_point(*s.alien, s.ref_b);
    const f32 v[3] = {(b[0] - a[0]) * DROP_REACH + s.drift[0], (b[1] - a[1]) * DROP_REACH + s.drift[1],
                      (b[2] - a[2]) * DROP_REACH + s.drift[2]};
    chunk_spawn_sl_small(a, v, DROP_SIZE, c.owner);
  }
  return 0;
}
