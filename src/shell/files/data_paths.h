// Where data files are found: the CD and hard-disk data directories of the
// configuration (cddata, hddata), the install mode (hduse), the SAVES and
// SCRATCH directories under hddata, and the openers the loaders use.
//
// Game paths are DOS-style ("MISC\OPTIONS.BNI"); the file layer maps them
// onto the host (shell/files/file_io.h).
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "shell/files/scratch_cache.h"
#include "shell/types.h"

// Values of hduse.
enum InstallMode : i32 {
  INSTALL_CD = 1,              // everything from cddata
  INSTALL_CD_CACHE = 2,        // the overlay and geometry files through SCRATCH (the default)
  INSTALL_CD_CACHE_CLEAN = 3,  // as 2, SCRATCH emptied at exit
  INSTALL_CACHE_ALL = 4,       // every level file and the next parts' files through SCRATCH
  INSTALL_CACHE_ALL_CLEAN = 5, // as 4, SCRATCH emptied at exit
  INSTALL_HARD_DISK = 6,       // hddata first, each file falling back to cddata
};

// The install mode in force: hduse, with every value outside 1..6 read as 2.
InstallMode install_mode();

// The level directory number of each level index (LEVEL%d under the
// traverse directory).
inline constexpr std::array<i32, 8> LevelTable = {7, 6, 3, 4, 8, 5, 2, 1};

// base + separator + name. The separator '\' is added unless the base is
// empty or already ends in a separator.
std::string path_join(std::string_view base, std::string_view name);
// The name under hddata in mode 6, else under cddata.
std::string data_path(std::string_view name);
// The name under hddata in every mode.
std::string hd_path(std::string_view name);
// hddata\SAVES\name.
std::string save_dir_path(std::string_view name);
// hddata\SCRATCH\name.
std::string scratch_dir_path(std::string_view name);

// The base name of a path (after its last '/' or '\') and how much of it a
// copy check compares: up to and including its last dot, or all of it.
struct BaseName {
  std::string_view name;
  size_t compare_length;
};
BaseName path_base_name(std::string_view path);

// Openers: a buffered handle, or null when the file cannot be opened.
// The data path; in mode 6 a file missing under hddata is opened under cddata.
FILE* zulfopen(std::string_view name, const char* mode);
// The hard-disk copy first (in every mode), else zulfopen. Used for the
// language resource file.
FILE* open_hd_first(std::string_view name, const char* mode);
// The name as given (the configuration file).
FILE* plain_open(std::string_view name, const char* mode);
