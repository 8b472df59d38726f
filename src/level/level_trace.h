// What the state trace (shell/run/state_trace.h) shows of the three kinds of
// level play, one routine a mode.
#pragma once

struct TraceLine;

// level, arena, x y z, heading, health, air, sniper, item, shots, hits,
// aliens, flash, neighbour, state, weapon, ammo, items, ride.
void traverse_trace_keys(TraceLine& line);
// x y z health.
void fall_trace_keys(TraceLine& line);
// segment health.
void stream_trace_keys(TraceLine& line);
