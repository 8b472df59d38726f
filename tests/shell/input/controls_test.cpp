/*
 * Feeds keys, joystick and mouse state straight into the global input records, runs controls_read
 * or one of the controls_axes functions, and compares the fields of the global control record. No
 * device or keyboard update takes part, so a flag set by a test stays set until the test clears
 * it. Some results depend on the read before, such as the sniper button and the run toggle, which
 * is why the order of reads within a test matters. Settings come from the config record, timing
 * from the main clock.
 */
#include "shell/input/controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "level/hero/hero.h"
#include "shell/files/config_record.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/input/pointer.h"
#include "shell/shell_state.h"

namespace {

// The records under test are globals, so SetUp puts each one back to its start state. Table tests
// call it again for every case, since otherwise keys, axes and button history would leak from one
// case into the next.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key_flags = KeyFlags{};
    joystick_state = JoystickState{};
    pointer_state = PointerState{};
    config = config_defaults;
    hero_damp = HeroDamp{};
    control_record = ControlRecord{};
    controls_state = ControlsState{};
    frame_clock_state_reset();
    shell_state_clear();
  }
  // Tests write to the config, which outlives the fixture, so the defaults are put back for
  // whatever runs next.
  void TearDown() override { config = config_defaults; }
  static const ControlRecord& C() { return control_record; }
};

// A pointer to member names the field, so a case lists just the fields it cares about and the rest
// go unchecked.
struct Expect {
  f32 ControlRecord::*field;
  f32 value;
};

void check(const std::vector<Expect>& expected, const char* what) {
  for (const Expect& e : expected) EXPECT_FLOAT_EQ(control_record.*e.field, e.value) << what;
}

}  // namespace

TEST_F(ControlsTest, KeysSteerTurnStrafeAndAdvance) {
  using R = ControlRecord;
  struct Case {
    const char* what;
    // Unused slots are null by initialization and are skipped when the keys are set.
    u32 KeyFlags::*keys[3];
    i32 chute;
    // The numbers show fixed ratios: for the left key turn_c is three quarters of turn_a (-0.9
    // gives -0.675) and turn_d three quarters of turn_b (-4 gives -3). Under the parachute
    // advance_b is -1.0, where twice the plain 2/3 would be 4/3.
    std::vector<Expect> expected;
  } cases[] = {
      {"left",
       {&KeyFlags::cmd_left},
       0,
       {{&R::turn_a, -0.9f}, {&R::turn_b, -4.0f}, {&R::turn_c, -0.675f}, {&R::turn_d, -3.0f}, {&R::steer_a, -0.4f},
        {&R::steer_b, -4.0f}, {&R::steer_roll, 45.0f}, {&R::steer_c, -4.0f}, {&R::steer_d, -1.0f / 3.0f},
        {&R::steer_e, -10.0f}, {&R::strafe_a, 0.0f}, {&R::advance_a, 0.0f}}},
      {"right with turbo",
       {&KeyFlags::cmd_right, &KeyFlags::cmd_turbo},
       0,
       {{&R::turn_a, 1.3f}, {&R::turn_b, 6.0f}, {&R::steer_a, 0.6f}, {&R::steer_b, 6.0f}}},
      {"left with side",
       {&KeyFlags::cmd_left, &KeyFlags::cmd_side},
       0,
       {{&R::turn_a, 0.0f}, {&R::strafe_a, -2.0f / 45.0f}, {&R::strafe_b, -2.0f / 3.0f}, {&R::steer_roll, 45.0f}}},
      {"side right", {&KeyFlags::cmd_side_right}, 0, {{&R::strafe_b, 2.0f / 3.0f}, {&R::steer_e, 10.0f}}},
      {"up",
       {&KeyFlags::cmd_up},
       0,
       {{&R::advance_a, 2.0f / 45.0f}, {&R::advance_b, 2.0f / 3.0f}, {&R::pitch_a, -0.4f}, {&R::pitch_b, -4.0f},
        {&R::advance_c, 1.0f / 45.0f}, {&R::advance_d, 1.0f / 3.0f}, {&R::advance_e, 0.05f},
        {&R::pitch_c, -1.0f / 3.0f}, {&R::pitch_d, -10.0f}, {&R::advance_lean, 15.0f}, {&R::turn_a, 0.0f}}},
      {"down with turbo under the parachute",
       {&KeyFlags::cmd_down, &KeyFlags::cmd_turbo},
       1,
       {{&R::advance_a, -4.0f / 45.0f}, {&R::advance_b, -1.0f}, {&R::pitch_a, 0.6f}, {&R::pitch_b, 6.0f},
        {&R::advance_lean, -35.0f}}},
  };
  for (const Case& c : cases) {
    SetUp();
    for (u32 KeyFlags::*k : c.keys)
      if (k) key_flags.*k = 1;
    hero_damp.chute_open = c.chute;
    controls_read();
    check(c.expected, c.what);
    EXPECT_EQ(C().mouse_steer, 0u);
  }
}

TEST_F(ControlsTest, JoystickAxesByTheAxisMap) {
  using R = ControlRecord;
  // A stick value scales what a full key press gives: 0.5 of the turn 0.9 is 0.45, and with turbo
  // 0.5 of 1.3 is 0.65. A negative second axis moves forward.
  struct Case {
    const char* what;
    // The letter at a position says what the axis of that number does, so in "AC" the second axis
    // strafes.
    const char* map;
    i32 joy_type;
    bool side;
    f32 axis0, axis1;
    std::vector<Expect> expected;
  } cases[] = {
      {"A and B", "AB", 0, false, 0.5f, -0.5f,
       {{&R::turn_a, 0.45f}, {&R::advance_a, 0.5f * 2.0f / 45.0f}, {&R::pitch_a, -0.2f}, {&R::strafe_a, 0.0f}}},
      {"turbo by the stick type", "AB", 1, false, 0.5f, -0.5f,
       {{&R::turn_a, 0.65f}, {&R::advance_a, 0.5f * 4.0f / 45.0f}, {&R::pitch_a, -0.3f}}},
      {"D and E negate", "DE", 0, false, 0.5f, -0.5f, {{&R::turn_a, -0.45f}, {&R::pitch_a, 0.2f}}},
      {"side makes A strafe", "AB", 0, true, 0.5f, 0.0f,
       {{&R::turn_a, 0.0f}, {&R::strafe_a, 0.5f * 2.0f / 45.0f}, {&R::steer_c, 2.0f}}},
      {"the map ends at its first empty letter", "\0A", 0, false, 0.5f, 0.5f, {{&R::turn_a, 0.0f}}},
      {"C strafes after a still A", "AC", 0, false, 0.0f, 0.25f, {{&R::turn_a, 0.0f}, {&R::strafe_b, 0.25f * 2.0f / 3.0f}}},
  };
  for (const Case& c : cases) {
    SetUp();
    config.JoyOn = 1;
    config.JoyType = c.joy_type;
    // Three bytes take both letters and the terminator. A string copy would stop at the leading
    // zero of the fifth map and never bring its A across, so that case would prove nothing.
    std::memcpy(config.JoyWAxesMap, c.map, 3);
    joystick_state.axes[0] = c.axis0;
    joystick_state.axes[1] = c.axis1;
    key_flags.cmd_side = c.side;
    controls_read();
    check(c.expected, c.what);
  }
  SetUp();
  joystick_state.axes[0] = 0.9f;
  controls_read();
  EXPECT_EQ(C().turn_a, 0.0f) << "without JoyOn the stick does not turn";
}

TEST_F(ControlsTest, ButtonMapsOfTheJoystickAndTheMouse) {
  joystick_state.buttons = 0x1;  // A: jump and zoom in
  pointer_state.buttons = 0x1;   // A: fire
  controls_read();
  EXPECT_EQ(C().jump, 1u);
  EXPECT_EQ(C().fire, 1u);
  EXPECT_EQ(C().zoom_steps, 0) << "one zoom step, counted back within the frame";
  EXPECT_FLOAT_EQ(C().zoom_a, -0.01f);
  EXPECT_FLOAT_EQ(C().zoom_b, -0.15f);
  // The sniper button counts on the frame it goes down only.
  SetUp();
  // Two reads with the button still down: the first counts it, the second does not, which relies
  // on state kept between the reads.
  joystick_state.buttons = 0x4;  // C: sniper
  controls_read();
  EXPECT_EQ(C().sniper, 1u);
  controls_read();
  EXPECT_EQ(C().sniper, 0u);
  // A read with no button down lets the next press count as new, this time from the mouse.
  joystick_state.buttons = 0;
  controls_read();
  pointer_state.buttons = 0x4;  // the mouse's third button: sniper too
  controls_read();
  EXPECT_EQ(C().sniper, 1u);
  // Movement and turbo from buttons.
  SetUp();
  // Map entry 5 belongs to button bit 0x20. One button carries three actions here, and its turbo
  // also speeds up the left key: the turn is -1.3 instead of -0.9.
  config.JoyWButtMapA[5] = BUTTON_TURBO | BUTTON_BACK | BUTTON_STRAFE_LEFT;
  joystick_state.buttons = 0x20;
  key_flags.cmd_left = 1;
  controls_read();
  EXPECT_FLOAT_EQ(C().turn_a, -1.3f);
  EXPECT_FLOAT_EQ(C().advance_a, -4.0f / 45.0f);
  EXPECT_FLOAT_EQ(C().strafe_a, -4.0f / 45.0f);
  EXPECT_FLOAT_EQ(C().steer_a, -0.6f);
}

TEST_F(ControlsTest, TheMouseWheelZoomsWithinLimits) {
  // The wheel follows the third letter of the map, so G in first place does not zoom. A huge
  // movement is held at 8 steps, of which one is counted back in the same frame, leaving 7.
  struct Case {
    const char* map;
    i32 dz;
    i32 on;
    i32 steps;  // after the frame's count-back
  } cases[] = {{"ABG", 120, 1, 1}, {"ABG", 100000, 1, 7}, {"ABH", 120, 1, -1}, {"ABG", 20, 1, 0},
               {"ABG", 120, 0, 0}, {"GBA", 120, 1, 0}};
  for (const Case& c : cases) {
    SetUp();
    config.MouseOn = c.on;
    std::memcpy(config.MouseWAxesMap, c.map, 4);
    pointer_state.dz = c.dz;
    controls_read();
    EXPECT_EQ(C().zoom_steps, c.steps) << c.map << " " << c.dz;
  }
  // The zoom counts back by the frame's 1/30-second steps, not by its
  // 1/120-second ticks: a long frame of two steps leaves six of eight.
  SetUp();
  config.MouseOn = 1;
  std::memcpy(config.MouseWAxesMap, "ABG", 4);
  pointer_state.dz = 100000;
  // Both values are set so that they tell the two ways apart: 8 less 2 steps leaves 6, while 8
  // less 8 ticks would leave none.
  main_clock.steps = 2;
  main_clock.ticks = 8;
  controls_read();
  EXPECT_EQ(C().zoom_steps, 6);
  EXPECT_LT(C().zoom_b, 0.0f) << "zooming in";
}

TEST_F(ControlsTest, TheMouseSteersDividedByTheTimeFactor) {
  using R = ControlRecord;
  // At a time factor of 2 turn_b is divided once, 6 to 3, but turn_a twice, 6 to 1.5. A movement
  // of 1600 is fifty times 32 yet only doubles turn_b to 12, where the clamp holds it.
  struct Case {
    const char* what;
    i32 dx, dy;
    f32 time_factor;
    std::vector<Expect> expected;
    u32 steer;
  } cases[] = {
      {"turn", 32, 0, 1.0f,
       {{&R::turn_b, 6.0f}, {&R::turn_a, 6.0f}, {&R::turn_c, 4.5f}, {&R::turn_d, 4.5f}, {&R::steer_c, 8.0f},
        {&R::steer_roll, -90.0f}},
       1},
      {"clamped", 1600, 0, 1.0f, {{&R::turn_b, 12.0f}}, 1},
      {"inside the dead zone", 3, 0, 1.0f, {{&R::turn_b, 0.0f}}, 0},
      {"at half the frame rate", 32, 0, 2.0f, {{&R::turn_b, 3.0f}, {&R::turn_a, 1.5f}}, 1},
      {"forward", 0, 48, 1.0f,
       {{&R::advance_b, -2.0f}, {&R::advance_a, -2.0f}, {&R::advance_d, -0.5f}, {&R::advance_c, -0.5f},
        {&R::advance_e, -0.075f}},
       0},
  };
  for (const Case& c : cases) {
    SetUp();
    main_clock.smoothed = c.time_factor;
    pointer_state.dx = c.dx;
    pointer_state.dy = c.dy;
    controls_read();
    check(c.expected, c.what);
    EXPECT_EQ(C().mouse_steer, c.steer) << c.what;
  }
  // Scales of zero move nothing and make no infinities.
  SetUp();
  config.MouseWXScale = config.MouseWYScale = config.MouseWZScale = 0.0f;
  // A time factor of 0 is a divisor too, so it is tested along with the scales.
  main_clock.smoothed = 0.0f;
  pointer_state.dx = pointer_state.dy = pointer_state.dz = 50;
  controls_read();
  for (f32 v : {C().turn_a, C().turn_b, C().advance_a, C().steer_c}) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(C().zoom_steps, 0);
  // Nor do scales that are not numbers or all but zero (a hand-edited file).
  SetUp();
  // The three bad scales end differently: not a number gives no turn, a tiny one sends the
  // movement to the clamp, and a tiny negative one does so with the sign turned, so the zoom ends
  // at -8 plus the one step counted back.
  config.MouseWXScale = std::numeric_limits<f32>::quiet_NaN();
  config.MouseWYScale = 1e-30f;
  config.MouseWZScale = -1e-30f;
  std::memcpy(config.MouseWAxesMap, "ABG", 4);
  pointer_state.dx = pointer_state.dy = pointer_state.dz = 50;
  controls_read();
  for (f32 v : {C().turn_a, C().turn_b, C().advance_a, C().steer_c}) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(C().turn_b, 0.0f);
  EXPECT_EQ(C().advance_b, 4.0f / 3.0f * -4.0f * 0.5f) << "clamped to 4";
  EXPECT_EQ(C().zoom_steps, -7);
}

TEST_F(ControlsTest, TheRunToggleAndTheDevelopersFastMove) {
  key_flags.cmd_sturbo_hit = 1;
  controls_read();
  EXPECT_EQ(hero_damp.always_run, 1);
  // The flag has to be cleared by hand, or the next read would toggle running off again.
  key_flags.cmd_sturbo_hit = 0;
  key_flags.cmd_left = 1;
  controls_read();
  EXPECT_FLOAT_EQ(C().turn_a, -1.3f) << "running without the turbo key";
  key_flags.cmd_sturbo_hit = 1;
  controls_read();
  EXPECT_EQ(hero_damp.always_run, 0);
  SetUp();
  // With the debug flag and Tab held, forward gives 20/3, ten times the plain advance_b of 2/3.
  shell.debug_keys_m = 1;
  key_flags.tab_down = 1;
  key_flags.cmd_up = 1;
  controls_read();
  EXPECT_FLOAT_EQ(C().advance_a, 20.0f / 3.0f);
  EXPECT_FLOAT_EQ(C().advance_b, 20.0f / 3.0f);
}

// JoyOn is left at its default, with which controls_read ignores the stick, yet these three
// functions still read the axes. The fall's y and both stream axes turn the sign: 0.5 gives -90 of
// 180.
TEST_F(ControlsTest, AxesOfTheEndOfLevelFreeFallAndStream) {
  joystick_state.axes[0] = 0.5f;
  joystick_state.axes[1] = -0.25f;
  controls_axes_endlevel();
  controls_axes_fall();
  controls_axes_stream();
  EXPECT_FLOAT_EQ(C().endlevel_x, 0.5f);
  EXPECT_FLOAT_EQ(C().endlevel_y, -0.25f);
  EXPECT_FLOAT_EQ(C().fall_x_a, 0.5f * 200.0f / 17.0f);
  EXPECT_FLOAT_EQ(C().fall_y_b, 0.25f * 2000.0f / 17.0f);
  EXPECT_FLOAT_EQ(C().stream_x, -90.0f);
  EXPECT_FLOAT_EQ(C().stream_y, 45.0f);
  // The stick keeps its values, so these results show that a key replaces the axis with full
  // deflection instead of adding to it.
  key_flags.cmd_left = key_flags.cmd_up = 1;
  controls_axes_endlevel();
  controls_axes_fall();
  controls_axes_stream();
  EXPECT_FLOAT_EQ(C().endlevel_x, -1.0f);
  EXPECT_FLOAT_EQ(C().endlevel_y, -1.0f);
  EXPECT_FLOAT_EQ(C().fall_x_b, -2000.0f / 17.0f);
  EXPECT_FLOAT_EQ(C().fall_y_a, 200.0f / 17.0f);
  EXPECT_FLOAT_EQ(C().stream_x, 180.0f);
  EXPECT_FLOAT_EQ(C().stream_y, 180.0f);
}
