// The hero on foot: the control axes turned into the four speeds with
// acceleration, braking and ground grip, the move, the camera's lean into
// turns, the walking Damp states, the item, sniper and fire keys, and
// looking up and down. The four speed rules serve the other modes too.
#pragma once

#include "shell/types.h"

void hero_walk();
void hero_look();

// Moves v toward 0 by rate (scaled by the frame factor), stopping at 0.
void speed_decay(f32* v, f32 rate);
// Slows v toward 0: by `fast` beyond +-limit, by `slow` within it (both
// scaled), never past 0.
void speed_brake(f32* v, f32 slow, f32 fast, f32 limit);
// Speeds v up by accel (scaled) in accel's direction, at once from the
// other direction; held to the limit on accel's side.
void speed_accel(f32* v, f32 accel, f32 limit);
// The same without the scaling.
void speed_accel_now(f32* v, f32 accel, f32 limit);
