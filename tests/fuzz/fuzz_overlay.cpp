// The level's overlay file (.MTO): the level loaded with it, so that the start arena's entry streams in with its materials, colours, geometry, named records and sounds, and 30 frames played in it.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::init();
    fuzz::write(fuzz::level_files());
    fuzz::level_services();
    return true;
  }();
  (void)ready;
  fuzz::write("TRAVERSE/LEVEL3/LEVEL3O.MTO", {data, size});
  fuzz::play_level(30);
  fuzz::after_input();
  return 0;
}
