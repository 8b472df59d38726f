// The air strike on a late level (level 5 of the sample data, the key 6 of
// the title menu with the debug keys T): from level 4 on the strike works
// once, and its plane dives into the target instead of bombing it. The hero
// takes the bomber (typed "givekeys", then "bomber"), raises the scope,
// chooses the strike and warps into the ship's pit (tools/mkdata/
// sample_scenes.h), whose walls stand 40 high, and fires at once, on the
// pit's west wall. The craft's fly-by shows it without its cockpit; the
// player pauses it halfway and takes a screenshot (the screenshot keys
// switched on by "shotkeys"). Back in the pit the plane leaves its path
// halfway to the wall and flies into it, and its blast kills the pit's
// aliens. A second bomber, fired, brings no strike.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "frame_colour.h"
#include "play_script.h"

namespace {

constexpr int WARP = 196, FIRE = 206, PAUSE = 225, RESUME = 255, SCREENSHOT = 265, FIRE_AGAIN = 440, FRAMES = 490;
constexpr int SHOT_EVERY = 5;

class LateStrike : public SampleRun<::testing::TestWithParam<const char*>> {
 protected:
  PlayRun play_strike() {
    PlayScript s = start_level('6');
    s.type(112, "shotkeys").type(130, "givekeys").type(148, "bomber").tap(162, "SPACE").tap(172, "6");
    s.type(WARP, "t7").hold(FIRE, "LCONTROL", 4).tap(PAUSE, "P").tap(RESUME, "P").tap(SCREENSHOT, "F");
    s.type(FIRE_AGAIN - 20, "bomber").hold(FIRE_AGAIN, "LCONTROL", 4);
    PlayRun r = play(GetParam(), data_, s, FRAMES, {"ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=" + std::to_string(SHOT_EVERY)});
    EXPECT_EQ(r.result.exit_code, 0) << r.result.err;
    return r;
  }
  PngImage frame(int n) {
    PngImage img = png_read_file(shot(data_, n).string());
    EXPECT_TRUE(img.ok) << n << ": " << img.error;
    return img;
  }
};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// Pixels of the view that are the craft's hull (dark brown) and its
// canopy's stripes (yellow).
struct CraftColours {
  int hull = 0, canopy = 0;
};

CraftColours craft_colours(const PngImage& img) {
  CraftColours c;
  for (int y = 0; y < img.height; y += 2)
    for (int x = 0; x < img.width; x += 2) {
      const auto [r, g, b] = rgb(img, x, y);
      if (r > 150 && g > 120 && b < 80) ++c.canopy;
      if (r > 40 && r < 90 && g > 15 && g < 45 && b < 25) ++c.hull;
    }
  return c;
}

bool same_pixels(const PngImage& a, const PngImage& b) { return a.ok && b.ok && a.pixels == b.pixels && a.palette == b.palette; }

}  // namespace

TEST_P(LateStrike, ThePlaneDivesIntoThePitOnceAndTheFlyByPausesWithThePlayer) {
  const PlayRun r = play_strike();
  const TraceFrame fired = trace_at(r.level, FIRE - 1);
  ASSERT_EQ(fired.text("arena"), "XBNPIT") << trace_near(r.level, FIRE);
  ASSERT_EQ(fired.integer("sniper"), 1);
  EXPECT_EQ(fired.text("ammo"), "0,0,0,0,1");
  for (const char* alien : {"XBN.0", "XM5_FLAP.0", "XG.0"}) EXPECT_TRUE(fired.has(alien)) << alien;

  // The fly-by: the strike is spent, the craft flies without its cockpit,
  // and while paused its picture stands (the pause box blinks every five
  // frames, so frames ten apart match).
  long long first = -1, last = -1;
  for (const TraceFrame& f : r.level)
    if (f.integer("strike") == 1) {
      if (first < 0) first = f.frame();
      last = f.frame();
    }
  ASSERT_GT(first, FIRE - 1) << trace_near(r.level, FIRE + 5);
  EXPECT_LT(first, FIRE + 10);
  EXPECT_GT(last, RESUME + 30) << "the pause holds the fly-by";
  EXPECT_EQ(trace_at(r.level, first).text("ammo"), "0,0,0,0,0");
  for (int n = (FIRE + 10) / SHOT_EVERY * SHOT_EVERY; n < last; n += 3 * SHOT_EVERY) {
    if (n >= PAUSE && n <= RESUME) continue;  // the pause box's yellow letters
    const CraftColours c = craft_colours(frame(n));
    EXPECT_GT(c.hull, 500) << "frame " << n << " shows the craft";
    EXPECT_EQ(c.canopy, 0) << "frame " << n << " shows the cockpit";
  }
  EXPECT_TRUE(same_pixels(frame(PAUSE + 10), frame(PAUSE + 20))) << "paused";
  EXPECT_FALSE(same_pixels(frame(PAUSE - 5), frame(PAUSE + 10))) << "the pause box";
  EXPECT_FALSE(same_pixels(frame(RESUME + 10), frame(RESUME + 20))) << "flying on";
  // swgame saves the screenshot; d3dgame takes none.
  EXPECT_EQ(std::filesystem::exists(data_ / "vuda_001.gif"), std::string(GetParam()) == "swgame");

  // The dive: the plane's blast at the west wall kills the ship, the
  // flapper and the soldier; the hero, 60 away, is not hurt.
  const TraceFrame after = trace_at(r.level, 380);
  for (const char* alien : {"XBN.0", "XM5_FLAP.0", "XG.0"}) EXPECT_FALSE(after.has(alien)) << alien << trace_near(r.level, 350);
  EXPECT_EQ(after.integer("aliens"), 0);
  EXPECT_EQ(after.integer("health"), 100);

  // Used up: the second bomber's fire key brings no strike.
  EXPECT_EQ(trace_at(r.level, FIRE_AGAIN - 1).text("ammo"), "0,0,0,0,1");
  for (const TraceFrame& f : frames_between(r.level, FIRE_AGAIN, FRAMES)) {
    ASSERT_EQ(f.integer("strike"), 0) << f.frame();
    ASSERT_EQ(f.text("ammo"), "0,0,0,0,1") << f.frame();
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, LateStrike, ::testing::Values("swgame", "d3dgame"), program_name);
