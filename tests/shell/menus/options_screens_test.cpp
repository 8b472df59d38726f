// The options menu and the sound, display, help and performance screens it
// opens, driven frame by frame as the main loop runs them.
#include <gtest/gtest.h>

#include <cstring>

#include "render/triangle.h"
#include "shell/menus/options_fixture.h"
#include "platform/display.h"
#include "shell/files/config_record.h"
#include "sys/dsound.h"

using namespace front_end_test;

namespace {

using Key = u32 KeyFlags::*;
// Pointers to members let hit() raise and clear whichever flag a case names.
constexpr Key kLeft = &KeyFlags::left_down, kRight = &KeyFlags::right_down, kUp = &KeyFlags::up_down,
              kDown = &KeyFlags::down_down, kEnter = &KeyFlags::enter_hit, kEsc = &KeyFlags::esc_hit;

// The same ramp as the fixture first puts in `shown`, wrapping at 256 (byte 37 is 259 - 256 = 3).
// It differs from system_palette, so a screen that fails to give the palette back is noticed.
std::array<u8, 768> identity_palette() {
  std::array<u8, 768> p{};
  for (int i = 0; i < 768; ++i) p[size_t(i)] = u8(i * 7);
  return p;
}

class OptionsMenuTest : public OptionsTest {
 protected:
  // Back to the options menu from whatever screen the menu opened.
  static void back_to_menu() {
    switch (shell.MenuState) {
      case MENU_SOUND: sound_options_close(); break;
      case MENU_PERF_TEST: perf_test_close(); break;
      case MENU_DISPLAY: display_options_close(); break;
      case MENU_HELP: help_close(); break;
      default: shell.MenuState = MENU_OPTIONS; break;
    }
  }
  static int selected() { return options_screens.menu_selected; }
};

}  // namespace

// Opening replaces all 768 palette bytes and closing must restore them, in the front end as well
// as in play. Sounds are paused and resumed outside the front end, and the sniper view is restored
// in MODE_TRAVERSE alone.
TEST_F(OptionsMenuTest, OpensWithTheSystemColoursAndGivesThePaletteBackOnClose) {
  const u8 modes[] = {MODE_FRONT_END, MODE_TRAVERSE, MODE_STREAM};
  for (u8 mode : modes) {
    calls.clear();
    shown = identity_palette();
    shell.GameMode = mode;
    options_menu_open();
    EXPECT_EQ(shell.MenuState, MENU_OPTIONS);
    EXPECT_EQ(selected(), 8) << "the way out is selected";
    EXPECT_TRUE(called("display_clear"));
    EXPECT_EQ(called("SndPauseAll"), mode != MODE_FRONT_END) << int(mode);
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), system_palette));
    run();
    EXPECT_EQ(calls.back(), "present");
    // Item 8 has its baseline at 49 + 36 * 8 = 337.
    EXPECT_GT(text_at(49 + 36 * 8), 0) << "items drawn";
    hit(kEsc);
    EXPECT_EQ(shell.MenuState, 0);
    EXPECT_EQ(shown, identity_palette());
    EXPECT_EQ(called("SndResumeAll"), mode != MODE_FRONT_END) << int(mode);
    EXPECT_EQ(called("sniper_view_restore"), mode == MODE_TRAVERSE) << int(mode);
    if (mode == MODE_TRAVERSE) {
      EXPECT_EQ(calls.back(), "sniper_view_restore") << "after the display is cleared, so the scope frame stays";
    }
    EXPECT_FALSE(called("config_write")) << "nothing changed";
  }
}

TEST_F(OptionsMenuTest, KeysWrapAndThePointerPicksTheItemOfItsRow) {
  options_menu_open();
  hit(kDown);
  EXPECT_EQ(selected(), 0);
  hit(kUp);
  EXPECT_EQ(selected(), 8);
  hit(kUp);
  EXPECT_EQ(selected(), 7);

  struct Case {
    int y, selected;  // from item 3
  };
  // Item i takes rows 23 + 36 i to 58 + 36 i, so item 7 has 275 to 310 and item 8 has 311 to 346.
  // Item 0 also takes everything above it, while rows from 347 down belong to no item and leave
  // the selection at 3.
  const Case cases[] = {{0, 0}, {58, 0}, {59, 1}, {275, 7}, {310, 7}, {311, 8}, {346, 8}, {347, 3}, {359, 3}};
  for (const Case& c : cases) {
    options_screens.menu_selected = 3;
    pointer_state.pointer_x = 300;
    pointer_state.pointer_y = c.y;
    // This frame runs with dx at 0, so the pointer already stands on the row but has not moved;
    // point() then reports a movement at the same place.
    run();
    EXPECT_EQ(selected(), 3) << "a pointer at rest selects nothing";
    point(300, c.y);
    EXPECT_EQ(selected(), c.selected) << "y " << c.y;
  }
  EXPECT_EQ(pointer_state.pointer_y, 350) << "held off the bottom edge";
  point(599, 100);
  EXPECT_EQ(pointer_state.pointer_x, 590);
}

TEST_F(OptionsMenuTest, WithTheControlsHiddenTheSelectionNeverRestsOnThem) {
  shell.options_hide_controls = 1;
  options_menu_open();
  std::set<int> visited;
  // Six items are left, so twenty presses go round more than three times in either direction. The
  // pointer sweep below steps 5 rows at a time, well under the 36 rows of an item, so it cannot
  // jump over one.
  for (int n = 0; n < 20; ++n) {
    hit(kDown);
    visited.insert(selected());
  }
  for (int n = 0; n < 20; ++n) {
    hit(kUp);
    visited.insert(selected());
  }
  for (int y = 0; y < 360; y += 5) {
    point(300, y);
    visited.insert(selected());
  }
  EXPECT_EQ(visited, (std::set<int>{0, 1, 5, 6, 7, 8}));
  run();
  for (int item = 0; item < 9; ++item) EXPECT_EQ(text_at(49 + 36 * item) > 0, item < 2 || item > 4) << item;
}

TEST_F(OptionsMenuTest, EveryItemOpensItsScreenByLeftRightOrSelect) {
  struct Case {
    int item;
    u8 menu_state;     // the screen open afterwards
    const char* call;  // or the opener called
  };
  // Item 6, the skill, is absent because it changes in place and opens nothing; item 8 is tried
  // after the loop. A null call marks the screens that really open here, the others being recorded
  // openers.
  const Case cases[] = {{0, MENU_HELP, nullptr}, {1, MENU_SOUND, nullptr},      {2, 3, "joystick_screen_open"},
                        {3, 4, "mouse_screen_open"}, {4, 5, "keymap_screen_open"}, {5, MENU_PERF_TEST, nullptr},
                        {7, MENU_DISPLAY, nullptr}};
  options_menu_open();
  for (const Case& c : cases) {
    for (Key key : {kLeft, kRight, kEnter}) {
      // Cleared for each key, so the count of one opener call and the absence of "present" speak
      // of this press alone.
      calls.clear();
      options_screens.menu_selected = c.item;
      hit(key);
      EXPECT_EQ(shell.MenuState, c.menu_state) << "item " << c.item;
      if (c.call) {
        EXPECT_EQ(times(c.call), 1) << "item " << c.item;
      }
      EXPECT_FALSE(called("present")) << "opening a screen ends the menu's frame";
      back_to_menu();
    }
  }
  // The way out: left and right do nothing, select closes.
  options_screens.menu_selected = 8;
  hit(kLeft);
  hit(kRight);
  EXPECT_EQ(shell.MenuState, MENU_OPTIONS);
  hit(kEnter);
  EXPECT_EQ(shell.MenuState, 0);
}

TEST_F(OptionsMenuTest, SkillStepsWrapAndTheFileIsWrittenOnceWhenTheMenuCloses) {
  struct Case {
    i32 skill;
    Key key;
    i32 after;
  };
  // Skill runs from 0 to 2 and wraps both ways; select steps up just as right does.
  const Case cases[] = {{2, kRight, 0}, {0, kLeft, 2}, {1, kEnter, 2}, {1, kLeft, 0}};
  for (const Case& c : cases) {
    calls.clear();
    config.Skill = c.skill;
    config.config_changed = 0;
    options_menu_open();
    options_screens.menu_selected = 6;
    hit(c.key);
    EXPECT_EQ(config.Skill, c.after);
    EXPECT_EQ(shell.MenuState, MENU_OPTIONS) << "the menu stays open";
    EXPECT_EQ(calls.back(), "present") << "and draws its frame";
    // The step itself only marks config_changed. Closing the menu writes the file and clears the
    // mark, so several changes in one visit would not need a write apiece.
    options_menu_close();
    EXPECT_EQ(times("config_write"), 1);
    EXPECT_EQ(config.config_changed, 0);
  }
  // Left and right in one frame cancel out, but count as a change.
  config.Skill = 1;
  options_menu_open();
  options_screens.menu_selected = 6;
  key_flags.left_down = key_flags.right_down = 1;
  run();
  EXPECT_EQ(config.Skill, 1);
  EXPECT_EQ(config.config_changed, 1);
}

// The extra item moves the way out from 8 to 9, yet the menu still opens on 8, which here is
// Direct3D. The rows lie differently too: 320 and 340 both belong to item 8 in the other program,
// but here they pick 8 and 9.
TEST_F(OptionsMenuTest, InD3dgameDirect3DIsItemEightAndTheWayOutItemNine) {
  running_program = Program::d3dgame;
  options_menu_open();
  EXPECT_EQ(selected(), 8);
  hit(kEnter);
  EXPECT_TRUE(called("d3d_options_enter"));
  EXPECT_EQ(shell.MenuState, 14);
  // The recorded opener changed nothing but MenuState, so setting it back stands for the return
  // from that screen.
  shell.MenuState = MENU_OPTIONS;  // back from the Direct3D screen
  hit(kDown);
  EXPECT_EQ(selected(), 9);
  hit(kDown);
  EXPECT_EQ(selected(), 0);
  hit(kUp);
  EXPECT_EQ(selected(), 9);
  point(300, 320);
  EXPECT_EQ(selected(), 8);
  point(300, 340);
  EXPECT_EQ(selected(), 9);
  hit(kEnter);
  EXPECT_EQ(shell.MenuState, 0);
}

// --- sound screen -----------------------------------------------------------------

namespace {

class SoundScreenTest : public OptionsMenuTest {
 protected:
  // Reads the volume from the sound buffer the tune plays on, not from config. DirectSound volumes
  // are zero at full loudness and negative below it, so the 0 returned when no buffer is found
  // reads as loudest and cannot pass for a quieter tune.
  static LONG music_volume() {
    SndChannel* c = SndFindPlaying(options_screens.optsong);
    LONG v = 0;
    if (c && c->voice && c->voice->buffer) c->voice->buffer->GetVolume(&v);
    return v;
  }
  static int sound_selected() { return options_screens.sound_selected; }
};

}  // namespace

TEST_F(SoundScreenTest, OpensOverItsOwnTuneAndGivesTheTitleMusicBackOnClose) {
  // The title music is stopped in both modes but started again only in the front end, since play
  // has no title music to go back to.
  for (u8 mode : {MODE_FRONT_END, MODE_TRAVERSE}) {
    calls.clear();
    shell.GameMode = mode;
    shell.MenuState = MENU_OPTIONS;
    sound_options_open();
    EXPECT_EQ(shell.MenuState, MENU_SOUND);
    EXPECT_TRUE(called("frontend_music_stop"));
    ASSERT_NE(options_screens.optsong, nullptr);
    EXPECT_TRUE(SndIsPlaying(options_screens.optsong));
    // The pointer is kept from before the close, because afterwards the name can no longer be
    // found; it serves to ask whether the tune has stopped.
    SndSample* song = options_screens.optsong;
    run();
    EXPECT_EQ(calls.back(), "present");
    options_screens.sound_selected = 2;
    hit(kEnter);
    EXPECT_EQ(shell.MenuState, MENU_OPTIONS);
    EXPECT_FALSE(SndIsPlaying(song));
    EXPECT_EQ(SndFind("OPTSONG"), nullptr) << "the option sound list is unloaded";
    EXPECT_EQ(called("frontend_music_start"), mode == MODE_FRONT_END);
  }
  // Esc closes too, and the selection is kept for the next visit.
  sound_options_open();
  options_screens.sound_selected = 1;
  hit(kEsc);
  EXPECT_EQ(shell.MenuState, MENU_OPTIONS);
  sound_options_open();
  EXPECT_EQ(sound_selected(), 1);
}

TEST_F(SoundScreenTest, VolumesMoveInTensWithinNoughtToAHundredAndAreHeardAtOnce) {
  struct Case {
    int item;
    i32 start;
    Key key;
    i32 after;
    i32 changed;
  };
  // A step of 10 is cut at the ends: 95 becomes 100 and counts as a change, while 100 stays 100
  // and does not. Select leaves a volume alone, and item 2, the way out, ignores right.
  const Case cases[] = {{0, 95, kRight, 100, 1}, {0, 5, kLeft, 0, 1},   {1, 70, kRight, 80, 1},
                        {1, 100, kRight, 100, 0}, {1, 0, kLeft, 0, 0},   {0, 40, kEnter, 40, 0},
                        {2, 50, kRight, 50, 0}};
  sound_options_open();
  for (const Case& c : cases) {
    i32& field = c.item == 1 ? config.SoundMusic : config.SoundFX;
    // Both volumes start at the same value; `field` is the one the item should move, and for item
    // 2 it is an effects volume that must stay put.
    config.SoundFX = config.SoundMusic = c.start;
    config.config_changed = 0;
    options_screens.sound_selected = c.item;
    hit(c.key);
    EXPECT_EQ(field, c.after) << "item " << c.item << " from " << c.start;
    EXPECT_EQ(config.config_changed, c.changed) << "item " << c.item << " from " << c.start;
  }
  // The tune plays at the music volume as it changes.
  config.SoundMusic = 100;
  options_screens.sound_selected = 1;
  // The first press brings the volume from 100 to 90, where `loud` is measured; five more bring it
  // to 40. hit() clears the repeat deadlines, so presses in successive frames all act.
  hit(kLeft);
  const LONG loud = music_volume();
  for (int n = 0; n < 5; ++n) hit(kLeft);
  EXPECT_LT(music_volume(), loud);
}

TEST_F(SoundScreenTest, KeysWrapAndThePointerPicksTheRowUnderIt) {
  sound_options_open();
  options_screens.sound_selected = 0;
  hit(kUp);
  EXPECT_EQ(sound_selected(), 2);
  hit(kDown);
  EXPECT_EQ(sound_selected(), 0);
  struct Case {
    int y, selected;  // from item 1
  };
  // Item 0 takes rows 20 to 106 and item 2 rows 153 to 198. Rows 10 and 199 lie outside the items
  // and leave the selection on item 1, where it was.
  const Case cases[] = {{10, 1}, {20, 0}, {106, 0}, {107, 1}, {153, 2}, {198, 2}, {199, 1}};
  for (const Case& c : cases) {
    options_screens.sound_selected = 1;
    point(300, c.y);
    EXPECT_EQ(sound_selected(), c.selected) << "y " << c.y;
  }
}

TEST_F(SoundScreenTest, TheBarShowsThePercentageAndStaysInsideItsRange) {
  sound_options_open();
  struct Case {
    i32 value;
    int end;  // last filled column
  };
  // The bar starts at column 210 and is 280 wide at 100, so 50 ends at 210 + 140 = 350. Values
  // outside 0 to 100 are drawn as the nearer end. Going from 150 to -20 without clearing the
  // screen also shows that the frame removes the old bar.
  const Case cases[] = {{0, 210}, {50, 350}, {100, 490}, {150, 490}, {-20, 210}};
  for (const Case& c : cases) {
    config.SoundFX = c.value;
    run();
    EXPECT_EQ(at(c.end, 80), 4) << c.value;
    EXPECT_NE(at(c.end + 1, 80), 4) << c.value;
    EXPECT_EQ(at(210, 75), 4);
    EXPECT_NE(at(210, 87), 4) << "the bar ends the row above the label's baseline";
  }
}

// --- display screen -----------------------------------------------------------------

namespace {

class DisplayScreenTest : public OptionsMenuTest {
 protected:
  // Gives entry i of the palette last sent as its three components.
  static std::array<u8, 3> colour(int i) { return {shown[size_t(3 * i)], shown[size_t(3 * i + 1)], shown[size_t(3 * i + 2)]}; }
  static int display_selected() { return options_screens.display_selected; }
};

}  // namespace

// The 192 entries from 64 up are four ramps of 48: grey, red, green and blue. Step i has the value
// 255 * i / 47 rounded down, so step 24 gives 130, step 1 gives 5 and step 47 gives 255.
TEST_F(DisplayScreenTest, ShowsFourTestRampsAndGivesThePaletteBackOnClose) {
  shown = identity_palette();
  shell.MenuState = MENU_OPTIONS;
  display_options_open();
  EXPECT_EQ(shell.MenuState, MENU_DISPLAY);
  EXPECT_EQ(display_selected(), 2);
  EXPECT_TRUE(std::equal(shown.begin(), shown.begin() + 192, system_palette)) << "the system colours below 64";
  EXPECT_EQ(colour(64), (std::array<u8, 3>{0, 0, 0}));
  EXPECT_EQ(colour(64 + 47), (std::array<u8, 3>{255, 255, 255}));
  EXPECT_EQ(colour(112 + 24), (std::array<u8, 3>{130, 0, 0}));
  EXPECT_EQ(colour(160 + 47), (std::array<u8, 3>{0, 255, 0}));
  EXPECT_EQ(colour(208 + 1), (std::array<u8, 3>{0, 0, 5}));
  run();
  // Band b, step i: colour 64 + 48 b + i over (60 + 10 i, 200 + 32 b) to (69 + 10 i, 231 + 32 b).
  EXPECT_EQ(at(60, 200), 64);
  EXPECT_EQ(at(69, 231), 64);
  EXPECT_EQ(at(70, 200), 65);
  // The last step of the last band: colour 64 + 48 * 3 + 47 = 255, at columns 530 to 539 and rows
  // 296 to 327.
  EXPECT_EQ(at(60 + 470 + 9, 200 + 96 + 31), 255);
  EXPECT_EQ(at(59, 200), 0);
  hit(kEnter);
  EXPECT_EQ(shell.MenuState, MENU_OPTIONS);
  EXPECT_EQ(shown, identity_palette());
}

TEST_F(DisplayScreenTest, BrightnessWrapsOverEightStepsAndIsSentAtOnce) {
  struct Case {
    i32 start;
    Key key;
    i32 after;
  };
  // Brightness runs from 0 to 7 and wraps both ways, with select stepping up like right. A value
  // out of range is brought back by the same wrap: 12 + 1 = 13, less 8, gives 5.
  const Case cases[] = {{7, kRight, 0}, {0, kLeft, 7}, {3, kEnter, 4}, {3, kLeft, 2}, {12, kRight, 5}};
  display_options_open();
  for (const Case& c : cases) {
    calls.clear();
    config.Brightness = c.start;
    config.config_changed = 0;
    options_screens.display_selected = 0;
    hit(c.key);
    EXPECT_EQ(config.Brightness, c.after) << c.start;
    EXPECT_EQ(config.config_changed, 1);
    EXPECT_TRUE(called("palette 0 256")) << "the test palette is sent again";
    EXPECT_EQ(calls.back(), "present");
  }
}

TEST_F(DisplayScreenTest, PerspectiveTogglesOnEveryPressAndPointerRowsSelect) {
  display_options_open();
  options_screens.display_selected = 1;
  for (Key key : {kLeft, kRight, kEnter}) {
    // The old value is read before each press, so the check holds whatever the default is;
    // DetailFlag has to follow in the same frame.
    const i32 was = config.ForcePCorrect;
    config.config_changed = 0;
    hit(key);
    EXPECT_EQ(config.ForcePCorrect, was ? 0 : 1);
    EXPECT_EQ(DetailFlag, config.ForcePCorrect) << "exact perspective is the triangle drawer's high detail";
    EXPECT_EQ(config.config_changed, 1);
  }
  hit(kUp);
  EXPECT_EQ(display_selected(), 0);
  hit(kUp);
  EXPECT_EQ(display_selected(), 2);
  struct Case {
    int y, selected;  // from item 1
  };
  // Item 0 takes rows 0 to 40, item 1 the next 36 and item 2 rows 77 to 112. Row 113 belongs to
  // none, so item 1 stays selected.
  const Case cases[] = {{0, 0}, {40, 0}, {41, 1}, {77, 2}, {112, 2}, {113, 1}};
  for (const Case& c : cases) {
    options_screens.display_selected = 1;
    point(300, c.y);
    EXPECT_EQ(display_selected(), c.selected) << "y " << c.y;
  }
  hit(kEsc);
  EXPECT_EQ(shell.MenuState, MENU_OPTIONS);
}

// brightness_cycle works with no screen open. The same colours are sent again, so `shown` must
// come out unchanged; d3dgame also has to flush its textures and remake its backdrop surfaces.
TEST_F(DisplayScreenTest, TheBrightnessKeyOfPlaySendsThePaletteAgain) {
  for (Program program : {Program::swgame, Program::d3dgame}) {
    running_program = program;
    calls.clear();
    shown = identity_palette();
    config.Brightness = 7;
    brightness_cycle();
    EXPECT_EQ(config.Brightness, 0);
    EXPECT_EQ(shown, identity_palette());
    EXPECT_TRUE(called("palette 0 256"));
    const bool d3d = program == Program::d3dgame;
    EXPECT_EQ(called("textures_flush"), d3d);
    EXPECT_EQ(called("backdrop_surfaces_remake"), d3d);
    brightness_cycle();
    EXPECT_EQ(config.Brightness, 1);
  }
}

// --- help page ---------------------------------------------------------------------

TEST_F(OptionsMenuTest, HelpFromTheOptionsMenuGoesBackThereWithoutResumingSounds) {
  // A play mode is needed here: in the front end no sounds are paused or resumed, and the checks
  // below would prove nothing about help.
  shell.GameMode = MODE_TRAVERSE;
  options_menu_open();
  options_screens.menu_selected = 0;
  hit(kEnter);
  EXPECT_EQ(shell.MenuState, MENU_HELP);
  EXPECT_EQ(times("SndPauseAll"), 1) << "paused once, by the options menu";
  run();
  EXPECT_EQ(calls.back(), "present");
  hit(kEsc);
  EXPECT_EQ(shell.MenuState, MENU_OPTIONS);
  EXPECT_FALSE(called("SndResumeAll"));
}

TEST_F(OptionsMenuTest, HelpInPlayClosesOnAnyMenuKeyAndResumesPlay) {
  shell.GameMode = MODE_TRAVERSE;
  for (Key key : {kEsc, kEnter, kUp, kDown, kLeft, kRight}) {
    calls.clear();
    // With no screen open, help pauses the sounds itself and closes straight back to play, unlike
    // a visit from the options menu, where the menu has already paused them and will resume them.
    shell.MenuState = 0;
    help_open();
    EXPECT_EQ(shell.MenuState, MENU_HELP);
    EXPECT_TRUE(called("SndPauseAll"));
    run();
    EXPECT_EQ(shell.MenuState, MENU_HELP) << "open while no key is pressed";
    hit(key);
    EXPECT_EQ(shell.MenuState, 0);
    EXPECT_TRUE(called("SndResumeAll"));
    EXPECT_TRUE(called("sniper_view_restore"));
  }
  // In the front end nothing is paused or resumed.
  calls.clear();
  shell.GameMode = MODE_FRONT_END;
  help_open();
  hit(kEsc);
  EXPECT_FALSE(called("SndPauseAll"));
  EXPECT_FALSE(called("SndResumeAll"));
}

TEST_F(OptionsMenuTest, HelpLinesSplitAtTheTabAndLeaveTheTextAsItWas) {
  shell.MenuState = MENU_OPTIONS;
  help_open();
  run();
  // HELP_01 at row 60: the key from x 4, its meaning from x 150.
  const std::string before = font_find("HELP_01");
  const int key_end = 4 + text_width_small(before.substr(0, before.find('\t')).c_str());
  EXPECT_EQ(at(4, 58), 5);
  EXPECT_EQ(at(150, 58), 5);
  // The strip between the end of the key's name and column 149 must be blank, which shows that the
  // tab splits the line and is not drawn.
  EXPECT_EQ(count_in(5, key_end + 1, 54, 149, 61), 0);
  EXPECT_EQ(std::string(font_find("HELP_01")), before);
  // Eighteen lines 16 rows apart, the last at row 332.
  EXPECT_GT(count_in(5, 0, 328, 599, 332), 0);
  EXPECT_GT(text_at(354), 0) << "HELP_BOT";
}

// --- performance test and diagnostics --------------------------------------------------

namespace {

class PerfTestTest : public OptionsMenuTest {
 protected:
  void SetUp() override {
    OptionsMenuTest::SetUp();
    // Frames of 34 ms, four ticks each, also without the limiter.
    frame_clock.read_ms = [] { return fake_ms_ += 34; };
    shell.MenuState = MENU_OPTIONS;
    perf_test_open();
  }
  static OptionsScreens& os() { return options_screens; }
  // The digit flags are an array, which hit() cannot reach through a pointer to a u32 member, so
  // the flag is raised and cleared here.
  static void restart_key() {
    key_flags.cmd_digit_hit[9] = 1;
    run();
    key_flags.cmd_digit_hit[9] = 0;
  }
};

}  // namespace

TEST_F(PerfTestTest, DrawsTheTurningGridAndGoesBackToTheOptionsMenu) {
  EXPECT_EQ(shell.MenuState, MENU_PERF_TEST);
  EXPECT_TRUE(called("frontend_music_stop"));
  ASSERT_NE(os().perf_texture, nullptr);
  // Row 1, column 2 gives 3 * 1 + 7 * 2 = 17; the last byte is 2550, which wraps to 246.
  EXPECT_EQ(os().perf_texture[1 * 256 + 2], 17) << "byte (r, c) = 3 r + 7 c";
  EXPECT_EQ(os().perf_texture[255 * 256 + 255], u8((3 * 255 + 7 * 255) % 256));
  const f32 angle = os().perf_angle;
  run();
  EXPECT_FLOAT_EQ(os().perf_angle, angle + 3.0f);
  int textured = 0;
  for (int y = 210; y < 357; ++y)
    for (int x = 10; x < 591; ++x) textured += at(x, y) != 0;
  EXPECT_GT(textured, 5000) << "the triangles";
  EXPECT_EQ(os().perf_count, 1);
  EXPECT_EQ(calls.back(), "present");
  hit(kEsc);
  EXPECT_EQ(shell.MenuState, MENU_OPTIONS);
  EXPECT_TRUE(called("frontend_music_start"));
  EXPECT_EQ(os().perf_texture, nullptr);
  // The angle goes on from where it was at the next visit.
  perf_test_open();
  run();
  // Two drawn frames of 3 degrees make the 6; the frame in which Esc closed the screen did not
  // turn the grid.
  EXPECT_FLOAT_EQ(os().perf_angle, angle + 6.0f);
}

TEST_F(PerfTestTest, TheRestartKeyClearsTheTimeButNotTheAverage) {
  // Five frames of 34 ms make about 0.17 s, above the 0.1 checked. After the restart just one
  // frame's 0.034 s has passed, yet that frame is the sixth in the average.
  for (int n = 0; n < 5; ++n) run();
  const f32 sum = os().perf_sum;
  EXPECT_GT(os().perf_elapsed, 0.1f);
  restart_key();
  EXPECT_LT(os().perf_elapsed, 0.05f) << "one frame since the restart";
  EXPECT_EQ(os().perf_count, 6);
  EXPECT_GT(os().perf_sum, sum);
}

TEST_F(PerfTestTest, PauseStopsTheMeasurementWhileTheTimeRunsOn) {
  run();
  hit(&KeyFlags::p_hit);
  EXPECT_EQ(os().perf_paused, 1);
  calls.clear();
  const f32 elapsed = os().perf_elapsed;
  for (int n = 0; n < 3; ++n) run();
  // The frame that starts the pause is not counted, so the count is still 1; the frame that ends
  // it is measured again and makes it 2.
  EXPECT_EQ(os().perf_count, 1);
  EXPECT_GT(os().perf_elapsed, elapsed);
  EXPECT_FALSE(called("present")) << "nothing drawn while paused";
  hit(&KeyFlags::p_hit);
  EXPECT_EQ(os().perf_count, 2);
  // The restart key also ends a pause.
  hit(&KeyFlags::p_hit);
  restart_key();
  EXPECT_EQ(os().perf_paused, 0);
}

TEST_F(PerfTestTest, After3600FramesTheAverageGoesOnFromItsValue) {
  // The frame raises the count to 3601, and the sum is then replaced by its average and the count
  // by 1. The old average thus weighs as much as a single new frame from here on.
  os().perf_count = 3600;
  os().perf_sum = 7200.0f;  // an average of 2
  run();
  EXPECT_EQ(os().perf_count, 1);
  EXPECT_NEAR(os().perf_sum, (7200.0f + main_clock.scale) / 3601.0f, 1e-3f);
  // Bar 3 shows that average: a score of 125 / 2.
  EXPECT_EQ(at(140 + int(62.5f * 360.0f / 125.0f), 160), 2);
}

TEST_F(PerfTestTest, BarsScoreTheFrameStepAndStopAtTheirEnd) {
  struct Case {
    f32 step;
    int end;
  };
  // The score is 125 / step and a point is 360 / 125 = 2.88 columns, counted from column 140. A
  // step of 1.25 scores 100 and ends at 140 + 288 = 428; a step of 0.1 would score 1250 and is
  // held at column 500.
  const Case cases[] = {{1.25f, 428}, {2.83f, 267}, {0.1f, 500}};
  for (const Case& c : cases) {
    clear_screen();
    perf_bar_draw(1, c.step);
    EXPECT_EQ(at(140, 110), 2);
    EXPECT_EQ(at(c.end, 122), 2) << c.step;
    EXPECT_EQ(at(c.end + 1, 122), 0) << c.step;
    EXPECT_EQ(at(c.end, 123), 0) << c.step;
    EXPECT_GT(count_in(5, c.end + 10, 118, c.end + 30, 122), 0) << "the score beside the bar";
  }
}

TEST_F(PerfTestTest, SelectShowsTheDiagnosticsThenCloses) {
  // Select works in two stages: on the first page it turns to the diagnostics and draws them in
  // the same frame, and there it closes the screen.
  hit(kEnter);
  EXPECT_EQ(os().perf_page, 1);
  EXPECT_EQ(shell.MenuState, MENU_PERF_TEST);
  EXPECT_EQ(calls.back(), "present");
  EXPECT_GT(text_at(16), 0);
  hit(kEnter);
  EXPECT_EQ(shell.MenuState, MENU_OPTIONS);
}

namespace {

class DiagnosticsTest : public PerfTestTest {
 protected:
  void SetUp() override {
    PerfTestTest::SetUp();
    // display_caps is global and the tests change it, so it is saved here and put back in
    // TearDown.
    saved_caps_ = display_caps;
    os().perf_page = 1;
  }
  void TearDown() override {
    display_caps = saved_caps_;
    PerfTestTest::TearDown();
  }
  // The value drawn at row y from x 256 is exactly `text`.
  static ::testing::AssertionResult value_is(int y, const char* text) {
    // The text is compared as pixels: the strip from column 256 to the right edge is copied,
    // cleared, and drawn again with the expected text. Anything extra in the strip therefore fails
    // as well as a wrong text.
    std::vector<u8> drawn;
    for (int r = y - 6; r <= y + 2; ++r)
      drawn.insert(drawn.end(), ScreenBuffer + r * SCREEN_PITCH + 256, ScreenBuffer + r * SCREEN_PITCH + SCREEN_W);
    std::vector<u8> saved(ScreenBuffer, ScreenBuffer + SCREEN_PIXELS);
    fill_rect(0, 256, y - 6, 599, y + 2);
    draw_text_small(0, 256, y, text);
    std::vector<u8> expected;
    for (int r = y - 6; r <= y + 2; ++r)
      expected.insert(expected.end(), ScreenBuffer + r * SCREEN_PITCH + 256, ScreenBuffer + r * SCREEN_PITCH + SCREEN_W);
    // The whole screen is put back, so several values can be checked on one drawn frame.
    std::copy(saved.begin(), saved.end(), ScreenBuffer);
    if (drawn == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << y << " does not show \"" << text << "\"";
  }
  DisplayCaps saved_caps_{};
};

}  // namespace

TEST_F(DiagnosticsTest, NamesTheProcessorByVendorAndFamily) {
  struct Case {
    u32 cpu_type;
    const char* key;
    const char* mmx;
  };
  // The low byte is the family, bit 0x100 tells of MMX, and the next byte up is the vendor.
  // 0x00020105 is thus vendor 2, with MMX, family 5. Vendor 0xFF gets the general names, and
  // family 4 gets DG_P486 for both vendors tried.
  const Case cases[] = {{0x00000005, "DG_PIP", "DG_MMXN"},   {0x00000106, "DG_PIPP", "DG_MMXY"},
                        {0x00010005, "DG_PC5", "DG_MMXN"},   {0x00010006, "DG_PC6", "DG_MMXN"},
                        {0x00020105, "DG_PAMD5", "DG_MMXY"}, {0x00020006, "DG_PAMD6", "DG_MMXN"},
                        {0x00FF0005, "DG_P5", "DG_MMXN"},    {0x00FF0006, "DG_P6", "DG_MMXN"},
                        {0x00000004, "DG_P486", "DG_MMXN"},  {0x00020004, "DG_P486", "DG_MMXN"}};
  for (const Case& c : cases) {
    shell.cpu_type = c.cpu_type;
    run();
    EXPECT_TRUE(value_is(87, font_find(c.key))) << std::hex << c.cpu_type;
    EXPECT_TRUE(value_is(105, font_find(c.mmx))) << std::hex << c.cpu_type;
  }
  EXPECT_TRUE(value_is(64, (std::string(font_find("DG_VW95")) + " v1.1").c_str()));
}

TEST_F(DiagnosticsTest, ShowsTheDisplayAndWarnsOfBankSwitchedMemory) {
  // 0x2980000 is 43515904 bytes, which divided by 1048576 gives the 41.5 shown.
  display_caps.video_memory = 0x2980000;
  display_caps.bank_switched = 0;
  run();
  EXPECT_TRUE(value_is(128, "Primary Display Driver")) << "the driver without a GUID";
  EXPECT_TRUE(value_is(146, "41.5Mb"));
  EXPECT_TRUE(value_is(182, font_find("DG_LFB")));
  EXPECT_EQ(count_in_rows(5, 260, 300), 0) << "no warning";
  // The number of text pixels is kept to compare with the next frame, where a different text
  // stands in the same row.
  const int fine = text_at(240);
  EXPECT_GT(fine, 0);

  display_caps.bank_switched = 1;
  run();
  EXPECT_TRUE(value_is(182, font_find("DG_BANK")));
  // DGW_BANK has two lines: rows 270 and 288.
  EXPECT_GT(text_at(270), 0);
  EXPECT_GT(text_at(288), 0);
  EXPECT_EQ(count_in_rows(5, 292, 330), 0);
  EXPECT_NE(text_at(240), fine) << "DG_WARN in place of DG_OPT";
}

TEST_F(DiagnosticsTest, WarningsStackBelowEachOther) {
  clear_screen();
  // Both counters place the next warning, 18 rows for every line so far and 5 for every warning,
  // so they must start from zero.
  os().warning_count = 0;
  os().warning_lines = 0;
  diag_warning_lines("DGW_BANK");
  diag_warning_lines("DGW_BANK");
  // Lines 0 and 1 at 270 and 288; the second warning's at 270 + 36 + 5 and 270 + 54 + 5.
  for (int row : {270, 288, 311, 329}) EXPECT_GT(text_at(row), 0) << row;
  EXPECT_EQ(os().warning_count, 2);
  EXPECT_EQ(os().warning_lines, 4);
}

// --- language texts used as formats ------------------------------------------------

TEST(FormatCheck, ALanguageTextIsAFormatOnlyForExactlyTheNumbersGiven) {
  struct Case {
    const char* text;
    const char* kinds;
    bool ok;
  };
  // Flags, width and precision are accepted, %i counts as d and %e as f, and %% takes no number.
  // Refused are too few or too many conversions, a wrong order, a star (it reads a further
  // argument), a length such as l, and a lone % at the end.
  const Case cases[] = {
      {"Brightness %d", "d", true}, {"%i of 7", "d", true},       {"100%% at %-3d", "d", true},
      {"%d:%04.1f", "df", true},    {"%+d and %e", "df", true},   {"Brightness", "d", false},
      {"%s", "d", false},           {"%d %d", "d", false},        {"%n", "d", false},
      {"%*d", "d", false},          {"%ld", "d", false},          {"%f:%d", "df", false},
      {"%d", "", false},            {"ends in %", "d", false},    {"%d:%d", "df", false},
  };
  for (const Case& c : cases) EXPECT_EQ(format_conversions_are(c.text, c.kinds), c.ok) << c.text;
  EXPECT_FALSE(format_conversions_are(nullptr, "d"));
}

namespace {

// A language file whose number texts would read arguments that are not there.
class BadFormatTest : public OptionsMenuTest {
 protected:
  std::vector<NamedItem> language() override {
    // Starts from the full sample language and spoils just two texts, so everything else on the
    // screens is drawn as usual.
    std::vector<NamedItem> e = OptionsMenuTest::language();
    for (NamedItem& i : e) {
      if (i.name == "DSP_BRGT") i.bytes = mkdata::text_resource("Brightness %s%s%n");
      if (i.name == "PRF_ELAP") i.bytes = mkdata::text_resource("%d %d %s");
    }
    return e;
  }
};

}  // namespace

TEST_F(BadFormatTest, ScreensStillShowTheirLinesWithoutReadingMissingArguments) {
  shell.MenuState = MENU_OPTIONS;
  display_options_open();
  config.Brightness = 3;
  run();
  // The check is that a line still appears in the row of the spoiled text; what it says is left
  // open.
  EXPECT_GT(text_at(31), 0);
  display_options_close();
  perf_test_open();
  run();
  EXPECT_GT(count_in_rows(5, 345, 350), 0) << "the elapsed time line";
}
