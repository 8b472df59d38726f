// The files a traverse level reads besides its arenas, level data,
// materials and command file: the level sprite bank TRAVSPRT.BNI (the
// sniper scope, the HUD's pictures, the special-weapon symbols and the
// bullet holes), the traverse sound list TRAVERSE.SNI (the hits) and each
// level's own sound list LEVEL<n>S.SNI.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "mkdata/writers.h"

namespace mkdata {

// The items of TRAVSPRT.BNI, by name.
std::vector<NamedItem> sample_traverse_sprites();
// Every file: (path under the data directory, bytes).
std::vector<std::pair<std::string, Bytes>> sample_traverse_files();

}  // namespace mkdata
