// A level event and the scripted air strike as a player meets them: level 5
// of the sample data (title key 6 with the debug keys T), where walking into
// the middle of the courtyard starts the turret's scene, then the air strike
// flies, the hero is shown where the marker stands, and play goes on.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame_colour.h"
#include "golden_frames.h"
#include "sample_run.h"
#include "trace_read.h"

namespace fs = std::filesystem;

namespace {

// Space skips the start-up sequence, 6 starts level 5, the hero walks
// forward for a while.
constexpr const char* WALK_INTO_THE_SCENE =
    "5 key SPACE down\n6 key SPACE up\n"
    "60 key 6 down\n62 key 6 up\n"
    "150 key UP down\n300 key UP up\n";
constexpr int SHOT_EVERY = 5;

// The last captured frame at or before `frame` whose trace line passes.
template <class Pass>
long long shot_frame(const Trace& trace, Pass pass) {
  long long found = -1;
  for (const TraceFrame& f : trace)
    if (f.frame() % SHOT_EVERY == 0 && pass(f)) found = f.frame();
  return found;
}

using EventPlay = SampleRun<::testing::TestWithParam<const char*>>;

}  // namespace

TEST_P(EventPlay, TheTurretSceneShowsTheHudThenTheAirStrikeFliesAndPlayGoesOn) {
  write_script(data_, WALK_INTO_THE_SCENE);
  RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {"-keysT"},
                            {"ZUL_INPUT=input.txt", "ZUL_FRAMES=700", "ZUL_TRACE=trace.txt", "ZUL_SHOTS=shots",
                             "ZUL_SHOT_EVERY=" + std::to_string(SHOT_EVERY)},
                            300);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace level = trace_of_mode(read_trace(data_ / "trace.txt"), "traverse");
  ASSERT_FALSE(level.empty());
  EXPECT_EQ(level.front().integer("level"), 5);

  // The scene, the strike inside it, the hero shown after it, then play.
  const auto scene = std::find_if(level.begin(), level.end(), [](const TraceFrame& f) { return f.integer("event") == 61; });
  ASSERT_NE(scene, level.end()) << "the hero walks into the scene's box";
  const auto strike = std::find_if(scene, level.end(), [](const TraceFrame& f) { return f.integer("strike") == 1; });
  ASSERT_NE(strike, level.end());
  const auto shown = std::find_if(strike, level.end(), [](const TraceFrame& f) { return f.integer("event") == 71; });
  ASSERT_NE(shown, level.end());
  const auto back = std::find_if(shown, level.end(), [](const TraceFrame& f) { return f.integer("event") == 0; });
  ASSERT_NE(back, level.end()) << "play goes on";
  for (auto f = scene; f != strike; ++f) EXPECT_EQ(f->integer("event"), 61);
  const long long strike_frames = std::count_if(strike, shown, [](const TraceFrame& f) { return f.integer("strike") == 1; });
  EXPECT_GE(strike_frames, 80) << "the craft's three-second fly-by";
  // The scene lasts its two seconds before the strike and after it.
  EXPECT_NEAR(double(strike->frame() - scene->frame()), 60.0, 6.0);
  EXPECT_NEAR(double(back->frame() - shown->frame()), 60.0, 6.0);
  // After the strike the hero stands where the marker stood.
  EXPECT_NEAR(shown->num("x"), 28.0, 0.01);
  EXPECT_NEAR(shown->num("y"), 20.0, 0.01);

  // The HUD's panel in the scenes, before the strike and after it, is the
  // panel of play.
  const long long play_shot = shot_frame(level, [&](const TraceFrame& f) { return f.frame() < scene->frame() - 5; });
  const long long scene_shots[2] = {
      shot_frame(level, [&](const TraceFrame& f) { return f.frame() > scene->frame() + 5 && f.frame() < strike->frame() - 5; }),
      shot_frame(level, [&](const TraceFrame& f) { return f.frame() > shown->frame() + 5 && f.frame() < back->frame() - 5; })};
  ASSERT_GE(play_shot, 0);
  const PngImage play_img = png_read_file(shot(data_, int(play_shot)).string());
  ASSERT_TRUE(play_img.ok);
  for (const long long scene_shot : scene_shots) {
    ASSERT_GE(scene_shot, 0);
    const PngImage scene_img = png_read_file(shot(data_, int(scene_shot)).string());
    ASSERT_TRUE(scene_img.ok);
    // The panel's corner: the lower right of the view (20 + 600, 60 + 360).
    int same = 0, total = 0;
    for (int y = 60 + 360 - 40; y < 60 + 360 - 10; ++y)
      for (int x = 20 + 600 - 70; x < 20 + 600 - 16; ++x, ++total) same += rgb(play_img, x, y) == rgb(scene_img, x, y);
    EXPECT_GT(same, total * 8 / 10) << "frame " << scene_shot;
  }

  // The strike's view shows the sky behind the craft.
  const long long sky_shot = shot_frame(level, [](const TraceFrame& f) { return f.integer("strike") == 1; });
  ASSERT_GE(sky_shot, 0);
  const PngImage sky = png_read_file(shot(data_, int(sky_shot)).string());
  ASSERT_TRUE(sky.ok);
  int lit = 0;
  for (int y = 60; y < 420; ++y)
    for (int x = 20; x < 620; ++x) lit += rgb(sky, x, y) != std::array<u8, 3>{0, 0, 0};
  EXPECT_GT(lit, 600 * 360 * 9 / 10);
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, EventPlay, ::testing::Values("swgame", "d3dgame"));
