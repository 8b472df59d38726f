// The traverse level as a player plays it: swgame and d3dgame on the sample
// data, started from the title menu with the level keys, driven by key
// presses and judged by the state trace. The sample levels are laid out in
// tools/mkdata/sample_arenas.h and tools/mkdata/sample_play.h: the hero
// starts in ROOM1 at (8, 20) facing east; the doorway at x 64 leads through
// the corridor c1 into HALL1 at x 84.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <sstream>

#include "frame_colour.h"
#include "play_script.h"

namespace fs = std::filesystem;

namespace {

// The first frame of `level` from `from` on for which `pred` holds; -1 when none.
template <class Pred>
long long first_frame(const Trace& level, long long from, Pred pred) {
  for (const TraceFrame& f : level)
    if (f.frame() >= from && pred(f)) return f.frame();
  return -1;
}

// The floor the hero's feet can reach in the sample levels: ROOM1, the
// corridor c1 and HALL1's two arms, their walls pulled in by `half`. His
// half width is 0.6: a little less finds him inside, a little more finds
// him against a wall.
bool on_the_floor_plan(double x, double y, double half = 0.55) {
  struct Box {
    double x0, y0, x1, y1;
  };
  constexpr Box AREAS[] = {{0, 0, 64, 40}, {64, 17, 84, 23}, {84, 10, 148, 30}, {124, 30, 148, 70}};
  for (const Box& b : AREAS)
    if (x >= b.x0 + half && x <= b.x1 - half && y >= b.y0 + half && y <= b.y1 - half) return true;
  // The doorways, where a box straddles two areas.
  return y >= 17 + half && y <= 23 - half && x >= 60 && x <= 88;
}

using PlayTraverse = ProgramPlay;

std::string test_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

}  // namespace

// Touching the exit pad at the end of the hall starts the level's end: the
// hero is lifted away and the game goes on to the stream.
TEST_P(PlayTraverse, TheLevelsEndGoesOnToTheStream) {
  PlayScript s = start_level('4');
  s.type(110, "t5").hold(130, "UP", 40);
  const PlayRun r = run(s, 700);

  const long long ending = first_frame(r.level, 130, [](const TraceFrame& f) { return f.integer("state") >= 1000; });
  ASSERT_GE(ending, 0) << trace_near(r.level, 160, 10);
  const TraceFrame at = trace_at(r.level, ending);
  EXPECT_EQ(at.text("arena"), "HALL1");
  // On the pad, or at its edge within the hero's half width.
  EXPECT_NEAR(at.num("x"), 130.0, 3.4);
  EXPECT_NEAR(at.num("y"), 66.0, 3.4);
  EXPECT_GT(r.level.back().num("z"), at.num("z") + 20.0) << "lifted away";
  EXPECT_FALSE(trace_of_mode(r.trace, "stream").empty()) << r.trace.back().mode();
}

// The exit pad outlasts whatever the hero fires or throws at it, stays
// where it lies, and his touch still ends the level: in LEVEL7 (the first
// level of a new game) from warp 5, eight units short of it, a burst of
// the gun; in LEVEL8 the heavy bomb thrown at it and the thump set off
// beside it (both taken on the walk east first).
TEST_P(PlayTraverse, TheExitPadOutlastsTheGunAndTheThrownItemsAndStillEndsTheLevel) {
  struct Attack {
    const char* what;
    PlayScript script;
    long long in_hall, walk_from;  // warped to the pad by then; walking onto it from then
  };
  PlayScript gun = start_level('8');
  gun.type(110, "t5").hold(130, "LCONTROL", 20).hold(160, "UP", 100);
  PlayScript items = start_level('9');
  items.hold(110, "UP", 34).type(150, "t5");
  items.tap(170, "5").tap(175, "RETURN");  // the heavy bomb
  items.tap(240, "4").tap(245, "RETURN");  // the thump
  items.hold(420, "UP", 100);
  for (const Attack& a : {Attack{"the gun", gun, 125, 160}, Attack{"the bomb and the thump", items, 165, 420}}) {
    const PlayRun r = run(a.script, int(a.walk_from) + 200);
    const TraceFrame before = trace_at(r.level, a.in_hall);
    ASSERT_EQ(before.text("arena"), "HALL1") << a.what << "\n" << trace_near(r.level, a.in_hall);
    const std::optional<AlienSeen> pad = alien_in(before, "EXIT.0");
    ASSERT_TRUE(pad) << a.what;
    bool attacked = false, gone = false;
    for (const TraceFrame& f : frames_between(r.level, a.in_hall, a.walk_from - 1)) {
      const std::optional<AlienSeen> now = alien_in(f, "EXIT.0");
      if (!now) {
        ADD_FAILURE() << a.what << ": the pad is gone at " << f.frame();
        gone = true;
        break;
      }
      EXPECT_EQ(now->x, pad->x) << a.what << " at " << f.frame();
      EXPECT_EQ(now->y, pad->y) << a.what << " at " << f.frame();
      EXPECT_EQ(now->z, pad->z) << a.what << " at " << f.frame();
      EXPECT_EQ(now->health, pad->health) << a.what << " at " << f.frame();
      attacked = attacked || f.integer("hits") > 0 || f.integer("state") == 805;
    }
    if (gone) continue;
    EXPECT_TRUE(attacked) << a.what;
    const long long ending = first_frame(r.level, a.walk_from, [](const TraceFrame& f) { return f.integer("state") >= 1000; });
    EXPECT_GE(ending, 0) << a.what << "\n" << trace_near(r.level, a.walk_from + 30, 10);
    EXPECT_NEAR(trace_at(r.level, ending).num("y"), pad->y, 3.4) << a.what << ": on the pad";
  }
}

// LEVEL3: the hero walks east through the doorway, the corridor and into
// the hall until its first pillar stops him; walks backwards the whole way
// back, across the band that hides the corridor, into the courtyard's west
// wall; then walks in circles against the walls of the courtyard, the
// corridor and the hall (warped to the last two with the codes t2 and t3).
TEST_P(PlayTraverse, WallsStopTheHeroWalkingAndTurningInEveryArena) {
  PlayScript s = start_level('4');
  s.hold(110, "UP", 220).hold(340, "DOWN", 450);
  s.hold(800, "UP", 100).hold(800, "LEFT", 100);
  s.type(910, "t2").hold(930, "UP", 90).hold(930, "LEFT", 90);
  s.type(1030, "t3").hold(1050, "UP", 90).hold(1050, "LEFT", 90);
  const PlayRun r = run(s, 1150);
  ASSERT_FALSE(r.level.empty());

  for (const TraceFrame& f : frames_between(r.level, PLAY_FROM, 1150))
    ASSERT_TRUE(on_the_floor_plan(f.num("x"), f.num("y"))) << "through a wall at\n" << trace_near(r.level, f.frame());

  // The connections are crossed both ways and the arena follows.
  const std::vector<std::string> walked = runs_of(frames_between(r.level, PLAY_FROM, 900), "arena");
  EXPECT_EQ(walked, (std::vector<std::string>{"ROOM1", "c1", "HALL1", "c1", "ROOM1"}));

  // Walking straight into the hall's pillar (x 100..104) and backwards into
  // the courtyard's west wall, he stays against them.
  for (const TraceFrame& f : frames_between(r.level, 300, 335)) {
    EXPECT_EQ(f.text("arena"), "HALL1");
    EXPECT_NEAR(f.num("x"), 99.4, 0.05) << f.frame();
  }
  for (const TraceFrame& f : frames_between(r.level, 770, 795)) EXPECT_NEAR(f.num("x"), 0.6, 0.05) << f.frame();

  // Turning while he walks, in each arena, he comes against its walls and
  // they hold him (the floor plan above holds for every frame).
  for (const auto& [from, arena] : {std::pair{810, "ROOM1"}, {940, "c1"}, {1060, "HALL1"}}) {
    const Trace turn = frames_between(r.level, from, from + 80);
    ASSERT_FALSE(turn.empty());
    EXPECT_EQ(turn.front().text("arena"), arena);
    EXPECT_GT(std::abs(turn.back().num("heading") - turn.front().num("heading")), 90.0) << arena;
    EXPECT_TRUE(std::any_of(turn.begin(), turn.end(),
                            [](const TraceFrame& f) { return !on_the_floor_plan(f.num("x"), f.num("y"), 0.65); }))
        << "never against a wall in " << arena;
  }

  // Walking back west, the corridor shows beyond the courtyard's doorway
  // until the hero crosses the band at x 22..26, which hides it. Each
  // trigger acts once, as he crosses it: had the band (crossed on the way
  // east) gone on firing, it would have hidden the corridor again.
  for (const TraceFrame& f : frames_between(r.level, 340, 790)) {
    if (f.text("arena") != "ROOM1") continue;
    if (f.num("x") > 30.0) {
      EXPECT_EQ(f.text("neighbour"), "c1") << f.frame();
    } else if (f.num("x") < 21.0) {
      EXPECT_EQ(f.text("neighbour"), "-") << f.frame();
    }
  }
}

// LEVEL3, from warp 4 at the foot of the courtyard's ramp: up the ramp onto
// the block (top at 4), a jump that comes down on the block again, then on
// over the block's east edge (x 52), down to the floor.
TEST_P(PlayTraverse, AJumpLandsOnTheFloorItLeftAndALedgeDropsTheHero) {
  PlayScript s = start_level('4');
  s.type(110, "t4").hold(130, "UP", 40).tap(200, "LMENU").hold(260, "UP", 30);
  const PlayRun r = run(s, 320);

  const TraceFrame before = trace_at(r.level, 199);
  ASSERT_GT(before.num("x"), 43.0) << trace_near(r.level, 199);
  ASSERT_LT(before.num("x"), 51.0);
  ASSERT_EQ(before.integer("air"), 0);
  double top = 0;
  for (const TraceFrame& f : frames_between(r.level, 200, 230)) top = std::max(top, f.num("z"));
  EXPECT_GT(top, 4.0 + 3.0) << "the jump rises";
  const TraceFrame landed = trace_at(r.level, 250);
  EXPECT_EQ(landed.integer("air"), 0);
  EXPECT_NEAR(landed.num("z"), 4.0, 0.05) << "on the block's top";
  EXPECT_NEAR(landed.num("x"), before.num("x"), 0.01) << "straight up and down";

  // Off the edge: in the air, falling, then on the floor beyond the block.
  const long long off = first_frame(r.level, 260, [](const TraceFrame& f) { return f.integer("air") == 1; });
  ASSERT_GE(off, 0) << trace_near(r.level, 275, 10);
  EXPECT_GT(trace_at(r.level, off).num("x"), 51.0);
  const TraceFrame floor = r.level.back();
  EXPECT_EQ(floor.integer("air"), 0);
  EXPECT_NEAR(floor.num("z"), 0.0, 0.05);
  EXPECT_GT(floor.num("x"), 53.0);
}

// LEVEL7: walking east over the five special weapons' pickups, then in the
// sniper view the rifle fires five times (one press each, a little more than
// its cool-down apart) and kills the practice target, and each special
// weapon is chosen by its number key and fired once.
TEST_P(PlayTraverse, TheSniperFiresFiveTimesAndEachSpecialWeaponIsTakenChosenAndFired) {
  PlayScript s = start_level('8');
  s.hold(110, "UP", 34).tap(160, "SPACE").tap(180, "1");
  for (int i = 0; i < 5; ++i) s.tap(220 + 35 * i, "LCONTROL");
  // A turn to the left puts the courtyard's east wall under the cross-hair
  // in place of the doorway: the thrown bone needs a spot in view to land.
  s.hold(380, "LEFT", 10);
  for (int k = 1; k <= 5; ++k) {
    const int at = 400 + 70 * (k - 1);
    s.tap(at, std::to_string(k + 1)).hold(at + 40, "LCONTROL", 4);
  }
  const PlayRun r = run(s, 760);

  const TraceFrame armed = trace_at(r.level, 159);
  ASSERT_EQ(armed.text("ammo"), "8,3,3,8,1") << "every kind picked up\n" << trace_near(r.level, 159);
  EXPECT_EQ(armed.integer("aliens") + 1, trace_at(r.level, 110).integer("aliens") - 4) << "the pickups are gone";

  // Five presses, five rifle shots, each within a few frames of its press;
  // the sniper view stays on throughout.
  for (int i = 0; i < 5; ++i) {
    const long long press = 220 + 35 * i;
    EXPECT_EQ(trace_at(r.level, press - 1).integer("shots"), i) << trace_near(r.level, press);
    EXPECT_EQ(trace_at(r.level, press + 10).integer("shots"), i + 1) << trace_near(r.level, press + 5);
  }
  for (const TraceFrame& f : frames_between(r.level, 190, 390)) {
    EXPECT_EQ(f.integer("sniper"), 1) << f.frame();
    EXPECT_EQ(f.integer("weapon"), 0) << f.frame();
  }
  EXPECT_GE(trace_at(r.level, 390).integer("hits"), 1);
  EXPECT_LT(trace_at(r.level, 390).integer("aliens"), armed.integer("aliens")) << "the target is down";

  // Each weapon: chosen, then one round of its kind gone after one press.
  auto ammo = [](const TraceFrame& f) {
    std::vector<int> a;
    std::istringstream in(f.text("ammo"));
    for (std::string n; std::getline(in, n, ',');) a.push_back(std::stoi(n));
    return a;
  };
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    const int at = 400 + 70 * (k - 1);
    const TraceFrame chosen = trace_at(r.level, at + 39);
    EXPECT_EQ(chosen.integer("weapon"), k) << trace_near(r.level, at + 20);
    std::vector<int> expected = ammo(chosen);
    ASSERT_EQ(expected.size(), 5u);
    expected[size_t(k - 1)] -= 1;
    EXPECT_EQ(ammo(trace_at(r.level, at + 69)), expected) << trace_near(r.level, at + 45);
    EXPECT_EQ(trace_at(r.level, at + 69).integer("sniper"), 1);
  }
}

// LEVEL6: walking east the hero takes the XD craft at x 40 and rides it
// until it throws him off six seconds later, while the gunner at the
// doorway shoots at him: each hit takes health and raises the red flash,
// which the frame lowers by 4 a frame.
TEST_P(PlayTraverse, TheXdCraftIsRiddenAndTheGunnersHitsFlashRed) {
  PlayScript s = start_level('7');
  s.hold(110, "UP", 290);
  const PlayRun r = run(s, 460);

  const long long mounted = first_frame(r.level, 110, [](const TraceFrame& f) { return f.text("ride") == "XD"; });
  ASSERT_GE(mounted, 0) << trace_near(r.level, 165, 10);
  EXPECT_NEAR(trace_at(r.level, mounted).num("x"), 40.0, 3.0);
  const long long thrown = first_frame(r.level, mounted, [](const TraceFrame& f) { return f.text("ride") == "-"; });
  ASSERT_GE(thrown, 0);
  EXPECT_NEAR(double(thrown - mounted), 180.0, 10.0) << "six seconds";

  int hits = 0;
  for (size_t i = 1; i < r.level.size(); ++i) {
    const TraceFrame &was = r.level[i - 1], &now = r.level[i];
    const long long flash = now.integer("flash"), before = was.integer("flash");
    if (now.integer("health") < was.integer("health")) {
      ++hits;
      EXPECT_GT(flash, before) << trace_near(r.level, now.frame());
    } else if (flash < before) {
      EXPECT_EQ(flash, std::max(before - 4, 0LL)) << trace_near(r.level, now.frame());
    }
  }
  EXPECT_GE(hits, 2) << "the gunner hits";
}

// LEVEL7: past the weapons, a short burst of the gun at the practice
// target (at x 44 on his line, 16 health) that leaves it standing pushes it
// on along the aim a little: a thirtieth of a unit for each point of health
// the hit takes, its bearing from him kept. It stops where the fire stops.
TEST_P(PlayTraverse, AGunBurstPushesATargetItLeavesStandingALittleAlongTheAim) {
  PlayScript s = start_level('8');
  s.hold(110, "UP", 40).hold(160, "LCONTROL", 12);
  const PlayRun r = run(s, 230);

  const std::optional<AlienSeen> at = alien_in(trace_at(r.level, 159), "TARGET.0");
  ASSERT_TRUE(at) << trace_near(r.level, 159);
  long long taken = 0;
  for (const TraceFrame& f : frames_between(r.level, 160, 230)) {
    const std::optional<AlienSeen> now = alien_in(f, "TARGET.0");
    ASSERT_TRUE(now) << "left standing, at " << f.frame();
    taken = at->health - now->health;
    EXPECT_NEAR(now->x - at->x, double(taken) / 30.0, 0.011) << trace_near(r.level, f.frame(), 1);
    EXPECT_EQ(now->y, at->y) << f.frame();
  }
  EXPECT_GE(taken, 10) << "the burst's hits";
  EXPECT_EQ(r.level.back().text("TARGET.0"), trace_at(r.level, 190).text("TARGET.0")) << "no drift";
}

// LEVEL6: the XD craft's ride ends in a jump that takes the hero clear of
// it (he starts it at the craft's own place, inside its body). He lands
// against it, walks a step away, and once the craft has stood three
// seconds untouched it is to be had again: walking backwards into it
// mounts it once more.
TEST_P(PlayTraverse, ThrownOffTheXdCraftTheHeroJumpsClearAndCanRideItAgain) {
  PlayScript s = start_level('7');
  s.hold(110, "UP", 70).hold(400, "UP", 6).hold(470, "DOWN", 60);
  const PlayRun r = run(s, 540);

  const long long mounted = first_frame(r.level, 110, [](const TraceFrame& f) { return f.text("ride") == "XD"; });
  ASSERT_GE(mounted, 0) << trace_near(r.level, 170, 10);
  const long long thrown = first_frame(r.level, mounted, [](const TraceFrame& f) { return f.text("ride") == "-"; });
  ASSERT_GE(thrown, 0);
  ASSERT_LT(thrown, 400);
  double top = 0;
  for (const TraceFrame& f : frames_between(r.level, thrown, thrown + 30)) top = std::max(top, f.num("z"));
  EXPECT_GT(top, 5.0) << "the jump off it\n" << trace_near(r.level, thrown, 5);

  // Down again, clear of the craft's body (4 long, 2.4 wide) by more than
  // his half width.
  const TraceFrame down = trace_at(r.level, 395);
  const std::optional<AlienSeen> craft = alien_in(down, "XD.0");
  ASSERT_TRUE(craft);
  EXPECT_EQ(down.num("z"), 0.0) << trace_near(r.level, 395);
  EXPECT_EQ(down.integer("state"), 100);
  EXPECT_GT(std::abs(down.num("x") - craft->x), 2.6) << trace_near(r.level, 395);

  EXPECT_GT(trace_at(r.level, 469).num("x"), down.num("x")) << "a step away";
  const long long again = first_frame(r.level, 470, [](const TraceFrame& f) { return f.text("ride") == "XD"; });
  EXPECT_GE(again, 0) << "mounted again\n" << trace_near(r.level, 450, 10);
}

// LEVEL6 walked east over its pickups: the lightning drops the cow on the
// alien ahead, and the gunner stands in view at the doorway. Their plain
// grey parts are drawn in a palette colour: nothing asks for a texture a
// material lacks, which the development log would report.
TEST_P(PlayTraverse, TheModelsOfLevelSixAskForNoTextureTheyLack) {
  PlayScript s = start_level('7');
  s.hold(110, "UP", 60);
  const PlayRun r = play(GetParam(), data_, s, 260, {"zul_development=1"});
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  ASSERT_FALSE(r.level.empty());
  EXPECT_GT(r.level.back().num("x"), 28.0) << "over the lightning";
  EXPECT_EQ(read_text(data_ / "debug.err").find("Bad OBA/OB3/BSP color"), std::string::npos);
}

// Every level the title menu starts (LEVEL3 to LEVEL8) loads and plays its
// first seconds without a line in the development log of a type, a sound
// or a texture not found or a script's return without its call. With -small
// the levels come from TRAVSMAL, the smaller set: they play the same with
// TRAVERSE gone.
TEST_P(PlayTraverse, EveryLevelStartsWithNothingMissingFromTraverseOrItsSmallerSet) {
  for (const bool small : {false, true}) {
    if (small) fs::remove_all(data_ / "TRAVERSE");
    for (const char key : {'4', '5', '6', '7', '8', '9'}) {
      SCOPED_TRACE(std::string(small ? "-small, key " : "key ") + key);
      write_script(data_, start_level(key).hold(PLAY_FROM, "UP", 40).text());
      fs::remove(data_ / "debug.err");
      fs::remove(data_ / "trace.txt");
      std::vector<std::string> args = {"-keysT", "-dev"};
      if (small) args.push_back("-small");
      const RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, args,
                                      {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_FRAMES=200"});
      ASSERT_EQ(r.exit_code, 0) << r.err;
      const Trace level = trace_of_mode(read_trace(data_ / "trace.txt"), "traverse");
      ASSERT_FALSE(level.empty());
      EXPECT_GT(level.back().num("x"), 12.0) << "he walks";
      EXPECT_EQ(faults_logged(data_ / "debug.err"), "");
    }
  }
}

// LEVEL6's hall: the extra health at (112, 24) behind the pillar, beside
// which the hero stands. Once its first look about has started (at a
// random moment) it runs from him, its gravity on, and the floor holds it:
// no parachute ever opens over it, as one would over a pickup falling
// through the floor (the hall's count of aliens stays what it was).
TEST_P(PlayTraverse, TheHallsExtraHealthRunsOnTheFloor) {
  PlayScript s = start_level('7');
  s.type(PLAY_FROM, "t2").hold(130, "UP", 70);
  const PlayRun r = run(s, 1300);
  const Trace hall = frames_between(r.level, 200, 1299);
  ASSERT_FALSE(hall.empty());
  EXPECT_NEAR(hall.front().num("x"), 99.4, 0.5) << "at the pillar, within 20 of it";
  for (const TraceFrame& f : hall) {
    ASSERT_EQ(f.text("arena"), "HALL1");
    ASSERT_EQ(f.integer("aliens"), hall.front().integer("aliens")) << trace_near(r.level, f.frame());
  }
}

// LEVEL6: backing from the start onto the mine at x 3. The hero dies: the
// red flash rises by 3 a frame with the skull drawn at its size in the
// middle of the view, and once it passes 255 the game goes back to the
// title menu.
TEST_P(PlayTraverse, DyingShowsTheSkullAndEndsInTheTitleMenu) {
  PlayScript s = start_level('7');
  s.hold(110, "DOWN", 60);
  const PlayRun r = play(GetParam(), data_, s, 190, {"ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=5"});
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;

  const long long dead = first_frame(r.level, 110, [](const TraceFrame& f) { return f.integer("state") == 1002; });
  ASSERT_GE(dead, 0) << trace_near(r.level, 125, 10);
  EXPECT_EQ(trace_at(r.level, dead).integer("health"), 0);
  const Trace dying = frames_between(r.level, dead, r.level.back().frame());
  for (size_t i = 1; i + 1 < dying.size(); ++i) {
    EXPECT_EQ(dying[i].integer("state"), 1002);
    EXPECT_EQ(dying[i].integer("flash"), dying[i - 1].integer("flash") + 3) << trace_near(dying, dying[i].frame());
  }
  EXPECT_GT(dying[dying.size() - 2].integer("flash"), 252);
  EXPECT_EQ(dying.back().integer("flash"), 0) << "passed 255";
  EXPECT_EQ(trace_at(r.trace, dying.back().frame() + 1).mode(), "title");

  // The skull: a white disc as wide as the flash is high, centred in the
  // view, in a frame of the dying with a large flash.
  long long at = -1;
  for (const TraceFrame& f : dying)
    if (f.frame() % 5 == 0 && f.integer("flash") >= 200 && f.integer("flash") <= 250) at = f.frame();
  ASSERT_GE(at, 0);
  const PngImage img = png_read_file(shot(data_, int(at)).string());
  ASSERT_TRUE(img.ok) << img.error;
  const int radius = int(trace_at(r.level, at).integer("flash")) / 2;
  for (const auto& [x, y] : {std::pair{320, 240}, {320 - radius + 12, 240}, {320, 240 + radius - 12}}) {
    const std::array<u8, 3> c = rgb(img, x, y);
    EXPECT_GE(std::min({c[0], c[1], c[2]}), 200) << x << "," << y;
  }
  const std::array<u8, 3> beside = rgb(img, 320 - radius - 12, 240);
  EXPECT_LT(std::min({beside[0], beside[1], beside[2]}), 200) << "outside the skull";
}

// LEVEL3, from warp 4 at the foot of the courtyard's ramp (x 30..42, rising
// from 0 to 4) walking up it onto the block (x 42..52, top at 4): the feet
// stay on the floor all the way, not sunk into the ramp or the block top.
TEST_P(PlayTraverse, WalkingUpTheRampKeepsTheFeetOnTheFloor) {
  PlayScript s = start_level('4');
  s.type(110, "t4").hold(130, "UP", 40);
  const PlayRun r = run(s, 200);

  int on_ramp = 0, on_block = 0;
  for (const TraceFrame& f : frames_between(r.level, 130, 200)) {
    const double x = f.num("x"), z = f.num("z");
    if (x > 31.0 && x < 41.0) {
      ++on_ramp;
      EXPECT_NEAR(z, (x - 30.0) / 3.0, 0.05) << "on the ramp, frame " << f.frame();
    } else if (x > 43.0 && x < 51.0) {
      ++on_block;
      EXPECT_NEAR(z, 4.0, 0.05) << "on the block's top, frame " << f.frame();
    }
  }
  EXPECT_GT(on_ramp, 3) << trace_near(r.level, 150, 25);
  EXPECT_GT(on_block, 3) << trace_near(r.level, 165, 10);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, PlayTraverse, ::testing::Values("swgame", "d3dgame"), test_name);
