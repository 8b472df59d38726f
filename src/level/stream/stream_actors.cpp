// The stream's actors: Alien records kept on one list per ring slot, taken
// from and given back to the Alien pool's free list, and the updates of
// the lights, the planet, the health bonus, the leader and the rescuing dog.
#include <cmath>
#include <cstring>

#include "alien/actors/alien_anim.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "level/hero/hero.h"
#include "level/stream/stream_level.h"
#include "platform/sound.h"
#include "shell/run/error_log.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/random.h"
#include "shell/shell_state.h"

static_assert(STREAM_ACTOR_RECORDS == ALIEN_POOL_SIZE);

namespace {

constexpr f32 RAND_UNIT = 0.00012207f;  // rand x this: 0..4
constexpr f32 LIGHT_SPEED = -3.0f;
constexpr f32 LIGHT_SCALE = 4.0f;
constexpr f32 LIGHT_SPREAD = 8.0f / 32768.0f;
constexpr f32 PLANET_SCALE = 36.0f;
constexpr f32 BONUS_REACH = 5.0f;
constexpr i32 BONUS_HEALTH = 150;

u16 slot_of(i32 segment) { return u16(segment & (STREAM_SEGMENTS - 1)); }

bool unlink(Alien* actor, u16 slot) {
  for (Alien** p = &stream.lists[slot]; *p; p = &(*p)->next)
    if (*p == actor) {
      *p = actor->next;
      actor->next = nullptr;
      return true;
    }
  return false;
}

void forget_name(const Alien* actor) {
  for (Alien** named : {&stream.hero, &stream.bonus, &stream.leader, &stream.dog, &stream.planet})
    if (*named == actor) *named = nullptr;
}

// The world position of an offset within the frame of the actor's segment.
void place_in_segment(Alien* actor) {
  StreamActor& sa = stream_actor(actor);
  const Matrix34& frame = stream.segments[sa.slot].frame;
  transform_point34(frame, sa.offset, actor->pos);
}

// Moves along the stream by the actor's speed; false when it has left the
// window and was given back.
bool travel(Alien* actor) {
  StreamActor& sa = stream_actor(actor);
  sa.position += actor->speed * main_clock.frame_time;
  if (stream_actor_rehome(actor, to_int_floor(sa.position))) return true;
  stream_alien_give(actor);
  return false;
}

// Follows the axis: the frame of the tube at its position, turned by its
// heading (90 faces down the stream, as the hero does at rest), and its
// world position the frame's origin.
void follow_axis(Alien* actor) {
  const StreamActor& sa = stream_actor(actor);
  Matrix34 frame{}, turn{}, m{};
  stream_axis_frame(sa.position, sa.position + 1.0f, frame);
  matrix_from_angles(actor->pitch, 0.0f, actor->heading - 90.0f, actor->scale, 0.0f, 0.0f, 0.0f, turn);
  matrix_mul34(frame, turn, m);
  std::memcpy(actor->matrix, m.m, sizeof m.m);
  for (int i = 0; i < 3; ++i) actor->pos[i] = m.m[4 * i + 3];
}

}  // namespace

StreamActor& stream_actor(const Alien* actor) { return stream.actors[size_t(actor - alien_pool.records.data())]; }

// Each model actor wears its own clone of the entry, so that its animation
// moves its own vertices.
void stream_actor_model(Alien* actor, i32 entry) {
  AlienType& type = enemy_table.entries[size_t(entry)];
  actor->type_index = u16(entry);
  actor->type = type.parts ? alien_type_clone(type) : nullptr;
}

void stream_actor_anim(Alien* actor, const u8* anim, i16 index, f32 speed) {
  actor->anim = anim;
  actor->anim_speed = speed;
  actor->anim_frame = index;
  actor->anim_pos = -1.0f;
  actor->anim_stop = -1;
}

Alien* stream_alien_take(f32 position, i32 segment) {
  Alien* a = alien_pool.free_list;
  if (!a) {
    error_log("No Aliens available in stream!");
    shell.quit_requested = 1;
    return nullptr;
  }
  alien_pool.free_list = a->next;
  alien_clear(*a);
  a->alive = 1;
  StreamActor& sa = stream_actor(a);
  sa = StreamActor{};
  sa.slot = slot_of(segment);
  sa.position = position;
  a->next = stream.lists[sa.slot];
  stream.lists[sa.slot] = a;
  stream_axis_point(position, a->pos);
  return a;
}

void stream_alien_give(Alien* actor) {
  if (!actor) return;
  StreamActor& sa = stream_actor(actor);
  if (!unlink(actor, sa.slot)) {
    error_log("Alien not in list to be freed");
    return;
  }
  forget_name(actor);
  sa = StreamActor{};
  if (actor->type) alien_type_free(actor->type);
  alien_clear(*actor);
  actor->next = alien_pool.free_list;
  alien_pool.free_list = actor;
}

int stream_actor_rehome(Alien* actor, i32 segment) {
  if (segment < stream.first || segment >= stream.end) return 0;
  StreamActor& sa = stream_actor(actor);
  const u16 slot = slot_of(segment);
  if (slot != sa.slot) {
    unlink(actor, sa.slot);
    sa.slot = slot;
    actor->next = stream.lists[slot];
    stream.lists[slot] = actor;
  }
  return 1;
}

void stream_actors_clear() {
  for (Alien*& list : stream.lists)
    while (list) stream_alien_give(list);
}

void stream_place_light(f32 position) {
  Alien* a = stream_alien_take(position, to_int_floor(position));
  if (!a) return;
  StreamActor& sa = stream_actor(a);
  sa.kind = StreamActorKind::light;
  sa.image = &stream.light_image;
  sa.offset[0] = f32(game_rand()) * LIGHT_SPREAD - 4.0f;
  sa.offset[2] = f32(game_rand()) * LIGHT_SPREAD - 4.0f;
  sa.offset[1] = (position - std::floor(position)) * 10.0f;
  a->scale = LIGHT_SCALE + f32(game_rand()) * RAND_UNIT;
  a->speed = LIGHT_SPEED - f32(game_rand()) * RAND_UNIT;
  place_in_segment(a);
}

void stream_place_planet(f32 position) {
  Alien* a = stream_alien_take(position, to_int_floor(position));
  if (!a) return;
  StreamActor& sa = stream_actor(a);
  sa.kind = StreamActorKind::planet;
  sa.image = &stream.planet_image;
  a->scale = PLANET_SCALE;
  a->speed = 0.0f;
  stream.planet = a;
  place_in_segment(a);
}

void stream_light_update(Alien* actor) {
  StreamActor& sa = stream_actor(actor);
  if (actor->speed != 0.0f && !travel(actor)) return;
  sa.offset[1] = (sa.position - std::floor(sa.position)) * 10.0f;
  place_in_segment(actor);
}

void stream_bonus_update(Alien* actor) {
  if (!travel(actor)) return;
  alien_animate(*actor);
  follow_axis(actor);
  const Alien* hero = stream.hero;
  if (!hero) return;
  const f32 d[3] = {actor->pos[0] - hero->pos[0], actor->pos[1] - hero->pos[1], actor->pos[2] - hero->pos[2]};
  if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] >= BONUS_REACH * BONUS_REACH) return;
  hero_play.health = BONUS_HEALTH;
  if (stream.apple) SndPlay(stream.apple);
  stream_alien_give(actor);
}

void stream_leader_update(Alien* actor) {
  if (!travel(actor)) return;
  alien_animate(*actor);
  follow_axis(actor);
}

void stream_rescue_update(Alien* actor) {
  const Alien* hero = stream.hero;
  if (!hero) return;
  std::memcpy(actor->pos, hero->pos, sizeof actor->pos);
  std::memcpy(actor->matrix, hero->matrix, sizeof actor->matrix);
  stream_actor(actor).position = stream_actor(hero).position;
  alien_animate(*actor);
}
