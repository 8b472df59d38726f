// The air strike's sample data: the attack craft of the cut-scene and the
// strike plane with its bombs, as enemy types of every level's command file,
// and the craft's fly-by animation (the weapon's in the level bank as
// "X_STRIKB", the scripted strike's in ROOM1's overlay entry as "X_STRIKD").
//
// Types: X_STRIKB (HULL, AWING, CANOPY, LEVER, LEVER01), X_STRIKD (HULL,
// AWING), X_STRIKE (HULL, AWING and ten bombs BOMB_0 .. BOMB_9 under the
// wing), X_TOOTH (the bomb). The fly-by is 90 frames at a frame a game frame
// (three seconds): reference point 0, the eye, swings from behind the craft
// round its left side to ahead of it; reference point 1, the target, is the
// craft's middle.
#pragma once

#include <vector>

#include "mkdata/anim_writer.h"
#include "mkdata/command_file_writer.h"

namespace mkdata {

std::vector<CmiEnemyType> sample_strike_types();
AnimSource sample_strike_flyby();

}  // namespace mkdata
