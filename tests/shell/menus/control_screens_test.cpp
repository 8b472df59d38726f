// The key-map, joystick and mouse screens, driven frame by frame as the main
// loop runs them, with a stand-in joystick.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/menus/options_fixture.h"
#include "shell/files/config_record.h"
#include "shell/menus/key_caps.h"

using namespace front_end_test;

namespace {

using Key = u32 KeyFlags::*;
// Pointers to members let a table row name its key and let one helper raise whichever flag it is
// given. The arrows use the down flags, Enter and Esc the hit flags.
constexpr Key kLeft = &KeyFlags::left_down, kRight = &KeyFlags::right_down, kUp = &KeyFlags::up_down,
              kDown = &KeyFlags::down_down, kEnter = &KeyFlags::enter_hit, kEsc = &KeyFlags::esc_hit;

class KeymapTest : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    // The screen opens from the options menu, the state that Done and Esc must lead back to.
    shell.MenuState = MENU_OPTIONS;
    keymap_screen_open();
  }
  static KeymapScreen& K() { return control_screens.keymap; }
};

}  // namespace

TEST_F(KeymapTest, OpensOnDoneAndEveryArrowKeyStepsWithWrap) {
  EXPECT_EQ(shell.MenuState, 5);
  EXPECT_EQ(K().selected, 20);
  EXPECT_EQ(K().capturing, 0);
  struct Step {
    Key key;
    int selected;
  };
  // The steps build on one another, starting from 20. Down wraps to 0 and up returns to 20; left
  // and right move by one through the same ring of 21 items, so right from 20 also lands on 0.
  const Step steps[] = {{kDown, 0}, {kUp, 20}, {kLeft, 19}, {kRight, 20}, {kRight, 0}, {kLeft, 20}};
  for (const Step& s : steps) {
    hit(s.key);
    EXPECT_EQ(K().selected, s.selected);
  }
  run();
  EXPECT_GT(text_at(32), 0) << "the screen is drawn";
}

TEST_F(KeymapTest, ThePointerPicksARowOfEitherColumnOrOneOfTheTwoItemsAtTheTop) {
  struct Case {
    int x, y, selected;  // from row 5
  };
  const Case cases[] = {{300, 2, 19},   {300, 17, 19},  {300, 18, 20},  {300, 33, 20}, {300, 40, 5},
                        {300, 1, 5},    {100, 64, 0},   {100, 79, 0},   {100, 80, 1},   {400, 80, 11},
                        {319, 320, 9},  {320, 320, 5},  {100, 350, 10}, {400, 350, 5},  {590, 290, 18}};
  for (const Case& c : cases) {
    // Starting from 5 makes a point that picks nothing visible as an unchanged 5.
    K().selected = 5;
    point(c.x, c.y);
    EXPECT_EQ(K().selected, c.selected) << c.x << ", " << c.y;
  }
}

TEST_F(KeymapTest, SelectingABindingTakesTheNextKeyPressed) {
  struct Case {
    int row;
    int code;  // pressed
    i32 ConfigRecord::*field;
    i32 bound;
  };
  // Some codes are stored as another one: 54 becomes 42, 97 becomes 29 and 101 becomes 56, while
  // 30 and 16 are kept as pressed. Rows 0 and 18 are the first and last bindings.
  const Case cases[] = {{0, 30, &ConfigRecord::KeyLeft, 30},   {9, 54, &ConfigRecord::KeyFire, 42},
                        {12, 97, &ConfigRecord::KeyLookUp, 29}, {18, 101, &ConfigRecord::KeyItemUse, 56},
                        {7, 16, &ConfigRecord::KeySideR, 16}};
  for (const Case& c : cases) {
    // Cleared for each case, or the flag left by the case before would hide a binding that fails
    // to raise it.
    config.config_changed = 0;
    K().selected = c.row;
    hit(kEnter);
    // The Enter that starts the wait must not itself be taken as the key to bind.
    ASSERT_EQ(K().capturing, 1) << c.row;
    run();
    EXPECT_EQ(K().capturing, 1) << "still waiting while no key is pressed";
    key_press(c.code);
    EXPECT_EQ(config.*c.field, c.bound) << "row " << c.row;
    EXPECT_EQ(K().capturing, 0);
    EXPECT_EQ(config.config_changed, 1);
    EXPECT_GT(text_at(32), 0) << "the frame goes on to drawing";
    config.*c.field = config_defaults.*c.field;
  }
}

TEST_F(KeymapTest, EscEndsTheWaitWithoutBindingAndAKeyAlreadyBoundChangesNothing) {
  K().selected = 0;
  hit(kEnter);
  hit(kEsc);
  EXPECT_EQ(K().capturing, 0);
  EXPECT_EQ(shell.MenuState, 5) << "Esc only ends the wait";
  EXPECT_EQ(config.KeyLeft, config_defaults.KeyLeft);
  EXPECT_EQ(config.config_changed, 0);

  hit(kEnter);
  // Pressing the key the row already has ends the wait like any other key, but leaves
  // config_changed at 0 because no setting differs.
  key_press(config_defaults.KeyLeft);
  EXPECT_EQ(K().capturing, 0);
  EXPECT_EQ(config.KeyLeft, config_defaults.KeyLeft);
  EXPECT_EQ(config.config_changed, 0);

  // Another binding's key is taken all the same.
  hit(kEnter);
  key_press(config.KeyRight);
  EXPECT_EQ(config.KeyLeft, config.KeyRight);
  EXPECT_EQ(config.config_changed, 1);
}

TEST_F(KeymapTest, DefaultKeysResetsTheBindingsAndDoneOrEscGoBack) {
  // These fields are written directly, not through the screen, so the config_changed checked below
  // can come from the reset alone. They are the first and the last binding, which shows that the
  // reset spans the list.
  config.KeyLeft = 30;
  config.KeyItemUse = 2;
  K().selected = 19;
  hit(kEnter);
  EXPECT_EQ(config.KeyLeft, config_defaults.KeyLeft);
  EXPECT_EQ(config.KeyItemUse, config_defaults.KeyItemUse);
  EXPECT_EQ(config.config_changed, 1);
  EXPECT_EQ(shell.MenuState, 5);
  K().selected = 20;
  hit(kEnter);
  EXPECT_EQ(shell.MenuState, MENU_OPTIONS);
  keymap_screen_open();
  hit(kEsc);
  EXPECT_EQ(shell.MenuState, MENU_OPTIONS);
}

TEST_F(KeymapTest, BindingsStandInTwoColumnsOfTen) {
  run();
  // Row i: the label at (10 + 310 c, 64 + 30 l), c = i / 10, l = i % 10.
  for (int i : {0, 9, 10, 18}) {
    const int x = 10 + 310 * (i / 10), y = 64 + 30 * (i % 10);
    EXPECT_EQ(at(x, y - 2), 5) << i;
  }
  // A binding 19 would have its label at (320, 334), inside this rectangle.
  EXPECT_EQ(count_in(5, 320, 330, 340, 336), 0) << "no twentieth binding";
  EXPECT_GT(text_at(16), 0);
  EXPECT_GT(text_at(32), 0);
  EXPECT_EQ(text_at(354), 0);
  K().selected = 0;
  hit(kEnter);
  EXPECT_GT(text_at(354), 0) << "the prompt while waiting";
}

TEST(KeyCaps, EachLanguageHasItsTableAndUnknownCodesHaveNoName) {
  // The tables are indexed by scan code. Code 21 differs between the default and the German table,
  // which makes it the code to probe when checking which table is in use.
  EXPECT_EQ(key_caps_default[21], 'Y');
  EXPECT_EQ(key_caps_german[21], 'Z');
  EXPECT_EQ(key_caps_french[16], 'A');
  EXPECT_EQ(key_caps_default[88], 0x84);
  EXPECT_EQ(key_caps_default[112], 0x92);
}

namespace {

// The key map with a German language file.
class GermanKeymapTest : public KeymapTest {
 protected:
  std::vector<NamedItem> language() override {
    std::vector<NamedItem> e = KeymapTest::language();
    // The inherited items stay and LANG is added to them. Its text decides which table key_cap
    // reads: code 21 gives Y without it and Z with it.
    e.push_back({"LANG", mkdata::text_resource("German")});
    return e;
  }
};

}  // namespace

TEST_F(KeymapTest, WithoutALanguageTextTheDefaultCapsAreShown) {
  EXPECT_EQ(key_cap(21), 'Y');
  // 0 means that a code has no name. Codes beyond either end of the table must give it too, since
  // a binding read from a file can hold any number.
  EXPECT_EQ(key_cap(128), 0);
  EXPECT_EQ(key_cap(-1), 0);
  EXPECT_EQ(key_cap(5000), 0);
  // A binding out of the table's range from a hand-edited file shows no
  // name and does not stop the screen.
  config.KeyLeft = 400;
  run();
  EXPECT_EQ(count_in(5, 210, 56, 260, 66), 0);
}

TEST_F(GermanKeymapTest, AGermanLanguageFileShowsScanCode21AsZ) {
  EXPECT_EQ(key_cap(21), 'Z');
  // Bound to row 0, its cap stands at (210, 64).
  config.KeyLeft = 21;
  run();
  EXPECT_EQ(at(210, 62), 5);
}

// --- joystick screen -------------------------------------------------------------

namespace {

class JoystickScreenTest : public OptionsTest {
 protected:
  // Opening is left to the test, because JoyOn and the reported axes and buttons must be set
  // before the screen reads them.
  void open() {
    shell.MenuState = MENU_OPTIONS;
    joystick_screen_open();
  }
  static ControllerScreen& J() { return control_screens.joystick; }
};

}  // namespace

TEST_F(JoystickScreenTest, HoldsTheJoystickOffWhileOpenAndPutsTheSettingBackOnClose) {
  config.JoyOn = 1;
  open();
  EXPECT_EQ(shell.MenuState, 3);
  EXPECT_EQ(config.JoyOn, 0);
  EXPECT_EQ(J().saved_joy_on, 1);
  EXPECT_EQ(J().axes, 2);
  EXPECT_EQ(J().axis_mask, 3u);
  EXPECT_EQ(J().row, 0);
  // While the screen is open, row 1 edits saved_joy_on and config.JoyOn stays 0. Enter takes the
  // saved value from 1 to 0, right takes it back to 1, and closing through row 3 copies that 1
  // into config.JoyOn.
  J().row = 1;
  hit(kEnter);
  EXPECT_EQ(J().saved_joy_on, 0);
  EXPECT_EQ(config.JoyOn, 0);
  EXPECT_EQ(config.config_changed, 1);
  hit(kRight);
  EXPECT_EQ(J().saved_joy_on, 1);
  J().row = 3;
  hit(kEnter);
  EXPECT_EQ(shell.MenuState, MENU_OPTIONS);
  EXPECT_EQ(config.JoyOn, 1);
  EXPECT_TRUE(called("joystick_axes_setup"));
  EXPECT_TRUE(called("InitForceFeedback"));
  // Esc closes the same way.
  calls.clear();
  open();
  hit(kEsc);
  EXPECT_EQ(shell.MenuState, MENU_OPTIONS);
  EXPECT_EQ(config.JoyOn, 1);
  EXPECT_TRUE(called("InitForceFeedback"));
}

TEST_F(JoystickScreenTest, AxesAndButtonsAreThoseReportedWithinTheirLimits) {
  struct Case {
    i32 axes, buttons;
    i32 shown_axes, columns;
  };
  // Six axes and ten buttons are the most the screen takes: 8 and 14 reported become 6 and 10. The
  // mask has one low bit per axis shown, so 6 axes give 63 and no axes give 0.
  const Case cases[] = {{2, 10, 2, 10}, {8, 14, 6, 10}, {0, 0, 0, 0}, {3, 4, 3, 4}};
  for (const Case& c : cases) {
    stick_axes = c.axes;
    stick_buttons = c.buttons;
    open();
    EXPECT_EQ(J().axes, c.shown_axes);
    EXPECT_EQ(J().buttons, c.columns);
    EXPECT_EQ(J().axis_mask, (1u << c.shown_axes) - 1);
    // Every row can be reached and acted on without harm.
    const int rows = c.shown_axes + 20;
    // There are four fixed rows, one per axis and sixteen actions. Going one press beyond their
    // number takes the selection round the whole ring and past the wrap.
    for (int n = 0; n <= rows; ++n) {
      hit(kDown);
      hit(kRight);
      // Enter on row 3 would close the screen and end the walk early.
      if (J().row != 3) hit(kEnter);
    }
    EXPECT_EQ(shell.MenuState, 3);
    // Closing puts the held JoyOn back before the next case opens the screen again.
    joystick_screen_close();
  }
}

TEST_F(JoystickScreenTest, KeysWrapOverTheRowsAndThePointerPicksRowAndColumn) {
  open();
  hit(kUp);
  EXPECT_EQ(J().row, 21) << "two axes: rows 0 .. 21";
  hit(kDown);
  EXPECT_EQ(J().row, 0);
  struct Case {
    int x, y, row, column;  // from row 2, column 5
  };
  // With two axes the grid begins at row 6. Its cells are 16 pixels square from (348, 33): (500,
  // 288) gives column 9 and action 15, hence row 21. A point left of the columns but level with
  // the grid, such as (300, 100), takes column 0. Points in a gap between rows or below the grid
  // change neither value.
  const Case cases[] = {{100, 2, 0, 5},    {100, 65, 3, 5},   {100, 66, 2, 5},   {100, 259, 4, 5},
                        {100, 290, 5, 5},  {100, 291, 2, 5},  {100, 244, 4, 5},  {249, 100, 2, 5},
                        {348, 33, 6, 0},   {363, 48, 6, 0},   {364, 49, 7, 1},   {300, 100, 10, 0},
                        {500, 288, 21, 9}, {599, 300, 2, 5}};
  for (const Case& c : cases) {
    J().row = 2;
    J().column = 5;
    point(c.x, c.y);
    EXPECT_EQ(J().row, c.row) << c.x << ", " << c.y;
    EXPECT_EQ(J().column, c.column) << c.x << ", " << c.y;
  }
}

TEST_F(JoystickScreenTest, LeftAndRightChangeTheRowsSetting) {
  open();
  J().row = 2;
  hit(kRight);
  EXPECT_EQ(config.JoyType, 1);
  hit(kLeft);
  EXPECT_EQ(config.JoyType, 0);
  hit(kEnter);
  EXPECT_EQ(config.JoyType, 1);
  J().row = 4;  // the first axis, "A" by default
  // The map holds one letter per axis, so row 4 changes its first letter. Right turns A into B,
  // two lefts go through A to 0, and Enter steps forward like right.
  hit(kRight);
  EXPECT_STREQ(config.JoyWAxesMap, "BB");
  hit(kLeft);
  hit(kLeft);
  EXPECT_STREQ(config.JoyWAxesMap, "0B");
  hit(kEnter);
  EXPECT_STREQ(config.JoyWAxesMap, "AB");
  J().row = 6;  // action 0
  J().column = 9;
  // On an action row left and right move between the columns, wrapping at 0 and 9, and Enter
  // changes the cell.
  hit(kRight);
  EXPECT_EQ(J().column, 0);
  hit(kLeft);
  EXPECT_EQ(J().column, 9);
  hit(kEnter);
  // The array is indexed by button and bit n stands for action n, so action 0 alone reads 1.
  EXPECT_EQ(config.JoyWButtMapA[9], 1) << "action 0 on button J";
}

TEST_F(JoystickScreenTest, AxisLettersRunThroughNoughtAndAToF) {
  struct Case {
    const char* map;
    int row, direction;
    const char* after;
  };
  // The axis is the row less 4. A map too short for it is first filled up with 0: "A" at row 7
  // becomes "A000", and a step back from the last 0 gives F. A letter outside the ring, such as G,
  // becomes 0 in either direction.
  const Case cases[] = {{"AB", 4, 1, "BB"},   {"AB", 4, -1, "0B"}, {"0", 4, -1, "F"},  {"F", 4, 1, "0"},
                        {"", 5, 1, "0A"},     {"A", 7, -1, "A00F"}, {"AG", 5, 1, "A0"}, {"AG", 5, -1, "A0"},
                        {"ABCDEF", 9, 1, "ABCDE0"}};
  for (const Case& c : cases) {
    std::snprintf(config.JoyWAxesMap, sizeof config.JoyWAxesMap, "%s", c.map);
    config.config_changed = 0;
    joystick_axis_cycle(c.row, c.direction);
    EXPECT_STREQ(config.JoyWAxesMap, c.after) << c.map << " row " << c.row;
    EXPECT_EQ(config.config_changed, 1);
  }
}

TEST_F(JoystickScreenTest, AnActionSetOnAButtonClearsTheActionsItExcludes) {
  struct Case {
    i32 mask;
    int action;
    i32 after;
  };
  // The mask holds one bit per action. Setting an action drops its rivals: 0x7C11 has bits 0, 4
  // and 10 to 14, and setting 3 leaves bits 0 and 3, which is 0x0009. Clearing an action touches
  // no other bit, so 0x0019 keeps bit 4.
  const Case cases[] = {
      {0x7C11, 3, 0x0009},  // 4 and 10-14 go, 0 stays
      {0x0019, 3, 0x0011},  // clearing 3 clears only 3
      {0x0002, 0, 0x0001},  {0x0001, 1, 0x0002}, {0x8004, 15, 0x0004}, {0x0004, 2, 0x0000},
      {0x03DF, 5, 0x033F},  // 6 and 7 go
  };
  for (const Case& c : cases) {
    config.JoyWButtMapA[2] = c.mask;
    joystick_action_toggle(c.action, 2);
    EXPECT_EQ(config.JoyWButtMapA[2], c.after) << std::hex << c.mask << " action " << std::dec << c.action;
  }
  config.JoyWButtMapA[0] = 5;
  joystick_action_toggle(0, 12);
  joystick_action_toggle(0, -1);
  EXPECT_EQ(config.JoyWButtMapA[0], 5) << "a button outside the grid changes nothing";
}

TEST_F(JoystickScreenTest, TheGridShowsActionsButtonsHeldAndTheSelectedCell) {
  stick.buttons = 0x2;  // button B held
  // The stick box is centred on (100, 160) and reaches 50 pixels each way, so full right and full
  // up put the marker at (150, 110).
  stick.axes[0] = 1.0f;
  stick.axes[1] = -1.0f;
  open();
  J().row = 6;  // action 0
  J().column = 0;
  run();
  // Ten columns from x0 = 348; action 0 on row 46 (cells 33..45); button B
  // has action 0 by default, button A does not.
  EXPECT_EQ(at(354, 40), 0);
  EXPECT_EQ(at(348, 33), 6) << "the selected clear cell is outlined in colour 6";
  // Columns are 16 pixels apart, so x 370 is 6 pixels inside the second cell, and x 380 is the
  // left edge of the third.
  EXPECT_EQ(at(370, 40), 6) << "button B's cell is filled";
  EXPECT_EQ(at(364, 33), 6);
  EXPECT_EQ(at(380, 33), 14) << "a clear cell is outlined in colour 14";
  EXPECT_EQ(at(386, 40), 0);
  // The header row at 30: button B held.
  EXPECT_EQ(at(370, 25), 6);
  EXPECT_EQ(at(354, 25), 0);
  // The stick at (150, 110): its marker's outer box.
  EXPECT_EQ(at(147, 107), 3);
  EXPECT_EQ(at(50, 110), 2);
  // Axis 0's gauge marker at x 50.
  EXPECT_EQ(at(50, 265), 6);
}

// --- mouse screen -------------------------------------------------------------------

namespace {

class MouseScreenTest : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    shell.MenuState = MENU_OPTIONS;
    // Mouse tests can share one opening, as none of them needs a setting in place beforehand.
    mouse_screen_open();
  }
  static ControllerScreen& M() { return control_screens.mouse; }
};

}  // namespace

TEST_F(MouseScreenTest, RowsToggleTheMouseSettingsAndLeaveTheJoystickAlone) {
  EXPECT_EQ(shell.MenuState, 4);
  EXPECT_EQ(M().axes, 3);
  EXPECT_EQ(M().buttons, 4);
  // Set while the mouse screen is open, this must still be 1 after closing: unlike the joystick
  // screen, this one neither restores JoyOn nor sets up the joystick again.
  config.JoyOn = 1;
  M().row = 1;
  hit(kEnter);
  EXPECT_EQ(config.MouseOn, 0);
  hit(kLeft);
  EXPECT_EQ(config.MouseOn, 1);
  M().row = 2;
  // The setting has two values, so left, right and Enter all flip it, whatever it was before.
  for (Key key : {kLeft, kRight, kEnter}) {
    const i32 was = config.MouseYReversed;
    config.config_changed = 0;
    hit(key);
    EXPECT_EQ(config.MouseYReversed, was ? 0 : 1);
    EXPECT_EQ(config.config_changed, 1);
  }
  M().row = 6;  // the last axis: "G" by default, which the letters cannot reach
  hit(kRight);
  EXPECT_STREQ(config.MouseWAxesMap, "AB0");
  M().row = 8;  // action 1 (the row after the three axes and action 0)
  M().column = 3;
  hit(kEnter);
  // Action 1 is bit 1, hence 2, on the last of the four buttons.
  EXPECT_EQ(config.MouseWButtMapA[3], 2);
  M().row = 3;
  hit(kEnter);
  EXPECT_EQ(shell.MenuState, MENU_OPTIONS);
  EXPECT_EQ(config.JoyOn, 1);
  EXPECT_FALSE(called("joystick_axes_setup"));
  EXPECT_FALSE(called("InitForceFeedback"));
  mouse_screen_open();
  hit(kEsc);
  EXPECT_EQ(shell.MenuState, MENU_OPTIONS);
}

TEST_F(MouseScreenTest, TheStickBoxFollowsTheFramesMovementWithinItsEdges) {
  struct Case {
    i32 dx;
    f32 scale;
    int x;  // the marker's centre
  };
  // The marker rests at x 100 and moves with dx times the scale: 8 * 16 = 128 shifts it by 25.
  // Larger movements stop 50 pixels from the centre, and a scale of 0 keeps it there.
  const Case cases[] = {{8, 16.0f, 125}, {-8, 16.0f, 75}, {1000, 16.0f, 150}, {-1000, 16.0f, 50}, {8, 0.0f, 100}};
  for (const Case& c : cases) {
    config.MouseWXScale = c.scale;
    pointer_state.pointer_x = 100;
    pointer_state.pointer_y = 200;
    pointer_state.dx = c.dx;
    run();
    // Movement belongs to a single frame, so it is taken back before the next case.
    pointer_state.dx = 0;
    // The two points are opposite corners of the marker's box, 3 pixels from its centre on row
    // 160.
    EXPECT_EQ(at(c.x - 3, 157), 3) << c.dx << " / " << c.scale;
    EXPECT_EQ(at(c.x + 3, 163), 3) << c.dx << " / " << c.scale;
  }
}
