// The backdrop: the sky picture scrolled by the camera's heading and pitch,
// wrapped along its stored rows, with the fills above and below it.
#include "render/backdrop.h"

#include <gtest/gtest.h>

#include <vector>

#include "level/traverse/camera.h"
#include "raster_support.h"

using namespace raster_test;

namespace {

constexpr u32 ABOVE = 0x0B0B0B0B, BELOW = 0x0C0C0C0C;

class BackdropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_camera = camera_block;
    camera_block = CameraBlock{};
    use_picture(1280, 64);
    BackdropMode = 0;
  }
  void TearDown() override {
    camera_block = saved_camera;
    backdrop = Backdrop{};
    BackdropMode = 0;
  }
  // Texel (column, row) of the picture is (3 column + 7 row) mod 251 + 1.
  static u8 texel(int column, int row) { return u8((3 * column + 7 * row) % 251 + 1); }
  void use_picture(int w, int h) {
    picture.assign(size_t(w + 4) * h, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w + 4; ++x) picture[size_t(y) * (w + 4) + x] = texel(x, y);
    backdrop = Backdrop{};
    backdrop.picture = picture.data();
    backdrop.picture_bytes = picture.size();
    backdrop.W = w, backdrop.H = h;
    backdrop.picture_size = (w + 4) * h;
    backdrop.fill_above = ABOVE, backdrop.fill_below = BELOW;
  }
  void draw(f32 heading, i32 horizontal, i32 width, i32 height, const i32* origin = nullptr) {
    camera_block.backdrop_heading = heading;
    backdrop.horizontal_offset = horizontal;
    const i32 size[2] = {width, height};
    draw_backdrop(origin, size);
  }
  TestScreen screen;
  CameraBlock saved_camera;
  std::vector<u8> picture;
};

TEST_F(BackdropTest, TheHeadingScrollsThePictureByFiveColumnsADegree) {
  struct Case {
    f32 heading;
    i32 horizontal, width;
    i32 column;
  };
  const Case cases[] = {
      {0.0f, 0, 600, 980},     // 0 - 300, brought back into the picture
      {270.0f, 0, 600, 1050},  // 1350 mod 1280 - 300
      {-90.0f, 0, 600, 1050},  // the same as 270
      {10.0f, 7, 384, 1145},   // 50 + 7 - 192 + 1280
      {359.9f, 0, 600, 219},   // trunc(1799.5) mod 1280 - 300
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    draw(c.heading, c.horizontal, c.width, 360);
    EXPECT_EQ(backdrop.start_column, c.column);
  }
}

// Offsets of any size from a level file, and a picture narrower than half
// the view, still give a column inside the picture and draw inside the view.
TEST_F(BackdropTest, OutlandishSettingsStayInsideThePictureAndTheView) {
  struct Case {
    const char* what;
    i32 W, horizontal, vertical;
    i32 column, row;
  };
  const Case cases[] = {
      {"largest offsets", 1280, INT32_MAX, INT32_MAX, 467, INT32_MAX - 180},  // 2^31 - 1 mod 1280 = 767
      {"smallest offsets", 1280, INT32_MIN, INT32_MIN, 212, INT32_MIN},  // -(2^31) mod 1280 = -768
      {"a narrow picture", 100, 30, 0, 30, -180},                       // 30 - 300 + 100, then mod 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    use_picture(c.W, 64);
    backdrop.vertical_offset = c.vertical;
    draw(0.0f, c.horizontal, 600, 360);
    EXPECT_EQ(backdrop.start_column, c.column);
    EXPECT_EQ(backdrop.start_row, c.row);
    EXPECT_TRUE(screen.guards_intact());
  }
}

TEST_F(BackdropTest, ThePitchMovesThePictureUpAndDown) {
  backdrop.vertical_offset = 20;
  camera_block.view_pitch_sine = 0.5f;
  draw(0.0f, 0, 600, 360);
  EXPECT_EQ(backdrop.pitch_offset, 32);
  EXPECT_EQ(backdrop.start_row, 32 + 20 - 180);

  // Level: picture row y - 160 on screen row y, the fills around it.
  camera_block.view_pitch_sine = 0.0f;
  draw(0.0f, 0, 600, 360);
  EXPECT_EQ(backdrop.start_row, -160);
  EXPECT_EQ(screen.at(10, 159), u8(ABOVE));
  EXPECT_EQ(screen.at(10, 224), u8(BELOW));
  // Row 170 shows picture row 10 from column 980, wrapping at the end of
  // the stored row (W + 4 columns) to its start.
  for (int x : {0, 303, 304, 599}) {
    SCOPED_TRACE(x);
    const int column = x < 304 ? 980 + x : x - 304;
    EXPECT_EQ(screen.at(x, 170), texel(column, 10));
  }
  EXPECT_TRUE(screen.guards_intact());
}

TEST_F(BackdropTest, ModesFillOrLeaveTheRectangle) {
  const i32 sniper[2] = {108, 80};
  BackdropMode = 1;
  draw(0.0f, 0, 384, 280, sniper);
  EXPECT_EQ(screen.count_not(BACKGROUND), 384 * 280);
  EXPECT_EQ(screen.at(108, 80), EMPTY_BACKDROP_COLOUR);
  EXPECT_EQ(screen.at(491, 359), EMPTY_BACKDROP_COLOUR);
  EXPECT_EQ(screen.at(107, 80), BACKGROUND);

  draw(0.0f, 0, 600, 360);
  EXPECT_EQ(screen.count_not(EMPTY_BACKDROP_COLOUR), 0);

  BackdropMode = -1;
  backdrop.start_column = 0;
  const std::vector<u8> before(screen.memory);
  draw(0.0f, 0, 600, 360);
  EXPECT_EQ(screen.memory, before);
  EXPECT_EQ(backdrop.start_column, 980);  // the scroll is still worked out
}

}  // namespace
