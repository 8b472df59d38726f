// The level data files of the sample levels (TRAVERSE\LEVEL<n>\LEVEL<n>.DTI),
// for the arenas of mkdata/sample_arenas.h.
//
// The hero starts in ROOM1. Connection 0 is ROOM1's east doorway (the plane
// x = 64, into the corridor c1), connection 1 the corridor's far end (the
// plane x = 84, into HALL1). Show triggers near each doorway show the arena
// beyond it; deep in the hall a trigger hides the corridor again. HALL1 has
// a fan box over its low block. The aliens of the level's command file
// (mkdata/sample_commands.h) are placed by generators: soldiers XG 0 and 1
// in ROOM1, the sentry XF 0 at the far end of HALL1, and the pickup CRATE
// in the hall's first arm. Warp points 1, 2 and 3 stand in ROOM1, c1 and
// HALL1. The sky is the panorama of sample_arenas.h over the level
// palette of sample_materials.h, and the arenas have no colours of their
// own.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "mkdata/level_writer.h"

namespace mkdata {

constexpr int SAMPLE_SKY_WIDTH = 1800;  // five columns a degree: one turn
constexpr int SAMPLE_SKY_HEIGHT = 240;
constexpr int SAMPLE_SKY_VERTICAL_OFFSET = 190;  // the hills' line at the middle of the view

LevelFile sample_level(int level_dir);
// Every level's file: (path under the data directory, bytes).
std::vector<std::pair<std::string, Bytes>> sample_level_files();

}  // namespace mkdata
