// A main arena's geometry is given back when another main arena's data
// comes in (here by a warp), while the game still holds pointers into it:
// the tornado's faces waiting to be torn, the floors the aliens stand on.
// Each run plays on a fresh copy of the sample data (an empty SCRATCH), as
// a player's first game has it.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame_colour.h"
#include "play_script.h"

namespace {

class ArenaRelease : public ProgramPlay {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// The share of the pixels of two captured frames whose colours differ.
double differing(const std::filesystem::path& a, const std::filesystem::path& b) {
  const PngImage x = png_read_file(a.string()), y = png_read_file(b.string());
  if (!x.ok || !y.ok || x.width != y.width || x.height != y.height) return 1.0;
  long long n = 0;
  for (int j = 0; j < x.height; ++j)
    for (int i = 0; i < x.width; ++i) n += rgb(x, i, j) != rgb(y, i, j);
  return double(n) / double(x.width * x.height);
}

}  // namespace

// LEVEL3: the hero warps to the hall's exit pad and backs onto it; the
// tornado lifts him and tears the hall's faces. A warp back to the
// courtyard while it runs brings the courtyard's data in and gives the
// hall's back: the faces still waiting are dropped, the tornado carries
// the hero on from the courtyard and the level ends into the stream.
TEST_P(ArenaRelease, AWarpDuringTheTornadoLeavesItsTornArenaBehind) {
  constexpr int WARP = 160;
  PlayScript s = start_level('4');
  s.type(PLAY_FROM, "t3").hold(125, "DOWN", 20).hold(125, "LEFT", 20).type(WARP, "t4");
  const PlayRun r = play(GetParam(), data_, s, 420, {"ZUL_SHOTS=shots"});
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;

  const TraceFrame before = trace_at(r.level, WARP);
  ASSERT_EQ(before.text("arena"), "HALL1") << trace_near(r.level, WARP);
  EXPECT_EQ(before.integer("state"), 1001) << "the tornado lifts him";
  const auto at = std::find_if(r.level.begin(), r.level.end(),
                                [](const TraceFrame& f) { return f.frame() > WARP && f.text("arena") == "ROOM1"; });
  ASSERT_NE(at, r.level.end()) << trace_near(r.level, WARP + 4);
  const TraceFrame& after = *at;
  const long long warped = after.frame();
  EXPECT_NEAR(after.num("x"), 26.0, 0.5);
  EXPECT_NEAR(after.num("y"), 33.0, 0.5);
  EXPECT_GT(trace_at(r.level, warped + 20).num("z"), after.num("z")) << "still lifted";
  EXPECT_FALSE(trace_of_mode(r.trace, "stream").empty()) << r.trace.back().mode();
  // The view has left the torn hall for the courtyard.
  EXPECT_GT(differing(shot(data_, int(warped) + 4), shot(data_, WARP - 2)), 0.3);
}

// LEVEL4: the warp to point 3 wakes the hall's robots, which stand on the
// hall's floor (a belt of fans among its faces). A warp to the courtyard
// gives the hall's geometry back; a warp to the hall again loads it anew,
// and the robots go on standing on the new floor where they stood.
TEST_P(ArenaRelease, TheHallsRobotsStandOnItsFloorAgainAfterAWarpAwayAndBack) {
  constexpr int AWAY = 400, BACK = 460, END = 600;
  PlayScript s = start_level('5');
  s.type(PLAY_FROM, "t3").type(AWAY, "t1").type(BACK, "t3");
  const PlayRun r = play(GetParam(), data_, s, END, {"ZUL_SHOTS=shots"});
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  EXPECT_EQ(runs_of(frames_between(r.level, PLAY_FROM + 10, END), "arena"),
            (std::vector<std::string>{"HALL1", "ROOM1", "HALL1"}));
  const TraceFrame left = trace_at(r.level, AWAY - 2), back = trace_at(r.level, END);
  for (const char* robot : {"XQ.0", "XQ.1", "XQ.2", "XQ.3", "XQ.4"}) {
    const auto was = alien_in(left, robot), is = alien_in(back, robot);
    ASSERT_TRUE(was && is) << robot << "\n" << trace_near(r.level, END, 0);
    EXPECT_NEAR(is->x, was->x, 1.0) << robot;
    EXPECT_NEAR(is->y, was->y, 1.0) << robot;
    EXPECT_NEAR(is->z, was->z, 0.1) << robot << " on the floor";
  }
  // From the same warp point the hall looks as it did before he left.
  EXPECT_LT(differing(shot(data_, END - 1), shot(data_, AWAY - 2)), 0.1);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ArenaRelease, ::testing::Values("swgame", "d3dgame"), program_name);
