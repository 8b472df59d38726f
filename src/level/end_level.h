// The end-of-level tornado: the hero lifted and spun while the arena's
// triangles are torn off and climb out of sight.
#pragma once

#include <span>

#include "render/scene_walk.h"
#include "shell/types.h"

// 1 from the tornado's start until the level is freed.
extern u32 end_level_flag;

// Inserts the tornado's active particles of the arena being drawn into the
// object lists of the leaves of its tree.
void end_level_draw(std::span<BspNode> nodes);
// Starts the tornado at the hero's position.
void end_level_start(const f32 pos[3]);

// One frame of the hero's END_LEVEL motion; replaces hero control while it
// runs.
void end_level_update();
