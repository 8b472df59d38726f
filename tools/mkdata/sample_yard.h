// The yard of the sample data: level 3 (TRAVERSE\LEVEL3, the key 4 of the
// level-select keys) has, besides its courtyard, hall and corridor, an
// arena no passage leads to, reached by the warp to point 7 (typed "t7"
// with the debug keys T). Its aliens show the special behaviours and the
// ways aliens move:
//   ZYARD1  a main arena, an open yard x 200..296, y 0..64, walls 16 high,
//           two blocks 10 high in its middle (x 240..244, y 10..20 and
//           44..54) to take cover behind, and a doorway in its east wall
//           (y 28..36, 10 high); the warp sets the hero down at (206, 32)
//           facing east;
//   cz1     a link arena, the closet x 296..312, y 28..36 behind the doorway.
// The aliens of ZYARD1 (type and number as the state trace names them):
//   ZK_0     the keeper by the doorway: makes the door ZDOOR_0 (to cz1) once;
//   ZDOOR_0  the door: it slides up (its animation "ZDOPEN") as the hero
//            comes within 12 of it, showing the closet behind it, and down
//            again ("ZDSHUT") when he is farther, hiding it;
//   ZSOL_0   a soldier straight ahead of the hero (284, 32): shot at, it runs
//            to cover behind one of the blocks, out of his sight, and a
//            bullet's hole is painted where it was hit;
//   ZSOL_1   a second soldier (276, 46) that roams between the move points
//            every three seconds and turns to watch a decoy it sees;
//   ZPAT_0   a patrol between the yard's corners, far ones only;
//   ZFLY_0   a flyer making strafing runs at the hero, its beam hurting him
//            when he stands in it;
//   ZFLY_1   a drone flying round a square 14 high, and ZRIDE_0 riding on it;
//   ZPEND_0  a ball on a rope 12 long from (226, 14, 16), swinging and
//            turning its swing toward the hero, dripping slime while the
//            display's detail is on;
//   ZHOP_0   a humming hopper, dripping slime while the detail is on, that
//            leaps at the hero every two and a half seconds and bursts when
//            it touches him (5 of his health);
//   ZTRAM_0  a tram on a track round the yard (running 1 to the side of
//            it) that keeps level with the hero, slowing when ahead of him and speeding up when behind;
//   ZTOWER_0 a tower 24 high in the north-east corner that draws the hero's
//            view up toward it while he faces it, and lobs four shells
//            (BOLT) from its top at him, one every three seconds;
//   ZLANE_0  a gunner at the north wall that steps to the hero's lane and
//            fires three bolts south at him;
//   SW_DUMMY a decoy to pick up at (216, 32), on the hero's way east: thrown,
//            it draws the flyer's runs and the roaming soldier's eyes.
#pragma once

#include <string>
#include <vector>

#include "mkdata/arena_writer.h"
#include "mkdata/command_file_writer.h"
#include "mkdata/level_writer.h"
#include "mkdata/sample_arenas.h"

namespace mkdata {

// The level whose data hold the yard.
constexpr int YARD_LEVEL_DIR = 3;
// The warp point that leads into it.
constexpr i32 YARD_WARP = 7;

// Adds the yard and its closet to the level's arenas.
void add_sample_yard_arenas(int level_dir, std::vector<SampleArena>& arenas);
// Adds their hot spots (the passage, the aliens, the move and patrol
// points) and the warp into the yard.
void add_sample_yard_spots(int level_dir, LevelFile& level);
// Adds the aliens' scripts, types, table entries and the arenas' records.
void add_sample_yard_aliens(int level_dir, CommandFileSource& source);
// True for the types whose placements lie in the air.
bool sample_yard_flies(const std::string& type);
// The named entries of the yard's overlay entry: the door's animations.
OverlayNamed sample_yard_named();

}  // namespace mkdata
