// The free fall's actors: records taken from the Alien pool and kept on one
// list headed by the hero, and their spawners.
#include <cmath>
#include <cstring>

#include "alien/actors/alien_type.h"
#include "level/fall/fall3d_state.h"
#include "level/effects/segment.h"
#include "platform/sound.h"
#include "render/matrix.h"
#include "shell/files/bank.h"
#include "shell/run/error_log.h"
#include "shell/random.h"
#include "shell/shell_state.h"

namespace {

constexpr f32 MISSILE_LAUNCH_SPEED = 250.0f;
constexpr i16 MISSILE_BOOST_TICKS = 60;
constexpr i32 TRAIL_HISTORY = 32;
constexpr f32 PICKUP_DROP_SPEED = -133.33334f;
constexpr f32 PICKUP_START_ABOVE = 15.0f;
constexpr f32 PICKUP_SPREAD = 0.95f;
constexpr f32 HERO_START_Z = 5270.0f;
constexpr f32 DOG_START_Z = 5290.0f;
constexpr f32 ACTOR_HEADING = 90.0f;

f32 rand_unit() { return f32(game_rand()) / 32768.0f; }

void set_identity(f32* m) {
  std::memset(m, 0, 12 * sizeof(f32));
  m[0] = m[5] = m[10] = 1.0f;
}

// The clone belongs to the actor and is given back by fall3d_actor_free. A table entry without
// parts yields null, so an actor may have no type.
AlienType* clone_of(int index) {
  AlienType& t = enemy_table.entries[size_t(index)];
  return t.parts ? alien_type_clone(t) : nullptr;
}

}  // namespace

// With `after` null the record is taken but not linked, as the hero needs; otherwise it goes
// directly behind `after`. An empty pool requests quitting and returns null, which each spawner
// checks.
Alien* fall3d_actor_take(Alien* after) {
  Alien* a = alien_pool.free_list;
  if (!a) {
    error_log("No free aliens");
    shell.quit_requested = 1;
    return nullptr;
  }
  // The free list advances first, while the record still holds its link to the next free one.
  alien_pool.free_list = a->next;
  alien_clear(*a);
  // Clears what the record's previous user left, so that fall3d_actor_free cannot give back a
  // stale segment or chute.
  fall_actor(a) = FallActor{};
  if (after) {
    a->next = after->next;
    after->next = a;
  }
  return a;
}

// Returns the successor, read before the record is cleared, so a caller can free actors while
// walking the list.
Alien* fall3d_actor_free(Alien* actor) {
  FallActor& x = fall_actor(actor);
  if (x.segment) segment_give(x.segment, nullptr);
  Alien* next = actor->next;
  // Walking the links rather than the actors lets the head be removed like any other: fall.head
  // itself is then rewritten.
  for (Alien** link = &fall.head; *link; link = &(*link)->next)
    if (*link == actor) {
      *link = next;
      break;
    }
  if (fall.dog == actor) fall.dog = nullptr;
  // The model types must go before the two records are cleared, since these hold the only pointers
  // used to free them.
  if (actor->type) alien_type_free(actor->type);
  if (x.chute) alien_type_free(x.chute);
  x = FallActor{};
  alien_clear(*actor);
  actor->next = alien_pool.free_list;
  alien_pool.free_list = actor;
  return next;
}

// Builds the axes as dir x up, dir, and the cross product of those two. For dir (0, 1, 0) and the
// default up this gives the identity rotation. dir may have any non-zero length but must not be
// parallel to up, where the first cross product vanishes.
void fall3d_frame_from_dir(f32* m, const f32* dir, const f32* up) {
  static constexpr f32 Z_UP[3] = {0.0f, 0.0f, 1.0f};
  if (!up) up = Z_UP;
  auto normalise = [](f32* v) {
    const f32 l2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // A zero vector is left as it is to avoid dividing by zero; a unit vector needs no scaling.
    if (l2 == 0.0f || l2 == 1.0f) return;
    const f32 k = 1.0f / std::sqrt(l2);
    for (int i = 0; i < 3; ++i) v[i] *= k;
  };
  f32 a[3] = {dir[1] * up[2] - dir[2] * up[1], dir[2] * up[0] - dir[0] * up[2], dir[0] * up[1] - dir[1] * up[0]};
  f32 b[3] = {dir[0], dir[1], dir[2]};
  normalise(a);
  normalise(b);
  // Needs no normalising: a and b are already perpendicular and of unit length.
  const f32 c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  // Columns are the three axes; the translation column is left alone.
  for (int r = 0; r < 3; ++r) {
    m[4 * r + 0] = a[r];
    m[4 * r + 1] = b[r];
    m[4 * r + 2] = c[r];
  }
}

namespace {

// A looping animated actor of the given kind, wearing its own copy of the
// model type, facing down the shaft.
void start_looping_actor(Alien& a, i32 kind, i32 model_type, const u8* anim, i32 first_frame) {
  a.type_index = kind;
  a.alive = 1;
  a.type = clone_of(model_type);
  a.heading = ACTOR_HEADING;
  a.scale = 1.0f;
  a.anim = anim;
  a.anim_speed = 1.0f;
  a.anim_frame = decltype(a.anim_frame)(first_frame);
  a.anim_pos = -1.0f;
  a.anim_stop = -1;
  a.flags[0] = FALL_FLAG_LOOP;
  set_identity(a.matrix);
}

}  // namespace

// Must run before the other spawners: they link their actors behind fall.head and do nothing while
// it is null.
void fall3d_spawn_hero() {
  Alien* a = fall3d_actor_take(nullptr);
  if (!a) return;
  fall.head = a;
  start_looping_actor(*a, FALL_HERO, FALL_TYPE_VEXO, fall.anim_fall, FALL_ANIM_NONE);
}

void fall3d_spawn_dog() {
  Alien* hero = fall.head;
  if (!hero) return;
  Alien* a = fall3d_actor_take(hero);
  if (!a) return;
  // A second reference beside the list; fall3d_actor_free clears it when the dog goes.
  fall.dog = a;
  start_looping_actor(*a, FALL_DOG, FALL_TYPE_BONES, fall.anim_dog, FALL_ANIM_DOG);
  a->pos[2] = DOG_START_Z;
}

void fall3d_launch_missile() {
  Alien* hero = fall.head;
  if (!hero) return;
  Alien* a = fall3d_actor_take(hero);
  if (!a) return;
  FallActor& x = fall_actor(a);
  a->type_index = FALL_MISSILE;
  a->alive = 1;
  a->type = clone_of(FALL_TYPE_MISSILE);
  a->scale = 1.0f;
  set_identity(a->matrix);
  const f32 angle = f32(game_rand()) * 360.0f / 32768.0f;  // used as radians
  // Sine and cosine of one angle keep the sideways speed at 250 in whatever direction the missile
  // leaves.
  a->vel[0] = MISSILE_LAUNCH_SPEED * std::sin(angle);
  a->vel[1] = MISSILE_LAUNCH_SPEED * std::cos(angle);
  a->vel[2] = MISSILE_LAUNCH_SPEED;
  x.phase_timer = MISSILE_BOOST_TICKS;
  // Centres the random number on zero and scales it to the spread: 24576 gives (24576 - 16384) /
  // 16384 = 0.5 of missile_spread.
  x.aim[0] = f32(game_rand() - 16384) * fall.tuning.missile_spread / 16384.0f;
  x.aim[1] = f32(game_rand() - 16384) * fall.tuning.missile_spread / 16384.0f;
  x.aim[2] = 0.0f;
  x.flare_count = 0;
  // The trail is optional: without a free segment the missile still flies, and x.segment stays
  // null from the reset in fall3d_actor_take.
  if (SegmentRibbon* s = segment_take(nullptr)) {
    x.segment = s;
    segment_init_alien(*s, a, TRAIL_HISTORY);
    segment_add_point(*s, nullptr, 0);
  }
  SndPlay(fall.sounds.m_lnch);
}

void fall3d_spawn_launcher() {
  Alien* hero = fall.head;
  if (!hero) return;
  Alien* a = fall3d_actor_take(hero);
  if (!a) return;
  a->type_index = FALL_LAUNCHER;
  a->alive = 1;
  a->type = clone_of(FALL_TYPE_OBJECT);
  a->scale = 1.0f;
  set_identity(a->matrix);
  SndPlay(fall.sounds.r_start);
  // The launcher is already on the list here, but its kind keeps it from being gathered as its own
  // target.
  fall3d_pick_target(a);
}

void fall3d_spawn_pickup(i32 index) {
  Alien* hero = fall.head;
  if (!hero || !fall.pickup_list || index < 0 || index >= fall.pickup_count) return;
  // The record's name, ended here even when its 12 bytes are all used.
  char name[FALL_PICKUP_RECORD + 1] = {};
  std::memcpy(name, fall.pickup_list + size_t(index) * FALL_PICKUP_RECORD, FALL_PICKUP_RECORD);
  int model = -1;
  // The check for a non-empty entry name keeps an empty record name from matching an unused table
  // slot.
  for (int i = 0; i < ENEMY_TABLE_SIZE; ++i)
    if (std::strncmp(enemy_table.entries[size_t(i)].name, name, ALIEN_TYPE_NAME_SIZE - 1) == 0 &&
        enemy_table.entries[size_t(i)].name[0]) {
      model = i;
      break;
    }
  // Catches both a failed search (-1) and a match in the first two table entries. The pickup is
  // still spawned, with the substitute model.
  if (model < 2) {
    error_log("Cannot find pickup model in fall3d");
    model = FALL_TYPE_VEXO;
  }
  Alien* a = fall3d_actor_take(hero);
  if (!a) return;
  FallActor& x = fall_actor(a);
  a->type_index = FALL_PICKUP;
  a->alive = 1;
  a->type = clone_of(model);
  a->scale = 1.0f;
  set_identity(a->matrix);
  std::memcpy(x.name, name, sizeof name);
  // The PICK marker shows where the power-up falls.
  x.pickup_sprite = bank_get_image("PICK").pixels;
  // Maps the random fraction to both sides of the centre, within 95% of the bound: 0.75 becomes
  // 0.5 * 0.95 = 0.475 of FALL_BOUND_X.
  a->pos[0] = (rand_unit() * 2.0f - 1.0f) * PICKUP_SPREAD * FALL_BOUND_X;
  a->pos[1] = (rand_unit() * 2.0f - 1.0f) * PICKUP_SPREAD * FALL_BOUND_Y;
  a->pos[2] = hero->pos[2] + PICKUP_START_ABOVE;
  a->vel[2] = PICKUP_DROP_SPEED;
  // The mask leaves 0 to 63, so the timer starts between 30 and 93.
  x.phase_timer = i16((game_rand() & 63) + 30);
  SndPlay(fall.sounds.p_fall);
}

namespace {

void random_point(f32 (&p)[2]) {
  p[0] = (rand_unit() * 2.0f - 1.0f) * FALL_BOUND_X;
  p[1] = (rand_unit() * 2.0f - 1.0f) * FALL_BOUND_Y;
}

}  // namespace

// Copies a position, not an actor, so the target stays put when the chosen hero or power-up moves
// on or is freed.
void fall3d_pick_target(Alien* launcher) {
  f32 points[FALL_TARGET_POINTS][2];
  int n = 0;
  // The hero first, then the power-ups, then up to three random points;
  // the gather stops when the table is full.
  for (const Alien* a = fall.head; a && n < FALL_TARGET_POINTS; a = a->next)
    if (a->type_index == FALL_HERO || a->type_index == FALL_PICKUP) {
      points[n][0] = a->pos[0];
      points[n][1] = a->pos[1];
      ++n;
    }
  // With the hero and two power-ups gathered, these bring the count to six if the table has room.
  // They also leave something to pick from when no actor qualified.
  for (int k = 0; k < 3 && n < FALL_TARGET_POINTS; ++k, ++n) random_point(points[n]);
  const int pick = random_range(n);
  FallActor& x = fall_actor(launcher);
  x.target[0] = points[pick][0];
  x.target[1] = points[pick][1];
}

// Ignores the actors on the list, unlike fall3d_pick_target, and overwrites the launcher's earlier
// target.
void fall3d_random_target(Alien* launcher) {
  f32 p[2];
  random_point(p);
  FallActor& x = fall_actor(launcher);
  x.target[0] = p[0];
  x.target[1] = p[1];
}
