// Movies from the writer play back to the pictures they were made from,
// in place on the screen; the sample data's closing movie plays whole.
#include "mkdata/sample_data.h"
#include "movie_fixture.h"
#include "shell/bytes.h"

using namespace mkdata;

namespace {

// A picture with a still graded background, a chequered square moving right,
// a striped band moving left, noise in one corner, a block changing colour
// and a diagonal: most kinds of block the encoder knows.
std::vector<u8> picture(int k, int width, int height) {
  std::vector<u8> px(size_t(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      u8 c = u8(16 + y / 4);
      if (y >= 40 && y < 56) c = u8(((x + 3 * k) / 4) % 2 ? 90 : 91);
      if (x >= 5 + 6 * k && x < 21 + 6 * k && y >= 8 && y < 24) c = u8((x + y) % 2 ? 200 : 201);
      if (x < 8 && y < 8) c = u8((x * 7 + y * 13 + k * 29) % 251);
      if (x >= 80 && x < 88 && y >= 24 && y < 32) c = u8(230 + k);
      if (x >= 80 && x < 88 && y >= 56) c = u8(x - 80 == y - 56 ? 220 + k : 210 + k);
      px[size_t(y) * width + x] = c;
    }
  return px;
}

}  // namespace

TEST_F(MovieTest, WrittenFramesDecodeToTheirPictures) {
  const int wb = 12, hb = 8, width = wb * 8, height = hb * 8, frames = 6;
  MveFile f;
  f.op(MVE_TIMER, 0, mve_timer_data(50000, 1));
  f.op(MVE_VIDEO_SETUP, 0, mve_video_setup_data(0, wb, hb));
  f.end_chunk();
  MveBlockEncoder encoder(wb, hb);
  std::vector<int> codes_used(16);
  for (int k = 0; k < frames; ++k) {
    const MveBlockEncoder::Frame coded = encoder.encode(picture(k, width, height));
    for (u8 m : coded.map) ++codes_used[m & 15], ++codes_used[m >> 4];
    f.op(MVE_BLOCK_MAP, 0, coded.map);
    f.op(MVE_FRAME_BLOCKS, 3, coded.frame);
    f.op(MVE_SYNC, 0);
    f.op(MVE_SHOW, 0, mve_show_data(0, k == 0 ? 256 : 0));
    f.end_chunk();
  }
  ASSERT_EQ(prep(f.finish(), 100, 20), MOVIE_OK);
  for (int k = 0; k < frames; ++k) {
    ASSERT_EQ(StepMovie(), MOVIE_OK) << k;
    const BlitCall& b = movie_record.blits.back();
    EXPECT_EQ(b.pixels, picture(k, width, height)) << "frame " << k;
    EXPECT_EQ(b.target_x, 100);
    EXPECT_EQ(b.target_y, 20);
  }
  EXPECT_EQ(StepMovie(), MOVIE_END);
  for (int code : {0, 3, 4, 7, 9, 11, 13, 14, 15})
    EXPECT_GT(codes_used[code], 0) << "the pictures exercise code " << code;
}

TEST_F(MovieTest, TheSampleMoviePlaysCentredWithItsSound) {
  make_sound();
  ASSERT_EQ(prep(sample_movie(12)), MOVIE_OK);
  for (int k = 0; k < 12; ++k) ASSERT_EQ(StepMovie(), MOVIE_OK) << k;
  EXPECT_EQ(StepMovie(), MOVIE_END);
  ASSERT_EQ(movie_record.blits.size(), 12u);
  const BlitCall& b = movie_record.blits[5];
  EXPECT_EQ(b.region_width, 320u);
  EXPECT_EQ(b.region_height, 200u);
  EXPECT_EQ(b.target_x, (640 - 320) / 2);
  EXPECT_EQ(b.target_y, (480 - 200) / 2);
  EXPECT_NE(b.pixels, movie_record.blits[4].pixels) << "something moves";
  // The first frame sets all 256 colours, after the black range.
  ASSERT_GE(movie_record.palettes.size(), 2u);
  EXPECT_TRUE(movie_record.palettes[0].black);
  EXPECT_EQ(movie_record.palettes[1].count, 256u);
  EXPECT_NE(movie_player.sound.write_offset, 0u);
}

TEST_F(MovieTest, TheSampleMovieDecodesToItsPicturesThroughEveryCodingAndOpcode) {
  std::array<std::array<u32, 4>, 16> uses{};
  const Bytes movie = sample_movie(SAMPLE_MOVIE_FRAMES, &uses);
  ASSERT_EQ(prep(movie), MOVIE_OK);
  for (int k = 0; k < SAMPLE_MOVIE_FRAMES; ++k) {
    ASSERT_EQ(StepMovie(), MOVIE_OK) << k;
    ASSERT_EQ(movie_record.blits.back().pixels, sample_movie_picture(k)) << "frame " << k;
  }
  EXPECT_EQ(StepMovie(), MOVIE_END);

  // Every opcode of the format appears in it.
  std::array<bool, 18> opcodes{};
  for (size_t at = 26; at + 4 <= movie.size();) {
    const size_t length = get_u16le(&movie[at]), end = at + 4 + length;
    if (length == 0) break;
    for (size_t op = at + 4; op + 4 <= end; op += 4 + get_u16le(&movie[op]))
      if (movie[op + 2] < opcodes.size()) opcodes[movie[op + 2]] = true;
    at = end;
  }
  for (size_t op = 0; op < opcodes.size(); ++op) EXPECT_TRUE(opcodes[op]) << "opcode " << op;

  // Every block code of the third coding, in each of its layouts.
  const std::vector<std::pair<int, int>> layouts = {
      {0, 0},  {1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0},  {7, 0},  {7, 1},  {8, 0},  {8, 1},  {8, 2},
      {9, 0},  {9, 1},  {9, 2},  {9, 3},  {10, 0}, {10, 1}, {10, 2}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}};
  for (const auto& [code, form] : layouts)
    EXPECT_GT(uses[size_t(code)][size_t(form)], 0u) << "code " << code << " layout " << form;

  // The first frame sends every colour; the second the day sky and the
  // colours above it.
  ASSERT_GE(movie_record.palettes.size(), 4u);
  EXPECT_EQ(movie_record.palettes[1].start, 0u);
  EXPECT_EQ(movie_record.palettes[1].count, 256u);
  EXPECT_EQ(movie_record.palettes[3].start, 10u);
  EXPECT_EQ(movie_record.palettes[3].count, 246u);
  EXPECT_FALSE(movie_record.palettes[3].black);
}
