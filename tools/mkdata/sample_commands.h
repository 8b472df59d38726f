// The command files of the sample levels: the scripts of the arenas and of
// the aliens placed in them, and the models of the level's alien types.
//
// Every level has the same command file (TRAVERSE\LEVEL<n>\LEVEL<n>.CMI):
//   types     EXPLODE (the explosion, entry 0), XGHEAD (entry 1), XG, XGD
//             (its debris), XF, BOLT and CRATE;
//   scripts   ROOM1$XG_0 and ROOM1$XG_1 (soldiers on patrol), HALL1$XF_0 (a
//             sentry), HALL1$CRATE (a pickup); set-up scripts for XG in
//             ROOM1 and XF in HALL1;
//   records   ROOM1, HALL1 and c1 (no streamed sounds; an arena script
//             each) and C (no level-wide sounds).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "mkdata/command_file_writer.h"

namespace mkdata {

CommandFileSource sample_command_source(int level_dir);
// (path under the data directory, bytes) of every level's command file;
// none and a message when a script does not assemble.
std::vector<std::pair<std::string, Bytes>> sample_command_files(std::string& error);

}  // namespace mkdata
