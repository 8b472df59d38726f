// Shots that aliens and their effects fire at the hero.
#pragma once

#include "shell/types.h"

// Creates a shot alien at `pos` aimed at the hero's aim point, with its
// firing sound; `height` is the height of what fires it.
void shot_fire_at_hero(f32 height, const f32 pos[3]);
