/*
 * Feeds motion, buttons and recorded keys to mouse_update and checks what it leaves in
 * pointer_state, joystick_state and key_flags. All of these are globals, so SetUp resets the
 * inputs before mouse_init, and move() loads one frame of mouse values and runs one update. For
 * playback the input comes from a recording, which must be written, closed and reopened for
 * reading before demo_playing is set.
 */
#include "shell/input/pointer.h"

#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/window.h"
#include "shell/files/config_record.h"
#include "shell/saves/demo.h"
#include "shell/input/keyboard.h"
#include "shell/saves/save_file.h"
#include "support/temp_dir.h"
#include "sys/dik.h"

namespace {

// The pointer fed by the window procedure's mouse values (no devices).
class PointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_devices = InputDevices{};
    platform_window = PlatformWindow{};
    key_table = KeyTable{};
    keyboard_state = KeyboardState{};
    demo_state = DemoState{};
    config = config_defaults;
    mouse_init();
  }
  void TearDown() override {
    // The playback test ends with its recording still open for reading, so it is closed here.
    save_close();
    demo_state = DemoState{};
    config = config_defaults;
  }
  static void move(i32 dx, i32 dy, u32 buttons = 0) {
    platform_window.mouse_dx = dx;
    platform_window.mouse_dy = dy;
    platform_window.mouse_buttons = buttons;
    mouse_update();
  }
};

}  // namespace

TEST_F(PointerTest, ThePointerStaysInsideTheView) {
  EXPECT_EQ(pointer_state.pointer_x, 300);
  EXPECT_EQ(pointer_state.pointer_y, 180);
  // The cases run on from each other. From 300, 180 the first gives 305, 173; the next stops at
  // 599, the last column, and keeps y at 173.
  struct Case {
    i32 dx, dy, x, y;
  } cases[] = {{5, -7, 305, 173}, {10000, 0, 599, 173}, {0, 10000, 599, 359}, {-2000000000, -2000000000, 0, 0},
               {2147483647, 2147483647, 599, 359}, {-1, -1, 598, 358}};
  for (const Case& c : cases) {
    move(c.dx, c.dy, 5);
    EXPECT_EQ(pointer_state.pointer_x, c.x) << c.dx;
    EXPECT_EQ(pointer_state.pointer_y, c.y) << c.dy;
    EXPECT_EQ(pointer_state.buttons, 5);
    // The motion is kept as it came, even where the position was clamped.
    EXPECT_EQ(pointer_state.dx, c.dx);
  }
  EXPECT_EQ(platform_window.mouse_dx, 0) << "the window's motion is taken once";
}

TEST_F(PointerTest, WithTheJoystickOffItsStateIsZero) {
  config.JoyOn = 0;
  joystick_state.buttons = 0x3FF;
  joystick_state.axes[1] = 0.7f;
  move(0, 0);
  EXPECT_EQ(joystick_state.buttons, 0u);
  EXPECT_EQ(joystick_state.axes[1], 0.0f);
}

TEST_F(PointerTest, ARecordingDrivesTheKeysAndHoldsPointerAndJoystickAtZero) {
  TempDir dir;
  const std::string path = dir / "DEMO.DEM";
  // Two frames of a recording: nothing, then Enter down.
  ASSERT_EQ(save_open_write(path), 1);
  u8 keys[20] = {};
  save_write_packet("KEYS", keys);
  // The key bits start at byte 4, one per scan code. DIK_RETURN is 28, so bit 4 of byte 4 + 3 = 7
  // is set.
  keys[4 + DIK_RETURN / 8] = u8(1u << (DIK_RETURN % 8));
  save_write_packet("KEYS", keys);
  ASSERT_EQ(save_close_write(), 1);
  ASSERT_EQ(save_open_read(path), 1);
  demo_state.demo_playing = 1;
  config.JoyOn = 1;
  joystick_state.buttons = 0x3FF;
  joystick_state.axes[0] = 0.5f;

  move(0, 0);
  EXPECT_FALSE(key_flags.enter_hit);
  // Motion and a button are supplied so that the zeros below show the mouse is ignored in
  // playback.
  move(40, 30, 1);
  EXPECT_EQ(demo_state.demo_playing, 1);
  EXPECT_TRUE(key_flags.enter_hit) << "the recording's keys, not the keyboard's";
  EXPECT_EQ(pointer_state.pointer_x, 0);
  EXPECT_EQ(pointer_state.pointer_y, 0);
  EXPECT_EQ(pointer_state.buttons, 0);
  EXPECT_EQ(joystick_state.buttons, 0u);
  EXPECT_EQ(joystick_state.axes[0], 0.0f);
}
