// The development lines over a level, as a developer sees them: in
// development mode (-dev) with the debug-key groups V and D, LEVEL3 shows
// the frame rate and frame count on the view's first line and, below it,
// the hero's arena, position, heading and the camera's pitch; both follow
// the hero as he walks. Without development mode the view shows neither.
#include <gtest/gtest.h>

#include <string>

#include "frame_colour.h"
#include "play_script.h"

namespace {

class DevelopmentLines : public SampleRun<::testing::TestWithParam<const char*>> {};

// The lines' green text pixels in the view's rows y0..y1 (left half, where
// the lines start at x 4), and the text's picture as a string to compare.
struct TextRows {
  int green = 0;
  std::string picture;
};
TextRows text_rows(const PngImage& img, int y0, int y1) {
  TextRows t;
  for (int y = 60 + y0; y <= 60 + y1; ++y)
    for (int x = 20; x < 20 + 300; ++x) {
      const std::array<u8, 3> c = rgb(img, x, y);
      const bool green = c[1] > 200 && c[0] < 150 && c[2] < 150;
      t.green += green;
      t.picture += green ? '#' : '.';
    }
  return t;
}

}  // namespace

TEST_P(DevelopmentLines, FollowTheHeroInDevelopmentModeOnly) {
  PlayScript s = start_level('4');
  s.hold(120, "UP", 20);
  write_script(data_, s.text());
  for (const bool development : {true, false}) {
    SCOPED_TRACE(development ? "development mode" : "play");
    std::vector<std::string> args = {"-keysTDV"};
    if (development) args.push_back("-dev");
    std::filesystem::remove_all(data_ / "shots");
    const RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, args,
                                    {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=10", "ZUL_FRAMES=151"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const PngImage before = png_read_file(shot(data_, 130).string()), after = png_read_file(shot(data_, 150).string());
    ASSERT_TRUE(before.ok && after.ok);
    const TextRows rate = text_rows(before, 4, 12), damp = text_rows(before, 16, 24);
    const TextRows rate_after = text_rows(after, 4, 12), damp_after = text_rows(after, 16, 24);
    if (development) {
      EXPECT_GT(rate.green, 100);
      EXPECT_GT(damp.green, 200);
      EXPECT_NE(rate.picture, rate_after.picture) << "the frame count goes on";
      EXPECT_NE(damp.picture, damp_after.picture) << "the position follows the hero";
    } else {
      EXPECT_EQ(rate.green + damp.green + rate_after.green + damp_after.green, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, DevelopmentLines, ::testing::Values("swgame", "d3dgame"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
