/*
 * Builds FLC and FLI animations in memory, plays them through a FlicPlayer and compares each
 * decoded picture with the one it was made from. A test opens the animation from memory or from a
 * file, attaches a Dest as the place to draw, then steps with flic_next_frame and asks
 * flic_finished about the end. The attach comes after the open and is repeated after a reopening.
 * Palettes take another path: the fixture hooks palette_services.set, and the hook collects what
 * the player sends in palette_sends. Further tests feed damaged headers, frames and chunks, and
 * check both the result code and the guard bytes around the destination.
 */
#include "render/flic.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "mkdata/flic_writer.h"
#include "render/palette_fx.h"
#include "scratch_dir.h"
#include "shell/random.h"
#include "view_fixture.h"

namespace {

using mkdata::Bytes;
using mkdata::FlicFrame;
using mkdata::FlicKind;
using Palette = std::array<u8, 768>;

// Kept outside the fixture because the hook that fills it is a free function. SetUp empties it, so
// its size counts the sends of one test.
std::vector<Palette> palette_sends;
// Palettes are expected whole, all 256 entries from entry 0. A send of another range fails the
// test and returns before anything is recorded, since ASSERT leaves the function.
void record_palette(int start, int count, const u8* rgb) {
  ASSERT_EQ(start, 0);
  ASSERT_EQ(count, 256);
  Palette p;
  std::copy(rgb, rgb + 768, p.begin());
  palette_sends.push_back(p);
}

// The three components of entry e are all 4e + k, wrapped to a byte: entry 10 of ramp(1) is 41,
// 41, 41, and entry 64 of ramp(0) is back at 0.
Palette ramp(int k) {
  Palette p;
  for (int i = 0; i < 768; ++i) p[size_t(i)] = u8(i / 3 * 4 + k);
  return p;
}

// Frame k of a test animation: a background pattern with a moving block,
// a changing column and untouched rows, so deltas skip lines and columns.
Bytes picture(int w, int h, int k) {
  Bytes p(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The background runs from 1 to 7 and is never 0, so it can be told from a cleared
      // destination: x = 9, y = 3 gives (2 + 3) % 7 + 1 = 6.
      u8 v = u8((x / 4 + y) % 7 + 1);
      // The block is 9 wide and 5 high and moves two columns right and one line down a frame. For
      // large k it leaves the picture altogether.
      if (y >= 3 + k && y < 8 + k && x >= 2 * k && x < 2 * k + 9) v = u8(100 + k);
      // Set after the block, so it wins where they meet. It changes in every frame and reaches the
      // last column, which an odd width leaves without a partner for a word.
      if (x == w - 1 && y > h / 2) v = u8(50 + k);
      // Three alternating values give one line without runs, and the next frame has to put the
      // background back.
      if (k == 3 && y == 1) v = u8(200 + x % 3);
      p[size_t(y * w + x)] = v;
    }
  return p;
}

// A destination with a guard margin around it.
struct Dest {
  // The pitch may exceed the width. The bytes hold h + 2 rows: a guard row of 0xEE, the picture
  // rows with their padding, and another guard row.
  int w, h, pitch;
  std::vector<u8> bytes;
  Dest(int width, int height, int pitch_) : w(width), h(height), pitch(pitch_), bytes(size_t(pitch_ * (height + 2)), 0xEE) {
    // Clears the padding along with the picture, so padding must still be 0 after drawing while
    // the guard rows must still be 0xEE.
    for (int y = 0; y < h; ++y) std::fill(at(0, y), at(0, y) + pitch, 0);
  }
  // The + 1 steps over the upper guard row: at(0, 0) is byte number pitch.
  u8* at(int x, int y) { return bytes.data() + size_t((y + 1) * pitch + x); }
  // The player gets a bare pointer into bytes, so the Dest has to outlive the drawing. The size
  // covers whole rows, padding included.
  void attach(FlicPlayer& p) {
    p.dest = at(0, 0);
    p.dest_pitch = pitch;
    p.dest_size = size_t(pitch * h);
  }
  // The picture is packed at w bytes a line while the destination steps by pitch, so lines are
  // compared one by one and padding is left to margins_intact.
  bool shows(const Bytes& pic) {
    for (int y = 0; y < h; ++y)
      if (!std::equal(at(0, y), at(0, y) + w, pic.begin() + y * w)) return false;
    return true;
  }
  bool margins_intact() {
    // One index walks the upper guard row from its start and the lower one from its end.
    for (int x = 0; x < pitch; ++x)
      if (bytes[size_t(x)] != 0xEE || bytes[bytes.size() - 1 - size_t(x)] != 0xEE) return false;
    for (int y = 0; y < h; ++y)
      for (int x = w; x < pitch; ++x)
        if (*at(x, y) != 0) return false;
    return true;
  }
};

// The stream closes on return, so the file is complete on disk before a test opens it. Names are
// relative, which is why callers make a ScratchDir first.
void write(const std::string& name, const Bytes& b) {
  std::ofstream f(name, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Installs the palette hook after ViewTest::SetUp, so nothing the base does there can replace it.
// TearDown works the other way round: player, frame buffer, hook, then the base.
class Flic : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    palette_sends.clear();
    palette_services.set = record_palette;
  }
  void TearDown() override {
    // Also runs after a test that closed the player itself or whose last open failed, so closing
    // must be harmless with no file open.
    flic_close(player);
    flic_forget_buffer();
    palette_services_reset();
    ViewTest::TearDown();
  }
  // Only frames 0 and 2 carry a palette. The number of sends therefore shows whether frames
  // without one stay silent.
  std::vector<FlicFrame> animation(int w, int h, int frames) {
    std::vector<FlicFrame> f;
    for (int k = 0; k < frames; ++k) {
      FlicFrame fr{picture(w, h, k), std::nullopt};
      if (k == 0) fr.palette = ramp(0);
      if (k == 2) fr.palette = ramp(1);
      f.push_back(fr);
    }
    return f;
  }
  FlicPlayer player{};
};

TEST_F(Flic, FlcFramesDecodeToTheirPicturesThenStop) {
  for (int w : {32, 33}) {  // an odd width puts the last pixel of a line in its own word
    const int h = 20, n = 5;
    auto frames = animation(w, h, n);
    Bytes file = mkdata::write_flic(FlicKind::flc, w, h, 40, frames);
    // The second width plays in the same test, so the count of two sends below needs a fresh
    // start.
    palette_sends.clear();
    ASSERT_EQ(flic_open_memory(file, player, 0), FLIC_OK);
    EXPECT_EQ(player.speed_ms, 40);
    EXPECT_EQ(player.frames, n);
    // A pitch of 40 leaves 8 or 7 bytes of padding a line, where an overrun of the line would
    // show.
    Dest d(w, h, 40);
    d.attach(player);
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(flic_finished(player), 0);
      ASSERT_EQ(flic_next_frame(player), FLIC_OK) << k;
      EXPECT_EQ(player.frame, k + 1);
      EXPECT_TRUE(d.shows(frames[size_t(k)].pixels)) << "width " << w << " frame " << k;
    }
    ASSERT_EQ(palette_sends.size(), 2u);
    EXPECT_EQ(palette_sends[0], ramp(0));
    EXPECT_EQ(palette_sends[1], ramp(1));
    EXPECT_EQ(player.palette, ramp(1));
    // Without the loop bit the end is the end: nothing more is drawn.
    EXPECT_EQ(flic_finished(player), 1);
    // The wiped line makes a redraw visible: the background at (0, 0) is 1, so a 0 there proves
    // that the extra call drew nothing, though it returns FLIC_OK.
    std::fill(d.at(0, 0), d.at(0, 0) + w, 0);
    EXPECT_EQ(flic_next_frame(player), FLIC_OK);
    EXPECT_EQ(*d.at(0, 0), 0);
    EXPECT_EQ(player.frame, n);
    EXPECT_TRUE(d.margins_intact());
  }
}

TEST_F(Flic, FliFramesUseByteDeltasAndSixBitColours) {
  const int w = 31, h = 12, n = 4;
  auto frames = animation(w, h, n);
  Bytes file = mkdata::write_flic(FlicKind::fli, w, h, 5, frames);
  ASSERT_EQ(flic_open_memory(file, player, 0), FLIC_OK);
  EXPECT_EQ(player.speed_ms, 71);  // 5 x 1000 / 70
  EXPECT_EQ(player.frame1_offset, 128u);
  Dest d(w, h, w);
  d.attach(player);
  for (int k = 0; k < n; ++k) {
    ASSERT_EQ(flic_next_frame(player), FLIC_OK);
    EXPECT_TRUE(d.shows(frames[size_t(k)].pixels)) << k;
  }
  // Components are sent as v >> 2 and widened back as (v << 2) | (v >> 4).
  ASSERT_FALSE(palette_sends.empty());
  // Six bits lose detail, so the palette cannot be compared with ramp(1) directly: component 100
  // is 133, sent as 33 and widened to 132 | 2 = 134.
  for (int i : {0, 3, 100, 767}) {
    u8 v = u8(ramp(1)[size_t(i)] >> 2);
    EXPECT_EQ(palette_sends.back()[size_t(i)], u8((v << 2) | (v >> 4))) << i;
  }
}

TEST_F(Flic, CopyChunksAndTheChunksPassedOver) {
  const int w = 8, h = 3;
  Bytes pic(w * h);
  // Values 1 to 24, each used once, so a pixel in the wrong place is noticed.
  for (size_t i = 0; i < pic.size(); ++i) pic[i] = u8(i + 1);
  Bytes stamp(40, 0x55);
  Bytes f1 = mkdata::flic_frame({mkdata::flic_chunk(FLIC_COPY, pic)});
  Bytes f2 = mkdata::flic_frame({mkdata::flic_chunk(FLIC_BLACK, {}), mkdata::flic_chunk(FLIC_STAMP, stamp)});
  // Built by hand because the chunks are chosen one by one. The last two arguments are the offsets
  // of the first and second frame, so they must follow the size of f1.
  Bytes file = mkdata::flic_header(FlicKind::flc, 0, 2, w, h, 10, 128, u32(128 + f1.size()));
  file.insert(file.end(), f1.begin(), f1.end());
  file.insert(file.end(), f2.begin(), f2.end());
  ASSERT_EQ(flic_open_memory(file, player, 0), FLIC_OK);
  Dest d(w, h, w);
  d.attach(player);
  EXPECT_EQ(flic_next_frame(player), FLIC_OK);
  EXPECT_TRUE(d.shows(pic));
  EXPECT_EQ(flic_next_frame(player), FLIC_OK);
  EXPECT_TRUE(d.shows(pic));  // the black chunk does not clear the picture
  EXPECT_EQ(flic_finished(player), 1);
  EXPECT_TRUE(palette_sends.empty());
}

TEST_F(Flic, AWordDeltaPacketWithCountZeroCopiesNothing) {
  // Other programs write a zero count for a packet that only skips columns.
  const int w = 8, h = 2;
  Bytes pic(w * h, 1);
  Bytes delta = {1, 0,        // one line
                 2, 0,        // two packets
                 2, 0,        // skip 2 columns, copy no words
                 1, 1, 0xB, 0xA};  // skip 1 more, copy one word
  Bytes f1 = mkdata::flic_frame({mkdata::flic_chunk(FLIC_COPY, pic)});
  Bytes f2 = mkdata::flic_frame({mkdata::flic_chunk(FLIC_WORD_DELTA, delta)});
  Bytes file = mkdata::flic_header(FlicKind::flc, 0, 2, w, h, 10, 128, u32(128 + f1.size()));
  file.insert(file.end(), f1.begin(), f1.end());
  file.insert(file.end(), f2.begin(), f2.end());
  ASSERT_EQ(flic_open_memory(file, player, 0), FLIC_OK);
  Dest d(w, h, w);
  d.attach(player);
  ASSERT_EQ(flic_next_frame(player), FLIC_OK);
  ASSERT_EQ(flic_next_frame(player), FLIC_OK);
  Bytes expected = pic;
  // Column 2 after the empty packet plus a skip of 1 gives column 3, and the word fills columns 3
  // and 4 in stored order. Had the zero count copied or moved anything, the two values would land
  // elsewhere.
  expected[3] = 0xB;
  expected[4] = 0xA;
  EXPECT_TRUE(d.shows(expected));
}

TEST_F(Flic, LoopingFromAFilePlaysTheRingFrameThenFrameTwo) {
  ScratchDir dir;
  const int w = 16, h = 10, n = 3;
  auto frames = animation(w, h, n);
  write("loop.flc", mkdata::write_flic(FlicKind::flc, w, h, 50, frames));
  ASSERT_EQ(flic_open("loop.flc", player, 0, FLIC_LOOP), FLIC_OK);
  EXPECT_EQ(player.mode, u32(FLIC_LOOP));
  Dest d(w, h, w);
  d.attach(player);
  const int expect[] = {0, 1, 2, 0, 1, 2, 0, 1};  // frames shown: the ring frame brings back the first
  // The ring frame counts as number 4, one past the last. It already shows the first picture, so
  // play goes on with frame 2, whose delta builds on that picture, and number 1 never returns.
  const int numbers[] = {1, 2, 3, 4, 2, 3, 4, 2};
  for (int i = 0; i < 8; ++i) {
    ASSERT_EQ(flic_next_frame(player), FLIC_OK) << i;
    EXPECT_TRUE(d.shows(frames[size_t(expect[i])].pixels)) << i;
    EXPECT_EQ(player.frame, numbers[i]) << i;
  }
}

TEST_F(Flic, TenFramesWithoutLoopFromAFrameBuffer) {
  ScratchDir dir;
  const int w = 20, h = 8, n = 10;
  auto frames = animation(w, h, n);
  write("ten.flc", mkdata::write_flic(FlicKind::flc, w, h, 50, frames));
  ASSERT_EQ(flic_open("ten.flc", player, 0, 0), FLIC_OK);
  // Without FLIC_IN_MEMORY the frames are read one at a time through a buffer of fixed size.
  EXPECT_EQ(flic_buffer.size, FLIC_FRAME_BUFFER);
  Dest d(w, h, w);
  d.attach(player);
  for (int k = 0; k < n; ++k) ASSERT_EQ(flic_next_frame(player), FLIC_OK);
  EXPECT_EQ(flic_finished(player), 1);
  EXPECT_TRUE(d.shows(frames[9].pixels));
  EXPECT_EQ(flic_next_frame(player), FLIC_OK);
  // The ring frame must not be played here. It would bring back the block, which has left the
  // picture by frame 9, and the last column's value of 50 instead of 59.
  EXPECT_TRUE(d.shows(frames[9].pixels));
  EXPECT_EQ(player.frame, 10);
}

TEST_F(Flic, AWholeFileLoadsSixtyFourKilobytesACallAfterItsFirstFrame) {
  ScratchDir dir;
  const int w = 320, h = 200;
  std::vector<FlicFrame> frames;
  frames.push_back({Bytes(size_t(w * h), 7), ramp(0)});
  // A fixed seed gives the same noise, and so the same file size, on each run; the number of
  // loading calls below depends on it.
  game_srand(1);
  for (int k = 0; k < 3; ++k) {
    // Two frames of noise and one that changes only its upper half.
    Bytes noise = k == 2 ? frames.back().pixels : Bytes(size_t(w * h));
    for (size_t i = 0; i < (k == 2 ? noise.size() / 2 : noise.size()); ++i) noise[i] = u8(game_rand());
    frames.push_back({noise, std::nullopt});
  }
  // The flat first frame packs small and noise hardly at all: about 64000 + 64000 + 32000 bytes
  // remain after it, between two and three steps of 65536.
  Bytes file = mkdata::write_flic(FlicKind::flc, w, h, 50, frames);
  write("big.flc", file);
  ASSERT_EQ(flic_open("big.flc", player, 0, FLIC_IN_MEMORY), FLIC_OK);
  EXPECT_EQ(player.mode, u32(FLIC_IN_MEMORY | FLIC_LOADING));
  Dest d(w, h, w);
  d.attach(player);
  ASSERT_EQ(flic_next_frame(player), FLIC_OK);
  EXPECT_TRUE(d.shows(frames[0].pixels));
  const size_t left = file.size() - player.read_pos;
  ASSERT_GT(left, 2 * FLIC_LOAD_STEP);  // the first frame is small and the rest
  ASSERT_LE(left, 3 * FLIC_LOAD_STEP);  // needs three loading calls
  // A call that loads returns FLIC_OK but does not advance, so the frame number stays at 1 until
  // the third call clears FLIC_LOADING.
  for (int call = 0; call < 3; ++call) {
    EXPECT_TRUE(player.mode & FLIC_LOADING) << call;
    ASSERT_EQ(flic_next_frame(player), FLIC_OK);
    EXPECT_EQ(player.frame, 1);
  }
  EXPECT_EQ(player.mode, u32(FLIC_IN_MEMORY));
  for (int k = 1; k < 4; ++k) {
    ASSERT_EQ(flic_next_frame(player), FLIC_OK);
    EXPECT_TRUE(d.shows(frames[size_t(k)].pixels)) << k;
  }
  EXPECT_EQ(flic_finished(player), 1);
}

TEST_F(Flic, OpeningFailures) {
  ScratchDir dir;
  EXPECT_EQ(flic_open("missing.flc", player, 0, 0), FLIC_CANNOT_OPEN);
  Bytes file = mkdata::write_flic(FlicKind::flc, 8, 8, 50, animation(8, 8, 2));
  Bytes bad = file;
  // Byte 5 is the high half of the file type, so the type no longer matches FLC or FLI.
  bad[5] = 0x00;
  write("bad.flc", bad);
  EXPECT_EQ(flic_open("bad.flc", player, 0, 0), FLIC_BAD_MAGIC);
  EXPECT_EQ(player.file, nullptr);
  write("short.flc", Bytes(file.begin(), file.begin() + 100));
  EXPECT_EQ(flic_open("short.flc", player, 0, 0), FLIC_BAD_MAGIC);
  EXPECT_EQ(flic_open_memory(bad, player, 0), FLIC_BAD_MAGIC);
  // The header is 128 bytes long, so 127 is the longest cut that must be refused at the open.
  EXPECT_EQ(flic_open_memory(Bytes(file.begin(), file.begin() + 127), player, 0), FLIC_BAD_MAGIC);

  // A file too large for the mto area plays from a frame buffer; with no
  // room for that either the open fails.
  Bytes large = mkdata::write_flic(FlicKind::flc, 400, 400, 50, {{Bytes(400 * 400, 1), ramp(0)}});
  // Padded with zeros until the file alone exceeds a frame buffer. It is opened here but never
  // played.
  large.resize(FLIC_FRAME_BUFFER + 100);
  write("ok.flc", large);
  const size_t room = size_t(mem_pool.end - mem_pool.level_top);
  // Leaves exactly FLIC_FRAME_BUFFER bytes free: the file is 100 bytes too large for that, the
  // frame buffer just fits.
  pool_level_alloc(room - FLIC_FRAME_BUFFER);
  ASSERT_EQ(flic_open("ok.flc", player, 0, FLIC_IN_MEMORY), FLIC_OK);
  EXPECT_EQ(player.mode, 0u);
  EXPECT_EQ(flic_buffer.size, FLIC_FRAME_BUFFER);
  flic_close(player);
  // The same call now fails, because closing the player did not make the room available again.
  EXPECT_EQ(flic_open("ok.flc", player, 0, FLIC_IN_MEMORY), FLIC_NO_MEMORY);
  EXPECT_EQ(player.file, nullptr);
}

// A one-frame FLC of 8 x 4 pixels around the given chunks.
Bytes one_frame(const std::vector<Bytes>& chunks) {
  Bytes f = mkdata::flic_frame(chunks);
  // With a single frame the second offset is the end of the file.
  Bytes file = mkdata::flic_header(FlicKind::flc, 0, 1, 8, 4, 10, 128, u32(128 + f.size()));
  file.insert(file.end(), f.begin(), f.end());
  return file;
}

// Low byte first: 0xFFF0 becomes F0 FF.
Bytes le16(std::initializer_list<int> words) {
  Bytes b;
  for (int w : words) {
    b.push_back(u8(w));
    b.push_back(u8(w >> 8));
  }
  return b;
}

TEST_F(Flic, BrokenFramesAndChunksAreRefusedWithoutWritingOutside) {
  using mkdata::flic_chunk;
  Bytes pic(32, 9);
  Bytes good_frame = mkdata::flic_frame({flic_chunk(FLIC_COPY, pic)});
  // Works on a copy and writes four bytes, so patching the 16-bit frame type also sets the chunk
  // count behind it to 0.
  auto patched = [](Bytes b, size_t at, u32 v) {
    put_u32le(b.data() + at, v);
    return b;
  };
  // All 300 colour bytes are present, so the range alone is wrong: 200 + 100 passes 256.
  Bytes palette_over = le16({1});
  palette_over.insert(palette_over.end(), {200, 100});  // 100 entries from entry 200
  palette_over.resize(palette_over.size() + 300);
  Bytes run_past_line(4, 0);  // packet byte, then a run of 9 in a line of 8
  run_past_line = {0, 9, 1};
  // A word with its top two bits set is a negative line skip: 0x10000 - 0xFFF0 = 16.
  Bytes word_skip_past = le16({1, 0xFFF0, 0});  // skip 16 lines of 4
  Bytes word_pairs_past = le16({1, 1});
  // Three pairs are six pixels, so the packet would end at column 10.
  word_pairs_past.insert(word_pairs_past.end(), {4, 3, 1, 2, 3, 4, 5, 6});  // column 4 + 3 pairs > 8
  // The top bits 01 mean neither a packet count, a line skip nor a last pixel.
  Bytes word_undefined = le16({1, 0x4000});
  Bytes byte_lines_past = le16({2, 3});  // lines 2..4 of 4
  Bytes byte_packet_cut = le16({0, 1});
  byte_packet_cut.insert(byte_packet_cut.end(), {1, 0, 5, 1, 2});  // 5 literal bytes, 2 given
  struct Case {
    const char* what;
    Bytes file;
    int result;
  };
  const Case cases[] = {
      {"frame type", patched(one_frame({flic_chunk(FLIC_COPY, pic)}), 128 + 4, 0x1234), FLIC_BAD_FRAME_TYPE},
      {"frame size below its header", patched(one_frame({}), 128, 8), FLIC_BAD_CHUNK},
      {"frame past the end", patched(one_frame({flic_chunk(FLIC_COPY, pic)}), 128, 5000), FLIC_BAD_CHUNK},
      {"frame offset past the end", patched(one_frame({}), 80, 90000), FLIC_BAD_CHUNK},
      {"chunk past its frame", patched(one_frame({flic_chunk(FLIC_COPY, pic)}), 128 + 16, 400), FLIC_BAD_CHUNK},
      {"chunk size below its header", patched(one_frame({flic_chunk(FLIC_COPY, pic)}), 128 + 16, 3), FLIC_BAD_CHUNK},
      {"more chunks than the frame holds", [&] {
         Bytes b = one_frame({flic_chunk(FLIC_COPY, pic)});
         // Raises the chunk count to 2 while the frame size still ends after the one chunk.
         b[128 + 6] = 2;
         return b;
       }(), FLIC_BAD_CHUNK},
      {"unknown chunk", one_frame({flic_chunk(99, pic)}), FLIC_UNKNOWN_CHUNK},
      {"copy shorter than the picture", one_frame({flic_chunk(FLIC_COPY, Bytes(30, 1))}), FLIC_BAD_CHUNK},
      {"palette past entry 255", one_frame({flic_chunk(FLIC_COLOUR_256, palette_over)}), FLIC_BAD_CHUNK},
      {"palette cut short", one_frame({flic_chunk(FLIC_COLOUR_64, le16({1, 0}))}), FLIC_BAD_CHUNK},
      {"byte run past the line", one_frame({flic_chunk(FLIC_BYTE_RUN, run_past_line)}), FLIC_BAD_CHUNK},
      {"byte run cut short", one_frame({flic_chunk(FLIC_BYTE_RUN, Bytes{0, 0xFC, 1})}), FLIC_BAD_CHUNK},
      {"word delta skips past the last line", one_frame({flic_chunk(FLIC_WORD_DELTA, word_skip_past)}), FLIC_BAD_CHUNK},
      {"word delta pairs past the line", one_frame({flic_chunk(FLIC_WORD_DELTA, word_pairs_past)}), FLIC_BAD_CHUNK},
      {"word delta with an undefined word", one_frame({flic_chunk(FLIC_WORD_DELTA, word_undefined)}), FLIC_BAD_CHUNK},
      {"word delta cut short", one_frame({flic_chunk(FLIC_WORD_DELTA, le16({3, 0}))}), FLIC_BAD_CHUNK},
      {"byte delta lines past the picture", one_frame({flic_chunk(FLIC_BYTE_DELTA, byte_lines_past)}), FLIC_BAD_CHUNK},
      {"byte delta packet cut short", one_frame({flic_chunk(FLIC_BYTE_DELTA, byte_packet_cut)}), FLIC_BAD_CHUNK},
  };
  // Each file opens without error, as the damage lies behind the header. The first step reports
  // it, the lone frame then counts as played, and a further step is a quiet FLIC_OK.
  for (const Case& c : cases) {
    ASSERT_EQ(flic_open_memory(c.file, player, 0), FLIC_OK) << c.what;
    Dest d(8, 4, 8);
    d.attach(player);
    EXPECT_EQ(flic_next_frame(player), c.result) << c.what;
    EXPECT_EQ(flic_finished(player), 1) << c.what;
    EXPECT_EQ(flic_next_frame(player), FLIC_OK) << c.what;
    EXPECT_TRUE(d.margins_intact()) << c.what;
  }

  // A frame larger than the frame buffer is refused when read frame by
  // frame, and plays from memory.
  ScratchDir dir;
  Bytes large(400 * 400, 3);
  Bytes f = mkdata::flic_frame({mkdata::flic_chunk(FLIC_COPY, large)});
  Bytes file = mkdata::flic_header(FlicKind::flc, 0, 1, 400, 400, 10, 128, u32(128 + f.size()));
  file.insert(file.end(), f.begin(), f.end());
  write("large.flc", file);
  // The open succeeds because the size of the frame comes to light only when it is read.
  ASSERT_EQ(flic_open("large.flc", player, 0, 0), FLIC_OK);
  Dest d(400, 400, 400);
  d.attach(player);
  EXPECT_EQ(flic_next_frame(player), FLIC_FRAME_TOO_LARGE);
  EXPECT_EQ(flic_finished(player), 1);
  flic_close(player);
  ASSERT_EQ(flic_open_memory(file, player, 0), FLIC_OK);
  d.attach(player);
  EXPECT_EQ(flic_next_frame(player), FLIC_OK);
  EXPECT_TRUE(d.shows(large));

  // An unknown chunk ends its own frame only.
  Bytes two = one_frame({flic_chunk(99, pic)});
  // one_frame already set the second offset to the end of its file, which is where this frame
  // lands. Only the frame count in header byte 6 needs changing.
  two.insert(two.end(), good_frame.begin(), good_frame.end());
  two[6] = 2;
  ASSERT_EQ(flic_open_memory(two, player, 0), FLIC_OK);
  Dest d2(8, 4, 8);
  d2.attach(player);
  EXPECT_EQ(flic_next_frame(player), FLIC_UNKNOWN_CHUNK);
  EXPECT_EQ(flic_next_frame(player), FLIC_OK);
  EXPECT_TRUE(d2.shows(pic));
}

TEST_F(Flic, ADestinationTooSmallIsNotDrawnInto) {
  Bytes file = mkdata::write_flic(FlicKind::flc, 16, 8, 50, animation(16, 8, 2));
  ASSERT_EQ(flic_open_memory(file, player, 0), FLIC_OK);
  Dest d(16, 8, 16);
  d.attach(player);
  // One byte short of the 16 x 8 = 128 needed.
  player.dest_size -= 1;
  EXPECT_EQ(flic_next_frame(player), FLIC_BAD_CHUNK);
  // Reopened to start again at the first frame. The attach then restores the full size, so the
  // pitch alone is wrong in the second half.
  ASSERT_EQ(flic_open_memory(file, player, 0), FLIC_OK);
  d.attach(player);
  player.dest_pitch = 15;  // narrower than the picture
  EXPECT_EQ(flic_next_frame(player), FLIC_BAD_CHUNK);
  EXPECT_TRUE(d.margins_intact());
  EXPECT_EQ(*d.at(0, 0), 0);
}

TEST_F(Flic, EveryCutOfAnAnimationIsSafe) {
  const int w = 13, h = 9;
  Bytes file = mkdata::write_flic(FlicKind::flc, w, h, 50, animation(w, h, 4));
  Bytes fli = mkdata::write_flic(FlicKind::fli, w, h, 5, animation(w, h, 4));
  for (const Bytes* whole : {&file, &fli}) {
    // Runs up to and including the full size, so the uncut animation is played too. Cuts inside
    // the header fail to open and are skipped.
    for (size_t n = 0; n <= whole->size(); ++n) {
      Bytes cut(whole->begin(), whole->begin() + long(n));
      if (flic_open_memory(cut, player, 0) != FLIC_OK) continue;
      // Three bytes of padding a line reveal a write past the width that would otherwise fall into
      // the next line.
      Dest d(w, h, w + 3);
      d.attach(player);
      // Twice the four frames is ample. The bound turns a player that never finishes into a
      // failure below instead of a hang.
      for (int i = 0; i < 8 && !flic_finished(player); ++i) flic_next_frame(player);
      EXPECT_EQ(flic_finished(player), 1) << n;
      ASSERT_TRUE(d.margins_intact()) << n;
    }
  }
}

}  // namespace
