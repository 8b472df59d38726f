// The MVE file: header, chunk reading, the opcode walk and its failures,
// the palette opcodes and the results' texts.
#include "movie_fixture.h"

using namespace mkdata;

namespace {

std::vector<u8> op(u8 opcode, u8 version, std::vector<u8> data = {}) { return mve_op(opcode, version, data); }

// Timer, 16 x 12 blocks, a palette.
std::vector<u8> setup_chunk() {
  std::vector<u8> rgb(768);
  // Components run from 0 to 63 and start over, so they stay within six bits, the range whose top
  // the ramp test below expects as 63.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = u8(i % 64);
  return cat({op(MVE_TIMER, 0, mve_timer_data(66667, 1)), op(MVE_VIDEO_SETUP, 0, mve_video_setup_data(0, 16, 12)),
              op(MVE_PALETTE, 0, mve_palette_data(0, rgb))});
}

// A frame of code-14 fills of one colour, shown with a palette range.
std::vector<u8> fill_frame(u8 colour, u16 start, u16 count) {
  // A map byte holds the codes of two blocks, four bits each, so 16 x 12 = 192 blocks need 96
  // bytes and 0xEE gives both blocks code 14. A fill then takes one byte of `coded` per block,
  // hence 192 of those.
  std::vector<u8> map(16 * 12 / 2, 0xEE);
  std::vector<u8> coded(16 * 12, colour);
  return cat({op(MVE_BLOCK_MAP, 0, map), op(MVE_FRAME_BLOCKS, 3, mve_frame_data(0, 0, 16, 12, true, coded)),
              op(MVE_SYNC, 0), op(MVE_SHOW, 0, mve_show_data(start, count))});
}

}  // namespace

TEST_F(MovieTest, HeadersAreCheckedFieldByField) {
  struct Case {
    const char* what;
    size_t at;
    u8 value;
    i32 result;
  } cases[] = {
      {"good", 0, 'Q', MOVIE_OK},
      {"magic", 3, 'x', MOVIE_INVALID},
      {"end of the magic", 19, 1, MOVIE_INVALID},
      {"header size", 20, 27, MOVIE_INVALID},
      {"version", 23, 2, MOVIE_INVALID},
      {"check value", 24, 0x34, MOVIE_INVALID},
  };
  for (const Case& c : cases) {
    std::vector<u8> m = movie_of({setup_chunk()});
    // One byte of an otherwise good movie is overwritten. The first row writes a 'Q' at 0 and is
    // still accepted, which ties the other rows' failures to their own byte.
    m[c.at] = c.value;
    EXPECT_EQ(prep(m), c.result) << c.what;
    // A refused header must not leave the player looking ready to step.
    EXPECT_EQ(movie_player.prepared, c.result == MOVIE_OK) << c.what;
    EndMovie();
  }
}

TEST_F(MovieTest, ShortFilesFailAtTheirOwnPoint) {
  const std::vector<u8> whole = movie_of({setup_chunk(), fill_frame(3, 0, 0)});
  // Cut inside the header, before the first chunk's header, inside it.
  for (size_t keep : {size_t(10), size_t(26), size_t(28)}) {
    // The file header is 26 bytes long. 10 bytes leave it incomplete, which counts as not being a
    // movie; 26 and 28 bytes hold all of it but not the four bytes of the first chunk's header,
    // which counts as a failed read.
    EXPECT_EQ(prep({whole.begin(), whole.begin() + long(keep)}), keep < 26 ? MOVIE_INVALID : MOVIE_IO) << keep;
    EndMovie();
  }
  // Cut inside the second chunk: the first plays, reading the next fails.
  ASSERT_EQ(prep({whole.begin(), whole.begin() + long(whole.size() - 40)}), MOVIE_OK);
  // The set-up chunk shows no frame, so a single step walks it and goes straight on to the chunk
  // that is cut. The failure also ends the movie: the step after it reports that nothing is
  // prepared instead of a second read error.
  EXPECT_EQ(StepMovie(), MOVIE_IO);
  EXPECT_FALSE(movie_player.prepared);
  EXPECT_EQ(StepMovie(), MOVIE_NOT_PREPARED);
}

// The range cases use starts and counts that fit on their own and fail as a sum: 250 + 10 = 260,
// 200 + 8 x 8 = 264, 200 + 100 = 300. The length cases promise more than they hold: 0x0040 is 64
// data bytes in a chunk of four, two palette entries need six bytes where three follow, and a
// packed mask of 0xFF needs 24 where two follow.
TEST_F(MovieTest, LengthsThatLieEndTheMovieAsInvalid) {
  struct Case {
    const char* what;
    std::vector<u8> chunk;
  } cases[] = {
      {"opcode longer than its chunk", {0x40, 0x00, MVE_SYNC, 0}},
      {"opcode header cut by the chunk's end", {0x00, 0x00}},
      {"chunk without an ending opcode", op(MVE_SYNC, 0)},
      {"timer data too short", op(MVE_TIMER, 0, {1, 2, 3})},
      {"timer of years", op(MVE_TIMER, 0, mve_timer_data(0xFFFFFFFF, 0xFFFF))},
      {"video set-up too short", op(MVE_VIDEO_SETUP, 2, {16, 0, 12, 0})},
      {"show too short", op(MVE_SHOW, 1, {0, 0, 0, 0})},
      {"palette beyond 256 entries", op(MVE_PALETTE, 0, {250, 0, 10, 0})},
      {"palette shorter than its count", op(MVE_PALETTE, 0, {0, 0, 2, 0, 1, 2, 3})},
      {"ramps beyond 256 entries", op(MVE_PALETTE_RAMPS, 0, {200, 8, 8, 0, 1, 1})},
      {"packed palette cut short", op(MVE_PALETTE_PACKED, 0, {0xFF, 1, 2})},
      {"show range beyond 256 entries", op(MVE_SHOW, 0, mve_show_data(200, 100))},
      {"frame before any video buffers", op(MVE_FRAME_VALUES, 0, mve_frame_data(0, 0, 1, 1, false, {}))},
      {"third coding of version 2", op(MVE_FRAME_BLOCKS, 2, mve_frame_data(0, 0, 2, 1, true, {}))},
      {"sound data too short", op(MVE_SOUND, 0, {0, 0, 1})},
  };
  for (const Case& c : cases) {
    // The case's chunk as it is (no ending opcode added), then the end.
    std::vector<u8> m = mve_header();
    for (const std::vector<u8>& chunk : {mve_chunk(c.chunk), mve_chunk(op(MVE_END, 0))})
      m.insert(m.end(), chunk.begin(), chunk.end());
    // A chunk is read together with the four bytes of the header after it, so the last chunk needs
    // four more bytes behind it.
    m.insert(m.end(), 4, 0);
    // Preparing succeeds because the opcodes are not judged until a step walks them.
    ASSERT_EQ(prep(m), MOVIE_OK) << c.what;
    EXPECT_EQ(StepMovie(), MOVIE_INVALID) << c.what;
    EXPECT_FALSE(movie_player.prepared) << c.what;
    EndMovie();
  }
}

TEST_F(MovieTest, ChunksAreReadWithTheNextHeaderAndTheBufferGrows) {
  // A chunk of 0xFFFF bytes: one opcode 18 filling it, then the end.
  std::vector<u8> big = op(18, 0, std::vector<u8>(0xFFFF - 4 - 4, 0x55));
  const std::vector<u8> end = op(MVE_END_CHUNK, 0);
  big.insert(big.end(), end.begin(), end.end());
  ASSERT_EQ(big.size(), 0xFFFFu);
  std::vector<u8> m = mve_header();
  for (const std::vector<u8>& c :
       {mve_chunk(cat({setup_chunk(), op(MVE_END_CHUNK, 0)})), mve_chunk(big), mve_chunk(op(MVE_END, 0))})
    m.insert(m.end(), c.begin(), c.end());
  m.insert(m.end(), 4, 0);
  ASSERT_EQ(prep(m), MOVIE_OK);
  // Taken after preparing, which has already read the first chunk and the big chunk's header, so
  // the difference below covers just the big chunk and what follows it.
  const u64 before = file_.bytes_read;
  const int allocs = movie_record.allocs;
  EXPECT_EQ(StepMovie(), MOVIE_END);
  // Opcode 18 and above are skipped; the big chunk came with the next header.
  const u64 big_read = 0xFFFF + 4;
  // 65539 bytes for the big chunk and the next header, then eight more: the end chunk's single
  // four-byte opcode and the four trailing bytes.
  EXPECT_EQ(file_.bytes_read - before, big_read + 4 + 4);
  EXPECT_EQ(movie_record.allocs, allocs + 1) << "one larger buffer";
  // The buffer holds the chunk, the next header and 100 spare bytes: 65639 in all. The end chunk
  // after it fits the same buffer, so one allocation is enough.
  EXPECT_EQ(movie_player.io_size, 0xFFFFu + 4 + 100);
  EXPECT_EQ(StepMovie(), MOVIE_END) << "the end stays the end";
}

TEST_F(MovieTest, AMovieWithoutTheTrailingBytesStillPlaysToItsEnd) {
  std::vector<u8> m = movie_of({setup_chunk(), fill_frame(3, 0, 256)});
  // The read of the end chunk plus a following header now asks for more than is left, and
  // memory_read() refuses such a read whole. It must still come out as the movie's end and not as
  // MOVIE_IO.
  m.erase(m.end() - 4, m.end());
  ASSERT_EQ(prep(m), MOVIE_OK);
  EXPECT_EQ(StepMovie(), MOVIE_OK);
  EXPECT_EQ(StepMovie(), MOVIE_END);
}

TEST_F(MovieTest, StepBeforePrepareAndWithoutDirectDraw) {
  EXPECT_EQ(StepMovie(), MOVIE_NOT_PREPARED);
  EXPECT_EQ(file_.reads, 0);
  SetMovieDirectDraw(nullptr);
  EXPECT_EQ(prep(movie_of({setup_chunk()})), MOVIE_NO_DIRECTDRAW);
  // The missing DirectDraw object is reported before the file is touched.
  EXPECT_EQ(file_.reads, 0);
}

TEST_F(MovieTest, ShowFrameSendsBlackThenTheRangeAndNeverBlanksForCountZero) {
  ASSERT_EQ(prep(movie_of({setup_chunk(), fill_frame(3, 16, 32), fill_frame(4, 0, 0)})), MOVIE_OK);
  ASSERT_EQ(StepMovie(), MOVIE_OK);
  ASSERT_EQ(movie_record.palettes.size(), 2u);
  EXPECT_TRUE(movie_record.palettes[0].black);
  EXPECT_FALSE(movie_record.palettes[1].black);
  EXPECT_EQ(movie_record.palettes[1].start, 16u);
  EXPECT_EQ(movie_record.palettes[1].count, 32u);
  ASSERT_EQ(movie_record.blits.size(), 1u);
  // Cleared so that the loop below sees the second frame's calls alone.
  movie_record.palettes.clear();
  ASSERT_EQ(StepMovie(), MOVIE_OK);
  // Passes with no palette call at all as well as with calls of count 0; what it rules out is a
  // blanking of real entries.
  for (const PaletteCall& p : movie_record.palettes) EXPECT_EQ(p.count, 0u);
  EXPECT_EQ(movie_player.frames_shown, 2u);
}

TEST_F(MovieTest, PaletteOpcodes) {
  // Ramps: 4 rows x 3 columns from 10 (red), 2 x 2 from 40 (green); one
  // column gives a blue of 0 instead of dividing by zero.
  ASSERT_TRUE(movie_palette_ramps(std::vector<u8>{10, 4, 3, 40, 2, 1}));
  // Points into the player's live palette, so the checks further down see each later change
  // through it. `before` is a copy for comparison.
  const u8* p = movie_player.palette;
  // Entry 10 + 3 x 3 + 2 = 21 is the ramp's last row and column: red is 63 x 3 / 3 = 63 and blue
  // 63 x 5 / 8 = 39. Entry 14 is row 1, column 1: red is 63 / 3 = 21 and blue 31 x 5 / 8 = 19,
  // with each division rounding down.
  EXPECT_EQ(p[3 * (10 + 3 * 3 + 2)], 63);
  EXPECT_EQ(p[3 * (10 + 3 * 3 + 2) + 2], 63 * 5 / 8);
  EXPECT_EQ(p[3 * (10 + 1 * 3 + 1)], 63 * 1 / 3);
  EXPECT_EQ(p[3 * (10 + 1 * 3 + 1) + 2], (63 * 1 / 2) * 5 / 8);
  EXPECT_EQ(p[3 * 41 + 1], 63);
  EXPECT_EQ(p[3 * 41 + 2], 0);

  // Packed palette: 32 zero masks are 32 bytes and change nothing.
  u8 before[768];
  std::memcpy(before, p, 768);
  EXPECT_TRUE(mve_palette_unpack(std::vector<u8>(32, 0)));
  EXPECT_EQ(std::memcmp(before, p, 768), 0);
  // 0x81 in group 2: entries 16 and 23, six colour bytes.
  std::vector<u8> packed(32, 0);
  // Each mask stands for eight entries, so mask 2 covers 16 to 23 and its outer bits pick those
  // two.
  packed[2] = 0x81;
  // The colours go directly behind their own mask, before mask 3. Entry 16 starts at byte 48 and
  // entry 23 at byte 69, so the first colour byte lands at 48 and the sixth at 71.
  packed.insert(packed.begin() + 3, {1, 2, 3, 4, 5, 6});
  EXPECT_TRUE(mve_palette_unpack(packed));
  EXPECT_EQ(p[48], 1);
  EXPECT_EQ(p[69 + 2], 6);
  EXPECT_EQ(std::memcmp(before, p, 48), 0);
  EXPECT_EQ(std::memcmp(before + 51, p + 51, 69 - 51), 0);
  // 31 masks leave the last eight entries without one, which is a failure even though no colours
  // are missing.
  EXPECT_FALSE(mve_palette_unpack(std::vector<u8>(31, 0)));
}

TEST_F(MovieTest, DefaultPaletteCallbackStopsAtTheLastEntry) {
  std::vector<u8> rgb(768, 9);
  mve_default_palette_cb(rgb.data(), 250, 10);
  // Of entries 250 to 259 the six up to 255 are written. The counter adds up over calls, so its
  // staying at 6 below shows that a start of 256 writes nothing.
  EXPECT_EQ(movie_player.dac_writes, 6u);
  EXPECT_EQ(movie_player.dac[3 * 255], 9);
  mve_default_palette_cb(rgb.data(), 256, 1);
  EXPECT_EQ(movie_player.dac_writes, 6u);
}

TEST_F(MovieTest, OpcodesTheGameDoesNotUseAreHarmless) {
  ASSERT_EQ(prep(movie_of({cat({setup_chunk(), op(MVE_GRAPHICS_MODE, 0, {0, 0, 0, 0, 0x13, 0}), op(40, 7, {1, 2})}),
                           fill_frame(3, 0, 0)})),
            MOVIE_OK);
  EXPECT_EQ(StepMovie(), MOVIE_OK);
  EXPECT_EQ(StepMovie(), MOVIE_END);
}

TEST_F(MovieTest, ResultTexts) {
  // Positive codes are the kind a caller's poll or callback can hand back to end a movie; they
  // share one text.
  EXPECT_STREQ(MovieErrorText(7), "Movie aborted with special code");
  EXPECT_STREQ(MovieErrorText(-20), "Unknown movie error code");
  EXPECT_STREQ(MovieErrorText(-1), "Movie completed normally");
  EXPECT_STREQ(MovieErrorText(-12), "DirectDraw Surface Lost");
}
