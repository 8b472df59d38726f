// The level data file (.DTI): the level loaded with it and played for 30 frames, so that the hero stands where it puts him and the first frames draw the sky and the arenas it names.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::level_setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::play_level_with("TRAVERSE/LEVEL3/LEVEL3.DTI", {data, size});
  return 0;
}
