// One traverse level of the sample data as the sources its files are
// written from: the command file, the level data, the arenas and the named
// entries of the main arenas' overlay entries. A fixture level (test data
// for what the campaign never holds) takes a sample level's sources,
// changes them and writes the level again through the same writers.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mkdata/arena_writer.h"
#include "mkdata/command_file_writer.h"
#include "mkdata/level_writer.h"
#include "mkdata/sample_arenas.h"

namespace mkdata {

struct SampleLevelSources {
  int level_dir = 0;
  CommandFileSource commands;                 // LEVEL<n>.CMI
  LevelFile level;                            // LEVEL<n>.DTI
  std::vector<SampleArena> arenas;            // LEVEL<n>O.MTO (main arenas), LEVEL<n>O.SNI (link arenas)
  std::map<std::string, OverlayNamed> named;  // each main arena's named entries (animations, models)
};

SampleLevelSources sample_level_sources(int level_dir);

// The level's four files (path under the data directory, bytes); none and
// a message when its script does not assemble.
std::vector<std::pair<std::string, Bytes>> level_source_files(const SampleLevelSources& s, std::string& error);

}  // namespace mkdata
