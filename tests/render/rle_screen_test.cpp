/*
 * Checks the decoder of full-screen pictures, a stream of little-endian control words mixed with
 * pixel bytes. Words skip pixels, copy groups of four, copy one to three literals or end the
 * picture. Skipped pixels keep what the view held, so each case clears or fills the view before
 * drawing.
 */
#include "render/rle_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "mkdata/shape_writer.h"
#include "scratch_dir.h"
#include "shell/bytes.h"
#include "view_fixture.h"

namespace {

using RleScreen = ViewTest;

// Builds a stream from mixed items: 0xFF02 becomes the bytes 02 FF, while 5 stays one byte. A
// control word below 0x100 must therefore be given as two items, low byte first.
std::vector<u8> words(std::initializer_list<int> items) {
  std::vector<u8> out;
  for (int v : items) {
    if (v >= 0x100) {
      out.push_back(u8(v));
      out.push_back(u8(v >> 8));
    } else {
      out.push_back(u8(v));  // a literal byte
    }
  }
  return out;
}

TEST_F(RleScreen, ControlWords) {
  struct Case {
    const char* what;
    std::vector<u8> stream;
    const char* first8;
    int drawn;
  };
  // Literal bytes are written as values below 0x100; 0x0001 (copy 4) is
  // spelled as two bytes.
  const Case cases[] = {
      {"only the end word", words({0xFF00}), "0 0 0 0 0 0 0 0", 0},
      {"0x8000 skips nothing", words({0x8000, 1, 0, 1, 2, 3, 4, 0xFF00}), "1 2 3 4 0 0 0 0", 4},
      {"bits 12-14 of a skip are ignored", words({0xF002, 0xFF01, 9, 0xFF00}), "0 0 9 0 0 0 0 0", 1},
      {"two and three literal bytes", words({0xFF02, 5, 6, 0xFF03, 7, 8, 9, 0xFF00}), "5 6 7 8 9 0 0 0", 5},
      {"copy words move on by four", words({2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF00}), "1 2 3 4 5 6 7 8", 8},
  };
  for (const Case& c : cases) {
    clear_screen();
    draw_rle_screen(c.stream);
    EXPECT_EQ(row(0, 0, 8), c.first8) << c.what;
    EXPECT_EQ(count_not(0), c.drawn) << c.what;
  }
}

TEST_F(RleScreen, StreamsThatRunPastTheViewOrTheirEndStop) {
  ScratchDir dir;
  // Skip to 2 pixels before the end of the view, then try to copy 4.
  ByteWriter w;
  // A skip holds at most 0x0FFF pixels, so the distance is split: for 600 x 360 pixels, 52 skips
  // of 4095 and one of 3058 make 215998.
  for (int n = SCREEN_PIXELS - 2; n > 0; n -= 0x0FFF) w.u16_(u16(0x8000 | std::min(n, 0x0FFF)));
  w.u16_(1);
  w.bytes(std::vector<u8>{7, 7, 7, 7});
  w.u16_(0xFF00);
  draw_rle_screen(w.out);
  // The copy is dropped whole, although two of its four pixels would still fit.
  EXPECT_EQ(count_not(0), 0);
  EXPECT_TRUE(guards_intact());
  EXPECT_NE(dir.log().find("Screen picture runs past"), std::string::npos);

  // Cut inside a literal, and without an end word.
  for (const std::vector<u8>& cut : {words({0xFF03, 1, 2}), words({2, 0, 1, 2, 3}), words({0xFF01, 4})}) {
    clear_screen();
    draw_rle_screen(cut);
    // Drawing the bytes that are left of a cut item would give two or three pixels, so the limit
    // of one rules that out.
    EXPECT_LE(count_not(0), 1);
  }
  // The last stream lacks just its end word, so its complete literal is still drawn.
  EXPECT_EQ(at(0, 0), 4);
}

TEST_F(RleScreen, WrittenPicturesDrawOverTheView) {
  std::vector<u8> picture(SCREEN_PIXELS);
  // A disc of zeros with radius 150 around (300, 180), surrounded by colours 1 to 5. None of them
  // equals the 200 put underneath, so a wrongly skipped or drawn pixel shows.
  for (int i = 0; i < SCREEN_PIXELS; ++i) picture[i] = u8((i / 600 - 180) * (i / 600 - 180) + (i % 600 - 300) * (i % 600 - 300) < 150 * 150 ? 0 : 1 + i % 5);
  for (int i = 0; i < SCREEN_PIXELS; ++i) ScreenBuffer[i] = 200;
  draw_rle_screen(mkdata::write_rle_screen(picture));
  for (int i = 0; i < SCREEN_PIXELS; ++i) ASSERT_EQ(ScreenBuffer[i], picture[i] ? picture[i] : 200) << i;
}

}  // namespace
