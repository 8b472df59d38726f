// Local copies of data files in hddata\SCRATCH, made where the install mode
// asks for them: the level's overlay and geometry files (modes 2 to 5) and
// every level file and the next parts' shared files (modes 4 and 5). A copy
// is checked against the base name its source stores in bytes 4..19 and is
// written under a temporary name, so a copy in place is always whole.
#pragma once

#include <cstdio>
#include <string_view>

#include "shell/types.h"

// Called with the bytes copied so far and the total while a copy runs.
using CopyProgress = void (*)(u32 done, u32 total);

// Copies source to destination (both game paths) in 64 KB pieces and gives
// the copy the source's time stamps. A source that cannot be opened or a
// destination that cannot be written stops the program ("Error
// opening/accessing %s"); a failed read or write stops it with "Error in
// data in %s".
void copy_file(std::string_view source, std::string_view destination, CopyProgress progress);
// Copies the data file `name` to SCRATCH\scratch_name unless the copy there
// is current.
void copy_if_stale(std::string_view name, std::string_view scratch_name, CopyProgress progress);
// Copies the data file `name` to SCRATCH\<its base name> when no copy exists.
void copy_if_missing(std::string_view name, CopyProgress progress);
// 1 when both files can be examined and their sizes and modification times
// are equal.
int file_same_stamp(std::string_view a, std::string_view b);

// Modes 4 and 5: the copy SCRATCH\<base name>, made first when missing (no
// name check). Other modes: zulfopen.
FILE* scratch_open(std::string_view name, const char* mode);
// Outside modes 1 and 6: the copy SCRATCH\scratch_name, made again first
// when it is not current. Modes 1 and 6: zulfopen.
FILE* cached_open(std::string_view name, std::string_view scratch_name, const char* mode);
// Modes 4 and 5: cached_open; other modes zulfopen.
FILE* level_file_open(std::string_view name, std::string_view scratch_name, const char* mode);

// Makes `level` the current level and copies its files into SCRATCH as the
// install mode asks, with the loading bar.
void copy_level_files(int level);
// Empties SCRATCH at exit in modes 3 and 5.
void scratch_clean();
