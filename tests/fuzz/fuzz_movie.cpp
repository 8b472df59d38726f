// MVE movies: played to their end on the headless display with sound, as
// the finish sequence plays the closing movie.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/movie_play.h"
#include "sys/host_headless.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write("MISC/FLIC/FUZZ.MVE", {data, size});
  const u64 before = headless.frames_shown;
  const bool whole = fuzz::survive([] { PlayMovieFile("MISC\\FLIC\\FUZZ.MVE"); });
  fuzz::tell("movie: %s, %d frames shown", whole ? "whole" : "fatal", int(headless.frames_shown - before));
  fuzz::after_input();
  return 0;
}
