// The load list and the save prompt on the menus' data set, with a saves
// directory of real save files and the loading pictures of the six levels.
#include "shell/saves/load_save_screens.h"

#include <filesystem>
#include <string>
#include <vector>

#include "level/events/end_level.h"
#include "level/hero/hero.h"
#include "shell/menu_fixture.h"
#include "render/palette_fx.h"
#include "shell/files/config_record.h"
#include "shell/files/data_paths.h"
#include "shell/screens/overlay_services.h"
#include "shell/saves/save_file.h"
#include "shell/saves/save_game.h"
#include "shell/shell_state.h"

namespace front_end_test {
namespace {

// Log of stubbed service calls in the order made. Tests compare the whole vector, so an extra,
// missing or reordered call fails them. It sits at namespace scope so the stubs can append without
// a capture.
std::vector<std::string> calls;
// Receives what the palette_services.set stub is given, three bytes to a colour, so colour 200
// starts at index 600.
Palette last_palette{};

// Key codes of the keyboard's scan table.
constexpr int kA = 30, kB = 48, kC = 46, kD = 32, kZ = 44, k7 = 8, k8 = 9, kBackspace = 14, kDelete = 111, kHome = 102, kEnd = 107;

class LoadSaveTest : public MenuTest {
 protected:
  // Puts the shared globals back to a known state, since the screens keep their state in them and
  // one test would otherwise leak into the next. Tests then change only what they are about, after
  // this has run.
  void SetUp() override {
    MenuTest::SetUp();
    std::vector<NamedItem> entries = language_entries();
    // SVOPT3 holds a backslash followed by the letter n, not a newline character; the empty-list
    // test expects it drawn as two lines.
    for (auto [key, text] : {std::pair{"SVOPT1", "Choose"}, {"SVOPT3", "None\\nEsc"}, {"SVBAD", "Bad"},
                             {"SV_TITLE", "Name"}, {"SV_ASK", "Save?"}, {"ABORT2", "Yes"}, {"ABORT3", "No"},
                             {"SV_FAIL", "Failed %s"}})
      entries.push_back({key, mkdata::text_resource(text)});
    ASSERT_TRUE(dir_.write("MISC/ZULFONT.FTI", mkdata::length_prefixed(mkdata::font_table_payload(entries))));
    // The file with the added entries has to be on disk before the table is reset and loaded, or
    // the screens would find no text for these keys.
    font_table = FontTableState{};
    font_table_load("MISC\\ZULFONT.FTI");
    // Picture i: 20 + 10 i wide, 8 high, in colour 100 + i; palette value 10 + i.
    for (int i = 0; i < 6; ++i) {
      Palette p;
      p.fill(u8(10 + i));
      const int w = 20 + 10 * i;
      // Width, colour and palette value all differ by level, so pixels alone tell which picture is
      // shown: level 2 gives 40 wide, colour 102, palette value 12.
      ASSERT_TRUE(dir_.write("MISC/LOAD_" + std::to_string(LevelTable[size_t(i)]) + ".LBB",
                             mkdata::palette_image(p, w, 8, Bytes(size_t(w) * 8, u8(100 + i)))));
    }
    // Exists but is empty, so a test that writes no save sees an empty list and is_empty can prove
    // that nothing was saved.
    std::filesystem::create_directories(dir_ / "SAVES");
    shell.GameMode = MODE_FRONT_END;
    shell.MenuState = 0;
    shell.pause_enabled = 1;
    shell.level_number = 0;
    hero_play = HeroPlay{};
    hero_play.health = 100;
    hero_damp = HeroDamp{};
    end_level_flag = 0;
    load_list = LoadList{};
    save_prompt_state = SavePrompt{};
    keyboard_state = KeyboardState{};
    calls.clear();
    last_palette.fill(0);
    OverlayServices& o = overlay_services;
    // Display and mouse stubs do nothing and log nothing, which keeps the expected call lists down
    // to sound, mode and load steps.
    o.present_frame = [] {};
    o.display_clear = [] {};
    o.mouse_update = [] {};
    o.SndPauseAll = [] { calls.push_back("SndPauseAll"); };
    o.SndResumeAll = [] { calls.push_back("SndResumeAll"); };
    o.options_enter = [](int intro) { calls.push_back("options_enter " + std::to_string(intro)); };
    o.fall3d_shutdown = [] { calls.push_back("fall3d_shutdown"); };
    o.traverse_free = [] { calls.push_back("traverse_free"); };
    o.stream_free = [] { calls.push_back("stream_free"); };
    o.stats_free = [] { calls.push_back("stats_free"); };
    o.sniper_view_restore = [] { calls.push_back("sniper_view_restore"); };
    SaveGameServices& s = save_game_services;
    s.new_game_reset = [] { calls.push_back("new_game_reset"); };
    s.copy_level_files = [](int level) { calls.push_back("copy_level_files " + std::to_string(level)); };
    s.traverse_load = [](int flags) { calls.push_back("traverse_load " + std::to_string(flags)); };
    s.stats_enter = [](int briefing) { calls.push_back("stats_enter " + std::to_string(briefing)); };
    // Logged with a prefix so that the load's own options_enter can be told from the overlay's,
    // which logs plain "options_enter 0".
    s.options_enter = [](int intro) { calls.push_back("load options_enter " + std::to_string(intro)); };
    s.message_screen = [](std::string_view text) { calls.push_back("message " + std::string(text)); };
    // The shell on its own: no running level behind it.
    s.save_write_world = nullptr;
    s.load_read_world = nullptr;
    // start and count are in colours while rgb is in bytes, hence the factor of three on both.
    palette_services.set = [](int start, int count, const u8* rgb) {
      std::copy(rgb, rgb + 3 * count, last_palette.begin() + 3 * start);
    };
    // Reports 77 in all 768 bytes (256 colours of three), a value no test picture or thumbnail
    // uses.
    palette_services.read = [](u8* out) { std::fill(out, out + 768, u8(77)); };
    palette_services.clock_step = [] {};
    palette_services.wait_vblank = [] {};
  }
  // Closes the save and the load screen while the stubs are still installed, and resets the
  // services only then, so whatever closing calls still reaches the stubs.
  void TearDown() override {
    save_close();
    load_screen_close(0);
    load_list = LoadList{};
    overlay_services_reset();
    save_game_services_reset();
    palette_services_reset();
    keyboard_state = KeyboardState{};
    MenuTest::TearDown();
  }

  // A level-start save of that level (or any GAME words) under the file name.
  void write_save(const std::string& file, GameWords g = {3, 0, 0, 100, 0, 0}) {
    // A failed ASSERT leaves only this helper; the calling test carries on without the file.
    ASSERT_EQ(save_open_write(save_dir_path(file)), 1);
    const u8 key[2] = {0, 0};
    save_write_packet("SAVE", key);
    // The thumbnail is a 768-byte palette followed by its pixels. Palette value 33 and pixel
    // colour 120 appear in no level picture, so the preview test can recognise them.
    Bytes thumb(THUMB_SIZE, 0);
    std::fill(thumb.begin(), thumb.begin() + 768, u8(33));
    std::fill(thumb.begin() + 768, thumb.end(), u8(120));
    save_write_packet("THMB", thumb.data());
    u8 game[GAME_PACKET_SIZE];
    put_game_words(g, game);
    save_write_packet("GAME", game);
    save_write_packet("SEND", nullptr);
    // The file counts as written only after this close succeeds, so it must come after the last
    // packet.
    ASSERT_EQ(save_close_write(), 1);
  }
  // Gives the names as displayed, in list order. They may be cut short or equal; the entry's file
  // field is what tells such saves apart.
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    for (const LoadName& n : load_list.names) out.push_back(n.name);
    return out;
  }
  // One frame with these key flags and newly pressed codes; the flags go
  // back to rest afterwards and the clock moves one step.
  void frame(void (*screen)(), const std::vector<u32 KeyFlags::*>& flags = {}, const std::vector<int>& codes = {}) {
    for (auto f : flags) key_flags.*f = 1;
    // The pressed set is an array of 32-bit words with one bit per scan code: Home, 102, is bit 6
    // of word 3.
    for (int c : codes) keyboard_state.pressed[c / 32] |= 1u << (c % 32);
    screen();
    // Clearing both inputs makes a key last one frame. A held key is therefore written as the same
    // flag in consecutive frames, and a release as a frame without it.
    key_flags = KeyFlags{};
    keyboard_state = KeyboardState{};
    shell.total_ticks += 1;
  }
  void type(int code) { frame(save_prompt, {}, {code}); }
  // Pixels of colour c inside the rectangle.
  static int count_in(u8 c, int x0, int y0, int x1, int y1) {
    // Both corners are inclusive, so an area w wide starting at x0 ends at x0 + w - 1.
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += at(x, y) == c;
    return n;
  }
};

// Seven saves give six entries: the one with no name before its extension is dropped. "AB CD" is
// cut at the space and "LONGNAME9" after eight characters. Plain byte order would put "a" and
// "beta" last, so the expected order proves that case is ignored.
TEST_F(LoadSaveTest, ListShowsFileNamesCutAndSortedWithoutCase) {
  for (const char* f : {"beta.SAV", "Alpha.SAV", "AB CD.SAV", "LONGNAME9.SAV", "a.sav", "7UP.SAV", ".SAV"})
    write_save(f);
  ASSERT_TRUE(dir_.write_text("SAVES/NOTES.TXT", "not a save"));
  load_screen_open();
  EXPECT_EQ(shell.MenuState, 1);
  EXPECT_EQ(listed(), (std::vector<std::string>{"7UP", "a", "AB", "Alpha", "beta", "LONGNAME"}));
  EXPECT_TRUE(calls.empty());  // the front end has no sounds to pause
}

TEST_F(LoadSaveTest, KeysMoveThroughTheListWithoutWrapping) {
  // Padding to two digits makes alphabetical order equal numeric order, so list index i is save i.
  for (int i = 0; i < 20; ++i) write_save("N" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".SAV");
  load_screen_open();
  frame(load_screen, {&KeyFlags::up_down});
  EXPECT_EQ(load_list.selected, 0);
  frame(load_screen, {&KeyFlags::down_down});
  EXPECT_EQ(load_list.selected, 1);
  frame(load_screen, {&KeyFlags::end_down});
  EXPECT_EQ(load_list.selected, 19);
  // Thirteen rows are visible: with entry 19 selected at the bottom, the first row shown is 7.
  EXPECT_EQ(load_list.first_visible, 7);
  frame(load_screen, {&KeyFlags::home_down});
  EXPECT_EQ(load_list.selected, 0);
  EXPECT_EQ(load_list.first_visible, 0);
  // Page down acts at once, then waits while held.
  frame(load_screen, {&KeyFlags::pgdn_down});
  EXPECT_EQ(load_list.selected, 13);
  frame(load_screen, {&KeyFlags::pgdn_down});
  EXPECT_EQ(load_list.selected, 13);
  // Seven more held frames, one tick each, are enough for the key to repeat. 13 + 13 would be 26,
  // so the selection stops at the last entry, 19.
  for (int i = 0; i < 7; ++i) frame(load_screen, {&KeyFlags::pgdn_down});
  EXPECT_EQ(load_list.selected, 19);
  // A frame without the key ends the hold, so the page up that follows acts at once.
  frame(load_screen);  // released
  frame(load_screen, {&KeyFlags::pgup_down});
  EXPECT_EQ(load_list.selected, 6);
  // Entry 6 lies above the old first row, 7, so the window scrolls just far enough to make it the
  // top row.
  EXPECT_EQ(load_list.first_visible, 6);
}

// The list is sorted without case but the jump compares raw character codes. Typing D (68) stops
// at "cherry", whose c is 99, before DATE is reached.
TEST_F(LoadSaveTest, TypingJumpsToTheFirstNameWhoseFirstCharacterIsNotBelowIt) {
  // Listed 7UP, APPLE, BANANA, cherry, DATE.
  for (const char* f : {"APPLE.SAV", "BANANA.SAV", "cherry.SAV", "DATE.SAV", "7UP.SAV"}) write_save(f);
  load_screen_open();
  struct Case {
    const char* what;
    int code;
    i32 selected;
  };
  const Case cases[] = {
      {"a digit", k7, 0},
      {"the letter itself", kB, 2},
      {"a digit above the digits", k8, 1},
      {"a lower-case name lies above every capital", kC, 3},
      {"... even one its letter follows", kD, 3},
      {"... and above Z", kZ, 3},
  };
  for (const Case& c : cases) {
    // The selection carries over between cases. Going from 2 back to 1 on the digit 8 shows that
    // the search starts at the top of the list, not at the selection.
    frame(load_screen, {}, {c.code});
    EXPECT_EQ(load_list.selected, c.selected) << c.what;
  }
}

TEST_F(LoadSaveTest, PreviewShowsTheLevelPictureOrTheThumbnail) {
  // The first GAME word is the mode and the second the level. LEVEL2 sorts before PLAYING, so it
  // is the entry selected when the list opens.
  write_save("LEVEL2.SAV", {3, 2, 0, 100, 0, 0});
  // SetUp leaves this null. The snapshot save gets a world reader that answers 1, and its preview
  // is then expected to be valid.
  save_game_services.load_read_world = [] { return 1; };
  write_save("PLAYING.SAV", {GAME_MODE_SNAPSHOT, 1, 0, 50, 0, 0});
  load_screen_open();
  frame(load_screen);
  ASSERT_EQ(load_list.valid, 1);
  EXPECT_EQ(last_palette[3 * 200], 12);  // the upper colours of level 2's picture
  // The low colours stay those of the system palette while a picture's own colours fill the upper
  // ones.
  EXPECT_EQ(last_palette[3 * 10], system_palette[3 * 10]);
  const int w = 40;
  // The picture is centred on x 450: 40 wide covers 430 to 469, and 8 rows from y 103 end at 110.
  // Counting all 320 pixels shows it is neither clipped nor shifted.
  EXPECT_EQ(count_in(102, 450 - w / 2, 103, 450 - w / 2 + w - 1, 110), w * 8);
  frame(load_screen, {&KeyFlags::down_down});
  ASSERT_EQ(load_list.valid, 1);
  EXPECT_EQ(last_palette[3 * 200], 33);  // the thumbnail's own palette
  // 64 by 45 is 2880 pixels, what remains of the 3648-byte thumbnail packet after its 768 palette
  // bytes.
  EXPECT_EQ(count_in(120, 418, 103, 418 + 63, 103 + 44), 64 * 45);
  // Searches the whole screen, since a picture left over from the previous selection would show
  // around the thumbnail.
  EXPECT_EQ(count_in(102, 0, 0, SCREEN_W - 1, SCREEN_H - 1), 0);
}

// Covers two kinds of bad save: a file that is not a save at all, and a well-formed one with a
// level number out of range. Both are still listed, because listing goes by file name; the bad
// mark is checked after a frame has run on the entry.
TEST_F(LoadSaveTest, AnUnreadableSaveIsMarkedAndCannotBeChosen) {
  write_save("GOOD.SAV");
  write_save("LEVEL9.SAV", {3, 9, 0, 100, 0, 0});
  ASSERT_TRUE(dir_.write_text("SAVES/BROKEN.SAV", "this is no save file"));
  load_screen_open();
  ASSERT_EQ(listed(), (std::vector<std::string>{"BROKEN", "GOOD", "LEVEL9"}));
  frame(load_screen);
  EXPECT_EQ(load_list.bad, 1);
  EXPECT_GT(count_in(5, 10, 340, 60, 359), 0);  // SVBAD under the list
  frame(load_screen, {&KeyFlags::end_down});
  EXPECT_EQ(load_list.bad, 1);  // a level outside the six
  // Enter on a bad entry acts like leaving the screen. The call list would show new_game_reset or
  // copy_level_files if a load had begun.
  frame(load_screen, {&KeyFlags::enter_hit});
  EXPECT_EQ(calls, std::vector<std::string>{"options_enter 0"});  // back to the title, nothing loaded
  EXPECT_EQ(shell.MenuState, 0);
  // The table held while the list is open must be gone after closing, on this path as well.
  EXPECT_EQ(load_list.lut, nullptr);
}

TEST_F(LoadSaveTest, ChoosingASaveEndsThePartAndLoadsTheWholeFileName) {
  write_save("AB.SAV", {3, 1, 0, 100, 0, 0});
  write_save("AB CD.SAV", {3, 4, 0, 100, 0, 0});
  shell.GameMode = MODE_TRAVERSE;
  load_screen_open();
  // Both names are cut to "AB", so only the stored file name can lead to the right save; level 4
  // below proves that "AB CD.SAV" was the one read.
  ASSERT_EQ(listed(), (std::vector<std::string>{"AB", "AB"}));
  EXPECT_EQ(load_list.names[0].file, "AB CD.SAV");
  frame(load_screen);
  // Drops what opening the screen during play logged, leaving only the calls made by the choice.
  calls.clear();
  frame(load_screen, {&KeyFlags::enter_hit});
  // The order matters: the running part is freed first, then the game is reset, then the level's
  // files are copied, and only then is the level loaded from them.
  EXPECT_EQ(calls, (std::vector<std::string>{"traverse_free", "new_game_reset", "copy_level_files 4", "traverse_load 0"}));
  EXPECT_EQ(shell.level_number, 4);
  EXPECT_EQ(shell.MenuState, 0);
  EXPECT_TRUE(load_list.names.empty());
}

// What closing does depends on the mode the list was opened from: the front end goes back to its
// title screen, play resumes sound and restores the sniper view, and the statistics only resume
// sound.
TEST_F(LoadSaveTest, EmptyListClosesOnSelectOrEsc) {
  struct Case {
    u8 mode;
    u32 KeyFlags::*key;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {MODE_FRONT_END, &KeyFlags::enter_hit, {"options_enter 0"}},
      {MODE_FRONT_END, &KeyFlags::esc_hit, {"options_enter 0"}},
      {MODE_TRAVERSE, &KeyFlags::esc_hit, {"SndPauseAll", "SndResumeAll", "sniper_view_restore"}},
      {MODE_STATS, &KeyFlags::enter_hit, {"SndPauseAll", "SndResumeAll"}},
  };
  for (const Case& c : cases) {
    calls.clear();
    shell.GameMode = c.mode;
    load_screen_open();
    frame(load_screen);
    EXPECT_GT(count_in(5, 0, 90, SCREEN_W - 1, 140), 0);  // SVOPT3's two lines
    frame(load_screen, {c.key});
    EXPECT_EQ(calls, c.expected);
    EXPECT_EQ(shell.MenuState, 0);
  }
}

TEST_F(LoadSaveTest, BetweenLevelsTheQuestionComesFirst) {
  shell.GameMode = MODE_STREAM;
  shell.level_number = 2;
  save_prompt_open(1);
  EXPECT_EQ(shell.MenuState, 8);
  EXPECT_EQ(shell.pause_enabled, 0);
  // The suggested name is the level number counted from one, so level_number 2 gives "3".
  EXPECT_STREQ(save_prompt_state.name, "3");
  EXPECT_EQ(save_prompt_state.asking, 1);
  // Answer 0 is yes and is the default; down moves to 1, no.
  frame(save_prompt, {&KeyFlags::down_down});
  EXPECT_EQ(save_prompt_state.answer, 1);
  frame(save_prompt, {&KeyFlags::enter_hit});  // no
  EXPECT_EQ(shell.MenuState, 0);
  EXPECT_EQ(shell.pause_enabled, 1);
  // Refusing still has to resume the sounds paused by the opening, and pause_enabled must come
  // back to 1.
  EXPECT_EQ(calls, (std::vector<std::string>{"SndPauseAll", "SndResumeAll"}));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "SAVES"));

  save_prompt_open(1);
  frame(save_prompt, {&KeyFlags::enter_hit});  // yes
  EXPECT_EQ(save_prompt_state.asking, 0);
  // Typing goes on after the suggested "3", which makes the file 3A.SAV.
  type(kA);
  frame(save_prompt, {&KeyFlags::enter_hit});
  EXPECT_EQ(shell.MenuState, 0);
  // Starting at -1 makes the checks below fail if the probe succeeds without filling them in.
  i32 level = -1, mode = -1;
  ASSERT_EQ(save_probe_info(save_dir_path("3A.SAV"), nullptr, &level, nullptr, nullptr, &mode), 1);
  EXPECT_EQ(level, 2);
  EXPECT_EQ(mode, 3);
}

TEST_F(LoadSaveTest, NameEntryTypesAndEditsAtTheCursor) {
  shell.GameMode = MODE_TRAVERSE;
  save_prompt_open(0);
  ASSERT_EQ(shell.MenuState, 8);
  EXPECT_EQ(save_prompt_state.asking, 0);
  struct Step {
    std::vector<u32 KeyFlags::*> flags;
    std::vector<int> codes;
    const char* name;
    i32 cursor;
  };
  // The steps run on one prompt, each starting from the name and cursor the previous one left, so
  // they cannot be reordered or removed singly. Backspace takes the character before the cursor,
  // delete the one at it.
  const Step steps[] = {
      {{}, {kA}, "A", 1},
      {{}, {kB}, "AB", 2},
      {{}, {kC}, "ABC", 3},
      {{&KeyFlags::left_hit}, {}, "ABC", 2},
      {{}, {kBackspace}, "AC", 1},
      {{}, {kDelete}, "A", 1},
      {{}, {kDelete}, "A", 1},  // nothing under the cursor
      {{&KeyFlags::right_hit}, {}, "A", 1},
      {{}, {kHome}, "A", 0},
      {{}, {kZ}, "Z", 1},  // typing over the character at the cursor
      {{}, {kEnd}, "Z", 1},
      {{}, {kBackspace}, "", 0},
      {{}, {kBackspace}, "", 0},
  };
  for (const Step& s : steps) {
    frame(save_prompt, s.flags, s.codes);
    EXPECT_STREQ(save_prompt_state.name, s.name);
    EXPECT_EQ(save_prompt_state.cursor, s.cursor) << s.name;
  }
  frame(save_prompt, {&KeyFlags::enter_hit});  // an empty name does nothing
  EXPECT_EQ(shell.MenuState, 8);
  type(kA);
  type(kHome);
  // Enter needs both a name and a cursor past the first cell; the prompt stays open and no file
  // appears.
  frame(save_prompt, {&KeyFlags::enter_hit});  // nor does a name with the cursor in its first cell
  EXPECT_EQ(shell.MenuState, 8);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "SAVES/A.SAV"));
  // Home left the cursor on the A, so the first B overwrites it and seven more fill the eight
  // cells.
  for (int i = 0; i < 9; ++i) type(kB);
  EXPECT_STREQ(save_prompt_state.name, "BBBBBBBB");  // the ninth is ignored
  EXPECT_EQ(save_prompt_state.cursor, 8);
  // The name is drawn one big character to a 28-pixel cell from x 188.
  frame(save_prompt);
  EXPECT_GT(count_in(5, 188, 190, 188 + 27, 205), 0);
  // The eighth cell covers x 384 to 411. The next check starts at 440, leaving out the cell at 412
  // where the cursor, now 8, would stand.
  EXPECT_GT(count_in(5, 188 + 7 * 28, 190, 188 + 8 * 28 - 1, 205), 0);
  EXPECT_EQ(count_in(5, 188 + 9 * 28, 190, 599, 205), 0);
  frame(save_prompt, {&KeyFlags::enter_hit});
  EXPECT_TRUE(std::filesystem::exists(dir_ / "SAVES/BBBBBBBB.SAV"));
  EXPECT_EQ(shell.MenuState, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"SndPauseAll", "SndResumeAll", "sniper_view_restore"}));
  // The next prompt during play starts from the name left.
  save_prompt_open(0);
  EXPECT_STREQ(save_prompt_state.name, "BBBBBBBB");
}

TEST_F(LoadSaveTest, EscCancelsAndAFailedSaveKeepsThePromptOpen) {
  shell.GameMode = MODE_TRAVERSE;
  save_prompt_open(0);
  type(kA);
  frame(save_prompt, {&KeyFlags::esc_hit});
  EXPECT_EQ(shell.MenuState, 0);
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "SAVES"));

  // LASTGAME is the automatic save, deleted when the program ends.
  save_prompt_open(0);
  std::snprintf(save_prompt_state.name, sizeof save_prompt_state.name, "LASTGAME");
  // The name was put in directly, so the cursor has to be moved too: with it in the first cell,
  // Enter would do nothing and no failure would be reported.
  save_prompt_state.cursor = 8;
  calls.clear();
  frame(save_prompt, {&KeyFlags::enter_hit});
  EXPECT_EQ(shell.MenuState, 8);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "message Failed " + save_dir_path("LASTGAME.SAV"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "SAVES"));

  std::filesystem::remove_all(dir_ / "SAVES");
  // Cuts the name to "L", which is not reserved, so that this failure comes from the missing
  // directory alone.
  save_prompt_state.name[1] = 0;
  calls.clear();
  frame(save_prompt, {&KeyFlags::enter_hit});
  EXPECT_EQ(shell.MenuState, 8);
  EXPECT_EQ(calls, std::vector<std::string>{"message Failed " + save_dir_path("L.SAV")});
}

// Each case sets up one obstacle, and a refusal must leave no trace: the menu state, the pause
// flag and the sounds stay as they were.
TEST_F(LoadSaveTest, SavingDuringPlayIsRefusedWhereItCannotBeDone) {
  struct Case {
    const char* what;
    u8 mode;
    u8 menu;
    i32 event_view;
    u32 end_level;
  };
  const Case cases[] = {
      {"free fall", MODE_FREE_FALL, 0, 0, 0},
      {"stream", MODE_STREAM, 0, 0, 0},
      {"front end", MODE_FRONT_END, 0, 0, 0},
      {"another screen open", MODE_TRAVERSE, 11, 0, 0},
      {"event view", MODE_TRAVERSE, 0, 1, 0},
      {"end of level", MODE_TRAVERSE, 0, 0, 1},
  };
  for (const Case& c : cases) {
    shell.GameMode = c.mode;
    shell.MenuState = c.menu;
    hero_damp.EventViewMode = c.event_view;
    end_level_flag = c.end_level;
    // Argument 0 asks for a save during play. Stream mode is refused here but accepted with
    // argument 1, the prompt between levels.
    save_prompt_open(0);
    EXPECT_EQ(shell.MenuState, c.menu) << c.what;
    EXPECT_EQ(shell.pause_enabled, 1) << c.what;
    EXPECT_TRUE(calls.empty()) << c.what;
  }
  // This global outlives the fixture and TearDown does not reset it.
  end_level_flag = 0;
}

}  // namespace
}  // namespace front_end_test
