/*
 * Checks which pixels reach the visible page when the 600 x 360 view or a full 640 x 480 picture
 * is presented, and what happens when a surface is lost or a lock fails. A test starts the
 * platform first, since the display surfaces are used right after, then points ScreenBuffer at a
 * patterned view, presents it and reads single pixels back with shown(). With two pages a flip
 * brings the other one into sight; with one page, drawing shows directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform_fixture.h"

namespace {

// The view holds 1 + (x % 200) at each pixel so a misplaced copy shows.
std::vector<u8> view_pattern() {
  // The values run from 1 to 200, so they differ from both the cleared 0 and the 0xEE fill. They
  // depend on x alone: a vertical shift shows just at the top and bottom edges.
  std::vector<u8> v(size_t(SCREEN_PITCH) * SCREEN_H);
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x) v[size_t(y) * SCREEN_PITCH + x] = u8(1 + x % 200);
  return v;
}

void fill_target(u32 colour) {
  DDBLTFX fx{sizeof fx, colour};
  display.target->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
}

}  // namespace

TEST_F(PlatformTest, PresentFrameCopiesTheViewCentredAndFlips) {
  ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
  auto view = view_pattern();
  ScreenBuffer = view.data();
  u64 before = headless.frames_shown;
  present_frame();
  EXPECT_EQ(headless.frames_shown, before + 1);
  EXPECT_EQ(shown(20, 60), 1);
  EXPECT_EQ(shown(619, 419), 200);
  EXPECT_EQ(shown(19, 60), 0);
  EXPECT_EQ(shown(620, 60), 0);
  EXPECT_EQ(shown(20, 59), 0);
  EXPECT_EQ(shown(20, 420), 0);
}

TEST_F(PlatformTest, ALostSurfaceIsRestoredBeforeTheNextPresent) {
  ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
  auto view = view_pattern();
  ScreenBuffer = view.data();
  // The fault is set for the count that the next present reaches, so that present leaves the
  // surface lost. The one after it must restore and show within the same call.
  host_frame_fault_arm(SysFrameFault::surface_lost, headless.frames_shown + 1);
  present_frame();
  EXPECT_EQ(display.primary->IsLost(), DDERR_SURFACELOST);
  u64 before = headless.frames_shown;
  present_frame();
  EXPECT_EQ(headless.frames_shown, before + 1);
  EXPECT_EQ(shown(20, 60), 1);
}

TEST_F(PlatformTest, AFailedLockSkipsTheFrame) {
  ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
  auto view = view_pattern();
  ScreenBuffer = view.data();
  // The fault hits one lock: the second present below goes through again.
  host_frame_fault_arm(SysFrameFault::lock_fails, 0);
  u64 before = headless.frames_shown;
  present_frame();
  EXPECT_EQ(headless.frames_shown, before);
  present_frame();
  EXPECT_EQ(headless.frames_shown, before + 1);
}

TEST_F(PlatformTest, PresentFrameAtClearsOnlyTheUncoveredStrips) {
  ASSERT_EQ(platform_init(nullptr, nullptr, "debug", 0), 1);  // one page: what is drawn is shown
  auto view = view_pattern();
  ScreenBuffer = view.data();
  struct Probe {
    int x, y;
    u8 value;  // 0xEE: untouched, 0: cleared, else view content
  };
  // x, y is the new place of the view and px, py the previous one. In "left" the view moves from
  // 20..619 to 16..615, so columns 616..619 are cleared and 620 keeps its 0xEE. In "down-right"
  // the top strip is as wide as both places together: (621, 62) is cleared although the old view
  // ended at 619.
  struct Case {
    const char* name;
    int x, y, px, py;
    std::vector<Probe> probes;
  } cases[] = {
      {"still", 20, 60, 20, 60, {{19, 60, 0xEE}, {620, 60, 0xEE}, {20, 59, 0xEE}, {20, 420, 0xEE}, {20, 60, 1}}},
      {"left", 16, 60, 20, 60, {{615, 100, 200}, {616, 100, 0}, {619, 100, 0}, {620, 100, 0xEE}, {15, 100, 0xEE}}},
      {"right", 24, 60, 20, 60, {{19, 100, 0xEE}, {20, 100, 0}, {23, 100, 0}, {24, 100, 1}, {624, 100, 0xEE}}},
      {"up", 20, 57, 20, 60, {{100, 416, 100 % 200 + 1 - 20 + 0}, {100, 417, 0}, {100, 419, 0}, {100, 420, 0xEE}}},
      {"down-right", 22, 63, 20, 60, {{20, 60, 0}, {621, 62, 0}, {622, 62, 0xEE}, {20, 63, 0}, {22, 63, 1}}},
      {"off the edge", 100, 200, 20, 60, {{639, 479, 1 + 539 % 200}, {20, 60, 0}, {99, 199, 0}}},
  };
  for (const Case& c : cases) {
    fill_target(0xEE);
    present_frame_at(c.x, c.y, c.px, c.py);
    for (const Probe& p : c.probes) EXPECT_EQ(shown(p.x, p.y), p.value) << c.name << " at " << p.x << "," << p.y;
  }
}

TEST_F(PlatformTest, PresentFullscreenPutsThePictureOnBothPages) {
  ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
  std::vector<u8> image(640 * 480);
  // Each row holds its own number in 8 bits, so row 479 reads 223.
  for (size_t i = 0; i < image.size(); ++i) image[i] = u8(i / 640);
  present_fullscreen(image.data());
  EXPECT_EQ(shown(0, 0), 0);
  EXPECT_EQ(shown(639, 479), u8(479));
  display.primary->Flip(nullptr, DDFLIP_WAIT);
  EXPECT_EQ(shown(639, 479), u8(479));
  EXPECT_EQ(shown(5, 200), 200);
}

TEST_F(PlatformTest, DisplayClearBlanksBothPages) {
  ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
  // Both pages are filled with 9 first; otherwise a page that was black already would pass.
  fill_target(9);
  display.primary->Flip(nullptr, 0);
  fill_target(9);
  display_clear();
  EXPECT_EQ(shown(300, 300), 0);
  display.primary->Flip(nullptr, 0);
  EXPECT_EQ(shown(300, 300), 0);
}
