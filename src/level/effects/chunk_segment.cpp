// Segment chunks: a ribbon of an alien's model part that spirals out from
// where it was made, then splits into one hunter per alien about it; the
// hunters drain the health of every alien they pass through.
#include <cmath>
#include <cstring>

#include "alien/alien.h"
#include "alien/actors/alien_death.h"
#include "alien/motion/alien_motion.h"
#include "alien/actors/alien_type.h"
#include "level/effects/chunk.h"
#include "level/effects/fan.h"
#include "level/hero/hero.h"
#include "level/effects/segment.h"
#include "shell/run/frame_clock.h"
#include "shell/screens/stats_screens.h"
#include "shell/vec_maths.h"

namespace {

constexpr i32 PRIORITY_SEGMENT = 100;
constexpr i32 SEGMENT_LIFE = 150;
constexpr f32 SPIRAL_TURN = 720.0f;   // degrees a second
constexpr f32 SPIRAL_END = 1440.0f;   // four turns
constexpr f32 SPIRAL_REACH = 15.0f;   // out, along and up at the spiral's end
constexpr f32 SPEED = 200.0f;
constexpr f32 STEER = 0.1f;
constexpr f32 OFF_FACE = 0.1f;
constexpr f32 BOUNCE = -2.0f;
constexpr u32 SEGMENT_FAN_MASK = 1;
constexpr u8 HIT_BY_SEGMENT = 255;


// Moves p to 0.1 from the plane on the side `from` lies on.
void push_off(f32 p[3], const BspNode& n, const f32 from[3]) {
  const f32 side = node_distance(n, from) < 0 ? -OFF_FACE : OFF_FACE;
  const f32 s = side - node_distance(n, p);
  p[0] += n.a * s, p[1] += n.b * s, p[2] += n.c * s;
}

bool targetable(const Alien& a) {
  return a.alive && a.health > 0 && !(a.flags[0] & (AF0_NOT_TARGET | AF0_INERT));
}

bool inside(const Alien& a, const f32 p[3]) {
  for (int i = 0; i < 3; ++i)
    if (p[i] < a.bounds_min[i] || p[i] > a.bounds_max[i]) return false;
  return true;
}

// The arenas whose aliens a segment chunk of `owner` deals with: its own,
// then the current and the neighbour arena when they are others.
int arenas_about(Arena* owner, Arena* out[3]) {
  int n = 0;
  for (Arena* a : {owner, hero_damp.current_arena, hero_damp.neighbour_arena}) {
    bool seen = !a;
    for (int k = 0; k < n; ++k) seen = seen || out[k] == a;
    if (!seen) out[n++] = a;
  }
  return n;
}

void record(Chunk& c) {
  if (c.segment.ribbon) segment_record(*c.segment.ribbon);
}

}  // namespace

Chunk* chunk_spawn_segment(Alien* alien, const char* part_name, Arena* arena) {
  if (!alien || !arena) return nullptr;
  ModelPart* part = alien_find_part(alien, part_name);
  if (!part) return nullptr;
  Chunk* c = chunk_alloc(&arena->chunks, PRIORITY_SEGMENT);
  if (!c) return nullptr;
  SegmentRibbon* r = segment_take(nullptr);
  if (!r) {
    chunk_release(c);
    return nullptr;
  }
  c->flags |= CHUNK_OWNS_RIBBON;
  c->segment.ribbon = r;
  c->segment.base_heading = alien->heading;
  for (int i = 0; i < 3; ++i) c->segment.origin[i] = alien->pos[i];
  chunk_set_position(*c, alien->pos);
  c->matrix.m[0] = c->matrix.m[5] = c->matrix.m[10] = 1;
  c->life = SEGMENT_LIFE;
  c->move = chunk_move_segment;
  c->draw = chunk_draw_segment;
  for (int i = 0; i < 3; ++i) c->box[i] = -1, c->box[i + 3] = 1;
  segment_init_part(*r, part, c->matrix.m, SEGMENT_HISTORY_MAX);
  // The points are copies: the alien that makes it (a whirlwind) may go,
  // and its model with it, while the ribbon spirals on and its copies hunt.
  segment_add_point(*r, nullptr, 2);
  return c;
}

Chunk* chunk_copy_segment(Chunk& from) {
  Chunk* c = chunk_alloc(from.list, from.priority);
  if (!c) return nullptr;
  SegmentRibbon* r = segment_take(nullptr);
  if (!r) {
    chunk_release(c);
    return nullptr;
  }
  // Everything but the links, and a ribbon of its own that follows it.
  Chunk* next = c->next;
  Chunk* prev = c->prev;
  ChunkList* list = c->list;
  Arena* owner = c->owner;
  std::memcpy(static_cast<void*>(c), &from, sizeof *c);
  c->next = next, c->prev = prev, c->list = list, c->owner = owner;
  c->pending = nullptr;
  c->flags = (from.flags & ~CHUNK_OWNS_MEMORY) | CHUNK_OWNS_RIBBON;
  c->memory = nullptr;
  if (from.segment.ribbon) *r = *from.segment.ribbon;
  else std::memset(static_cast<void*>(r), 0, sizeof *r);
  r->next = nullptr;
  r->matrix = c->matrix.m;
  c->segment.ribbon = r;
  return c;
}

i32 chunk_move_segment(Chunk& c) {
  ChunkSegment& s = c.segment;
  s.angle += SPIRAL_TURN * main_clock.frame_time;
  const f32 f = s.angle / SPIRAL_END;
  f32 sine, cosine;
  sin_cos(s.angle + s.base_heading, sine, cosine);
  f32 from[3], target[3] = {s.origin[0] + SPIRAL_REACH * f * sine, s.origin[1] + SPIRAL_REACH * f * cosine,
                            s.origin[2] + SPIRAL_REACH * f};
  chunk_position(c, from);
  if (const BspNode* n = chunk_collide(c, target)) push_off(target, *n, from);
  chunk_set_position(c, target);
  record(c);
  c.velocity[0] = SPEED * cosine;
  c.velocity[1] = -SPEED * sine;
  c.velocity[2] = 0;
  if (s.angle <= SPIRAL_END) return 0;

  // The hunt: one copy for every alien about, each after its own.
  c.move = chunk_move_segment_hunt;
  c.life = SEGMENT_LIFE;
  Arena* arenas[3];
  const int n = arenas_about(c.owner, arenas);
  for (int k = 0; k < n; ++k)
    for (Alien* a = arenas[k]->alien_chain; a; a = a->next) {
      if (!targetable(*a)) continue;
      Chunk* copy = chunk_copy_segment(c);
      if (!copy) return 0;
      copy->segment.target = a;
    }
  return 0;
}

i32 chunk_move_segment_hunt(Chunk& c) {
  const f32 t = main_clock.frame_time;
  const i32 n = main_clock.steps;
  f32 p[3], target[3];
  chunk_position(c, p);
  for (int i = 0; i < 3; ++i) target[i] = p[i] + c.velocity[i] * t;
  if (const BspNode* hit = chunk_collide(c, target)) {
    const f32 d = (c.velocity[0] * hit->a + c.velocity[1] * hit->b + c.velocity[2] * hit->c) * BOUNCE;
    c.velocity[0] += hit->a * d, c.velocity[1] += hit->b * d, c.velocity[2] += hit->c * d;
    push_off(p, *hit, p);
    chunk_set_position(c, p);
  } else {
    chunk_set_position(c, target);
  }
  chunk_position(c, p);
  record(c);

  // Every living alien it is inside loses health.
  const f32 heading = heading_of(c.velocity[0], c.velocity[1]);
  Arena* arenas[3];
  const int count = arenas_about(c.owner, arenas);
  for (int k = 0; k < count; ++k)
    for (Alien* a = arenas[k]->alien_chain; a; a = a->next) {
      if (!a->alive || a->health <= 0 || !inside(*a, p)) continue;
      c.life -= n;
      a->hit_part = HIT_BY_SEGMENT;
      a->hit_heading = heading;
      a->hit_pitch = 0;
      if (a->health >= ALIEN_INDESTRUCTIBLE) continue;
      a->health -= 2 * n;
      if (a->health <= 0) {
        a->health = 0;
        stats_count_kill(a->type ? a->type->name : "");
        alien_kill(a, p, heading);
      }
    }

  if (c.owner) fan_apply(c.owner, p, c.velocity, SEGMENT_FAN_MASK);
  Alien* goal = c.segment.target;
  if (goal && goal->alive) {
    f32 d[3] = {goal->pos[0] - p[0], goal->pos[1] - p[1], goal->pos[2] - p[2]};
    const f32 len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len > 0)
      for (int i = 0; i < 3; ++i) c.velocity[i] = c.velocity[i] * (1 - STEER) + d[i] / len * SPEED * STEER;
  }
  c.life -= n;
  return c.life < 1;
}

void chunk_draw_segment(SceneObject& object) {
  const Chunk& c = *static_cast<const Chunk*>(object.model);
  if (c.segment.ribbon) segment_draw(*c.segment.ribbon);
}
