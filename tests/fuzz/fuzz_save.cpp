// Saved games: the file loaded as the load screen loads it (a level-start
// save restarts its part, a snapshot rebuilds the level and lays its world
// over it), then 30 frames of the part it left the game in. Inputs are the
// plain form of a save (fuzz::sealed), so that changes reach the packets
// rather than the sum check.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "shell/files/data_paths.h"
#include "shell/saves/save_game.h"
#include "shell/shell_state.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::sample_setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write("SAVES/FUZZ.SAV", fuzz::sealed({data, size}));
  int loaded = 0;
  fuzz::survive([&] { loaded = load_game(save_dir_path("FUZZ.SAV")); });
  fuzz::tell("load: %d, mode %d", loaded, shell.GameMode);
  if (loaded) fuzz::play_running_part(30);
  fuzz::after_input();
  return 0;
}
