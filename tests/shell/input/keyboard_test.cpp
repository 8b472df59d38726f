/*
 * Drives the keyboard layer with key events and a keyboard_update per frame, then reads the flags,
 * the typed text and the key queries that the update leaves behind. Events between two updates are
 * gathered in the key table, and the update turns them into down flags, hit flags that last one
 * frame, and configured actions. Several tests depend on the exact number of frames between a
 * release and the next press. The last test covers how demo playback and its end clear this state.
 */
#include "shell/input/keyboard.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/input.h"
#include "shell/files/config_record.h"
#include "shell/saves/demo.h"
#include "shell/shell_state.h"
#include "sys/dik.h"

namespace {

// The keyboard layer fed through key_event, as the window procedure does,
// with no input devices.
class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the device record empty, the events sent by the tests are the sole source of keys.
    input_devices = InputDevices{};
    key_table = KeyTable{};
    keyboard_state = KeyboardState{};
    key_flags = KeyFlags{};
    typed_text_clear();
    typed_text.fresh = 0;
    demo_state = DemoState{};
    shell_state_clear();
    config = config_defaults;
  }
  void TearDown() override { config = config_defaults; }

  // Key events by key number (extended keys by their folded number) between
  // two frames, then the frame's update.
  static void frame(std::initializer_list<std::pair<int, bool>> events = {}) {
    for (auto [code, down] : events) key_event(down, code, 0);
    keyboard_update();
  }
};

}  // namespace

TEST_F(KeyboardTest, APressBetweenTwoFramesIsDownAndHitForOneFrame) {
  // Both events arrive before the update, so the press must be remembered past its release, or a
  // tap shorter than a frame would be lost.
  frame({{DIK_RETURN, true}, {DIK_RETURN, false}});
  EXPECT_TRUE(key_flags.enter_hit);
  EXPECT_TRUE(key_flags.any_down);
  EXPECT_TRUE(key_hit(DIK_RETURN));
  frame();
  EXPECT_FALSE(key_flags.enter_hit);
  EXPECT_FALSE(key_hit(DIK_RETURN));
  EXPECT_FALSE(key_flags.any_down);
}

TEST_F(KeyboardTest, AHeldKeyIsHitOnItsFirstFrameOnly) {
  frame({{105, true}});
  EXPECT_TRUE(key_flags.left_hit);
  EXPECT_TRUE(key_flags.left_down);
  for (int i = 0; i < 3; ++i) {
    frame();
    EXPECT_FALSE(key_flags.left_hit);
    EXPECT_TRUE(key_flags.left_down);
  }
  frame({{105, false}});
  EXPECT_TRUE(key_flags.left_down) << "a key released since the last frame counts as down once more";
  frame({{105, true}});
  EXPECT_FALSE(key_flags.left_hit) << "too soon: the last frame still counted it down";
  // Two frames are needed: the first still counts the key as down because of its release, the
  // second sees it up, and after that a press is a hit again.
  frame({{105, false}});
  frame();
  frame({{105, true}});
  EXPECT_TRUE(key_flags.left_hit) << "pressed again";
}

TEST_F(KeyboardTest, EachKeyFlagReadsItsKey) {
  struct Case {
    int code;
    u32 KeyFlags::*flag;
    // The second held frame tells the kinds apart: a hit flag has dropped by then, a down flag
    // still stands.
    bool hit;  // a hit flag (first frame only), else a down flag
  } cases[] = {
      {105, &KeyFlags::left_hit, true},    {106, &KeyFlags::right_hit, true},  {106, &KeyFlags::right_down, false},
      {103, &KeyFlags::up_down, false},    {108, &KeyFlags::down_down, false}, {1, &KeyFlags::esc_hit, true},
      {32, &KeyFlags::d_hit, true},        {33, &KeyFlags::f_hit, true},       {34, &KeyFlags::g_hit, true},
      {40, &KeyFlags::quote_hit, true},    {49, &KeyFlags::n_hit, true},       {25, &KeyFlags::p_hit, true},
      {16, &KeyFlags::q_down, false},      {31, &KeyFlags::s_hit, true},       {17, &KeyFlags::w_down, false},
      {24, &KeyFlags::yes_hit, true},      {36, &KeyFlags::yes_hit, true},     {13, &KeyFlags::equals_hit, true},
      {104, &KeyFlags::pgup_down, false},  {109, &KeyFlags::pgdn_down, false}, {102, &KeyFlags::home_down, false},
      {107, &KeyFlags::end_down, false},   {110, &KeyFlags::insert_down, false}, {111, &KeyFlags::delete_down, false},
      {15, &KeyFlags::tab_down, false},    {43, &KeyFlags::backslash_hit, true}, {59, &KeyFlags::f1_hit, true},
      {64, &KeyFlags::f6_hit, true},       {66, &KeyFlags::f8_hit, true},      {68, &KeyFlags::f10_hit, true},
      {87, &KeyFlags::f11_hit, true},      {88, &KeyFlags::f12_hit, true},     {69, &KeyFlags::numlock_down, false},
      {71, &KeyFlags::kp7_down, false},    {26, &KeyFlags::lbracket_down, false}, {27, &KeyFlags::rbracket_down, false},
      {54, &KeyFlags::shift_down, false},  {97, &KeyFlags::ctrl_down, false},  {101, &KeyFlags::alt_down, false},
      {42, &KeyFlags::shift_hit, true},    {97, &KeyFlags::ctrl_hit, true},    {56, &KeyFlags::alt_hit, true},
  };
  for (const Case& c : cases) {
    SetUp();
    frame({{c.code, true}});
    EXPECT_TRUE(key_flags.*c.flag) << c.code;
    frame();
    EXPECT_EQ(key_flags.*c.flag != 0, !c.hit) << c.code << " on the second frame held";
    // The release frame counts the key as down once more, so the flag is checked a frame later.
    frame({{c.code, false}});
    frame();
    EXPECT_FALSE(key_flags.*c.flag) << c.code << " released";
  }
  // Pause: Ctrl with Num Lock, in either order across frames.
  SetUp();
  frame({{29, true}});
  EXPECT_FALSE(key_flags.pause_hit);
  frame({{69, true}});
  EXPECT_TRUE(key_flags.pause_hit);
}

TEST_F(KeyboardTest, ActionsFollowTheConfiguredKeys) {
  config.KeyJump = DIK_SPACE;
  config.KeyFire = 97;          // right Ctrl is stored as itself
  config.KeyNumbers[3] = DIK_Q;
  config.KeySniper = 200;       // a code outside the table is never pressed
  // Code 101 is pressed as a wrong key: it must not set off fire, which is on 97 here.
  frame({{DIK_SPACE, true}, {DIK_Q, true}, {101, true}});
  EXPECT_TRUE(key_flags.cmd_jump);
  EXPECT_TRUE(key_flags.cmd_digit_hit[3]);
  EXPECT_FALSE(key_flags.cmd_digit_hit[0]);
  EXPECT_FALSE(key_flags.cmd_fire);
  EXPECT_FALSE(key_flags.cmd_sniper_hit);
  frame({{97, true}});
  EXPECT_TRUE(key_flags.cmd_fire);
  EXPECT_FALSE(key_flags.cmd_digit_hit[3]) << "a hit action lasts one frame";
  // Left Ctrl's code stands for either Ctrl.
  config = config_defaults;
  // The key is still held from above; without this release and the empty frame the next press
  // would not be a hit.
  frame({{97, false}});
  frame();
  frame({{97, true}});
  EXPECT_TRUE(key_flags.cmd_fire);
  // The event came in as 97, so asking for 29 finds the other Ctrl as well.
  EXPECT_TRUE(key_hit(29));
}

TEST_F(KeyboardTest, TypedTextKeepsTheLast32LettersAndDigitsInTypedOrder) {
  frame({{DIK_C, true}, {DIK_A, true}, {DIK_B, true}, {DIK_1, true}});
  // The pointer returned is the end of the text, so the newest letters lie just before it: end - 4
  // starts the last four.
  const char* end = typed_text_take();
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(std::string(end - 4), "abc1") << "one frame's keys enter letters first, alphabetically";
  EXPECT_EQ(typed_text_take(), nullptr) << "nothing new";
  frame();
  EXPECT_EQ(typed_text_take(), nullptr);
  frame({{DIK_SPACE, true}, {DIK_C, false}, {DIK_A, false}, {DIK_B, false}, {DIK_1, false}});
  frame();
  EXPECT_EQ(typed_text_take(), nullptr) << "other keys do not count";
  const std::string word = "zulrules0123456789abcdefghijklmn";  // 32 more
  for (char ch : word) {
    int code = 0;
    // Searches scan_to_char backwards for the key of each character. It gives capitals, hence the
    // toupper; a character not found leaves code at 0.
    for (int k = 0; k < 64 && !code; ++k)
      if (scan_to_char(k) == std::toupper(static_cast<unsigned char>(ch))) code = k;
    // Press and release share a frame, and no letter of the word follows itself directly. A
    // doubled letter would need a frame between, as a key counted down in the last frame cannot be
    // hit.
    frame({{code, true}, {code, false}});
  }
  end = typed_text_take();
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(std::string(end - 32), word);
  typed_text_clear();
  frame({{DIK_Z, true}});
  // Clearing fills the 32 places with blanks and new letters enter at the end, so one letter
  // leaves 31 blanks before it.
  EXPECT_EQ(std::string(typed_text_take() - 32), std::string(31, ' ') + "z");
}

TEST_F(KeyboardTest, FirstHitCaptureAndCharacters) {
  frame({{DIK_W, true}, {DIK_E, true}});
  EXPECT_EQ(key_first_hit(), DIK_W);
  frame();
  EXPECT_EQ(key_first_hit(), 0);
  // Capture folds the right-hand keys onto the left ones: 54 gives 42, 97 gives 29 and 101 gives
  // 56, while other keys such as F stay themselves.
  struct Capture {
    int code, captured;
  } captures[] = {{54, 42}, {97, 29}, {101, 56}, {DIK_F, DIK_F}};
  for (const Capture& c : captures) {
    SetUp();
    frame({{c.code, true}});
    EXPECT_EQ(key_capture(), c.captured);
  }
  // Keys without a letter or digit give 0, and so do codes out of range such as -1; 12 is the
  // exception with its underscore.
  struct Char {
    int code;
    char ch;
  } chars[] = {{2, '1'}, {11, '0'}, {12, '_'}, {16, 'Q'}, {30, 'A'}, {38, 'L'}, {44, 'Z'},
               {50, 'M'}, {1, 0},    {13, 0},   {57, 0},   {64, 0},   {-1, 0},   {103, 0}};
  for (const Char& c : chars) EXPECT_EQ(scan_to_char(c.code), c.ch) << c.code;
}

TEST_F(KeyboardTest, ClearingKeepsHeldKeysAndInitRunsOnce) {
  frame({{DIK_A, true}});
  input_clear();
  EXPECT_FALSE(key_flags.any_down);
  // The table holds 32 keys a word, and A is bit 30 of word 0. Clearing the flags must leave this
  // bit, or a held key would seem released.
  EXPECT_TRUE(key_table.held[0] & (1u << DIK_A));
  frame();
  EXPECT_FALSE(key_flags.any_down) << "the cleared frame";
  frame();
  EXPECT_TRUE(key_flags.any_down) << "still held";
  keys_init();
  EXPECT_EQ(key_table.held[0], 0u);
  key_event(1, DIK_A, 0);
  keys_init();
  EXPECT_NE(key_table.held[0], 0u) << "only the first keys_init clears";
  // Forgetting arms keys_init again, so the next call clears the key held since the event above.
  keys_forget();
  keys_init();
  EXPECT_EQ(key_table.held[0], 0u);
}

TEST_F(KeyboardTest, AKeyDuringDemoPlaybackEndsItAndIsSwallowed) {
  // Demo mode ends without a part to release or a front end to enter.
  demo_services.level_shutdown = [] {};
  demo_services.options_enter = [](int) {};
  demo_services.display_clear = [] {};
  demo_services.palette_set_black = [] {};
  demo_state.demo_playing = 1;
  frame({{DIK_RETURN, true}});
  EXPECT_EQ(demo_state.demo_playing, 0);
  EXPECT_FALSE(key_flags.enter_hit);
  EXPECT_EQ(key_table.held[0], 0u);
  // A recording without a next KEYS packet ends and asks for the next one;
  // what its last frame pressed does not carry over into the frame it ends.
  frame({{DIK_RETURN, true}, {DIK_LCONTROL, true}, {DIK_RETURN, false}, {DIK_LCONTROL, false}});
  // The flags must be set before playback starts; otherwise the checks below that they are gone
  // would pass without proving anything.
  ASSERT_TRUE(key_flags.enter_hit && key_flags.cmd_fire);
  demo_state.demo_playing = 1;
  // Set directly in the table, because a key event during playback would end it the other way, as
  // in the first half.
  key_table.held[1] = 1;
  frame();
  EXPECT_EQ(demo_state.demo_playing, 0);
  EXPECT_EQ(shell.demo_pending, 1);
  EXPECT_EQ(key_table.held[1], 0u);
  EXPECT_FALSE(key_flags.enter_hit);
  EXPECT_FALSE(key_flags.ctrl_down);
  EXPECT_FALSE(key_flags.cmd_fire);
  EXPECT_FALSE(key_flags.any_down);
  demo_services_reset();
}
