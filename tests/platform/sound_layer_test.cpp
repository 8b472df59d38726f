/*
 * Exercises WAVE header parsing and the sound layer from loading to shutdown, judging results by
 * channel fields, DirectSound buffer settings and mixed output. Samples come from the fixture's
 * load or from images built here; SndPlay or SndPlayAt puts one on a channel, which drives a
 * voice. Sound time moves when the tests mix frames, while distances and the freeing of stopped
 * channels wait for SndUpdate. A positioned channel therefore needs two updates before its volume
 * can be checked: one to measure, one to apply. The tests change the global config, sound_block
 * and camera_block, so the order of calls inside a test matters.
 */
#include "platform/sound.h"

#include <gtest/gtest.h>

#include "level/traverse/camera.h"
#include "platform/sound_layer_fixture.h"
#include "platform/wave_header.h"
#include "shell/run/frame_clock.h"
#include "sys/mixer.h"

namespace {

using mkdata::Bytes;
using mkdata::WaveLayout;

// Three rows of four, like the other matrices here. Given to SndUpdate it places the listener at
// the origin, so a point at {135, 0, 0} is 135 away.
constexpr f32 kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

LONG volume_of(const SndChannel* c) {
  // DirectSound volumes run from -10000 to 0, so a leftover 1 shows that GetVolume stored nothing.
  LONG v = 1;
  c->voice->buffer->GetVolume(&v);
  return v;
}

// The first output frame's left sample.
i16 first_sample() {
  // Mixing the frame also moves the playing buffers on by one output frame, so tests call this in
  // a loop to let a sound run out.
  u8 out[4];
  mixer_mix(out, 1, AudioFormat{22050, 16, 2});
  return get_i16le(out);
}

// Writes four bytes, so a patch aimed at a 16-bit field must restate its neighbour: 3 | (1u << 16)
// at offset 20 sets sample code 3 and keeps one channel. The image arrives by value, so the
// caller's good copy stays whole for the next case.
Bytes broken(Bytes image, size_t at, u32 value) {
  put_u32le(&image[at], value);
  return image;
}

// A WAVE image laid out chunk by chunk: "RIFF", its size (the true one
// unless given), "WAVE", then each chunk's id, size and body, with a pad
// byte after an odd body.
struct WaveChunk {
  const char* id;
  Bytes body;
  u32 size = 0xFFFFFFFF;  // the body's own size unless given
};
Bytes riff(const std::vector<WaveChunk>& chunks, u32 riff_size = 0) {
  Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const WaveChunk& c : chunks) {
    b.insert(b.end(), c.id, c.id + 4);
    b.resize(b.size() + 4);
    put_u32le(&b[b.size() - 4], c.size != 0xFFFFFFFF ? c.size : u32(c.body.size()));
    b.insert(b.end(), c.body.begin(), c.body.end());
    // The pad byte is not counted in the chunk's size, so a reader has to round up to step over
    // it: a 5-byte body takes 6 bytes.
    if (c.body.size() & 1) b.push_back(0);
  }
  // The RIFF size leaves out the id and the size field itself, hence the 8. A riff_size of 0 asks
  // for the true size, so this helper cannot build an image that states 0.
  put_u32le(&b[4], riff_size ? riff_size : u32(b.size() - 8));
  return b;
}
// A format chunk's body of `size` bytes (16, 18, 20 or 40); 40 is the
// extensible form, naming the sample code in its sub-format.
Bytes fmt_body(u16 channels, u32 rate, u16 bits, size_t size = 16, u16 code = 1) {
  Bytes b(size, 0);
  // Bytes in one frame: 2 channels of 16 bits give 2 * 16 / 8 = 4, and at 22050 Hz a byte rate of
  // 88200.
  const u16 block = u16(channels * bits / 8);
  put_u16le(&b[0], size == 40 ? 0xFFFE : code);
  put_u16le(&b[2], channels);
  put_u32le(&b[4], rate);
  put_u32le(&b[8], rate * block);
  put_u16le(&b[12], block);
  put_u16le(&b[14], bits);
  // From 18 bytes on, the format states how many bytes follow this field: 0 in the 18-byte form, 2
  // in the 20-byte form and 22 in the 40-byte form.
  if (size >= 18) put_u16le(&b[16], u16(size - 18));
  if (size == 40) {
    put_u16le(&b[18], bits);
    put_u16le(&b[24], code);  // the sub-format's first two bytes
  }
  return b;
}

}  // namespace

// The expected offsets add up 12 bytes of RIFF header, 8 for each chunk header and the bodies
// before the data. A 16-byte format puts the samples at 12 + 8 + 16 + 8 = 44; a LIST chunk of 5
// bytes adds 8 + 5 + 1 and gives 58.
TEST(WaveHeader, ChunksAreWalkedToTheFormatAndTheData) {
  const Bytes pcm = mkdata::pcm16_bytes({100, -100, 200, -200});  // two stereo frames
  const Bytes fmt = fmt_body(2, 22050, 16);
  Bytes long_data = pcm;
  // A frame is 4 bytes, so the last 2 of these 10 do not make a frame and the reported length is
  // 8.
  long_data.resize(10);  // two and a half frames
  struct Case {
    const char* what;
    Bytes image;
    size_t data_at, length;
  } cases[] = {
      {"a 16-byte format", mkdata::wave_image({16, 2, 22050}, pcm), 44, 8},
      {"an 18-byte format", mkdata::wave_image({16, 2, 22050}, pcm, WaveLayout::fmt18), 46, 8},
      {"an 18-byte format and a fact chunk", mkdata::wave_image({16, 2, 22050}, pcm, WaveLayout::fmt18_fact), 58, 8},
      {"a 20-byte format", riff({{"fmt ", fmt_body(2, 22050, 16, 20)}, {"data", pcm}}), 48, 8},
      {"an extensible 40-byte format of PCM", riff({{"fmt ", fmt_body(2, 22050, 16, 40)}, {"data", pcm}}), 68, 8},
      {"a list chunk of odd size before the data", riff({{"fmt ", fmt}, {"LIST", Bytes(5, 'x')}, {"data", pcm}}), 58, 8},
      {"a chunk before the format", riff({{"JUNK", Bytes(4)}, {"fmt ", fmt}, {"data", pcm}}), 56, 8},
      {"a RIFF size smaller than the data", riff({{"fmt ", fmt}, {"data", pcm}}, 20), 44, 8},
      {"a data size past the image: what is there", riff({{"fmt ", fmt}, {"data", pcm, 0xFFFFFFF0}}), 44, 8},
      {"data ending inside a frame: the whole frames", riff({{"fmt ", fmt}, {"data", long_data}}), 44, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaveHeader h{};
    ASSERT_TRUE(wave_read_header(c.image, h));
    // The data span has to point into the caller's image, not at a copy, or this subtraction would
    // mean nothing. The image must therefore outlive the header that was read from it.
    EXPECT_EQ(size_t(h.data.data() - c.image.data()), c.data_at);
    EXPECT_EQ(h.data.size(), c.length);
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.rate, 22050u);
    EXPECT_EQ(h.bits, 16);
    EXPECT_EQ(h.block_align, 4);
  }
}

// The expected values follow from the sample bytes. 0x10, 0x27 is 0x2710 = 10000 and 0x18, 0xFC is
// 0xFC18 = -1000, both little-endian. 8-bit samples are unsigned around 128, so 192 becomes (192 -
// 128) * 256 = 16384.
TEST_F(SoundLayerTest, WaveImagesOfEachLayoutLoadAndPlay) {
  struct Case {
    mkdata::WaveFormat format;
    WaveLayout layout;
    Bytes samples;  // the first frame starts with these
    i16 expected;   // the mixed first sample
  } cases[] = {
      {{16, 1, 22050}, WaveLayout::fmt16, {0x10, 0x27, 0, 0}, 10000},
      {{8, 2, 11025}, WaveLayout::fmt18, {192, 64, 0x80, 0x80}, 16384},
      {{16, 2, 44100}, WaveLayout::fmt18_fact, {0x18, 0xFC, 0, 0}, -1000},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Silences the previous case's sound, whose samples would otherwise be added into this case's
    // first frame.
    SndStopAll();
    // The fixture holds the image, so it outlives this pass of the loop while its sample is still
    // loaded.
    images_.push_back(mkdata::wave_image(c.format, c.samples, c.layout));
    std::string name = "W" + std::to_string(n++);
    SndSample* s = SndLoad(name, images_.back(), 32767, 0);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->rate, c.format.rate);
    ASSERT_NE(SndPlay(s), nullptr);
    EXPECT_EQ(first_sample(), c.expected) << name;
  }
  EXPECT_EQ(log(), "");
}

TEST_F(SoundLayerTest, BrokenWaveImagesAreRefusedWithoutReadingPastTheEnd) {
  const Bytes pcm = mkdata::pcm16_bytes(std::vector<i16>(32, 500));
  const Bytes good = mkdata::wave_image({}, pcm);
  const Bytes fact = mkdata::wave_image({}, pcm, WaveLayout::fmt18_fact);
  Bytes listed = good;  // another chunk where the data chunk was
  std::copy_n("LIST", 4, listed.begin() + 36);
  // Offsets in a 16-byte format image: 16 holds the format chunk's size, 20 the sample code and
  // channels, 24 the rate, 32 the block size and bits. With a size of 20 the walk looks for the
  // next chunk at 12 + 8 + 20 = 40, in the middle of the data chunk's header. The 24-bit case
  // states a matching 3-byte block, so the sample width alone is what gets it refused.
  struct Case {
    const char* what;
    Bytes image;
  } cases[] = {
      {"cut inside the header", Bytes(good.begin(), good.begin() + 40)},
      {"a format chunk that runs into the data", broken(good, 16, 20)},
      {"format chunk of 0xFFFFFFFF bytes", broken(good, 16, 0xFFFFFFFF)},
      {"a format chunk of 14 bytes", broken(good, 16, 14)},
      {"a fact chunk that runs into the data", broken(fact, 42, 8)},
      {"no data chunk after another chunk", listed},
      {"a chunk that runs past the image", riff({{"fmt ", fmt_body(1, 22050, 16)}, {"LIST", {}, 1000}, {"data", pcm}})},
      {"the data before the format", riff({{"data", pcm}, {"fmt ", fmt_body(1, 22050, 16)}})},
      {"an extensible format of floating-point samples",
       riff({{"fmt ", fmt_body(1, 22050, 16, 40, 3)}, {"data", pcm}})},
      {"floating-point samples", broken(good, 20, 3 | (1u << 16))},
      {"three channels", broken(good, 20, 1 | (3u << 16))},
      {"a wrong block size", broken(good, 32, 4 | (16u << 16))},
      {"24-bit samples", broken(good, 32, 3 | (24u << 16))},
      {"a rate of 50 Hz", broken(good, 24, 50)},
      {"no data", mkdata::wave_image({}, {})},
      {"less than one frame of data", riff({{"fmt ", fmt_body(2, 22050, 16)}, {"data", Bytes(3)}})},
      {"nothing at all", {}},
  };
  int i = 0;
  for (const Case& c : cases) {
    // Cleared for each case, so that the comparison below demands exactly one line for each
    // refused image.
    error_log_reset();
    // Each image lives in a block of its own size, so a read past its end
    // is caught.
    Bytes exact(c.image);
    EXPECT_EQ(SndLoad("BAD" + std::to_string(i++), exact, 32767, 0), nullptr) << c.what;
    EXPECT_EQ(log(), "SndLoad failed\n") << c.what;
  }
  EXPECT_EQ(sound_block.loaded, nullptr);
  EXPECT_NE(SndLoad("GOOD", good, 32767, 0), nullptr) << "every sample record is still free";
}

TEST_F(SoundLayerTest, NamesAreFoundCaseSensitivelyWithinTwelveBytes) {
  SndSample* first = load("ENGINE");
  EXPECT_EQ(load("ENGINE"), nullptr);
  EXPECT_EQ(log(), "Duplicate sound ENGINE\n");
  EXPECT_EQ(SndFind("ENGINE"), first);
  EXPECT_EQ(SndFind("engine"), nullptr);
  EXPECT_EQ(SndFind("ENGIN"), nullptr);
  EXPECT_EQ(SndFind("ENGINES"), nullptr);
  // A list name of twelve characters has no terminator in its record.
  const char record[16] = {'T', 'W', 'E', 'L', 'V', 'E', 'L', 'E', 'T', 'T', 'E', 'R', 0x01, 0x00, 0x7E, 0x7F};
  images_.push_back(mkdata::wave_image({}, mkdata::pcm16_bytes({1, 2})));
  // The view stops after twelve characters and the next byte in the record is not zero, so a name
  // read as a C string would run on into the fields behind it.
  SndSample* twelve = SndLoad(std::string_view(record, 12), images_.back(), 100, 0);
  ASSERT_NE(twelve, nullptr);
  EXPECT_EQ(SndFind("TWELVELETTER"), twelve);
  EXPECT_EQ(SndFind("TWELVELETTE"), nullptr);
  // A later load of a name is found first once the earlier one is gone.
  SndUnload(first);
  SndSample* second = load("ENGINE");
  EXPECT_EQ(SndFind("ENGINE"), second);
}

// S70 has to be a loaded sample for the last play to succeed, so the test needs a SND_SAMPLE_COUNT
// above 70. It mixes no frames itself, so the 16-frame sounds do not run out and give up their
// channels.
TEST_F(SoundLayerTest, SampleAndChannelExhaustion) {
  for (int i = 0; i < SND_SAMPLE_COUNT; ++i) ASSERT_NE(load(("S" + std::to_string(i)).c_str(), 16), nullptr) << i;
  EXPECT_EQ(load("ONEMORE", 16), nullptr);
  EXPECT_EQ(log(), "Out of sound samples\n");
  error_log_reset();
  SndSample* loop = SndFind("S0");
  loop->flags |= SNDSAMPLE_LOOP;
  for (int i = 0; i < SND_CHANNEL_COUNT; ++i) ASSERT_NE(SndPlay(SndFind("S" + std::to_string(i))), nullptr) << i;
  EXPECT_EQ(SndPlay(SndFind("S70")), nullptr);
  EXPECT_EQ(log(), "") << "running out of channels is silent";
  // The first channel to stop makes room at the next update.
  SndStopSample(SndFind("S3"));
  // Still refused: a stopped channel keeps its place in the list until SndUpdate frees it.
  EXPECT_EQ(SndPlay(SndFind("S70")), nullptr);
  SndUpdate(nullptr);
  EXPECT_NE(SndPlay(SndFind("S70")), nullptr);
}

// Settings are percentages and the fraction is dropped: 32767 * 50 / 100 gives 16383 for the
// effect and 32767 * 20 / 100 gives 6553 for the music.
TEST_F(SoundLayerTest, VolumesAreScaledByTheEffectsOrMusicSetting) {
  config.SoundFX = 50;
  config.SoundMusic = 20;
  SndChannel* effect = SndPlay(load("FX", 64, 1000, SNDSAMPLE_LOOP, 32767));
  SndChannel* music = SndPlay(load("MUSIC", 64, 1000, SNDSAMPLE_LOOP | SNDSAMPLE_MUSIC, 32767));
  EXPECT_EQ(volume_of(effect), voice_volume(16383));
  EXPECT_EQ(volume_of(music), voice_volume(6553));
  config.SoundFX = 100;
  // Carries the new setting to channels that are already playing. At 100 the effect is at full
  // volume, which DirectSound writes as 0.
  SndApplyVolumes();
  EXPECT_EQ(volume_of(effect), 0);
  SndSetVolume(music, 10000);
  EXPECT_EQ(volume_of(music), voice_volume(2000));
  // The buffer gets 10000 * 20 / 100 = 2000, but the channel remembers the unscaled 10000. A later
  // change of the setting can then scale from the requested volume and not from one already
  // reduced.
  EXPECT_EQ(music->base_volume, 10000);
  // Settings from a hand-edited configuration file stay on the voice scale.
  struct Case {
    i32 setting, volume, scaled;
  } cases[] = {{100000, 32767, 32767}, {150, 20000, 30000}, {-50, 32767, 0}, {2147483647, 2147483647, 32767}};
  for (const Case& c : cases) {
    config.SoundFX = c.setting;
    EXPECT_EQ(SndVolumeScale(0, c.volume), c.scaled) << c.setting;
  }
}

// Volume is full up to a distance of 20, zero from 250 on and linear between them. At 135 the
// factor is (250 - 135) / (250 - 20) = 0.5, so 20000 becomes 10000.
TEST_F(SoundLayerTest, DistanceSoundVolumeAndPan) {
  struct Case {
    f32 x;
    i32 volume;
  } cases[] = {{10, 20000}, {20, 20000}, {135, 10000}, {250, 0}, {300, 0}};
  SndSample* s = load("DIST", 64, 1000, SNDSAMPLE_LOOP);
  // The listener's third row turns its x into pan.
  const f32 listener[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0};
  for (const Case& c : cases) {
    f32 point[3] = {c.x, 0, 0};
    SndChannel* ch =
        SndPlayAt(nullptr, s, SND_DISTANCE_VOLUME | SND_POSITION_PAN | SND_OWN_POINT, point, nullptr, nullptr, 20000,
                  1.0f, 0);
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(volume_of(ch), DSBVOLUME_MIN) << "silent until positioned";
    SndUpdate(listener);
    EXPECT_EQ(volume_of(ch), DSBVOLUME_MIN) << "the first update only measures";
    // An update without a listener still applies what the update before it measured.
    SndUpdate(nullptr);
    EXPECT_EQ(ch->volume, c.volume) << c.x;
    EXPECT_EQ(volume_of(ch), voice_volume(c.volume)) << c.x;
    LONG pan = 0;
    ch->voice->buffer->GetPan(&pan);
    EXPECT_EQ(pan, 9999) << "a source on the right";
    SndStop(ch);
  }
}

TEST_F(SoundLayerTest, PositionKindsAndTheSettleOnceFlag) {
  SndSample* s = load("KIND", 64, 1000, SNDSAMPLE_LOOP);
  const f32 far_point[3] = {200, 0, 0};
  const f32 translation[3] = {100, 0, 0};
  const f32 matrix[12] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};  // a quarter turn
  const f32 offset[3] = {0, -35, 0};  // turned onto +35 in x
  // SND_POINT takes the place from the position argument. SND_MATRIX turns the point by the matrix
  // and adds the position: the first row gives -1 * -35 = 35, and 35 + 100 = 135. At 200 the
  // volume is 20000 * 50 / 230 = 4347. With no kind set the place is the origin, where the
  // listener is, so the volume stays full.
  struct Case {
    u32 kind;
    const f32* point;
    const f32* position;
    const f32* matrix;
    i32 volume;
  } cases[] = {
      {SND_POINT, nullptr, far_point, nullptr, 4347},      // 200 away
      {SND_MATRIX, offset, translation, matrix, 10000},    // 135 away
      {0, nullptr, nullptr, nullptr, 20000},               // the origin
  };
  for (const Case& c : cases) {
    SndChannel* ch = SndPlayAt(nullptr, s, SND_DISTANCE_VOLUME | c.kind, c.point, c.position, c.matrix, 20000, 1, 0);
    SndUpdate(kIdentity);
    SndUpdate(kIdentity);
    EXPECT_EQ(ch->volume, c.volume) << c.kind;
    SndStop(ch);
  }
  f32 moving[3] = {135, 0, 0};
  SndChannel* settle = SndPlayAt(nullptr, s, SND_DISTANCE_VOLUME | SND_SETTLE | SND_POINT, nullptr, moving, nullptr,
                                 20000, 1, 0);
  SndUpdate(kIdentity);
  SndUpdate(kIdentity);
  EXPECT_EQ(settle->volume, 10000);
  // Settling trades the distance flag for the fixed one and clears itself, so later updates no
  // longer measure this channel.
  EXPECT_EQ(settle->flags & (SND_SETTLE | SND_DISTANCE_VOLUME | SND_FIXED_VOLUME), SND_FIXED_VOLUME);
  // At 300 a channel that still followed its point would fall to 0.
  moving[0] = 300;
  SndUpdate(kIdentity);
  EXPECT_EQ(settle->volume, 10000) << "a settled channel keeps its values";
}

// The expected values fit a rate factor of 1 - change * 3 / 110, held between 0.25 and 3. Coming
// 27.5 closer gives 1.75 and 22050 * 1.75 = 38587; moving 13.75 away gives 0.625 and 13781.
// Changes of 100 pass both limits and give 66150 and 5512.
TEST_F(SoundLayerTest, DopplerFollowsTheChangeOfDistanceWithinLimits) {
  // The clock goes back to its starting state, so that the result does not hang on what earlier
  // tests did to it.
  frame_clock_state_reset();
  SndSample* s = load("DOPP", 64, 1000, SNDSAMPLE_LOOP);
  struct Case {
    f32 from, to;
    i32 frequency;
  } cases[] = {{100, 100, 22050}, {100, 72.5f, 38587}, {100, 0, 66150}, {100, 200, 5512}, {100, 113.75f, 13781}};
  for (const Case& c : cases) {
    f32 point[3] = {c.from, 0, 0};
    SndChannel* ch = SndPlayAt(nullptr, s, SND_DOPPLER | SND_POINT, nullptr, point, nullptr, 20000, 1.0f, 0);
    SndUpdate(kIdentity);
    EXPECT_EQ(ch->frequency, 22050) << "no change before the first distance";
    // The channel reads the caller's array again at each update, so under SND_POINT the array has
    // to live until the channel is stopped.
    point[0] = c.to;
    SndUpdate(kIdentity);
    EXPECT_EQ(ch->frequency, c.frequency) << c.from << " to " << c.to;
    DWORD f = 0;
    ch->voice->buffer->GetFrequency(&f);
    EXPECT_EQ(f, DWORD(c.frequency));
    SndStop(ch);
  }
}

// In this mode the volume depends on where the point lies in the view, with negative z in front of
// the camera. It can exceed the volume asked for: 10000 becomes 13000 straight ahead at 100. The
// same offset of 30 costs more upwards (9800) than sideways (10666).
TEST_F(SoundLayerTest, ScreenSoundInTheSniperView) {
  camera_block.zoom = 2.4f;
  SndSetMode2();
  SndSample* s = load("SCREEN", 64, 1000, SNDSAMPLE_LOOP);
  struct Case {
    f32 x, y, z;
    i32 volume;
  } cases[] = {
      {0, 0, -100, 13000},   // straight ahead, near: loud
      {0, 0, -400, 4062},    // straight ahead, far
      {30, 0, -100, 10666},  // off to the side
      {0, 30, -100, 9800},   // as far above: the view is less high than wide
      {0, 0, 50, 0},         // behind the camera
      {0, 0, 0, 0},          // at the camera's depth
      {200, 0, -100, 0},     // out of the view
  };
  for (const Case& c : cases) {
    f32 point[3] = {c.x, c.y, c.z};
    SndChannel* ch = SndPlayAt(nullptr, s, SND_DISTANCE_VOLUME | SND_POINT, nullptr, point, nullptr, 10000, 1, 0);
    SndUpdate(kIdentity);
    SndUpdate(kIdentity);
    EXPECT_EQ(ch->volume, c.volume) << c.x << " " << c.z;
    SndStop(ch);
  }
  // The camera is global, so the zoom must not reach later tests. The loop uses EXPECT checks,
  // which do not leave the test, so this line is reached even when one fails.
  camera_block = CameraBlock{};
}

// Five updates run with an unknown mode but three lines are logged: a line comes when the mode
// differs from the one last reported. Going back to mode 0 after another unknown mode counts as a
// change and is logged again.
TEST_F(SoundLayerTest, AnUnknownModeActsAsModeOneAndIsLoggedOncePerChange) {
  SndSample* s = load("MODE", 64, 1000, SNDSAMPLE_LOOP);
  f32 point[3] = {135, 0, 0};
  SndChannel* ch = SndPlayAt(nullptr, s, SND_DISTANCE_VOLUME | SND_POINT, nullptr, point, nullptr, 20000, 1, 0);
  sound_block.SndFlags &= ~SNDFLAGS_MODE;
  SndUpdate(kIdentity);
  SndUpdate(kIdentity);
  EXPECT_EQ(ch->volume, 10000);
  sound_block.SndFlags |= SNDFLAGS_MODE;
  SndUpdate(nullptr);
  SndUpdate(nullptr);
  sound_block.SndFlags &= ~SNDFLAGS_MODE;
  SndUpdate(nullptr);
  EXPECT_EQ(log(), "Unknown sound mode 0\nUnknown sound mode 300\nUnknown sound mode 0\n");
}

TEST_F(SoundLayerTest, StoppingTwiceLeavesTheVoiceToItsNewChannel) {
  SndSample* s = load("TWICE", 64, 1000, SNDSAMPLE_LOOP);
  SndChannel* owner = nullptr;
  SndChannel* a = SndPlayAt(&owner, s, SND_FIXED_VOLUME, nullptr, nullptr, nullptr, 32767, 1, 0);
  EXPECT_EQ(owner, a);
  SndStop(a);
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(a->flags >> 24, 0xC0u) << "released by the reaper, freed at the next update";
  // No update has run since the stop, so the old channel's record is not yet free and b gets
  // another one. That keeps the pointer a usable for the second stop.
  SndChannel* b = SndPlay(s);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->voice, a->voice) << "the voice is free again";
  SndStop(a);
  EXPECT_TRUE(SndIsPlaying(s)) << "the second stop does not reach the voice";
  // The owner slot is cleared when the sound ends by itself too.
  SndChannel* slot = nullptr;
  SndSample* once = load("ONCE", 10);
  SndPlayAt(&slot, once, SND_FIXED_VOLUME, nullptr, nullptr, nullptr, 32767, 1, 0);
  EXPECT_NE(slot, nullptr);
  first_sample();
  // With the call above, 21 frames are mixed, more than the sound's 10. The reaper then finds the
  // voice finished and clears the slot.
  for (int i = 0; i < 20; ++i) first_sample();
  voices_reap();
  EXPECT_EQ(slot, nullptr);
}

TEST_F(SoundLayerTest, PlaySingleAndItsRate) {
  SndSample* s = load("SINGLE", 64, 1000, SNDSAMPLE_LOOP);
  SndChannel* a = SndPlaySingle(s, 0);
  EXPECT_EQ(SndPlaySingle(s, 0), a);
  // A channel that is already playing is kept and only retuned; it does not start over.
  EXPECT_EQ(SndPlaySingleRate(s, 0, 11025), a);
  EXPECT_EQ(a->frequency, 11025);
  // A second argument of 1 forces a restart: the old channel is stopped and a new one returned.
  // The stopped one stays in the list until an update, so SndFindPlaying has to pass over it.
  SndChannel* b = SndPlaySingle(s, 1);
  EXPECT_TRUE(a->flags & SND_STOPPED);
  EXPECT_EQ(SndFindPlaying(s), b);
  EXPECT_EQ(SndPlaySingle(nullptr, 0), nullptr);
}

TEST_F(SoundLayerTest, UnloadingASampleStopsEveryChannelOfIt) {
  SndSample* s = load("HUM", 64, 1000, SNDSAMPLE_LOOP);
  SndChannel* slot = nullptr;
  SndPlay(s);
  SndPlayAt(&slot, s, SND_FIXED_VOLUME, nullptr, nullptr, nullptr, 32767, 1, 0);  // on a duplicate voice
  ASSERT_NE(slot, nullptr);
  SndUnload(s);
  EXPECT_EQ(slot, nullptr);
  SndUpdate(nullptr);
  // The playing list is a ring through its own head, so it is empty when the head points to
  // itself.
  EXPECT_EQ(sound_block.playing.next, &sound_block.playing) << "no channel is left on the freed record";
  EXPECT_EQ(first_sample(), 0) << "the duplicate stopped with its sample";
  // The record serves the next load; nothing of the old sound follows it.
  SndSample* next = load("NEXT");
  EXPECT_EQ(next, s);
  EXPECT_FALSE(SndIsPlaying(next));
}

// A finished channel keeps its voice pointer until the next update, though the voice may already
// serve another sound. Pausing therefore has to skip released channels: acting on e2 here would
// silence the music that now plays on its old voice.
TEST_F(SoundLayerTest, PauseEffectsKeepsMusicAndNeverTouchesAReusedVoice) {
  SndSample* effect = load("EFFECT", 20);
  SndSample* music = load("MUSIC", 64, 1000, SNDSAMPLE_LOOP | SNDSAMPLE_MUSIC);
  SndChannel* e1 = SndPlay(effect);
  SndChannel* e2 = SndPlay(effect);  // on a duplicate voice
  Voice* duplicate = e2->voice;
  // 40 frames outlast the effect's 20. No update follows, so both effect channels are still in the
  // list when SndPauseEffects walks it.
  for (int i = 0; i < 40; ++i) first_sample();  // the effect ends
  SndPlay(music);
  SndChannel* m2 = SndPlay(music);  // takes the freed duplicate's record
  EXPECT_EQ(m2->voice, duplicate);
  ASSERT_EQ(e1->flags >> 24, 0xC0u);
  SndPauseEffects();
  EXPECT_TRUE(SndIsPlaying(music));
  DWORD status = 0;
  m2->voice->buffer->GetStatus(&status);
  EXPECT_EQ(status & DSBSTATUS_PLAYING, DWORD(DSBSTATUS_PLAYING)) << "the effect's old voice now plays music";
  SndChannel* e3 = SndPlay(load("EFFECT2", 64, 1000, SNDSAMPLE_LOOP));
  SndPauseEffects();
  EXPECT_TRUE(e3->flags & SND_PAUSED);
  EXPECT_FALSE(m2->flags & SND_PAUSED);
  SndResumeAll();
  EXPECT_FALSE(e3->flags & SND_PAUSED);
  e3->voice->buffer->GetStatus(&status);
  EXPECT_EQ(status & DSBSTATUS_PLAYING, DWORD(DSBSTATUS_PLAYING));
}

// SndSetup(0) leaves the layer without sound objects. Callers need no check of their own: loads
// and plays return null, the other calls do nothing, and nothing is logged.
TEST_F(SoundLayerTest, WithoutSoundEverythingIsANoOp) {
  SndShutdown();
  SndSetup(0);
  EXPECT_EQ(dsound_state.live_objects, 0);
  EXPECT_EQ(load("NONE"), nullptr);
  EXPECT_EQ(SndPlay(nullptr), nullptr);
  EXPECT_EQ(SndChannelAlloc(), nullptr);
  SndUpdate(kIdentity);
  SndStopAll();
  SndPauseAll();
  SndResumeAll();
  EXPECT_EQ(log(), "");
}

// Both sounds loop, so they are still playing when the layer shuts down and have to be stopped
// before their buffers can go.
TEST_F(SoundLayerTest, ShutdownStopsUnloadsAndReleases) {
  SndPlay(load("A", 64, 1000, SNDSAMPLE_LOOP));
  SndPlay(load("B", 64, 1000, SNDSAMPLE_LOOP));
  SndShutdown();
  EXPECT_EQ(sound_block.SndFlags, 0u);
  EXPECT_EQ(sound_block.loaded, nullptr);
  EXPECT_EQ(dsound_state.live_objects, 0);
  EXPECT_EQ(voice_state.direct_sound, nullptr);
}
