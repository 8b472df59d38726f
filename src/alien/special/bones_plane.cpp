// The air-strike plane (Bones kind 0x80): on a bombing run it lets go of its
// "BOMB_<n>" parts as falling bombs past the dive point, one a frame; on a
// dive it leaves its path halfway to the dive point and falls on the target
// with a blast.
#include <bit>
#include <cmath>

#include "alien/alien.h"
#include "alien/actors/alien_create.h"
#include "alien/actors/alien_death.h"
#include "alien/script/alien_lookup.h"
#include "alien/motion/alien_motion.h"
#include "alien/motion/alien_path.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_pose.h"
#include "alien/level_hooks.h"
#include "alien/special/special_behaviours.h"
#include "level/hero/hero.h"
#include "platform/sound.h"
#include "shell/run/error_log.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"

namespace {

constexpr i32 BOMBS = 10;
constexpr f32 BOMBS_PER_FRAME = 10.0f / 30.0f;  // bombs per frame of path time past the dive point
constexpr f32 BOMBS_AT_DIVE = 5.0f;
constexpr u32 BOMB_FLAGS = 0x818A6;  // a Bones object in flight, with gravity and collision
constexpr i32 BOMB_FRAMES = 900;
constexpr f32 BOMB_FALL = 5.0f;
constexpr u32 SOUND_KEPT = 0x2000E;
constexpr f32 SOUND_REACH = 50.0f;

void bomb_drop(Alien& plane, i32 n) {
  f32 at[3];
  if (!bomb_part_release(&plane, n, at)) {
    error_log("Bones tooth not found");
    return;
  }
  const i32 t = enemy_type_find("X_TOOTH");
  Alien* bomb = t >= 0 ? enemy_spawn(plane.arena, at[0], at[1], at[2], 0, t, nullptr, 0) : nullptr;
  if (!bomb) return;
  alien_set_flags_word(*bomb, alien_flags_word(*bomb) | BOMB_FLAGS);
  BonesBehaviour& b = bomb->behaviour.bones;
  b.special_count = BOMB_FRAMES;
  b.special_kind = BONES_BOMB;
  bomb->drag = 0.0f;
  bomb->scale = 1.0f;
  bomb->vel[2] = -BOMB_FALL;
  alien_pose(*bomb);
  bomb->loop_sound = "DROP";
  SndPlayAt(&bomb->sound, SndFind("DROP"), SOUND_KEPT, bomb->pos, bomb->pos, nullptr, 32767, 1.0f,
            std::bit_cast<i32>(SOUND_REACH));
}

void bombing_run(Alien& plane) {
  f32 dive_time;
  if (!plane.path || !path_key_time(plane.path, 2, dive_time)) {
    alien_free(&plane);
    return;
  }
  BonesBehaviour& b = plane.behaviour.bones;
  const i32 n = to_int_trunc((plane.path_time - dive_time) * BOMBS_PER_FRAME + BOMBS_AT_DIVE);
  if (n > b.behaviour_timer && n < BOMBS) {
    bomb_drop(plane, b.behaviour_timer);
    b.behaviour_timer += 1;
  }
}

void dive(Alien& plane) {
  f32 t1 = 0.0f, t2 = 0.0f;
  const bool on_path = plane.path && path_key_time(plane.path, 1, t1) && path_key_time(plane.path, 2, t2);
  if (!on_path || plane.path_time > (t1 + t2) * 0.5f) {
    plane.path = nullptr;
    if (main_clock.frame_time > 0.0f)
      for (int k = 0; k < 3; ++k) plane.vel[k] = (plane.pos[k] - plane.prev_pos[k]) / main_clock.frame_time;
    plane.drag = 0.0f;
    plane.flags[0] |= AF0_GRAVITY | AF0_COLLIDE;
  }
  if (!(plane.motion_flags & (MFLAG_BLOCKED | MFLAG_ON_FLOOR))) return;
  const f32 at[3] = {plane.pos[0], plane.pos[1], plane.pos[2]};
  blast_damage(at, 450, 80.0f, 1, nullptr, 6, -6);
  blast_damage(at, 67, 80.0f, 1, nullptr, 1, -6);
  alien_kill_facing_hero(&plane);
}

}  // namespace

void bones_plane(Alien* alien) {
  Alien& plane = *alien;
  hero_damp.busy_flag = 1;
  // The air-strike mode word: the strike used up on a late level dives.
  if (hero_play.strike_used == 0) bombing_run(plane);
  else dive(plane);
}
