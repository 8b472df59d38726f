#include "shell/files/font_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "mkdata/writers.h"
#include "render/view_fixture.h"
#include "shell/files/config_record.h"
#include "shell/run/frame_clock.h"
#include "shell/run/stereo_view.h"
#include "support/temp_dir.h"

namespace {

// 'A': 2 rows above the baseline, 1 below, 3 wide; 'B': one pixel on the
// baseline; 'W': a wide bar. Other codes have no glyph.
mkdata::PropFont test_font(int w_width) {
  mkdata::PropFont f{};
  f['A'] = mkdata::PropGlyph{2, 1, 3, {1, 0, 1, 2, 2, 2, 3, 0, 3, 4, 4, 4}};
  f['B'] = mkdata::PropGlyph{0, 0, 1, {9}};
  f['W'] = mkdata::PropGlyph{0, 0, u8(w_width), mkdata::Bytes(size_t(w_width), 7)};
  return f;
}

mkdata::F8Font test_f8() {
  mkdata::F8Font f{};
  f['x'] = {0x81, 0, 0, 0, 0, 0, 0, 0x18};
  return f;
}

std::vector<mkdata::NamedItem> test_entries() {
  return {
      {"F8", mkdata::f8_resource(test_f8())},
      {"FONTSML", mkdata::prop_font_resource(test_font(10))},
      {"FONTBIG", mkdata::prop_font_resource(test_font(100))},
      {"OPT1", mkdata::text_resource("New game")},
      {"LONGKEY8", mkdata::text_resource("eight")},
      {"SYS_PAL", mkdata::Bytes(768, 1)},
  };
}

class FontTableTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    font_table = FontTableState{};
    config = config_defaults;
    config.hduse = 1;
    std::snprintf(config.cddata, sizeof config.cddata, "%s", dir_.path().c_str());
    main_clock.scale = 1.0f;
  }
  void TearDown() override {
    font_table = FontTableState{};
    config = config_defaults;
    ViewTest::TearDown();
  }
  void load(const std::vector<mkdata::NamedItem>& entries) {
    ASSERT_TRUE(dir_.write("MISC/ZULFONT.FTI", mkdata::length_prefixed(mkdata::font_table_payload(entries))));
    font_table_load("MISC\\ZULFONT.FTI");
  }
  void load_payload(const mkdata::Bytes& payload) {
    ASSERT_TRUE(dir_.write("MISC/ZULFONT.FTI", mkdata::length_prefixed(payload)));
    font_table_load("MISC\\ZULFONT.FTI");
  }
  // The 4 rows of glyph 'A' drawn with its baseline at y, as seen at x.
  static std::string glyph_a(int x, int y) {
    return row(y - 2, x, 3) + " | " + row(y - 1, x, 3) + " | " + row(y, x, 3) + " | " + row(y + 1, x, 3);
  }
  TempDir dir_;
};

constexpr const char* kGlyphA = "1 0 1 | 2 2 2 | 3 0 3 | 4 4 4";

}  // namespace

TEST_F(FontTableTest, LooksResourcesUpByExactKey) {
  load(test_entries());
  EXPECT_STREQ(font_find("OPT1"), "New game");
  EXPECT_STREQ(font_find("LONGKEY8"), "eight");  // 8 characters: no terminator in the entry
  EXPECT_EQ(font_find_quiet("opt1"), nullptr);
  EXPECT_EQ(font_find_quiet("LONGKEY89"), nullptr);  // longer than a key: matches nothing
  EXPECT_EQ(font_find_quiet("OPT"), nullptr);
  EXPECT_STREQ(font_find_or("NOPE", "fallback"), "fallback");
  EXPECT_STREQ(font_find_or("OPT1", "fallback"), "New game");
  EXPECT_EXIT(font_find("OPT9"), testing::ExitedWithCode(999 & 0xFF), "Error finding OPT9");
}

TEST_F(FontTableTest, LookupsBeforeTheFileIsLoaded) {
  ASSERT_FALSE(font_table_loaded());
  testing::internal::CaptureStdout();
  EXPECT_EQ(font_find_quiet("OPT1"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Font table not initialized!\n");
  EXPECT_STREQ(font_find_or("OPT1", "x"), "x");
  EXPECT_EQ(text_width_big("AB"), 0);
  draw_text_big(1, 10, 10, "AB");  // draws nothing, and does not fail
  EXPECT_EQ(count_not(0), 0);
  EXPECT_EXIT(font_find("OPT1"), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(font_table_load("MISC\\ZULFONT.FTI"), testing::ExitedWithCode(1),
              "Error opening MISC.ZULFONT.FTI - check manual");
}

TEST_F(FontTableTest, LyingFilesAreRefused) {
  const mkdata::Bytes good = mkdata::font_table_payload(test_entries());
  auto patched = [&](size_t at, u32 v) {
    mkdata::Bytes b = good;
    put_u32le(b.data() + at, v);
    return b;
  };
  const size_t first_offset = 4 + 8;
  // The system palette last in the file, one byte short of its 768.
  std::vector<mkdata::NamedItem> short_palette = test_entries();
  std::erase_if(short_palette, [](const mkdata::NamedItem& item) { return item.name == "SYS_PAL"; });
  short_palette.push_back({"SYS_PAL", mkdata::Bytes(767, 1)});
  for (const mkdata::Bytes& bad : {patched(0, 1000), patched(first_offset, u32(good.size() + 1)), mkdata::Bytes{1},
                                   mkdata::font_table_payload(short_palette)}) {
    EXPECT_EXIT(load_payload(bad), testing::ExitedWithCode(999 & 0xFF), "Error in data in MISC.ZULFONT.FTI");
  }

  // Fonts are checked glyph by glyph, against the end of the file, when
  // they are selected. The broken font goes last.
  auto with_font = [](const char* key, mkdata::Bytes font) {
    std::vector<mkdata::NamedItem> e = test_entries();
    std::erase_if(e, [&](const mkdata::NamedItem& item) { return item.name == key; });
    e.push_back({key, std::move(font)});
    return e;
  };
  mkdata::Bytes font = mkdata::prop_font_resource(test_font(10));
  const u32 glyph_a = get_u32le(font.data() + 4 * 'A');
  struct Case {
    const char* what;
    std::vector<mkdata::NamedItem> entries;
  } cases[] = {
      {"glyph offset past the file", with_font("FONTBIG", [&] {
         mkdata::Bytes f = font;
         put_u32le(f.data() + 4 * 'C', 1u << 30);
         return f;
       }())},
      {"no rows", with_font("FONTSML", [&] {
         mkdata::Bytes f = font;
         f[glyph_a] = u8(i8(-3));  // a + b + 1 = -1
         return f;
       }())},
      {"wider than its pixels", with_font("FONTSML", [&] {
         mkdata::Bytes f = font;
         f.back() = 0;
         f[get_u32le(f.data() + 4 * 'W') + 2] = 255;
         return f;
       }())},
      {"index cut short", with_font("FONTSML", mkdata::Bytes(100))},
      {"short F8", {{"FONTSML", font}, {"FONTBIG", font}, {"F8", mkdata::Bytes(2047)}}},
  };
  for (const Case& c : cases) {
    load(c.entries);
    EXPECT_EXIT(font_select(), testing::ExitedWithCode(999 & 0xFF), "Error in data in MISC.ZULFONT.FTI") << c.what;
  }
}

TEST_F(FontTableTest, WidthsCountMissingGlyphsAsSixOrFour) {
  load(test_entries());
  EXPECT_EQ(text_width_big("AB"), 4);
  EXPECT_EQ(text_width_big("  "), 12);
  EXPECT_EQ(text_width_small("A z"), 3 + 4 + 4);
  EXPECT_EQ(text_width_big(""), 0);
  draw_text_big(0, 100, 100, "  ??  ");
  EXPECT_EQ(count_not(0), 0);
}

TEST_F(FontTableTest, ProportionalTextDrawsGlyphRowsAroundTheBaseline) {
  load(test_entries());
  std::memset(ScreenBuffer, 50, SCREEN_PIXELS);
  draw_text_big(0, 10, 20, "A A");
  EXPECT_EQ(glyph_a(10, 20), "1 50 1 | 2 2 2 | 3 50 3 | 4 4 4");  // transparent 0 keeps the picture
  EXPECT_EQ(glyph_a(19, 20), "1 50 1 | 2 2 2 | 3 50 3 | 4 4 4");  // 3 + 6 for the missing blank
  draw_text_small(0, 40, 20, "BA");
  EXPECT_EQ(at(40, 20), 9);
  EXPECT_EQ(row(18, 41, 3), "1 50 1");
  EXPECT_EQ(count_not(50), 2 * 10 + 1 + 10);
}

TEST_F(FontTableTest, EightByEightGlyphs) {
  load(test_entries());
  draw_debug_text(5, 0, 0, "xx");
  EXPECT_EQ(row(0, 0, 16), "5 0 0 0 0 0 0 5 5 0 0 0 0 0 0 5");
  EXPECT_EQ(row(7, 0, 16), "0 0 0 5 5 0 0 0 0 0 0 5 5 0 0 0");
  EXPECT_EQ(count_not(0), 8);
  draw_glyph8('x', 6, 596, 355);  // clipped at the right and bottom edges
  EXPECT_EQ(row(355, 596, 4), "6 0 0 0");
  EXPECT_TRUE(guards_intact());
}

TEST_F(FontTableTest, TextIsClippedToTheView) {
  load(test_entries());
  struct Row {
    int y, x0;
    const char* pixels;
  };
  struct Case {
    int x, y;
    std::vector<Row> rows;
    int count;  // non-zero pixels in the whole view
  } cases[] = {
      {-1, 20, {{18, 0, "0 1 0"}, {19, 0, "2 2 0"}, {20, 0, "0 3 0"}, {21, 0, "4 4 0"}}, 6},
      {598, 20, {{18, 597, "0 1 0"}, {19, 597, "0 2 2"}, {20, 597, "0 3 0"}, {21, 597, "0 4 4"}}, 6},
      {10, 1, {{0, 10, "2 2 2"}, {1, 10, "3 0 3"}, {2, 10, "4 4 4"}}, 8},  // the top row lies above the view
      {10, 359, {{357, 10, "1 0 1"}, {358, 10, "2 2 2"}, {359, 10, "3 0 3"}}, 7},
      {-100000, 20, {}, 0},
      {10, -100000, {}, 0},
      {2000000000, 2000000000, {}, 0},
  };
  for (const Case& c : cases) {
    clear_screen();
    draw_text_big(0, c.x, c.y, "A");
    for (const Row& r : c.rows) EXPECT_EQ(row(r.y, r.x0, 3), r.pixels) << c.x << "," << c.y << " row " << r.y;
    EXPECT_EQ(count_not(0), c.count) << c.x << "," << c.y;
    draw_text_big(1, c.x, c.y, "A");  // the frame is kept inside the view too
    draw_text_small(1, c.x, c.y, "AAAA");
    draw_text_big_scaled(1, c.x, c.y, "A", 7.5f);
    EXPECT_TRUE(guards_intact()) << c.x << "," << c.y;
  }
}

TEST_F(FontTableTest, CentringFallsBackToTheSmallFontAtTheFullWidth) {
  load(test_entries());
  struct Case {
    const char* text;
    int x;       // where the first pixel lands
    u8 colour;   // 7 for 'W', both fonts
    int pixels;  // drawn
  } cases[] = {
      {"WWWWW", 50, 7, 500},       // 500 wide in the big font
      {"WWWWWW", 270, 7, 60},      // exactly 600: the small font, 60 wide
      {"WWWWWWW", 265, 7, 70},
  };
  for (const Case& c : cases) {
    clear_screen();
    draw_text_centred(0, 100, c.text);
    EXPECT_EQ(at(c.x, 100), c.colour) << c.text;
    EXPECT_EQ(at(c.x - 1, 100), 0) << c.text;
    EXPECT_EQ(count_not(0), c.pixels) << c.text;
  }
  // A small-font text wider than the view is centred to the left of it and clipped.
  clear_screen();
  draw_text_small_centred(0, 50, std::string(70, 'W').c_str());
  EXPECT_EQ(count_not(0), 600);
  EXPECT_TRUE(guards_intact());
}

TEST_F(FontTableTest, ScaledTextResamplesTheBigFont) {
  load(test_entries());
  clear_screen();
  draw_text_big_scaled(0, 10, 20, "A", 0.05f);
  EXPECT_EQ(count_not(0), 0);
  draw_text_big_scaled(0, 10, 20, "A", std::nanf(""));
  EXPECT_EQ(count_not(0), 0);
  draw_text_big_scaled(0, 10, 20, "A", 0.06f);
  EXPECT_EQ(count_not(0), 1);  // one source pixel of the top row
  EXPECT_EQ(at(10, 20), 1);

  clear_screen();
  draw_text_big_scaled(0, 10, 20, "A", 2.0f);  // top at 20 - 4, 8 rows of 6
  EXPECT_EQ(row(16, 10, 6), "1 1 0 0 1 1");
  EXPECT_EQ(row(17, 10, 6), "1 1 0 0 1 1");
  EXPECT_EQ(row(18, 10, 6), "2 2 2 2 2 2");
  EXPECT_EQ(row(23, 10, 6), "4 4 4 4 4 4");
  EXPECT_EQ(row(24, 10, 6), "0 0 0 0 0 0");

  // The pen advances by w x scale kept as a float: 3 x 1.5 = 4.5, then a
  // missing glyph 9.0, so the second 'A' starts at 10 + 13.5 = 23.
  clear_screen();
  draw_text_big_scaled(0, 10, 20, "A A", 1.5f);
  EXPECT_EQ(at(23, 20 - 3), 1);
  EXPECT_EQ(at(22, 20 - 3), 0);

  // Scale 1.0 is the plain drawer.
  clear_screen();
  draw_text_big_scaled(0, 10, 20, "A", 1.0f);
  EXPECT_EQ(glyph_a(10, 20), kGlyphA);

  // Centred: x = trunc((600 - 3 x 2) x 0.5) = 297; a stereo pass moves it
  // to trunc(x - (2 - 0.5) x eye x 0.5).
  struct Eye {
    int eye, x;
  } eyes[] = {{0, 297}, {1, 296}, {-1, 297}};
  for (const Eye& e : eyes) {
    stereo.eye = e.eye;
    clear_screen();
    draw_text_big_centred_scaled(0, 100, "A", 2.0f);
    EXPECT_EQ(at(e.x, 96), 1) << e.eye;
    EXPECT_EQ(at(e.x - 1, 96), 0) << e.eye;
  }
  stereo.eye = 0;
  clear_screen();
  draw_text_big_centred_scaled(0, 100, "A", 0.0f);
  draw_text_big_scaled(0, 100, 100, "A", 1e30f);
  EXPECT_TRUE(guards_intact());
}

TEST_F(FontTableTest, HighlightFrameSwapsItsColoursEveryEightCounts) {
  load(test_entries());
  // Big text at x 100 (3 wide) on baseline 100: frame 100..103 by 74..105.
  struct Expect {
    int inner_colour;  // at (left - 1, top + 1)
    int outer_colour;  // at (left - 2, top)
  };
  main_clock.scale = 1.0f;
  std::vector<Expect> seen;
  for (int frame = 0; frame < 16; ++frame) {
    clear_screen();
    draw_text_big(1, 100, 100, "A");
    seen.push_back({at(99, 75), at(98, 74)});
  }
  for (int frame = 0; frame < 16; ++frame) {
    const bool bit3 = ((frame + 1) & 8) != 0;  // the counter has been advanced once more
    EXPECT_EQ(seen[size_t(frame)].inner_colour, bit3 ? 1 : 2) << frame;
    EXPECT_EQ(seen[size_t(frame)].outer_colour, bit3 ? 2 : 1) << frame;
  }
  // The outer box: rows 74 and 107, columns 98 and 105.
  EXPECT_EQ(at(105, 90), seen.back().outer_colour);
  EXPECT_NE(at(98, 107), 0);
  EXPECT_EQ(at(98, 108), 0);

  // A frame scale below 1 still moves the phase on.
  font_table.flash_counter = 7.5f;
  main_clock.scale = 0.25f;
  clear_screen();
  draw_flash_frame(100, 100, 110, 110);
  EXPECT_EQ(at(99, 101), 2);  // 7.75: bit 3 clear
  draw_flash_frame(100, 100, 110, 110);
  draw_flash_frame(100, 100, 110, 110);
  EXPECT_EQ(at(99, 101), 1);  // 8.25

  // The frame is clamped to the view's margins.
  clear_screen();
  draw_flash_frame(-50, -50, 900, 900);
  EXPECT_NE(at(0, 0), 0);
  EXPECT_NE(at(599, 359), 0);
  EXPECT_TRUE(guards_intact());
}
