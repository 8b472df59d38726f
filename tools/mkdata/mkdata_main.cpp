// mkdata: writes the sample data set into a data directory.
#include <cstdio>
#include <string>

#include "mkdata/sample_data.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkdata DATA_DIR\n");
    return 2;
  }
  std::string error;
  if (!mkdata::write_sample_data(argv[1], error)) {
    std::fprintf(stderr, "mkdata: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
