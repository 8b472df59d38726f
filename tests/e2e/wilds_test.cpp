// Level 3's wilds (tools/mkdata/sample_wilds.h) as a player meets them, in
// both programs: in ZWILD he shoots a soldier whose head flies off and fires
// at him, watches a robot that draws its moves by chance, a poor shot whose
// aim scatters, a sentry whose alarm sends a listener walking, walkers that
// fall off the world's edge and a soldier that waits on its animation, and
// walks onto floor tiles that give way under him; in ZTHROW he picks up a
// key, a seal, a bone and a tooth and throws them: the key is a nuke that
// kills the targets near it and breaks the lock of a closet's door, the
// tooth draws a crawler and then blows up; in ZSPORE a spawner fills the
// alien pool and takes the records of the soldiers he left in the
// courtyard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "play_script.h"

namespace {

constexpr int WARP = 120;

// The first frame from `from` on for which `pred` holds; -1 when none.
template <class Pred>
long long first_frame(const Trace& trace, long long from, Pred pred) {
  for (const TraceFrame& f : trace)
    if (f.frame() >= from && pred(f)) return f.frame();
  return -1;
}

bool has_alien(const TraceFrame& f, const std::string& key) { return alien_in(f, key).has_value(); }

// The headings an alien shows over the run, each run of equal ones once.
std::vector<double> headings_of(const Trace& trace, const std::string& key) {
  std::vector<double> out;
  for (const TraceFrame& f : trace)
    if (const std::optional<AlienSeen> a = alien_in(f, key); a && (out.empty() || out.back() != a->heading))
      out.push_back(a->heading);
  return out;
}

using Wilds = ProgramPlay;

}  // namespace

TEST_P(Wilds, ItsAliensDrawByChanceSoundAlarmsLoseHeadsFallOffTheWorldAndWaitOnAnimations) {
  constexpr int FIRE = 150, WALK = 330;
  PlayScript s = start_level('4');
  s.type(WARP, "t8").hold(FIRE, "LCONTROL", 20).hold(WALK, "UP", 50);
  const PlayRun r = run(s, 600);
  Trace wild;
  for (const TraceFrame& f : r.level)
    if (f.text("arena") == "ZWILD") wild.push_back(f);
  ASSERT_GT(wild.size(), 400u);
  const std::string start = trace_near(wild, WARP + 10, 1);

  {
    SCOPED_TRACE("the dice");
    std::set<double> turned;
    double highest = 0;
    for (const TraceFrame& f : wild)
      if (const std::optional<AlienSeen> d = alien_in(f, "ZDICE.0")) turned.insert(d->heading), highest = std::max(highest, d->z);
    EXPECT_EQ(turned, (std::set<double>{0, 120, 240})) << "each heading drawn in turn";
    EXPECT_GT(highest, 0.5) << "it hops";
    const long long health = alien_in(wild.back(), "ZDICE.0")->health;
    EXPECT_LT(health, 100);
    EXPECT_GT(health, 60) << "about a point a second";
  }
  {
    SCOPED_TRACE("the aimer");
    // It faces the hero, give or take its scatter, which changes its aim
    // from second to second.
    std::set<long> aims;
    for (const TraceFrame& f : frames_between(wild, WARP + 60, wild.back().frame())) {
      const AlienSeen a = *alien_in(f, "ZAIM.0");
      const double bearing = std::atan2(f.num("y") - a.y, f.num("x") - a.x) * 180.0 / M_PI;
      EXPECT_NEAR(a.heading, bearing, 20.0) << f.frame();
      aims.insert(std::lround(a.heading));
    }
    EXPECT_GT(aims.size(), 5u);
  }
  {
    SCOPED_TRACE("the alarm");
    // The sentry turns until it sees the hero and stops there; the listener
    // stands until then and walks once the alarm sounds.
    const std::vector<double> turns = headings_of(wild, "ZALARM.0");
    ASSERT_GT(turns.size(), 20u);
    const long long seen = first_frame(wild, WARP + 10, [&](const TraceFrame& f) {
      return alien_in(f, "ZALARM.0")->heading == turns.back();
    });
    const AlienSeen waiting = *alien_in(trace_at(wild, WARP + 10), "ZLISTEN.0");
    const long long walks = first_frame(wild, WARP + 10, [&](const TraceFrame& f) {
      return alien_in(f, "ZLISTEN.0")->x != waiting.x || alien_in(f, "ZLISTEN.0")->y != waiting.y;
    });
    ASSERT_GT(seen, WARP + 60) << start;
    EXPECT_GE(walks, seen);
    EXPECT_LE(walks, seen + 10);
    const AlienSeen end = *alien_in(wild.back(), "ZLISTEN.0");
    EXPECT_LT(std::hypot(end.x - 420.0, end.y - 22.0), 4.0);
  }
  {
    SCOPED_TRACE("the head");
    // Shot, the soldier loses its head (part 1); the head flies and, as it
    // comes down, fires a bolt at the hero.
    const long long off = first_frame(wild, FIRE, [](const TraceFrame& f) { return f.has("blowoff"); });
    ASSERT_GE(off, 0) << start;
    EXPECT_EQ(alien_in(trace_at(wild, off), "ZBLOW.0")->blown, 2u);
    EXPECT_LT(alien_in(trace_at(wild, off), "ZBLOW.0")->health, 200);
    const long long landed = first_frame(wild, off, [](const TraceFrame& f) { return !f.has("blowoff"); });
    ASSERT_GT(landed, off);
    EXPECT_GE(trace_at(wild, landed).integer("alien_shots"), 1) << trace_near(wild, landed);
  }
  {
    SCOPED_TRACE("the walkers");
    // Both walk off the edge; the one without a death script falls out of
    // the world and is gone, the other's death script sets it back.
    const long long gone = first_frame(wild, WARP + 10, [](const TraceFrame& f) { return !has_alien(f, "ZFALL.0"); });
    ASSERT_GT(gone, WARP + 60);
    EXPECT_LT(alien_in(trace_at(wild, gone - 1), "ZFALL.0")->z, -150.0);
    const long long fell = first_frame(wild, WARP + 10, [](const TraceFrame& f) { return alien_in(f, "ZFALL.1")->z < -150.0; });
    ASSERT_GT(fell, WARP + 60);
    const long long back = first_frame(wild, fell, [](const TraceFrame& f) { return alien_in(f, "ZFALL.1")->z == 0.0; });
    ASSERT_GT(back, fell);
    EXPECT_EQ(alien_in(trace_at(wild, back), "ZFALL.1")->x, 468.0);
    EXPECT_EQ(alien_in(trace_at(wild, back), "ZFALL.1")->y, 24.0);
    EXPECT_EQ(alien_in(trace_at(wild, back), "ZFALL.1")->health, 30);
  }
  {
    SCOPED_TRACE("the animation");
    // Fifth frame, played out, held at the sixth frame of the second play.
    EXPECT_EQ(headings_of(wild, "ZANIM.0"), (std::vector<double>{0, 90, 180, 270}));
    const auto turned_to = [&](double h) {
      return first_frame(wild, WARP + 10, [h](const TraceFrame& f) { return alien_in(f, "ZANIM.0")->heading == h; });
    };
    EXPECT_GE(turned_to(180) - turned_to(90), 16) << "seven more frames at four game frames each";
    EXPECT_GE(turned_to(270) - turned_to(180), 16);
  }
  {
    SCOPED_TRACE("the tiles");
    // Walking east onto the tiles over the pit, the hero drops into it.
    const long long dropped = first_frame(wild, WALK, [](const TraceFrame& f) { return f.num("z") < -2.9; });
    ASSERT_GE(dropped, 0) << trace_near(wild, WALK + 30);
    const TraceFrame at = trace_at(wild, dropped);
    EXPECT_GT(at.num("x"), 418.0);
    EXPECT_LT(at.num("x"), 430.0);
    EXPECT_EQ(wild.back().num("z"), -3.0);
    EXPECT_EQ(wild.back().integer("air"), 0);
  }
}

TEST_P(Wilds, ANukeKillsItsTargetsAndAToothDrawsTheCrawlerItThenBlowsUp) {
  constexpr int NUKE = 190, SEAL = 260, BONE = 300, TOOTH = 380, BACK = 420;
  PlayScript s = start_level('4');
  s.type(WARP, "t9").hold(WARP + 20, "UP", 32);
  s.tap(NUKE, "4").tap(NUKE + 6, "RETURN");
  s.tap(SEAL, "2").tap(SEAL + 6, "RETURN");
  s.tap(BONE, "2").tap(BONE + 6, "RETURN");
  s.tap(TOOTH, "1").tap(TOOTH + 6, "RETURN");
  s.hold(BACK, "DOWN", 100);
  const PlayRun r = run(s, 1120);
  const Trace& t = r.level;
  EXPECT_EQ(trace_at(t, NUKE - 5).text("items"), "2,8,9,7") << "the tooth, the seal, the bone and the key";

  // The key thrown is a nuke: when its animation has run the targets by it
  // are gone.
  EXPECT_EQ(trace_at(t, NUKE + 30).text("items"), "2,8,9");
  ASSERT_TRUE(has_alien(trace_at(t, NUKE + 30), "ZNUKED.0"));
  const long long nuked = first_frame(t, NUKE, [](const TraceFrame& f) {
    return !has_alien(f, "ZNUKED.0") && !has_alien(f, "ZNUKED.1");
  });
  ASSERT_GT(nuked, NUKE + 60) << "after the nuke's animation";
  EXPECT_LT(nuked, NUKE + 240);
  // The closet's locked door, within its reach of the hero all the while,
  // opens once the blast has broken its lock, and shuts behind him as he
  // goes.
  for (const TraceFrame& f : frames_between(t, NUKE, nuked - 1)) EXPECT_EQ(f.text("neighbour"), "-") << f.frame();
  const long long opened = first_frame(t, nuked, [](const TraceFrame& f) { return f.text("neighbour") == "cz2"; });
  ASSERT_GE(opened, 0);
  EXPECT_LE(opened, nuked + 5);
  EXPECT_EQ(alien_in(trace_at(t, opened), "ZDOOR.0")->health, 65000) << "the door itself stands the blast";
  EXPECT_EQ(t.back().text("neighbour"), "-");

  // The seal and the bone lie where they fell, the tooth spins.
  EXPECT_EQ(trace_at(t, SEAL + 30).text("items"), "2,9");
  EXPECT_EQ(trace_at(t, BONE + 30).text("items"), "2");
  EXPECT_EQ(trace_at(t, TOOTH + 30).text("items"), "-");
  EXPECT_EQ(trace_at(t, TOOTH + 60).integer("aliens"), 5) << "the door, the crawler, the seal, the bone and the tooth";

  // The crawler sees the spinning tooth and crawls to it until the tooth
  // blows up and takes it; the hero, 80 away by then, is spared.
  const AlienSeen was = *alien_in(trace_at(t, TOOTH), "ZSEEK.0");
  const long long taken = first_frame(t, TOOTH, [](const TraceFrame& f) { return !has_alien(f, "ZSEEK.0"); });
  ASSERT_GT(taken, TOOTH + 500) << "the tooth spins for twenty seconds";
  const AlienSeen came = *alien_in(trace_at(t, taken - 1), "ZSEEK.0");
  EXPECT_GT(came.x - was.x, 50.0);
  EXPECT_GT(trace_at(t, taken).num("x") - came.x, 80.0);
  EXPECT_EQ(trace_at(t, taken + 20).integer("health"), trace_at(t, taken - 1).integer("health"));
}

TEST_P(Wilds, AFullPoolGivesTheRecordsOfTheSoldiersLeftBehindToNewAliens) {
  PlayScript s = start_level('4');
  s.type(WARP, "t0").type(WARP + 140, "t1");
  const PlayRun r = run(s, 320);
  const TraceFrame before = trace_at(r.level, WARP - 5);
  ASSERT_TRUE(has_alien(before, "XG.0") && has_alien(before, "XG.1")) << "the courtyard's soldiers";
  long long most = 0;
  for (const TraceFrame& f : r.level)
    if (f.text("arena") == "ZSPORE") most = std::max(most, f.integer("aliens"));
  EXPECT_EQ(most, 400) << "every record of the pool sown here";
  const TraceFrame& back = r.level.back();
  EXPECT_EQ(back.text("arena"), "ROOM1");
  EXPECT_FALSE(has_alien(back, "XG.0"));
  EXPECT_FALSE(has_alien(back, "XG.1"));
  EXPECT_EQ(back.integer("aliens"), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Wilds, ::testing::Values("swgame", "d3dgame"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
