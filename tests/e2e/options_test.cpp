// The control screens of the options menu as a player uses them: a setting
// changed there is written to the configuration file when the menu closes
// and is in force in the level played next. Both programs, from the title
// menu of the sample data with the debug keys T (the key 4 starts LEVEL3,
// whose hero stands facing east).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "play_script.h"
#include "sample_run.h"

namespace fs = std::filesystem;

namespace {

class ControlScreens : public SampleRun<::testing::TestWithParam<const char*>> {
 protected:
  PlayRun run(const PlayScript& s, int frames) { return play(GetParam(), data_, s, frames); }
  std::string config() const { return read_text(data_ / "ZUL.CFG"); }
};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// From the title menu into the options menu (Options is the third item),
// whose highlight starts on item 8; `up` presses of Up move it to the item
// wanted (5: Help .. 1: Keys ... the same in both programs), and Return
// opens that item's screen at frame 60.
PlayScript options_item(int up) {
  PlayScript s;
  s.tap(5, "SPACE").tap(20, "DOWN").tap(25, "DOWN").tap(30, "RETURN");
  for (int i = 0; i < up; ++i) s.tap(36 + 4 * i, "UP");
  s.tap(60, "RETURN");
  return s;
}

constexpr int kKeysItem = 4, kMouseItem = 5, kJoystickItem = 6;  // presses of Up from item 8

// The options closed with Esc at `from` (out of the screen) and `from` + 10
// (out of the menu, which writes the file), then LEVEL3 started; the level
// takes the player's keys 50 frames after its key.
constexpr int kLevelKey = 140, kPlayFrom = kLevelKey + 50;
void close_and_play(PlayScript& s, int from) {
  s.tap(from, "ESCAPE").tap(from + 10, "ESCAPE").tap(kLevelKey, "4");
}

double turned(const Trace& level, long long from, long long to) {
  const double d = std::fabs(trace_at(level, to).num("heading") - trace_at(level, from).num("heading"));
  return std::min(d, 360.0 - d);
}

}  // namespace

// The key map: Down from "done" selects the first binding (turn left),
// Return waits for a key and J takes it. In the level J turns the hero and
// the arrow key that turned him before does nothing.
TEST_P(ControlScreens, AKeyBoundInTheKeyMapTurnsTheHeroInPlay) {
  PlayScript s = options_item(kKeysItem);
  s.tap(70, "DOWN").tap(75, "RETURN").tap(85, "J");
  close_and_play(s, 95);
  s.hold(kPlayFrom + 10, "J", 20).hold(kPlayFrom + 50, "LEFT", 20);
  const PlayRun r = run(s, kPlayFrom + 80);
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  EXPECT_FALSE(trace_of_mode(r.trace, "options").empty());
  EXPECT_EQ(trace_at(r.trace, 80).integer("menu"), 5) << "the key map";
  EXPECT_NE(config().find("KeyLeft = 36"), std::string::npos) << config();
  ASSERT_FALSE(r.level.empty());
  EXPECT_GT(turned(r.level, kPlayFrom + 8, kPlayFrom + 40), 20.0) << trace_near(r.level, kPlayFrom + 20);
  EXPECT_LT(turned(r.level, kPlayFrom + 48, kPlayFrom + 78), 0.5) << trace_near(r.level, kPlayFrom + 60);
}

// The mouse wheel zooms the sniper view in and out (five steps of the
// wheel's default scale each way), and not once the mouse screen has
// switched the mouse off. The mouse screen's other rows change too: the
// first axis steps on to the next action and the first button gets another.
TEST_P(ControlScreens, TheWheelZoomsTheScopeUnlessTheMouseScreenSwitchedTheMouseOff) {
  for (const bool mouse_off : {false, true}) {
    SCOPED_TRACE(mouse_off ? "mouse off" : "mouse on");
    PlayScript s;
    if (mouse_off) {
      s = options_item(kMouseItem);
      s.tap(70, "DOWN").tap(74, "RETURN");                                   // on/off
      s.tap(78, "DOWN").tap(82, "DOWN").tap(86, "DOWN").tap(90, "RIGHT");    // the first axis
      s.tap(94, "DOWN").tap(98, "DOWN").tap(102, "DOWN").tap(106, "RETURN");  // the first action row
      close_and_play(s, 112);
    } else {
      s.tap(5, "SPACE").tap(kLevelKey, "4");
    }
    s.tap(kPlayFrom + 10, "SPACE");  // the sniper view
    std::string script = s.text();
    script += std::to_string(kPlayFrom + 60) + " mouse 0 0 0 250\n";
    script += std::to_string(kPlayFrom + 90) + " mouse 0 0 0 -250\n";
    write_script(data_, script);
    fs::remove(data_ / "trace.txt");
    RunResult result = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {"-keysT"},
                                   {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt",
                                    "ZUL_FRAMES=" + std::to_string(kPlayFrom + 130)});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const Trace level = trace_of_mode(read_trace(data_ / "trace.txt"), "traverse");
    const double steady = trace_at(level, kPlayFrom + 58).num("zoom");
    const double in = trace_at(level, kPlayFrom + 85).num("zoom");
    const double out = trace_at(level, kPlayFrom + 120).num("zoom");
    ASSERT_EQ(trace_at(level, kPlayFrom + 58).integer("sniper"), 1) << trace_near(level, kPlayFrom + 58);
    ASSERT_GT(steady, 0.0);
    if (mouse_off) {
      EXPECT_EQ(in, steady) << trace_near(level, kPlayFrom + 70);
      EXPECT_EQ(out, steady);
      const std::string cfg = config();
      EXPECT_NE(cfg.find("MouseOn = FALSE"), std::string::npos) << cfg;
      EXPECT_NE(cfg.find("MouseWAxesMap = BBG"), std::string::npos) << cfg;
    } else {
      EXPECT_LT(in, steady - 0.05) << trace_near(level, kPlayFrom + 70);
      EXPECT_GT(out, in + 0.05) << trace_near(level, kPlayFrom + 100);
    }
  }
}

// The joystick screen switches the attached stick on (and the pad type to
// analogue); closed, the stick pushed left turns the hero in the level,
// which it does not while the joystick is off.
TEST_P(ControlScreens, TheJoystickSwitchedOnInItsScreenTurnsTheHero) {
  for (const bool switched_on : {false, true}) {
    SCOPED_TRACE(switched_on ? "switched on" : "left off");
    PlayScript s;
    if (switched_on) {
      s = options_item(kJoystickItem);
      s.tap(70, "DOWN").tap(74, "RETURN").tap(78, "DOWN").tap(82, "RETURN");
      close_and_play(s, 90);
    } else {
      s.tap(5, "SPACE").tap(kLevelKey, "4");
    }
    std::string script = "0 joy 0 0 0 0\n" + s.text();
    script += std::to_string(kPlayFrom + 10) + " joy -32768 0 0 0\n";
    script += std::to_string(kPlayFrom + 30) + " joy 0 0 0 0\n";
    write_script(data_, script);
    fs::remove(data_ / "trace.txt");
    RunResult result = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {"-keysT"},
                                   {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt",
                                    "ZUL_FRAMES=" + std::to_string(kPlayFrom + 50)});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const Trace level = trace_of_mode(read_trace(data_ / "trace.txt"), "traverse");
    ASSERT_FALSE(level.empty());
    const double turn = turned(level, kPlayFrom + 8, kPlayFrom + 40);
    if (switched_on) {
      EXPECT_GT(turn, 20.0) << trace_near(level, kPlayFrom + 20);
      const std::string cfg = config();
      EXPECT_NE(cfg.find("JoyOn = TRUE"), std::string::npos) << cfg;
      EXPECT_NE(cfg.find("JoyType = 1"), std::string::npos) << cfg;
    } else {
      EXPECT_LT(turn, 0.5) << trace_near(level, kPlayFrom + 20);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ControlScreens, ::testing::Values("swgame", "d3dgame"), program_name);
