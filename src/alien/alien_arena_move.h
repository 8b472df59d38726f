// Aliens moving between arenas, and aliens whose arena is unloaded or shown
// again.
#pragma once

struct Alien;

// Gives the alien its type back when its arena is shown again.
void alien_reload(Alien* alien);
