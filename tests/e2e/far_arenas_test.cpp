// Level 8's far arenas (tools/mkdata/sample_levelplay.h), reached by the
// warps 7, 8, 9 and 0: the MEAT lane whose link arenas stream in by the
// hero's y, its hump's slide and its snowboard, teleports into link arenas,
// the falls from the lone tower and the heavy bombs, the ledge and the belt
// of DANT_2.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "frame_colour.h"
#include "play_script.h"

namespace {

constexpr int CHUTE = 701, HANG = 800, CRASH = 806, SURF_JUMP = 801, SLIP = 807, SLIDE = 808;

template <class Pred>
long long first_frame(const Trace& level, long long from, Pred pred) {
  for (const TraceFrame& f : level)
    if (f.frame() >= from && pred(f)) return f.frame();
  return -1;
}

class FarArenas : public ProgramPlay {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

}  // namespace

// From the south of MEAT_3 north through the lane into CMEAT_3 and back
// south into CMEAT_1: the link arena ahead is streamed in before the hero
// reaches it (south of y 4000 the one named with a 1, north of it the one
// with a 3, the other given back), so he walks the whole way on a floor.
TEST_P(FarArenas, TheMeatLaneStreamsInTheLinkArenaOfTheHerosEnd) {
  PlayScript s = start_level('9');
  s.type(110, "t7").hold(140, "UP", 100).hold(250, "DOWN", 130);
  const PlayRun r = run(s, 400);
  const Trace lane = frames_between(r.level, 116, 400);
  ASSERT_FALSE(lane.empty());
  EXPECT_EQ(runs_of(lane, "arena"), (std::vector<std::string>{"MEAT_3", "CMEAT_3", "MEAT_3", "CMEAT_1"}))
      << trace_near(r.level, 116);
  for (const TraceFrame& f : lane) {
    ASSERT_NEAR(f.num("z"), 0.0, 0.01) << "on a floor all the way\n" << trace_near(r.level, f.frame());
    ASSERT_EQ(f.integer("air"), 0) << f.frame();
    if (f.text("arena") != "MEAT_3") continue;
    if (f.num("y") < 3985.0) {
      EXPECT_EQ(f.text("neighbour"), "CMEAT_1") << f.frame();
    }
    if (f.num("y") > 4015.0) {
      EXPECT_EQ(f.text("neighbour"), "CMEAT_3") << f.frame();
    }
  }
  EXPECT_GT(trace_at(r.level, 245).num("y"), 4030.0) << "north of the lane";
  EXPECT_LT(r.level.back().num("y"), 3970.0) << "south of it";
}

// From the courtyard into CMEAT_1 (MEAT_3 joins it and brings it in) and on
// north into MEAT_3; then into cLONE, which no main arena joins, onto its
// tower 100 high.
TEST_P(FarArenas, ATeleportIntoALinkArenaBringsItsGeometry) {
  PlayScript s = start_level('9');
  s.type(110, "t8").hold(140, "UP", 40).type(200, "t9");
  const PlayRun r = run(s, 240);
  for (const TraceFrame& f : frames_between(r.level, 116, 138)) {
    ASSERT_EQ(f.text("arena"), "CMEAT_1") << trace_near(r.level, f.frame());
    ASSERT_NEAR(f.num("z"), 0.0, 0.01) << f.frame();
  }
  const TraceFrame lane = trace_at(r.level, 190);
  EXPECT_EQ(lane.text("arena"), "MEAT_3") << trace_near(r.level, 190);
  EXPECT_NEAR(lane.num("z"), 0.0, 0.01);
  for (const TraceFrame& f : frames_between(r.level, 206, 240)) {
    ASSERT_EQ(f.text("arena"), "cLONE") << trace_near(r.level, f.frame());
    ASSERT_NEAR(f.num("z"), 100.0, 0.01) << "on the tower's top";
    ASSERT_EQ(f.integer("air"), 0) << f.frame();
  }
}

// Off the tower's edge: the jump key held in the air opens the parachute
// and the hero sinks slowly; let go, he falls the rest, and the hard landing
// crashes him (10 of his health). Walked off the floor's end he falls out of
// the world and dies.
TEST_P(FarArenas, AChuteSlowsAFallAHardLandingHurtsAndTheWorldsEndKills) {
  PlayScript s = start_level('9');
  s.type(110, "t9").hold(120, "UP", 20).hold(145, "LMENU", 30).hold(260, "UP", 90);
  const PlayRun r = run(s, 400);
  const long long chute = first_frame(r.level, 120, [](const TraceFrame& f) { return f.integer("state") == CHUTE; });
  ASSERT_GE(chute, 0) << trace_near(r.level, 150);
  const TraceFrame open = trace_at(r.level, chute + 2), later = trace_at(r.level, chute + 22);
  EXPECT_EQ(later.integer("state"), CHUTE);
  EXPECT_LT(open.num("z") - later.num("z"), 8.0) << "20 frames under the chute";
  EXPECT_GT(open.num("z") - later.num("z"), 2.0);

  const long long crash = first_frame(r.level, chute, [](const TraceFrame& f) { return f.integer("state") == CRASH; });
  ASSERT_GE(crash, 0) << trace_near(r.level, 230);
  EXPECT_NEAR(trace_at(r.level, crash).num("z"), 0.0, 0.01);
  EXPECT_EQ(trace_at(r.level, crash - 1).integer("health"), 100);
  EXPECT_EQ(trace_at(r.level, crash).integer("health"), 90);

  const long long dead = first_frame(r.level, crash, [](const TraceFrame& f) { return f.integer("health") == 0; });
  ASSERT_GE(dead, 0) << trace_near(r.level, r.level.back().frame());
  EXPECT_GT(trace_at(r.level, dead).num("x"), 580.0) << "past the floor's end";
  EXPECT_LT(trace_at(r.level, dead).num("z"), -50.0);
}

// Along DANT_2's row of pickups: there each heavy bomb gives one (the first
// one, and the second on top of it), the gatling's rounds stack as
// anywhere, the big health pack takes him to 150. Then a running jump at
// the block: he catches its top's edge, hangs and climbs up onto it.
TEST_P(FarArenas, DantTwosHeavyBombsComeOneAtATimeAndTheBlocksLedgeIsClimbed) {
  PlayScript s = start_level('9');
  s.type(110, "t0").hold(120, "UP", 110).hold(156, "LMENU", 8);
  const PlayRun r = run(s, 260);
  std::vector<std::string> counts;
  for (const TraceFrame& f : frames_between(r.level, 116, 175))
    if (counts.empty() || counts.back() != f.text("item_counts")) counts.push_back(f.text("item_counts"));
  EXPECT_EQ(counts, (std::vector<std::string>{"-", "1", "2", "2,200", "2,400"})) << trace_near(r.level, 150);
  EXPECT_EQ(trace_at(r.level, 175).text("items"), "5,6");
  EXPECT_EQ(trace_at(r.level, 175).integer("health"), 150);

  const long long hang = first_frame(r.level, 156, [](const TraceFrame& f) { return f.integer("state") == HANG; });
  ASSERT_GE(hang, 0) << trace_near(r.level, 185);
  EXPECT_LT(trace_at(r.level, hang).num("x"), 480.0) << "against the block's west face";
  const long long up = first_frame(r.level, hang, [](const TraceFrame& f) { return f.integer("state") != HANG; });
  ASSERT_GE(up, 0);
  EXPECT_NEAR(trace_at(r.level, up).num("z"), 14.0, 0.01) << "on the block's top\n" << trace_near(r.level, up);
  EXPECT_GE(trace_at(r.level, up).num("x"), 480.0);
}

// DANT_2's apple, high over its floor, falls as the hero comes in: as soon
// as it falls faster than a load may under a parachute its chute opens
// (one more alien in the arena) and it floats down for seconds, the yellow
// canopy seen against the sky over the walls; landed, the chute folds away.
TEST_P(FarArenas, DantTwosAppleFloatsDownUnderItsParachute) {
  PlayScript s = start_level('9');
  s.type(110, "t0").hold(115, "UP", 12);  // away from the wall, so the eye comes down behind him
  const PlayRun r = play(GetParam(), data_, s, 260, {"ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=5"});
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  // Past his walk (he takes a pickup of the row), nothing else comes or goes.
  long long open = -1, folded = -1;
  for (long long f = 128; f < 260; ++f) {
    const long long before = trace_at(r.level, f - 1).integer("aliens"), now = trace_at(r.level, f).integer("aliens");
    if (open < 0 && now == before + 1) open = f;
    if (open >= 0 && folded < 0 && now == before - 1) folded = f;
  }
  ASSERT_GE(open, 0) << "the chute opens\n" << trace_near(r.level, 130);
  ASSERT_GE(folded, 0) << "and folds away";
  EXPECT_GT(folded - open, 60) << "a fall of 40 would take a second without it";
  EXPECT_LT(folded - open, 150);
  // The canopy in the sky's band at the view's top (its rows 0..59), in the
  // yellow of its stripes, while it floats; nothing yellow there after.
  const auto yellow = [&](long long frame) {
    const PngImage img = png_read_file(shot(data_, int(frame)).string());
    EXPECT_TRUE(img.ok) << img.error;
    int n = 0;
    for (int y = 60; y < 120 && img.ok; ++y)
      for (int x = 20; x < 620; ++x) {
        const std::array<u8, 3> c = rgb(img, x, y);
        n += c[0] > 150 && c[1] * 4 > c[0] * 3 && c[2] * 2 < c[1];
      }
    return n;
  };
  int most = 0;
  for (long long f = (open + 9) / 5 * 5; f < open + 45; f += 5) most = std::max(most, yellow(f));
  EXPECT_GT(most, 15) << "the canopy";
  EXPECT_EQ(yellow(255), 0);
}

// Over the hump on MEAT_3's east side: its south slope throws the hero into
// a slide, down it and over the passage into CMEAT_1. The crossing ends
// the slide half a second later (15 ticks), and he stands on the floor.
TEST_P(FarArenas, ASlideOverAPassageEndsHalfASecondAfterTheCrossing) {
  PlayScript s = start_level('9');
  // North past the hump's end, a quarter turn right, east over to its line,
  // another quarter turn right and south over its top.
  s.type(110, "t7").hold(120, "UP", 40).hold(165, "RIGHT", 20).hold(190, "UP", 14).hold(208, "RIGHT", 20);
  s.hold(235, "UP", 40);
  const PlayRun r = run(s, 340);
  const long long slide =
      first_frame(r.level, 235, [](const TraceFrame& f) { return f.integer("state") == SLIDE; });
  ASSERT_GE(slide, 0) << trace_near(r.level, 272);
  EXPECT_EQ(trace_at(r.level, slide).text("arena"), "MEAT_3");
  const long long crossed =
      first_frame(r.level, slide, [](const TraceFrame& f) { return f.text("arena") == "CMEAT_1"; });
  ASSERT_GE(crossed, 0) << "slid over the passage\n" << trace_near(r.level, 295);
  EXPECT_EQ(trace_at(r.level, crossed).integer("state"), SLIDE);
  const long long ended =
      first_frame(r.level, crossed, [](const TraceFrame& f) { return f.integer("state") != SLIDE; });
  ASSERT_GE(ended, 0) << trace_near(r.level, crossed + 15);
  EXPECT_NEAR(double(ended - crossed), 15.0, 2.0) << trace_near(r.level, ended);
  const TraceFrame after = trace_at(r.level, ended + 20);
  EXPECT_EQ(after.text("arena"), "CMEAT_1");
  EXPECT_LT(after.integer("state"), SLIP) << "out of the slide";
  EXPECT_NEAR(after.num("z"), 0.0, 0.01);
}

// The snowboard waiting in CMEAT_1, ridden with the jump key held all the
// way: it does not hop in CMEAT_1 (where the hero's y is far beyond 2131),
// and it hops at once when it has carried him over into MEAT_3.
TEST_P(FarArenas, TheSnowboardCannotHopInCmeatOne) {
  PlayScript s = start_level('9');
  s.type(110, "t8").hold(120, "LEFT", 20).hold(145, "UP", 20).hold(172, "LMENU", 60);
  const PlayRun r = run(s, 240);
  const long long mounted = first_frame(r.level, 120, [](const TraceFrame& f) { return f.text("ride") == "XSNOWB"; });
  ASSERT_GE(mounted, 0) << trace_near(r.level, 160);
  ASSERT_LT(mounted, 172) << "on the board before the jump key";
  const long long over = first_frame(r.level, 172, [](const TraceFrame& f) { return f.text("arena") == "MEAT_3"; });
  ASSERT_GE(over, 176) << "a few frames of the key in CMEAT_1\n" << trace_near(r.level, 175);
  for (const TraceFrame& f : frames_between(r.level, 172, over - 1)) {
    EXPECT_NE(f.integer("state"), SURF_JUMP) << trace_near(r.level, f.frame());
    EXPECT_NEAR(f.num("z"), 0.0, 0.01) << f.frame();
  }
  const long long hop = first_frame(r.level, over, [](const TraceFrame& f) { return f.integer("state") == SURF_JUMP; });
  ASSERT_GE(hop, 0) << trace_near(r.level, over + 3);
  EXPECT_LE(hop - over, 3);
  EXPECT_EQ(trace_at(r.level, hop).text("ride"), "XSNOWB");
}

// The sniper view has the hero stand, but it does not hold him up: in the
// scope on the lone tower's top he side-steps over its edge, and once he
// falls faster than 30 the view ends in the air.
TEST_P(FarArenas, TheScopeEndsWhenTheHeroFallsOffTheTower) {
  PlayScript s = start_level('9');
  s.type(110, "t9").tap(130, "SPACE").hold(160, "COMMA", 70);
  const PlayRun r = run(s, 240);
  const long long off = first_frame(r.level, 160, [](const TraceFrame& f) { return f.integer("air") == 1; });
  ASSERT_GE(off, 0) << trace_near(r.level, 195);
  for (const TraceFrame& f : frames_between(r.level, 135, off)) EXPECT_EQ(f.integer("sniper"), 1) << f.frame();
  EXPECT_GT(trace_at(r.level, off).num("y"), 25.0) << "over the tower's north edge";
  const long long ended = first_frame(r.level, off, [](const TraceFrame& f) { return f.integer("sniper") == 0; });
  ASSERT_GE(ended, 0) << trace_near(r.level, off + 15);
  const TraceFrame end = trace_at(r.level, ended);
  EXPECT_EQ(end.integer("air"), 1) << "in the air";
  EXPECT_LT(end.num("z"), 99.0);
  EXPECT_GT(end.num("z"), 80.0) << "soon after the edge";
}

// DANT_2's belt runs and stands by turns. On it while it stands, the hero
// raises the scope; when it starts to run the scope ends, and the belt
// carries him east.
TEST_P(FarArenas, TheScopeEndsWhenTheBeltUnderTheHeroStarts) {
  PlayScript s = start_level('9');
  s.type(110, "t0").hold(125, "LEFT", 20).hold(150, "UP", 28).tap(182, "SPACE");
  const PlayRun r = run(s, 260);
  const TraceFrame scoped = trace_at(r.level, 190);
  ASSERT_EQ(scoped.integer("sniper"), 1) << trace_near(r.level, 185);
  EXPECT_GT(scoped.num("y"), 24.0) << "on the belt";
  const long long ended = first_frame(r.level, 190, [](const TraceFrame& f) { return f.integer("sniper") == 0; });
  ASSERT_GE(ended, 0) << trace_near(r.level, 210);
  EXPECT_NEAR(trace_at(r.level, ended).num("x"), scoped.num("x"), 0.3) << "he stood till then";
  EXPECT_GT(trace_at(r.level, ended + 30).num("x"), scoped.num("x") + 2.0) << "the belt carries him east";
  EXPECT_EQ(trace_at(r.level, ended + 30).integer("sniper"), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, FarArenas, ::testing::Values("swgame", "d3dgame"), program_name);
