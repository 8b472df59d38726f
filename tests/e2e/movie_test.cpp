// The closing movie as a player meets it: the code word "theend" typed in a
// level frees the level and plays MISC/FLIC/ZULBZK.MVE of the sample data (a
// sun rising over a scrolling chequered plain, 320 x 200, 45 frames), centred
// on the display, then the front end comes back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "frame_colour.h"
#include "play_script.h"
#include "sample_run.h"

namespace fs = std::filesystem;

namespace {

class ClosingMovie : public SampleRun<::testing::TestWithParam<const char*>> {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// The movie's picture lies at (160, 140)-(479, 339) of the display.
constexpr int kLeft = 160, kTop = 140, kWidth = 320, kHeight = 200;

bool black(const std::array<u8, 3>& c) { return c[0] == 0 && c[1] == 0 && c[2] == 0; }

// Pixels of the movie's picture that are not black, and pixels round it
// that differ from the display's top-left corner.
struct Lit {
  int inside = 0, outside = 0;
};

Lit lit_pixels(const PngImage& img) {
  Lit lit;
  const std::array<u8, 3> border = rgb(img, 0, 0);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const std::array<u8, 3> c = rgb(img, x, y);
      if (x >= kLeft && x < kLeft + kWidth && y >= kTop && y < kTop + kHeight) lit.inside += !black(c);
      else lit.outside += c != border;
    }
  return lit;
}

int differing_pixels(const PngImage& a, const PngImage& b) {
  int n = 0;
  for (int y = kTop; y < kTop + kHeight; ++y)
    for (int x = kLeft; x < kLeft + kWidth; ++x) n += rgb(a, x, y) != rgb(b, x, y);
  return n;
}

}  // namespace

TEST_P(ClosingMovie, TheEndCodePlaysTheClosingMovieAndTheFrontEndFollows) {
  PlayScript s = start_level('4');
  s.type(PLAY_FROM + 10, "theend");
  const PlayRun r = play(GetParam(), data_, s, 330, {"ZUL_SHOTS=shots"});
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  ASSERT_FALSE(r.level.empty());

  // The movie's frames come straight after the level, and the title menu
  // straight after them.
  std::vector<long long> movie;
  for (const TraceFrame& f : r.trace)
    if (f.mode() == "movie") movie.push_back(f.frame());
  ASSERT_GE(movie.size(), 45u) << r.trace.back().mode();
  EXPECT_LT(movie.size(), 60u);
  EXPECT_EQ(movie.back() - movie.front() + 1, (long long)movie.size()) << "one frame after another";
  EXPECT_LT(movie.front() - r.level.back().frame(), 5);
  // (The display cleared after the movie shows before the front end's
  // first frame.)
  int between = 0;
  for (const TraceFrame& f : r.trace) {
    if (f.frame() <= movie.back()) continue;
    if (f.mode() == "finish") {
      ++between;
    } else {
      ASSERT_EQ(f.mode(), "title") << f.frame();
    }
  }
  EXPECT_LE(between, 3);
  ASSERT_GT(r.trace.back().frame(), movie.back() + 10) << "the front end ran after the movie";

  // Frames of the movie: its picture in the middle of a display of one
  // colour (black in d3dgame; the movie's colour 0 in swgame, whose display
  // shows the movie's palette), the top of its sky in the movie's own
  // darkest blue, and the plain moving on from frame to frame.
  const long long middle = movie[movie.size() / 2];
  const PngImage a = png_read_file(shot(data_, int(middle)).string());
  const PngImage b = png_read_file(shot(data_, int(middle) + 4).string());
  ASSERT_TRUE(a.ok && b.ok) << a.error << b.error;
  const Lit lit = lit_pixels(a);
  EXPECT_GT(lit.inside, kWidth * kHeight * 9 / 10);
  EXPECT_EQ(lit.outside, 0);
  const std::array<u8, 3> sky = rgb(a, kLeft + 4, kTop + 2);
  EXPECT_LT(sky[0], 40);
  EXPECT_LT(sky[1], 40);
  EXPECT_GT(sky[2], 50);
  EXPECT_GT(differing_pixels(a, b), 2000);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ClosingMovie, ::testing::Values("swgame", "d3dgame"), program_name);
