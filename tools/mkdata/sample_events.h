// The level events and the scripted air strike of the sample data, in one
// level only (TRAVERSE\LEVEL5, the last level of the game):
//
// The courtyard's scene: when the hero walks into the middle of ROOM1 (the
// box x 24..32, y 16..24), the marker there (a BOLT, which keeps running its
// script in the scenes) starts the turret scene (event 61: a fixed camera 45
// units in front of the turret XGUNTAM looks back at it), two seconds later
// the scripted air strike (event 51: the craft X_STRIKD flies its fly-by,
// then the hero is shown where the marker stands, from 10 behind and 8
// above), and two seconds after that play goes on (event 53). It runs once.
//
// The finale, in place of the other levels' exit pad: a second turret
// XGUNTAM guards the end of HALL1's long arm at (127, 66), facing down the
// arm. When the hero comes into the long arm (y above 36) the turret's
// scene shows it for two seconds; then it turns to him and fires a bolt
// every second while it sees him (each hit costs 5 health). It takes 150
// of the gun's damage (five seconds of fire). Destroyed, it turns down the
// arm again, its dome and barrel fly off, and the scene shows it once more
// while the screen shakes; two
// and a half seconds later its script raises level event 81: the level is
// won and the finish follows.
//
// ROOM1's generators: XGUNTAM 0 at (8, 6) facing +x (the scene's camera
// stands at (53, 6, 3)), BOLT 0 at (28, 20). HALL1's: XGUNTAM 0 at
// (127, 66) facing -y (its scene's camera stands at (127, 21, 3), clear of
// the arm's block and screen).
#pragma once

#include <string>
#include <vector>

#include "mkdata/command_file_writer.h"
#include "mkdata/level_writer.h"

namespace mkdata {

// The last level's directory (level 5 of the game's level table).
constexpr int SAMPLE_EVENT_LEVEL_DIR = 5;

// The turrets' type, the marker's and the finale's scripts and their
// entries, for the level of that directory; other levels are left as they
// are.
void sample_events_commands(int level_dir, CommandFileSource& source);
// The generators the level of that directory adds to the named arena (none
// in other levels).
std::vector<LevelHotSpot> sample_events_spots(int level_dir, const std::string& arena);

}  // namespace mkdata
