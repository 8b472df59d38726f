// The level's command file (.CMI): the level loaded with it, its aliens made from its tables and their byte code run for 30 frames of play.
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
  fuzz::write("TRAVERSE/LEVEL3/LEVEL3.CMI", {data, size});
  fuzz::play_level(30);
  fuzz::after_input();
  return 0;
}
