// The special weapons of the sample data: their models, as enemy types of
// every level's command file, and the animations the aliens' code starts on
// them, as records of the level bank.
//
// Types: SW_DUMMY (BODY, HEAD), SW_INTER (JAW_U, JAW_L), SW_THUMP (BASE,
// HAMMER), SW_NUKE (STEM, CLOUD), SW_H150 (BODY, LEG_L, LEG_R).
// Animations (played at an animation speed of 30): "SW_DUM_M" the decoy's
// dance (looping); "SW_INTER" the tooth's bite; "SW_THUMP" 140 frames, the
// hammer down at each of the thump frames; "SW_NUKE" 120 frames, the cloud
// growing (more than 70 frames, so the flash ramps); "H150_I" the runaway
// looking about; "H150_R" its run (looping).
#pragma once

#include <vector>

#include "mkdata/command_file_writer.h"
#include "mkdata/writers.h"

namespace mkdata {

std::vector<CmiEnemyType> sample_special_types();
std::vector<NamedItem> sample_special_anims();

}  // namespace mkdata
