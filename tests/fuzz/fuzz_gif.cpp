// The GIF reader of the front end's backdrops, on a picture held in memory.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "render/gif.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::survive([&] {
    GifImage image{};
    if (gif_read_bytes({data, size}, image) == GIF_OK) gif_free(image);
  });
  fuzz::after_input();
  return 0;
}
