// FLIC animations (FLI and FLC): played from memory, and from the file both
// frame by frame and loaded whole, into a 600 x 360 picture, looping once
// round where the file asks for it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "render/flic.h"

namespace {

void play(FlicPlayer& player, std::vector<u8>& picture) {
  player.dest = picture.data();
  player.dest_pitch = 600;
  player.dest_size = picture.size();
  // Twice the frames it claims (bounded): a looping one comes round again.
  const int calls = player.frames > 0 && player.frames < 200 ? 2 * player.frames + 4 : 400;
  for (int i = 0; i < calls; ++i)
    if (flic_next_frame(player) < 0 || flic_finished(player)) break;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write("MISC/FLIC/FUZZ.FLC", {data, size});
  std::vector<u8> picture(600 * 360);
  {
    FlicPlayer player{};
    fuzz::survive([&] {
      if (flic_open_memory({data, size}, player, 0) == FLIC_OK) play(player, picture);
    });
    flic_close(player);
  }
  for (u32 flags : {0u, FLIC_IN_MEMORY | FLIC_LOOP}) {
    FlicPlayer player{};
    fuzz::survive([&] {
      if (flic_open("MISC\\FLIC\\FUZZ.FLC", player, 0, flags) == FLIC_OK) play(player, picture);
    });
    flic_close(player);
    flic_forget_buffer();
  }
  fuzz::after_input();
  return 0;
}
