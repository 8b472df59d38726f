// The robots of LEVEL8's hall (TRAVERSE\LEVEL8, HALL1; the key 9 of the
// level-select keys): four robots XH that carry out the commands of the
// byte code's second range, each a group of them, and what they make. They
// wake only for a hero who arrives by the warp to point 3 (136, 60): made
// while he stands anywhere else (a hero who walks in from the corridor),
// they vanish at once, so the level plays as before.
//   XH_0  at (128, 56): the quiz of the second range's conditions (speed,
//         the hero's distance, offsets and bearing, probes of the floor,
//         the hit kinds, the reference point's sight of the hero, the
//         effects flag, a linked partner's distance and bearing); health
//         77 when every answer is right, 99 at a wrong one;
//   XH_1  at (142, 36): the acrobat: sets its own working values, roams to
//         the move point (138, 44), turns, makes a partner XHS, dodges,
//         pairs and picks others, is moved away, lobbed and put in a lane,
//         jumps, and at last swings on a rope from (142, 36, 12); health
//         77 when its four tests came out right;
//   XH_2  at (130, 34): the keeper of the world: the face groups, the
//         arena's meter, a message (the jump key's help line), shows the
//         corridor c1 as the neighbour (3 s after it starts), moves the
//         hero 4 west (4 s), knocks him down (5 s) and knocks him back (6
//         s); health 77 at its end;
//   XH_3  at (100, 26): the maker: a door XHD to the corridor at the hall's
//         west doorway (86, 20), a row of three XHR along a path at y 12
//         (they last four seconds), explosions at an offset and at its head,
//         and a blast beside the hero (2 s) that hurts him; health 77 when
//         the row was made.
#pragma once

#include <string>
#include <vector>

#include "mkdata/command_file_writer.h"
#include "mkdata/level_writer.h"

namespace mkdata {

// The level directory whose hall holds these robots.
constexpr int HALL_ROBOTS_LEVEL_DIR = 8;

// Adds the robots' scripts, types and table entries to the command file of
// that level.
void add_sample_hall_robots(int level_dir, CommandFileSource& source);
// Adds the robots' placements and the move point to the hall's hot spots.
void add_sample_hall_robot_spots(int level_dir, const std::string& arena, std::vector<LevelHotSpot>& spots);

}  // namespace mkdata
