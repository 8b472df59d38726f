// The courtyard robots of level 6 (tools/mkdata/sample_aliens_court.h) as a
// player meets them, in both programs: the hero stands at his start while
// they run the byte code's commands and types the gift keys' kits (the
// whirl, the thump, the nuke and the seals), then types the warp to point
// 4, on which the keeper of the world moves him, and two seconds later
// moves him into the hall. There he throws the whirl up the hall's long
// arm and, once it has blown itself out, the thump. Each check reads what
// happened from the
// state trace (each alien under its type name and number, with its
// position, heading and health, the neighbour arena shown, the items
// carried, the hero's health).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "play_script.h"

namespace {

constexpr int KITS = 240, WARP = 560, WHIRL = 640, THUMP = 760, FRAMES = 1000;


// The headings an alien shows over the run, each run of equal ones once.
std::vector<int> headings_of(const Trace& trace, const std::string& key) {
  std::vector<int> out;
  for (const TraceFrame& f : trace)
    if (const std::optional<AlienSeen> a = alien_in(f, key)) {
      const int h = int(std::lround(a->heading));
      if (out.empty() || out.back() != h) out.push_back(h);
    }
  return out;
}

// The first frame from `from` on for which `pred` holds; -1 when none.
template <class Pred>
long long first_frame(const Trace& trace, long long from, Pred pred) {
  for (const TraceFrame& f : trace)
    if (f.frame() >= from && pred(f)) return f.frame();
  return -1;
}

bool contains_in_order(const std::vector<int>& seen, const std::vector<int>& wanted) {
  size_t k = 0;
  for (int h : seen)
    if (k < wanted.size() && h == wanted[k]) ++k;
  return k == wanted.size();
}

using CourtRobots = ProgramPlay;

std::string test_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

}  // namespace

TEST_P(CourtRobots, RunTheCommandsOnThemselvesOnEachOtherAndOnTheWorld) {
  PlayScript s = start_level('7');
  int at = KITS;
  for (const char* word : {"givekeys", "kitthree", "kitfour", "kitseven", "kiteight"}) {
    s.type(at, word);
    at += 4 * int(std::string(word).size()) + 6;
  }
  ASSERT_LT(at, WARP);
  s.type(WARP, "t4");
  for (int at_throw : {WHIRL, THUMP}) s.tap(at_throw, "1").tap(at_throw + 5, "RETURN");
  const PlayRun r = run(s, FRAMES);
  Trace room;
  for (const TraceFrame& f : r.level)
    if (f.text("arena") == "ROOM1") room.push_back(f);
  ASSERT_GT(room.size(), 400u);
  const std::string near_end = trace_near(room, WARP - 10, 0);

  {
    SCOPED_TRACE("quiz");
    // Every answer right: health 77, then the robot takes the number 9.
    long long took = first_frame(room, PLAY_FROM, [](const TraceFrame& f) { return f.has("XK.9"); });
    ASSERT_GE(took, 0) << near_end;
    EXPECT_EQ(alien_in(trace_at(room, took), "XK.9")->health, 77);
    EXPECT_FALSE(trace_at(room, took).has("XK.0"));
    EXPECT_EQ(alien_in(trace_at(room, took - 1), "XK.0")->health, 77);
  }
  {
    SCOPED_TRACE("walker");
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    int seen = 0;
    for (const TraceFrame& f : room) {
      const std::optional<AlienSeen> w = alien_in(f, "XK.1");
      if (!w) continue;
      ++seen;
      EXPECT_TRUE(w->x >= 2 - 1e-3 && w->x <= 9 + 1e-3 && w->y >= 9 - 1e-3 && w->y <= 16 + 1e-3)
          << "out of its box at " << f.frame() << ": " << w->x << "," << w->y;
      x0 = std::min(x0, w->x), x1 = std::max(x1, w->x), y0 = std::min(y0, w->y), y1 = std::max(y1, w->y);
    }
    EXPECT_GT(seen, 400);
    EXPECT_GT((x1 - x0) + (y1 - y0), 3.0) << "it walks";
  }
  {
    SCOPED_TRACE("commander");
    const std::vector<int> first = headings_of(room, "XKR.0"), second = headings_of(room, "XKR.1");
    EXPECT_TRUE(contains_in_order(first, {10, 40, 50, 60, 70})) << ::testing::PrintToString(first);
    EXPECT_TRUE(contains_in_order(second, {10, 30, 40, 50, 60, 70})) << ::testing::PrintToString(second);
    EXPECT_EQ(std::count(first.begin(), first.end(), 30), 0) << "the order to number 1 only";
    const int twenties = int(std::count(first.begin(), first.end(), 20) + std::count(second.begin(), second.end(), 20));
    EXPECT_EQ(twenties, 1) << "the order to the first only";
    // Carried: XKR.1 on the commander's head as it walks east.
    int carried = 0;
    double east = 0;
    for (const TraceFrame& f : room) {
      const std::optional<AlienSeen> c = alien_in(f, "XK.2"), rider = alien_in(f, "XKR.1");
      if (!c || !rider || std::hypot(rider->x - c->x, rider->y - c->y) > 0.05 || std::fabs(rider->z - c->z - 5.8) > 0.05)
        continue;
      ++carried;
      east = std::max(east, c->x);
    }
    EXPECT_GT(carried, 60) << trace_near(room, 470, 0);
    EXPECT_GT(east, 5.0);
  }
  {
    SCOPED_TRACE("world");
    // The corridor shown beyond the doorway once the keeper asks for it.
    EXPECT_EQ(room.front().text("neighbour"), "-");
    EXPECT_EQ(trace_at(room, 200).text("neighbour"), "c1");
    // On warp point 4 the hero is moved to (20, 33) facing west, then into
    // the hall.
    const long long moved = first_frame(r.level, WARP, [](const TraceFrame& f) {
      return f.text("arena") == "ROOM1" && std::fabs(f.num("x") - 20) < 0.1 && std::fabs(f.num("y") - 33) < 0.1;
    });
    ASSERT_GE(moved, 0) << trace_near(r.level, WARP + 10, 10);
    EXPECT_NEAR(trace_at(r.level, moved).num("heading"), 180.0, 0.5);
    const long long hall = first_frame(r.level, moved, [](const TraceFrame& f) { return f.text("arena") == "HALL1"; });
    ASSERT_GE(hall, 0);
    EXPECT_NEAR(double(hall - moved), 60.0, 6.0) << "two seconds";
    EXPECT_NEAR(trace_at(r.level, hall).num("x"), 130.0, 0.5);
    EXPECT_NEAR(trace_at(r.level, hall).num("y"), 58.0, 0.5);
  }
  {
    SCOPED_TRACE("thrown");
    // The kits fill the five slots; each throw takes the first. A thrown
    // object counts among the hall's aliens until it is done: the whirl
    // blows itself out within three seconds, the thump once its hammer
    // has struck its fifteen blows.
    EXPECT_EQ(trace_at(r.level, WARP).text("items"), "3,4,7,8,8") << trace_near(r.level, WARP, 0);
    const long long aliens = trace_at(r.level, WHIRL - 1).integer("aliens");
    for (const auto& [from, left] : {std::pair{WHIRL, "4,7,8,8"}, std::pair{THUMP, "7,8,8"}}) {
      const long long thrown = first_frame(r.level, from, [&](const TraceFrame& f) { return f.text("items") == left; });
      ASSERT_GE(thrown, 0) << trace_near(r.level, from + 20, 0);
      EXPECT_LT(thrown, from + 30);
      EXPECT_EQ(trace_at(r.level, thrown + 2).integer("aliens"), aliens + 1);
      const long long done =
          first_frame(r.level, thrown, [&](const TraceFrame& f) { return f.integer("aliens") <= aliens; });
      ASSERT_GE(done, 0) << left;
      EXPECT_LT(done, from == WHIRL ? THUMP : FRAMES);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, CourtRobots, ::testing::Values("swgame", "d3dgame"), test_name);
