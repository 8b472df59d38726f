// The free fall's bank FALL3D\FALL3D.BNI and sound list FALL3D\FALL3D.SNI:
// the space backdrop and its palette, the moon and the earth, the pick-up
// and flare sprites, the skull, each level's palette and power-up list, the
// zoom run lists, the actors' models and animations and the HUD's pictures.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "mkdata/writers.h"

namespace mkdata {

// The power-ups each fall drops (level directory 1..5), in list order.
std::vector<std::string> sample_fall_pickups(int level_dir);
// The items of FALL3D.BNI, by name.
std::vector<NamedItem> sample_fall_bank();
// Every file: (path under the data directory, bytes).
std::vector<std::pair<std::string, Bytes>> sample_fall_files();

}  // namespace mkdata
