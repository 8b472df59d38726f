// The special behaviours some aliens have besides their scripts: the
// dropper, the Bones objects and the pickups and special drops.
#pragma once

struct Alien;

void dropper_behaviour(Alien* alien);
void bones_behaviour(Alien* alien);
void special_drop_behaviour(Alien* alien);
