// The hero's animation driver: poses and draws the hero model.
#pragma once

#include "render/scene_walk.h"

// Draw callback of the hero's scene object; the scene walk recognises the
// hero's object by it.
void damp_animate(SceneObject& object);

// The frame count of the named hero animation, 0 when it is not bound.
i32 damp_anim_frame_count(const char* name);
