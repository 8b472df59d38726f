// Aliens moving between arenas, and aliens whose arena is unloaded or shown
// again.
#pragma once

struct Alien;

// Gives the alien its type back when its arena is shown again.
void alien_reload(Alien* alien);
// An Alien of an arena that is not shown drops what it cannot keep.
void alien_unload(Alien* alien);
