/*
 * Drives the input layer on the headless host, from key numbering up to the pointer layer's
 * joystick mapping. Events enter through host_input_apply or through a script whose lines begin
 * with a frame number. keyboard_read, mouse_read and joystick_read then collect them from the
 * devices, while pump_messages takes the window procedure's route when a device is absent or lost.
 * Both routes fill the same global key_table, so the checks on held and pressed keys are the same
 * for either.
 */
#include "platform/input.h"

#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "shell/files/config_record.h"
#include "shell/input/keyboard.h"
#include "shell/input/pointer.h"
#include "sys/dik.h"

namespace {

// Each test calls start itself, since the script, command line and faults must be in place before
// the devices are created. A test may call it several times.
class InputTest : public PlatformTest {
 protected:
  // Starts the window and the input devices with this script (and command
  // line) and any faults.
  void start(std::string_view script = {}, const char* command_line = "", std::initializer_list<SysFault> faults = {}) {
    // Input goes down before the platform whose window it was given, and both before the host is
    // reset under them.
    input_shutdown();
    platform_shutdown();
    reset_headless({}, script);
    // Faults are set after the reset and before platform_init, so they can hit either init call.
    // They are cleared at the end of start, so a later acquire succeeds unless the test sets a new
    // fault.
    for (SysFault f : faults) host_fault_set(f);
    ASSERT_EQ(platform_init(nullptr, nullptr, command_line, 0), 1);
    key_table = KeyTable{};
    input_init(nullptr, platform_window.window);
    host_faults_clear();
  }
  void TearDown() override {
    input_shutdown();
    // Checked after input_shutdown and before the base class shuts the platform down, so a device
    // left unreleased fails the test.
    EXPECT_EQ(dinput_state.live_objects, 0);
    PlatformTest::TearDown();
  }
  static void key(u8 dik, bool down) {
    HostEvent e{};
    e.kind = HostEventKind::key;
    e.dik = dik;
    e.down = down;
    host_input_apply(e);
  }
  // One bit per key number in 32-bit words: key 103 is bit 7 of word 3, key 0x1E is bit 30 of word
  // 0.
  static bool down(int n) { return key_table.down[n / 32] & (1u << (n % 32)); }
  static bool held(int n) { return key_table.held[n / 32] & (1u << (n % 32)); }
  static void joystick(std::initializer_list<i32> axes, u32 buttons) {
    HostEvent e{};
    e.kind = HostEventKind::joystick;
    int i = 0;
    for (i32 a : axes) e.axes[i++] = a;
    e.buttons = buttons;
    host_input_apply(e);
  }
};

}  // namespace

// Codes below 0x80 keep their number, as NUMLOCK does with 69. Extended ones fold onto 96 to 112,
// and those without a place there share 127. Only the low byte counts: 0x1C8 is read as 0xC8,
// which is DIK_UP and gives 103.
TEST(ExtendedKeys, CodesFoldOntoTheFreeNumbers) {
  struct Case {
    int code, extended, number;
  } cases[] = {
      {DIK_A, 0, 0x1E},          {DIK_NUMPADENTER, 0, 96}, {DIK_RCONTROL, 0, 97}, {DIK_DIVIDE, 0, 99},
      {DIK_SYSRQ, 0, 100},       {DIK_RMENU, 0, 101},      {DIK_HOME, 0, 102},    {DIK_UP, 0, 103},
      {DIK_PRIOR, 0, 104},       {DIK_LEFT, 0, 105},       {DIK_RIGHT, 0, 106},   {DIK_END, 0, 107},
      {DIK_DOWN, 0, 108},        {DIK_NEXT, 0, 109},       {DIK_INSERT, 0, 110},  {DIK_DELETE, 0, 111},
      {0xEF, 0, 112},            {DIK_LWIN, 0, 127},       {DIK_PAUSE, 0, 127},   {0x80, 0, 127},
      // The window procedure's form: the scan code and the extended flag.
      {0x48, 1, 103},            {0x1C, 1, 96},            {0x1D, 1, 97},         {0x1E, 1, 127},
      {DIK_NUMLOCK, 0, 69},      {0x1C8, 0, 103},
  };
  for (const Case& c : cases) EXPECT_EQ(key_number(c.code, c.extended), c.number) << std::hex << c.code;
}

TEST_F(InputTest, BufferedKeyEventsFillTheKeyTable) {
  start();
  EXPECT_EQ(input_devices.keyboard_acquired, 1);
  key(DIK_A, true);
  key(DIK_UP, true);
  keyboard_read();
  EXPECT_TRUE(down(0x1E) && held(0x1E));
  EXPECT_TRUE(down(103) && held(103));
  key(DIK_A, false);
  keyboard_read();
  EXPECT_TRUE(down(0x1E)) << "an up event leaves the pressed-since-read bit";
  EXPECT_FALSE(held(0x1E));
  // The shell reads the table and clears the first set; a key held across
  // reads is not pressed again.
  key_table.down[0] = key_table.down[3] = 0;
  keyboard_read();
  EXPECT_FALSE(down(103));
  EXPECT_TRUE(held(103));
  // Released and pressed again between two reads: the key ends up held as before, but the buffered
  // press must still set its down bit.
  key(DIK_UP, false);
  key(DIK_UP, true);
  keyboard_read();
  EXPECT_TRUE(down(103));
}

TEST_F(InputTest, LostInputIsAcquiredAgainAndAFailedAcquireHandsOverToTheWindow) {
  start();
  // A single loss is repaired inside keyboard_read, so the keyboard is still acquired afterwards
  // and the next key arrives.
  host_frame_fault_arm(SysFrameFault::input_lost, 0);
  keyboard_read();
  EXPECT_EQ(input_devices.keyboard_acquired, 1);
  key(DIK_B, true);
  keyboard_read();
  EXPECT_TRUE(held(DIK_B));
  dinput_input_lost();
  // With this fault set the attempt to acquire again fails too, and keyboard_acquired drops to 0.
  host_fault_set(SysFault::input_acquire);
  keyboard_read();
  EXPECT_EQ(input_devices.keyboard_acquired, 0);
  // The window procedure now feeds the table, the extended flag folding
  // the cursor keys as the device does.
  key(DIK_UP, true);
  pump_messages();
  EXPECT_TRUE(held(103));
  key(DIK_UP, false);
  pump_messages();
  EXPECT_FALSE(held(103));
}

TEST_F(InputTest, StartFailuresAreLoggedAndTheWindowProcedureTakesOver) {
  start({}, "", {SysFault::dinput_create});
  // Only the start of the line is compared, because an error code follows the 0x.
  EXPECT_EQ(log_text().rfind("Cannot initialise directinput 0x", 0), 0u) << log_text();
  EXPECT_EQ(input_devices.direct_input, nullptr);
  keyboard_read();
  i32 buttons, dx, dy, dz;
  mouse_read(buttons, dx, dy, dz);
  i32 count = -1, axes = -1;
  joystick_caps(count, axes);
  EXPECT_EQ(count, 0);
  // start does not empty the log, so it is reset here for the exact comparison after the second
  // start.
  error_log_reset();
  start({}, "", {SysFault::input_acquire});
  EXPECT_EQ(log_text(), "Cannot initialise mouse from directinput\nCannot initialise keyboard from directinput\n");
  EXPECT_EQ(input_devices.keyboard, nullptr);
  EXPECT_EQ(input_devices.mouse, nullptr);
  key(DIK_RCONTROL, true);
  pump_messages();
  EXPECT_TRUE(held(97));
}

TEST_F(InputTest, MouseFromTheDeviceOrFromTheWindow) {
  start();
  ASSERT_NE(input_devices.mouse, nullptr);
  EXPECT_TRUE(headless.mouse_captured);
  HostEvent e{};
  e.kind = HostEventKind::mouse;
  e.dx = 7;
  e.dy = -3;
  e.dz = -120;
  e.buttons = 6;
  host_input_apply(e);
  i32 buttons, dx, dy, dz;
  mouse_read(buttons, dx, dy, dz);
  EXPECT_EQ(dx, 7);
  EXPECT_EQ(dy, -3);
  EXPECT_EQ(dz, -120);
  EXPECT_EQ(buttons, 6);
  // Movement is used up by the read that reports it, so a second read without a new event gives 0.
  mouse_read(buttons, dx, dy, dz);
  EXPECT_EQ(dx, 0);
  // In a window the system keeps the mouse and the window procedure feeds it.
  start({}, "debug");
  EXPECT_EQ(input_devices.mouse, nullptr);
  EXPECT_FALSE(headless.mouse_captured);
  e.dz = 0;
  host_input_apply(e);
  pump_messages();
  mouse_read(buttons, dx, dy, dz);
  EXPECT_EQ(dx, 7);
  EXPECT_EQ(dy, -3);
  EXPECT_EQ(dz, 0);
  EXPECT_EQ(buttons, 6);
}

// Readings near the centre count as zero: 4915, about 15% of full travel, gives 0. Beyond the dead
// zone the value is not stretched to begin at zero: 9830, about 30%, gives 0.3.
TEST_F(InputTest, JoystickAxesAreScaledWithADeadZone) {
  start("0 joy 0 0 0 0 0 0 0\n");
  i32 buttons = 0, axes = 0;
  joystick_caps(buttons, axes);
  EXPECT_EQ(buttons, 10);
  EXPECT_EQ(axes, 6);
  EXPECT_EQ(input_devices.axis_slots[5], 20);
  struct Case {
    i32 raw;
    f32 value;
  } cases[] = {{0, 0.0f}, {4915, 0.0f}, {9830, 0.3f}, {-9830, -0.3f}, {32767, 1.0f}, {-32768, -1.0f}};
  for (const Case& c : cases) {
    // The last axis gets the opposite sign, so for raw -32768 it receives 32768, one past the
    // 16-bit range, and must still read 1.0. 0x7FF presses eleven buttons, of which ten are
    // reported.
    joystick({c.raw, 0, 0, 0, 0, -c.raw}, 0x7FF);
    f32 out[6] = {9, 9, 9, 9, 9, 9};
    u32 pressed = 0;
    joystick_read(63, out, pressed);
    EXPECT_FLOAT_EQ(out[0], c.value) << c.raw;
    EXPECT_FLOAT_EQ(out[5], -c.value) << c.raw;
    EXPECT_EQ(pressed, 0x3FFu) << "ten buttons";
    f32 only[6] = {9, 9, 9, 9, 9, 9};
    joystick_read(1, only, pressed);
    EXPECT_FLOAT_EQ(only[0], c.value);
    EXPECT_EQ(only[1], 9.0f) << "axes outside the mask are left alone";
  }
  EXPECT_EQ(joystick_has_ff(), 0);
}

TEST_F(InputTest, WithoutAJoystickNothingIsPressed) {
  start();
  f32 out[6] = {9, 9, 9, 9, 9, 9};
  // Starts nonzero to show that the read clears the buttons, while the axis values keep their 9.
  u32 pressed = 5;
  joystick_read(63, out, pressed);
  EXPECT_EQ(pressed, 0u);
  EXPECT_EQ(out[0], 9.0f);
  i32 buttons = -1, axes = -1;
  joystick_caps(buttons, axes);
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(axes, 0);
}

TEST_F(InputTest, WaitingForKeysToBeReleased) {
  // Frame 2 comes to a program that waits for it.
  start("2 key A down\n2 key UP down\n3 key UP up\n6 key A up\n");
  // Polls until the scripted press arrives. The limit of 5000 reads makes a press that never comes
  // fail the test instead of hanging it.
  for (int i = 0; i < 5000 && !held(0x1E); ++i) keyboard_read();
  ASSERT_TRUE(held(0x1E));
  wait_keys_released();
  EXPECT_FALSE(held(0x1E));
  EXPECT_EQ(log_text(), "");
  // A key that stays held: Esc pressed and released ends the wait, logging
  // the keys still held.
  start("2 key A down\n3 key ESCAPE down\n4 key ESCAPE up\n");
  for (int i = 0; i < 5000 && !held(0x1E); ++i) keyboard_read();
  wait_keys_released();
  // Key 0x1E is bit 30 of the first word, hence 40000000. Escape was released by then and does not
  // appear.
  EXPECT_EQ(log_text(), "KEYBITS 40000000 00000000 00000000 00000000\n");
  EXPECT_TRUE(held(0x1E));
  EXPECT_FALSE(down(0x1E)) << "the wait ends with the input cleared";
  // The window closed while a key is held: its release never comes.
  start("2 key A down\n3 quit\n");
  for (int i = 0; i < 5000 && !held(0x1E); ++i) keyboard_read();
  wait_keys_released();
  // The quit request ends the wait, so the key is still marked held.
  EXPECT_EQ(shell.quit_requested, 1);
  EXPECT_TRUE(held(0x1E));
  shell.quit_requested = 0;
}

TEST_F(InputTest, ThePointerLayerReadsTheMappedJoystickAxes) {
  start("0 joy 0 0 0 0 0 0 0\n");
  config.JoyOn = 1;
  struct Case {
    const char* map;
    u32 mask;
  } cases[] = {{"AB", 0x3}, {"ABCDEF", 0x3F}, {"A-C", 0x5}, {"", 0}};
  for (const Case& c : cases) {
    std::snprintf(config.JoyWAxesMap, sizeof config.JoyWAxesMap, "%s", c.map);
    // mouse_init turns the map into axis_mask, so it has to run again after each change of the
    // map. "A-C" gives bits 0 and 2, 0x5, the dash leaving axis 1 out.
    mouse_init();
    EXPECT_EQ(joystick_state.axis_mask, c.mask) << c.map;
    // Axis 1 alone is pushed the other way, so values landing on the wrong axis would show. The
    // buttons arrive even with an empty map.
    joystick({32767, -32768, 32767, 32767, 32767, 32767}, 0x3);
    for (f32& a : joystick_state.axes) a = 0.0f;
    mouse_update();
    for (int k = 0; k < 6; ++k)
      EXPECT_FLOAT_EQ(joystick_state.axes[k], (c.mask >> k) & 1 ? (k == 1 ? -1.0f : 1.0f) : 0.0f) << c.map << k;
    EXPECT_EQ(joystick_state.buttons, 0x3u);
  }
  config = config_defaults;
}
