// The lift of the sample data's level 6: an arena no passage leads to,
// reached by the warp to point 8 (typed "t8" with the debug keys T), where
// a lift car carries the hero up to a ledge. From where the warp sets him
// down, (920, 108) facing north, it holds:
//   ZLIFT1  a main arena x 900..940, y 100..140 under the open sky, walls
//           24 high; along its north wall a ledge (x 900..940, y 130..140)
//           20 high, with homing shells (SW_HOME) on it at (920, 136);
//           south of the ledge the lift's well, a pit 1 deep (x 916..924,
//           y 122..130) under the car;
//   ZLIFT_0 the car, an alien whose deck (8 by 8, 1 thick) fills the well
//           with its top level with the floor: a platform that carries the
//           hero. A hero who walks onto it is carried: a second later the
//           car rises to the ledge's top in two seconds, lets him go (he
//           stands on it and walks off north onto the ledge), waits three
//           seconds and goes down again for the next ride.
#pragma once

#include <vector>

#include "mkdata/command_file_writer.h"
#include "mkdata/level_writer.h"
#include "mkdata/sample_arenas.h"

namespace mkdata {

// The level whose data hold the lift, and the warp point into it.
constexpr int LIFT_LEVEL_DIR = 6;
constexpr i32 LIFT_WARP = 8;

// Adds the lift's arena to the level's arenas.
void add_sample_lift_arenas(int level_dir, std::vector<SampleArena>& arenas);
// Adds the car, the shells and the warp into it.
void add_sample_lift_spots(int level_dir, LevelFile& level);
// Adds the car's type and script and the shells' script.
void add_sample_lift_commands(int level_dir, CommandFileSource& source);

}  // namespace mkdata
