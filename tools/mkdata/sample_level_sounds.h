// The sounds of level play in the sample data, synthesised from tones,
// filtered noise and envelopes (no recorded sound).
#pragma once

#include <vector>

#include "mkdata/sound_writer.h"

namespace mkdata {

// TRAVERSE\TRAVERSE.SNI: what every level plays: the guns, the sniper view,
// the hero's steps, slides, landings and chute, the aliens' fire and deaths,
// the pickups, the fan, the rides' engine and board.
std::vector<SoundItem> sample_traverse_sounds();

// TRAVERSE\LEVELn\LEVELnS.SNI: the level's own: the end-of-level tornado
// and blast, the air-strike bombs' fall, and the level's default ambient
// loop (named by the command file's "C" record).
std::vector<SoundItem> sample_level_sounds();

// The arenas' own ambient loops, streamed from the level's bank
// TRAVERSE\LEVELn\LEVELnO.SNI; every pair fits the stream buffer.
std::vector<SoundItem> sample_ambient_sounds();

// The ambient names of the command file's records: the level's default
// pair ("C") and each main arena's pair.
constexpr const char* DEFAULT_AMBIENT = "AMBAIR";
constexpr const char* ROOM_AMBIENT[2] = {"WINDLOOP", "BIRDS"};
constexpr const char* HALL_AMBIENT[2] = {"HALLHUM", "DRIPS"};

}  // namespace mkdata
