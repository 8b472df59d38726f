/*
 * Checks sound buffers, their controls and the output format through DirectSound calls, and the
 * WAV file that a headless run writes. The DirectSound tests work through SoundFixture, which
 * supplies the sound object, a window and a helper for making buffers; the two audio tests let
 * time pass with Sleep and read the file after the run has ended. Sound state, host state and
 * faults are global. A cooperative level must be set before buffers are made, and the priority
 * level before the output format can change.
 */
#include "sys/dsound.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "sys/sound_fixture.h"
#include "sys/wav.h"

namespace {

// Gives an empty vector when the file cannot be opened, so callers check the size before they
// index into it.
std::vector<u8> read_file(const std::string& path) {
  std::vector<u8> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    // An int, so that EOF stays distinct from the byte 0xFF.
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(u8(c));
    std::fclose(f);
  }
  return bytes;
}

}  // namespace

TEST(DirectSound, BuffersAreRefusedForBadFormatsAndSizes) {
  SoundFixture f;
  // The first row is a valid format, and the refused rows each break one rule. Where channels or
  // bits are wrong, the block align and size still agree with them (3 channels of 16 bits give 6,
  // and 120 is a multiple of 6), so the refusal comes from the intended field. Rate 100 passes
  // while 99 and 100001 fail; 4 bytes pass while 2 are too few.
  struct Case {
    u16 tag, channels, bits, align;
    u32 rate, size;
    HRESULT result;
  } cases[] = {
      {1, 1, 16, 2, 22050, 100, DS_OK},           {1, 2, 8, 2, 100, 4, DS_OK},
      {2, 1, 16, 2, 22050, 100, DSERR_BADFORMAT}, {1, 3, 16, 6, 22050, 120, DSERR_BADFORMAT},
      {1, 1, 24, 3, 22050, 99, DSERR_BADFORMAT},  {1, 1, 16, 4, 22050, 100, DSERR_BADFORMAT},
      {1, 1, 16, 2, 99, 100, DSERR_BADFORMAT},    {1, 1, 16, 2, 100001, 100, DSERR_BADFORMAT},
      {1, 1, 16, 2, 22050, 2, DSERR_INVALIDPARAM},
  };
  for (const Case& c : cases) {
    // WAVEFORMATEX puts the rate before the align and bits, unlike the table. The average byte
    // rate is left at 0 and is not a reason for refusal.
    WAVEFORMATEX w{c.tag, c.channels, c.rate, 0, c.align, c.bits, 0};
    DSBUFFERDESC d{sizeof d, DSBCAPS_STATIC, c.size, 0, &w};
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(f.ds->CreateSoundBuffer(&d, &b, nullptr), c.result) << c.tag << " " << c.channels << " " << c.bits;
    EXPECT_EQ(b != nullptr, c.result == DS_OK);
    if (b) b->Release();
  }
}

TEST(DirectSound, ControlsCheckTheirRangeAndCapability) {
  SoundFixture f;
  IDirectSoundBuffer* b = f.buffer(16, 1, 22050, pcm16(std::vector<i16>(8, 0)));
  // Volume is attenuation in hundredths of a decibel, from -10000 to 0, so 1 is just past the top.
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetFrequency(100001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetFrequency(11025), DS_OK);
  // This constant is 0, below the lowest rate, but it is accepted as a request for the buffer's
  // own rate.
  EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
  DWORD freq = 0;
  b->GetFrequency(&freq);
  EXPECT_EQ(freq, 22050u);
  // A buffer without the controls refuses them.
  WAVEFORMATEX w{WAVE_FORMAT_PCM, 1, 22050, 0, 2, 16, 0};
  // No control flags are given. The values tried below are all in range, so the refusals come from
  // the missing capability.
  DSBUFFERDESC d{sizeof d, DSBCAPS_STATIC, 16, 0, &w};
  IDirectSoundBuffer* plain = nullptr;
  ASSERT_EQ(f.ds->CreateSoundBuffer(&d, &plain, nullptr), DS_OK);
  EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetPan(100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetFrequency(11025), DSERR_CONTROLUNAVAIL);
}

TEST(DirectSound, LockGivesTwoPartsAcrossTheEndAndPositionsAreInBytes) {
  SoundFixture f;
  IDirectSoundBuffer* b = f.buffer(16, 1, 22050, pcm16(std::vector<i16>(8, 0)));
  void *p1 = nullptr, *p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // Bytes 12 to 19 of a 16-byte buffer: four up to the end, then four from the start. The second
  // part begins at offset 0, which is why the pointers differ by 12.
  ASSERT_EQ(b->Lock(12, 8, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 4u);
  EXPECT_EQ(n2, 4u);
  EXPECT_EQ(static_cast<u8*>(p1) - static_cast<u8*>(p2), 12);
  EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  // Five bytes from offset 12 would end at 17, one past the buffer.
  EXPECT_EQ(b->Unlock(p1, 5, nullptr, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(16, 2, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 17, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  // With this flag the length of 0 is ignored and the whole 16 bytes are locked.
  ASSERT_EQ(b->Lock(5, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
  EXPECT_EQ(n1, 16u);
  ASSERT_EQ(b->SetCurrentPosition(6), DS_OK);
  b->Play(0, 0, DSBPLAY_LOOPING);
  // Three mono 16-bit samples are 6 bytes, which takes the position from 6 to 12.
  mix16(3);
  DWORD play = 0, write = 0;
  b->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 12u);
  EXPECT_EQ(write, 12u);
  EXPECT_EQ(b->SetCurrentPosition(17), DSERR_INVALIDPARAM);
}

TEST(DirectSound, PrimaryBufferCarriesTheOutputFormat) {
  SoundFixture f;
  // A primary buffer is described without a size or a format; it reports the format of the output.
  DSBUFFERDESC d{sizeof d, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(f.ds->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
  WAVEFORMATEX w{};
  ASSERT_EQ(primary->GetFormat(&w, sizeof w, nullptr), DS_OK);
  EXPECT_EQ(w.nSamplesPerSec, 22050u);
  EXPECT_EQ(w.wBitsPerSample, 16);
  EXPECT_EQ(w.nChannels, 2);
  WAVEFORMATEX wanted{WAVE_FORMAT_PCM, 1, 11025, 0, 1, 8, 0};
  // The fixture's own cooperative level is too low for this, so the same call succeeds only after
  // the priority level is set.
  EXPECT_EQ(primary->SetFormat(&wanted), DSERR_PRIOLEVELNEEDED);
  ASSERT_EQ(f.ds->SetCooperativeLevel(f.window, DSSCL_PRIORITY), DS_OK);
  EXPECT_EQ(primary->SetFormat(&wanted), DS_OK);
  EXPECT_EQ(dsound_state.output.rate, 11025u);
  EXPECT_EQ(dsound_state.output.bits, 8);
  EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DSERR_INVALIDCALL);
  primary->Release();
}

TEST(DirectSound, FaultsGiveTheirResults) {
  {
    // The inner scope ends this fixture before the next is built, as both work on the same global
    // state.
    SoundFixture f;
    // The fixture already has its sound object, so the fault meets only the creation below.
    host_fault_set(SysFault::no_sound);
    IDirectSound* ds = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    host_fault_set(SysFault::no_sound, false);
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_INVALIDPARAM);
    WAVEFORMATEX w{WAVE_FORMAT_PCM, 1, 22050, 0, 2, 16, 0};
    DSBUFFERDESC d{sizeof d, DSBCAPS_STATIC, 16, 0, &w};
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DSERR_INVALIDCALL) << "before the cooperative level";
    host_fault_set(SysFault::sound_busy);
    EXPECT_EQ(ds->SetCooperativeLevel(f.window, DSSCL_NORMAL), DSERR_ALLOCATED);
    ds->Release();
  }
  SoundFixture f;
  IDirectSoundBuffer* b = f.buffer(16, 1, 22050, pcm16(std::vector<i16>(8, 0)));
  // The faults from here on add up without being cleared. Each one is aimed at a different call:
  // duplicating, playing, then creating. The buffer had to be made before them.
  host_fault_set(SysFault::sound_duplicate);
  IDirectSoundBuffer* dup = nullptr;
  EXPECT_EQ(f.ds->DuplicateSoundBuffer(b, &dup), DSERR_OUTOFMEMORY);
  host_fault_set(SysFault::sound_play);
  EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
  host_fault_set(SysFault::sound_buffer);
  WAVEFORMATEX w{WAVE_FORMAT_PCM, 1, 22050, 0, 2, 16, 0};
  DSBUFFERDESC d{sizeof d, DSBCAPS_STATIC, 16, 0, &w};
  EXPECT_EQ(f.ds->CreateSoundBuffer(&d, &dup, nullptr), DSERR_OUTOFMEMORY);
}

TEST(DirectSound, ReleasingTheObjectReleasesItsBuffersAndTheOutput) {
  reset_headless();
  {
    SoundFixture f;
    f.buffer(16, 1, 22050, pcm16(std::vector<i16>(8, 0)));
    IDirectSoundBuffer* dup = nullptr;
    // The fixture's buffer was not kept in a variable, so it is found as the first entry of the
    // global list.
    f.ds->DuplicateSoundBuffer(dsound_state.buffers[0], &dup);
    // The sound object, the buffer and its duplicate. The test releases none of them by hand.
    EXPECT_EQ(dsound_state.live_objects, 3);
    EXPECT_TRUE(headless.audio_open);
  }
  EXPECT_EQ(dsound_state.live_objects, 0);
  EXPECT_TRUE(dsound_state.buffers.empty());
  EXPECT_FALSE(headless.audio_open);
}

TEST(HeadlessAudio, CapturesTheWholeRunOnTheVirtualClock) {
  TempDir dir;
  HeadlessConfig c;
  // The path must be in the configuration before the fixture is built, so that the capture covers
  // the run from its start.
  c.audio_path = dir / "run.wav";
  {
    SoundFixture f(c);
    Sleep(100);
    // 2205 samples at 22050 Hz last 100 ms, half of the 200 ms slept after Play.
    IDirectSoundBuffer* b = f.buffer(16, 1, 22050, pcm16(std::vector<i16>(2205, 10000)));
    // -600 is -6 dB, a factor of about 0.501, which turns 10000 into 5012.
    b->SetVolume(-600);
    b->Play(0, 0, 0);
    Sleep(200);
  }
  std::vector<u8> file = read_file(c.audio_path);
  ASSERT_GE(file.size(), WAV_HEADER_SIZE);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
  EXPECT_EQ(get_u32le(&file[24]), 22050u);
  EXPECT_EQ(get_u16le(&file[22]), 2);
  EXPECT_EQ(get_u16le(&file[34]), 16);
  // Byte 40 of the header holds the data size, and a stereo 16-bit frame takes 4 bytes. 300 ms at
  // 22050 Hz are 6615 frames.
  const u32 frames = get_u32le(&file[40]) / 4;
  EXPECT_EQ(frames, 6615u);  // 300 ms
  ASSERT_EQ(file.size(), WAV_HEADER_SIZE + frames * 4);
  auto left = [&](u32 i) { return get_i16le(&file[WAV_HEADER_SIZE + 4 * i]); };
  // Silent for 100 ms, then 100 ms of the sound at -6 dB, then silent.
  EXPECT_EQ(left(2204), 0);
  EXPECT_EQ(left(2205), 5012);
  EXPECT_EQ(left(4409), 5012);
  EXPECT_EQ(left(4410), 0);
  EXPECT_EQ(left(6614), 0);
}

TEST(HeadlessAudio, ARunWithoutSoundGivesSilence) {
  TempDir dir;
  HeadlessConfig c;
  c.audio_path = dir / "quiet.wav";
  reset_headless(c);
  // Set after the reset and before the creation, so the run has a capture file but no sound
  // object.
  host_fault_set(SysFault::no_sound);
  IDirectSound* ds = nullptr;
  EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
  Sleep(50);
  // The run has to be stopped before its file is read, as no fixture ends it here.
  headless_host.stop();
  std::vector<u8> file = read_file(c.audio_path);
  // 50 ms at 22050 Hz are 1102.5 frames, of which the 1102 whole ones are written.
  ASSERT_EQ(file.size(), WAV_HEADER_SIZE + 1102 * 4);
  for (size_t i = WAV_HEADER_SIZE; i < file.size(); ++i) ASSERT_EQ(file[i], 0) << i;
}
