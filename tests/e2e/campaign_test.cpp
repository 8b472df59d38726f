// The sample campaign won by playing, in both programs: a player's key
// presses (tests/e2e/scripts/campaign.txt) take the game from New game
// through the five levels, each with its free fall, traverse level and
// stream, the screens and saves between them, into the last level, whose
// finale (a turret that must be destroyed) raises the level event that
// wins the game; the finish animation, the closing movie and the title
// follow. No typed code, no immortality: the hero lives through it all.
// A shorter run starts the last level from the title menu and looks at the
// finish's pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "frame_colour.h"
#include "golden_frames.h"
#include "play_script.h"
#include "sample_run.h"
#include "trace_read.h"

namespace fs = std::filesystem;

namespace {

std::string script(const char* name) {
  return read_text(fs::path(ZUL_SOURCE_DIR) / "tests" / "e2e" / "scripts" / name);
}

// A stretch of frames in one part of the game: "title", "between" (the
// screens between levels), "save" (the save prompt), "fall", "traverse N",
// "stream", "finish", "movie".
struct Stage {
  std::string name;
  long long first, last;
};

std::string stage_name(const TraceFrame& f) {
  const std::string& m = f.mode();
  if (m == "stats" || m == "briefing") return "between";
  if (m == "options") return f.text("menu") == "8" ? "save" : "options " + f.text("menu");
  if (m == "traverse") return "traverse " + f.text("level");
  return m;
}

std::vector<Stage> stages_of(const Trace& trace) {
  std::vector<Stage> out;
  for (const TraceFrame& f : trace) {
    std::string name = stage_name(f);
    // The passage into the last level (mode 7) shows no picture of its own.
    if (name == "7") continue;
    // The frame that leaves the closing movie for the title still counts
    // as the finish.
    if (name == "finish" && !out.empty() && out.back().name == "movie") continue;
    if (!out.empty() && out.back().name == name) out.back().last = f.frame();
    else out.push_back({name, f.frame(), f.frame()});
  }
  return out;
}

std::vector<std::string> names_of(const std::vector<Stage>& stages) {
  std::vector<std::string> names;
  for (const Stage& s : stages) names.push_back(s.name);
  return names;
}

Trace frames_of(const Trace& trace, const Stage& s) {
  Trace out;
  for (const TraceFrame& f : trace)
    if (f.frame() >= s.first && f.frame() <= s.last) out.push_back(f);
  return out;
}

// The turret's health in a traverse frame of the last level ("-1" when it
// is not among the living aliens of the hero's arena).
long long turret_health(const TraceFrame& f) {
  if (!f.has("XGUNTAM.0")) return -1;
  const std::string& v = f.text("XGUNTAM.0");
  size_t at = 0;
  for (int comma = 0; comma < 4 && at != std::string::npos; ++comma) at = v.find(',', at + 1);
  return at == std::string::npos ? -1 : std::strtoll(v.c_str() + at + 1, nullptr, 10);
}

// The last level from the hero's first step to the finish: he is shown the
// turret when he comes into the hall's arm, his gun takes its health from
// 150 to nothing, and the scene shows it destroyed until the finish.
void expect_finale(const Trace& level) {
  ASSERT_FALSE(level.empty());
  auto shown = std::find_if(level.begin(), level.end(),
                            [](const TraceFrame& f) { return f.text("arena") == "HALL1" && f.integer("event") == 61; });
  ASSERT_NE(shown, level.end()) << "the turret's scene as the hero comes into the arm";
  EXPECT_GT(shown->num("y"), 36.0);
  EXPECT_EQ(turret_health(*shown), 150);
  auto fight = std::find_if(shown, level.end(), [](const TraceFrame& f) { return f.integer("event") == 0; });
  ASSERT_NE(fight, level.end()) << "play goes on after the scene";
  auto destroyed = std::find_if(fight, level.end(), [](const TraceFrame& f) { return turret_health(f) == 0; });
  ASSERT_NE(destroyed, level.end()) << "the gun destroys the turret";
  EXPECT_GE(destroyed->integer("hits") - fight->integer("hits"), 150);
  for (auto f = destroyed; f != level.end(); ++f) EXPECT_EQ(f->integer("event"), 61) << "frame " << f->frame();
  // The finish follows the scene of the destroyed turret within three seconds.
  EXPECT_NEAR(double(level.back().frame() - destroyed->frame()), 75.0, 15.0);
  EXPECT_GT(level.back().integer("health"), 0);
}

// Frames are captured every kShotEvery: often enough that every screen a
// key answers is caught at least once before its answer.
constexpr int kShotEvery = 10;

// The frames at which the script presses a key.
std::vector<long long> presses_of(const std::string& script) {
  std::vector<long long> out;
  std::istringstream in(script);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    long long frame = 0;
    std::string kind, name, direction;
    if (words >> frame >> kind >> name >> direction && kind == "key" && direction == "down") out.push_back(frame);
  }
  return out;
}

// A screen the player answers with keys: its stage, its first frame and
// the frame of its last answer. A screen is a stretch of the title, the
// pages between levels or the save prompt in one mode, menu and page; the
// save prompt asks, then takes the name, one key answering each.
struct Answered {
  std::string stage;
  long long first, answer;
  bool naming;  // the save prompt's name entry
};

std::vector<Answered> answered_screens(const Trace& trace, const std::vector<long long>& presses) {
  std::vector<Answered> out;
  auto same_screen = [](const TraceFrame& a, const TraceFrame& b) {
    return a.mode() == b.mode() && a.text("menu") == b.text("menu") && a.text("page") == b.text("page");
  };
  for (long long k : presses) {
    // The key pressed at frame k answers the screen shown at k - 1.
    const auto shown = std::lower_bound(trace.begin(), trace.end(), k - 1,
                                        [](const TraceFrame& f, long long frame) { return f.frame() < frame; });
    if (shown == trace.end() || shown->frame() != k - 1) continue;
    const size_t at = size_t(shown - trace.begin());
    const std::string stage = stage_name(trace[at]);
    if (stage != "title" && stage != "between" && stage != "save") continue;
    size_t first = at;
    while (first > 0 && same_screen(trace[first - 1], trace[at])) --first;
    long long start = trace[first].frame();
    bool naming = false;
    if (stage == "save" && !out.empty() && out.back().stage == "save" && out.back().first >= start) {
      // The same prompt: its question answered, the name entry follows.
      naming = true;
      start = out.back().naming ? out.back().first : out.back().answer + 1;
    }
    if (!out.empty() && out.back().stage == stage && out.back().first == start) out.back().answer = k;
    else out.push_back({stage, start, k, naming});
  }
  return out;
}

// Lit pixels of screen rows y0..y1 across the view (at (20, 60), 600 wide).
int lit_rows(const PngImage& img, int y0, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = 20; x < 620; ++x) n += rgb(img, x, y) != std::array<u8, 3>{0, 0, 0};
  return n;
}

// Each screen the player answers, as it stood before the answer: lit, and
// on the save prompt its texts there: the question (view row 139) with its
// two answers (rows 175 and 211), then the title (row 31) over the name
// (row 200).
void expect_answered_screens_shown(const fs::path& data, const Trace& trace, const std::vector<long long>& presses) {
  const std::vector<Answered> screens = answered_screens(trace, presses);
  int questions = 0, names = 0;
  for (const Answered& s : screens) {
    // The last captured frame after the screen's first and before its answer.
    const long long shown = (s.answer - 1) / kShotEvery * kShotEvery;
    ASSERT_GT(shown, s.first) << s.stage << " from " << s.first << ": no frame captured before " << s.answer;
    const PngImage img = png_read_file(shot(data, int(shown)).string());
    ASSERT_TRUE(img.ok) << img.error;
    EXPECT_GT(lit_rows(img, 60, 419), 1000) << s.stage << " at " << shown;
    if (s.stage != "save") continue;
    if (!s.naming) {
      ++questions;
      EXPECT_GT(lit_rows(img, 60 + 139 - 20, 60 + 139 + 6), 500) << "the question at " << shown;
      EXPECT_GT(lit_rows(img, 60 + 175 - 20, 60 + 211 + 4), 300) << "its answers at " << shown;
    } else {
      ++names;
      EXPECT_GT(lit_rows(img, 60 + 31 - 20, 60 + 31 + 6), 500) << "the name's title at " << shown;
      EXPECT_GT(lit_rows(img, 60 + 200 - 20, 60 + 200 + 2), 50) << "the name at " << shown;
    }
  }
  // The save prompt of every level change, each asked and named.
  EXPECT_EQ(questions, 5);
  EXPECT_EQ(names, 5);
}

using Campaign = SampleRun<::testing::TestWithParam<const char*>>;

}  // namespace

TEST_P(Campaign, APlayerWinsTheGameFromNewGameToTheTitleAfterTheClosingMovie) {
  const std::string keys = script("campaign.txt");
  write_script(data_, keys);
  RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {},
                            {"ZUL_INPUT=input.txt", "ZUL_FRAMES=16620", "ZUL_TRACE=trace.txt", "ZUL_SHOTS=shots",
                             "ZUL_SHOT_EVERY=" + std::to_string(kShotEvery)},
                            500);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace trace = read_trace(data_ / "trace.txt");
  const std::vector<Stage> stages = stages_of(trace);

  // Modes and levels in order: each level's free fall (but the last
  // level's), traverse level and stream, the screens between levels with
  // their save prompt, the save before the last level, and its end.
  std::vector<std::string> expected = {"title", "between"};
  for (int level = 0; level <= 4; ++level) {
    for (const char* s : {"fall", "traverse", "stream"})
      expected.push_back(std::string(s) + (std::string(s) == "traverse" ? " " + std::to_string(level) : ""));
    if (level < 4)
      for (const char* s : {"between", "save", "between"}) expected.push_back(s);
  }
  for (const char* s : {"save", "traverse 5", "finish", "movie", "title"}) expected.push_back(s);
  ASSERT_EQ(names_of(stages), expected);

  // The hero lives through every part, and steers in each free fall and
  // stream: his steering velocity or his turn leaves rest.
  for (const Stage& s : stages) {
    if (s.name != "fall" && s.name != "stream" && s.name.rfind("traverse", 0) != 0) continue;
    const Trace part = frames_of(trace, s);
    for (const TraceFrame& f : part) {
      if (f.has("health")) {
        ASSERT_GT(f.integer("health"), 0) << s.name << " frame " << f.frame();
      }
    }
    if (s.name == "fall") {
      EXPECT_TRUE(std::any_of(part.begin(), part.end(), [](const TraceFrame& f) { return f.num("vx") != 0.0; }))
          << "frame " << s.first;
    }
    if (s.name == "stream") {
      EXPECT_TRUE(std::any_of(part.begin(), part.end(), [](const TraceFrame& f) {
        return f.has("heading") && (f.num("heading") != 90.0 || f.num("pitch") != 0.0);
      })) << "frame " << s.first;
    }
  }
  // The last stream runs to its end at the planet; the game has saved
  // between every two levels, and before the last.
  const auto last_stream = std::find_if(stages.rbegin(), stages.rend(), [](const Stage& s) { return s.name == "stream"; });
  long long furthest = 0;
  for (const TraceFrame& f : frames_of(trace, *last_stream)) furthest = std::max(furthest, f.integer("segment"));
  EXPECT_GE(furthest, 180);
  for (int n = 2; n <= 6; ++n) EXPECT_TRUE(fs::exists(data_ / "SAVES" / (std::to_string(n) + ".SAV"))) << n;

  const auto at = [&](const std::string& name) {
    return *std::find_if(stages.begin(), stages.end(), [&](const Stage& s) { return s.name == name; });
  };
  expect_finale(frames_of(trace, at("traverse 5")));
  // The player saw every screen he answered: the title, the pages between
  // levels and the save prompt.
  expect_answered_screens_shown(data_, trace, presses_of(keys));
  // The finish plays its animation (not the typed code's skip straight to
  // the movie), then the closing movie, then the title.
  EXPECT_GE(at("finish").last - at("finish").first, 300);
  EXPECT_GE(at("movie").last - at("movie").first, 40);
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Campaign, ::testing::Values("swgame", "d3dgame"));

namespace {

using Finale = SampleRun<::testing::TestWithParam<const char*>>;

// Lit pixels of the row span [x0, x1) of row y.
int lit(const PngImage& img, int x0, int x1, int y) {
  int n = 0;
  for (int x = x0; x < x1; ++x) n += rgb(img, x, y) != std::array<u8, 3>{0, 0, 0};
  return n;
}

// The progress bar's pixels on its middle row, drawn over the last picture
// of the level in palette entry 3: the palette's dark yellow (128, 128, 0).
int bar_pixels(const PngImage& img) {
  int n = 0;
  for (int x = 121; x < 519; ++x) {
    const auto [r, g, b] = rgb(img, x, 405);
    n += r > 110 && r < 150 && g > 110 && g < 150 && b < 30;
  }
  return n;
}

}  // namespace

// The last level started from the title menu (its level key with the
// debug keys T) and the hero warped before the turret (warp 5), where he
// holds the gun's trigger: the turret destroyed, the finish loads its
// animation under a progress bar that fills, plays it with its white
// flash, and the closing movie and the title follow.
TEST_P(Finale, TheDestroyedTurretWinsTheGameAndTheFinishPlaysItsAnimation) {
  PlayScript keys = start_level('6');
  keys.type(PLAY_FROM, "t5").hold(PLAY_FROM + 20, "LCONTROL", 300);
  write_script(data_, keys.text());
  RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {"-keysT"},
                            {"ZUL_INPUT=input.txt", "ZUL_FRAMES=820", "ZUL_TRACE=trace.txt", "ZUL_SHOTS=shots"}, 300);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace trace = read_trace(data_ / "trace.txt");
  const std::vector<Stage> stages = stages_of(trace);
  ASSERT_EQ(names_of(stages), (std::vector<std::string>{"title", "traverse 5", "finish", "movie", "title"}));
  expect_finale(frames_of(trace, stages[1]));

  // The progress bar under the view (at 100..500, 340..350 of the 600 x 360
  // view, which lies at (20, 60)) grows while the animation loads.
  const Stage& finish = stages[2];
  std::vector<int> bar;
  long long f = finish.first;
  for (; f <= finish.last; ++f) {
    const PngImage img = png_read_file(shot(data_, int(f)).string());
    ASSERT_TRUE(img.ok) << img.error;
    const int n = bar_pixels(img);
    if (n == 0 && !bar.empty()) break;
    if (n > 0) bar.push_back(n);
  }
  ASSERT_GE(bar.size(), 2u) << "frames of the progress bar";
  EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
  EXPECT_GT(bar.back(), bar.front());
  EXPECT_GE(bar.back(), 390);
  // Then the animation: its frames change, and at the flash the view turns
  // almost all white.
  int changes = 0, white = 0;
  std::vector<u8> before;
  for (; f <= finish.last; ++f) {
    const PngImage img = png_read_file(shot(data_, int(f)).string());
    ASSERT_TRUE(img.ok) << img.error;
    changes += !before.empty() && img.pixels != before;
    before = img.pixels;
    int bright = 0;
    for (int y = 60; y < 420; y += 6)
      for (int x = 20; x < 620; x += 6) {
        const auto [r0, g0, b0] = rgb(img, x, y);
        bright += r0 > 230 && g0 > 230 && b0 > 230;
      }
    white += bright > 100 * 60 * 9 / 10;
  }
  EXPECT_GT(changes, 250);
  EXPECT_GE(white, 3) << "the white flash";
  // The closing movie shows its pictures, and the title comes back.
  const PngImage movie = png_read_file(shot(data_, int((stages[3].first + stages[3].last) / 2)).string());
  ASSERT_TRUE(movie.ok);
  int movie_lit = 0;
  for (int y = 0; y < 480; y += 4) movie_lit += lit(movie, 0, 640, y);
  EXPECT_GT(movie_lit, 5000);
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Finale, ::testing::Values("swgame", "d3dgame"));
