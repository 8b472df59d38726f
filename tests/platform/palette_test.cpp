/*
 * Checks how colours travel from the palette calls to the display's palette object. A shadow copy
 * keeps the plain colours, and palette_read returns them. Brightness, flashes and the windowed
 * mode's system entries alter only what is sent. Changes go out at once with palette_set, or wait
 * as a pending range for palette_flush.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform_fixture.h"

namespace {

std::vector<u8> grey(int count, u8 value) { return std::vector<u8>(size_t(count) * 3, value); }

// Reads what the display last received, not the shadow. It needs a palettised display, as
// display.palette is null otherwise.
const PALETTEENTRY& sent(int index) { return display.palette->entries[index]; }

}  // namespace

TEST_F(PlatformTest, BrightnessIsAddedWhenSentAndCappedButNeverStored) {
  ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
  config.Brightness = 7;
  u8 rgb[6] = {200, 100, 0, 10, 20, 30};
  // Brightness 7 adds 112 to each component: 0 becomes 112, 100 becomes 212, and 200 would be 312
  // but stops at 255.
  palette_set(4, 2, rgb);
  EXPECT_EQ(sent(4).peRed, 255);
  EXPECT_EQ(sent(4).peGreen, 212);
  EXPECT_EQ(sent(4).peBlue, 112);
  EXPECT_EQ(sent(5).peBlue, 142);
  u8 back[768];
  palette_read(back);
  // Three bytes per entry, so entry 4 starts at byte 12 and the blue of entry 5 is byte 17.
  EXPECT_EQ(back[12], 200);
  EXPECT_EQ(back[13], 100);
  EXPECT_EQ(back[17], 30);
}

TEST_F(PlatformTest, StoreSendsNothingAndMarksMeetAtTheFlush) {
  ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
  palette_store(0, 256, grey(256, 50).data());
  EXPECT_EQ(sent(100).peRed, 0);
  palette_mark(10, 1, grey(1, 60).data());
  EXPECT_EQ(palette_shadow.pending_start, 10);
  EXPECT_EQ(palette_shadow.pending_count, 1);
  palette_mark(20, 1, grey(1, 70).data());
  EXPECT_EQ(palette_shadow.pending_count, 256);  // a second mark widens to the whole palette
  EXPECT_EQ(sent(10).peRed, 0);
  palette_flush();
  EXPECT_EQ(sent(0).peRed, 50);
  EXPECT_EQ(sent(10).peRed, 60);
  EXPECT_EQ(sent(20).peRed, 70);
  EXPECT_EQ(palette_shadow.pending_count, 0);
}

TEST_F(PlatformTest, BrightenFlashesEveryEntryButTheFirstAndKeepsTheShadow) {
  ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
  palette_set(0, 256, grey(256, 100).data());
  // Leaves a range pending, to show that palette_brighten also settles it.
  palette_mark(0, 1, grey(1, 100).data());
  palette_brighten(50, 30);
  EXPECT_EQ(palette_shadow.pending_count, 0);
  EXPECT_EQ(sent(0).peRed, 100);
  // Red gets both amounts, 100 + 50 + 30 = 180; green and blue get only the first, 150.
  EXPECT_EQ(sent(1).peRed, 180);
  EXPECT_EQ(sent(1).peGreen, 150);
  EXPECT_EQ(sent(255).peBlue, 150);
  palette_brighten(-500, -500);  // nothing below the shadow's own colours
  EXPECT_EQ(sent(7).peGreen, 100);
  u8 back[768];
  palette_read(back);
  EXPECT_EQ(back[3], 100);
}

// Entries 0 to 9 and 246 to 255 are sent as PC_EXPLICIT with their own index in peRed, so the
// colour 77 reaches only 10 to 245.
TEST_F(PlatformTest, WindowedModeShowsTheSystemColoursAtBothEnds) {
  ASSERT_EQ(platform_init(nullptr, nullptr, "debug", 0), 1);
  palette_set(0, 256, grey(256, 77).data());
  struct Case {
    int index;
    u8 flags;
    u8 red;
  } cases[] = {{0, PC_EXPLICIT, 0}, {9, PC_EXPLICIT, 9}, {10, PC_NOCOLLAPSE, 77},
               {245, PC_NOCOLLAPSE, 77}, {246, PC_EXPLICIT, 246}, {255, PC_EXPLICIT, 255}};
  for (const Case& c : cases) {
    EXPECT_EQ(sent(c.index).peFlags, c.flags) << c.index;
    EXPECT_EQ(sent(c.index).peRed, c.red) << c.index;
  }
}

TEST_F(PlatformTest, RangesOutsideThePaletteAreCut) {
  ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
  auto rgb = grey(10, 33);
  // Of ten entries from 250 only 250 to 255 fit; from -5 only 0 to 4 do, and entry 5 stays
  // untouched.
  palette_set(250, 10, rgb.data());
  EXPECT_EQ(sent(255).peRed, 33);
  palette_set(-5, 10, rgb.data());
  EXPECT_EQ(sent(4).peRed, 33);
  EXPECT_EQ(sent(5).peRed, 0);
  palette_set(300, 10, rgb.data());
  palette_set(0, -3, rgb.data());
  palette_mark(256, 4, rgb.data());
  EXPECT_EQ(palette_shadow.pending_count, 0);
}

TEST_F(PlatformTest, WithoutAPalettisedDisplayNothingIsSent) {
  host_fault_set(SysFault::not_palettised);
  ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
  EXPECT_EQ(display.palette, nullptr);
  // The shadow takes the colour even with no palette to send it to.
  palette_set(0, 1, grey(1, 9).data());
  palette_brighten(10, 0);
  u8 back[768];
  palette_read(back);
  EXPECT_EQ(back[0], 9);
}
