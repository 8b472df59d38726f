// Corners of the shell a player reaches from the title menu, in both
// programs: the debug key D's statistics screens with made-up figures
// (thousands of shots and a row of heads), the start-up benchmark of a
// processor taken for a 486 (-486), and the title backdrops taking their
// turns, the interlaced one among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "frame_colour.h"
#include "mkdata/picture_art.h"
#include "mkdata/sample_backdrops.h"
#include "play_script.h"

namespace {

class ShellPlay : public SampleRun<::testing::TestWithParam<const char*>> {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// Yellow pixels of view rows y0..y1: the heads of the statistics page,
// which turn below its rows of text.
int head_pixels(const std::filesystem::path& png, int y0, int y1) {
  const PngImage img = png_read_file(png.string());
  if (!img.ok) return -1;
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = 20; x < 620; ++x) {
      const std::array<u8, 3> c = rgb(img, x, 60 + y);
      n += c[0] > 100 && c[1] > 100 && c[2] + 40 < std::min(c[0], c[1]);
    }
  return n;
}

// Pixels of the display that differ between two frames.
int differing(const std::filesystem::path& a, const std::filesystem::path& b) {
  const PngImage ia = png_read_file(a.string()), ib = png_read_file(b.string());
  if (!ia.ok || !ib.ok) return -1;
  int n = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) n += rgb(ia, x, y) != rgb(ib, x, y);
  return n;
}

}  // namespace

// D in the title menu shows the screens between levels with made-up
// figures: the intermission, the debriefing and the figures page, passed
// with taps of Up; the figures count up and the heads row puts its heads
// on the page; then the save prompt.
TEST_P(ShellPlay, TheStatisticsKeyShowsMadeUpFiguresWithTheirHeads) {
  PlayScript s;
  s.tap(5, "SPACE").tap(60, "D");
  for (int f = 200; f <= 1000; f += 40) s.tap(f, "UP");
  const PlayRun r = play(GetParam(), data_, s, 1100, {"ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=4"});
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  std::vector<std::string> pages;
  long long first = -1, last = -1;
  for (const TraceFrame& f : r.trace) {
    if (f.mode() != "stats" || f.integer("page") == 0) continue;
    if (pages.empty() || pages.back() != f.text("page")) pages.push_back(f.text("page"));
    if (f.integer("page") != 1) continue;
    if (first < 0) first = f.frame();
    last = f.frame();
  }
  EXPECT_EQ(pages, (std::vector<std::string>{"2", "4", "1"})) << "intermission, debriefing, figures";
  EXPECT_EQ(r.trace.back().mode(), "options") << "the save prompt";
  ASSERT_GT(last - first, 300);
  const int before = head_pixels(shot(data_, int(first + 100) / 4 * 4), 290, 359);
  int heads = 0;  // before the page fades out
  for (int f = int(last - 60) / 4 * 4; f < last - 16; f += 4) heads = std::max(heads, head_pixels(shot(data_, f), 290, 359));
  EXPECT_LT(before, 100);
  EXPECT_GT(heads, 1000) << "the heads on the page";
}

// With -486 the benchmark measures the machine before the title menu: its
// text with the score and the time counting, for up to ten seconds of the
// clock, over its grid of striped triangles (which only swgame draws);
// this machine passes and the title menu follows.
TEST_P(ShellPlay, AProcessorTakenForA486IsMeasuredBeforeTheTitleMenu) {
  write_script(data_, "");
  const RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {"-486"},
                                  {"ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=100", "ZUL_TRACE=trace.txt", "ZUL_FRAMES=3000"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace trace = read_trace(data_ / "trace.txt");
  ASSERT_GE(trace.size(), 3000u);
  const int shown = 3000;
  // The score and the time (below the text) change while it runs ...
  EXPECT_GT(differing(shot(data_, 100), shot(data_, 900)), 0);
  // The grid below the text (view rows 210-356), striped in visible colours.
  const PngImage measuring = png_read_file(shot(data_, 900).string());
  ASSERT_TRUE(measuring.ok) << measuring.error;
  int striped = 0;
  for (int y = 275; y < 415; ++y)
    for (int x = 30; x < 610; ++x) striped += rgb(measuring, x, y) != std::array<u8, 3>{0, 0, 0};
  if (std::string(GetParam()) == "swgame") {
    EXPECT_GT(striped, 40000);
  } else {
    EXPECT_LT(striped, 2000) << "only the figures";
  }
  // ... and the title menu's backdrop at the end differs from it nearly everywhere.
  EXPECT_GT(differing(shot(data_, 900), shot(data_, shown)), 640 * 480 / 3);
}

// The title menu left waiting shows its backdrops in turn once the backdrop
// movie has ended: VUDA_001.GIF, VUDA_002.GIF, then the interlaced
// VUDA_003.GIF, whose rows stand in their places; VUDA_004.GIF is smaller
// than the view, so the turns start again with the default backdrop.
TEST_P(ShellPlay, TheWaitingTitleMenuShowsTheInterlacedBackdropRowsInPlace) {
  PlayScript s;
  s.tap(5, "SPACE");
  const PlayRun r = play(GetParam(), data_, s, 600, {"ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=4"});
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  const std::vector<u8> scene = mkdata::interlaced_backdrop_scene();
  const mkdata::Palette palette = mkdata::theme_palette(0);
  // The share of the scene's right part (the menu's items stand over its
  // left side) a frame shows in its colours (within what the 16-bit display
  // takes from them), in per cent.
  auto scene_shown = [&](int frame) {
    const PngImage img = png_read_file(shot(data_, frame).string());
    if (!img.ok) return -1;
    int same = 0;
    for (int y = 0; y < 360; y += 2)
      for (int x = 200; x < 600; x += 2) {
        const u8 p = scene[size_t(y) * 600 + size_t(x)];
        const std::array<u8, 3> c = rgb(img, 20 + x, 60 + y);
        bool near = true;
        for (int k = 0; k < 3; ++k) near = near && std::abs(int(c[k]) - int(palette[3 * size_t(p) + k])) <= 8;
        same += near;
      }
    return same * 100 / (200 * 180);
  };
  int first = -1, last = -1;
  for (int f = 100; f < 600; f += 4)
    if (scene_shown(f) >= 97) {
      if (first < 0) first = f;
      last = f;
    }
  ASSERT_GT(first, 0) << "the interlaced backdrop shown whole";
  EXPECT_GE(last - first, 40) << "for a while";
  // Before it the two others, after it the default backdrop again.
  EXPECT_GT(differing(shot(data_, 100), shot(data_, first - 100)), 640 * 480 / 4);
  EXPECT_EQ(differing(shot(data_, 100), shot(data_, last + 40)), 0) << "the default backdrop again";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ShellPlay, ::testing::Values("swgame", "d3dgame"), program_name);
