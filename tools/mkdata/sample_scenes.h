// The scripted scenes of level 5's far arenas (TRAVERSE\LEVEL5, the key 6
// of the level-select keys): arenas no passage leads to, reached by the
// warps to points 7, 8 and 9 (typed "t7" ... with the debug keys T), where
// aliens raise the level events whose cameras stand at fixed places of the
// world, so the arenas lie there:
//   XBNPIT  a main arena, a pit x 395..465, y 55..115, its floor at
//           z -2265 and its walls 40 high; warp 7 sets the hero down at
//           (455, 110) facing west. The ship XBN_0 hovers 15 over the
//           floor at (425, 85); a second after the hero comes it raises
//           event 52 (the orbiting camera: from below it at (423, 85),
//           then, once it has flown 12 away, following behind it), flies
//           a round of the pit firing a bolt every second, raises event 55
//           (the camera rises behind it) and ends the scene (event 53).
//           The flapper XM5_FLAP_0 circles over the pit (it moves and is
//           drawn in the scene), the soldier XG_0 turns on the spot (the
//           scene stops it and leaves it out).
//   VIEWA   a main arena x -150..-90, y 3320..3375, floor at z -360, walls
//           16 high; warp 8 sets the hero down at (-145, 3325) facing
//           east. The robot XEV_0 raises event 91 a second after he comes
//           (a camera at (-121, 3347, -350) watches it), walks a square
//           and ends the scene (event 92); the marker XEVM_0 (a pickup's
//           flags) turns on the spot all the while.
//   VIEWB   a main arena x 1130..1190, y 4980..5035, floor at z 305,
//           walls 16 high; warp 9 sets the hero down at (1135, 4985) facing
//           north. The same robot and marker: event 93 (a camera at
//           (1158, 5006, 315)), in which the marker stands still, then 53.
#pragma once

#include <string>
#include <vector>

#include "mkdata/command_file_writer.h"
#include "mkdata/level_writer.h"
#include "mkdata/sample_arenas.h"

namespace mkdata {

// The level whose data hold the scenes' arenas.
constexpr int SCENES_LEVEL_DIR = 5;

// Adds the three arenas to the level's arenas.
void add_sample_scene_arenas(int level_dir, std::vector<SampleArena>& arenas);
// Adds their aliens and the warps into them.
void add_sample_scene_spots(int level_dir, LevelFile& level);
// Adds the aliens' types and scripts.
void add_sample_scene_commands(int level_dir, CommandFileSource& source);
// Whether the scenes' aliens of this type are placed in the air.
bool sample_scene_flies(const std::string& type);

}  // namespace mkdata
