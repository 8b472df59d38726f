// Target and place choices of the alien commands: patrol points, firing
// lanes and headings, and the camera pitch that follows an Alien.
#pragma once

#include "shell/types.h"

struct Alien;

constexpr u32 HOT_SPOT_PATROL = 8;  // a patrol point; its third word takes the weight of the last pick

// Weighs the patrol points of the Alien's arena (mode 1: those near the
// nearest point's ID, other modes: those between 50 and 500 away) toward
// points near the hero and away from him, picks one at random by weight
// and starts the move to it (MMODE_PATROL, its way planned as every move
// to a point is); with no weight at all the
// Alien stops (motion mode 0).
void alien_pick_patrol_point(i32 mode, Alien& alien);
// Puts the Alien at an x in [x_min, x_max] where the hero is, will be or
// anywhere at random, shifted down the lane past aliens that stand at the
// same y within 11.5 of it.
void alien_pick_lane_x(Alien& alien, f32 x_min, f32 x_max, f32 y_max);
// Chooses a firing heading near 270 at the hero's coming position, or the
// heading to another alien of the row at (y, z); 1 when one was chosen
// (or, with none to choose, by chance), else 0.
i32 alien_pick_heading(Alien& alien, f32 y, f32 z);
// Eases the camera pitch toward looking at the Alien's top (mode 0: 0.7 of
// its box's top, mode 1 and others: `value` x scale above its feet), unless
// the sniper view is on.
void camera_pitch_toward(const Alien& alien, i32 mode, f32 value);
