#include "d3d/bg_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "d3d/view16.h"
#include "d3d_fixture.h"
#include "sys/host.h"

namespace {

// A 600 x 360 picture whose colour index at (x, y) is (x + y) % 251 + 1,
// over a texture palette that gives every index its own 16-bit pixel.
class BgSurfaceTest : public D3DTest {
 protected:
  void SetUp() override {
    D3DTest::SetUp();
    ASSERT_EQ(start(), 1);
    for (int i = 0; i < 256; ++i) {
      rgb_[3 * size_t(i)] = u8(i);
      rgb_[3 * size_t(i) + 1] = u8(255 - i);
      rgb_[3 * size_t(i) + 2] = u8(i / 2);
    }
    texture_palette_set(rgb_.data(), 3);
    for (int y = 0; y < BG_SURFACE_H; ++y)
      for (int x = 0; x < BG_SURFACE_W; ++x) picture_[size_t(y) * BG_SURFACE_W + size_t(x)] = u8((x + y) % 251 + 1);
  }
  void TearDown() override {
    free_bg_surface();
    D3DTest::TearDown();
  }
  // The pixel at (x, y) with `add` (the brightness setting x 16) in each
  // channel, capped.
  static u16 pixel_of(int x, int y, int add) {
    const int i = (x + y) % 251 + 1;
    auto c = [add](int v) { return u8(std::min(v + add, 255)); };
    return pack_rgb565(c(i), c(255 - i), c(i / 2));
  }
  static u16 view_pixel(int x, int y) {
    return back_pixel(back_surface.view_origin[0] + x, back_surface.view_origin[1] + y);
  }
  std::vector<u8> rgb_ = std::vector<u8>(768);
  std::vector<u8> picture_ = std::vector<u8>(size_t(BG_SURFACE_W) * BG_SURFACE_H);
};

}  // namespace

// The picture takes the texture palette's colours with the brightness
// setting, as the rest of the picture has them.
TEST_F(BgSurfaceTest, BlitWrapsThePictureRoundAtItsRightAndBottomEdges) {
  config.Brightness = 3;
  make_bg_surface(picture_.data());
  ASSERT_NE(bg_surface.surface, nullptr);
  view_origin_set(VIEW16_X, VIEW16_Y);
  struct Case {
    int x_offset, y_offset;
  };
  for (const Case c : {Case{0, 0}, Case{250, 100}, Case{599, 359}, Case{-1, 720}}) {
    SCOPED_TRACE(std::to_string(c.x_offset) + "," + std::to_string(c.y_offset));
    view16_clear();
    bg_surface_blit(c.x_offset, c.y_offset);
    const int bx = (c.x_offset % 600 + 600) % 600, by = (c.y_offset % 360 + 360) % 360;
    for (const int x : {0, 1, 349, 350, 598, 599})
      for (const int y : {0, 1, 259, 260, 358, 359})
        ASSERT_EQ(view_pixel(x, y), pixel_of((x + bx) % 600, (y + by) % 360, 3 * 16)) << x << "," << y;
  }
  // Nothing is written outside the view.
  EXPECT_EQ(back_pixel(VIEW16_X - 1, VIEW16_Y), 0);
  EXPECT_EQ(back_pixel(VIEW16_X + 600, VIEW16_Y + 359), 0);
}

TEST_F(BgSurfaceTest, FailuresAreLoggedAndLeaveNoSurface) {
  host_fault_set(SysFault::create_surface);
  make_bg_surface(picture_.data());
  host_faults_clear();
  EXPECT_EQ(bg_surface.surface, nullptr);
  EXPECT_NE(log_text().find("Error making bg surface"), std::string::npos);
  bg_surface_blit(0, 0);  // nothing to blit: no failure
  make_bg_surface(picture_.data());
  ASSERT_NE(bg_surface.surface, nullptr);
  display.target->lost = true;
  bg_surface_blit(10, 10);
  display.target->lost = false;
  const std::string log = log_text();
  const size_t at = log.find("Error blitting backdrop");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find("DDERR_SURFACELOST", at), std::string::npos) << log;
  // A failed lock logs the result's name alone and leaves no surface.
  error_log_reset();
  host_frame_fault_arm(SysFrameFault::lock_fails, i64(ddraw_state.frames_presented));
  make_bg_surface(picture_.data());
  EXPECT_EQ(bg_surface.surface, nullptr);
  EXPECT_EQ(log_text(), "DDERR_GENERIC\n");
  // Made twice, released once: the teardown's object count shows no leak.
  make_bg_surface(picture_.data());
  make_bg_surface(picture_.data());
  free_bg_surface();
  EXPECT_EQ(bg_surface.surface, nullptr);
}
