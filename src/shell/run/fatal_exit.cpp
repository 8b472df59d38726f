#include "shell/run/fatal_exit.h"

#include <cstdio>
#include <cstdlib>

#include "platform/input.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "render/screen_buffer.h"
#include "shell/files/data_paths.h"
#include "shell/run/error_log.h"
#include "shell/input/keyboard.h"
#include "shell/run/startup.h"

#ifdef ZUL_COVERAGE
// Writes the line counters of a coverage build, which _Exit would lose.
extern "C" void __gcov_dump();
#endif

namespace {
bool leaving = false;
}  // namespace

void (*fatal_exit_last)() = nullptr;
void (*fatal_exit_hook)(int code) = nullptr;

// Releases what start-up brought up, then leaves without running static
// destructors or exit handlers: the game's state is half torn down at this
// point and must not be touched again. A fatal error raised while leaving
// ends the process at once.
void fatal_exit(int code) {
  if (fatal_exit_hook) fatal_exit_hook(code);
  if (!leaving) {
    leaving = true;
    StartupProgress& up = startup_progress;
    if (up.screen) screen_buffer_release();
    if (up.sound) SndShutdown();
    if (up.keys) keys_forget();
    if (up.input) input_shutdown();
    if (up.platform) platform_shutdown();
    up = StartupProgress{};
    error_log_note();
    scratch_clean();
    if (fatal_exit_last) fatal_exit_last();
  }
  std::fflush(nullptr);
#ifdef ZUL_COVERAGE
  __gcov_dump();
#endif
  std::_Exit(code);
}
