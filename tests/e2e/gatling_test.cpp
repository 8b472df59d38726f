// The gatling's rounds power the hero's gun, as a player sees it in
// LEVEL4's courtyard: given the gatling by its code word, the hero holds the
// trigger at the soldier whose patrol starts before him (at (12, 24), health
// 30). The trace's shots and hits count the gun's damage.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame_colour.h"
#include "play_script.h"
#include "shell/input/typed_codes.h"

namespace {

using GatlingPlay = FramedPlay;

// The gatling's rounds as the inventory row counts them; -1 when it is not
// carried.
long long gatling_rounds(const TraceFrame& f) {
  if (f.text("items") != "6") return -1;
  return f.integer("item_counts");
}

// The gatling's icon in the inventory row's first slot (its home at (32,
// 328) of the view, which lies at (20, 60)): its green pixels.
int icon_pixels(const PngImage& img) {
  int n = 0;
  for (int y = 388; y < 412; ++y)
    for (int x = 52; x < 76; ++x) {
      const auto [r, g, b] = rgb(img, x, y);
      n += g > r + 40 && g > b + 40;
    }
  return n;
}

}  // namespace

// Each frame of fire while rounds are left spends one and does six times
// the damage: the soldier falls in five frames, and a kill pushes its
// victim. The last round spent, the gatling leaves the inventory row and
// the gun does its plain damage.
TEST_P(GatlingPlay, TheGatlingsRoundsPowerTheGunUntilTheyAreSpent) {
  constexpr int kFire = PLAY_FROM + 30;
  PlayScript s = start_level('5');
  s.type(PLAY_FROM, typed_code_word(CODES_B, 4)).hold(kFire, "LCONTROL", 260);
  const PlayRun r = run(s, 400);
  const Trace& level = r.level;

  const auto fired = std::find_if(level.begin(), level.end(), [](const TraceFrame& f) { return f.integer("shots") > 0; });
  ASSERT_NE(fired, level.end()) << trace_near(level, kFire, 5);
  ASSERT_NE(fired, level.begin());
  EXPECT_EQ(gatling_rounds(*(fired - 1)), 200) << "given before the trigger";
  const auto spent = std::find_if(fired, level.end(), [](const TraceFrame& f) { return gatling_rounds(f) < 0; });
  ASSERT_NE(spent, level.end()) << "the rounds run out";

  // Powered: a round and six damage a frame, all 200 rounds.
  for (auto f = fired; f != spent + 1; ++f) {
    const TraceFrame& was = *(f - 1);
    EXPECT_EQ(f->integer("shots") - was.integer("shots"), 6) << trace_near(level, f->frame(), 1);
    if (f != spent) {
      EXPECT_EQ(gatling_rounds(was) - gatling_rounds(*f), 1) << f->frame();
    }
  }
  EXPECT_EQ(spent - fired + 1, 200);
  EXPECT_EQ(spent->integer("shots"), 1200);
  // The soldier: 30 health, six less a frame, gone after five.
  for (int k = 0; k < 4; ++k) {
    const auto soldier = alien_in(*(fired + k), "XG.0");
    ASSERT_TRUE(soldier) << trace_near(level, (fired + k)->frame(), 1);
    EXPECT_EQ(soldier->health, 24 - 6 * k) << (fired + k)->frame();
  }
  EXPECT_FALSE((fired + 4)->has("XG.0")) << trace_near(level, (fired + 4)->frame(), 1);
  // The one standing at (30, 20) with 1 health, killed while the rounds
  // last, is pushed on along the aim by the kill (the plain gun's kill
  // leaves it where it fell).
  const auto killed = std::find_if(fired, spent, [](const TraceFrame& f) {
    const auto a = alien_in(f, "XG.2");
    return a && a->health <= 0;
  });
  ASSERT_NE(killed, spent) << trace_near(level, fired->frame() + 10);
  const auto pushed = alien_in(*(killed + 10), "XG.2");
  ASSERT_TRUE(pushed) << trace_near(level, killed->frame() + 10, 1);
  EXPECT_GT(pushed->x, 32.0) << trace_near(level, killed->frame() + 10, 10);
  EXPECT_NEAR(pushed->y, 20.0, 0.01);
  // Then the plain gun, one damage a frame.
  ASSERT_GT(level.end() - spent, 20);
  for (auto f = spent + 1; f != spent + 21; ++f)
    EXPECT_EQ(f->integer("shots") - (f - 1)->integer("shots"), 1) << f->frame();

  // The gatling's icon shows in the row with its rounds, and is gone once
  // they are spent.
  EXPECT_GT(icon_pixels(frame((fired - 1)->frame())), 300);
  EXPECT_GT(icon_pixels(frame((spent - 1)->frame())), 300);
  EXPECT_EQ(icon_pixels(frame(spent->frame() + 5)), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, GatlingPlay, ::testing::Values("swgame", "d3dgame"));
