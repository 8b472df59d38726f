// The level event and the scripted air strike of the sample data, in one
// level only (TRAVERSE\LEVEL5): when the hero walks into the middle of
// ROOM1 (the box x 24..32, y 16..24), the marker there (a BOLT, which keeps
// running its script in the scenes) starts the turret scene (event 61: a
// fixed camera 45 units in front of the turret XGUNTAM looks back at it),
// two seconds later the scripted air strike (event 51: the craft X_STRIKD
// flies its fly-by, then the hero is shown where the marker stands, from 10
// behind and 8 above), and two seconds after that play goes on (event 53).
// It runs once.
//
// ROOM1's generators: XGUNTAM 0 at (8, 6) facing +x (the scene's camera
// stands at (53, 6, 3)), BOLT 0 at (28, 20).
#pragma once

#include <vector>

#include "mkdata/command_file_writer.h"
#include "mkdata/level_writer.h"

namespace mkdata {

constexpr int SAMPLE_EVENT_LEVEL_DIR = 5;

// The turret's type, the marker's script and its entry, for the level of
// that directory; other levels are left as they are.
void sample_events_commands(int level_dir, CommandFileSource& source);
// ROOM1's generators of the turret and the marker (none in other levels).
std::vector<LevelHotSpot> sample_events_room_spots(int level_dir);

}  // namespace mkdata
