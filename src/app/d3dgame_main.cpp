// d3dgame: the program that draws its 3D view through Direct3D and all its
// 2D drawing into a 16-bit back surface. It runs the same game as swgame;
// the run-time program flag makes every place where the two differ take
// d3dgame's way.
#include <string>

#include "shell/program.h"
#include "shell/run/fatal_exit.h"
#include "shell/run/startup.h"
#include "sys/host.h"

int main(int argc, char** argv) {
  running_program = Program::d3dgame;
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
