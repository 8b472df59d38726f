// Aliens moving between arenas, and aliens whose arena is unloaded or shown
// again.
#pragma once

struct Alien;

// Gives the alien its type back when its arena is shown again.
void alien_reload(Alien* alien);
// An Alien of an arena that is not shown drops what it cannot keep.
void alien_unload(Alien* alien);
// Gravity on the Alien's vertical speed while its gravity bit is set.
void alien_gravity(Alien* alien);
// Runs the air-strike cut-scene, then launches the strike plane at the point
// the sniper view aims at; the plane, or none when the level has no
// "X_STRIKE" type.
Alien* airstrike_launch();
