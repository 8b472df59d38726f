// The firing range of the sample data's level 6: an arena no passage leads
// to, reached by the warp to point 7 (typed "t7" with the debug keys T),
// where the special weapons show how their shots fly. Facing east from
// where the warp sets the hero down, (606, 120), it holds:
//   ZRANGE1  a main arena x 600..860, y 100..140 under the open sky, walls
//            14 high;
//   the pickups of the five special weapons (SW_HOME, SW_SGREN, SW_HGREN,
//            SW_LGREN, SW_BONES) along his line at x 612..628;
//   a pad (face group 3, x 680..720, y 110..130) that flings a lobbed
//            grenade landing on it along a path up over the range onto the
//            target, where it bursts;
//   a lift (a fan hot spot over a striped square at x 740..748, y 116..124
//            on his line beyond the pad, face group 4) whose updraft, made
//            by the arena's script, carries a hero who steps in up to 20
//            above the floor and bobs him there;
// and the aliens (as the state trace names them):
//   ZPODS_0  the target at (830, 124), 4 north of the hero's line: a slab
//            with a pod on its west face at eye height, POD1, its weak point
//            (40 points). A blast that takes the pod's points blows it off;
//            the slab keeps 5000 health. It stands farther than a homing
//            shot flies straight, and a shot that flies on along the line
//            misses it: a homing shot fired at it from past the pickups
//            steers onto it.
// The air strike called down on the range (level 6 plays before the late
// levels) bombs it: its plane lets its ten bombs fall past the aim point.
#pragma once

#include <vector>

#include "mkdata/command_file_writer.h"
#include "mkdata/level_writer.h"
#include "mkdata/sample_arenas.h"

namespace mkdata {

// The level whose data hold the range, and the warp point into it.
constexpr int RANGE_LEVEL_DIR = 6;
constexpr i32 RANGE_WARP = 7;

// Adds the range to the level's arenas.
void add_sample_range_arenas(int level_dir, std::vector<SampleArena>& arenas);
// Adds its pickups, fan hot spot, target and the warp into it.
void add_sample_range_spots(int level_dir, LevelFile& level);
// Adds the target's type and script, the arena's record and script.
void add_sample_range_commands(int level_dir, CommandFileSource& source);

}  // namespace mkdata
