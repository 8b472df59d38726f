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

namespace {

// A pointer event of the script: the mouse moved by (dx, dy) with the
// buttons held (1 the left, 2 the right).
std::string mouse(int frame, int dx, int dy, int buttons) {
  return std::to_string(frame) + " mouse " + std::to_string(dx) + " " + std::to_string(dy) + " " +
         std::to_string(buttons) + "\n";
}

// A click of the left button where the pointer stands.
std::string click(int frame) { return mouse(frame, 0, 0, 1) + mouse(frame + 2, 0, 0, 0); }

// The pointer from wherever it is to the view's corner (0, 0), then to (x, y).
std::string point_at(int frame, int x, int y) { return mouse(frame, -2000, -2000, 0) + mouse(frame + 2, x, y, 0); }

}  // namespace

// The key map with keys and the pointer: J bound to turn left; Return on
// "turn right" and Esc leaves that binding as it was; the pointer on
// "reset" and a click puts every key back (turn left is the arrow again);
// the pointer on "zoom in" (the right column's fifth row) and a click wait
// for a key, and K takes it; a click on "done" closes the screen. In the
// level the arrow turns the hero and K zooms the scope in.
TEST_P(ControlScreens, ThePointerResetsTheKeyMapAndPicksABindingAndDone) {
  PlayScript s = options_item(kKeysItem);
  s.tap(66, "DOWN").tap(70, "RETURN").tap(76, "J");
  s.tap(82, "DOWN").tap(86, "RETURN").tap(90, "ESCAPE");
  s.tap(136, "ESCAPE").tap(150, "4");  // the options menu closes; LEVEL3
  constexpr int kPlay = 200;
  s.hold(kPlay + 5, "LEFT", 20).tap(kPlay + 40, "SPACE").hold(kPlay + 70, "K", 25);
  const std::string script = s.text() + point_at(96, 10, 10) + click(100) +  // "reset" (rows 2..17)
                             point_at(106, 400, 180) + click(110) +          // zoom in: right column, row 4
                             "116 key K down\n118 key K up\n" +              //
                             point_at(122, 10, 25) + click(126);             // "done" (rows 18..33)
  write_script(data_, script);
  const RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {"-keysT"},
                                  {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_FRAMES=" + std::to_string(kPlay + 100)});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace trace = read_trace(data_ / "trace.txt");
  EXPECT_EQ(trace_at(trace, 94).integer("menu"), 5) << "the key map";
  EXPECT_EQ(trace_at(trace, 132).integer("menu"), 11) << "the click on done closed it";
  const std::string cfg = config();
  EXPECT_NE(cfg.find("KeyZoomIn = 37"), std::string::npos) << cfg;
  for (const char* reset : {"KeyLeft", "KeyRight"}) EXPECT_EQ(cfg.find(reset), std::string::npos) << cfg;
  const Trace level = trace_of_mode(trace, "traverse");
  ASSERT_FALSE(level.empty());
  EXPECT_GT(turned(level, kPlay + 3, kPlay + 30), 20.0) << trace_near(level, kPlay + 15);
  const TraceFrame before = trace_at(level, kPlay + 68), after = trace_at(level, kPlay + 98);
  ASSERT_EQ(before.integer("sniper"), 1) << trace_near(level, kPlay + 68);
  EXPECT_LT(after.num("zoom"), before.num("zoom") - 0.05) << "K zooms in";
}

// The mouse screen with the pointer and keys: a click on the fire row's
// second cell gives the right button fire beside its jump; Right moves to
// the third cell and Return gives that button fire in place of the sniper
// view; on the first axis's row Left twice and Return leave the axis
// unused; Left and Right on the on/off row switch the mouse off and on
// again; a click on "done" closes the screen. In the level the mouse moved
// sideways no longer turns the hero, and its right button fires and jumps.
TEST_P(ControlScreens, ThePointerPicksTheMouseScreensCellsAndRows) {
  PlayScript s = options_item(kMouseItem);
  s.tap(74, "RIGHT").tap(78, "RETURN");
  s.tap(84, "LEFT").tap(88, "LEFT").tap(92, "RETURN");
  s.tap(98, "LEFT").tap(102, "RIGHT");
  s.tap(120, "ESCAPE").tap(130, "4");  // the options menu closes; LEVEL3
  constexpr int kPlay = 180;
  std::string script = s.text() + point_at(66, 420, 41) + click(70) +  // fire (rows 33..48), cell 2 (412..427)
                       point_at(80, 100, 267) +                         // the first axis (rows 259..274)
                       point_at(94, 100, 26) +                          // on/off (rows 18..33)
                       point_at(104, 100, 58) + click(108);             // done (rows 50..65)
  for (int f = kPlay + 10; f < kPlay + 30; f += 2) script += mouse(f, 30, 0, 0);
  script += mouse(kPlay + 40, 0, 0, 2) + mouse(kPlay + 46, 0, 0, 0);
  write_script(data_, script);
  const RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {"-keysT"},
                                  {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_FRAMES=" + std::to_string(kPlay + 70)});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace trace = read_trace(data_ / "trace.txt");
  EXPECT_EQ(trace_at(trace, 112).integer("menu"), 11) << "the click on done closed the screen";
  const std::string cfg = config();
  for (const char* line : {"MouseWButtMapB = 5\n", "MouseWButtMapC = 1\n", "MouseWAxesMap = 0BG\n"})
    EXPECT_NE(cfg.find(line), std::string::npos) << line << " in\n" << cfg;
  EXPECT_EQ(cfg.find("MouseOn"), std::string::npos) << "on again, as the default";
  const Trace level = trace_of_mode(trace, "traverse");
  ASSERT_FALSE(level.empty());
  EXPECT_LT(turned(level, kPlay + 8, kPlay + 35), 0.5) << trace_near(level, kPlay + 20);
  EXPECT_EQ(trace_at(level, kPlay + 38).integer("shots"), 0);
  EXPECT_GT(trace_at(level, kPlay + 65).integer("shots"), 0) << "the right button fires";
  double top = 0;
  for (long long f = kPlay + 40; f < kPlay + 65; ++f) top = std::max(top, trace_at(level, f).num("z"));
  EXPECT_GT(top, 3.0) << "and jumps";
}
