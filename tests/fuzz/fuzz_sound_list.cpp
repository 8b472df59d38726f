// Sound lists (.SNI) as the three kinds of list are read: the option list,
// a level list and an animation list with its data records; then every
// sample loaded is played and mixed for a while.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/sound.h"
#include "platform/soundset.h"
#include "sys/mixer.h"

namespace {

void play_all(const SoundListState& list) {
  for (u32 i = 0; i < list.count; ++i)
    if (SndSample* s = SndFind(sound_record_at(list.records + size_t(i) * SOUND_RECORD_SIZE).name)) SndPlay(s);
  SndUpdate(nullptr);
  u8 out[4096];
  for (int i = 0; i < 4; ++i) mixer_mix(out, sizeof out / 4, AudioFormat{22050, 16, 2});
  SndStopAll();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::write("MISC/FUZZ.SNI", {data, size});
  fuzz::survive([] {
    soundset_load_file("MISC\\FUZZ.SNI");
    play_all(sound_sets.option);
    soundset_unload_file();
  });
  fuzz::survive([] {
    soundset_load_level("MISC\\FUZZ.SNI");
    play_all(sound_sets.level);
    SndUnloadAll();
  });
  fuzz::survive([] {
    soundset_load_anim("MISC\\FUZZ.SNI", "FUZZ.SNA");
    play_all(sound_sets.anim);
    for (const char* name : {"VEXOANIM", "XGWALK", "TORNADO"}) soundset_find_anim(name);
  });
  fuzz::after_input();
  return 0;
}
