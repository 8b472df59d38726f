// The command files of the sample levels: the scripts of the arenas and of
// the aliens placed in them, and the models of the level's alien types.
//
// Every level has the same command file (TRAVERSE\LEVEL<n>\LEVEL<n>.CMI):
//   types     EXPLODE (the explosion, entry 0), XGHEAD (entry 1), XG, XGD
//             (its debris), XF, BOLT and CRATE, then the air strike's
//             (sample_strike.h);
//   scripts   ROOM1$XG_0 and ROOM1$XG_1 (soldiers on patrol), HALL1$XF_0 (a
//             sentry), HALL1$CRATE (a pickup); set-up scripts for XG in
//             ROOM1 and XF in HALL1;
//   records   ROOM1, HALL1 and c1 (no streamed sounds; an arena script
//             each) and C (no level-wide sounds).
// The soldier XG walks on two legs: ROOM1's overlay entry holds its walk
// cycle "XGWALK" (8 frames: the legs swing from the hips by matrix tracks,
// body, head and gun bob by delta tracks), which its set-up script loops,
// and the scripted air strike's fly-by "X_STRIKD".
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "mkdata/anim_writer.h"
#include "mkdata/arena_writer.h"
#include "mkdata/command_file_writer.h"

namespace mkdata {

CommandFileSource sample_command_source(int level_dir);
// The soldier's model: XG1_BODY, XG1_HEAD, GUN, LEG_L and LEG_R, the gun's
// muzzle and the top of the head as its reference points.
ModelSource sample_soldier();
// The soldier's walk cycle.
AnimSource sample_soldier_walk();
// The named entries of a main arena's overlay entry (the animations of the
// aliens that live there).
OverlayNamed sample_overlay_named(const std::string& arena);
// (path under the data directory, bytes) of every level's command file;
// none and a message when a script does not assemble.
std::vector<std::pair<std::string, Bytes>> sample_command_files(std::string& error);

}  // namespace mkdata
