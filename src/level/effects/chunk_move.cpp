// How chunks move: bouncing flight with gravity, trails and bubbles.
#include "alien/special/alien_shot.h"
#include "level/effects/chunk.h"
#include "level/effects/fan.h"
#include "shell/run/frame_clock.h"
#include "shell/random.h"

namespace {

constexpr f32 GRAVITY = 0.28444f * 0.25f;  // velocity z lost per unit of the time factor
// The bounce adds -1.4 times the speed along the normal, which leaves 0.4 of it reversed: -1
// becomes 0.4.
constexpr f32 RESTITUTION = -1.4f;
constexpr i32 HIT_LIFE = 20;  // life lost at every bounce
constexpr f32 FAN_SCALE = 30.0f;  // fans push per-second velocities
constexpr u32 CHUNK_FAN_MASK = 1;


// The rotation turned by the spin; the position stays.
void turn(Chunk& c) {
  Matrix33 r;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) r.m[row * 3 + col] = c.matrix.m[row * 4 + col];
  matrix_mul33(r, c.spin, r);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) c.matrix.m[row * 4 + col] = r.m[row * 3 + col];
}

}  // namespace

i32 chunk_move_bounce(Chunk& c) {
  const f32 t = main_clock.smoothed;
  turn(c);
  f32 p[3], target[3];
  chunk_position(c, p);
  for (int i = 0; i < 3; ++i) target[i] = p[i] + c.velocity[i] * t;
  // On a hit the chunk keeps its old position, so it cannot end up behind the face. chunk_collide
  // also notes a change of arena in c.pending, which chunks_update carries out after the move.
  if (const BspNode* n = chunk_collide(c, target)) {
    if (c.draw == chunk_draw_model && (c.flags & CHUNK_SPLASH)) chunk_spawn_splash(c);
    c.life -= HIT_LIFE;
    const f32 d = (c.velocity[0] * n->a + c.velocity[1] * n->b + c.velocity[2] * n->c) * RESTITUTION;
    c.velocity[0] += n->a * d;
    c.velocity[1] += n->b * d;
    c.velocity[2] += n->c * d;
  } else {
    chunk_set_position(c, target);
    c.velocity[2] -= t * GRAVITY;
  }
  c.life -= main_clock.steps;
  if (c.life < 1) {
    if (c.flags & CHUNK_SHOOTS) {
      // The position is read again because the chunk may have moved since p was filled.
      chunk_position(c, p);
      shot_fire_at_hero(c.box[5] - c.box[2], p);
    }
    return 1;
  }
  if (c.owner) {
    // The speed is scaled up for the fans, 0.5 to 15, and scaled back only if one acted.
    f32 pushed[3] = {c.velocity[0] * FAN_SCALE, c.velocity[1] * FAN_SCALE, c.velocity[2] * FAN_SCALE};
    chunk_position(c, p);
    if (fan_apply(c.owner, p, pushed, CHUNK_FAN_MASK))
      for (int i = 0; i < 3; ++i) c.velocity[i] = pushed[i] * (1.0f / FAN_SCALE);
  }
  return 0;
}

i32 chunk_move_trail(Chunk& c) {
  // A chunk that has just ended leaves no more trails.
  if (chunk_move_bounce(c)) return 1;
  c.trail_countdown -= main_clock.steps;
  if (c.trail_countdown <= 0) {
    // The countdown restarts in full, so one call makes at most one trail however many steps
    // passed.
    c.trail_countdown = c.trail_interval;
    f32 p[3];
    chunk_position(c, p);
    chunk_spawn_trail(p);
  }
  return 0;
}

i32 chunk_move_bubble(Chunk& c) {
  ChunkSpriteKind& s = c.sprite;
  // Read once at the start: the call that begins the pop still returns 0, and only a later one
  // ends the chunk.
  const bool popped = s.timer != 0;
  if (!popped) {
    const f32 t = main_clock.smoothed;
    c.velocity[2] += 0.5f * t;
    c.velocity[0] += f32(game_rand() - 16384) * 0.0001f * t;
    c.velocity[1] += f32(game_rand() - 16384) * 0.0001f * t;
    s.size += 4.0f * t;
    f32 p[3], target[3];
    chunk_position(c, p);
    for (int i = 0; i < 3; ++i) target[i] = p[i] + c.velocity[i] * t;
    if (chunk_collide(c, target)) {
      c.velocity[0] = c.velocity[1] = c.velocity[2] = 0;
      // With no life left, the bubble pops further down in this same call.
      c.life = 0;
    } else {
      chunk_set_position(c, target);
    }
  }
  c.life -= main_clock.steps;
  if (c.life >= 1) return 0;
  if (popped) return 1;
  // The first end: it pops.
  s.timer = 1;
  s.picture = chunk_state.sprites.bubb_pop;
  // Two ticks a frame, matching the 0.5 rate from chunk_spawn_bubble: 6 frames last 11.
  c.life = 2 * s.picture.frame_count - 1;
  return 0;
}
