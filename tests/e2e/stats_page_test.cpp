// The figures page after a level as a player who fired nothing meets it:
// LEVEL3 ended at once with the typed level-end word, the stream left to run
// out, the screens between levels passed with taps of Up. Every row reaches
// its value at once, so rows that start from one place ("Shots fired" and
// "Accuracy") must still part. On the page's last full frame each line of
// text (label and value of each row, the heads row) stands in its own band
// at the place the page lays it out, and nothing is drawn anywhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "frame_colour.h"
#include "play_script.h"
#include "sample_run.h"

namespace fs = std::filesystem;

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
  // the heads row's label and value beside the last, centred on 480.
  const Column columns[] = {
      {"left: Accuracy", 100, 236, {{"label", 125}, {"value", 145}}},
      {"middle: Sniper accuracy, Enemies down",
       240,
       350,
       {{"label", 175}, {"value", 195}, {"label", 255}, {"value", 275}}},
      {"right: Shots fired, Sniper shots, Heads",
       355,
       540,
       {{"label", 75}, {"value", 95}, {"label", 125}, {"value", 145}, {"label", 255}, {"value", 275}}},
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

// The figures page of the title menu's debug key D (figures drawn at
// random, five heads), each page ended with Esc: the heads turn in two
// lines below the figures, clear of the kills row, and both programs show
// them in one colour (the soldiers' yellow), whichever palette each reads
// them through.
TEST(StatsHeads, TheHeadsTurnBelowTheRowsInTheSameColourInBothPrograms) {
  PlayScript s;
  s.tap(5, "SPACE").tap(60, "D");
  for (int f : {100, 130, 160, 190, 300, 400, 430, 460, 490, 520, 550}) s.tap(f, "ESCAPE");
  constexpr int LOOK = 780;
  std::array<u8, 3> head_colour[2]{};
  int program = 0;
  for (const char* name : {"swgame", "d3dgame"}) {
    SCOPED_TRACE(name);
    const fs::path dir = e2e_dir(std::string("stats_heads_") + name);
    ASSERT_TRUE(make_sample_data(dir));
    const PlayRun r = play(name, dir / "data", s, LOOK + 1, {"ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=10"});
    ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
    ASSERT_EQ(trace_at(r.trace, LOOK).integer("page"), 1) << "the figures page";
    const PngImage img = png_read_file(shot(dir / "data", LOOK).string());
    ASSERT_TRUE(img.ok) << img.error;
    // The heads' colour: the commonest colour of the view's foot, where
    // nothing else is drawn.
    std::map<std::array<u8, 3>, int> counts;
    for (int y = 300; y < 360; ++y)
      for (int x = 0; x < 600; ++x) {
        const std::array<u8, 3> c = rgb(img, VIEW_X + x, VIEW_Y + y);
        if (c[0] > 12 || c[1] > 12 || c[2] > 12) ++counts[c];
      }
    ASSERT_FALSE(counts.empty()) << "no heads drawn";
    const auto commonest = std::max_element(counts.begin(), counts.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_GT(commonest->second, 300);
    head_colour[program++] = commonest->first;
    // Nothing of that colour from the kills row's label up.
    int above = 0;
    for (int y = 60; y < 270; ++y)
      for (int x = 0; x < 600; ++x) above += rgb(img, VIEW_X + x, VIEW_Y + y) == commonest->first;
    EXPECT_EQ(above, 0);
    // The soldiers' yellow: red and green well above blue.
    EXPECT_GT(commonest->first[0], commonest->first[2] + 40);
    EXPECT_GT(commonest->first[1], commonest->first[2] + 40);
    fs::remove_all(dir);
  }
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(head_colour[0][k], head_colour[1][k], 12) << "channel " << k;
}

namespace {

// The columns of the view's middle third (where the line "Press a key to
// go on" lies, centred) in which the text line whose baseline is at view
// row `baseline` has a light pixel (the small font's white, over the map's
// darker colours).
std::vector<bool> text_columns(const PngImage& img, int baseline) {
  std::vector<bool> lit(200, false);
  for (int y = VIEW_Y + baseline - 14; y <= VIEW_Y + baseline + 4; ++y)
    for (int x = 0; x < 200; ++x) {
      const std::array<u8, 3> c = rgb(img, VIEW_X + 200 + x, y);
      if (c[0] > 200 && c[1] > 200 && c[2] > 200) lit[size_t(x)] = true;
    }
  return lit;
}

}  // namespace

// The pages between levels from the title's debug key D, each line typed
// out and each page ended by Esc, No at the save question: the briefing,
// typed out whole, ends with the line that tells the player how to go on,
// as the debriefing does (the same words, two lines below the briefing).
TEST_P(StatsPage, TheBriefingSaysHowToGoOnAsTheDebriefingDoes) {
  PlayScript s;
  s.tap(5, "SPACE").tap(60, "D");
  for (int f = 100; f <= 360; f += 20) s.tap(f, "ESCAPE");
  s.tap(392, "DOWN").tap(398, "RETURN").tap(440, "ESCAPE");
  write_script(data_, s.text());
  const RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {"-keysT"},
                                  {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=2",
                                   "ZUL_FRAMES=470"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace trace = read_trace(data_ / "trace.txt");
  // The debriefing's last line as it stands typed out (its last frame lit,
  // as the page fades out); the briefing typed out whole.
  std::vector<bool> hint(200, false);
  long long briefing = -1;
  for (const TraceFrame& f : trace) {
    if (f.frame() % 2) continue;
    if (f.mode() == "stats" && f.integer("page") == 4) {
      const PngImage img = png_read_file(shot(data_, int(f.frame())).string());
      ASSERT_TRUE(img.ok) << img.error;
      const std::vector<bool> lit = text_columns(img, 300);
      if (std::count(lit.begin(), lit.end(), true) > 100) hint = lit;
    }
    if (f.mode() == "briefing" && f.integer("page") == 3 && f.frame() <= 460) briefing = f.frame();
  }
  EXPECT_GT(std::count(hint.begin(), hint.end(), true), 100) << "the debriefing's last line";
  ASSERT_GT(briefing, 440) << "the briefing typed out";
  const PngImage brief = png_read_file(shot(data_, int(briefing)).string());
  ASSERT_TRUE(brief.ok) << brief.error;
  const std::vector<bool> said = text_columns(brief, 64 + 2 * 18);
  EXPECT_EQ(said, hint) << "the same words in the same place across";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, StatsPage, ::testing::Values("swgame", "d3dgame"), program_name);
