// The living aliens of the sample data: level 4 (TRAVERSE\LEVEL4, the key
// 5 of the level-select keys) peoples its courtyard ROOM1 with aliens that
// show their scripts at work:
//   XG_0  a soldier on patrol, from patrol point to patrol point (three
//         patrol points between the courtyard's south pillar and its pool);
//   XG_1  a shooter: a soldier that watches the hero and fires bolts at him
//         while he is within 30 of it;
//   XG_2  a target straight ahead of the hero's start, 22 away: one shot
//         kills it, its head flies off and it blows up a second later;
//   XW_0  a flying drone circling over the courtyard, which XW_1 to XW_4
//         follow in formation, two on each side of it and 8 above it.
// Its hall HALL1 holds five robots XQ that answer the byte code's commands:
//   XQ_0  at (108, 26): the quiz of the flow and condition commands
//         (health 77 when every answer is right, 99 at a wrong one);
//   XQ_1  at (92, 14): pushed about every half second inside its limit box
//         (x 88..98, y 11..17);
//   XQ_2  at (124, 16): makes shells XQS by every way of making aliens (and
//         a box alien) that burst three seconds later;
//   XQ_3  at (132, 24): stacks a chain of three links XQC on its head and
//         lets them fall four seconds later;
//   XQ_4  at (144, 34): sets the fans (a gust across the long arm at
//         y 53..58, a lift over the low block, a belt on the pillar's
//         faces) and makes the long arm's pillar (face group 1) break at
//         the third hit of the hero's gun.
// The other levels are left as they are.
#pragma once

#include <string>
#include <vector>

#include "mkdata/command_file_writer.h"
#include "mkdata/level_writer.h"

namespace mkdata {

// The level whose command file and level data hold these aliens.
constexpr int ALIENS_LEVEL_DIR = 4;

// Adds the aliens' scripts, types and table entries to the command file of
// that level (a placement's script given here takes the place of the one
// the file had).
void add_sample_aliens(int level_dir, CommandFileSource& source);
// True for the types whose placements lie in the air (the drones).
bool sample_alien_flies(const std::string& type);
// Adds the aliens' placements and patrol points to an arena's hot spots.
void add_sample_alien_spots(int level_dir, const std::string& arena, std::vector<LevelHotSpot>& spots);

}  // namespace mkdata
