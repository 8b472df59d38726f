// The command interpreter: runs, waits, the gosub stack, the limit, the
// scopes of variables and flags words, comparisons, the state timers and
// computed branches, and what stops a script.
#include "alien/script/interpreter.h"

#include <cstring>

#include "alien/script/opcodes.h"
#include "alien/script/script_run.h"
#include "alien/alien_fixture.h"
#include "shell/random.h"

namespace {

// Runs script text on one Alien. script() must come before run() and var(), because both work
// through alien_, which is null until then; a later script() call points them at the new Alien.
class InterpreterTest : public AlienTest {
 protected:
  void SetUp() override {
    AlienTest::SetUp();
    std::strcpy(enemy_table.entries[2].name, "XG");
  }
  Alien& script(const std::string& text) {
    load_script(text);
    Alien& a = scripted("main");
    // The type supplies the name XG and the id the 7 that the expected log lines contain.
    a.type = &enemy_table.entries[2];
    a.id = 7;
    alien_ = &a;
    return a;
  }
  // One call stands for one frame of the Alien's script, so the argument is a number of frames.
  void run(int times = 1) {
    for (int i = 0; i < times; ++i) alien_run_commands(*alien_);
  }
  f32 var(int i) const { return alien_->vars[i]; }
  Alien* alien_ = nullptr;
};

TEST_F(InterpreterTest, EndOfRunKeepsTheResumePointAndClearsTheHit) {
  Alien& a = script("main: EndRun\n");
  a.hit_part = 3;
  run();
  EXPECT_EQ(a.resume, at("main"));
  EXPECT_EQ(a.hit_part, 0);
}

TEST_F(InterpreterTest, SetResumeMakesLaterRunsStartThere) {
  Alien& a = script(
      "main: AddVar own.0 1\n"
      " SetResume\n"
      " AddVar own.1 1\n"
      " EndRun\n");
  // The first run passes both AddVars and moves the resume point between them. The other two start
  // behind it, which gives 1 and 3.
  run(3);
  EXPECT_EQ(var(0), 1.0f);
  EXPECT_EQ(var(1), 3.0f);
  EXPECT_EQ(a.resume, at("main") + 8);  // after AddVar (1 + 2 + 4 bytes) and SetResume
}

TEST_F(InterpreterTest, ARunCarriesOutAtMost1000Commands) {
  for (int commands : {1000, 1001}) {
    SCOPED_TRACE(commands);
    // The test framework calls SetUp() once for the whole test, so the loop calls it again to give
    // the second count a new start.
    SetUp();
    std::string text = "main:\n";
    for (int i = 0; i < commands; ++i) text += " ClearGosubs\n";
    Alien& a = script(text + " EndRun\n");
    run();
    if (commands == 1000) {
      EXPECT_EQ(a.resume, at("main"));
      EXPECT_FALSE(logged("looped"));
    } else {
      EXPECT_EQ(a.resume, nullptr);
      char expected[64];
      // ClearGosubs takes one byte, so the offset equals the number of commands read: the 1001st
      // has been fetched when the run is stopped. With 1000 of them, the closing EndRun still gets
      // through.
      std::snprintf(expected, sizeof expected, "Alien XG looped 1001 commands, off %x", offset("main") + 1001);
      EXPECT_TRUE(logged(expected)) << log_text();
    }
  }
}

TEST_F(InterpreterTest, WaitYieldsAndGoesOnAfterItWhenItRunsOut) {
  main_clock.frame_time = 0.25f;
  Alien& a = script(
      "main: AddVar own.0 1\n"
      " Wait 1.0\n"
      " AddVar own.1 1\n"
      " EndRun\n");
  // The first run starts the wait at 1.0 and the next three take off 0.25 each, so 0.25 is left
  // after four. The fifth brings it to 0 and goes on in the same run.
  run(4);  // the wait counts 1.0, 0.75, 0.5, 0.25
  EXPECT_EQ(var(0), 1.0f);
  EXPECT_EQ(var(1), 0.0f);
  EXPECT_EQ(a.wait, 0.25f);
  run();  // ran out: on after the Wait
  EXPECT_EQ(var(1), 1.0f);
  EXPECT_EQ(a.wait, 0.0f);
  // A finished wait does not move the resume point, so own.0 is counted up a second time.
  run();  // the next run starts at the resume point again
  EXPECT_EQ(var(0), 2.0f);
}

TEST_F(InterpreterTest, WaitOfZeroYieldsOneFrameAndANegativeWaitRestarts) {
  script(
      "main: AddVar own.0 1\n"
      " Wait 0\n"
      " AddVar own.1 1\n"
      " EndRun\n");
  run();
  // A wait of zero is stored as a small positive time. A stored 0 could not be told from no wait
  // at all, and the next run would start over at main.
  EXPECT_GT(alien_->wait, 0.0f);
  run();
  EXPECT_EQ(var(0), 1.0f);
  EXPECT_EQ(var(1), 1.0f);

  script(
      "main: AddVar own.0 1\n"
      " Wait -1\n"
      " AddVar own.1 1\n"
      " EndRun\n");
  // A negative wait ends the run without leaving one pending. All three runs start at main, and
  // the AddVar behind the Wait is never reached.
  run(3);
  EXPECT_EQ(var(0), 3.0f);
  EXPECT_EQ(var(1), 0.0f);
}

TEST_F(InterpreterTest, WaitTakesItsTimeFromAVariable) {
  Alien& a = script("main: Wait linked.1\n EndRun\n");
  Alien* other = alien_alloc(&arena(0));
  a.linked = other;
  other->vars[1] = 2.5f;
  run();
  EXPECT_EQ(a.wait, 2.5f);
}

// A chain of `depth` gosubs, each by a test that is true, then one more
// condition at the bottom; the subroutine "deepest" marks own.2.
std::string nested_gosubs(int depth, const std::string& last_condition) {
  // own.1 is counted up only when the whole chain has returned to main, so it tells a clean
  // unwinding from a script that was stopped.
  std::string text = "main: IfVar own.0 eq 0 gosub s1\n AddVar own.1 1\n EndRun\n";
  for (int i = 1; i < depth; ++i)
    text += "s" + std::to_string(i) + ": IfVar own.0 eq 0 gosub s" + std::to_string(i + 1) + "\n Return\n";
  // With a depth of 3, main calls s1, s1 calls s2 and s2 calls s3, which holds the last condition
  // with three gosubs open.
  text += "s" + std::to_string(depth) + ": IfVar own.0 " + last_condition + "\n Return\n";
  return text + "deepest: SetVar own.2 4\n Return\nother: Return\n";
}

TEST_F(InterpreterTest, FourGosubsNestAndAFifthOverflows) {
  struct Case {
    int depth;  // gosubs before the last condition
    const char* last_condition;
    bool overflows;
  } cases[] = {
      {3, "eq 0 gosub deepest", false},
      {4, "eq 0 gosub deepest", true},
      {4, "eq 0 goto deepest", false},  // a goto at depth 4 is fine
      {3, "eq 1 gosubelse other deepest", false},
      {4, "eq 1 gosubelse other deepest", true},  // a false test gosubs too
  };
  // The stack holds four return points. From depth 3 one more gosub fits; from depth 4 it
  // overflows, while a goto needs no entry and the Return in "deepest" serves the fourth level.
  // Since own.0 is 0, "eq 1" is false and takes the else target.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + " " + c.last_condition);
    SetUp();
    Alien& a = script(nested_gosubs(c.depth, c.last_condition));
    run();
    if (c.overflows) {
      EXPECT_TRUE(logged("Gosub overflow on XG ID 7"));
      EXPECT_EQ(a.resume, nullptr);
      // An overflow ends the script where it stands: the open levels are not returned from, so
      // main never gets to its AddVar.
      EXPECT_EQ(var(1), 0.0f);
    } else {
      EXPECT_FALSE(logged("Gosub"));
      EXPECT_EQ(var(2), 4.0f);
      EXPECT_EQ(var(1), 1.0f);
      EXPECT_EQ(a.gosub_depth, 0);
    }
  }
}

TEST_F(InterpreterTest, AReturnWithoutGosubUnderflows) {
  Alien& a = script("main: AddVar own.0 1\n Return\n AddVar own.0 1\n EndRun\n");
  run();
  EXPECT_TRUE(logged("Gosub underflow on XG ID 7"));
  EXPECT_EQ(a.resume, nullptr);
  // The value 1 shows that nothing behind the failed Return ran.
  EXPECT_EQ(var(0), 1.0f);
}

TEST_F(InterpreterTest, ASubroutineRunsOverFramesAndReturnsToItsCaller) {
  Alien& a = script(
      "main: SetResume\n"
      " IfVar own.0 eq 0 gosub sub\n"
      " AddVar own.1 1\n"
      " EndRun\n"
      "sub: AddVar own.2 1\n"
      " IfVar own.2 ge 3 return\n"
      " EndRun\n");
  // After the gosub, EndRun leaves the script inside "sub", so the second run starts there and not
  // in main. own.2 is 2 by now; the third run makes it 3, takes the return and carries on behind
  // the IfVar in main.
  run(2);
  EXPECT_EQ(a.gosub_depth, 1);
  EXPECT_EQ(a.resume, at("sub"));
  run();
  EXPECT_EQ(a.gosub_depth, 0);
  EXPECT_EQ(var(1), 1.0f);
  // A return also brings back the resume point the caller had, so the next run starts behind
  // SetResume again.
  EXPECT_EQ(a.resume, at("main") + 1);  // the caller's resume point
}

TEST_F(InterpreterTest, VariablesByScope) {
  Alien& a = script(
      "main: SetVar global.1 1\n"
      " SetVar arena.2 2\n"
      " SetVar own.3 3\n"
      " SetVar linked.0 4\n"
      " SetVar s9.7 5\n"  // slot 7 is slot 0, scope 9 a linked one
      " EndRun\n");
  Alien* other = alien_alloc(&arena(0));
  a.linked = other;
  run();
  EXPECT_EQ(hero_damp.script_vars[1], 1.0f);
  EXPECT_EQ(arena(0).vars[2], 2.0f);
  EXPECT_EQ(a.vars[3], 3.0f);
  // The writes of 4 and 5 both reach this variable, and the later one stays.
  EXPECT_EQ(other->vars[0], 5.0f);

  // Without a linked alien one stand-in variable takes the writes.
  a.linked = nullptr;
  a.resume = at("main");
  run();
  EXPECT_EQ(script_state.scratch_var, 5.0f);
  // Slot 2 reads the same 5, so without a linked alien the slot number makes no difference.
  EXPECT_EQ(*variable_ref(a, 3, 2), 5.0f);
}

TEST_F(InterpreterTest, FlagsWordsByScope) {
  Alien& a = script(
      "main: SetBit global 0\n"
      " SetBit arena 33\n"  // bit numbers are taken modulo 32
      " SetBit own 31\n"
      " ToggleBit own 31\n"
      " ToggleBit own 4\n"
      " SetBit door 2\n"
      " SetBit linked 5\n"
      " ClearBit global 0\n"
      " SetBit global 31\n"
      " EndRun\n");
  run();
  // The hero record's word, whose top bit asks the level timer for its late
  // message.
  EXPECT_EQ(hero_damp.script_flags, 0x80000000u);
  // Bit 33 becomes bit 1, which has the value 2.
  EXPECT_EQ(arena(0).flag_word, 2u);
  // Bit 31 is set and toggled off again, while toggling bit 4 turns it on, leaving 0x10.
  EXPECT_EQ(a.flag_word, 0x10u);
  // Not a door and no linked alien: both reach the stand-in word.
  EXPECT_EQ(script_state.scratch_flags, 0x24u);

  a.flags[2] = AF2_DOOR;
  a.behaviour.door.door_word = 8;
  a.resume = at("main");
  run();
  // Once the Alien is flagged as a door, the command adds bit 2 to the door's own word: 8 + 4 =
  // 12.
  EXPECT_EQ(a.behaviour.door.door_word, 12u);
}

TEST_F(InterpreterTest, BitTestsTakeTheirAction) {
  script(
      "main: IfBit own 3 goto set\n"
      " IfNotBit own 3 goto clear\n"
      " EndRun\n"
      "set: SetVar own.0 1\n EndRun\n"
      "clear: SetVar own.1 1\n EndRun\n");
  run();
  EXPECT_EQ(var(1), 1.0f);
  // A goto moves the resume point to its target, so the test has to set it back to main before the
  // second run.
  EXPECT_EQ(alien_->resume, at("clear"));
  alien_->flag_word = 8;
  alien_->resume = at("main");
  run();
  EXPECT_EQ(var(0), 1.0f);
}

TEST(CompareByKind, KindsWithTheirSlack) {
  // Kinds 3 to 6 allow a slack somewhere between 0.04 and 0.06; the rows stay off the exact edge,
  // where float rounding would decide. Kinds 1 and 2 are strict, 7 includes both ends of its
  // range, and the unknown kinds 0 and 9 are false even for equal values.
  struct Case {
    u8 kind;
    f32 a, b, c;
    bool expected;
  } cases[] = {
      {1, 1.0f, 2.0f, 0, true},    {1, 2.0f, 2.0f, 0, false},  {2, 3.0f, 2.0f, 0, true},
      {2, 2.0f, 2.0f, 0, false},   {3, 2.04f, 2.0f, 0, true},  {3, 2.06f, 2.0f, 0, false},
      {4, 1.96f, 2.0f, 0, true},   {4, 1.94f, 2.0f, 0, false}, {5, 1.00f, 1.04f, 0, true},
      {5, 1.00f, 1.06f, 0, false}, {6, 1.00f, 1.06f, 0, true}, {6, 1.00f, 1.04f, 0, false},
      {7, 2.0f, 2.0f, 3.0f, true}, {7, 3.0f, 2.0f, 3.0f, true}, {7, 3.5f, 2.0f, 3.0f, false},
      {8, 2.0f, 2.0f, 3.0f, true}, {8, 2.5f, 2.0f, 3.0f, false}, {8, 3.0f, 2.0f, 3.0f, true},
      {0, 1.0f, 1.0f, 1.0f, false}, {9, 1.0f, 1.0f, 1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    EXPECT_EQ(compare_by_kind(c.kind, c.a, c.b, c.c), c.expected) << c.a << " " << c.b;
  }
}

TEST_F(InterpreterTest, StateTimersCountFrameStepsPerGosubLevel) {
  Alien& a = script(
      "main: IfTimer 0.5 goto fired\n"
      " EndRun\n"
      "fired: AddVar own.0 1\n"
      " IfStateTimer 0 goto main\n");
  // Half a second is 15 steps. The test sees the timer before the run's own step is added, so the
  // 15th run still finds 14 and does not fire.
  run(15);  // the timer counts 0..14
  EXPECT_EQ(var(0), 0.0f);
  EXPECT_EQ(state_timer(a), 15);
  // Reached 15: cleared and fired; a timer of 0 seconds fires at once and
  // the goto back to the test clears the timer, which counts this run.
  run();
  EXPECT_EQ(var(0), 1.0f);
  EXPECT_EQ(state_timer(a), 1);
  main_clock.steps = 3;  // a slow frame counts three steps
  run(4);
  // Four runs of three steps on top of the 1 already there give 13, still short of the 15 that
  // would fire.
  EXPECT_EQ(state_timer(a), 13);
}

TEST_F(InterpreterTest, ComputedBranches) {
  // Both targets end in Return. After a gosub it leads back and own.2 becomes 1; after a goto
  // there is no level to return to, the script stops and own.2 stays 0. A branch not taken falls
  // through to the SetVar. Weights of 0 and single targets keep the random rows certain.
  struct Case {
    const char* branch;
    f32 own0;  // the index of the indexed branches
    f32 expected_target;  // own.1 set by the target, 0 when none was taken
    f32 expected_after;   // own.2 set after the branch (a gosub returns there)
  } cases[] = {
      {"RandomGoto 1 t1", 0, 1, 0},
      {"RandomGoto 0", 0, 0, 1},
      {"WeightedGoto 2 0 t1 5 t2", 0, 2, 0},
      {"WeightedGoto 2 0 t1 0 t2", 0, 0, 1},
      {"WeightedGosub 2 0 t1 5 t2", 0, 2, 1},
      {"GotoIndexed own.0 2 t1 t2", 1.9f, 2, 0},
      {"GotoIndexed own.0 2 t1 t2", 2, 0, 1},
      {"GotoIndexed own.0 2 t1 t2", -1, 0, 1},
      {"GosubIndexed own.0 2 t1 t2", 0, 1, 1},
      {"RandomGosub 1 t2", 0, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.branch);
    SetUp();
    script(std::string("main: ") + c.branch +
           "\n SetVar own.2 1\n EndRun\n"
           "t1: SetVar own.1 1\n Return\n"
           "t2: SetVar own.1 2\n Return\n");
    alien_->vars[0] = c.own0;
    run();
    EXPECT_EQ(var(1), c.expected_target);
    EXPECT_EQ(var(2), c.expected_after);
  }
}

TEST_F(InterpreterTest, RandomGotoDrawsFromTheGamesGenerator) {
  script(
      "main: SetResume\n RandomGoto 3 t0 t1 t2\n"
      "t0: AddVar own.0 1\n EndRun\n"
      "t1: AddVar own.1 1\n EndRun\n"
      "t2: AddVar own.2 1\n EndRun\n");
  // A fixed seed makes the draws the same in every run of the test.
  game_srand(12345);
  for (int i = 0; i < 300; ++i) {
    // The goto has moved the resume point to its target, so without this line the later runs would
    // repeat that target and draw nothing.
    alien_->resume = at("main");
    run();
  }
  EXPECT_EQ(var(0) + var(1) + var(2), 300.0f);
  // An even draw gives about 100 for each target; 60 leaves room for chance but catches a target
  // that is rarely picked.
  for (int i = 0; i < 3; ++i) EXPECT_GT(var(i), 60.0f) << i;
}

TEST_F(InterpreterTest, OpcodesWithoutACommandStopTheScript) {
  for (int opcode : {0, 7, 30, 141, 254}) {
    SCOPED_TRACE(opcode);
    SetUp();
    // The bad opcode sits in a subroutine, so the check of gosub_depth shows that the open level
    // is dropped too. The logged offset is one past the label because the opcode byte has already
    // been read.
    Alien& a = script("main: IfVar own.0 eq 0 gosub sub\n EndRun\nsub: .u8 " + std::to_string(opcode) + "\n EndRun\n");
    run();
    char expected[64];
    std::snprintf(expected, sizeof expected, "A1 XG Unknown command opcode %d %x", opcode, offset("sub") + 1);
    EXPECT_TRUE(logged(expected)) << log_text();
    EXPECT_EQ(a.resume, nullptr);
    EXPECT_EQ(a.gosub_depth, 0);
  }
}

TEST_F(InterpreterTest, BrokenStreamsStopTheScript) {
  struct Case {
    const char* what;
    const char* text;
    bool logs;
  } cases[] = {
      {"a goto to none", "main: IfVar own.0 eq 0 goto 0\n EndRun\n", false},
      {"a gosub to none", "main: IfVar own.0 eq 0 gosub 0\n EndRun\n", false},
      {"an unknown action byte", "main: .u8 67 2 0 5 0 0 0 0 0x77\n EndRun\n", true},
      {"a target past the image", "main: .u8 67 2 0 5 0 0 0 0 0x0C\n .u32 0x7FFFFFFF\n EndRun\n", true},
      {"a name without its zero", "main: .u8 77 0 3\n .u8 65 66 67\n EndRun\n", true},
      {"a stream that runs off the image", "main: SetVar own.0 1\n", true},
      {"an operand cut by the image's end", "main: .u8 65 2\n", true},
      {"a float operand that is no number", "main: SetVar own.0 nan\n EndRun\n", true},
      {"an infinite float operand", "main: AddVar own.1 -inf\n EndRun\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Alien& a = script(c.text);
    run();
    EXPECT_EQ(a.resume, nullptr);
    EXPECT_EQ(logged("Alien XG bad command stream"), c.logs) << log_text();
  }
}

TEST_F(InterpreterTest, ANoScriptAlienDoesNothing) {
  Alien& a = script("main: AddVar own.0 1\n EndRun\n");
  a.resume = nullptr;
  // A pending wait that keeps its value shows that a null resume point ends the run before any
  // waiting time is counted.
  a.wait = 1.0f;
  run();
  EXPECT_EQ(var(0), 0.0f);
  EXPECT_EQ(a.wait, 1.0f);
}

TEST_F(InterpreterTest, DebugPrintLogsUnlessQuiet) {
  Alien& a = script("main: DebugPrint 0 \"HELLO\"\n DebugPrint 1 \"QUIET\"\n EndRun\n");
  // The fractions show that the numbers are cut toward zero: -3.2 prints as -3, where rounding
  // down would give -4.
  a.pos[0] = 10.7f, a.pos[1] = -3.2f, a.pos[2] = 5, a.heading = 90.5f;
  run();
  EXPECT_TRUE(logged("XG:7 (10,-3,5,90) \"HELLO\"")) << log_text();
  EXPECT_FALSE(logged("QUIET"));
}

TEST_F(InterpreterTest, CommandCountAndTimedAdd) {
  main_clock.frame_time = 0.5f;
  // IfCommandCount counts itself, so two ClearGosubs make it 3. AddVarTimed scales by the frame
  // time: 3 * 0.5 = 1.5.
  script(
      "main: ClearGosubs\n ClearGosubs\n"
      " IfCommandCount eq 3 goto three\n EndRun\n"
      "three: AddVarTimed own.0 3\n EndRun\n");
  run();
  EXPECT_EQ(var(0), 1.5f);
}

}  // namespace
