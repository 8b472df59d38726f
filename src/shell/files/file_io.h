// Room shell/files: files on disk, whole-file loaders, banks, the language file and fonts, the configuration.
//
// The game's file layer on the host file system. The data names DOS-style
// paths ("MISC\ZULFONT.FTI", upper case); here '\' becomes '/' and every
// component of a path is found case-blind among the real directory entries.
// Files that must never be left half-written (configuration, scratch
// copies, saves) are written under a temporary name and renamed into place.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "shell/types.h"

// The host path for a game path: separators mapped, each existing component
// replaced by the directory entry that matches it case-blind (an exact match
// first, else the first in byte order). Components that do not exist are
// kept as given, so a new file is created under the name asked for.
std::string host_path(std::string_view name);

// Opens a game path with a C-library mode ("rb", "wb", "rt", "wt", "at");
// null when it cannot be opened. Text and binary modes are the same here.
FILE* file_open(std::string_view name, const char* mode);

// The names of the regular files directly in a game directory whose names
// end in `extension` (".SAV"), compared case-blind, in no set order; none
// when the directory cannot be read.
std::vector<std::string> file_list(std::string_view dir, std::string_view extension);

// Size and modification time of a file; false when it cannot be examined.
struct FileStamp {
  u64 size;
  i64 mtime_sec;
  i64 mtime_nsec;
  i64 atime_sec;
  i64 atime_nsec;
};
bool file_stamp(std::string_view name, FileStamp& out);
// Gives the file the access and modification times of the stamp.
bool file_set_times(std::string_view name, const FileStamp& stamp);

// A file written whole under a temporary name beside its final name and
// renamed over it only once every byte has been written.
struct AtomicFile {
  FILE* file = nullptr;
  std::string final_path;  // host path
  std::string temp_path;   // host path
};
// Opens the temporary file for writing ("wb" or "wt"); null on failure.
FILE* atomic_open(AtomicFile& af, std::string_view name, const char* mode);
// Closes the file and renames it into place. False (and the temporary file
// removed, the old file untouched) when any write, the close or the rename
// failed.
bool atomic_commit(AtomicFile& af);
// Closes and removes the temporary file; the old file stays as it was.
void atomic_discard(AtomicFile& af);
