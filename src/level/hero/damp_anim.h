// The hero's animation driver: poses and draws the hero model.
#pragma once

#include <array>
#include <span>

#include "render/rle_shape.h"
#include "render/scene_walk.h"
#include "shell/types.h"

// The hero's animations, bound by name at level load (in this order).
enum HeroAnim : int {
  ANIM_BANG, ANIM_BFLIP, ANIM_CHUTE, ANIM_CHUTEC, ANIM_CRASHL, ANIM_FALL, ANIM_FLOATC, ANIM_HANG, ANIM_IDLE,
  ANIM_JUMP, ANIM_LAND, ANIM_LOOKD, ANIM_LOOKU, ANIM_MUZZF, ANIM_RJMP, ANIM_RUN, ANIM_RUNFIR, ANIM_SHOT,
  ANIM_SIDE, ANIM_SPWEP, ANIM_STILL, ANIM_TAKEOF, ANIM_TRN45,
  // From the level's animation sound list.
  ANIM_BSLIDE, ANIM_FSLIDE, ANIM_SLIDE, ANIM_SLIP, ANIM_SURF, ANIM_SURFJ,
  HERO_ANIM_COUNT
};

extern const char* const hero_anim_names[HERO_ANIM_COUNT];

struct DampAnimState {
  // Each an s32 frame count, then one s32 offset per frame from the
  // record's start to a run-length image; empty when the name is missing.
  std::array<std::span<const u8>, HERO_ANIM_COUNT> anims;
  i32 muzzle_frame;  // 0..3
  i32 step_toggle;   // alternates the two footstep sounds
  // The image drawn last (drawn again when a state has no animation), the
  // muzzle flash over it and its offset.
  RleShape image;
  bool has_image;
  RleShape overlay;
  bool has_overlay;
  i32 overlay_dx, overlay_dy;
  // The hero is not drawn: hero control sets it while he flies the strike
  // craft.
  i32 hero_hidden;
};

extern DampAnimState damp_anim;

// Binds the animations by name (level load); freeing keeps nothing.
void hero_bind_anims();
void hero_free_anims();

// Projects the hero's feet, and a point 1.0 above them, through the camera:
// his view point, the screen position of his sprite and its height.
void hero_screen_position();
// Draw callback of the hero's scene object; the scene walk recognises the
// hero's object by it.
void damp_animate(SceneObject& object);

// The frame count of the named hero animation, 0 when it is not bound.
i32 damp_anim_frame_count(const char* name);
