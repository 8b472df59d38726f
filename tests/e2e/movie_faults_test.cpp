// A closing movie the player cannot play, as a player with a damaged data
// set or a failing display meets it: after the code word "theend" the movie
// ends (at once, or where the display failed), the screen is cleared and the
// front end comes back with its introduction.
#include <gtest/gtest.h>

#include "mkdata/mve_writer.h"
#include "play_script.h"
#include "sample_run.h"

namespace {

class BrokenClosingMovie : public SampleRun<::testing::Test> {};

}  // namespace

TEST_F(BrokenClosingMovie, EndsAtOnceAndTheFrontEndFollows) {
  using namespace mkdata;
  // A movie wider than the display (84 blocks of 8 pixels).
  MveFile wide;
  wide.op(MVE_TIMER, 0, mve_timer_data(66667, 1));
  wide.op(MVE_VIDEO_SETUP, 0, mve_video_setup_data(0, 84, 10));
  wide.end_chunk();
  MveFile true_colour;
  true_colour.op(MVE_TIMER, 0, mve_timer_data(66667, 1));
  true_colour.op(MVE_VIDEO_SETUP, 2, mve_video_setup_data(2, 40, 25, 1, 1));
  true_colour.end_chunk();
  Bytes cut = mve_header();
  for (u8 b : {40, 0, 0, 0}) cut.push_back(b);  // a chunk of 40 bytes, then the file ends
  const struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"not a movie", Bytes(64, 'x')},
      {"cut in its first chunk", cut},
      {"wider than the display", wide.finish()},
      {"in true colour, which the display does not take", true_colour.finish()},
  };
  PlayScript s = start_level('4');
  s.type(PLAY_FROM + 10, "theend");
  for (const Case& c : cases) {
    ASSERT_TRUE(write_file((data_ / "MISC" / "FLIC" / "ZULBZK.MVE").string(), c.file));
    const PlayRun r = play("swgame", data_, s, 170);
    ASSERT_EQ(r.result.exit_code, 0) << c.what << ": " << r.result.err;
    ASSERT_FALSE(r.level.empty()) << c.what;
    EXPECT_TRUE(trace_of_mode(r.trace, "movie").empty()) << c.what << ": no frame of the movie";
    long long intro = -1;
    for (const TraceFrame& f : r.trace)
      if (f.frame() > r.level.back().frame() && f.mode() == "title" && f.has("intro")) {
        intro = f.frame();
        break;
      }
    ASSERT_GT(intro, 0) << c.what << ": the front end follows with its introduction";
    EXPECT_LE(intro - r.level.back().frame(), 5) << c.what;
  }
}

TEST_F(BrokenClosingMovie, ADisplayLostWhileItPlaysEndsIt) {
  // The sample movie, but a lock of the display's surfaces fails once 140
  // frames have been shown (a few frames into the movie): the movie ends
  // there and the front end follows.
  PlayScript s = start_level('4');
  s.type(PLAY_FROM + 10, "theend");
  const PlayRun r = play("swgame", data_, s, 200, {"ZUL_FAULTS=lock_fails@140"});
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  const Trace movie = trace_of_mode(r.trace, "movie");
  ASSERT_FALSE(movie.empty());
  EXPECT_LE(movie.back().frame(), 141);
  bool front_end = false;
  for (const TraceFrame& f : r.trace) front_end = front_end || (f.frame() > movie.back().frame() && f.has("intro"));
  EXPECT_TRUE(front_end);
}
