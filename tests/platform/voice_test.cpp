/*
 * Checks the voices beneath the sound channels: volume and pan scales, duplicates, pausing, late
 * buffers and failed starts. A sample owns one voice; further plays of it while that voice is busy
 * take duplicates from the shared voice table. Mixing output lets voices run out, voices_reap then
 * releases them and their channels, and SndUpdate frees the channels. Faults are switched on
 * around single calls and must be switched off again, since they are global.
 */
#include "platform/voice.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sound_layer_fixture.h"
#include "sys/mixer.h"

namespace {

// Lets the mixer play `frames` frames of output.
void play_out(u32 frames) {
  // A frame of 16-bit stereo is 4 bytes. The output is thrown away; what counts is that the
  // playing buffers move on.
  std::vector<u8> out(size_t(frames) * 4);
  mixer_mix(out.data(), frames, AudioFormat{22050, 16, 2});
}

int voices_used() {
  int n = 0;
  for (const Voice& v : voice_state.voices) n += (v.flags & VOICE_USED) ? 1 : 0;
  return n;
}

}  // namespace

using VoiceTest = SoundLayerTest;

// Volume is linear in hundredths of a decibel: 16384, about half, gives -1250 and the smallest
// audible value 1 gives -2500, while 0 and below drop straight to DSBVOLUME_MIN. Pan is scaled by
// 10000 / 32768 and rounded down, so 32767 gives 9999 but -32767 gives -10000, and -1 stays -1.
TEST_F(VoiceTest, VolumeAndPanScales) {
  struct Case {
    i32 volume;
    LONG hundredths;
  } volumes[] = {{0, DSBVOLUME_MIN}, {32767, 0}, {16384, -1250}, {1, -2500}, {40000, 0}, {-5, DSBVOLUME_MIN}};
  for (const Case& c : volumes) EXPECT_EQ(voice_volume(c.volume), c.hundredths) << c.volume;
  SndChannel* ch = SndPlay(load("PAN", 64, 1000, SNDSAMPLE_LOOP));
  ASSERT_NE(ch, nullptr);
  struct PanCase {
    i32 pan;
    LONG set;
  } pans[] = {{32767, 9999}, {-32767, -10000}, {0, 0}, {16384, 5000}, {-1, -1}};
  for (const PanCase& c : pans) {
    voice_set_pan(ch->voice, c.pan);
    LONG pan = 12345;
    buffer_of(ch)->GetPan(&pan);
    EXPECT_EQ(pan, c.set) << c.pan;
  }
}

TEST_F(VoiceTest, ASampleStartedThreeTimesUsesItsVoiceAndTwoDuplicates) {
  SndSample* s = load("TRIPLE", 100);
  // Taken after the load, so the sample's own voice is already counted and the three plays add
  // only two.
  const int before = voices_used();
  SndChannel* a = SndPlay(s);
  SndChannel* b = SndPlay(s);
  SndChannel* c = SndPlay(s);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->voice, s->voice);
  EXPECT_NE(b->voice, s->voice);
  EXPECT_NE(c->voice, b->voice);
  EXPECT_TRUE(b->voice->flags & VOICE_DUPLICATE);
  EXPECT_EQ(voices_used(), before + 2);
  play_out(200);
  voices_reap();
  EXPECT_EQ(voices_used(), before) << "the duplicates are freed";
  EXPECT_EQ(s->voice->flags, VOICE_USED) << "the sample's own voice stays, no longer playing";
  for (SndChannel* ch : {a, b, c}) EXPECT_TRUE(ch->flags & SND_RELEASED);
  SndUpdate(nullptr);
  EXPECT_EQ(sound_block.playing.next, &sound_block.playing) << "released channels are freed at the update";
}

// 400 frames would outlast the 100-frame sound four times over. A paused voice is silent like a
// finished one, so the reaper must go by its paused flag, or SndResumeAll would have nothing left
// to resume.
TEST_F(VoiceTest, APausedVoiceIsNeverReaped) {
  SndSample* s = load("PAUSE", 100);
  SndChannel* ch = SndPlay(s);
  SndPauseAll();
  play_out(400);
  voices_reap();
  EXPECT_EQ(s->voice->flags & (VOICE_PLAYING | VOICE_PAUSED), VOICE_PLAYING | VOICE_PAUSED);
  EXPECT_TRUE(ch->flags & SND_PAUSED);
  EXPECT_FALSE(ch->flags & SND_RELEASED);
  SndResumeAll();
  DWORD status = 0;
  buffer_of(ch)->GetStatus(&status);
  EXPECT_EQ(status, DWORD(DSBSTATUS_PLAYING));
  play_out(200);
  EXPECT_EQ(SndFindPlaying(s), nullptr);
}

TEST_F(VoiceTest, FailedDuplicationOrPlayLeaksNothingAndIsReported) {
  struct Case {
    SysFault fault;
    bool second_play;  // the fault strikes a duplicate
  } cases[] = {{SysFault::sound_duplicate, true}, {SysFault::sound_play, true}, {SysFault::sound_play, false}};
  for (const Case& k : cases) {
    SndShutdown();
    SndSetup(1);
    std::string name = "FAIL" + std::to_string(int(k.fault)) + (k.second_play ? "D" : "");
    SndSample* s = load(name.c_str(), 100);
    // The first play occupies the sample's own voice, so the failing one has to go through a
    // duplicate, and that duplicate must be given back.
    if (k.second_play) {
      ASSERT_NE(SndPlay(s), nullptr);
    }
    const int used = voices_used();
    host_fault_set(k.fault);
    // A junk value, so the null check proves that a failed play clears the caller's slot.
    SndChannel* owner_slot = reinterpret_cast<SndChannel*>(1);
    EXPECT_EQ(SndPlayAt(&owner_slot, s, SND_FIXED_VOLUME, nullptr, nullptr, nullptr, 32767, 1.0f, 0), nullptr);
    host_fault_set(k.fault, false);
    EXPECT_EQ(owner_slot, nullptr);
    EXPECT_EQ(voices_used(), used);
    EXPECT_NE(log().find("SndPlay failed for " + name), std::string::npos);
    int live = 0;
    // Walks the ring of playing channels until it is back at the head. Only the earlier successful
    // play may still be there.
    for (SndChannel* c = sound_block.playing.next; c != &sound_block.playing; c = c->next) ++live;
    EXPECT_EQ(live, k.second_play ? 1 : 0) << "the failed play's channel went back";
  }
}

TEST_F(VoiceTest, AVoiceWithoutABufferMakesItOnItsFirstPlay) {
  host_fault_set(SysFault::sound_buffer);
  SndSample* s = load("LATE");
  ASSERT_NE(s, nullptr) << "the sample loads; its voice has no buffer yet";
  EXPECT_EQ(s->voice->buffer, nullptr);
  EXPECT_EQ(SndPlay(s), nullptr);
  host_fault_set(SysFault::sound_buffer, false);
  // The image is refilled before the first play (as the sound bank's stream
  // buffer is): the voice still plays the sound it was given.
  std::fill(images_.back().begin() + 44, images_.back().end(), u8(0x55));
  SndChannel* ch = SndPlay(s);
  ASSERT_NE(ch, nullptr);
  EXPECT_NE(buffer_of(ch), nullptr);
  u8 out[4];
  mixer_mix(out, 1, AudioFormat{22050, 16, 2});
  // The overwritten image would give 0x5555 = 21845. Hearing 1000 shows that the samples were kept
  // apart from the caller's image before it changed.
  EXPECT_EQ(get_i16le(out), 1000);
}

TEST_F(VoiceTest, StartFailuresAreLoggedAndLeaveSoundOff) {
  struct Case {
    SysFault fault;
    bool no_window;
    const char* first;  // null: only the general line
  } cases[] = {{SysFault::sound_busy, false, "SoundInit Failed: Resources in Use"},
               {SysFault::no_sound, false, nullptr},
               {SysFault::count, true, "SoundInit Failed: Invalid Parameter"}};
  for (const Case& c : cases) {
    SndShutdown();
    error_log_reset();
    // SysFault::count marks the case without an injected fault; there the missing window makes the
    // start fail.
    if (c.fault != SysFault::count) host_fault_set(c.fault);
    HWND window = platform_window.window;
    if (c.no_window) platform_window.window = nullptr;
    SndSetup(1);
    // The window and the faults are put back right after the attempt, before any check, so the
    // next case begins with a working platform.
    platform_window.window = window;
    host_faults_clear();
    std::string expected = c.first ? std::string(c.first) + "\n" : "";
    EXPECT_EQ(log(), expected + "DirectSound Init Failed\n");
    EXPECT_EQ(sound_block.SndFlags, 0u);
    EXPECT_EQ(voice_state.direct_sound, nullptr) << "an unusable sound object is not kept";
    EXPECT_EQ(SndLoad("X", {}, 1, 0), nullptr);
    EXPECT_EQ(SndPlay(nullptr), nullptr);
    SndUpdate(nullptr);
    SndStopAll();
  }
  EXPECT_EQ(dsound_state.live_objects, 0);
}

TEST_F(VoiceTest, DumpListsTheVoicesInUse) {
  load("ONE");
  load("TWO");
  error_log_reset();
  voices_dump();
  std::string text = log();
  // rfind with a start of 0 matches only at the beginning, so voice 0 must open the dump. The text
  // after "dsb" is not compared, as it may differ between runs.
  EXPECT_EQ(text.rfind(" 0 : dsb ", 0), 0u) << text;
  EXPECT_NE(text.find("\n 1 : dsb "), std::string::npos) << text;
  EXPECT_NE(text.find(" flg 1 stat 0\n"), std::string::npos) << text;
}
