// What d3dgame draws of the level's HUD and scope into its 16-bit view: the
// inventory's highlighted slot and the scope frame shown again after an
// interruption.
#include <gtest/gtest.h>

#include <vector>

#include "d3d/view16.h"
#include "d3d_fixture.h"
#include "level/hero/hero.h"
#include "level/hero/inventory.h"
#include "level/hero/sniper.h"
#include "platform/palette.h"
#include "sys/ddraw.h"

namespace {

class Hud16 : public D3DTest {
 protected:
  void SetUp() override {
    D3DTest::SetUp();
    ASSERT_EQ(start(), 1);
    ramp_palette();
  }
  void TearDown() override {
    hero_play = HeroPlay{};
    hero_damp = HeroDamp{};
    SniperView = 0;
    SniperFrameBuffer = nullptr;
    D3DTest::TearDown();
  }
  static u16 view(int x, int y) { return back_pixel(back_surface.view_origin[0] + x, back_surface.view_origin[1] + y); }
};

}  // namespace

TEST_F(Hud16, TheSelectedSlotIsTintedInsideAndOutlinedInColourOne) {
  TintTable[0][0] = 0;    // blue
  TintTable[0][1] = 40;   // green
  TintTable[0][2] = 100;  // red
  TintTable[2][2] = 255;  // another tint, not taken
  view16_fill_entry16();  // colour 16 = (16, 239, 8)
  HeroPlay& p = hero_play;
  p.item_count = 3;
  for (int i = 0; i < 3; ++i) p.items[i] = InventoryItem{1, 1, 500.0f, 10.0f, 0, 0, 500, 10, 0};
  p.item_selected = 1;  // box from (56, 304) to (103, 351)
  inventory_draw();
  const u16 tinted = pack_rgb565(16 + 100, 255, 8);  // green capped
  const u16 background = ColourLookup16[16], outline = ColourLookup16[1];
  struct Pixel {
    int x, y;
    u16 want;
  } pixels[] = {
      {57, 305, tinted},      {102, 350, tinted},   {80, 320, tinted},       // inside
      {56, 304, outline},     {103, 304, outline},  {56, 351, outline},      // corners
      {103, 351, outline},    {56, 330, outline},   {80, 351, outline},      // sides
      {55, 320, background},  {104, 320, background}, {80, 303, background}, {80, 352, background},  // outside
      {20, 320, background},  // the other slots stay as they were
  };
  for (const Pixel& px : pixels) EXPECT_EQ(view(px.x, px.y), px.want) << px.x << ", " << px.y;

  // Gatling ammunition selected, or the scope up: no highlight.
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step);
    view16_fill_entry16();
    if (step == 0) p.items[1].code = ITEM_GATT;
    else p.items[1].code = 1, SniperView = 1;
    inventory_draw();
    EXPECT_EQ(view(80, 320), background);
    EXPECT_EQ(view(56, 304), background);
  }
}

TEST_F(Hud16, TheScopeFrameAndPaletteAreSentAgainAfterTheSurfaceWasLost) {
  std::vector<u8> frame(640 * 480, 7);
  frame[639 + 479 * 640] = 9;
  SniperFrameBuffer = frame.data();
  SniperView = 1;
  hero_damp.sniper_state = SNIPER_STEADY;
  display.primary->lost = true;
  if (display.primary->back) display.primary->back->lost = true;
  // A lookup entry gone wrong: sending the palette again mends it.
  const u16 nine = ColourLookup16[9];
  ColourLookup16[9] = u16(~nine);
  sniper_view_restore();
  EXPECT_FALSE(display.primary->lost);
  EXPECT_EQ(ColourLookup16[9], nine);
  EXPECT_EQ(back_pixel(0, 0), ColourLookup16[7]);
  EXPECT_EQ(back_pixel(320, 240), ColourLookup16[7]);

  // With the scope down nothing is shown again.
  std::fill(frame.begin(), frame.end(), u8(3));
  hero_damp.sniper_state = SNIPER_OFF;
  sniper_view_restore();
  EXPECT_EQ(back_pixel(0, 0), ColourLookup16[7]);
  hero_damp.sniper_state = SNIPER_STEADY;
  SniperView = 0;
  sniper_view_restore();
  EXPECT_EQ(back_pixel(0, 0), ColourLookup16[7]);
}
