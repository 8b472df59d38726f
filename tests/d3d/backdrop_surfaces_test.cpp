#include "d3d/backdrop_surfaces.h"

#include <gtest/gtest.h>

#include <vector>

#include "d3d/view16.h"
#include "d3d_fixture.h"
#include "level/traverse/camera.h"
#include "render/backdrop.h"
#include "sys/host.h"

namespace {

// A backdrop picture of W x H pixels (rows W + 4 bytes long) whose colour
// index at column c is c % 251 + 1; the texture palette and the display's
// palette are the fixture's ramp.
class BackdropSurfacesTest : public D3DTest {
 protected:
  void SetUp() override {
    D3DTest::SetUp();
    camera_block = CameraBlock{};
    backdrop = Backdrop{};
    BackdropMode = 0;
  }
  void TearDown() override {
    backdrop_surfaces_free();
    backdrop = Backdrop{};
    BackdropMode = 0;
    D3DTest::TearDown();
  }
  void begin(bool rgb555 = false) {
    ddraw_config.rgb555 = rgb555;
    ASSERT_EQ(start(), 1);
    ramp_palette();
    texture_palette_set(ramp_.data(), 3);
  }
  void picture(i32 w, i32 h) {
    pixels_.assign(size_t(w + 4) * size_t(h), 0);
    for (i32 y = 0; y < h; ++y)
      for (i32 x = 0; x < w; ++x) pixels_[size_t(y) * size_t(w + 4) + size_t(x)] = u8(x % 251 + 1);
    backdrop.picture = pixels_.data();
    backdrop.picture_bytes = pixels_.size();
    backdrop.W = w;
    backdrop.H = h;
    backdrop.picture_size = (w + 4) * h;
    backdrop.fill_above = 0x07070707;
    backdrop.fill_below = 0x09090909;
  }
  // The strip pixel of picture column c.
  static u16 column_pixel(i32 c) {
    const u8 i = u8(c % 251 + 1);
    return back_surface.green_mask == 0x03E0 ? pack_rgb555(i, u8(255 - i), u8(i / 2)) : pack_rgb565(i, u8(255 - i), u8(i / 2));
  }
  // A pixel of the view.
  static u16 view_pixel(int x, int y) { return back_pixel(back_surface.view_origin[0] + x, back_surface.view_origin[1] + y); }

  std::vector<u8> pixels_;
  std::vector<u8> ramp_ = [] {
    std::vector<u8> rgb(768);
    for (int i = 0; i < 256; ++i) {
      rgb[3 * size_t(i)] = u8(i);
      rgb[3 * size_t(i) + 1] = u8(255 - i);
      rgb[3 * size_t(i) + 2] = u8(i / 2);
    }
    return rgb;
  }();
};

}  // namespace

TEST_F(BackdropSurfacesTest, PictureIsCutIntoStripsOfAtMost640ColumnsInTheDisplaysFormat) {
  for (bool rgb555 : {false, true}) {
    SCOPED_TRACE(rgb555 ? "5-5-5" : "5-6-5");
    restart();
    begin(rgb555);
    picture(1500, 3);
    backdrop_surfaces_make();
    const BackdropSurfaces& s = backdrop_surfaces;
    ASSERT_EQ(s.count, 3);
    EXPECT_EQ(s.widths[0], 640);
    EXPECT_EQ(s.widths[1], 640);
    EXPECT_EQ(s.widths[2], 220);
    for (int k = 0; k < 3; ++k) {
      const IDirectDrawSurface* strip = s.strips[k];
      ASSERT_EQ(strip->height, 3);
      EXPECT_TRUE(strip->caps & DDSCAPS_SYSTEMMEMORY);
      for (int x : {0, 219}) {
        u16 v;
        std::memcpy(&v, strip->pixels.data() + size_t(strip->pitch) * 2 + 2 * size_t(x), 2);
        EXPECT_EQ(v, column_pixel(640 * k + x)) << "strip " << k << " column " << x;
      }
    }
    // A remake after a change of palette takes the new colours.
    ramp_[3 * 1] = 77;
    texture_palette_set(ramp_.data(), 3);
    backdrop_surfaces_remake();
    ASSERT_EQ(s.count, 3);
    u16 v;
    std::memcpy(&v, s.strips[0]->pixels.data(), 2);
    EXPECT_EQ(v, rgb555 ? pack_rgb555(77, 254, 0) : pack_rgb565(77, 254, 0));
    ramp_[3 * 1] = 1;
    backdrop_surfaces_free();
    EXPECT_EQ(s.count, 0);
    backdrop_surfaces_remake();  // nothing to remake
    EXPECT_EQ(s.count, 0);
  }
}

TEST_F(BackdropSurfacesTest, BlitStartsAtTheHeadingsColumnAndWrapsFromTheLastStripToTheFirst) {
  begin();
  picture(1500, 400);
  backdrop_surfaces_make();
  struct Case {
    f32 heading;
    i32 horizontal_offset;
    i32 start;  // the column at the view's left edge
  } cases[] = {
      {10.0f, 0, 1250},    // 50 - 300 wraps backwards
      {-10.0f, 0, 1450},   // a negative heading counts from 360
      {100.0f, 20, 220},   // 520 - 300
      {359.9f, 700, 699},  // (1799 + 700) % 1500 - 300
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    camera_block.backdrop_heading = c.heading;
    backdrop.horizontal_offset = c.horizontal_offset;
    backdrop.vertical_offset = 200;  // the picture's rows 20..379 fill the view
    const i32 size[2] = {600, 360};
    backdrop_blit(nullptr, size);
    EXPECT_EQ(backdrop.start_column, c.start);
    for (int x = 0; x < 600; ++x) {
      ASSERT_EQ(view_pixel(x, 100), column_pixel((c.start + x) % 1500)) << "x " << x;
    }
  }
  EXPECT_TRUE(log_text().find("Error") == std::string::npos) << log_text();
}

TEST_F(BackdropSurfacesTest, RowsAboveAndBelowThePictureTakeItsFillColours) {
  begin();
  picture(700, 100);
  backdrop_surfaces_make();
  camera_block.view_pitch_sine = 0.5f;  // looks 50 rows further down
  backdrop.vertical_offset = -20;
  const i32 size[2] = {600, 360};
  backdrop_blit(nullptr, size);
  // The top row is -20 + 50 - 180 = -150: 150 rows of the top fill, the
  // picture's 100 rows, then the bottom fill.
  EXPECT_EQ(backdrop.pitch_offset, 50);
  EXPECT_EQ(backdrop.start_row, -150);
  for (int y : {0, 149}) EXPECT_EQ(view_pixel(300, y), ColourLookup16[7]) << y;
  for (int y : {150, 249}) EXPECT_EQ(view_pixel(0, y), column_pixel(backdrop.start_column)) << y;
  for (int y : {250, 359}) EXPECT_EQ(view_pixel(599, y), ColourLookup16[9]) << y;
  // Without strips only the fills are drawn: the picture's rows stay.
  backdrop_surfaces_free();
  view16_clear();
  backdrop_blit(nullptr, size);
  EXPECT_EQ(view_pixel(300, 10), ColourLookup16[7]);
  EXPECT_EQ(view_pixel(300, 200), ColourLookup16[0]);
  EXPECT_EQ(view_pixel(300, 300), ColourLookup16[9]);
}

TEST_F(BackdropSurfacesTest, AnInsetIsDrawnInItsRectangleOnly) {
  begin();
  picture(700, 400);
  backdrop_surfaces_make();
  backdrop.vertical_offset = 200;
  view16_clear();
  const i32 origin[2] = {108, 80}, size[2] = {384, 280};
  backdrop_blit(origin, size);
  // Half the inset's width left of the heading's column.
  EXPECT_EQ(backdrop.start_column, 700 - 192);
  EXPECT_EQ(view_pixel(108, 80), column_pixel(508));
  EXPECT_EQ(view_pixel(108 + 383, 80 + 279), column_pixel((508 + 383) % 700));
  EXPECT_EQ(view_pixel(107, 80), ColourLookup16[0]);
  EXPECT_EQ(view_pixel(108, 79), ColourLookup16[0]);
  EXPECT_EQ(view_pixel(108 + 384, 100), ColourLookup16[0]);
}

TEST_F(BackdropSurfacesTest, ModeOneFillsBlackAndOtherModesDrawNothingButTheColumnIsKept) {
  begin();
  picture(700, 400);
  backdrop_surfaces_make();
  const i32 size[2] = {600, 360};
  camera_block.backdrop_heading = 100.0f;
  camera_block.view_pitch_sine = 0.25f;
  for (i32 mode : {1, -1}) {
    SCOPED_TRACE(mode);
    BackdropMode = mode;
    view16_clear();
    backdrop.start_column = backdrop.pitch_offset = -7;
    backdrop_blit(nullptr, size);
    EXPECT_EQ(backdrop.start_column, 200);
    EXPECT_EQ(backdrop.pitch_offset, 100);
    EXPECT_EQ(view_pixel(0, 0), mode == 1 ? 0 : ColourLookup16[0]);
    EXPECT_EQ(view_pixel(599, 359), mode == 1 ? 0 : ColourLookup16[0]);
  }
}

TEST_F(BackdropSurfacesTest, FailuresAreLogged) {
  begin();
  picture(700, 400);
  // No surface can be made: the first failure stops the making.
  host_fault_set(SysFault::create_surface);
  backdrop_surfaces_make();
  host_faults_clear();
  EXPECT_EQ(backdrop_surfaces.count, 0);
  EXPECT_NE(log_text().find("Error making bg surfaces"), std::string::npos);
  // A blit onto a lost surface is logged with the result's name, once.
  backdrop_surfaces_make();
  ASSERT_EQ(backdrop_surfaces.count, 2);
  display.target->lost = true;
  const i32 size[2] = {600, 360};
  backdrop_blit(nullptr, size);
  display.target->lost = false;
  const std::string log = log_text();
  const size_t at = log.find("Error blitting backdrop");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find("DDERR_SURFACELOST", at), std::string::npos) << log;
  EXPECT_EQ(log.find("Error blitting backdrop", at + 1), std::string::npos) << log;
}
