// The figures page after a level as a player who fired nothing meets it:
// LEVEL3 ended at once with the typed level-end word, the stream left to run
// out, the screens between levels passed with taps of Up. Every row reaches
// its value at once, so rows that start from one place ("Shots fired" and
// "Accuracy") must still part. On the page's last full frame each line of
// text (label and value of each row, the heads row) stands in its own band
// at the place the page lays it out, and nothing is drawn anywhere else.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "frame_colour.h"
#include "play_script.h"
#include "sample_run.h"

namespace {

class StatsPage : public SampleRun<::testing::TestWithParam<const char*>> {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// The view (600 x 360) stands at (20, 60) of the display.
constexpr int VIEW_X = 20, VIEW_Y = 60;

struct Band {
  int y0, y1;
};

// The runs of view rows in y 56..359 (below the page's title lines) that
// hold a drawn (not black) pixel between view columns x0 and x1; runs closer
// than three rows join.
std::vector<Band> bands(const PngImage& img, int x0, int x1) {
  std::vector<Band> out;
  for (int y = 56; y < 360; ++y) {
    bool drawn = false;
    for (int x = x0; x <= x1 && !drawn; ++x) {
      const std::array<u8, 3> c = rgb(img, VIEW_X + x, VIEW_Y + y);
      drawn = c[0] > 12 || c[1] > 12 || c[2] > 12;
    }
    if (!drawn) continue;
    if (!out.empty() && y - out.back().y1 <= 3) out.back().y1 = y;
    else out.push_back({y, y});
  }
  return out;
}

std::string show(const std::vector<Band>& b) {
  std::string s;
  for (const Band& band : b) s += std::to_string(band.y0) + ".." + std::to_string(band.y1) + " ";
  return s;
}

// A line of text the page writes at row y: its drawn band lies within
// y-12..y+4 and is at least 6 rows tall.
struct Line {
  const char* what;
  int y;
};

struct Column {
  const char* what;
  int x0, x1;
  std::vector<Line> lines;
};

}  // namespace

TEST_P(StatsPage, EveryRowOfTheFiguresStandsInItsOwnBandWhenNothingWasFired) {
  PlayScript s = start_level('4');
  s.type(PLAY_FROM + 4, "givekeys").type(PLAY_FROM + 44, "getmeout");
  for (int f = 1000; f < 1800; f += 40) s.tap(f, "UP");
  const PlayRun r = play(GetParam(), data_, s, 1800, {"ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=4"});
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  const std::vector<std::string> modes = runs_of(r.trace, "mode");
  ASSERT_GE(modes.size(), 4u);
  EXPECT_EQ((std::vector<std::string>(modes.begin(), modes.begin() + 4)),
            (std::vector<std::string>{"title", "traverse", "stream", "stats"}));
  long long first = -1, last = -1;
  for (const TraceFrame& f : r.trace)
    if (f.mode() == "stats" && f.integer("page") == 1) {
      if (first < 0) first = f.frame();
      last = f.frame();
    }
  ASSERT_GT(last - first, 100) << "the figures page shown";
  EXPECT_EQ(r.trace.back().mode(), "options") << "the save prompt after the screens";
  ASSERT_FALSE(r.level.empty());
  ASSERT_TRUE(r.level.back().has("shots"));
  EXPECT_EQ(r.level.back().integer("shots"), 0) << "the level ended without a shot";

  // Before the page fades out, every row revealed and at its end place
  // (frames are captured every fourth).
  const PngImage img = png_read_file(shot(data_, int(last - 20) / 4 * 4).string());
  ASSERT_TRUE(img.ok) << img.error;
  // Rows 0..4 end at (420, 75), (180, 125), (420, 125), (300, 175) and
  // (300, 255): the label centred on x at y, the value from x-60 at y+20;
  // the heads row's label and value centred on 300 at 300 and 318.
  const Column columns[] = {
      {"left: Accuracy", 100, 236, {{"label", 125}, {"value", 145}}},
      {"middle: Sniper accuracy, Enemies down, Heads",
       240,
       350,
       {{"label", 175}, {"value", 195}, {"label", 255}, {"value", 275}, {"label", 300}, {"value", 318}}},
      {"right: Shots fired, Sniper shots", 355, 480, {{"label", 75}, {"value", 95}, {"label", 125}, {"value", 145}}},
  };
  for (const Column& c : columns) {
    const std::vector<Band> found = bands(img, c.x0, c.x1);
    EXPECT_EQ(found.size(), c.lines.size()) << c.what << ": " << show(found);
    if (found.size() != c.lines.size()) continue;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_GE(found[i].y0, c.lines[i].y - 12) << c.what << " " << c.lines[i].what << " " << c.lines[i].y;
      EXPECT_LE(found[i].y1, c.lines[i].y + 4) << c.what << " " << c.lines[i].what << " " << c.lines[i].y;
      EXPECT_GE(found[i].y1 - found[i].y0, 5) << c.what << " " << c.lines[i].what << " " << c.lines[i].y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, StatsPage, ::testing::Values("swgame", "d3dgame"), program_name);
