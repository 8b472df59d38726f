// What the sample levels hold for play besides their arenas and patrols:
// pickups of every special weapon, item and health kind, the three rides,
// a gunner that shoots at the hero, a mine, a practice target and the exit
// pad whose touch ends the level.
//
// Every level's command file holds all of their types and scripts; each
// level places its own share of them (`sample_play_spots`). The hero starts
// in ROOM1 at (8, 20) facing east, and what a level offers lies on that
// line, so that walking ahead meets it:
//   LEVEL3..8    the exit pad at (130, 66) at the end of HALL1's long arm
//                (but LEVEL5, the last level, which ends in its finale
//                there: sample_events.h);
//                a band across ROOM1 (x 22..26) that hides the corridor
//                again behind a hero walking back west;
//   LEVEL6       the health pickups SW_H25, SW_H50, SW_H100, SW_H01 and
//                the lightning SW_LTN (which drops a cow on the alien
//                ahead) at x 12..28, the XD craft at x 40 (it runs for six
//                seconds, then throws the hero off), a gunner XGUN guarding
//                the doorway at x 58, a mine behind the start at x 3, and
//                the runaway SW_H150 in HALL1;
//   LEVEL7       the special weapons' pickups SW_HOME, SW_SGREN, SW_HGREN,
//                SW_LGREN, SW_BONES at x 12..28, a practice target at x 44,
//                off that line a snowboard at (8, 2.5) south of the start
//                facing east (it says what it is, runs its course east along
//                the courtyard's south side and drops the hero at x 52..56),
//                and in HALL1 the items
//                SW_GATT, SW_KEY, SW_SEAL, SW_SBONE and the bone flake
//                BONEFLC at x 86..98;
//   LEVEL8       the items SW_DUMMY, SW_INTER, SW_TWIST, SW_THUMP, SW_HBOMB
//                at x 12..28 and the strike craft at x 40 (it flies the
//                hero round the courtyard for five seconds, and the fire
//                key drops its bombs, XBN_BOMB); the upper part of the
//                courtyard's ramp is a slide zone (ROOM1's script
//                room_slide_arena) that sends the hero sliding back down
//                it, and a band on the floor at x 14..22 ends the slide.
// LEVEL3 (the title menu's key 4) and LEVEL4 hold only the pad and the
// band, LEVEL5 the band. LEVEL1 and LEVEL2, which the game never plays,
// have none of it.
//
// Warp points of LEVEL3 to LEVEL8 (typed "t" and the digit with the debug
// keys T): 4 at the foot of ROOM1's ramp facing up it, 5 a few steps before
// the exit pad (LEVEL5: the finale's turret) facing it, 6 east of ROOM1's block facing it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "mkdata/command_file_writer.h"
#include "mkdata/level_writer.h"

namespace mkdata {

// The enemy types of the pickups, rides, gunner, mine, target and exit.
std::vector<CmiEnemyType> sample_play_types();
// Their scripts, in the assembler's form.
std::string sample_play_script();
// Command-file table entries: main scripts by placement and init scripts.
std::vector<CmiEntry> sample_play_main_scripts();
std::vector<CmiEntry> sample_play_init_scripts();
// Level `level_dir`'s own scripts among the command file's arena records.
void sample_play_records(int level_dir, std::vector<CmiRecord>& records);
// The warp points, given the indices of ROOM1 and HALL1 in the arena table.
std::vector<LevelWarp> sample_play_warps(int level_dir, i32 room, i32 hall);
// The hot spots that level `level_dir` adds to the named arena.
std::vector<LevelHotSpot> sample_play_spots(int level_dir, const std::string& arena);

// A key of a path that aliens follow (a ride's course, a flight): its time
// and position.
struct PathKey {
  i32 time;
  std::array<f32, 3> pos;
};
// A path record in the assembler's data directives, under `label`: the key
// count, then each key's time, position and the tangents that make a smooth
// curve through the positions (the ends take the direction to their
// neighbour).
std::string path_text(const char* label, const std::vector<PathKey>& keys);

}  // namespace mkdata
