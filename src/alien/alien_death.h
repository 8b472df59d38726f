// Alien death: killing an alien, its death script, explosion and debris.
#pragma once

#include "shell/types.h"

struct Alien;

// Kills the alien at `point`, facing `heading` (degrees); runs its death
// script when it has one.
void alien_kill(Alien* alien, const f32 point[3], f32 heading);
