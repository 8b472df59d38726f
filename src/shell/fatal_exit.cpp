#include "shell/fatal_exit.h"

#include <cstdio>
#include <cstdlib>

#include "shell/error_log.h"

// Leaves without running static destructors or exit handlers: the game's
// state is half torn down at this point and must not be touched again.
void fatal_exit(int code) {
  error_log_note();
  std::fflush(nullptr);
  std::_Exit(code);
}
