// The frame opcodes of every coding through the player, the buffers' modes,
// and the copy of a frame into a screen window bank by bank.
#include "movie_fixture.h"

using namespace mkdata;

namespace {

std::vector<u8> op(u8 opcode, u8 version, std::vector<u8> data = {}) { return mve_op(opcode, version, data); }

// Stores each word low byte first, so 0x6000 becomes 0x00, 0x60.
std::vector<u8> words(std::initializer_list<u16> values) {
  std::vector<u8> b;
  for (u16 v : values) b.insert(b.end(), {u8(v), u8(v >> 8)});
  return b;
}

std::vector<u8> show() { return cat({op(MVE_SYNC, 0), op(MVE_SHOW, 0, mve_show_data(0, 0))}); }

// The screen window: 64 KiB seen through `window` bytes at a time.
struct BankedScreen {
  // `memory` is the whole of the simulated video memory and `window` the part of it the player can
  // write to. Pixels reach `memory` when the window is flushed.
  std::vector<u8> memory = std::vector<u8>(1 << 20, 0);
  std::vector<u8> window;
  // `banks` logs the moves in the order they were asked for. `current` is the bank the window
  // shows now, in units of `granularity` bytes.
  std::vector<u32> banks;
  u32 granularity = 0;
  u32 current = 0;
};
// The bank routine is a plain function with no argument for a context, so it finds the test's
// screen through this pointer.
BankedScreen* screen;

// Has to be called once more after the last drawing, since no further bank move would carry the
// final bank's pixels into `memory`.
void flush_window() {
  std::copy(screen->window.begin(), screen->window.end(), screen->memory.begin() + screen->current * screen->granularity);
}

void move_window(u32, u32 bank) {
  // The old bank must be saved while `current` still names it. The new bank's bytes are then
  // loaded so that those the player leaves alone survive the next flush.
  flush_window();
  screen->banks.push_back(bank);
  screen->current = bank;
  std::copy_n(screen->memory.begin() + bank * screen->granularity, screen->window.size(), screen->window.begin());
}

}  // namespace

TEST_F(MovieTest, FirstAndSecondCodingsThroughTheFrameOpcodes) {
  std::vector<u8> pixels(64);
  for (int i = 0; i < 64; ++i) pixels[size_t(i)] = u8(i);
  // One word per block: 0x0000 takes the next 64 values as the block's pixels, and 0x4000 - 8
  // copies the block eight pixels to the left in the same frame.
  const std::vector<u8> first = cat({words({0x0000, 0x4000 - 8}), pixels});
  ASSERT_EQ(prep(movie_of({op(MVE_VIDEO_SETUP, 0, mve_video_setup_data(0, 2, 1)),
                           cat({op(MVE_FRAME_VALUES, 0, mve_frame_data(0, 0, 2, 1, true, first)), show()}),
                           cat({op(MVE_CHANGE_BITS, 0, words({0x6000})), op(MVE_BLOCK_MAP, 0, words({0})),
                                op(MVE_FRAME_CHANGED, 0, mve_frame_data(0, 0, 2, 1, false, std::vector<u8>(64, 9))),
                                show()}),
                           cat({op(MVE_FRAME_CHANGED, 0, mve_frame_data(0, 0, 2, 1, false, {})), show()})})),
            MOVIE_OK);
  ASSERT_EQ(StepMovie(), MOVIE_OK);
  std::vector<u8> twice(128);
  // The frame is 16 pixels wide, so a row holds the same eight values twice: in row 1, columns 1
  // and 9 are both 9.
  for (int r = 0; r < 8; ++r)
    for (int i = 0; i < 16; ++i) twice[size_t(r * 16 + i)] = u8(r * 8 + i % 8);
  EXPECT_EQ(movie_record.blits.back().pixels, twice) << "the right block copies the left";
  ASSERT_EQ(StepMovie(), MOVIE_OK);
  EXPECT_EQ(movie_record.blits.back().pixels[0], 0) << "left block unchanged";
  // Index 8 is the first pixel of the right block in a 16-pixel row; the new block's 64 values are
  // all 9.
  EXPECT_EQ(movie_record.blits.back().pixels[8], 9) << "right block new";
  // A frame of the second coding without its change bits and values.
  EXPECT_EQ(StepMovie(), MOVIE_INVALID);
}

TEST_F(MovieTest, UnusedChangeBitsHideTheFrameAndItsPalette) {
  const std::vector<u8> frame = cat({op(MVE_BLOCK_MAP, 0, {0xEE}),
                                     op(MVE_FRAME_BLOCKS, 3, mve_frame_data(0, 0, 2, 1, true, std::vector<u8>{1, 2}))});
  ASSERT_EQ(prep(movie_of({op(MVE_VIDEO_SETUP, 0, mve_video_setup_data(0, 2, 1)),
                           cat({frame, op(MVE_CHANGE_BITS, 0, words({0})), op(MVE_SYNC, 0),
                                op(MVE_SHOW, 0, mve_show_data(0, 8))})})),
            MOVIE_OK);
  // A hidden frame still ends the step as a normal frame would.
  ASSERT_EQ(StepMovie(), MOVIE_OK);
  EXPECT_TRUE(movie_record.blits.empty());
  ASSERT_EQ(movie_record.palettes.size(), 1u) << "the movie's range, no black";
  EXPECT_EQ(movie_record.palettes[0].count, 8u);
}

TEST_F(MovieTest, HalfHeightAndTrueColourBuffers) {
  const std::vector<u8> frame = cat({op(MVE_BLOCK_MAP, 0, {0xEE}),
                                     op(MVE_FRAME_BLOCKS, 3, mve_frame_data(0, 0, 2, 1, true, std::vector<u8>{5, 6})),
                                     show()});
  // Display-mode flags halve the buffers and pick the half-height decoder.
  movie_player.display_mode = 1;
  ASSERT_EQ(prep(movie_of({op(MVE_VIDEO_SETUP, 0, mve_video_setup_data(0, 2, 1)), frame})), MOVIE_OK);
  ASSERT_EQ(StepMovie(), MOVIE_OK);
  EXPECT_EQ(movie_player.video.rows, 4u);
  ASSERT_EQ(movie_record.blits.size(), 1u);
  EXPECT_EQ(movie_record.blits[0].region_height, 4u);
  EXPECT_EQ(movie_record.blits[0].pixels[8], 6);
  EndMovie();
  // Put back so that the true colour part below gets buffers of full height.
  movie_player.display_mode = 0;

  // True colour needs a screen that shows it; the blit gets pixels.
  const std::vector<u8> tc_setup = op(MVE_VIDEO_SETUP, 2, mve_video_setup_data(2, 2, 1, 1, 1));
  const std::vector<u8> tc_frame = cat({op(MVE_BLOCK_MAP, 0, {0xEE}),
                                        op(MVE_FRAME_BLOCKS, 3, mve_frame_data(0, 0, 2, 1, true, std::vector<u8>{2, 0, 0x34, 0x12, 0x78, 0x56})),
                                        op(MVE_SYNC, 0), op(MVE_SHOW, 0, mve_show_data(0, 16))});
  ASSERT_EQ(prep(movie_of({tc_setup, tc_frame})), MOVIE_OK);
  // The refusal comes from the screen's last setting being 0, as SetUp() left it, since 16 x 8
  // pixels easily fit 640 x 480. The same movie plays once that setting is 1.
  EXPECT_EQ(StepMovie(), MOVIE_SCREEN_TOO_SMALL);
  EndMovie();
  SetMovieScreen(640, 480, 640, 0, nullptr, 0, 0, nullptr, 1);
  // This zeroes the allocation counts too, so it must follow EndMovie(); buffers still held here
  // would later be counted as freed but not as allocated, and TearDown() would fail.
  movie_record = MovieRecord{};
  ASSERT_EQ(prep(movie_of({tc_setup, tc_frame})), MOVIE_OK);
  ASSERT_EQ(StepMovie(), MOVIE_OK);
  ASSERT_EQ(movie_record.blits.size(), 1u);
  const BlitCall& b = movie_record.blits[0];
  EXPECT_EQ(b.region_width, 16u);
  EXPECT_EQ(b.target_x, (640 - 16) / 2);
  // Pixels take two bytes here, so the right block's first pixel, number 8, starts at byte 16.
  EXPECT_EQ(get_u16le(&b.pixels[16]), 0x5678);
  EXPECT_TRUE(movie_record.palettes.empty()) << "no palette for true colour";
}

TEST_F(MovieTest, FramesWithDisplayFlagsGoToTheScreenWindowLineByLine) {
  BankedScreen s;
  screen = &s;
  // Without bank switching: a window over the whole of a 64-line screen.
  std::vector<u8> window(640 * 64, 0);
  SetMovieScreen(640, 64, 640, 0, window.data(), u32(window.size()), 0, nullptr, 0);
  std::vector<u8> src(32 * 4);
  // Values 1 to 128 contain no 0, so a source pixel cannot be mistaken for the cleared window.
  for (size_t i = 0; i < src.size(); ++i) src[i] = u8(1 + i);
  struct Case {
    u32 flags;
    u32 x_offset;
    int first_line;
    int first_x;
  } cases[] = {
      {1, 0, 2 * (3 + 1) + 1, 8},   // line 2 x (y + offset + r) + 1
      {2, 0, 2 * (3 + 1), 8},       // line 2 x (y + offset + r)
      {2, 16, 2 * (3 + 1), 8},      // half a source pitch further left
  };
  for (const Case& c : cases) {
    // Cleared for each case so that lines drawn by the case before cannot satisfy the checks.
    std::fill(window.begin(), window.end(), 0);
    mve_show_frame_direct(src.data(), 32, 4, c.x_offset, 1, 16, 3, 8, 3, c.flags);
    for (int r = 0; r < 3; ++r) {
      const u8* line = &window[size_t(c.first_line + 2 * r) * 640];
      EXPECT_EQ(line[c.first_x], src[size_t(32 * (1 + r)) + c.x_offset]) << c.flags << " row " << r;
      EXPECT_EQ(line[c.first_x + 15], src[size_t(32 * (1 + r)) + c.x_offset + 15]) << c.flags;
    }
  }
  // Flags 0 never move the frame left.
  std::fill(window.begin(), window.end(), 0);
  mve_show_frame_direct(src.data(), 32, 4, 16, 0, 16, 1, 8, 3, 0);
  EXPECT_EQ(window[3 * 640 + 8 + 16], src[16]);

  // A 65536-byte window with 4096-byte granularity: the bank grows by 16 at
  // each crossing, and a row that crosses is split exactly at the end.
  s.window.assign(65536, 0);
  s.granularity = 4096;
  SetMovieScreen(640, 480, 640, 7, s.window.data(), 65536, 4096, move_window, 0);
  std::vector<u8> frame(640 * 480);
  // The pattern repeats after 253 bytes, which divides neither 640 nor 65536, so a row or bank
  // that lands in the wrong place shows up as a mismatch.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = u8(1 + i % 253);
  mve_show_frame_direct(frame.data(), 640, 480, 0, 0, 640, 480, 0, 0, 0);
  flush_window();
  // 640 x 480 = 307200 bytes need five windows of 65536, and 65536 / 4096 = 16 banks lie between
  // them. Row 102 starts at byte 65280, so 256 of its bytes end the first window and the other 384
  // open the second.
  EXPECT_EQ(s.banks, (std::vector<u32>{0, 16, 32, 48, 64}));
  for (size_t i = 0; i < frame.size(); i += 97) ASSERT_EQ(s.memory[i], frame[i]) << i;
  // The last byte of the first window and the first of the second, which the steps of 97 above
  // would miss.
  EXPECT_EQ(s.memory[65535], frame[65535]);
  EXPECT_EQ(s.memory[65536], frame[65536]);
}

TEST_F(MovieTest, FramesWithDisplayFlagsButNoWindowGoToTheBlit) {
  const std::vector<u8> frame = cat({op(MVE_BLOCK_MAP, 0, {0xEE}),
                                     op(MVE_FRAME_BLOCKS, 3, mve_frame_data(0, 0, 2, 1, true, std::vector<u8>{5, 6})),
                                     op(MVE_SYNC, 0), op(MVE_SHOW, 1, mve_show_data(0, 0, 1))});
  ASSERT_EQ(prep(movie_of({op(MVE_VIDEO_SETUP, 0, mve_video_setup_data(0, 2, 1)), frame})), MOVIE_OK);
  ASSERT_EQ(StepMovie(), MOVIE_OK);
  // SetUp() gives the screen a null window, so there is nothing to draw into directly.
  EXPECT_EQ(movie_record.blits.size(), 1u);
}
