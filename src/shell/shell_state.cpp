/*
 * Holds the one shared shell block and zeroes it bytewise.
 */
#include "shell/shell_state.h"

#include <cstring>

ShellState shell{};

void shell_state_clear() { std::memset(&shell, 0, sizeof shell); }
