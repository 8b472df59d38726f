// A window, a sound object at the normal cooperative level and buffers
// filled with known samples, for the sound stand-in's tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "shell/bytes.h"
#include "support/headless_fixture.h"
#include "sys/dsound.h"
#include "sys/mixer.h"

struct SoundFixture {
  HWND window = nullptr;
  IDirectSound* ds = nullptr;

  explicit SoundFixture(const HeadlessConfig& config = {}) {
    reset_headless(config);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "S";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "S", "", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    if (ds) {
      EXPECT_EQ(ds->SetCooperativeLevel(window, DSSCL_NORMAL), DS_OK);
    }
  }
  ~SoundFixture() {
    if (ds) ds->Release();
  }

  // A buffer with volume, pan and frequency control holding the bytes.
  IDirectSoundBuffer* buffer(int bits, int channels, u32 rate, const std::vector<u8>& bytes) {
    WAVEFORMATEX f{WAVE_FORMAT_PCM, u16(channels), rate, 0, u16(channels * bits / 8), u16(bits), 0};
    DSBUFFERDESC d{sizeof d, DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY,
                   u32(bytes.size()), 0, &f};
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    if (!b) return nullptr;
    void* p1;
    void* p2;
    DWORD n1, n2;
    EXPECT_EQ(b->Lock(0, u32(bytes.size()), &p1, &n1, &p2, &n2, 0), DS_OK);
    std::copy(bytes.begin(), bytes.end(), static_cast<u8*>(p1));
    b->Unlock(p1, n1, p2, n2);
    return b;
  }
};

// 16-bit samples as little-endian bytes.
inline std::vector<u8> pcm16(const std::vector<i16>& samples) {
  std::vector<u8> out(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) put_u16le(&out[2 * i], u16(samples[i]));
  return out;
}

// Mixes n frames of 16-bit stereo output at the rate; left and right apart.
struct Mixed {
  std::vector<i16> left, right;
};
inline Mixed mix16(u32 frames, u32 rate = 22050) {
  std::vector<u8> out(frames * 4);
  mixer_mix(out.data(), frames, AudioFormat{rate, 16, 2});
  Mixed m;
  for (u32 i = 0; i < frames; ++i) {
    m.left.push_back(get_i16le(&out[4 * i]));
    m.right.push_back(get_i16le(&out[4 * i + 2]));
  }
  return m;
}
