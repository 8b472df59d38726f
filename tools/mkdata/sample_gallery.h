// The gallery of the sample data's level 4: an arena no passage leads to,
// reached by the warp to point 7 (typed "t7" with the debug keys T), whose
// walls and aliens show how textures are drawn and changed in play. Facing
// east from where the warp sets the hero down, (404, 115), it holds:
//   ZGALL1   a main arena x 388..470, y 100..130 under the open sky, walls
//            12 high;
//   on the far east wall a picture (GALPIC, a texture that does not wrap)
//            seen from afar, where the low detail steps its texture
//            affinely;
//   on the north wall, near him, a panel and two grilles standing before
//            it, drawn with the two-point span group: a texture that does not
//            wrap (GALPLN), one that does not wrap and lets colour 0 through
//            (GALKEY), and the level's grate (GRATE1);
//   on the south wall a screen (GALWAVE, the arena's own texture animated
//            by delta frames) that the arena's script runs at six frames a
//            second, and a stretch of wall (face group 2) that the script
//            paints yellow three seconds after the arena is shown;
//   a glass pane (the first tint) whose edges are outlined through the
//            same blend table;
// and the aliens (as the state trace names them):
//   ZGLOBE_0 a box on the floor wrapped in GALDELT, a texture animated by
//            delta frames that its script steps four times a second;
//   ZLAMP_0  a sign hung in the air by three wires from its corners, lines
//            from its reference points to the anchors its script sets;
//   ZTGT_0   a target 24 ahead of the hero, its texture (GALTGT) one that
//            does not wrap: a shot's hole is painted into it where it is hit.
#pragma once

#include <vector>

#include "mkdata/command_file_writer.h"
#include "mkdata/level_writer.h"
#include "mkdata/material_writer.h"
#include "mkdata/sample_arenas.h"

namespace mkdata {

// The level whose data hold the gallery, and the warp point into it.
constexpr int GALLERY_LEVEL_DIR = 4;
constexpr i32 GALLERY_WARP = 7;

// Adds the gallery to the level's arenas.
void add_sample_gallery_arenas(int level_dir, std::vector<SampleArena>& arenas);
// Adds the textures of its aliens to the level's own material list (an
// alien type finds its textures when the level loads, before the gallery's
// overlay entry is in).
void add_sample_gallery_materials(int level_dir, std::vector<MaterialEntry>& materials);
// Adds its aliens' placements and the warp into it.
void add_sample_gallery_spots(int level_dir, LevelFile& level);
// Adds the aliens' scripts, types and table entries and the arena's record.
void add_sample_gallery_aliens(int level_dir, CommandFileSource& source);

}  // namespace mkdata
