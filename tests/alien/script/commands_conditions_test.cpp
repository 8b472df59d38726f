// The conditions of the first opcode range against a hand-built scene:
// which branch each takes, what the hit tests clear, the chance draws at
// their edges, the counts of obeying aliens and the chain release.
#include <functional>

#include "alien/script/command_others.h"
#include "alien/script/commands.h"
#include "alien/script/command_fixture.h"
#include "mkdata/command_file_writer.h"

namespace {

struct Case {
  const char* condition;  // the condition up to its action
  std::function<void(Alien&)> given;
  bool taken;
};

class ConditionTest : public CommandTest {
 protected:
  // Each case in a fresh scene: the condition's branch taken or not.
  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.condition);
      fresh();
      Alien& a = script(std::string("main: ") + c.condition + BRANCHES);
      if (c.given) c.given(a);
      run();
      EXPECT_EQ(a.vars[0], c.taken ? 1.0f : 0.0f);
      EXPECT_FALSE(logged("bad command stream")) << log_text();
    }
  }
};

TEST_F(ConditionTest, StateOfTheAlienDecidesTheBranch) {
  const u8 dummy_anim[4] = {};
  check({
                   {"IfAnimDone", nullptr, true},
                   {"IfAnimDone", [&](Alien& a) { a.anim = dummy_anim; }, false},
                   {"IfAnimDone", [&](Alien& a) { a.anim = dummy_anim, a.anim_stop = ANIM_PLAYED_OUT; }, true},
                   {"IfAnimFrame 5", [&](Alien& a) { a.anim = dummy_anim, a.anim_frame = 3; }, false},
                   {"IfAnimFrame 5", [&](Alien& a) { a.anim = dummy_anim, a.anim_frame = 4; }, true},
                   {"IfAnimFrame 0", [&](Alien& a) { a.anim = dummy_anim, a.anim_frame = -1; }, true},
                   {"IfNoLeader", nullptr, true},
                   {"IfNoLeader", [](Alien& a) { a.follow = &a; }, false},
                   {"IfOnFloor", [](Alien& a) { a.motion_flags = 0x02; }, true},
                   {"IfOnFloor", [](Alien& a) { a.motion_flags = 0x01; }, false},
                   {"IfNoMotion", nullptr, true},
                   {"IfNoMotion", [](Alien& a) { a.motion_mode = 43; }, false},
                   {"IfNoPath", nullptr, true},
                   {"IfPathPoint 7", nullptr, true},
                   {"IfVerticalSpeed lt -5", [](Alien& a) { a.vel[2] = -6; }, true},
                   {"IfVerticalSpeed lt -5", [](Alien& a) { a.vel[2] = -5; }, false},
                   {"IfHealth in 5 10", [](Alien& a) { a.health = 10; }, true},
                   {"IfHealth in 5 10", [](Alien& a) { a.health = 11; }, false},
                   {"IfHealth out 5 10", [](Alien& a) { a.health = 11; }, true},
                   {"IfNotInCurrentArena", nullptr, false},
                   {"IfNotInCurrentArena", [](Alien&) { hero_damp.current_arena = nullptr; }, true},
                   {"IfAlert", nullptr, false},
                   {"IfAlert", [](Alien&) { hero_damp.alert_timer = 3; }, true},
                   {"IfCarryingHero", [](Alien& a) { hero_damp.ride_alien = &a; }, false},
                   {"IfCarryingHero", [](Alien& a) { hero_damp.ride_alien = &a, hero_damp.riding = 1; }, true},
                   {"IfCoverFound", nullptr, false},
                   {"IfDebugKey", [](Alien&) { key_flags.f4_hit = 1; }, false},
                   {"IfDebugKey", [](Alien&) { key_flags.f4_hit = 1, shell.debug_keys_d = 1; }, true},
                   {"IfDebugKey", [](Alien&) { shell.debug_keys_d = 1; }, false},
               });
}

TEST_F(ConditionTest, PathPointCountsWholeStepsOfThePathTime) {
  struct {
    u32 n;
    f32 time;
    bool taken;
  } cases[] = {{0, 0.0f, true}, {0, 15.5f, true}, {5, 3.9f, false}, {5, 4.0f, true}, {5, 4.9f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " at " + std::to_string(c.time));
    fresh();
    Alien& a = script("main: IfPathPoint " + std::to_string(c.n) + BRANCHES);
    a.path = data_at(append(line_path()));
    a.resume = at("main");
    a.path_time = c.time;
    run();
    EXPECT_EQ(a.vars[0], c.taken ? 1.0f : 0.0f);
  }
}

TEST_F(ConditionTest, HitTestsReadAndClearTheHitByte) {
  struct {
    const char* condition;
    u8 hit_part;
    bool taken;
    u8 after;
  } cases[] = {
      {"IfHit", 0, false, 0},
      {"IfHit", 0xFD, false, 0xFD},  // an area hit from another alien is not a hit here
      {"IfHit", 0xFE, true, 0},
      {"IfHitPart \"HEAD\"", 2, true, 0},  // the hit byte n names part n - 1
      {"IfHitPart \"BODY\"", 2, false, 2},
      {"IfHitPart \"HEAD\"", 0, false, 0},
      {"IfHitPart \"HEAD\"", 3, false, 3},  // past the type's two parts
      {"IfHitPart \"ANY\"", 1, true, 0},
      {"IfHitPart \"\" \"ANY\"", 1, true, 1},  // the second form leaves the byte
      {"IfHitPart \"\" \"BODY\"", 1, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.condition) + " " + std::to_string(c.hit_part));
    fresh();
    // A second test in the same run sees what the first left.
    Alien& a = script(std::string("main: ") + c.condition +
                      " goto yes\n EndRun\nyes: SetVar own.0 1\n IfHit goto again\n EndRun\nagain: SetVar own.1 1\n "
                      "EndRun\n");
    a.hit_part = c.hit_part;
    alien_run_commands(a);
    EXPECT_EQ(a.vars[0], c.taken ? 1.0f : 0.0f);
    EXPECT_EQ(a.vars[1], c.taken && c.after != 0 && c.after != 0xFD ? 1.0f : 0.0f);
    EXPECT_EQ(a.hit_part, 0) << "the end of a run clears the hit";
  }
}

TEST_F(ConditionTest, TheHeroAndTheTargetDecideTheBranch) {
  check({
                   {"IfHeroInRect 0 0 10 10", [](Alien&) { hero_at(10, 0, 99); }, true},
                   {"IfHeroInRect 0 0 10 10", [](Alien&) { hero_at(10.01f, 5, 0); }, false},
                   {"IfHeroInBox 0 0 0 10 10 5", [](Alien&) { hero_at(0, 10, 5); }, true},
                   {"IfHeroInBox 0 0 0 10 10 5", [](Alien&) { hero_at(5, 5, 5.5f); }, false},
                   // The alien stands at (2, 2); the hero is the script target.
                   {"IfTargetDistance lt 5.1", [](Alien&) { hero_at(5, 6, 0); }, true},
                   {"IfTargetDistance lt 4.9", [](Alien&) { hero_at(5, 6, 0); }, false},
                   {"IfTargetAngle lt 10", [](Alien& a) { hero_at(2, 9, 0), a.heading = 95; }, true},
                   {"IfTargetAngle gt 170", [](Alien& a) { hero_at(2, -9, 0), a.heading = 95; }, true},
                   {"IfTargetAngle in 89 91", [](Alien& a) { hero_at(2, 9, 0), a.heading = 0; }, true},
                   // Over x and y only while on a floor, else in 3-D.
                   {"IfMoveTargetDistance eq 3",
                    [](Alien& a) { a.move_target[0] = 5, a.move_target[1] = 2, a.move_target[2] = 5; }, false},
                   {"IfMoveTargetDistance eq 3",
                    [](Alien& a) {
                      a.move_target[0] = 5, a.move_target[1] = 2, a.move_target[2] = 5;
                      a.motion_flags = 0x02;
                    },
                    true},
                   {"IfMoveTargetDistance eq 5", [](Alien& a) { a.move_target[0] = 5, a.move_target[1] = 2,
                                                                a.move_target[2] = 5; }, true},
               });
}

TEST_F(ConditionTest, SightAndViewTestsLookThroughTheRoom) {
  check({
                   // The alien at (2, 2) faces east along the room.
                   {"IfSeesHero 20 30", [](Alien&) { hero_at(8, 2, 0); }, true},
                   {"IfSeesHero 5 30", [](Alien&) { hero_at(8, 2, 0); }, false},      // out of range
                   {"IfSeesHero 20 30", [](Alien&) { hero_at(2, 8, 0); }, false},     // beside, past the cone
                   {"IfSeesHero 20 30", [](Alien&) { hero_at(14, 2, 0); }, false},    // behind the east wall
                   {"IfNotSeesHero 20 30", [](Alien&) { hero_at(14, 2, 0); }, true},
                   {"IfNotSeesHero 20 30", [](Alien&) { hero_at(8, 2, 0); }, false},
                   // The hero at (8, 2) looking west sees the alien between 3 and 10 away.
                   {"IfInHeroView 3 10 30", [](Alien&) { hero_at(8, 2, 0, 180); }, true},
                   {"IfInHeroView 3 10 30", [](Alien&) { hero_at(8, 2, 0, 0); }, false},
                   {"IfInHeroView 7 10 30", [](Alien&) { hero_at(8, 2, 0, 180); }, false},
                   // Probes into the room's walls and floor.
                   {"IfBlocked 0 10", nullptr, true},
                   {"IfBlocked 0 5", nullptr, false},
                   {"IfBlocked 90 10", nullptr, true},
                   {"IfBlocked 180 1", nullptr, false},
                   {"IfGroundBelow 1", [](Alien& a) { a.pos[2] = 0.5f; }, true},
                   {"IfGroundBelow 1", [](Alien& a) { a.pos[2] = 1.5f; }, false},
               });
}

TEST_F(ConditionTest, TouchingTheHeroNeedsBoxAndPart) {
  check({
                   // The soldier at (2, 2): body 1..3 x 1..3 x 0..4, head up to 5.
                   {"IfTouchingHero",
                    [](Alien&) {
                      const f32 box[6] = {2.5f, 2.5f, 0, 4, 4, 2};
                      std::copy(box, box + 6, hero_damp.box);
                    },
                    true},
                   {"IfTouchingHero",
                    [](Alien&) {
                      const f32 box[6] = {3.5f, 3.5f, 0, 4, 4, 2};
                      std::copy(box, box + 6, hero_damp.box);
                    },
                    false},
                   {"IfTouchingHero",  // the box is grown by the hit scale
                    [](Alien& a) {
                      const f32 box[6] = {3.5f, 3.5f, 0, 4, 4, 2};
                      std::copy(box, box + 6, hero_damp.box);
                      a.hit_scale = 2.0f;
                    },
                    false},  // the parts still do not reach the hero
                   {"IfTouchingHero",  // a shot reports its touch through its motion
                    [](Alien& a) { a.motion_mode = 61, a.motion_flags = 0x04; }, true},
                   {"IfTouchingHero", [](Alien& a) { a.motion_mode = 61; }, false},
               });
}

TEST_F(ConditionTest, ChancesDrawAFreshNumberEachTest) {
  // The seeds whose next draw out of 10000 is 333 and 334: a chance per
  // second of 1 second at 30 frames a second is true up to 333.
  auto seed_drawing = [](int wanted) {
    for (u32 seed = 1;; ++seed) {
      game_srand(seed);
      if (random_range(10000) == wanted) return seed;
    }
  };
  const u32 at_333 = seed_drawing(333), at_334 = seed_drawing(334);
  check({
                   {"IfChancePerSecond 1", [=](Alien&) { game_srand(at_333); }, true},
                   {"IfChancePerSecond 1", [=](Alien&) { game_srand(at_334); }, false},
                   {"IfChance 3.34", [=](Alien&) { game_srand(at_333); }, true},
                   {"IfChance 3.33", [=](Alien&) { game_srand(at_333); }, false},
                   {"IfChance 0", nullptr, false},
                   {"IfChance 100", nullptr, true},
               });
}

TEST_F(ConditionTest, CountsTakeTheTypeAndWhoWouldObey) {
  struct {
    const char* condition;
    bool taken;
  } cases[] = {
      // Three crates in the arena (one dead, one led by a stronger alien),
      // one in arena 1.
      {"IfTypeCount \"CRATE\" eq 3", true},  // living with health, any leader
      {"IfCount \"CRATE\" 2", true},         // the one led by a stronger commander does not obey
      {"IfCount \"CRATE\" 3", false},
      {"IfCount \"XG\" 1", true},  // the scripted soldier counts itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.condition);
    fresh();
    Alien& a = script(std::string("main: ") + c.condition + BRANCHES);
    a.command_priority = 2;
    a.obey_level = 5;
    Alien& boss = spawn("CRATE");
    boss.command_priority = 3;
    boss.obey_level = 5;
    Alien& led = spawn("CRATE");
    led.follow = &boss;
    led.obey_level = 5;
    spawn("CRATE").obey_level = 2;
    alien_free(&spawn("CRATE"));
    spawn("CRATE", {}, 0, 1).obey_level = 5;
    run();
    EXPECT_EQ(a.vars[0], c.taken ? 1.0f : 0.0f);
  }
}

TEST_F(ConditionTest, ObedienceNeedsAWeakerLeaderAndAHighEnoughObeyLevel) {
  load_level_script("main: EndRun\n");
  Alien& commander = spawn("XG");
  commander.command_priority = 4;
  Alien& weak = spawn("XG");
  weak.command_priority = 3;
  Alien& strong = spawn("XG");
  strong.command_priority = 4;
  Alien& r = spawn("CRATE");
  struct {
    Alien* leader;
    u8 obey_level;
    bool obeys;
  } cases[] = {{nullptr, 4, true}, {nullptr, 3, false}, {&commander, 9, true}, {&weak, 4, true}, {&strong, 9, false}};
  for (const auto& c : cases) {
    r.follow = c.leader;
    r.obey_level = c.obey_level;
    EXPECT_EQ(alien_obeys(commander, r), c.obeys);
  }
}

TEST_F(ConditionTest, ReleaseChainFreesTheHighestFollowersAndActsForEmptyRounds) {
  struct {
    int followers;
    int rounds;
    std::vector<bool> released;  // by ID 0, 1, 2
    f32 actions;
  } cases[] = {{3, 2, {false, true, true}, 0}, {1, 2, {true}, 1}, {0, 3, {}, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.followers) + " followers, " + std::to_string(c.rounds) + " rounds");
    fresh();
    Alien& a = script("main: ReleaseChain " + std::to_string(c.rounds) +
                      " gosub count\n EndRun\ncount: AddVar own.0 1\n Return\n");
    std::vector<Alien*> chain;
    for (int i = 0; i < c.followers; ++i) {
      Alien& f = spawn("CRATE", {}, u16(i));
      f.follow = &a;
      f.motion_mode = 30;
      chain.push_back(&f);
    }
    Alien& other = spawn("CRATE", {}, 9);  // not in chain motion
    other.follow = &a;
    run();
    for (size_t i = 0; i < chain.size(); ++i) {
      EXPECT_EQ(chain[i]->follow == nullptr, c.released[i]) << i;
      EXPECT_EQ(chain[i]->motion_mode, c.released[i] ? 0 : 30) << i;
    }
    EXPECT_EQ(other.follow, &a);
    EXPECT_EQ(a.vars[0], c.actions);
  }
}

TEST_F(ConditionTest, ConditionsWithBrokenOperandsStopTheScript) {
  for (const char* text : {
           "main: .u8 42 0 0\n",                 // IfHitPart: the second name runs off the end
           "main: .u8 22 0x33\n",                // IfHit with an action byte that is none of the four
           "main: .u8 10 3 0x58 0x47 0x21 1\n",  // IfCount: a name without its terminator
       }) {
    SCOPED_TRACE(text);
    fresh();
    Alien& a = script(text);
    run();
    EXPECT_EQ(a.resume, nullptr);
    EXPECT_TRUE(logged("bad command stream"));
  }
}

}  // namespace
