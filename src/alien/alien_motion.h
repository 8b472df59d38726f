// Alien motion: moving aliens through their arenas and the look-ups of
// their model parts that motion shares with other code.
#pragma once

struct Alien;
struct ModelPart;

// The first part of the Alien's type of that name, or none.
ModelPart* alien_find_part(Alien* alien, const char* name);
