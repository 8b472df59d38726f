// Conditions of the second opcode range: each case is one condition run by
// a fresh alien against a hand-set world; the branch it takes is read back
// from the alien's own variable 0 (1 taken, 2 not taken).
#include <functional>

#include "alien/script/commands2.h"
#include "alien/script/interpreter.h"
#include "alien/alive_fixture.h"
#include "level/traverse/geometry_fixture.h"
#include "platform/sound.h"

namespace {

// Runs script conditions from tables and checks which branch an alien took. A table becomes one
// script text with a numbered block per row; check loads it once, then for each row resets the
// hero, bullet and effects globals, spawns an alien, points it at its block, applies the row's
// setup and runs it. Tests that look at something other than a plain branch, such as a cleared
// hit, a held wait or a stopped script, load their own text and drive the alien directly. The
// script has to be loaded before a label is looked up, and arena fields a test changes are not
// part of the reset.
struct ConditionCase {
  const char* what;
  const char* condition;  // without its action, or with "{}" where it stands
  // May be null, in which case the condition meets the world just as reset_world and spawn left
  // it.
  std::function<void(Alien&, Arena&)> set;
  bool taken;
};

class SecondRangeConditions : public AliveTest {
 protected:
  // One script block per case: "cI: <condition> goto yI", then the false
  // and the true path.
  void load_cases(const std::vector<ConditionCase>& cases) {
    std::string text;
    for (size_t i = 0; i < cases.size(); ++i) {
      const std::string n = std::to_string(i);
      std::string line = cases[i].condition;
      // Most conditions end with their action, so it is appended. A condition with an operand
      // behind the action marks the gap: for row 3, IfOwnSound 1 {} "HUM" becomes IfOwnSound 1
      // goto y3 "HUM".
      const size_t gap = line.find("{}");
      // The spaces on both sides keep the words apart whether the action is appended or put into a
      // gap.
      const std::string action = " goto y" + n + " ";
      if (gap == std::string::npos) line += action;
      else line.replace(gap, 2, action);
      // The false path writes 2 instead of leaving the variable alone, so a script that stopped on
      // an error, with the variable still 0, matches neither expected value.
      text += "c" + n + ": " + line + "\n SetVar own.0 2\n EndRun\n";
      text += "y" + n + ": SetVar own.0 1\n EndRun\n";
    }
    load_level_script(text);
  }
  void check(const std::vector<ConditionCase>& cases) {
    load_cases(cases);
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].what);
      // Comes before the spawn and the row's setup: hero_damp may still point to an alien of the
      // previous row, which has been freed by now.
      reset_world();
      Alien& a = spawn("XG", {0, 0, 0});
      a.resume = at("c" + std::to_string(i));
      // Runs after the alien is spawned and given its label, so a row can override its position,
      // heading or any other field before the condition is read.
      if (cases[i].set) cases[i].set(a, arena(0));
      alien_run_commands(a);
      EXPECT_EQ(a.vars[0], cases[i].taken ? 1.0f : 2.0f);
      // Also frees what the row's setup spawned. A crate left at the origin by one area row would
      // turn the later row that expects no crate in the box true.
      clear_arena();
    }
  }
  // Frees every alien of arena 0 (sounds the tests lent them first).
  void clear_arena() {
    for (Alien* x : living(arena(0))) {
      // The sound points to a static channel inside a test, so it is detached before the alien is
      // freed.
      x->sound = nullptr;
      alien_free(x);
    }
    arena_reap_aliens(&arena(0));
  }
  // Only its address matters, as a non-null floor for the hero. Being static, it can be named by a
  // row's lambda that captures nothing.
  static inline Face floor_face_{};
  void reset_world() {
    hero_damp = HeroDamp{};
    // The fresh HeroDamp above has dropped the arena, so it is set again for conditions that
    // depend on where the hero is.
    hero_damp.current_arena = &arena(0);
    hero_play = HeroPlay{};
    bullets = {};
    shell.extra_effects = 0;
  }
};

TEST_F(SecondRangeConditions, TestsOfTheAlienItself) {
  // IfStopped needs both a stuck count and motion mode 0: the rows break one of the two at a time.
  // The box rows use the alien at the origin, which lies exactly on the corner of the first box
  // and is left out once the box starts at x 0.5.
  check({
      {"heading -30 compares 330", "IfHeading in 329.9 330.1", [](Alien& a, Arena&) { a.heading = -30; }, true},
      {"heading 725 compares 5", "IfHeading in 4.9 5.1", [](Alien& a, Arena&) { a.heading = 725; }, true},
      {"heading 10 is not above 20", "IfHeading gt 20", [](Alien& a, Arena&) { a.heading = 10; }, false},
      {"speed", "IfSpeed gt 2", [](Alien& a, Arena&) { a.speed = 3; }, true},
      {"taken by the hero", "IfTakenByHero", [](Alien& a, Arena&) { a.flags[2] = AF2_HELD; }, true},
      {"not taken", "IfTakenByHero", nullptr, false},
      {"hit kind", "IfHitKind -4", [](Alien& a, Arena&) { a.state_byte = -4; }, true},
      {"other hit kind", "IfHitKind -5", [](Alien& a, Arena&) { a.state_byte = -4; }, false},
      {"stopped after being stuck", "IfStopped", [](Alien& a, Arena&) { a.stuck_count = 1; }, true},
      {"stopped but never stuck", "IfStopped", nullptr, false},
      {"moving and stuck", "IfStopped", [](Alien& a, Arena&) { a.stuck_count = 1, a.motion_mode = 43; }, false},
      {"box bounds are inclusive", "IfInBox 0 0 0 1 1 1", nullptr, true},
      {"outside the box", "IfInBox 0.5 0 0 1 1 1", nullptr, false},
      {"position axis 1", "IfPosition 1 eq 7", [](Alien& a, Arena&) { a.pos[1] = 7; }, true},
      {"position axis 9 is z", "IfPosition 9 eq 3", [](Alien& a, Arena&) { a.pos[2] = 3; }, true},
      {"control alien", "IfControlAlien", [](Alien& a, Arena&) { hero_damp.control_alien = &a; }, true},
      {"not the control alien", "IfControlAlien", nullptr, false},
      {"effects flag 1", "IfEffectsFlag 1", [](Alien&, Arena&) { shell.extra_effects = 1; }, true},
      {"effects flag 0 against 1", "IfEffectsFlag 0", [](Alien&, Arena&) { shell.extra_effects = 1; }, false},
  });
}

TEST_F(SecondRangeConditions, TestsOfTheHeroAndTheTarget) {
  // Offsets are hero less alien: with the hero at y 0 and the alien at y 5 that is -5, compared as
  // 5 unless bit 0x80 of the axis operand asks for the sign. Bearings are heading less direction:
  // heading 0 and a hero at 90 degrees give -90. The distance row puts the hero 100 up to show
  // that height is left out: 3 and 4 give 5.
  check({
      {"target distance over x and y", "IfTargetDistanceXY eq 5", [](Alien&, Arena&) { hero_at(3, 4, 100); }, true},
      {"hero offset as absolute value", "IfHeroOffset 1 eq 5", [](Alien& a, Arena&) { a.pos[1] = 5; }, true},
      {"hero offset signed", "IfHeroOffset 0x81 eq -5", [](Alien& a, Arena&) { a.pos[1] = 5; }, true},
      {"hero offset axis 3 names nothing", "IfHeroOffset 3 eq 0", nullptr, false},
      {"target behind: bearing 180", "IfTargetBearing eq 180", [](Alien&, Arena&) { hero_at(-10, 0, 0); }, true},
      {"target on the left: bearing -90", "IfTargetBearing eq -90", [](Alien&, Arena&) { hero_at(0, 10, 0); }, true},
      {"a heading of many turns still compares", "IfTargetBearing in -180 180",
       [](Alien& a, Arena&) {
         // At this size neighbouring floats lie far more than 360 apart, so adding or subtracting
         // single turns would change nothing and a loop doing so would never end. The row passes
         // only if the bearing still comes out within -180 to 180.
         a.heading = 1.0e20f;
         hero_at(0, 10, 0);
       },
       true},
      {"hero health", "IfHeroHealth eq 40", [](Alien&, Arena&) { hero_play.health = 40; }, true},
      {"gatling ammunition", "IfHeroCounter 0 eq 7", [](Alien&, Arena&) { hero_play.gatling_ammo = 7; }, true},
      {"weapon 5 ammunition", "IfHeroCounter 5 eq 3", [](Alien&, Arena&) { hero_play.ammo[4] = 3; }, true},
      {"counter 6 names nothing", "IfHeroCounter 6 eq 0", nullptr, false},
      {"hero on a floor", "IfHeroOnFloor", [](Alien&, Arena&) { hero_damp.floor_face = &floor_face_; }, true},
      {"hero in the air", "IfHeroOnFloor", nullptr, false},
      {"carrying the firing hero low", "IfCarryingHeroLow",
       [](Alien& a, Arena&) { hero_damp.ride_alien = &a, hero_damp.gun_on = 1, hero_damp.platform_top = 0; }, true},
      {"carrying the hero above its top", "IfCarryingHeroLow",
       [](Alien& a, Arena&) {
         // Same rider and same firing as in the row before; only the hero's height differs, so it
         // alone makes the condition false.
         hero_damp.ride_alien = &a, hero_damp.gun_on = 1;
         hero_at(0, 0, 1);
       },
       false},
      {"carrying the hero not firing", "IfCarryingHeroLow", [](Alien& a, Arena&) { hero_damp.ride_alien = &a; },
       false},
      {"no second special", "IfNoSecondSpecial", nullptr, true},
      {"no second special to see", "IfSeesSecondSpecial", nullptr, false},
      {"second special in open sight", "IfSeesSecondSpecial",
       [](Alien& a, Arena&) { hero_damp.special_alien_2 = &a; }, true},
      {"item count of an empty inventory", "IfItemCount 3 eq 0", nullptr, true},
  });
}

TEST_F(SecondRangeConditions, TestsOfOtherAliensAndArenaState) {
  // Arena counters are numbered from 1, so counter 3 is counters[2]. Numbers outside the range
  // make the condition false even when compared with 0, instead of reading as an empty counter. A
  // linked alien at distance zero compares as 1, which keeps it apart from having no linked alien,
  // which compares as 0.
  check({
      {"arena counter 3", "IfArenaCounter 3 eq 5", [](Alien&, Arena& r) { r.counters[2] = 5; }, true},
      {"arena counter 0 names nothing", "IfArenaCounter 0 eq 0", nullptr, false},
      {"arena counter 17 names nothing", "IfArenaCounter 17 eq 0", nullptr, false},
      {"no linked alien compares 0", "IfLinkedDistance eq 0", nullptr, true},
      {"linked at the same point compares 1", "IfLinkedDistance eq 1", [](Alien& a, Arena&) { a.linked = &a; },
       true},
      {"no linked alien: bearing 0", "IfLinkedBearing eq 0", nullptr, true},
      {"reference point 9 names nothing", "IfPointSeesHero 9 1000", nullptr, false},
      {"hero within range of a point in open sight", "IfPointSeesHero 0 10", [](Alien&, Arena&) { hero_at(3, 0, 0); },
       true},
      {"hero beyond range", "IfPointSeesHero 0 2", [](Alien&, Arena&) { hero_at(3, 0, 0); }, false},
      {"nothing under the probe", "IfProbeClear 0 0 0", nullptr, true},
      {"nothing under the probe counts as steep", "IfProbeLimit 0 0 0 0.5", nullptr, true},
      {"a sound that is not loaded", "IfSoundPlaying \"HUM\"", nullptr, false},
  });
  // Checked once after the whole table, because reset_world leaves the log alone and the messages
  // of earlier rows are still in it.
  EXPECT_TRUE(logged("Arena counter 17 out of range")) << log_text();
  EXPECT_TRUE(logged("Reference point 9 out of range"));
}

TEST_F(SecondRangeConditions, PicksThatStartAMoveAreTrueWhenTheMoveBegan) {
  // Static because the arena keeps a bare pointer to it and the lambda below captures nothing.
  static HotSpot patrol[1] = {};
  patrol[0].type = 8;
  patrol[0].box[0] = 100;
  const auto with_patrol = [](Alien&, Arena& r) {
    r.hot_spots = patrol;
    r.hot_spot_count = 1;
  };
  // The row without a patrol point clears only the count; hot_spots still points to the array from
  // the row before, so the count has to decide.
  check({
      {"a patrol point in reach", "IfPickPatrolPoint 0", with_patrol, true},
      {"no patrol point", "IfPickPatrolPoint 0", [](Alien&, Arena& r) { r.hot_spot_count = 0; }, false},
      {"a jump at a target ahead", "IfJumpToTarget 180",
       [](Alien& a, Arena&) {
         a.move_target[0] = 20;
         a.gravity = 64;
       },
       true},
      {"no jump without gravity", "IfJumpToTarget 180",
       [](Alien& a, Arena&) {
         // The same target as in the row above, so the missing gravity is the only reason for the
         // jump to fail.
         a.move_target[0] = 20;
         a.gravity = 0;
       },
       false},
      {"no roam point to pick", "IfPickRoamPoint", nullptr, false},
      {"a firing heading at the hero below", "IfPickHeading 0 0", [](Alien&, Arena&) { hero_at(0, -50, 0); }, true},
  });
  // reset_world does not touch the hot spots, so the test takes its own array out of the arena
  // again.
  arena(0).hot_spots = nullptr;
  arena(0).hot_spot_count = 0;
}

TEST_F(SecondRangeConditions, SightAndProbesThroughARoom) {
  TestGeometry room = box_room();  // floor z 0, walls at x 10 and y 10, ceiling z 5
  // The block is set by the row rather than once up front, so a row decides for itself whether the
  // room is there.
  const auto in_room = [&room](Alien&, Arena& r) { r.block = room.block(); };
  const auto at = [&](f32 x, f32 y, f32 z) {
    // The returned function is called long after this one has returned, so it copies the
    // coordinates. Within this test the name hides the fixture's label lookup of the same name,
    // which check still uses.
    return [=](Alien& a, Arena& r) {
      in_room(a, r);
      a.pos[0] = x, a.pos[1] = y, a.pos[2] = z;
    };
  };
  // In the sight rows the alien stands at x 2: the line to a crate at x 15 crosses the wall at x
  // 10, the line to x 8 does not. A level floor has an upward normal component of 1, which is not
  // below the limit 0.5 but is below 1.5.
  check({
      {"a second special behind the wall", "IfSeesSecondSpecial",
       [&](Alien& a, Arena& r) {
         at(2, 2, -1)(a, r);
         hero_damp.special_alien_2 = &spawn("CRATE", {15, 2, -1}, 2);
       },
       false},
      {"a second special in the room", "IfSeesSecondSpecial",
       [&](Alien& a, Arena& r) {
         at(2, 2, -1)(a, r);
         hero_damp.special_alien_2 = &spawn("CRATE", {8, 2, -1}, 2);
       },
       true},
      {"floor under the probe", "IfProbeClear 0 0 0", at(5, 5, 1), false},
      {"no floor outside the room", "IfProbeClear 0 0 0", at(15, 5, 1), true},
      {"a level floor is not steep", "IfProbeLimit 0 0 0 0.5", at(5, 5, 1), false},
      {"below a limit above 1 every face is steep", "IfProbeLimit 0 0 0 1.5", at(5, 5, 1), true},
  });
  // The room is a local of this test, so the arena must not keep its block once the test returns.
  arena(0).block = ArenaBlock{};
}

TEST_F(SecondRangeConditions, LinkedBearingIsHeadingLessBearing) {
  // With a at heading 0 and b straight along y, at 90 degrees, heading less bearing is -90; the
  // opposite subtraction would give 90 and miss the branch.
  load_level_script("main: IfLinkedBearing eq -90 goto yes\n EndRun\nyes: SetVar own.0 1\n EndRun\n");
  Alien& a = spawn("XG");
  Alien& b = spawn("XG", {0, 10, 0}, 1);
  a.linked = &b;
  a.resume = at("main");
  alien_run_commands(a);
  EXPECT_EQ(a.vars[0], 1.0f);
}

TEST_F(SecondRangeConditions, OwnSoundReadsItsNameAfterTheAction) {
  // Only the address is used, to give the alien a non-null sound; static so the rows can name it
  // without a capture.
  static SndChannel channel{};
  // The row with the other name also checks that the name behind the action is stepped over: the
  // false path has to arrive at the command that writes 2.
  check({
      {"mode 0 with a sound", "IfOwnSound 0", [](Alien& a, Arena&) { a.sound = &channel; }, true},
      {"mode 0 silent", "IfOwnSound 0", nullptr, false},
      {"mode 2 silent", "IfOwnSound 2", nullptr, true},
      {"mode 1 same name", "IfOwnSound 1 {} \"HUM\"",
       [](Alien& a, Arena&) { a.sound = &channel, a.loop_sound = "HUM"; }, true},
      {"mode 1 other name", "IfOwnSound 1 {} \"HUM\"",
       [](Alien& a, Arena&) { a.sound = &channel, a.loop_sound = "BUZZ"; }, false},
  });
}

TEST_F(SecondRangeConditions, HitTestsForgetTheHitTheyAnswer) {
  // Here the false path just ends, so a condition that fails leaves the variable at 0. In the last
  // block both paths reach a Wait instead of an EndRun.
  load_level_script(
      "part: IfPartHidden \"HEAD\" goto yes\n EndRun\n"
      "body: IfPartHidden \"BODY\" goto yes\n EndRun\n"
      "area: IfHitFD goto yes\n EndRun\n"
      "yes: SetVar own.0 1\n EndRun\n"
      "held: IfHitFD goto on\n Wait 1\non: Wait 1\n");
  struct Case {
    const char* label;
    u8 hit_part;
    bool taken;
  } cases[] = {{"part", 5, true}, {"body", 5, false}, {"area", 0xFD, true}, {"area", 0xFC, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Alien& a = spawn("XG");
    // Bit 1 hides the head and leaves the body showing, so the same mask answers the first two
    // labels differently.
    a.part_hidden = 0x2;  // HEAD
    a.hit_part = c.hit_part;
    a.resume = at(c.label);
    alien_run_commands(a);  // both paths end their run, which leaves hit_part as the test left it
    EXPECT_EQ(a.vars[0], c.taken ? 1.0f : 0.0f);
    alien_free(&a);
  }
  // The test alone clears the hit: a run that does not end keeps it.
  for (u8 hit : {u8(0xFD), u8(0xFC)}) {
    Alien& a = spawn("XG");
    a.hit_part = hit;
    a.resume = at("held");
    alien_run_commands(a);
    // The matching value is answered once and cleared to 0; a hit the condition does not ask for
    // stays for another test to read.
    EXPECT_EQ(a.hit_part, hit == 0xFD ? 0 : 0xFC);
    alien_free(&a);
  }
}

TEST_F(SecondRangeConditions, AreaTestsFindBulletsByKindAndAliensByType) {
  // The bullet sits at x 5, y 5, inside the boxes used below, so only its kind and its height
  // decide. Kind and height are copied because the row runs later.
  const auto bullet = [](i32 kind, f32 z) {
    return [kind, z](Alien&, Arena&) {
      bullets[1] = Bullet{};
      bullets[1].state = BULLET_FLYING;
      bullets[1].kind = kind;
      bullets[1].pos[0] = bullets[1].pos[1] = 5;
      bullets[1].pos[2] = z;
    };
  };
  // A first operand of 0xFF looks for aliens of the type named next; other values are a mask of
  // bullet kinds. Dims 2 is followed by four floats, dims 3 and 4 by six. With the bullet at z 50
  // and a box of z 0 to 1, dims 4 is true and dims 3 false on the same numbers.
  check({
      {"bullet kind 2 in a flat box", "IfInArea 2 2 0 0 10 10", bullet(2, 50), true},
      {"bullet of a kind not in the mask", "IfInArea 1 2 0 0 10 10", bullet(2, 50), false},
      {"dims 4 reads six floats and ignores z", "IfInArea 2 4 0 0 0 10 10 1", bullet(2, 50), true},
      {"dims 3 compares z", "IfInArea 2 3 0 0 0 10 10 1", bullet(2, 50), false},
      {"a free bullet", "IfInArea 0xFF \"NOPE\" 2 0 0 10 10", nullptr, false},
      {"a crate in the box", "IfInArea 0xFF \"CRATE\" 3 -1 -1 -1 1 1 1",
       [this](Alien&, Arena&) { spawn("CRATE", {0, 0, 0}, 3); }, true},
      {"dims 2 ignores the crate's height", "IfInArea 0xFF \"CRATE\" 2 -1 -1 1 1",
       [this](Alien&, Arena&) { spawn("CRATE", {0, 0, 5}, 4); }, true},
      {"a crate out of the box", "IfInArea 0xFF \"CRATE\" 3 -1 -1 -1 1 1 1",
       [this](Alien&, Arena&) { spawn("CRATE", {0, 0, 5}, 4); }, false},
  });
}

TEST_F(SecondRangeConditions, WaitAnimFrameHoldsTheScriptOnItself) {
  // The frame is the operand written into the script, the remaining values are set on the alien.
  // Frame 5 waits at animation frame 3 and passes at 5; -1 stands for the stop frame, so it waits
  // at 2 of 4 and passes at 4.
  struct Case {
    const char* what;
    i16 frame;
    bool has_anim;
    i16 anim_frame, anim_stop;
    bool waits;
  } cases[] = {
      {"no animation", 5, false, 0, 9, false},
      {"played out", 5, true, 0, ANIM_PLAYED_OUT, false},
      {"short of the frame", 5, true, 3, 9, true},
      {"at the frame", 5, true, 5, 9, false},
      {"-1 before the stop frame", -1, true, 2, 4, true},
      {"-1 at the stop frame", -1, true, 4, 4, false},
      {"-1 with no stop frame", -1, true, 2, -1, false},
      {"below -1 always waits", -2, true, 9, 9, true},
  };
  // Each run starts before the wait; the wait puts `resume` on itself.
  std::string text;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string n = std::to_string(i);
    text += "w" + n + ": AddVar own.1 1\np" + n + ": WaitAnimFrame " + std::to_string(cases[i].frame) +
            "\n SetVar own.0 1\n EndRun\n";
  }
  load_level_script(text);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    Alien& a = spawn("XG");
    a.resume = at("w" + std::to_string(i));
    // The rows only need an animation pointer that is not null; frame and stop frame come from the
    // two fields set next.
    a.anim = c.has_anim ? at("w0") : nullptr;
    a.anim_frame = c.anim_frame;
    a.anim_stop = c.anim_stop;
    alien_run_commands(a);
    EXPECT_EQ(a.vars[0], c.waits ? 0.0f : 1.0f);
    // Holds for the rows that pass as well: EndRun does not move the resume point, so the next run
    // would test the frame again.
    EXPECT_EQ(a.resume, at("p" + std::to_string(i)));
    alien_free(&a);
  }
}

TEST_F(SecondRangeConditions, OperandsPastTheImageStopTheScript) {
  // The box test's floats run off the end of the command file.
  load_level_script("main: SetVar own.0 1\n .u8 237\n .f32 1 2\n");
  Alien& a = spawn("XG");
  a.resume = at("main");
  alien_run_commands(a);
  // The command ahead of the broken one has taken effect, and stopping the script does not undo
  // it.
  EXPECT_EQ(a.vars[0], 1.0f);
  // With no resume point the alien has no script left to run, so the broken command is not tried
  // again.
  EXPECT_EQ(a.resume, nullptr);
  EXPECT_TRUE(logged("bad command stream")) << log_text();
}

// The two ends differ: 360 wraps to 0 but -360 wraps to 360, so a heading test can meet either
// value for the same direction.
TEST(HeadingTestWrap, KeepsTheRuleOfWholeTurns) {
  EXPECT_EQ(heading_test_wrap(-30.0f), 330.0f);
  EXPECT_EQ(heading_test_wrap(725.0f), 5.0f);
  EXPECT_EQ(heading_test_wrap(360.0f), 0.0f);
  EXPECT_EQ(heading_test_wrap(-360.0f), 360.0f);  // a whole negative turn lands on 360
  EXPECT_EQ(heading_test_wrap(90.0f), 90.0f);
}

}  // namespace
