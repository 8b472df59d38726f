// Writers of the game's data formats, used by mkdata and by the tests to
// build fixtures. Each writer produces the bytes of one file format.
#pragma once

#include "shell/bytes.h"
