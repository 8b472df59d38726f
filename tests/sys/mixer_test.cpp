/*
 * Plays sound buffers holding known samples through the mixer and compares the output with values
 * worked out beforehand. Most tests follow one path: a fresh SoundFixture makes a buffer, Play
 * starts it, and mix16 or mixer_mix pulls frames out of it. Each mix call moves a playing buffer
 * forward by the frames it takes, so the order and length of the calls decide which samples the
 * next one sees. The last test checks the gain table alone, without a buffer.
 */
#include "sys/mixer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sys/sound_fixture.h"

namespace {

// i * step must stay within 16 bits. With a step of 1000 a sample names its own frame (frame 4
// holds 4000), so a wrong position shows in the failed value.
std::vector<i16> ramp(int n, int step) {
  std::vector<i16> v;
  for (int i = 0; i < n; ++i) v.push_back(i16(i * step));
  return v;
}

}  // namespace

TEST(Mixer, VolumeAndPanAttenuateByHundredthsOfADecibel) {
  // Volume lowers both sides, and pan lowers one side further: a positive pan the left, a negative
  // pan the right. Volume -2500 with pan 1000 gives -25 - 10 = -35 dB on the left and -25 dB on
  // the right.
  struct Case {
    LONG volume, pan;
    f64 left_db, right_db;  // -1000: silent
  } cases[] = {
      {0, 0, 0, 0},          {-600, 0, -6, -6},     {0, 600, -6, 0},           {0, -2000, 0, -20},
      {-2500, 1000, -35, -25}, {0, 10000, -1000, 0}, {-10000, 0, -1000, -1000}, {-9000, -5000, -90, -140},
  };
  for (const Case& c : cases) {
    SoundFixture f;
    IDirectSoundBuffer* b = f.buffer(16, 1, 22050, pcm16(std::vector<i16>(64, 8000)));
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    ASSERT_EQ(b->SetPan(c.pan), DS_OK);
    b->Play(0, 0, DSBPLAY_LOOPING);
    Mixed m = mix16(32);
    // At -6 dB 8000 becomes about 4009.5, and from -100 dB down the result counts as silence. The
    // tolerance of 1 leaves room for rounding in the mixer.
    auto expect = [](f64 db) { return db <= -100 ? 0.0 : 8000.0 * std::pow(10.0, db / 20.0); };
    for (int i = 0; i < 32; ++i) {
      EXPECT_NEAR(m.left[i], expect(c.left_db), 1.0) << c.volume << " " << c.pan;
      EXPECT_NEAR(m.right[i], expect(c.right_db), 1.0) << c.volume << " " << c.pan;
    }
  }
}

TEST(Mixer, SourceAndOutputFormats) {
  // 8-bit 192 is 64 above the middle, so it becomes 64 * 256 = 0x4000, stored low byte first. For
  // mono output 1000 and 3000 average to 2000, which is 0x07D0.
  struct Case {
    int bits, channels;
    std::vector<u8> source;  // one frame, repeated
    AudioFormat output;
    std::vector<u8> expected;  // one output frame
  } cases[] = {
      // 8-bit sources are unsigned around 128.
      {8, 1, {192}, {22050, 16, 2}, {0x00, 0x40, 0x00, 0x40}},
      {8, 2, {0, 255}, {22050, 16, 2}, {0x00, 0x80, 0x00, 0x7F}},
      // A stereo source keeps its sides; mono output averages them.
      {16, 2, {0xE8, 0x03, 0x18, 0xFC}, {22050, 16, 2}, {0xE8, 0x03, 0x18, 0xFC}},
      {16, 2, {0xE8, 0x03, 0xB8, 0x0B}, {22050, 16, 1}, {0xD0, 0x07}},
      // 8-bit output.
      {16, 1, {0x00, 0x40}, {22050, 8, 2}, {0xC0, 0xC0}},
      {16, 1, {0x00, 0x80}, {11025, 8, 1}, {0x00}},
  };
  for (const Case& c : cases) {
    SoundFixture f;
    std::vector<u8> bytes;
    for (int i = 0; i < 16; ++i) bytes.insert(bytes.end(), c.source.begin(), c.source.end());
    // The buffer has the rate of the output, so no resampling blurs the bytes compared.
    IDirectSoundBuffer* b = f.buffer(c.bits, c.channels, c.output.rate, bytes);
    b->Play(0, 0, DSBPLAY_LOOPING);
    // No expected byte is 0xEE, so a byte the mixer leaves unwritten fails the comparison.
    std::vector<u8> out(4 * c.expected.size(), 0xEE);
    mixer_mix(out.data(), 4, c.output);
    for (int frame = 0; frame < 4; ++frame)
      for (size_t k = 0; k < c.expected.size(); ++k)
        EXPECT_EQ(out[frame * c.expected.size() + k], c.expected[k]) << c.bits << "/" << c.channels << " frame " << frame;
  }
}

TEST(Mixer, FrequencyResamplesWithLinearInterpolationAndAOneShotEnds) {
  // At 11025 Hz the source moves half a frame for each output frame, so values halfway between
  // samples appear. The last of the 16 frames lies at 7.5, past the last sample, and repeats 7000.
  struct Case {
    DWORD frequency;
    std::vector<i16> expected;  // then silence
  } cases[] = {
      {11025, {0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000, 6500, 7000, 7000}},
      {22050, {0, 1000, 2000, 3000, 4000, 5000, 6000, 7000}},
      {44100, {0, 2000, 4000, 6000}},
  };
  for (const Case& c : cases) {
    SoundFixture f;
    IDirectSoundBuffer* b = f.buffer(16, 1, 22050, pcm16(ramp(8, 1000)));
    ASSERT_EQ(b->SetFrequency(c.frequency), DS_OK);
    b->Play(0, 0, 0);
    // Twenty frames outlast the longest case (16), so each case also checks the silence after the
    // end and the stopped status.
    Mixed m = mix16(20);
    for (size_t i = 0; i < 20; ++i)
      EXPECT_EQ(m.left[i], i < c.expected.size() ? c.expected[i] : 0) << c.frequency << " frame " << i;
    DWORD status = 1;
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u) << "a sound played once has stopped";
  }
}

TEST(Mixer, LoopingWrapsAndStopsOnlyWhenStopped) {
  SoundFixture f;
  IDirectSoundBuffer* b = f.buffer(16, 1, 22050, pcm16(ramp(8, 1000)));
  b->Play(0, 0, DSBPLAY_LOOPING);
  Mixed m = mix16(20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(m.left[i], (i % 8) * 1000) << i;
  DWORD status = 0;
  b->GetStatus(&status);
  EXPECT_EQ(status, DWORD(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
  b->Stop();
  // The silent mix must not move the stopped buffer: four more frames would bring it from frame 4
  // to the loop's start, and the next sample would be 0 instead of 4000.
  EXPECT_EQ(mix16(4).left, std::vector<i16>(4, 0));
  // Playing again goes on where it stopped (frame 20 of the loop: 4).
  b->Play(0, 0, 0);
  EXPECT_EQ(mix16(1).left[0], 4000);
}

TEST(Mixer, BuffersAddUpAndClip) {
  SoundFixture f;
  IDirectSoundBuffer* a = f.buffer(16, 1, 22050, pcm16(std::vector<i16>(16, 20000)));
  IDirectSoundBuffer* dup = nullptr;
  ASSERT_EQ(f.ds->DuplicateSoundBuffer(a, &dup), DS_OK);
  IDirectSoundBuffer* low = f.buffer(16, 1, 22050, pcm16(std::vector<i16>(16, -30000)));
  a->Play(0, 0, DSBPLAY_LOOPING);
  EXPECT_EQ(mix16(1).left[0], 20000);
  dup->Play(0, 0, DSBPLAY_LOOPING);  // the duplicate plays the same sound
  EXPECT_EQ(mix16(1).left[0], 32767);
  low->Play(0, 0, DSBPLAY_LOOPING);
  // The sum is clipped once, after all buffers are added: 20000 + 20000 - 30000 = 10000. Clipping
  // after the first two would leave 32767 - 30000 = 2767.
  EXPECT_EQ(mix16(1).left[0], 10000);
  a->Stop();
  dup->Stop();
  low->SetVolume(-600);
  low->Play(0, 0, DSBPLAY_LOOPING);
  EXPECT_NEAR(mix16(1).left[0], -15036, 1);
}

TEST(Mixer, GainTable) {
  // 65536 stands for full gain. At -10000 the formula would still give about 0.66, which rounds to
  // 1, so silence there is a rule of its own; values above 0 give no boost.
  EXPECT_EQ(mixer_gain(0), 65536u);
  EXPECT_EQ(mixer_gain(-2000), 6554u);  // -20 dB is a tenth
  EXPECT_EQ(mixer_gain(-10000), 0u);
  EXPECT_EQ(mixer_gain(-20000), 0u);
  EXPECT_EQ(mixer_gain(500), 65536u);
}
