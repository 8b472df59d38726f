// The level HUD: the health number from the digit strip, its blinking, and
// the level timer's sweep over the status panel, against hand-worked pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "level/traverse/camera.h"
#include "level/hero/hud.h"
#include "level/hero/sniper.h"
#include "level/traverse/traverse.h"
#include "level/hero/weapon_fixture.h"
#include "shell/shell_state.h"
#include "shell/run/stereo_view.h"

namespace {

class HudTest : public WeaponTest {
 protected:
  void SetUp() override {
    WeaponTest::SetUp();
    hud = HudState{};
    // The digit strip: 80 x 3, digit d in colour 100 + d.
    strip_.resize(80 * 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 80; ++x) strip_[size_t(y * 80 + x)] = u8(100 + x / 8);
    hud.images[HUD_DIGITS] = {80, 3, 240, strip_.data()};
    // The panels: 20 x 10, shown in colour 1, the sweep's source in colour 2.
    stat_.assign(200, 1);
    back_.assign(200, 2);
    shown_ = stat_;
    hud.images[HUD_STAT] = {20, 10, 200, stat_.data()};
    hud.images[HUD_BSTAT] = {20, 10, 200, back_.data()};
    hud.panel = shown_.data();
    std::memset(ScreenBuffer, 0, SCREEN_PIXELS);
  }
  void TearDown() override {
    hud = HudState{};
    for (f32& t : shell.level_timers) t = 0;
    WeaponTest::TearDown();
  }
  // The colours of row y from x0 for n pixels.
  static std::vector<int> row(int x0, int y, int n) {
    std::vector<int> v;
    for (int x = x0; x < x0 + n; ++x) v.push_back(pixel(x, y));
    return v;
  }
  std::vector<u8> strip_, stat_, back_, shown_;
};

TEST_F(HudTest, NumbersAreCentredOnXFromTheDigitStrip) {
  struct Case {
    i32 value;
    int first_x;  // where the first digit starts (centre 300)
    std::vector<int> digits;
  };
  const Case cases[] = {{7, 296, {7}}, {42, 292, {4, 2}}, {305, 288, {3, 0, 5}}, {1000, 288, {9, 9, 9}}, {-5, 296, {0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::memset(ScreenBuffer, 0, SCREEN_PIXELS);
    hud_draw_number(c.value, 300, 100);
    std::vector<int> want(size_t(c.first_x - 280), 0);
    for (int d : c.digits) want.insert(want.end(), 8, 100 + d);
    want.resize(40, 0);
    EXPECT_EQ(row(280, 100, 40), want);
    EXPECT_EQ(pixel(c.first_x, 102), 100 + c.digits[0]) << "the strip's height";
    EXPECT_EQ(pixel(c.first_x, 103), 0);
  }
}

TEST_F(HudTest, LowHealthBlinksSixteenOfEveryThirtyTwoFrames) {
  // The panel at (600 - 36, 360 - 20); the number centred at x 574, y 343.
  for (i32 health : {20, 21}) {
    SCOPED_TRACE(health);
    hero_play.health = health;
    hud.blink = 0;
    int shown = 0;
    for (int frame = 0; frame < 32; ++frame) {
      std::memset(ScreenBuffer, 0, SCREEN_PIXELS);
      hud_draw();
      EXPECT_EQ(pixel(564, 340), 1) << "the panel";
      shown += pixel(566, 343) == 100 + health / 10;
    }
    EXPECT_EQ(shown, health == 20 ? 16 : 32);
  }
  // The second eye of the stereo view shows the first eye's blink.
  hero_play.health = 20;
  hud.blink = 15;
  stereo.eye = 1;
  for (int frame = 0; frame < 3; ++frame) {
    std::memset(ScreenBuffer, 0, SCREEN_PIXELS);
    hud_draw();
    EXPECT_EQ(pixel(566, 343), 102) << frame;
  }
  stereo.eye = 0;
}

TEST_F(HudTest, TheRangeBarFillsAsTheScopeZoomsIn) {
  // The bar: 8 x 100 in colour 5, drawn from its bottom at (552, 176).
  std::vector<u8> bar(800, 5);
  hud.images[HUD_RANGE] = {8, 100, 800, bar.data()};
  shell.GameMode = MODE_TRAVERSE;
  SniperView = 1;
  hero_damp.sniper_state = SNIPER_STEADY;
  const struct {
    f32 zoom;
    i32 rows;  // trunc((1 - zoom)^2 x 1.0519 x 100)
  } cases[] = {{1.0f, 0}, {0.5f, 26}, {0.25f, 59}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    camera_block.zoom = c.zoom;
    for (int frame = 0; frame < 40; ++frame) hud_draw();  // 3 rows a frame
    EXPECT_EQ(hud.range_shown, c.rows);
    std::memset(ScreenBuffer, 0, SCREEN_PIXELS);
    hud_draw();
    EXPECT_EQ(pixel(552, 275), c.rows ? 5 : 0);
    EXPECT_EQ(pixel(552, 276 - c.rows), c.rows ? 5 : 0);
    EXPECT_EQ(pixel(552, 275 - c.rows), 0);
  }
  SniperView = 0;
  shell.GameMode = 0;
}

TEST_F(HudTest, TheTimerSweepGrowsClockwiseInStepsOfMoreThanADegree) {
  f32* t = shell.level_timers;
  t[0] = 750, t[1] = 1000, t[2] = 1000;  // a quarter gone
  hud_draw();
  EXPECT_EQ(t[2], 750.0f);
  // Upper right quarter of the panel (x 564..583, y 340..349) is swept.
  EXPECT_EQ(pixel(564 + 15, 340 + 1), 2);
  EXPECT_EQ(pixel(564 + 4, 340 + 1), 1);
  EXPECT_EQ(pixel(564 + 15, 340 + 8), 1);
  t[0] = 749.0f;  // less than a degree more
  hud_draw();
  EXPECT_EQ(t[2], 750.0f);
  // Past half way the sweep is drawn in two wedges.
  t[0] = 100;
  hud_draw();
  EXPECT_EQ(t[2], 100.0f);
  EXPECT_EQ(pixel(564 + 15, 340 + 8), 2);
  EXPECT_EQ(pixel(564 + 4, 340 + 8), 2);
  EXPECT_EQ(pixel(564 + 8, 340 + 1), 1) << "the last tenth stays";
  // A level without a timer length does not divide by it.
  t[1] = 0;
  hud_draw();
  SUCCEED();
}

}  // namespace
