// Drawing of aliens: their models and sprites as scene objects.
#pragma once

#include "render/scene_walk.h"

// Draw callback of an alien's model: the object's model is the Alien, its
// part mask the parts it holds. The scene walk recognises it to split
// part-masked models at planes.
void alien_draw_model(SceneObject& object);
