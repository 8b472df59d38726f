// The far arenas of level 8 (TRAVERSE\LEVEL8, the key 9 of the level-select
// keys): arenas no passage from the courtyard leads to, reached by the warps
// to points 7, 8, 9 and 0 (typed "t7" ... with the debug keys T), that show
// the rules of the arena streaming, of the hero's falls and ledges, and of
// the arenas the rules name.
//   MEAT_3   a main arena, the lane x 400..420, y 3970..4030 between walls
//            16 high (x 396..424) with doorways 10 high at its ends:
//            the link arenas it streams in are chosen by the hero's y, those
//            whose name has a 1 at its seventh letter south of y 4000, those
//            with a 3 north of it; warp 7 sets the hero down at (410, 3975)
//            facing north; the lane's east side (x 414..419) south of y 3985
//            is a slide zone that sends the hero sliding south into CMEAT_1;
//   CMEAT_1  a link arena, the lane's south end y 3950..3970; warp 8 sets
//            the hero down in it at (410, 3960) facing north (from outside
//            the lane its geometry comes with MEAT_3's overlay entry); a
//            snowboard waits at (405, 3959) facing north, and its course
//            runs up the lane into MEAT_3 (it cannot hop in CMEAT_1);
//   CMEAT_3  a link arena, the lane's north end y 4030..4050; the crossings
//            between the three lie across y (south and north passages);
//   cLONE    a link arena no main arena joins: a floor x 520..580,
//            y 0..40, ending in nothing at x 580 (the world ends 50 below
//            it), and a tower x 520..530, y 15..25, 100 high; warp 9 sets
//            the hero down on the tower's top at (524, 20) facing east;
//   DANT_2   a main arena x 440..500, y 0..40, walls 16 high: two SW_HBOMB
//            and two SW_GATT pickups and a SW_H150 in a row along y 10 from
//            x 446 (in this arena a second heavy bomb adds just one), a
//            block x 480..484, y 4..16, 10 high, whose top a jump against
//            it from the west reaches, and a belt x 440..476, y 24..32 that
//            runs east for three seconds and stands for three by turns (a
//            directional fan on its face group); warp 0 sets
//            the hero down at (442, 10) facing east.
#pragma once

#include <vector>

#include "mkdata/command_file_writer.h"
#include "mkdata/level_writer.h"
#include "mkdata/sample_arenas.h"

namespace mkdata {

constexpr int LEVELPLAY_LEVEL_DIR = 8;

// Level 8 gets the arenas above at the end of its table.
void add_sample_levelplay_arenas(int level_dir, std::vector<SampleArena>& arenas);
// Their hot spots (passages, show and preload triggers, pickups) and warps.
void add_sample_levelplay_spots(int level_dir, LevelFile& f);
// The pickups' scripts.
void add_sample_levelplay_commands(int level_dir, CommandFileSource& source);
// True at the point high over DANT_2's floor where its apple starts, to
// fall under its parachute as the hero comes in.
bool sample_levelplay_drops_from(const f32 pos[3]);

}  // namespace mkdata
