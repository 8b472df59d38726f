/*
 * Runs the title menu one frame at a time through options_main and checks what it selects, draws
 * and calls. A test writes an options bank, loads it and enters the front end, then sets key or
 * pointer state and runs frames; the replaced services append their names to a shared list, so the
 * order of calls can be compared. The front end, the pointer, the keys and that list are global,
 * which is why cases in a loop leave the front end and clear what they set. The final test needs
 * none of this and feeds byte streams straight to the picture unpacker.
 */
#include "shell/menus/front_end.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "shell/menus/front_end_fixture.h"
#include "shell/files/data_paths.h"
#include "shell/shell_state.h"

using namespace front_end_test;

namespace {

// Rows of the view where the menu items stand (baselines 31, 67, ...).
int item_pixels(int item_row) {
  // The row is a place on the screen, not an item number: without a last game, row 0 shows item 1.
  // Counting text pixels of colour 5 in a band around the baseline tells whether anything is
  // written there.
  const int base = 31 + 36 * item_row;
  int n = 0;
  for (int y = base - 4; y <= base + 1; ++y)
    for (int x = 0; x < SCREEN_W; ++x) n += ScreenBuffer[y * SCREEN_PITCH + x] == 5;
  return n;
}

class TitleMenuTest : public FrontEndTest {
 protected:
  // The front end entered without the start-up sequence.
  void enter(int lastgame = 0) {
    // The order matters: the bank file must exist before it is loaded, and lastgame_valid must be
    // set before options_enter, which probes the saved game to decide whether item 0 is offered.
    write_bank();
    lastgame_valid = lastgame;
    options_bank_load();
    options_enter(0);
  }
  // The second frame runs with the key up, so pressing the same key twice in a row gives two
  // separate presses.
  void press(u32 KeyFlags::*key) {
    key_flags.*key = 1;
    frame();
    key_flags.*key = 0;
    frame();
  }
  // Returns the number of frames run up to and including the one that changed the backdrop, or -1
  // when the limit passes without a change.
  int frames_until_backdrop_changes(int limit = 400) {
    const int was = front_end.backdrop;
    for (int n = 1; n <= limit; ++n) {
      frame();
      if (front_end.backdrop != was) return n;
    }
    return -1;
  }
  void write_gif(int number, int w = SCREEN_W, int h = SCREEN_H) {
    char name[32];
    // Number 1 gives VUDA_001.GIF, filled with colour 201 under a palette of 31s, so a test can
    // tell from a pixel or a palette which picture is showing.
    std::snprintf(name, sizeof name, "MISC/VUDA_%03d.GIF", number);
    ASSERT_TRUE(dir_.write(name, gif_picture(w, h, u8(200 + number), u8(30 + number))));
  }
  // Leaving must undo three things together: the loaded bank, the level memory taken above
  // game_top, and the music.
  static bool released() { return !front_end.bank_loaded && mem_pool.level_top == mem_pool.game_top && !front_end.music; }
};

}  // namespace

TEST_F(TitleMenuTest, WithoutTheLastGameFourItemsStandFromRow31) {
  enter(0);
  EXPECT_EQ(calls.front(), "probe " + save_dir_path("LASTGAME.SAV"));
  // Item 0 resumes the last game. Without a valid one it is not offered and the selection starts
  // on item 1.
  EXPECT_EQ(front_end.selected, 1);
  frame();
  for (int row = 0; row < 4; ++row) EXPECT_GT(item_pixels(row), 0) << row;
  EXPECT_EQ(item_pixels(4), 0);
  EXPECT_EQ(at(pointer_state.pointer_x, pointer_state.pointer_y), 7) << "the arrow is drawn last";
  EXPECT_EQ(calls.back(), "present");

  enter(1);
  EXPECT_EQ(front_end.selected, 0);
  frame();
  for (int row = 0; row < 5; ++row) EXPECT_GT(item_pixels(row), 0) << row;
}

TEST_F(TitleMenuTest, TheSelectionWrapsOverTheItemsOnOffer) {
  struct Case {
    int lastgame;
    std::vector<int> after;  // the selection after up, up, down, down, down
  };
  // Without a last game the ring is 1 to 4: from 1, up wraps to 4, then 3, and three downs give 4,
  // 1 and 2. With one the ring is 0 to 4, so the second down lands on 0 instead.
  const Case cases[] = {{0, {4, 3, 4, 1, 2}}, {1, {4, 3, 4, 0, 1}}};
  for (const Case& c : cases) {
    enter(c.lastgame);
    std::vector<int> seen;
    for (u32 KeyFlags::*key : {&KeyFlags::up_down, &KeyFlags::up_down, &KeyFlags::down_down, &KeyFlags::down_down,
                               &KeyFlags::down_down}) {
      press(key);
      seen.push_back(front_end.selected);
    }
    EXPECT_EQ(seen, c.after) << "last game " << c.lastgame;
    frontend_leave();
  }
}

TEST_F(TitleMenuTest, ThePointerSelectsTheItemOfItsRow) {
  struct Case {
    int lastgame;
    i32 y;
    int selected;  // from item 2
  };
  // The first row takes y 0 to 40 and those after it 36 lines each. Four items therefore end at 40
  // + 3 * 36 = 148 and five at 184; below that the selection stays at 2.
  const Case cases[] = {{0, 0, 1},   {0, 40, 1},  {0, 41, 2},  {0, 148, 4}, {0, 149, 2},
                        {1, 0, 0},   {1, 149, 4}, {1, 184, 4}, {1, 185, 2}, {1, 359, 2}};
  for (const Case& c : cases) {
    enter(c.lastgame);
    front_end.selected = 2;
    pointer_state.pointer_x = 300;
    pointer_state.pointer_y = c.y;
    frame();
    EXPECT_EQ(front_end.selected, 2) << "a pointer that does not move selects nothing";
    pointer_state.dx = 1;
    frame();
    pointer_state.dx = 0;
    EXPECT_EQ(front_end.selected, c.selected) << "last game " << c.lastgame << ", y " << c.y;
    frontend_leave();
  }
  enter();
  // The pointer starts on the view's last pixel, and one frame must pull it back to ten short of
  // the width of 600 and the height of 360.
  pointer_state = {599, 359, 0, 0, 0, 3, 0};
  frame();
  EXPECT_EQ(pointer_state.pointer_x, 590);
  EXPECT_EQ(pointer_state.pointer_y, 350);
}

TEST_F(TitleMenuTest, EachItemReachesItsEntryPoint) {
  const std::string save = save_dir_path("LASTGAME.SAV");
  struct Case {
    int item;
    int load_succeeds;
    std::vector<std::string> calls;
    bool released;
    bool quits;
  };
  const Case cases[] = {
      {0, 1, {"display_clear", "load_game " + save}, true, false},
      {0, 0, {"load_game " + save, "probe " + save}, false, false},  // back in the front end, entered again
      {1, 0, {"new_game_reset", "copy_level_files 0", "stats_enter 1"}, true, false},
      {2, 0, {"load_screen_open"}, true, false},
      {3, 0, {"options_menu_open"}, false, false},  // the options menu opens over the front end
      {4, 0, {}, true, true},
  };
  for (const Case& c : cases) {
    // A valid last game puts all five items on offer, so item 0 can be chosen as well.
    enter(1);
    load_succeeds = c.load_succeeds;
    front_end.selected = c.item;
    shell.quit_requested = 0;
    // Checked beforehand, since otherwise the later check that the music has stopped could pass
    // without it ever having played.
    ASSERT_NE(SndFind("MAINSONG"), nullptr) << "the music plays in the front end";
    // Entering has already recorded a probe, which must not count as the item's doing.
    calls.clear();
    key_flags.enter_hit = 1;
    frame();
    key_flags.enter_hit = 0;
    std::vector<std::string> made = calls;
    // Screen clears are dropped from both lists, so their number and place do not matter. A
    // present is not dropped: the frame in which an item is chosen must not show a picture.
    std::erase(made, "display_clear");
    std::vector<std::string> expected = c.calls;
    std::erase(expected, "display_clear");
    EXPECT_EQ(made, expected) << "item " << c.item;
    EXPECT_EQ(released(), c.released) << "item " << c.item;
    EXPECT_EQ(shell.quit_requested, c.quits ? 1 : 0) << "item " << c.item;
    EXPECT_EQ(SndFind("MAINSONG") != nullptr, !c.released) << "item " << c.item;
    frontend_leave();
  }
}

TEST_F(TitleMenuTest, DebugShortcutsStartPartsOnlyWithTheirKeysSwitchedOn) {
  struct Case {
    const char* what;
    int debug_t;
    std::vector<int> digits;
    u32 KeyFlags::*key;
    std::vector<std::string> calls;
  };
  // The digit is not simply the level: 5 copies the files of level 5, 8 those of level 4, and 3
  // together with 7 those of level 0. With debug_keys_t at 0 the same keys must start nothing.
  const Case cases[] = {
      {"digit 5", 1, {5}, nullptr, {"new_game_reset", "copy_level_files 5", "traverse_load 0"}},
      {"digits 3 and 7", 1, {3, 7}, nullptr, {"new_game_reset", "copy_level_files 0", "traverse_load 0"}},
      {"digit 8", 1, {8}, nullptr, {"new_game_reset", "copy_level_files 4", "traverse_load 0"}},
      {"digit 5, switched off", 0, {5}, nullptr, {}},
      {"F", 1, {}, &KeyFlags::f_hit, {"new_game_reset", "copy_level_files 4", "fall3d_load"}},
      {"S", 1, {}, &KeyFlags::s_hit, {"new_game_reset", "copy_level_files 0", "stream_load"}},
      {"D", 1, {}, &KeyFlags::d_hit, {"new_game_reset", "copy_level_files 0", "stats_enter 0"}},
      {"F, switched off", 0, {}, &KeyFlags::f_hit, {}},
  };
  for (const Case& c : cases) {
    enter();
    shell.debug_keys_t = c.debug_t;
    hero_play.health = 7;
    calls.clear();
    for (int d : c.digits) key_flags.cmd_digit_hit[d] = 1;
    if (c.key) key_flags.*c.key = 1;
    frame();
    // Digits and letters stay set until cleared, and would otherwise fire again in the next case.
    key_flags = KeyFlags{};
    // A case that starts nothing goes on to draw, so its present is removed and an empty list
    // means that no part was started.
    std::erase(calls, "present");
    EXPECT_EQ(calls, c.calls) << c.what;
    EXPECT_EQ(released(), !c.calls.empty()) << c.what;
    frontend_leave();
  }
  // The last case has F switched off, so the 7 set for it must survive. The run below has F
  // switched on and must raise it to 100.
  EXPECT_EQ(hero_play.health, 7) << "only the free-fall shortcut sets the health";
  enter();
  shell.debug_keys_t = 1;
  key_flags.f_hit = 1;
  frame();
  EXPECT_EQ(hero_play.health, 100);
  // D shows the statistics screen with made-up figures.
  for (int run = 0; run < 20; ++run) {
    enter();
    // The F flag is still set from the run above and would compete with D.
    key_flags = KeyFlags{};
    key_flags.d_hit = 1;
    frame();
    const HeroDamp& d = hero_damp;
    EXPECT_GE(d.shots, 1000);
    EXPECT_TRUE(d.hits >= 0 && d.hits < d.shots);
    EXPECT_TRUE(d.sniper_shots >= 0 && d.sniper_shots < 128);
    // The larger of the two bounds keeps the limit at 0 when there were no shots, where shots - 1
    // would be negative.
    EXPECT_TRUE(d.sniper_hits >= 0 && d.sniper_hits <= std::max(d.sniper_shots - 1, 0));
    EXPECT_TRUE(d.head_count >= 0 && d.head_count < 32);
    EXPECT_TRUE(d.targets >= 0 && d.targets < 256);
    EXPECT_TRUE(d.kills >= 0 && d.kills <= std::max(d.targets - 1, 0));
  }
}

TEST_F(TitleMenuTest, GifBackdropsTakeTheirTurnsAndTheFirstShowsNoItems) {
  write_gif(1);
  write_gif(2);
  enter();
  // Default 5 s, picture 1 4 s, picture 2 2 s, then the default again (there
  // is no picture 3); frames of 1/30 s.
  EXPECT_NEAR(frames_until_backdrop_changes(), 150, 1);
  EXPECT_EQ(front_end.backdrop, 1);
  EXPECT_EQ(palettes.back(), std::vector<u8>(768, 31)) << "faded in to the picture's colours";
  EXPECT_EQ(at(10, 10), 201);
  EXPECT_EQ(item_pixels(0), 0);
  // 4 s at 30 frames a second make 120 frames, and the 2 s of the next picture make 60. The
  // tolerance of one frame allows for rounding in the timer.
  EXPECT_NEAR(frames_until_backdrop_changes(), 120, 1);
  EXPECT_EQ(front_end.backdrop, 2);
  EXPECT_EQ(at(10, 10), 202);
  EXPECT_GT(item_pixels(0), 0);
  EXPECT_NEAR(frames_until_backdrop_changes(), 60, 1);
  EXPECT_EQ(front_end.backdrop, 0);
  EXPECT_EQ(at(10, 10), 80) << "the default picture";
  // A menu key while picture 1 shows moves on at once; right moves on too.
  press(&KeyFlags::right_hit);
  EXPECT_EQ(front_end.backdrop, 1);
  // Up is pressed while picture 1 hides the items, and brings on picture 2, where they can be
  // seen.
  key_flags.up_down = 1;
  frame();
  key_flags.up_down = 0;
  frame();
  EXPECT_EQ(front_end.backdrop, 2);
}

TEST_F(TitleMenuTest, WithoutAFirstGifTheBackdropNeverChanges) {
  write_gif(1, 320, 200);  // not a whole view: as good as missing
  enter();
  EXPECT_NEAR(frames_until_backdrop_changes(), 150, 1);
  EXPECT_EQ(front_end.backdrop, -1);
  // 300 frames are twice the default wait, long enough for a further change to show. A backdrop of
  // -1 means there are no pictures to take turns, and it is final.
  EXPECT_EQ(frames_until_backdrop_changes(300), -1);
  press(&KeyFlags::right_hit);
  EXPECT_EQ(front_end.backdrop, -1);
  EXPECT_EQ(at(10, 10), 80);
  frontend_leave();
  options_enter(0);
  EXPECT_EQ(front_end.backdrop, -1) << "no pictures stays so";
}

TEST_F(TitleMenuTest, TheOptionsMovieHoldsTheBackdropUntilItsLastFrame) {
  ASSERT_TRUE(dir_.write("MISC/FLIC/ZUL12.FLC", movie(4, 100, 50)));
  enter();
  ASSERT_NE(front_end.movie, nullptr);
  std::vector<u8> shown;
  // Twelve frames are an upper limit; the loop ends as soon as the player reports the end. The
  // four movie frames have colours 100 to 103, so the pixel tells which one is on view.
  for (int n = 0; n < 12; ++n) {
    key_flags.right_hit = 1;  // refused while the movie plays
    frame();
    shown.push_back(at(300, 200));
    if (flic_finished(front_end.player)) break;
  }
  key_flags.right_hit = 0;
  EXPECT_EQ(front_end.backdrop, 0);
  EXPECT_EQ(shown.back(), 103);
  // A middle frame must have been seen, or the movie could have jumped straight to its end.
  EXPECT_NE(std::find(shown.begin(), shown.end(), 101), shown.end());
  EXPECT_EQ(palettes.back(), std::vector<u8>(768, 50)) << "the movie's colours";
  // Once over, it waits 5 s like the default picture.
  EXPECT_NEAR(frames_until_backdrop_changes(), 150, 1);
  EXPECT_EQ(front_end.backdrop, -1);
  EXPECT_EQ(at(300, 200), 103) << "its last frame stays";
}

TEST_F(TitleMenuTest, TheBenchmarkLetsAScoreOfThirtyPass) {
  struct Case {
    f32 score;
    bool passes;
  };
  for (const Case& c : {Case{29.9f, false}, Case{30.0f, true}}) {
    enter();
    // The failing score comes first and leaves the quit request raised, so it is lowered again
    // before the passing one.
    shell.quit_requested = 0;
    shell.benchmark_requested = 1;
    benchmark_score = c.score;
    calls.clear();
    frame();
    EXPECT_EQ(calls.front(), "perf_check");
    EXPECT_EQ(called("message_screen Too slow"), !c.passes) << c.score;
    EXPECT_EQ(shell.quit_requested, c.passes ? 0 : 1) << c.score;
    // A pass clears the request, so the benchmark does not start again on the next frame. A
    // failure leaves it set and asks the program to quit.
    EXPECT_EQ(shell.benchmark_requested, c.passes ? 0 : 1) << c.score;
    EXPECT_EQ(SndFind("MAINSONG") != nullptr, c.passes) << "the music stops for the benchmark";
    frontend_leave();
  }
}

TEST_F(TitleMenuTest, BrokenOrMissingResourcesAreFatal) {
  // No bank has been written at this point. An exit status keeps the low eight bits, so 999 is
  // seen as 231. The call runs in a child process, which leaves this one able to go on.
  EXPECT_EXIT(fatal([] { options_bank_load(); }), testing::ExitedWithCode(999 & 0xFF),
              "Error opening/accessing MISC.OPTIONS.BNI");
  // The backdrop is well formed but 320 x 200, smaller than the view, and must be refused as bad
  // data.
  write_bank({{"ZULOPT", mkdata::palette_image(flat_palette(1), 320, 200, Bytes(320 * 200, 1))}});
  EXPECT_EXIT(fatal([] {
                options_bank_load();
                options_enter(0);
              }),
              testing::ExitedWithCode(999 & 0xFF), "Error in data in MISC.OPTIONS.BNI");
  Bytes lying = intro_picture(1, 2, 3);
  // This keeps the two palettes and cuts off the packed picture, making room for the broken
  // stream.
  lying.resize(INTRO_STREAM);
  for (u8 b : {0x81, 1, 2}) lying.push_back(b);  // 127 bytes announced, 2 there
  write_bank({{"INTRO1A", lying}});
  EXPECT_EXIT(fatal([] {
                options_bank_load();
                options_enter(1);
                options_main();
              }),
              testing::ExitedWithCode(999 & 0xFF), "Error in data in MISC.OPTIONS.BNI");
}

TEST_F(TitleMenuTest, LeavingReleasesTheBankTheMoviesAndLevelMemory) {
  ASSERT_TRUE(dir_.write("MISC/FLIC/ZUL12.FLC", movie(2, 100, 50)));
  write_gif(1);
  enter();
  while (!flic_finished(front_end.player)) frame();
  // The timer is put beyond the 5 s wait, so the next frame brings on the GIF without running 150
  // frames.
  front_end.idle_timer = 10.0f;
  frame();
  ASSERT_EQ(front_end.backdrop, 1);
  ASSERT_NE(front_end.movie, nullptr);
  ASSERT_GT(mem_pool.level_top, mem_pool.game_top);
  // Counted just before leaving, so the difference below comes from frontend_leave alone.
  const u64 heap_blocks = mem_heap.stats.current_allocs;
  frontend_leave();
  EXPECT_TRUE(released());
  EXPECT_EQ(front_end.movie, nullptr);
  EXPECT_EQ(front_end.gif_pixels, nullptr);
  EXPECT_EQ(mem_heap.stats.current_allocs, heap_blocks - 2) << "the GIF's palette and pixels";
  EXPECT_EQ(bank.payload, nullptr);
  options_enter(0);
  EXPECT_EQ(front_end.backdrop, 0) << "a picture number goes back to the default";
}

TEST(RleUnpack, StreamsFillTheViewAndNeverRunPastItOrThemselves) {
  // The buffer is longer than the view by two lines, one before it and one after, so a write past
  // either end stays inside the array and can be detected.
  static u8 view[SCREEN_PIXELS + 2 * SCREEN_PITCH];
  struct Case {
    const char* what;
    std::vector<u8> stream;
    bool ok;
    std::vector<u8> start;  // the first pixels afterwards
  };
  // A control byte of 1 to 127 repeats the next byte that many times, one with the high bit set
  // copies 256 minus its value, and 0 ends the stream: 0xFD copies 3. A literal that is cut short
  // writes nothing, while {2, 7} without an end has written its two pixels before it fails.
  const Case cases[] = {
      {"literal", {0xFD, 1, 2, 3, 0}, true, {1, 2, 3, 9}},
      {"run", {4, 7, 0}, true, {7, 7, 7, 7, 9}},
      {"run then literal", {2, 7, 0xFF, 8, 0}, true, {7, 7, 8, 9}},
      {"end at once", {0}, true, {9}},
      {"literal past the stream", {0xFD, 1, 2}, false, {9}},
      {"run without its byte", {5}, false, {9}},
      {"no end", {2, 7}, false, {7, 7, 9}},
      {"empty", {}, false, {9}},
  };
  ScreenBuffer = view + SCREEN_PITCH;
  for (const Case& c : cases) {
    std::fill(std::begin(view), std::end(view), 9);
    EXPECT_EQ(rle_unpack(c.stream), c.ok) << c.what;
    // The 9 that closes each expected list is the fill value, and shows that writing stopped
    // there.
    EXPECT_TRUE(std::equal(c.start.begin(), c.start.end(), ScreenBuffer)) << c.what;
  }
  // A stream for more than the view stops at its end.
  std::vector<u8> big;
  // 1702 runs of 127 make 216154 pixels against the 216000 of the view. 1700 runs fit whole and
  // the next may fill just 100 more, so the last pixel must be 4 and the one after it still 9.
  for (int i = 0; i < 1702; ++i) big.insert(big.end(), {127, 4});
  big.push_back(0);
  std::fill(std::begin(view), std::end(view), 9);
  EXPECT_FALSE(rle_unpack(big));
  EXPECT_EQ(ScreenBuffer[SCREEN_PIXELS - 1], 4);
  EXPECT_EQ(ScreenBuffer[SCREEN_PIXELS], 9);
  // ScreenBuffer is global, so it must not be left pointing into this test's array.
  ScreenBuffer = nullptr;
}
