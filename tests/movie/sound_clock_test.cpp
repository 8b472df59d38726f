// The sound stream (delta decoding, the buffer, the ring of positions, the
// track) and the frame clock on the headless host's virtual clock.
#include <cmath>

#include "mkdata/sample_data.h"
#include "movie_fixture.h"

using namespace mkdata;

namespace {

std::vector<u8> op(u8 opcode, u8 version, std::vector<u8> data = {}) { return mve_op(opcode, version, data); }

// The timer of 66667 x 1 microseconds gives a frame about every 66.7 ms, and 2 x 1 blocks make a
// picture of 16 x 8 pixels.
std::vector<u8> setup(bool sound) {
  std::vector<u8> c = cat({op(MVE_TIMER, 0, mve_timer_data(66667, 1)), op(MVE_VIDEO_SETUP, 0, mve_video_setup_data(0, 2, 1))});
  if (sound) c = cat({c, op(MVE_SOUND_SETUP, 1, mve_sound_setup_data(2 | 4, 22050, 16384))});
  return c;
}

// A 2 x 1 block frame with `sound` before it, palette count `count`.
std::vector<u8> frame(std::vector<u8> sound = {}, u16 count = 0) {
  // The sound stands before the show that ends the step, so one StepMovie takes in both. 0xEE is
  // two 4-bit codes, one for each block, and 3 and 4 are their data bytes.
  return cat({sound, op(MVE_BLOCK_MAP, 0, {0xEE}),
              op(MVE_FRAME_BLOCKS, 3, mve_frame_data(0, 0, 2, 1, true, std::vector<u8>{3, 4})), op(MVE_SYNC, 0),
              op(MVE_SHOW, 0, mve_show_data(0, count))});
}

// `length` counts decoded bytes, two to a sample. The check is an EXPECT because gtest's ASSERT
// needs a function that returns void.
std::vector<i16> decode(const std::vector<u8>& coded, u32 length, bool stereo) {
  std::vector<u8> out(length);
  EXPECT_TRUE(movie_sound_decompress(coded, length, stereo, out.data()));
  std::vector<i16> s(length / 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = get_i16le(&out[2 * i]);
  return s;
}

}  // namespace

// In the wrapping case 32767 + 1 becomes -32768, then codes 128, 255 and 43 add 1, -1 and 43. In
// the stereo case code 5 takes the left from 10 to 15, and code 250 adds -6 to the right, from -10
// to -16.
TEST(MovieSound, DeltaDecoding) {
  // Mono of length 2: the starting sample only.
  EXPECT_EQ(decode({0x34, 0x12}, 2, false), std::vector<i16>{0x1234});
  // Each code adds its table entry; 119 is 32589, 137 is -entry 119 and the
  // sum wraps in 16 bits.
  EXPECT_EQ(decode({0xFF, 0x7F, 1, 128, 255, 43}, 10, false), (std::vector<i16>{32767, -32768, -32767, -32768, -32725}));
  // Stereo codes alternate left and right from their own starting samples.
  EXPECT_EQ(decode({10, 0, 0xF6, 0xFF, 5, 250}, 8, true), (std::vector<i16>{10, -10, 15, -16}));
  // Eight mono bytes are a starting sample and three codes, but one code is given. Six stereo
  // bytes are three samples, which do not make whole pairs.
  std::vector<u8> out(8);
  EXPECT_FALSE(movie_sound_decompress(std::vector<u8>{1, 0, 2}, 8, false, out.data())) << "codes cut short";
  EXPECT_FALSE(movie_sound_decompress(std::vector<u8>{1, 0, 2, 0}, 6, true, out.data())) << "half a stereo pair";
  EXPECT_EQ(movie_sound_delta(119), 32589);
  EXPECT_EQ(movie_sound_delta(137), -movie_sound_delta(119));
}

// The tone moves by up to 600 a sample (12000 x 0.05). Staying within 40 over 2000 samples means
// that errors do not build up from delta to delta.
TEST(MovieSound, TheWritersCodingFollowsAToneClosely) {
  std::vector<i16> tone(2000);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = i16(std::lround(12000 * std::sin(i * 0.05)));
  const std::vector<i16> back = decode(mve_compress_sound(tone, false), u32(2 * tone.size()), false);
  int worst = 0;
  for (size_t i = 0; i < tone.size(); ++i) worst = std::max(worst, std::abs(back[i] - tone[i]));
  EXPECT_LE(worst, 40);
}

TEST_F(MovieTest, SoundGoesIntoALoopingBufferAndPlays) {
  make_sound();
  std::vector<i16> tone(1477);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = i16(std::lround(8000 * std::sin(i * 0.1)));
  const std::vector<u8> coded = mve_compress_sound(tone, false);
  const std::vector<u8> data = op(MVE_SOUND, 0, mve_sound_data(0, 1, u16(2 * tone.size()), coded));
  ASSERT_EQ(prep(movie_of({setup(true), frame(cat({data, data}), 256), frame(data), frame()})), MOVIE_OK);
  ASSERT_EQ(StepMovie(), MOVIE_OK);
  MovieSound& s = movie_player.sound;
  ASSERT_NE(s.buffer, nullptr);
  EXPECT_EQ(s.size, (16384u + 8192u) & ~3u);
  EXPECT_EQ(s.buffer->format.wBitsPerSample, 16);
  // The offset is in bytes: the first frame carries the packet twice, 2 x 2 x 1477 = 5908.
  EXPECT_EQ(s.write_offset, 4 * tone.size());
  // The coding loses a little, so the buffer is compared with the decoded samples and not with the
  // tone.
  EXPECT_EQ(get_i16le(&s.buffer->data->bytes[2 * 100]), decode(coded, u32(2 * tone.size()), false)[100]);
  DWORD status = 0;
  s.buffer->GetStatus(&status);
  EXPECT_TRUE(status & DSBSTATUS_PLAYING);
  EXPECT_TRUE(status & DSBSTATUS_LOOPING);
  EXPECT_EQ(StepMovie(), MOVIE_OK);
  EXPECT_EQ(StepMovie(), MOVIE_OK);
  EXPECT_EQ(StepMovie(), MOVIE_END);
  EndMovie();
  EXPECT_EQ(movie_player.sound.buffer, nullptr);
  EXPECT_EQ(dsound_state.live_objects, 1) << "only the sound object is left";
}

// No frame is shown in this movie, so a single step runs through all 70 packets to the end. The
// ring takes 59 of them, 59 x 64 = 3776 bytes, and the later ones are dropped.
TEST_F(MovieTest, TheRingDropsSoundWhenFullAndOtherTracksAreIgnored) {
  make_sound();
  std::vector<u8> many;
  for (int i = 0; i < 70; ++i) many = cat({many, op(MVE_SILENCE, 0, mve_silence_data(0, 1, 64))});
  const std::vector<u8> other_track = op(MVE_SILENCE, 0, mve_silence_data(0, 2, 64));
  ASSERT_EQ(prep(movie_of({cat({setup(true), other_track}), many})), MOVIE_OK);
  EXPECT_EQ(StepMovie(), MOVIE_END);
  EXPECT_EQ(movie_player.sound.ring_write, 59u);
  EXPECT_EQ(movie_player.sound.write_offset, 59u * 64) << "nothing of track 1";
  EXPECT_EQ(movie_player.sound.buffer->data->bytes[5], 0) << "16-bit silence";
}

TEST_F(MovieTest, SoundThatLiesIsRefused) {
  make_sound();
  // 100 decoded bytes need a 2-byte start and 49 codes, but 20 bytes are given. In the second case
  // 0x8000 bytes are exactly enough for 0xFFFE decoded ones, so it is the 24576-byte buffer that
  // sets the limit.
  struct Case {
    const char* what;
    std::vector<u8> data;
  } cases[] = {
      {"codes fewer than the length says", mve_sound_data(0, 1, 100, std::vector<u8>(20, 0))},
      {"length beyond the buffer", mve_sound_data(0, 1, 0xFFFE, std::vector<u8>(0x8000, 0))},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(prep(movie_of({setup(true), frame(op(MVE_SOUND, 0, c.data))})), MOVIE_OK) << c.what;
    EXPECT_EQ(StepMovie(), MOVIE_INVALID) << c.what;
    EndMovie();
  }
}

// make_sound is not called, so the sound opcodes have no device to play on and must not upset the
// pace. The callback keeps the time of each blit in `width`; a period of 66.667 ms then shows as
// at least 67 whole milliseconds.
TEST_F(MovieTest, WithoutSoundTheTimerPacesTheFrames) {
  SetMovieBlitCallback([](IDirectDrawSurface*, u32, u32, u32, u32, u32, u32, i32, i32) {
    movie_record.blits.push_back({});
    movie_record.blits.back().width = timeGetTime();
  });
  // Compressed sound, whose data is shorter than the samples it gives.
  const std::vector<u8> sound = op(MVE_SOUND_SETUP, 1, mve_sound_setup_data(2 | 4, 22050, 16384));
  const std::vector<i16> samples(200, 1000);
  const std::vector<u8> tone =
      op(MVE_SOUND, 0, mve_sound_data(1, 1, 400, mve_compress_sound(samples, false)));
  ASSERT_EQ(prep(movie_of({cat({setup(false), sound}), frame(op(MVE_SILENCE, 0, mve_silence_data(0, 1, 64))),
                           frame(tone), frame(), frame(), frame()})),
            MOVIE_OK);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(StepMovie(), MOVIE_OK);
  EXPECT_EQ(StepMovie(), MOVIE_END);
  ASSERT_EQ(movie_record.blits.size(), 5u);
  for (size_t i = 1; i < 5; ++i) {
    const i64 gap = i64(movie_record.blits[i].width) - i64(movie_record.blits[i - 1].width);
    EXPECT_GE(gap, 67);
    EXPECT_LE(gap, 70);
  }
  EXPECT_EQ(movie_player.frames_skipped, 0u);
}

// Each sleep of 200 ms is three frame periods, so the host falls behind at once. Frames 0 and 4
// must be drawn, so at most 1 and 3 and one of 5 and 6 can be skipped: three in all. frames_shown
// counts the skipped frames too.
TEST_F(MovieTest, ALateHostSkipsFramesButNeverTwoInARowNorAPaletteChange) {
  ASSERT_EQ(prep(movie_of({setup(false), frame({}, 256), frame(), frame(), frame(), frame({}, 16), frame(),
                           frame()})),
            MOVIE_OK);
  ASSERT_EQ(StepMovie(), MOVIE_OK);
  for (int i = 0; i < 6; ++i) {
    Sleep(200);  // the host is slow
    ASSERT_EQ(StepMovie(), MOVIE_OK);
  }
  EXPECT_EQ(movie_player.frames_shown, 7u);
  EXPECT_GT(movie_player.frames_skipped, 0u);
  EXPECT_EQ(movie_player.frames_skipped + movie_record.blits.size(), 7u);
  // Frames 0 and 4 carry palettes and are drawn; no two skips follow.
  EXPECT_LE(movie_player.frames_skipped, 3u);
}
