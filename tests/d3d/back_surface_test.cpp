#include <gtest/gtest.h>

#include <vector>

#include "d3d/display16.h"
#include "d3d/view16.h"
#include "d3d_fixture.h"

TEST(PackRgb, ChannelsKeepTheirTopBits) {
  EXPECT_EQ(pack_rgb565(255, 255, 255), 0xFFFF);
  EXPECT_EQ(pack_rgb565(8, 4, 8), 0x0821);
  EXPECT_EQ(pack_rgb565(7, 3, 7), 0x0000);
  EXPECT_EQ(pack_rgb555(255, 255, 255), 0x7FFF);
  EXPECT_EQ(pack_rgb555(8, 8, 8), 0x0421);
}

TEST(PaletteConverters, BrightnessIsAddedAndCapped) {
  config = config_defaults;
  config.Brightness = 7;
  const u8 rgb[3] = {200, 10, 250};
  u16 p565, p555, p4444;
  pack_palette565(1, rgb, &p565);
  pack_palette555(1, rgb, &p555);
  pack_palette4444(1, rgb, &p4444);
  EXPECT_EQ(p565, pack_rgb565(255, 122, 255));
  EXPECT_EQ(p555, pack_rgb555(255, 122, 255));
  EXPECT_EQ(p4444, 0x0F7F);
  u8 four[4] = {0, 0, 0, 99};
  palette_entries_bright(1, rgb, four);
  EXPECT_EQ(four[0], 255);
  EXPECT_EQ(four[1], 122);
  EXPECT_EQ(four[2], 255);
  EXPECT_EQ(four[3], 99);  // the fourth byte is left alone
  EXPECT_EQ(rgb_bright(200, 10, 250), 0x00FF7AFFu);
  config.Brightness = 1 << 30;  // a setting from a broken file
  EXPECT_EQ(rgb_bright(0, 0, 0), 0x00FFFFFFu);
  config = config_defaults;
}

// Every index, at every start and length round the 32-pixel steps of the
// wide lookup, gives its lookup's pixel and writes nothing past the row.
TEST(ConvertRow16, EveryIndexGivesItsLookupPixelAtAnyStartAndLength) {
  const std::vector<u16> saved(ColourLookup16, ColourLookup16 + 256);
  for (int i = 0; i < 256; ++i) ColourLookup16[i] = u16(0x9E37 * i + 0x1234);
  std::vector<u8> in(600 + 64);
  for (size_t i = 0; i < in.size(); ++i) in[i] = u8(i * 7 + i / 256);  // every index, in no order
  for (int start : {0, 1, 31}) {
    for (int n : {0, 1, 31, 32, 33, 63, 64, 65, 255, 256, 600}) {
      SCOPED_TRACE(testing::Message() << start << " + " << n);
      std::vector<u16> out(size_t(n) + 2, 0xAAAA), plain(size_t(n) + 2, 0xAAAA);
      convert_row16(out.data(), in.data() + start, n);
      convert_row16_plain(plain.data(), in.data() + start, n);
      for (int i = 0; i < n; ++i) ASSERT_EQ(out[size_t(i)], ColourLookup16[in[size_t(start + i)]]) << i;
      EXPECT_EQ(out[size_t(n)], 0xAAAA);
      EXPECT_EQ(out, plain);
    }
  }
  std::copy(saved.begin(), saved.end(), ColourLookup16);
}

// A row sampled at steps from a third of a texel to three texels (the
// wide loop's 64-byte reach exceeded, met exactly and kept within), up to
// the source's very last byte: every pixel is the table's pixel of its
// sample, as the plain loop gives it, and nothing is written past the row.
TEST(SampleRow16, EverySampleGivesItsTablePixelAtAnyStepAndLength) {
  std::vector<u16> table(256);
  for (int i = 0; i < 256; ++i) table[size_t(i)] = u16(0x9E37 * i + 0x1234);
  for (const u64 step : {u64(0x55555555), u64(0x100000000), u64(0x1FC000000), u64(0x300000000)}) {
    for (int n : {0, 1, 31, 32, 33, 64, 600}) {
      SCOPED_TRACE(testing::Message() << std::hex << step << std::dec << ", " << n);
      std::vector<u32> offset(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) offset[size_t(i)] = u32((u64(i) * step + 0x40000000) >> 32);
      // The source ends at the last sample.
      std::vector<u8> source(n ? offset.back() + 1 : 0);
      for (size_t i = 0; i < source.size(); ++i) source[i] = u8(i * 7 + i / 256);
      std::vector<u16> out(size_t(n) + 2, 0xAAAA), plain(size_t(n) + 2, 0xAAAA);
      sample_row16(out.data(), source.data(), offset.data(), n, table.data());
      sample_row16_plain(plain.data(), source.data(), offset.data(), n, table.data());
      for (int i = 0; i < n; ++i) ASSERT_EQ(out[size_t(i)], table[source[offset[size_t(i)]]]) << i;
      EXPECT_EQ(out[size_t(n)], 0xAAAA);
      EXPECT_EQ(out, plain);
    }
  }
}

TEST_F(D3DTest, SettingThePaletteFillsTheColourLookupInTheDisplaysFormat) {
  for (bool rgb555 : {false, true}) {
    SCOPED_TRACE(rgb555 ? "5-5-5" : "5-6-5");
    restart();
    ddraw_config.rgb555 = rgb555;
    ASSERT_EQ(start(), 1);
    EXPECT_EQ(back_surface.green_mask, rgb555 ? 0x03E0u : 0x07E0u);
    config.Brightness = 1;
    const u8 colours[6] = {10, 20, 30, 250, 251, 252};
    palette_set(4, 2, colours);
    EXPECT_EQ(ColourLookup16[4], rgb555 ? pack_rgb555(26, 36, 46) : pack_rgb565(26, 36, 46));
    EXPECT_EQ(ColourLookup16[5], rgb555 ? 0x7FFF : 0xFFFF);
    EXPECT_EQ(RgbxPalette[4][0], 30);  // blue, green, red, without brightness
    EXPECT_EQ(RgbxPalette[4][2], 10);
    // A flash leaves the lookup as it is: the presents add it to the view.
    palette_brighten(100, 0);
    EXPECT_EQ(ColourLookup16[4], rgb555 ? pack_rgb555(26, 36, 46) : pack_rgb565(26, 36, 46));
    EXPECT_EQ(RgbxPalette[4][2], 10);
    config.Brightness = 0;
  }
}

// A hit's red flash over the whole picture, whatever drew it (the 3D scene's
// textures keep their colours): each channel of every pixel of the view gets
// the flash, red the extra red too, capped. It covers entries 1..255 as the
// 8-bit palette's flash does: the pixels of colour 0 stay, and so do those
// of entries set anew during the flash, while the rest stay flashed; a
// colour both outside and under the flash (the view keeps no indices) is
// flashed. A flash of 0, or the whole palette set anew, ends it. Nothing
// outside the view changes, and a frame presented again as it stands keeps
// the flash it has.
TEST_F(D3DTest, APaletteFlashIsAddedToThePixelsOfTheEntriesItCoversAtThePresent) {
  for (bool rgb555 : {false, true}) {
    SCOPED_TRACE(rgb555 ? "5-5-5" : "5-6-5");
    restart();
    ddraw_config.rgb555 = rgb555;
    ASSERT_EQ(start(), 1);
    // Entry 0 black, entry 9 a strong red, entry 12 black too, entries 20
    // and 21 two greys, the rest a colour that none of these has.
    static u8 colours[768];
    for (int i = 0; i < 256; ++i) colours[3 * i] = 40, colours[3 * i + 1] = 200, colours[3 * i + 2] = 40;
    for (int i : {0, 12}) colours[3 * i] = colours[3 * i + 1] = colours[3 * i + 2] = 0;
    colours[3 * 9] = 200, colours[3 * 9 + 1] = colours[3 * 9 + 2] = 0;
    for (int i : {20, 21}) colours[3 * i] = colours[3 * i + 1] = colours[3 * i + 2] = u8(40 * (i - 18));
    palette_set(0, 256, colours);
    // The palette without its black entry 12: colour 0 is its only black.
    static u8 one_black[768];
    std::memcpy(one_black, colours, sizeof one_black);
    one_black[3 * 12] = one_black[3 * 12 + 1] = one_black[3 * 12 + 2] = 16;
    const u16 black = pack_rgb(0, 0, 0), red = ColourLookup16[9], grey20 = ColourLookup16[20],
              grey21 = ColourLookup16[21], scene = pack_rgb(96, 64, 32);
    DDBLTFX fx{sizeof fx, scene};
    auto put_back_pixel = [](int x, int y, u16 p) {
      std::memcpy(display.target->pixels.data() + size_t(y) * size_t(display.target->pitch) + 2 * size_t(x), &p, 2);
    };
    auto shown = [](int x, int y) {
      return u16(headless.last_pixels[size_t(y) * 1280 + 2 * size_t(x)] |
                 (headless.last_pixels[size_t(y) * 1280 + 2 * size_t(x) + 1] << 8));
    };
    auto hit = [](u16 p) {  // p with 20 added to every channel and 100 more to red
      const bool is555 = back_surface.green_mask == 0x03E0;
      const int r = is555 ? (p >> 7) & 0xF8 : (p >> 8) & 0xF8, g = is555 ? (p >> 2) & 0xF8 : (p >> 3) & 0xFC;
      return pack_rgb(u8(std::min(r + 120, 255)), u8(std::min(g + 20, 255)), u8(std::min(((p << 3) & 0xF8) + 20, 255)));
    };
    struct Case {
      const char* name;
      void (*step)();
      bool scene, black, red, grey20, grey21;  // flashed
    } cases[] = {
        {"a hit: black is entry 12's colour too", [] { palette_brighten(20, 100); }, true, true, true, true, true},
        {"grey 20 set anew during it", [] { palette_set(20, 1, colours + 60); }, true, true, true, false, true},
        {"the flash over", [] { palette_brighten(0, 0); }, false, false, false, false, false},
        {"a hit: black is colour 0's alone",
         [] {
           palette_set(0, 256, one_black);
           palette_brighten(20, 100);
         },
         true, false, true, true, true},
        {"the whole palette set anew", [] { palette_set(0, 256, colours); }, false, false, false, false, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      display.target->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);  // the scene, and beyond the view
      const u16 pixels[4] = {black, red, grey20, grey21};
      for (int k = 0; k < 4; ++k) put_back_pixel(VIEW16_X + 5 + k, VIEW16_Y + 5, pixels[k]);
      view_redrawn();
      c.step();
      // Presented, then twice again (the second of three shows the same
      // page with page flipping as without).
      for (int present = 0; present < 3; ++present) {
        SCOPED_TRACE(present ? "presented again" : "presented");
        d3dgame::present_frame();
        if (present == 1) continue;
        EXPECT_EQ(shown(VIEW16_X, VIEW16_Y), c.scene ? hit(scene) : scene);
        EXPECT_EQ(shown(VIEW16_X + 599, VIEW16_Y + 359), c.scene ? hit(scene) : scene);
        const bool flashed[4] = {c.black, c.red, c.grey20, c.grey21};
        for (int k = 0; k < 4; ++k)
          EXPECT_EQ(shown(VIEW16_X + 5 + k, VIEW16_Y + 5), flashed[k] ? hit(pixels[k]) : pixels[k]) << k;
        EXPECT_EQ(shown(VIEW16_X - 1, VIEW16_Y), scene);
        EXPECT_EQ(shown(VIEW16_X, VIEW16_Y + 360), scene);
      }
    }
  }
}

TEST_F(D3DTest, LocksNestAndOneUnlockEndsThem) {
  ASSERT_EQ(start(), 1);
  u8* a = nullptr;
  u8* b = nullptr;
  int pitch_a = 0, pitch_b = 0;
  ASSERT_EQ(backsurface_lock(&a, &pitch_a), DD_OK);
  ASSERT_EQ(backsurface_lock(&b, &pitch_b), DD_OK);
  EXPECT_EQ(a, b);
  EXPECT_EQ(pitch_a, 1280);
  EXPECT_EQ(a, display.target->pixels.data() + 60 * 1280 + 2 * 20);
  EXPECT_TRUE(display.target->locked);
  backsurface_unlock();
  EXPECT_FALSE(display.target->locked);
  EXPECT_EQ(back_surface.locked, 0);
  // A failed lock writes neither output.
  host_frame_fault_arm(SysFrameFault::lock_fails, 0);
  u8* untouched = reinterpret_cast<u8*>(&pitch_a);
  EXPECT_NE(backsurface_lock(&untouched, &pitch_b), DD_OK);
  EXPECT_EQ(untouched, reinterpret_cast<u8*>(&pitch_a));
}

TEST_F(D3DTest, TheViewStaysOnTheSurfaceWhereverAShakeMovesIt) {
  ASSERT_EQ(start(), 1);
  struct Case {
    int x, y, want_x, want_y;
  } cases[] = {{22, 61, 22, 61}, {-5, 60, 0, 60}, {60, 200, 40, 120}, {1 << 30, -(1 << 30), 40, 0}};
  for (const Case& c : cases) {
    view_origin_set(c.x, c.y);
    EXPECT_EQ(back_surface.view_origin[0], c.want_x);
    EXPECT_EQ(back_surface.view_origin[1], c.want_y);
  }
  ramp_palette();
  view16_fill_entry16();  // all 600 x 360 pixels of the view at its last place
  EXPECT_EQ(back_pixel(40, 0), ColourLookup16[16]);
  EXPECT_EQ(back_pixel(639, 359), ColourLookup16[16]);
  EXPECT_EQ(back_pixel(39, 0), 0);
  EXPECT_EQ(back_pixel(40, 360), 0);
}

TEST_F(D3DTest, PresentingAtAMovedPlaceClearsTheStripsTheViewLeft) {
  ASSERT_EQ(start(), 1);
  DDBLTFX fx{sizeof fx, 0xFFFF};
  display.target->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
  // Drawn at (22, 62) this frame, at (20, 60) the frame before.
  view_origin_set(22, 62);
  back_surface.previous_origin[0] = 20;
  back_surface.previous_origin[1] = 60;
  d3dgame::present_frame_at(21, 61, 22, 62);
  auto shown = [](int x, int y) {
    return u16(headless.last_pixels[size_t(y) * 1280 + 2 * size_t(x)] |
               (headless.last_pixels[size_t(y) * 1280 + 2 * size_t(x) + 1] << 8));
  };
  EXPECT_EQ(shown(19, 100), 0);   // the left strip, one pixel wider
  EXPECT_EQ(shown(21, 100), 0);
  EXPECT_EQ(shown(22, 100), 0xFFFF);
  EXPECT_EQ(shown(100, 59), 0);   // the top strip
  EXPECT_EQ(shown(100, 61), 0);
  EXPECT_EQ(shown(100, 62), 0xFFFF);
  EXPECT_EQ(shown(630, 100), 0xFFFF);  // never under the view
  EXPECT_EQ(back_surface.view_origin[0], 21);
  EXPECT_EQ(back_surface.previous_origin[1], 62);
}

TEST_F(D3DTest, FullScreenPicturesGoIntoBothPages) {
  ASSERT_EQ(start(), 1);
  ramp_palette();
  std::vector<u8> picture(640 * 480, 9);
  picture[0] = 200;
  d3dgame::present_fullscreen(picture.data());
  EXPECT_EQ(back_pixel(0, 0), ColourLookup16[200]);
  EXPECT_EQ(back_pixel(639, 479), ColourLookup16[9]);
  EXPECT_EQ(headless.last_pixels[0] | (headless.last_pixels[1] << 8), ColourLookup16[200]);
  d3dgame::display_clear();
  EXPECT_EQ(back_pixel(0, 0), 0);
}
