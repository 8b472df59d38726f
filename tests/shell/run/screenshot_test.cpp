/*
 * Takes screenshots into a temporary directory and reads the GIF files back to compare size,
 * pixels and palette. The palette services are replaced so that colours are predictable and each
 * full palette sent to the display is recorded, which makes the white flash visible to the tests.
 */
#include "shell/run/screenshot.h"

#include <gtest/gtest.h>

#include <vector>

#include "level/hero/hero.h"
#include "level/hero/sniper.h"
#include "render/gif.h"
#include "render/palette_fx.h"
#include "render/view_fixture.h"
#include "shell/shell_state.h"
#include "support/temp_dir.h"

namespace {

std::vector<std::vector<u8>> sent;  // palettes sent to the display, whole

class ScreenshotTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    sent.clear();
    palette_services.read = [](u8* out) {
      // Each colour's three bytes equal its index, so colour 200, at byte 600, reads back as 200.
      for (int i = 0; i < 768; ++i) out[i] = u8(i / 3);
    };
    palette_services.set = [](int start, int count, const u8* rgb) {
      if (start == 0 && count == 256) sent.emplace_back(rgb, rgb + 768);
    };
    palette_services.clock_step = [] {};
    palette_services.wait_vblank = [] {};
    // The pattern repeats every 251 pixels, which does not divide the row length, so a picture
    // shifted by a row would not match.
    for (int i = 0; i < SCREEN_PIXELS; ++i) ScreenBuffer[i] = u8(i % 251);
  }
  void TearDown() override {
    palette_services_reset();
    SniperFrameBuffer = nullptr;
    SniperView = 0;
    hero_damp = HeroDamp{};
    ViewTest::TearDown();
  }
  // The caller owns the pixels and must pass the image to gif_free.
  static GifImage read(const char* name) {
    GifImage image{};
    EXPECT_EQ(gif_load(name, image), GIF_OK) << name;
    return image;
  }
  TempDir dir_{true};
};

}  // namespace

TEST_F(ScreenshotTest, TwoShotsInARowTakeConsecutiveNumbersAndFlashWhite) {
  screenshot();
  screenshot();
  EXPECT_TRUE(dir_.exists("vuda_001.gif"));
  EXPECT_TRUE(dir_.exists("vuda_002.gif"));
  GifImage image = read("vuda_002.gif");
  ASSERT_EQ(image.width, SCREEN_W);
  ASSERT_EQ(image.height, SCREEN_H);
  EXPECT_TRUE(std::equal(image.pixels, image.pixels + SCREEN_PIXELS, ScreenBuffer));
  EXPECT_EQ(image.palette[3 * 200], 200);
  gif_free(image);
  // Each shot shows white, then the palette again.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0], std::vector<u8>(768, 255));
  EXPECT_EQ(sent[1][3 * 200], 200);
  // An empty file is enough, as only its name counts: the next number is 42, although 3 to 40 are
  // free.
  EXPECT_TRUE(dir_.write("vuda_041.gif", std::vector<u8>{}));
  screenshot();
  EXPECT_TRUE(dir_.exists("vuda_042.gif")) << "numbers go on from the highest";
}

TEST_F(ScreenshotTest, InTheSniperViewThePictureHoldsTheViewInsideTheScope) {
  std::vector<u8> scope(640 * 480, 77);
  SniperFrameBuffer = scope.data();
  SniperView = 1;
  hero_damp.sniper_state = 3;
  shell.GameMode = MODE_TRAVERSE;
  screenshot();
  GifImage image = read("vuda_001.gif");
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  // The view is 600 by 360 and starts at column 20, row 60, so it ends at column 619, row 419. The
  // probes test its first and last pixel and the neighbours just outside, which must still be 77.
  EXPECT_EQ(image.pixels[59 * 640 + 20], 77);
  EXPECT_EQ(image.pixels[60 * 640 + 19], 77);
  EXPECT_EQ(image.pixels[60 * 640 + 20], ScreenBuffer[0]);
  EXPECT_EQ(image.pixels[(60 + 359) * 640 + 20 + 599], ScreenBuffer[SCREEN_PIXELS - 1]);
  EXPECT_EQ(image.pixels[(60 + 359) * 640 + 620], 77);
  EXPECT_EQ(image.pixels[420 * 640 + 20], 77);
  gif_free(image);
}

TEST_F(ScreenshotTest, AShotThatCannotBeWrittenShowsNoFlash) {
  // A directory where the file's temporary copy would go.
  std::filesystem::create_directory(dir_ / "vuda_001.gif.tmp");
  screenshot();
  EXPECT_FALSE(dir_.exists("vuda_001.gif"));
  // The flash confirms a written file, so a failed write may send no palette at all.
  EXPECT_TRUE(sent.empty());
}
