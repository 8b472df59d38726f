// The screens a player opens over a level with the function keys, in both
// programs: help (F1), the brightness step (F11), the pause (P) and the
// options menu (F12) with its display screen and its performance test and
// diagnostics page. LEVEL3 of the sample data, started from the title menu
// with the debug keys T.
#include <gtest/gtest.h>

#include <string>

#include "frame_colour.h"
#include "play_script.h"
#include "sample_run.h"

namespace {

class ScreensOverPlay : public SampleRun<::testing::TestWithParam<const char*>> {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// The summed brightness of the view's pixels in a captured frame.
long long view_light(const std::filesystem::path& png) {
  const PngImage img = png_read_file(png.string());
  return img.ok ? view_light(img) : -1;
}

}  // namespace

TEST_P(ScreensOverPlay, HelpBrightnessPauseAndTheOptionsScreensOpenOverALevelAndPlayGoesOn) {
  PlayScript s = start_level('4');
  s.tap(120, "F1").tap(130, "RETURN");          // help, closed by a key
  s.tap(150, "F11");                            // one step brighter
  s.tap(170, "P").tap(180, "P");                // pause and go on
  s.tap(200, "F12").tap(210, "UP");             // the options menu, "Display"
  s.tap(215, "RETURN").tap(225, "UP").tap(230, "RETURN");  // fast to exact perspective
  s.tap(235, "UP").tap(240, "RIGHT");                       // brighter still
  s.tap(250, "ESCAPE").tap(260, "UP").tap(265, "UP");       // back, "Performance"
  s.tap(270, "RETURN").tap(300, "P").tap(310, "P");          // the test, paused and going on
  s.tap(320, "0").tap(340, "RETURN").tap(360, "RETURN");     // restarted, diagnostics, back
  s.tap(370, "ESCAPE");                                      // the options menu closes
  s.hold(380, "UP", 20);
  const PlayRun r = play(GetParam(), data_, s, 420, {"ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=5"});
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;

  struct Expect {
    int frame;
    int menu;  // 0: none, play
  };
  // The menu of each screen: 10 help, 11 the options menu, 7 display, 6 the
  // performance test and its diagnostics page.
  for (const Expect& e : {Expect{115, 0}, Expect{125, 10}, Expect{140, 0}, Expect{212, 11}, Expect{220, 7},
                          Expect{255, 11}, Expect{280, 6}, Expect{350, 6}, Expect{365, 11}, Expect{376, 0}}) {
    const TraceFrame f = trace_at(r.trace, e.frame);
    ASSERT_FALSE(f.values.empty()) << e.frame;
    EXPECT_EQ(f.integer("menu"), e.menu) << e.frame << " " << f.mode();
    if (e.menu == 0) {
      EXPECT_EQ(f.mode(), "traverse") << e.frame;
    }
  }
  // The performance test draws its grid of textured triangles below the
  // bars (view rows 210-356), in both programs: pixels there differ from
  // the cleared view (its top right corner; brightened by the steps above).
  for (int frame : {280, 295}) {
    const PngImage img = png_read_file(shot(data_, frame).string());
    ASSERT_TRUE(img.ok) << img.error;
    const std::array<u8, 3> cleared = rgb(img, 615, 65);
    int textured = 0;
    for (int y = 275; y < 400; ++y)
      for (int x = 30; x < 610; ++x) textured += rgb(img, x, y) != cleared;
    EXPECT_GT(textured, 20000) << frame;
  }
  // F11 makes the level brighter, and so does the display screen's step
  // (the view after the options menu closed, the hero where he stood).
  EXPECT_GT(view_light(shot(data_, 160)), view_light(shot(data_, 145)) * 11 / 10);
  EXPECT_GT(view_light(shot(data_, 375)), view_light(shot(data_, 160)) * 11 / 10);
  // The settings of the display screen are kept; play goes on after it all.
  const std::string cfg = read_text(data_ / "ZUL.CFG");
  EXPECT_NE(cfg.find("Brightness = 2"), std::string::npos) << cfg;
  EXPECT_NE(cfg.find("ForcePCorrect = TRUE"), std::string::npos) << cfg;
  const TraceFrame walked = trace_at(r.trace, 400), stood = trace_at(r.trace, 380);
  EXPECT_GT(walked.num("x"), stood.num("x") + 1.0) << trace_near(r.trace, 390);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ScreensOverPlay, ::testing::Values("swgame", "d3dgame"), program_name);
