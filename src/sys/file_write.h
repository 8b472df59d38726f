// Files the hosts write (captured frames and sound): written under a
// temporary name beside the final one and renamed into place, so a file in
// place is always whole.
#pragma once

#include <span>
#include <string>

#include "shell/types.h"

// False when any write, the close or the rename failed (the temporary file
// is removed then).
bool write_file_atomic(const std::string& path, std::span<const u8> bytes);
