// The wilds of the sample data: level 3 (TRAVERSE\LEVEL3, the key 4 of the
// level-select keys) has, besides its courtyard, hall, corridor and yard,
// three arenas (and a closet) no passage leads to, reached by the warps to
// points 8, 9 and 0 (typed "t8" ... with the debug keys T). Their aliens
// draw random numbers, raise alarms, lose their heads, fall off the world's
// edge, wait on their animations, crawl to a spinning tooth, stand where a
// nuke comes down and fill the alien pool:
//   ZWILD   a main arena x 400..480, y -16..64, walls 16 high; its floor
//           ends at y 0 (south of it the world falls away), and a pit 3 deep
//           (x 418..430, y 44..56) lies under three floor tiles, face groups
//           1 to 3 (x 418..422, 422..426, 426..430) that give way under the
//           hero (the arena's script); warp 8 sets the hero down at
//           (406, 50) facing east. Its aliens:
//     ZBLOW_0   a soldier at (450, 50), beyond the pit: shot, its head flies
//               off and, coming down, fires a bolt at the hero;
//     ZALARM_0  a sentry at (404, 8) turning 45 degrees a second from south;
//               once it sees the hero it sounds the alarm;
//     ZLISTEN_0 a soldier at (440, 10) that waits for the alarm, then walks
//               to (420, 22);
//     ZDICE_0   a robot at (450, 30) that every second turns to a heading
//               drawn from 0, 120 and 240, now and then hops in a random
//               direction and loses a point of health about once a second;
//     ZAIM_0    a soldier at (470, 40) that turns to the hero, its aim
//               scattered by chance;
//     ZFALL_0/1 walkers at (458, 14) and (468, 24) that walk south off the
//               floor's edge two seconds after the hero comes: ZFALL_0 falls
//               out of the world and is gone, ZFALL_1's death script sets
//               it back where it started;
//     ZANIM_0   a soldier at (410, 24) that raises its gun (the animation
//               ZWAVE) and turns to 90 at the animation's fifth frame, to
//               180 once it has played out, and, held at its sixth frame the
//               second time, to 270 there.
//   ZTHROW  a main arena x 500..700, y 0..40, walls 16 high; warp 9 sets
//           the hero down at (640, 20) facing west, a row of four items
//           west of him (a tooth SW_INTER at x 634, a seal SW_SEAL at 630,
//           a bone SW_SBONE at 626 and a key SW_KEY at 622, which thrown is
//           a nuke); ZNUKED_0 and ZNUKED_1 stand at (592, 6) and (592, 34)
//           and ZSEEK_0 at (510, 34) crawls to a spinning tooth it sees. A
//           doorway in the north wall (x 580..588) leads into the closet
//           cz2 (a link arena, y 40..48), shut by a locked door ZDOOR_0
//           (the yard's door, made by the keeper ZK_0) that only a nuke's
//           blast unlocks; unlocked, it opens for a hero within 45 of it.
//   ZSPORE  a main arena x 720..780, y 0..40, walls 16 high; warp 0 sets
//           the hero down at (724, 20) facing east. ZSPAWN_0 at (760, 20)
//           sows spores (SPORE shots that lie unseen for a minute), ten a
//           frame until 420 are sown: more than the alien pool holds, so
//           the pool gives the records of the soldiers of the arenas the
//           hero left (ROOM1's) to the last ones.
#pragma once

#include <string>
#include <vector>

#include "mkdata/arena_writer.h"
#include "mkdata/command_file_writer.h"
#include "mkdata/level_writer.h"
#include "mkdata/sample_arenas.h"

namespace mkdata {

// The level whose data hold the wilds.
constexpr int WILDS_LEVEL_DIR = 3;

// Adds the three arenas to the level's arenas.
void add_sample_wilds_arenas(int level_dir, std::vector<SampleArena>& arenas);
// Adds their aliens, pickups and the warps into them.
void add_sample_wilds_spots(int level_dir, LevelFile& level);
// Adds the aliens' types, scripts and the arenas' records.
void add_sample_wilds_commands(int level_dir, CommandFileSource& source);
// The named entries of the arenas' overlay entries: the animations.
OverlayNamed sample_wilds_named(const std::string& arena);

}  // namespace mkdata
