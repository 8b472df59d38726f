// Aliens of arenas that leave the view and come back: an unloaded Alien
// keeps its place, position and script but gives up its sound and its
// model clone; a reloaded one gets them back with its pose rebuilt. Bones
// effects and Aliens that keep their last frame do not outlive an unload.
#include <bit>
#include <cmath>

#include "alien/alien.h"
#include "alien/actors/alien_anim.h"
#include "alien/special/alien_arena_move.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "alien/special/special_behaviours.h"
#include "level/hero/bullet.h"
#include "level/hero/hero.h"
#include "platform/sound.h"

namespace {

constexpr u32 RELOAD_SOUND_FLAGS = 0x2000E;
constexpr f32 SOUND_REACH = 50.0f;
// The frames replayed to rebuild a pose are bounded by the animation's own
// frame count, which a 16-bit frame number holds.
constexpr f32 REPLAY_FRAMES_MAX = 32767.0f;

bool shared_type(const AlienType* t) { return t == &enemy_table.entries[0] || t == &enemy_table.entries[1]; }

// The animation replayed from its start to the frame it had reached, with
// no root motion, so the clone takes the pose the Alien left with.
void rebuild_pose(Alien& a) {
  const u32 flags = alien_flags_word(a);
  a.flags[3] |= AF3_NO_ROOT_MOTION;
  const f32 upto = a.anim_pos + 1.0f;
  const i32 n = upto > 0.0f ? i32(std::trunc(std::min(upto, REPLAY_FRAMES_MAX))) : 0;
  a.anim_pos = -1.0f;
  a.anim_frame = -1;
  alien_anim_frames(a, a.anim, n);
  alien_set_flags_word(a, flags);
}

}  // namespace

void alien_type_drop(Alien& a) {
  if (a.type && !shared_type(a.type)) {
    bullets_forget_target_part(&a);
    alien_type_free(a.type);
    a.type = nullptr;
  }
  a.anim_frame = -1;
  if (a.anim_stop == ANIM_PLAYED_OUT) a.anim_stop = -1;
}

void alien_unload(Alien* alien) {
  if (!alien) return;
  Alien& a = *alien;
  if (alien_pool.tracked_alien == &a) alien_pool.tracked_alien = nullptr;
  if (!(a.flags[1] & (AF1_BONES | AF1_KEEP_LAST_FRAME))) {
    if (a.sound) SndStop(a.sound);
    a.sound = nullptr;
    alien_type_drop(a);
    return;
  }
  if (a.flags[1] & AF1_BONES) {
    const i32 kind = a.behaviour.bones.special_kind;
    if (kind == BONES_DECOY) hero_damp.special_alien_1 = nullptr;
    if (kind == BONES_TOOTH) hero_damp.special_alien_2 = nullptr;
  }
  alien_free(&a);
}

void alien_reload(Alien* alien) {
  if (!alien) return;
  Alien& a = *alien;
  if (!a.type) {
    if (a.type_index == 0) {
      a.type = &enemy_table.entries[0];
    } else if (a.type_index == ALIEN_NO_TYPE) {
      const BoxTypeBehaviour& box = a.behaviour.box;
      char name[sizeof box.box_type_name + 1] = {};
      for (size_t i = 0; i < sizeof box.box_type_name && box.box_type_name[i]; ++i) name[i] = box.box_type_name[i];
      a.type = alien_type_create(name, box.box_size[0], box.box_size[1], box.box_size[2]);
    } else if (a.type_index < ENEMY_TABLE_SIZE) {
      a.type = alien_type_clone(enemy_table.entries[a.type_index]);
      if (a.type && a.anim) rebuild_pose(a);
    }
  }
  if (!a.sound && a.loop_sound && a.loop_sound[0])
    SndPlayAt(&a.sound, SndFind(a.loop_sound), RELOAD_SOUND_FLAGS, a.pos, a.pos, nullptr, 32767, 1.0f,
              std::bit_cast<i32>(SOUND_REACH));
}
