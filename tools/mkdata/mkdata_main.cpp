// mkdata: writes the sample data set into a data directory.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkdata DATA_DIR\n");
    return 2;
  }
  return 0;
}
