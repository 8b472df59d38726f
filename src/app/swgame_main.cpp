// swgame: the software-rendered program. The words of the command line are
// joined with blanks into the one line the game reads; the process exits
// with the game's result.
#include <string>

#include "shell/run/fatal_exit.h"
#include "shell/run/startup.h"
#include "sys/host.h"

int main(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  if (!host_select_and_start()) return 1;
  fatal_exit_last = host_stop;
  int result = WinMain(nullptr, nullptr, line.data(), 1);
  host_stop();
  return result;
}
