// The mixer: 64 playing sound buffers (8- and 16-bit, mono and stereo, at
// their own rates, volumes and pans) mixed into one second of output. At
// 22050 Hz stereo the goal is under 1% of one core: under 10 ms per second
// mixed.
#include <benchmark/benchmark.h>

#include <vector>

#include "mkdata/sound_writer.h"
#include "sys/dsound.h"
#include "sys/host.h"
#include "sys/host_headless.h"
#include "sys/mixer.h"
#include "sys/win32.h"

namespace {

constexpr int kBuffers = 64;

// A sound object with 64 looping buffers, made once.
bool buffers_playing() {
  static bool ready = [] {
    host_use(headless_host);
    headless_setup(HeadlessConfig{});
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "MIX";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "MIX", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    IDirectSound* ds = nullptr;
    if (DirectSoundCreate(nullptr, &ds, nullptr) != DS_OK || ds->SetCooperativeLevel(window, DSSCL_NORMAL) != DS_OK)
      return false;
    const std::vector<i16> tone = mkdata::synth_music_loop(1);
    for (int i = 0; i < kBuffers; ++i) {
      const int bits = i % 2 ? 8 : 16;
      const int channels = i % 4 < 2 ? 1 : 2;
      const u32 rate = i % 3 ? 22050 : 11025;
      std::vector<u8> bytes = bits == 8 ? mkdata::pcm8_bytes(tone) : mkdata::pcm16_bytes(tone);
      WAVEFORMATEX f{WAVE_FORMAT_PCM, u16(channels), rate, 0, u16(channels * bits / 8), u16(bits), 0};
      DSBUFFERDESC d{sizeof d, DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY,
                     u32(bytes.size()), 0, &f};
      IDirectSoundBuffer* b = nullptr;
      if (ds->CreateSoundBuffer(&d, &b, nullptr) != DS_OK) return false;
      void *p1, *p2;
      DWORD n1, n2;
      b->Lock(0, u32(bytes.size()), &p1, &n1, &p2, &n2, 0);
      std::copy(bytes.begin(), bytes.end(), static_cast<u8*>(p1));
      b->Unlock(p1, n1, p2, n2);
      b->SetVolume(-(i * 37) % 2500);
      b->SetPan((i * 311) % 20001 - 10000);
      b->SetFrequency(rate + DWORD(i * 97));
      b->Play(0, 0, DSBPLAY_LOOPING);
    }
    return true;
  }();
  return ready;
}

void BM_MixOneSecondOf64Buffers(benchmark::State& state) {
  if (!buffers_playing()) {
    state.SkipWithError("no sound object");
    return;
  }
  const AudioFormat format{u32(state.range(0)), 16, 2};
  std::vector<u8> out(size_t(format.rate) * 4);
  for (auto _ : state) {
    mixer_mix(out.data(), format.rate, format);
    benchmark::DoNotOptimize(out.data());
  }
  // Share of one core: seconds spent per second of sound.
  state.counters["core_share_pct"] =
      benchmark::Counter(0.01, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixOneSecondOf64Buffers)->Arg(22050)->Arg(44100)->Unit(benchmark::kMillisecond);

}  // namespace
