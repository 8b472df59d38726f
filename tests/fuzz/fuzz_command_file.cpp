// The level's command file (.CMI): the level loaded with it, its aliens made from its tables and their byte code run for 30 frames of play.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::level_setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::play_level_with("TRAVERSE/LEVEL3/LEVEL3.CMI", {data, size});
  return 0;
}
