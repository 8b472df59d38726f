#include <gtest/gtest.h>

#include <algorithm>

#include "shell/menus/front_end_fixture.h"
#include "shell/shell_state.h"

using namespace front_end_test;

namespace {

class IntroTest : public FrontEndTest {
 protected:
  void start(std::vector<NamedItem> bank_items = {}) {
    write_bank(std::move(bank_items));
    options_bank_load();
    options_enter(1);
  }
  // The index of the first palette sent that is all v, from `from` on; -1
  // when there is none.
  static int palette_index(u8 v, int from = 0) {
    for (size_t i = size_t(from); i < palettes.size(); ++i)
      if (palettes[i] == std::vector<u8>(768, v)) return int(i);
    return -1;
  }
  // Whether the palettes from a to b rise (or fall) steadily in their first
  // component.
  static bool monotonic(int a, int b, bool rising) {
    for (int i = a; i < b; ++i)
      if (rising ? palettes[size_t(i + 1)][0] < palettes[size_t(i)][0] : palettes[size_t(i + 1)][0] > palettes[size_t(i)][0])
        return false;
    return true;
  }
};

}  // namespace

TEST_F(IntroTest, OnePictureFadesInCrossFadesAndFadesOut) {
  start();
  EXPECT_EQ(shell.intro_running, 1);
  options_main();
  EXPECT_EQ(palettes.at(0), std::vector<u8>(768, 0)) << "the picture comes up on a black palette";
  EXPECT_EQ(at(0, 0), 70);
  EXPECT_EQ(at(599, 359), 70);
  // Fade in 1 s to A, hold 2 s, cross-fade 2 s to B, hold 2 s, fade out 1 s,
  // in frames of 1/30 s (a hold ends on the frame after its time is up).
  const int frames = run_intro();
  EXPECT_NEAR(frames, 30 + 61 + 60 + 61 + 30, 2);
  const int a = palette_index(10), b = palette_index(20), black = palette_index(0, b);
  ASSERT_TRUE(a > 0 && b > a && black > b) << a << " " << b << " " << black;
  EXPECT_NEAR(a, 30, 1);
  EXPECT_NEAR(b - a, 60, 2) << "a cross-fade of 2 s (the holds send no palette)";
  EXPECT_TRUE(monotonic(0, a, true));
  EXPECT_TRUE(monotonic(a, b, true));
  EXPECT_TRUE(monotonic(b, black, false));
  // Then the title menu's backdrop: the default picture's colours above the
  // system colours.
  EXPECT_EQ(shell.intro_running, 0);
  EXPECT_EQ(palettes.back()[64 * 3], 90);
  EXPECT_EQ(palettes.back()[3], 40);
  options_main();
  EXPECT_EQ(at(10, 10), 80);
}

TEST_F(IntroTest, TwoPicturesShowTheSecondOnItsOwnPaletteAndCrossFadeBack) {
  start({{"INTRO2", intro_picture(30, 40, 75)}});
  const int frames = run_intro();
  // The first picture as before, the second shown at once and held 2 s,
  // cross-faded back 2 s, held 2 s and faded out 1 s.
  EXPECT_NEAR(frames, 1 + 30 + 61 + 60 + 1 + 61 + 60 + 61 + 30, 2);
  const int b1 = palette_index(20), b2 = palette_index(40), a2 = palette_index(30, b2);
  ASSERT_TRUE(b1 > 0 && b2 > b1 && a2 > b2) << b1 << " " << b2 << " " << a2;
  EXPECT_EQ(b2, b1 + 1) << "the second picture is shown at once on its palette B";
  EXPECT_EQ(at(300, 200), 75);
  EXPECT_TRUE(monotonic(b2, a2, false));
  // The end: black, then the system palette, then the backdrop's.
  const size_t n = palettes.size();
  EXPECT_EQ(palettes[n - 3], std::vector<u8>(768, 0));
  EXPECT_TRUE(std::equal(palettes[n - 2].begin(), palettes[n - 2].end(), system_palette));
  EXPECT_EQ(palettes[n - 1][64 * 3], 90);
}

TEST_F(IntroTest, AKeyHeldFromTheStartDoesNotSkipButANewPressDoes) {
  start();
  key_flags.any_down = 1;
  for (int n = 0; n < 20; ++n) options_main();
  EXPECT_EQ(shell.intro_running, 1);
  key_flags.any_down = 0;
  options_main();
  EXPECT_EQ(shell.intro_running, 1);
  key_flags.any_down = 1;
  options_main();
  EXPECT_EQ(shell.intro_running, 0);
  EXPECT_EQ(front_end.intro_step, 0);
  EXPECT_EQ(palettes.back()[64 * 3], 90) << "on to the title menu";
}

TEST_F(IntroTest, ADigitThatSkipsTheSequenceStartsItsLevelOnlyWithTheDebugKeys) {
  for (int debug_t : {0, 1}) {
    start();
    shell.debug_keys_t = debug_t;
    calls.clear();
    options_main();
    key_flags.any_down = 1;
    key_flags.cmd_digit_hit[6] = 1;
    options_main();
    key_flags = KeyFlags{};
    EXPECT_EQ(front_end.level_select, 6);
    options_main();
    std::erase(calls, "present");
    std::erase(calls, "display_clear");
    if (debug_t)
      EXPECT_EQ(calls, (std::vector<std::string>{"new_game_reset", "copy_level_files 1", "traverse_load 0"}));
    else
      EXPECT_TRUE(calls.empty());
    frontend_leave();
  }
}

TEST_F(IntroTest, TheLogoMoviesLoadWithABarAndPlayOneAfterTheOther) {
  ASSERT_TRUE(dir_.write("MISC/FLIC/TOLVA.FLC", movie(2, 150, 60)));
  ASSERT_TRUE(dir_.write("MISC/FLIC/OXU.FLC", movie(3, 160, 61)));
  start({{"VANTORIC", Bytes(4, 0)}});
  options_main();
  // The default picture while the first movie loads, with the bar full.
  EXPECT_EQ(at(10, 10), 80);
  EXPECT_EQ(at(300, 345), 3);
  for (auto [x, y] : {std::pair{100, 345}, {500, 345}, {300, 340}, {300, 350}}) EXPECT_EQ(at(x, y), 4) << x << "," << y;
  EXPECT_EQ(at(300, 351), 80);
  EXPECT_EQ(mouse_updates, 1) << "one piece loaded";
  std::vector<u8> shown;
  for (int n = 0; n < 20 && front_end.intro_step != 0; ++n) {
    options_main();
    shown.push_back(at(300, 200));
  }
  EXPECT_EQ(front_end.intro_step, 0);
  EXPECT_NE(std::find(shown.begin(), shown.end(), 151), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), 162), shown.end());
  EXPECT_LT(std::find(shown.begin(), shown.end(), 151), std::find(shown.begin(), shown.end(), 160));
  EXPECT_EQ(palette_index(0), -1) << "the movies end without a black palette";
}

TEST_F(IntroTest, MissingOrOversizedLogoMoviesArePassedOver) {
  // A file larger than the space above level memory is not loaded.
  ASSERT_TRUE(dir_.write("MISC/FLIC/TOLVA.FLC", Bytes(5 << 20, 0)));
  start({{"VANTORIC", Bytes(4, 0)}});
  const int frames = run_intro(10);
  EXPECT_EQ(front_end.intro_step, 0);
  EXPECT_LE(frames, 2);
  EXPECT_EQ(mouse_updates, 0);
  EXPECT_EQ(front_end.movie, nullptr);
}
