// swgame: the software-rendered program.
#include <cstdio>

int main() {
  std::puts("swgame");
  return 0;
}
