// Aliens moving between arenas, and aliens whose arena is unloaded or shown
// again.
#pragma once

struct Alien;

// Gives the alien its type back when its arena is shown again.
void alien_reload(Alien* alien);
// An Alien of an arena that is not shown drops what it cannot keep.
void alien_unload(Alien* alien);
// Gives back the alien's own clone of its type (the shared entries 0 and 1
// are kept) and forgets its pose; alien_reload gives it a new clone.
void alien_type_drop(Alien& alien);
