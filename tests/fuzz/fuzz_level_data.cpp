// The level data file (.DTI): the level loaded with it and played for 30 frames, so that the hero stands where it puts him and the first frames draw the sky and the arenas it names.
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
  fuzz::write("TRAVERSE/LEVEL3/LEVEL3.DTI", {data, size});
  fuzz::play_level(30);
  fuzz::after_input();
  return 0;
}
