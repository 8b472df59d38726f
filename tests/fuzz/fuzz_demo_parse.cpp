// Demo recordings, parsed alone: opened as demo mode opens them (length,
// sum, the DEMO, KEYS and RATE packets of the header), their game packet
// read, then their packets read as playback reads them, a KEYS and a RATE
// packet a frame, to the end, with no game set up (fuzz_demo plays the recording; this one runs
// thousands of inputs a second). Inputs are the recording without its
// header words (fuzz::sealed puts them in).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "shell/saves/demo.h"
#include "shell/saves/save_game.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write("demo/FUZZ.DEM", fuzz::sealed({data, size}));
  int frames = -1;
  const bool whole = fuzz::survive([&] {
    if (!demo_open("FUZZ.DEM")) return;
    u8 game[GAME_PACKET_SIZE];
    if (!demo_read_packet("GAME", game)) return;
    game_words_loadable(get_game_words(game));
    u8 keys[20], rate[4];
    for (frames = 0; frames < 100000; ++frames)
      if (!demo_read_packet("KEYS", keys) || !demo_read_packet("RATE", rate)) break;
  });
  fuzz::tell("demo: %s, %d frames", whole ? "read" : "fatal", frames);
  demo_close();
  fuzz::after_input();
  return 0;
}
