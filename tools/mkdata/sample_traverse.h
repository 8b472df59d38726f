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
#include "mkdata/sound_writer.h"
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

// The traverse directory of the switch -small, TRAVSMAL, holds the levels
// the campaign plays (the directories of the level table's first six
// entries) as TRAVERSE holds them, but smaller: every sound in 8 bits at no
// more than 11025 Hz (smaller_sound) and the sky panorama half as wide, so
// that it goes round the horizon twice. TRAVERSE's own sprite bank and
// sound list are there too, the sound list made smaller as well.
bool small_traverse_holds(int level_dir);
// The path in TRAVSMAL of a path under TRAVERSE/.
std::string small_traverse_path(const std::string& traverse_path);
// A level's file of TRAVERSE (level_dir 0: one of TRAVERSE's own), and its
// copy in TRAVSMAL when that holds the level.
void add_traverse_file(std::vector<std::pair<std::string, Bytes>>& files, int level_dir, const std::string& path,
                       Bytes bytes);
std::vector<SoundItem> smaller_sounds(std::vector<SoundItem> sounds);

}  // namespace mkdata
