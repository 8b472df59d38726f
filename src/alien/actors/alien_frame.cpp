/*
 * Runs one frame for an arena's aliens and then for the bullets in flight. Each Alien acts first
 * (special behaviours, arena change, script, path, motion), then is animated, and only then is its
 * whole movement measured from prev_pos, which also drives rolling and carries a riding hero
 * along. Nearly any step can remove the Alien, so `alive` is tested again and again between them.
 * prev_pos and prev_heading are brought up to date last, as everything before needs the old
 * values.
 */
#include "alien/actors/alien_frame.h"

#include <cmath>
#include <numbers>

#include "alien/alien.h"
#include "alien/actors/alien_anim.h"
#include "alien/special/alien_door.h"
#include "alien/alien_maths.h"
#include "alien/motion/alien_motion.h"
#include "alien/motion/alien_path.h"
#include "alien/actors/alien_pool.h"
#include "alien/special/alien_arena_move.h"
#include "alien/script/interpreter.h"
#include "alien/special/special_behaviours.h"
#include "level/traverse/arena.h"
#include "level/hero/bullet.h"
#include "level/hero/hero.h"
#include "shell/run/error_log.h"
#include "shell/run/frame_clock.h"

namespace {

constexpr u8 ROLE_TRACKED = 1;


// Steps 1 to 9 of an Alien's frame before its animation; false when the
// Alien is done with for this pass (dead, or moved to another arena).
bool alien_act(Alien& a) {
  // When several aliens have this role, the last one updated is the one kept.
  if (a.role == ROLE_TRACKED) alien_pool.tracked_alien = &a;
  if (a.flags[2] & AF2_DOOR) alien_door_update(a);
  if (a.flags[2] & AF2_PENDULUM) alien_pendulum_update(a);
  if (!a.alive) return false;
  if (a.flags[3] & AF3_DROPPER) {
    dropper_behaviour(&a);
    // A dropper whose health is 0 goes no further this frame, so its script and motion do not run.
    if (!a.alive || a.health == 0) return false;
  }
  // After a successful change the Alien hangs in another arena's chain, so this pass drops it; a
  // refused change returns 0 and the frame goes on.
  if (a.arena_request && alien_change_arena(a)) return false;
  if (a.resume) alien_run_commands(a);
  if (!a.alive) return false;
  if (a.path) alien_follow_path(a);
  alien_motion(&a);
  if (!a.alive) return false;
  alien_gravity(&a);
  alien_step(&a);
  if (!a.alive) return false;
  // Bones take precedence: an Alien with both flags gets only the bones behaviour.
  if (a.flags[1] & AF1_BONES)
    bones_behaviour(&a);
  else if (a.flags[2] & AF2_PICKUP)
    special_drop_behaviour(&a);
  return a.alive;
}

void alien_update(Alien& a) {
  if (!alien_act(a)) return;
  alien_animate(a);
  if (!a.alive) return;
  const f32 factor = frame_factor();
  // Measured after the animation, so root motion counts as well. Moving 6 at a frame factor of 2
  // gives 3.
  for (int k = 0; k < 3; ++k) a.move_vel[k] = (a.pos[k] - a.prev_pos[k]) / factor;
  if (a.flags[0] & AF0_ROLLING) alien_roll_update(a);
  if (alien_carries_hero(a)) {
    hero_damp.pos.x += a.pos[0] - a.prev_pos[0];
    hero_damp.pos.y += a.pos[1] - a.prev_pos[1];
    hero_damp.pos.z += a.pos[2] - a.prev_pos[2];
    hero_damp.heading = wrap_360(hero_damp.heading + a.heading - a.prev_heading);
  }
  for (int k = 0; k < 3; ++k) a.prev_pos[k] = a.pos[k];
  a.prev_heading = a.heading;
}

}  // namespace

bool alien_carries_hero(const Alien& a) { return hero_damp.riding && hero_damp.ride_alien == &a; }

void aliens_frame(Arena* arena) {
  if (!arena) return;
  for (Alien* a = arena->alien_chain; a;) {
    // Read before the update, which may free the Alien or link it into another arena's chain.
    Alien* next = a->next;
    if (a->alive) alien_update(*a);
    a = next;
  }
  for (Bullet& b : bullets)
    if (b.state != BULLET_FREE) bullet_update(b);
}

i32 alien_change_arena(Alien& a) {
  Arena* target = a.arena_request;
  Arena* old = a.arena;
  if (!target) return 0;
  if (target == old) {
    a.arena_request = nullptr;
    error_log("Alien has NOT changed arenas");
    return 0;
  }
  // `link` points at the pointer that leads to the Alien, be it the chain's head or a neighbour's
  // `next`, so one assignment unlinks either. If the Alien is not found, the request is dropped
  // and nothing changes.
  Alien** link = old ? &old->alien_chain : nullptr;
  while (link && *link && *link != &a) link = &(*link)->next;
  if (!link || !*link) {
    error_log("Alien is not in linked list it should be in");
    a.arena_request = nullptr;
    return 0;
  }
  *link = a.next;
  a.next = target->alien_chain;
  target->alien_chain = &a;
  const bool door = a.flags[2] & AF2_DOOR;
  if (door) a.behaviour.door.other_arena = old;
  a.arena = target;
  a.arena_request = nullptr;
  if (door) {
    // A door turns round to face out of its new arena: 270 becomes 450 and wraps to 90.
    a.heading += 180.0f;
    if (a.heading >= 360.0f) a.heading -= 360.0f;
  }
  if (target == hero_damp.current_arena || target == hero_damp.neighbour_arena)
    alien_reload(&a);
  else
    alien_unload(&a);
  return 1;
}

void alien_roll_update(Alien& a) {
  const f32 dx = a.pos[0] - a.prev_pos[0], dy = a.pos[1] - a.prev_pos[1];
  const f32 d = std::sqrt(dx * dx + dy * dy);
  if (!(d > 0.0f)) return;
  RollingBehaviour& r = a.behaviour.rolling;
  const f32 radius = r.roll_radius > 0.0f ? r.roll_radius : 1.0f;
  // Degrees rolled over the distance: at radius 1, moving about 3.14 is half the circumference and
  // gives 180.
  const f32 turn = d / (2.0f * std::numbers::pi_v<f32> * radius) * 360.0f;
  // The two arcsines share the turn between the axes: movement along x puts all of it in `ay`,
  // while an equal diagonal gives 45 / 90, half of it, to each.
  const f32 ax = -asin_deg(dy / d) / 90.0f * turn;
  const f32 ay = asin_deg(dx / d) / 90.0f * turn;
  Matrix33 step, rotation, out;
  matrix33_from_two_angles(ax, ay, step);
  for (int k = 0; k < 9; ++k) rotation.m[k] = r.roll_rotation[k];
  // The product goes to a separate matrix and is copied back, so the rotation builds up from frame
  // to frame.
  matrix_mul33(step, rotation, out);
  for (int k = 0; k < 9; ++k) r.roll_rotation[k] = out.m[k];
}
