// The files a traverse level reads besides its arenas, level data,
// materials and command file: the level sprite bank TRAVSPRT.BNI (the
// sniper scope, the HUD's pictures, the special-weapon symbols and the
// bullet holes), the traverse sound list TRAVERSE.SNI (the hits) and each
// level's own sound list LEVEL<n>S.SNI.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "mkdata/sample_data.h"
#include "mkdata/writers.h"

namespace mkdata {

// The HUD's digit strip "SNIP_TXT": digits 0 to 9 in cells of
// HUD_DIGIT_W x HUD_DIGIT_H pixels, each drawn in the face colour over a
// shadow, on the transparent 0.
constexpr int HUD_DIGIT_W = 8, HUD_DIGIT_H = 8;
constexpr u8 HUD_DIGIT_FACE = SYS_WHITE, HUD_DIGIT_SHADOW = SYS_INK;

// The items of TRAVSPRT.BNI, by name.
std::vector<NamedItem> sample_traverse_sprites();
// Every file: (path under the data directory, bytes).
std::vector<std::pair<std::string, Bytes>> sample_traverse_files();

}  // namespace mkdata
