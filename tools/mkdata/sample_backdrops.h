// Further title backdrops, stored the other ways a GIF file may be: they
// take their turns after VUDA_001.GIF and VUDA_002.GIF while the title menu
// waits (or the player presses Right).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "mkdata/writers.h"

namespace mkdata {

// MISC\VUDA_003.GIF: a scene stored interlaced, behind a comment
// extension block; MISC\VUDA_004.GIF: a picture smaller than the view,
// which the title menu passes over (the turns start again with the
// default backdrop).
std::vector<std::pair<std::string, Bytes>> sample_more_backdrops();
// The 600 x 360 scene VUDA_003.GIF holds (colours 64..255 of
// theme_palette(0)).
std::vector<u8> interlaced_backdrop_scene();

}  // namespace mkdata
