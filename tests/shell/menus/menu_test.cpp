/*
 * Checks the helpers that the menu screens share: key repeat, the select latch, the growing
 * highlight, the drawing of items and split texts, and the arrow. A test sets the inputs by hand
 * (key_flags, pointer_state, shell.total_ticks, main_clock.smoothed), calls a helper once per
 * imagined frame, and reads the result from its return value, from menu_kit, from the sound
 * channels or from pixels. Repeat deadlines, the latch and the highlight live on between calls, so
 * the order of calls inside a test is part of what it checks.
 */
#include "shell/menus/menu.h"

#include <gtest/gtest.h>

#include <cstring>

#include "shell/menu_fixture.h"

using namespace front_end_test;

namespace {

class MenuKitTest : public MenuTest {
 protected:
  static bool click_sounding() { return SndIsPlaying(SndFind("SND_PUSH")) != 0; }
  static void silence() {
    SndStopAll();
    SndUpdate(nullptr);
  }
};

}  // namespace

// A press at tick 10 sets a deadline of 40, and the key acts again on the first tick past it, 41.
// From then on the deadline moves 3 ticks at a time: 44 lets tick 45 act, 48 lets tick 49 act.
TEST_F(MenuKitTest, HoldingAKeyActsAtOnceThenAfterASecondThenEveryTenthOfASecond) {
  // Frames of one tick each from tick 10, the key held throughout.
  std::vector<u32> acted;
  key_flags.up_down = 1;
  for (u32 t = 10; t <= 50; ++t) {
    shell.total_ticks = t;
    if (menu_up_pressed()) acted.push_back(t);
  }
  EXPECT_EQ(acted, (std::vector<u32>{10, 41, 45, 49}));
  // Frames of several ticks act at most once each.
  key_flags.up_down = 0;
  // This call with the key up clears the old deadline, so the press at tick 100 acts at once.
  shell.total_ticks = 60;
  menu_up_pressed();
  acted.clear();
  key_flags.up_down = 1;
  for (u32 t = 100; t <= 200; t += 40) {
    shell.total_ticks = t;
    if (menu_up_pressed()) acted.push_back(t);
  }
  EXPECT_EQ(acted, (std::vector<u32>{100, 140, 180}));
}

TEST_F(MenuKitTest, EachKeyKeepsItsOwnDeadlineAndReleaseResetsIt) {
  struct Key {
    u32 KeyFlags::*flag;
    int (*test)();
    u32 MenuKit::*deadline;
  };
  // Pairs a key's flag with its test function and its deadline field, so that a function wired to
  // another key's flag or deadline fails.
  const Key keys[] = {{&KeyFlags::up_down, menu_up_pressed, &MenuKit::repeat_up},
                      {&KeyFlags::down_down, menu_down_pressed, &MenuKit::repeat_down},
                      {&KeyFlags::left_down, menu_left_pressed, &MenuKit::repeat_left},
                      {&KeyFlags::right_down, menu_right_pressed, &MenuKit::repeat_right}};
  for (const Key& k : keys) {
    menu_kit = MenuKit{};
    key_flags = KeyFlags{};
    shell.total_ticks = 5;
    key_flags.*k.flag = 1;
    EXPECT_EQ(k.test(), 1);
    EXPECT_EQ(menu_kit.*k.deadline, 35u);
    for (const Key& other : keys) {
      if (&other == &k) continue;
      EXPECT_EQ(other.test(), 0) << "a key that is up never acts";
    }
    shell.total_ticks = 6;
    EXPECT_EQ(k.test(), 0);
    // The deadline of 35 would still block the key at tick 7; the call with the key up is what
    // clears it.
    key_flags.*k.flag = 0;
    EXPECT_EQ(k.test(), 0);
    EXPECT_EQ(menu_kit.*k.deadline, 0u);
    key_flags.*k.flag = 1;
    shell.total_ticks = 7;
    EXPECT_EQ(k.test(), 1) << "pressed again after a release: at once";
  }
}

// A press sets a deadline 30 ticks ahead, so 500 at tick 10 cannot come from this count. The call
// that finds it clears it without acting, and the key acts on the next frame instead of staying
// dead until tick 500.
TEST_F(MenuKitTest, ADeadlineFarAheadOfTheTicksIsForgotten) {
  key_flags.down_down = 1;
  menu_kit.repeat_down = 500;  // the ticks went back, as after a restart of the count
  shell.total_ticks = 10;
  EXPECT_EQ(menu_down_pressed(), 0);
  EXPECT_EQ(menu_kit.repeat_down, 0u);
  shell.total_ticks = 11;
  EXPECT_EQ(menu_down_pressed(), 1);
}

TEST_F(MenuKitTest, EnterAndClicksSelectOncePerPress) {
  struct Frame {
    u32 enter;
    i32 buttons;
    int selects;
  };
  // The latch starts clear: a button held since before the menu selects nothing.
  const Frame frames[] = {{0, 1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 1}, {0, 1, 0}, {0, 1, 0},
                          {1, 1, 1}, {0, 0, 0}, {1, 0, 1}, {0, 0, 0}, {0, 2, 1}, {0, 0, 0}};
  int n = 0;
  for (const Frame& f : frames) {
    key_flags.enter_hit = f.enter;
    pointer_state.buttons = f.buttons;
    EXPECT_EQ(menu_select_pressed(), f.selects) << "frame " << n;
    ++n;
  }
}

TEST_F(MenuKitTest, AnActingKeyPlaysTheClickAndAnIdleOneDoesNot) {
  ASSERT_NE(SndFind("SND_PUSH"), nullptr);
  shell.total_ticks = 3;
  EXPECT_EQ(menu_left_pressed(), 0);
  EXPECT_FALSE(click_sounding());
  key_flags.left_down = 1;
  EXPECT_EQ(menu_left_pressed(), 1);
  EXPECT_TRUE(click_sounding());
  // The first click may still be sounding; without this stop the next check could not tell it from
  // a new one.
  silence();
  EXPECT_EQ(menu_left_pressed(), 0);
  EXPECT_FALSE(click_sounding());
  key_flags.enter_hit = 1;
  EXPECT_EQ(menu_select_pressed(), 1);
  EXPECT_TRUE(click_sounding());
}

// The scale runs from 0.65 to 1.0 in steps of 0.07 per tick, so five frames carry an item the
// whole way. Items are told apart by the position passed in.
TEST_F(MenuKitTest, TheHighlightGrowsTheSelectedItemAndShrinksTheOneThatLostIt) {
  main_clock.smoothed = 1.0f;  // one tick a frame
  const int a = 100, b = 136;
  // Item a selected for 7 frames, then b; each frame draws a, then b. The
  // item that lost the highlight is drawn before the timer moves, so it
  // shrinks one frame behind.
  struct Frame {
    int selected_y;
    f32 a, b;
  };
  const Frame frames[] = {
      {a, 0.65f, 0.65f}, {a, 0.72f, 0.65f}, {a, 0.79f, 0.65f}, {a, 0.86f, 0.65f}, {a, 0.93f, 0.65f},
      {a, 1.0f, 0.65f},  {a, 1.0f, 0.65f},  {b, 1.0f, 0.65f},  {b, 1.0f, 0.72f},  {b, 0.93f, 0.79f},
      {b, 0.86f, 0.86f}, {b, 0.79f, 0.93f}, {b, 0.72f, 1.0f},  {b, 0.65f, 1.0f},  {b, 0.65f, 1.0f},
  };
  int n = 0;
  for (const Frame& f : frames) {
    const f32 fa = highlight_scale(f.selected_y == a, 20, a);
    const f32 fb = highlight_scale(f.selected_y == b, 20, b);
    EXPECT_NEAR(fa, f.a, 1e-5f) << "frame " << n;
    EXPECT_NEAR(fb, f.b, 1e-5f) << "frame " << n;
    EXPECT_FLOAT_EQ(highlight_scale(0, 20, 172), 0.65f) << "other items stay small";
    ++n;
  }
}

TEST_F(MenuKitTest, ItemsAreDrawnAtTheirScale) {
  // Ten ticks make a step of 0.7, more than the 0.35 between small and full size, so the single
  // highlight_scale call below is enough to bring the item to full size before it is drawn.
  main_clock.smoothed = 10.0f;
  // "Quit" is 12 pixels wide at full size. Grown, centred on column 100.
  highlight_scale(1, 100, 50);
  draw_item_centred_on(1, 100, 50, "Quit");
  EXPECT_EQ(at(93, 48), 0);
  EXPECT_EQ(at(94, 48), 5);
  EXPECT_EQ(at(105, 48), 5);
  EXPECT_EQ(at(106, 48), 0);
  // Small, left edge at 200: glyphs of 2 columns every 1.95 pixels.
  draw_item_scaled(0, 200, 50, "Quit");
  EXPECT_EQ(at(199, 48), 0);
  EXPECT_EQ(at(200, 48), 5);
  EXPECT_EQ(at(206, 48), 5);
  EXPECT_EQ(at(207, 48), 0);
  // Centred in the view at 0.65: 600 - 7.8 = 592.2, half 296.
  draw_item_centred(0, 80, "Quit");
  EXPECT_EQ(at(295, 78), 0);
  EXPECT_EQ(at(296, 78), 5);
}

TEST_F(MenuKitTest, MultiLineTextsAreCutAtBackslashNAndLeftUnchanged) {
  struct Case {
    const char* text;
    int lines;
    bool drawn[3];  // on the rows of lines 1, 2 and 3
  };
  // The separator is two characters, a backslash and an n, not a newline. One at the end still
  // counts an empty second line, and an empty text counts as one line.
  const Case cases[] = {{"One", 1, {true, false, false}},
                        {"One\\nTwo", 2, {true, true, false}},
                        {"One\\n", 2, {true, false, false}},
                        {"A\\nB\\nC", 3, {true, true, true}},
                        {"", 1, {false, false, false}}};
  for (const Case& c : cases) {
    clear_screen();
    const std::string before = c.text;
    EXPECT_EQ(draw_text_lines(40, c.text), c.lines) << c.text;
    EXPECT_EQ(before, c.text);
    for (int line = 0; line < 3; ++line) {
      const int row = 40 + 36 * line - 2;
      EXPECT_EQ(count_in_rows(5, row, row) > 0, c.drawn[line]) << c.text << " line " << line;
    }
  }
  // "One\nTwo" is two centred pieces of 9 pixels: columns 295..303.
  clear_screen();
  draw_text_lines(40, "One\\nTwo");
  EXPECT_EQ(at(294, 76), 0);
  EXPECT_EQ(at(295, 76), 5);
  EXPECT_EQ(at(303, 76), 5);
}

TEST_F(MenuKitTest, TheArrowIsDrawnAtItsHotSpot) {
  draw_arrow_cursor(300, 200);
  EXPECT_EQ(at(300, 200), 7);
  // Counting over the whole screen shows that the arrow is drawn once and nowhere else.
  EXPECT_EQ(count_in_rows(7, 0, SCREEN_H - 1), 1);
}

TEST_F(MenuKitTest, AnArrowEntryThatPointsOutsideTheFileIsBrokenData) {
  std::vector<NamedItem> entries = language_entries();
  // Bytes 8 to 11 of the entry are overwritten with an offset far beyond the file, which is then
  // written and loaded again; the load passes, and the fault must show when the arrow is drawn.
  for (NamedItem& e : entries)
    if (e.name == "ARROW") put_u32le(e.bytes.data() + 8, 0x7FFFFFF0u);
  ASSERT_TRUE(dir_.write("MISC/ZULFONT.FTI", mkdata::length_prefixed(mkdata::font_table_payload(entries))));
  font_table_load("MISC\\ZULFONT.FTI");
  // The exit status keeps the low 8 bits of the code, so 999 arrives as 231.
  EXPECT_EXIT(fatal([] { draw_arrow_cursor(10, 10); }), testing::ExitedWithCode(999 & 0xFF), "Error in data in MISC");
}
