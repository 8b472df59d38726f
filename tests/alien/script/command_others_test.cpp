// Commands that reach other aliens: the selections of CommandAliens and who
// obeys them, what each action does to a receiver (a script, a gosub, a
// place in a formation, a move), FollowAlien, and the commands that create
// aliens (chains, bullets, enemies).
#include <cmath>

#include "alien/actors/alien_pool.h"
#include "alien/script/command_others.h"
#include "alien/script/interpreter.h"
#include "alien/script/command_fixture.h"

namespace {

class OthersTest : public CommandTest {
 protected:
  // The soldier "me" at (2, 2, 1) with the script, and crates of the IDs
  // at the points given.
  void scene(const std::string& text, std::vector<std::pair<u16, std::array<f32, 3>>> crates) {
    script(text + "sub: SetVar own.0 1\n EndRun\n");
    crates_.clear();
    for (const auto& [id, at] : crates) {
      Alien& c = spawn("CRATE", at, id);
      c.obey_level = 255;
      crates_.push_back(&c);
    }
  }
  Alien& crate(size_t i) { return *crates_[i]; }
  std::vector<Alien*> crates_;
};

TEST_F(OthersTest, SelectionModesPickTheirAliens) {
  struct {
    const char* command;
    std::vector<bool> given;  // by crate: IDs 1, 2, 3 at x 3, 6, 14 (the last behind the east wall)
  } cases[] = {
      {"CommandAliens 7 goto sub 2 \"CRATE\"", {true, true, true}},
      {"CommandAliens 7 goto sub 2 \"XG\"", {false, false, false}},
      {"CommandAliens 7 goto sub 3", {true, true, true}},
      {"CommandAliens 7 goto sub 4 \"CRATE\"", {false, false, true}},  // the chain's first: the newest
      {"CommandAliens 7 goto sub 5 \"CRATE\" 2", {false, true, false}},
      {"CommandAliens 7 goto sub 6 4 \"CRATE\"", {true, false, false}},   // within 4
      {"CommandAliens 7 goto sub 6 20 \"CRATE\"", {true, true, false}},   // and in sight
      {"CommandAliens 7 goto sub 10 2.5 \"CRATE\"", {false, true, true}},  // y of at least 2.5
      {"CommandAliens 7 goto sub 1", {false, false, false}},  // no name read yet in the run
      {"IfTypeCount \"CRATE\" ge 0 goto on\non: CommandAliens 7 goto sub 1", {true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    fresh();
    scene(std::string("main: ") + c.command + "\n EndRun\n", {{1, {3, 2, 1}}, {2, {6, 3, 1}}, {3, {14, 4, 1}}});
    run();
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(crate(i).resume == at("sub"), c.given[i]) << i;
      EXPECT_EQ(crate(i).follow == &me(), c.given[i]) << i;
    }
    EXPECT_NE(me().resume, at("sub")) << "the commander is never its own receiver";
  }
}

TEST_F(OthersTest, OnlyAliensThatObeyAreCommanded) {
  scene("main: SetPriority 5\n CommandAliens 7 goto sub 3\n EndRun\n",
        {{1, {3, 2, 1}}, {2, {4, 2, 1}}, {3, {5, 2, 1}}, {4, {6, 2, 1}}, {5, {7, 2, 1}}, {6, {8, 2, 1}}});
  Alien& strong = spawn("XG");
  strong.command_priority = 9;
  Alien& weak = spawn("XG");
  weak.command_priority = 4;
  crate(0).obey_level = 4;       // below the commander's priority
  crate(1).follow = &strong;     // led by a stronger commander
  crate(2).follow = &weak;       // led by a weaker one
  crate(3).health = 0;           // dying
  spawn("CRATE", {4, 4, 1}, 7, 1).obey_level = 255;  // in another arena
  me().linked = &crate(5);
  crate(5).obey_level = 0;
  run();
  EXPECT_EQ(crate(0).resume, nullptr);
  EXPECT_EQ(crate(1).resume, nullptr);
  EXPECT_EQ(crate(2).resume, at("sub"));
  EXPECT_EQ(crate(3).resume, nullptr);
  EXPECT_EQ(crate(4).resume, at("sub"));
  EXPECT_EQ(crate(5).resume, nullptr);
  for (Alien* a : living(arena(1))) EXPECT_EQ(a->resume, nullptr);

  // The linked alien is reached whatever it obeys or wherever it is.
  fresh();
  scene("main: SetPriority 5\n CommandAliens 7 goto sub 9\n EndRun\n", {{1, {3, 2, 1}}});
  Alien& far = spawn("CRATE", {4, 4, 1}, 7, 1);
  me().linked = &far;
  run();
  EXPECT_EQ(far.resume, at("sub"));
  EXPECT_EQ(crate(0).resume, nullptr);
}

TEST_F(OthersTest, ANewScriptRestartsAReceiverOnceAndAGosubStacks) {
  scene("main: CommandAliens 7 goto sub 4 \"CRATE\"\n EndRun\n", {{1, {3, 2, 1}}, {2, {4, 2, 1}}});
  Alien& first = crate(1);  // the newest stands first on the chain
  first.wait = 2;
  first.gosub_depth = 2;
  first.gosub_count[0] = 9;
  run();
  EXPECT_EQ(first.resume, at("sub"));
  EXPECT_EQ(first.wait_resume, at("sub"));
  EXPECT_EQ(first.command_script, at("sub"));
  EXPECT_EQ(first.wait, 0.0f);
  EXPECT_EQ(first.gosub_depth, 0);
  EXPECT_EQ(first.gosub_count[0], 0);
  first.resume = at("main");
  run();
  EXPECT_EQ(first.resume, at("main")) << "the same script again restarts nobody";
  EXPECT_EQ(crate(0).resume, nullptr) << "and the walk still stops at the first";

  fresh();
  scene("main: CommandAliens 7 gosub sub 2 \"CRATE\"\n EndRun\n", {{1, {3, 2, 1}}, {2, {4, 2, 1}}});
  Alien& deep = crate(0);
  Alien& shallow = crate(1);
  deep.gosub_depth = 4;
  deep.resume = at("main");
  shallow.resume = at("main");
  shallow.gosub_depth = 1;
  shallow.wait = 1;
  shallow.gosub_count[2] = 7;
  run();
  EXPECT_EQ(shallow.gosub_depth, 2);
  EXPECT_EQ(shallow.gosub_return[1], at("main"));
  EXPECT_EQ(shallow.gosub_resume[1], at("main"));
  EXPECT_EQ(shallow.resume, at("sub"));
  EXPECT_EQ(shallow.wait, 0.0f);
  EXPECT_EQ(shallow.gosub_count[2], 0);
  EXPECT_EQ(shallow.command_script, nullptr);
  EXPECT_EQ(deep.gosub_depth, 4);
  EXPECT_EQ(deep.resume, at("main"));
  EXPECT_EQ(deep.follow, nullptr);
  EXPECT_TRUE(logged("Gosub overflow on CRATE ID 1"));
}

// A robot whose script has ended is given a gosub: it runs the routine,
// and the return goes back to no script, which ends its run quietly.
TEST_F(OthersTest, AGosubGivenToAnAlienWithNoScriptEndsAtItsReturn) {
  scene("main: CommandAliens 7 gosub back 2 \"CRATE\"\n EndRun\nback: SetVar own.1 1\n Return\n", {{1, {3, 2, 1}}});
  Alien& idle = crate(0);
  ASSERT_EQ(idle.resume, nullptr);
  run();
  ASSERT_EQ(idle.resume, at("back"));
  alien_run_commands(idle);
  EXPECT_EQ(idle.vars[1], 1.0f);
  EXPECT_EQ(idle.resume, nullptr);
  EXPECT_EQ(idle.gosub_depth, 0);
  EXPECT_FALSE(logged("bad command stream")) << log_text();
  alien_run_commands(idle);
  EXPECT_EQ(idle.vars[1], 1.0f) << "it runs nothing more";
}

TEST_F(OthersTest, AFormationAlternatesSidesAndStepsOutward) {
  mkdata::CommandFileSource s;
  s.script = "main: CommandAliens 1 3\n EndRun\n";
  s.enemy_types = standard_types();
  s.enemy_types.push_back({"XE", s.enemy_types[3].model});
  load_level(s);
  Alien& leader = spawn("XG", {20, 20, 0});
  leader.resume = at("main");
  std::vector<Alien*> r;
  for (int i = 0; i < 4; ++i) r.push_back(&spawn("CRATE"));
  Alien& wide = spawn("XE");
  alien_run_commands(leader);
  // The chain holds the newest first: the wide one, then crates 3, 2, 1, 0.
  const f32 expected[5][2] = {{30, 40}, {24, 15}, {24, 30}, {24, 10}, {24, 35}};
  Alien* order[5] = {&wide, r[3], r[2], r[1], r[0]};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(order[i]->move_target[0], expected[i][0], 1e-4);
    EXPECT_NEAR(order[i]->move_target[1], expected[i][1], 1e-4);
    EXPECT_EQ(order[i]->move_target[2], 8.0f);
    EXPECT_EQ(order[i]->motion_mode, 1);
    EXPECT_EQ(order[i]->follow, &leader);
  }
}

TEST_F(OthersTest, AMoveToAPointNeedsTheHerosArena) {
  for (bool here : {true, false}) {
    SCOPED_TRACE(here);
    fresh();
    hero_at(12, 2, 1);
    scene("main: CommandAliens 43 50 20 3\n EndRun\n", {{1, {3, 2, 1}}});
    if (!here) hero_damp.current_arena = &arena(1);
    crate(0).path = at("main");
    run();
    if (here) {
      // Half of the 10 to the target along, a fifth of it to the right, at
      // the target's height.
      EXPECT_NEAR(crate(0).move_target[0], 7.0f, 1e-3);
      EXPECT_NEAR(crate(0).move_target[1], 0.0f, 1e-3);
      EXPECT_NEAR(crate(0).move_target[2], 1.0f, 1e-3);
      EXPECT_EQ(crate(0).motion_mode, 43);
      EXPECT_EQ(crate(0).path, nullptr);
      EXPECT_EQ(crate(0).follow, &me());
    } else {
      EXPECT_EQ(crate(0).motion_mode, 0);
      EXPECT_EQ(crate(0).follow, nullptr);
    }
  }
}

TEST_F(OthersTest, FollowAlienRidesTheAlienOfTypeAndId) {
  scene("main: FollowAlien 1 2 \"CRATE_5\"\n EndRun\n", {{4, {3, 2, 1}}, {5, {4, 2, 1}}});
  run();
  EXPECT_EQ(me().attach_to, &crate(1));
  EXPECT_EQ(me().follow, &crate(1));
  EXPECT_EQ(me().motion_mode, 74);
  EXPECT_EQ(me().attach_ref, 1);
  EXPECT_EQ(me().attach_other_ref, 2);
}

TEST_F(OthersTest, ChainsTakeTheNextIdsDownward) {
  scene("main: CreateChain 3 \"CRATE\" sub\n CreateChain 1 \"NOPE\" sub\n SetVar own.3 1\n EndRun\n",
        {{4, {3, 2, 1}}, {9, {4, 2, 1}}});
  crate(0).follow = &me();  // a follower of ID 4; the other is not led by "me"
  run();
  EXPECT_EQ(me().vars[3], 1.0f) << "a missing type goes on";
  EXPECT_TRUE(logged("CreateChain NOPE not found"));
  const std::vector<Alien*> all = living(arena(0));
  ASSERT_EQ(all.size(), 6u);  // three new ones first, newest first
  const u16 ids[3] = {5, 6, 7};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Alien& c = *all[size_t(i)];
    EXPECT_EQ(c.id, ids[i]);
    EXPECT_STREQ(c.type->name, "CRATE");
    EXPECT_NE(c.type, &enemy_table.entries[size_t(type_of("CRATE"))]) << "its own clone";
    EXPECT_EQ(c.type_index, type_of("CRATE"));
    EXPECT_EQ(c.pos[0], 2.0f);
    EXPECT_EQ(c.start_pos[1], 2.0f);
    EXPECT_EQ(c.motion_mode, 30);
    EXPECT_EQ(c.follow, &me());
    EXPECT_EQ(c.state, 7);
    EXPECT_EQ(c.resume, at("sub"));
  }
}

TEST_F(OthersTest, AFullPoolEndsAChainQuietly) {
  scene("main: CreateChain 3 \"CRATE\" sub\n FireBullet 0 1 \"CRATE\" sub\n SetVar own.3 1\n EndRun\n", {});
  while (alien_alloc(&arena(1))) {
  }
  error_log_reset();
  run();
  EXPECT_EQ(me().vars[3], 1.0f);
  EXPECT_EQ(living(arena(0)).size(), 1u);
  EXPECT_FALSE(logged("CreateChain"));
  EXPECT_FALSE(logged("Bullet"));
}

TEST_F(OthersTest, BulletsStartAtAReferencePointOrAPart) {
  scene("main: SetPitch 10\n FireBullet 0 1 \"CRATE\" sub\n FireBullet 1 \"HEAD\" \"CRATE\" sub\n"
        " FireBullet 0 0 \"NOPE\" sub\n SetVar own.3 1\n EndRun\n",
        {});
  me().heading = 30;
  run();
  EXPECT_EQ(me().vars[3], 1.0f);
  EXPECT_TRUE(logged("Bullet NOPE not found"));
  const std::vector<Alien*> all = living(arena(0));
  ASSERT_EQ(all.size(), 3u);
  // The soldier's reference point 1 is (1, 0, 2) in its model.
  const Alien& from_point = *all[1];
  EXPECT_EQ(from_point.pos[0], me().ref_world[1][0]);
  EXPECT_EQ(from_point.pos[2], me().ref_world[1][2]);
  // Its head spans 4..5 over the feet at z 1, centred over them.
  const Alien& from_part = *all[0];
  EXPECT_NEAR(from_part.pos[0], 2.0f, 1e-4);
  EXPECT_NEAR(from_part.pos[1], 2.0f, 1e-4);
  EXPECT_NEAR(from_part.pos[2], 5.5f, 1e-4);
  for (const Alien* b : {&from_point, &from_part}) {
    EXPECT_EQ(b->motion_mode, 61);
    EXPECT_EQ(alien_flags_word(*b) & 0x80820u, 0x80820u);
    EXPECT_EQ(b->heading, 30.0f);
    EXPECT_EQ(b->pitch, 10.0f);
    EXPECT_EQ(b->resume, at("sub"));
    EXPECT_EQ(b->prev_pos[2], b->pos[2]);
  }
}

TEST_F(OthersTest, EnemiesAreMadeAtAPointOrBesideTheAlien) {
  scene("main: CreateEnemy 1 2 3 \"CRATE\" sub\n CreateEnemyRelative 2 1 0.5 \"CRATE\" 0\n"
        " CreateEnemy 0 0 0 \"NOPE\" sub\n SetVar own.3 1\n EndRun\n",
        {{4, {3, 2, 1}}});
  me().heading = 90;
  run();
  EXPECT_EQ(me().vars[3], 1.0f);
  EXPECT_TRUE(logged("ENEMY name NOPE not found"));
  const std::vector<Alien*> all = living(arena(0));
  ASSERT_EQ(all.size(), 4u);
  const Alien& at_point = *all[1];
  EXPECT_EQ(at_point.id, 5) << "one above the highest of its type";
  EXPECT_EQ(at_point.pos[2], 3.0f);
  EXPECT_EQ(at_point.state, 7);
  EXPECT_EQ(at_point.resume, at("sub"));
  // Along 2 and across 1 from (2, 2) facing north: x 2 - 1, y 2 - 2.
  const Alien& beside = *all[0];
  EXPECT_EQ(beside.id, 6);
  EXPECT_NEAR(beside.pos[0], 1.0f, 1e-5);
  EXPECT_NEAR(beside.pos[1], 0.0f, 1e-5);
  EXPECT_NEAR(beside.pos[2], 1.5f, 1e-5);
  EXPECT_EQ(beside.resume, nullptr);
}

TEST_F(OthersTest, BrokenOperandsStopTheScript) {
  for (const char* text : {
           "main: .u8 4 7 0xFD 3\n EndRun\n",  // a set-script command whose action is a return
           "main: FireBullet 0 8 \"CRATE\" sub\n EndRun\n",  // only 8 reference points
           "main: FollowAlien 0 9 \"CRATE_1\"\n EndRun\n",
       }) {
    SCOPED_TRACE(text);
    fresh();
    scene(text, {{1, {3, 2, 1}}});
    run();
    EXPECT_EQ(me().resume, nullptr);
    EXPECT_TRUE(logged("bad command stream"));
    EXPECT_EQ(living(arena(0)).size(), 2u);
  }
}

}  // namespace
