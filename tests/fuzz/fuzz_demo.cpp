// Demo recordings: demo mode started on a list that names the recording,
// which is opened, its game set up (a level start or a snapshot's world)
// and played back frame by frame from its KEYS and RATE packets for up to
// 60 frames. Inputs are the recording without its header words
// (fuzz::sealed puts them in).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "shell/saves/demo.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::sample_setup();
  constexpr std::string_view list = "FUZZ.DEM LOAD_1.LBB\n";
  fuzz::write("DEMODEMO_SET.TXT", {reinterpret_cast<const u8*>(list.data()), list.size()});
  // The picture's two seconds pass at once; when demo mode ends nothing
  // of the front end starts.
  static u32 ms = 0;
  demo_services.clock_ms = [] { return ms += 500; };
  demo_services.sleep_ms = [](u32) {};
  demo_services.options_enter = [](int) {};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write("demo/FUZZ.DEM", fuzz::sealed({data, size}));
  fuzz::survive(demo_start);
  if (demo_state.demo_playing) fuzz::play_running_part(60);
  fuzz::survive(demo_stop);
  fuzz::after_input();
  return 0;
}
