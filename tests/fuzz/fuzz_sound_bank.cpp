// The level's sound bank (its "O" .SNI file): opened, pairs of its sounds
// streamed in piece by piece and loaded, and the link arenas' geometry
// blocks read from it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/soundbank.h"
#include "platform/soundset.h"
#include "shell/bytes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write("TRAVERSE/LEVEL3/LEVEL3O.SNI", {data, size});
  fuzz::survive([] {
    soundbank_open("TRAVERSE\\LEVEL3\\LEVEL3O.SNI", "tlevel.sno");
    std::vector<std::string> names;
    for (u32 i = 0; i < sound_bank.count && i < 16; ++i)
      names.emplace_back(sound_record_at(sound_bank.entries + size_t(i) * SOUND_RECORD_SIZE).name);
    names.emplace_back("NOSUCH");
    for (size_t i = 0; i + 1 < names.size(); ++i) {
      fuzz::survive([&] {
        sound_stream_pair(names[i].c_str(), names[i + 1].c_str());
        for (int step = 0; step < 64 && sound_stream_refill(); ++step) {
        }
      });
      fuzz::survive([&] {
        u32 block_size = 0;
        u8* block = soundbank_load(names[i], block_size);
        soundbank_free_sound(block);
      });
    }
    sound_stream_close();
  });
  fuzz::after_input();
  return 0;
}
