// The pose of an Alien: its model matrix from its position and angles
// (banking, rocking, pitch along a path, rolling), its world box, its
// screen rectangle and depths, its world reference points, and the
// sniper-scope target.
#pragma once

#include "shell/types.h"

struct Alien;

// The sniper scope's window on the screen: an Alien overlapping it may
// become the scope target.
constexpr i32 SCOPE_MIN_X = 267, SCOPE_MAX_X = 331, SCOPE_MIN_Y = 187, SCOPE_MAX_Y = 251;

// Poses the Alien; 1 when some of it is on screen, else 0.
i32 alien_pose(Alien& alien);
