// Where data files are found: the CD and hard-disk data directories, the
// install modes, the SAVES and SCRATCH directories, and the openers.
#pragma once

#include <string>
#include <string_view>

// The path of a file in the saves directory (hddata/SAVES/name).
std::string save_dir_path(std::string_view name);
// Copies the files of a level into SCRATCH where the install mode asks for it.
void copy_level_files(int level);
// Empties SCRATCH at exit where the install mode asks for it.
void scratch_clean();
