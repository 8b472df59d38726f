// WAVE images as the sound layer takes them: the header read, the sample
// loaded, played and mixed for a while.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/sound.h"
#include "platform/wave_header.h"
#include "sys/mixer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The sample plays from the image in place: it must outlive the sample.
  const std::vector<u8> image(data, data + size);
  fuzz::survive([&] {
    WaveHeader header{};
    wave_read_header(image, header);
    SndSample* sample = SndLoad("FUZZWAVE", image, 32767, 0);
    if (!sample) return;
    SndPlay(sample);
    SndUpdate(nullptr);
    u8 out[4096];
    for (int i = 0; i < 8; ++i) mixer_mix(out, sizeof out / 4, AudioFormat{22050, 16, 2});
    SndStopAll();
    SndUnload(sample);
  });
  fuzz::after_input();
  return 0;
}
