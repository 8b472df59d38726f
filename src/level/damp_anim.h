// The hero's animation driver: poses and draws the hero model.
#pragma once

#include "render/scene_walk.h"

// Draw callback of the hero's scene object; the scene walk recognises the
// hero's object by it.
void damp_animate(SceneObject& object);
