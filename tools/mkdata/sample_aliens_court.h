// The courtyard robots of level 6 (TRAVERSE\LEVEL6, the key 7 of the
// level-select keys): aliens in the south-west of ROOM1, clear of the
// patrol round, of the hero's start and of the line he walks from it,
// that run the byte code's commands on themselves, on other aliens, on
// sounds and on the world:
//   XK_0   at (10, 2): the quiz of the aiming, steering, animation, sound
//          and self commands and of the conditions on itself, the hero and
//          the arena; every answer right, it shows health 77 and then
//          takes the number 9 (XK.9); a wrong answer leaves 200 less the
//          right answers before it as its health;
//   XK_1   at (5, 12): walks to points and away from the hero inside its
//          limit box (x 2..9, y 9..16), a step a second and a half;
//   XK_2   at (3, 2): commands the two XKR robots at (3, 6) and (6, 5) by
//          every way of choosing them, each command turning them to its
//          own heading (10, 20, ... 70 degrees), calls them to its feet,
//          then carries XKR_1 on its head and walks east with it;
//   XK_3   at (2, 8): works on the world: face groups, the shown
//          neighbour (the corridor), the scope's zoom, the sprites it
//          carries; when the hero stands on warp point 4 (26, 33), from
//          its fifth second on, it moves him to (20, 33) facing west, and
//          two seconds later into the hall.
#pragma once

#include <string>
#include <vector>

#include "mkdata/command_file_writer.h"
#include "mkdata/level_writer.h"

namespace mkdata {

// The level whose courtyard holds these robots.
constexpr int COURT_ALIENS_LEVEL_DIR = 6;

// Adds the robots' scripts, types and table entries to that level's
// command file.
void add_sample_court_aliens(int level_dir, CommandFileSource& source);
// Adds their placements to the arena's hot spots (ROOM1 of that level).
void add_sample_court_alien_spots(int level_dir, const std::string& arena, std::vector<LevelHotSpot>& spots);

}  // namespace mkdata
