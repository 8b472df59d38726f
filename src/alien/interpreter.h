// The alien command interpreter: runs the byte-coded scripts of the level's
// command file.
#pragma once

#include "shell/types.h"

struct Arena;

// Runs the command stream at `offset` of the command file on a scratch
// Alien of the arena until it yields or ends; `byte` is handed to the
// script as the kind of what started it.
void run_commands_scratch(u32 offset, Arena* arena, u8 byte);
