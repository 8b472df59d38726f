// Which of the two programs is running. Each program's main sets it before
// anything else runs; every place where d3dgame works differently from
// swgame asks it, so both paths are always built and tested together.
#pragma once

#include "shell/types.h"

enum class Program : u8 { swgame, d3dgame };

extern Program running_program;

inline bool is_d3dgame() { return running_program == Program::d3dgame; }
