// LEVEL8's strike craft (the key 9 of the title menu with the debug keys T,
// tools/mkdata/sample_play.cpp) at the end of a ride: walking east the hero
// mounts it and it flies its five-second round over the courtyard with
// him, unseen in it. Its script sets him down by the west pillars, where he
// is seen again and stands; or a warp takes him away in mid-flight: the
// craft is gone (he was let off it first, so its loss does not hurt him),
// and he stands where the warp put him, seen, without the craft's speed.
#include <gtest/gtest.h>

#include <string>

#include "frame_colour.h"
#include "play_script.h"

namespace {

constexpr int SHOT_EVERY = 10;

class StrikeCraft : public SampleRun<::testing::TestWithParam<const char*>> {
 protected:
  PlayRun fly(PlayScript s, int frames) {
    s.hold(130, "UP", 45);  // over the items onto the craft
    PlayRun r = play(GetParam(), data_, s, frames, {"ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=" + std::to_string(SHOT_EVERY)});
    EXPECT_EQ(r.result.exit_code, 0) << r.result.err;
    return r;
  }
  // The hero's green uniform in the middle of the view, where he stands.
  int hero_pixels(int n) {
    const PngImage img = png_read_file(shot(data_, n).string());
    EXPECT_TRUE(img.ok) << n << ": " << img.error;
    int count = 0;
    for (int y = 200; y < 400 && img.ok; ++y)
      for (int x = 270; x < 370; ++x) {
        const auto [r, g, b] = rgb(img, x, y);
        count += g > 110 && r < 120 && b < 90;
      }
    return count;
  }
};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

constexpr int FLYING = 220;

}  // namespace

TEST_P(StrikeCraft, TheFlightEndsWithTheHeroSetDownAndSeenAgain) {
  const PlayRun r = fly(start_level('9'), 400);
  const TraceFrame flying = trace_at(r.level, FLYING);
  ASSERT_EQ(flying.text("ride"), "X_STRIKE") << trace_near(r.level, FLYING);
  EXPECT_GT(flying.num("z"), 5.0);
  EXPECT_LT(hero_pixels(FLYING), 50) << "the pilot is not drawn";

  long long landed = -1;
  for (const TraceFrame& f : frames_between(r.level, FLYING, 400))
    if (landed < 0 && f.text("ride") != "X_STRIKE") landed = f.frame();
  ASSERT_GT(landed, FLYING) << trace_near(r.level, 330);
  const TraceFrame down = trace_at(r.level, landed + 30);
  EXPECT_EQ(down.num("z"), 0.0);
  EXPECT_EQ(down.integer("air"), 0);
  EXPECT_NEAR(down.num("x"), 26.5, 2.0) << "by the west pillars";
  EXPECT_NEAR(down.num("y"), 30.1, 2.0);
  EXPECT_EQ(down.integer("health"), 100);
  EXPECT_GT(hero_pixels(int((landed + 30) / SHOT_EVERY * SHOT_EVERY)), 500) << "seen again";
  // Standing still: he moves no more once down.
  EXPECT_EQ(r.level.back().text("x"), down.text("x"));
}

TEST_P(StrikeCraft, AWarpInFlightLeavesTheCraftGoneAndTheHeroStandingWhereItPutHim) {
  PlayScript s = start_level('9');
  s.type(FLYING, "t5").type(FLYING + 30, "t1");
  const PlayRun r = fly(s, 300);
  ASSERT_EQ(trace_at(r.level, FLYING - 1).text("ride"), "X_STRIKE") << trace_near(r.level, FLYING);

  // Warp 5 sets him down at (130, 58) in the hall, and there he stays.
  for (const TraceFrame& f : frames_between(r.level, FLYING + 5, FLYING + 28)) {
    ASSERT_EQ(f.text("arena"), "HALL1") << f.frame();
    ASSERT_EQ(f.text("ride"), "-");
    ASSERT_EQ(f.num("x"), 130.0) << "no speed of the craft's left, at " << f.frame();
    ASSERT_EQ(f.num("y"), 58.0) << f.frame();
  }
  EXPECT_EQ(trace_at(r.level, FLYING + 10).integer("health"), 100) << "let off the craft, not thrown";
  EXPECT_NE(trace_at(r.level, FLYING + 10).integer("state"), 901) << "not knocked down";

  // Back in the courtyard by warp 1: the craft is no more, and he is seen.
  const TraceFrame back = r.level.back();
  EXPECT_EQ(back.text("arena"), "ROOM1");
  EXPECT_FALSE(back.has("X_STRIKE.0"));
  EXPECT_GT(hero_pixels(290), 500) << "seen";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, StrikeCraft, ::testing::Values("swgame", "d3dgame"), program_name);
