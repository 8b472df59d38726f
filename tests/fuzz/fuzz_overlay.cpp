// The level's overlay file (.MTO): the level loaded with it, so that the start arena's entry streams in with its materials, colours, geometry, named records and sounds, and 30 frames played in it.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::level_setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::play_level_with("TRAVERSE/LEVEL3/LEVEL3O.MTO", {data, size});
  return 0;
}
