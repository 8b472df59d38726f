/*
 * Types code words into the keyboard's text ring and checks what typed_code_check makes of them:
 * calls into level play, changed flags and cleared text. Level play is replaced by kWatched, whose
 * functions append their name and arguments to one string, so a single comparison covers both
 * content and order. Key events pass through keyboard_update into typed_text, and the check then
 * matches the end of that text against the groups whose gate flag is on. Words are fetched by
 * group and entry, so no test spells one out. Nearly all the state is global, which is why loops
 * over cases call SetUp again for each case.
 */
#include "shell/input/typed_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "level/traverse/arena.h"
#include "level/hero/hero.h"
#include "level/traverse/level_data.h"
#include "platform/input.h"
#include "render/scene_walk.h"
#include "shell/files/config_record.h"
#include "shell/saves/demo.h"
#include "shell/input/keyboard.h"
#include "shell/shell_state.h"

namespace {

// What the code words asked of level play, in call order.
std::string calls;

// The semicolon ends each call, so repeated calls stay countable: two gifts of item 8 read "item
// 8;item 8;".
void add(const std::string& s) { calls += s + ";"; }

// The functions are matched to the members of TypedCodeServices by position, so their order here
// must follow that struct.
const TypedCodeServices kWatched = {
    [](int with_opening) { add("finish " + std::to_string(with_opening)); },
    [](int number) { add("pickup " + std::to_string(number)); },
    [](int code) {
      add("item " + std::to_string(code));
      return 1;
    },
    [](const char* name) { add(std::string("give ") + name); },
    [](const f32*) { add("end level"); },
    [](Arena* arena, f32 x, f32 y, f32 z, f32 heading) {
      // The arena is logged as its index in arena_table and the floats are cut to whole numbers,
      // which gives strings such as "teleport 2 10 20 30 90;".
      add("teleport " + std::to_string(arena - arena_table.arenas) + " " + std::to_string(int(x)) + " " +
          std::to_string(int(y)) + " " + std::to_string(int(z)) + " " + std::to_string(int(heading)));
    },
    [](const char* key, int flags, float seconds) {
      add(std::string("message ") + key + " " + std::to_string(flags) + " " + std::to_string(int(seconds)));
      return 1;
    },
    [](std::string_view name) {
      add("image " + std::string(name));
      return BankImage{};
    },
};

// The scan code of a letter or digit.
int key_of(char c) {
  // Scan codes follow the rows of the keyboard, not the alphabet, so letters need a table: a, s
  // and d are 30, 31 and 32.
  static const int letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                  49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (c >= 'a' && c <= 'z') return letters[c - 'a'];
  // The digits 1 to 9 have codes 2 to 10 and 0 comes after them with 11, so '7' gives 2 + 6 = 8.
  // Any other character also lands here and gets a meaningless code, so callers pass only
  // lower-case letters and digits.
  return c == '0' ? 11 : 2 + (c - '1');
}

// Owns the arenas and warp points that the global tables point into, and puts every flag the words
// touch into a known state.
class TypedCodesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_devices = InputDevices{};
    key_table = KeyTable{};
    keyboard_state = KeyboardState{};
    key_flags = KeyFlags{};
    typed_text_clear();
    // With fresh at 0 the check takes the text as already looked at and does nothing until a key
    // is typed.
    typed_text.fresh = 0;
    demo_state = DemoState{};
    shell_state_clear();
    shell.extra_effects = 1;
    config = config_defaults;
    hero_play = HeroPlay{};
    hero_play.health = 100;
    hero_damp = HeroDamp{};
    hero_damp.aliens_on = 1;
    debug_switches = DebugSwitches{};
    // These two switches start on, so their words are tested turning a flag off, while most other
    // switches start at 0.
    ObjectSortFlag = 1;
    PartSplitFlag = 1;
    arenas.assign(3, Arena{});
    // The tables hold bare pointers into the fixture's vectors. They are taken again on every
    // SetUp, and TearDown empties the tables before the vectors are destroyed.
    arena_table = ArenaTable{arenas.data(), 3};
    // Each entry is an id, an arena index, a position and a heading. Id 7 appears twice on
    // purpose, to show that the first match is used.
    warps = {{7, 2, {10.0f, 20.0f, 30.0f}, 90.0f}, {5, 1, {1.0f, 2.0f, 3.0f}, 45.0f}, {7, 0, {}, 0.0f}};
    level_data = LevelData{};
    level_data.warp_count = i32(warps.size());
    level_data.warps = warps.data();
    hero_damp.current_arena = &arenas[0];
    typed_code_services = kWatched;
    calls.clear();
  }
  void TearDown() override {
    typed_code_services_reset();
    arena_table = ArenaTable{};
    level_data = LevelData{};
    config = config_defaults;
  }

  // Types the text one key every other frame (a key pressed twice is up in
  // between), with the check that traverse play runs each frame.
  static void type(std::string_view text) {
    for (char c : text) {
      key_event(true, key_of(c), 0);
      key_event(false, key_of(c), 0);
      keyboard_update();
      typed_code_check();
      keyboard_update();
      typed_code_check();
    }
  }
  static std::string word(TypedCodeGroup group, int entry) { return typed_code_word(group, entry); }
  // Cleared means the write position is back at 0 and every slot holds a space. The string is
  // built with an explicit length because the ring need not end in a null.
  static bool text_cleared() {
    return typed_text.write == 0 && std::string(typed_text.ring, TYPED_TEXT_SIZE) == std::string(TYPED_TEXT_SIZE, ' ');
  }

  std::vector<Arena> arenas;
  std::vector<WarpPoint> warps;
};

}  // namespace

// Typed in play, a word's letters must not act there: none is a key the
// game binds in a level by default (the configured keys, the digits that
// choose weapons, P that pauses), and none holds another word, which would
// act halfway through it.
TEST_F(TypedCodesTest, EveryWordIsLettersNoneActingInPlayAndNoneHoldsAnother) {
  std::vector<std::string> words;
  // Entries count from 1 and a null word ends the group, so the loop needs no table of group
  // sizes.
  for (int g = 0; g < CODE_GROUPS; ++g)
    for (int e = 1; typed_code_word(TypedCodeGroup(g), e); ++e) words.push_back(word(TypedCodeGroup(g), e));
  // One term for each group from CODES_A to CODES_F, 44 words in all. Adding a word means changing
  // its term.
  EXPECT_EQ(words.size(), 6u + 16 + 17 + 1 + 1 + 3);
  const i32* keys = config_key_block(config_defaults);
  std::vector<int> bound(keys, keys + CONFIG_KEY_BLOCK_WORDS);
  bound.push_back(key_of('p'));
  for (const std::string& w : words) {
    EXPECT_GT(w.size(), 2u);
    // A word longer than the ring could never be matched in full.
    EXPECT_LE(w.size(), size_t(TYPED_TEXT_SIZE));
    for (char c : w) {
      EXPECT_TRUE(std::islower(u8(c))) << w;
      EXPECT_EQ(std::count(bound.begin(), bound.end(), key_of(c)), 0) << w << ": " << c << " acts in play";
    }
    // The word itself is skipped by address, not by text, so the same word listed twice is caught
    // as well.
    for (const std::string& other : words)
      EXPECT_TRUE(&other == &w || other.find(w) == std::string::npos) << w << " is in " << other;
  }
  // Entry 0 is not used, and 7 is one past the six words of CODES_A.
  EXPECT_EQ(typed_code_word(CODES_A, 0), nullptr);
  EXPECT_EQ(typed_code_word(CODES_A, 7), nullptr);
}

// Gifts, the finish, the level end and the messages: what each entry asks
// of level play, and whether it clears the typed text.
TEST_F(TypedCodesTest, EachWordCallsItsEffect) {
  struct Case {
    TypedCodeGroup group;
    int entry;
    const char* calls;
    bool clears;
  };
  const Case cases[] = {
      {CODES_B, 1, "finish 0;", true},
      {CODES_B, 3, "pickup 7;", true},
      {CODES_B, 4, "item 6;", true},
      {CODES_B, 5, "item 3;", true},
      {CODES_B, 6, "item 1;", true},
      {CODES_B, 7, "give SW_LGREN;", true},
      {CODES_B, 8, "give SW_SGREN;give SW_HGREN;", true},
      {CODES_C, 1, "item 1;", true},
      {CODES_C, 2, "item 2;", true},
      {CODES_C, 3, "item 7;", true},
      {CODES_C, 4, "item 4;", true},
      {CODES_C, 5, "item 3;", true},
      {CODES_C, 6, "item 3;", true},
      {CODES_C, 7, "item 5;", true},
      {CODES_C, 8, "give SW_BONES;", true},
      {CODES_C, 9, "item 6;", true},
      {CODES_C, 10, "give SW_HOME;", true},
      {CODES_C, 11, "give SW_SGREN;", true},
      {CODES_C, 12, "give SW_HGREN;", true},
      {CODES_C, 13, "give SW_LGREN;", true},
      {CODES_C, 14, "item 8;item 8;item 8;item 8;item 8;", true},
      {CODES_C, 15, "end level;", false},
      {CODES_C, 16, "image BHOLE2;", true},
      {CODES_C, 17, "message NODIE 3 2;", true},
  };
  for (const Case& c : cases) {
    // A fresh state per case empties the log and gives back the gifts, which CODES_B hands out
    // only once per level.
    SetUp();
    // CODES_C is read only while debug_keys_g is on; CODES_B does not need it.
    shell.debug_keys_g = 1;
    const std::string w = word(c.group, c.entry);
    // The two letters in front show that a word need not be the whole text, only its end.
    type("zz" + w);
    EXPECT_EQ(calls, c.calls) << w;
    EXPECT_EQ(text_cleared(), c.clears) << w;
  }
}

TEST_F(TypedCodesTest, SwitchWordsToggleTheirFlags) {
  struct Case {
    TypedCodeGroup group;
    int entry;
    i32* flag;
    i32* gate;  // must be on for the group to be read
  };
  // The flags are globals that SetUp assigns in place, so these pointers stay valid from case to
  // case.
  const Case cases[] = {
      {CODES_A, 1, &shell.debug_keys_v, nullptr},
      {CODES_A, 2, &shell.debug_keys_m, nullptr},
      {CODES_A, 3, &shell.debug_keys_l, nullptr},
      {CODES_A, 4, &shell.debug_keys_d, nullptr},
      {CODES_A, 5, &shell.debug_keys_t, nullptr},
      {CODES_A, 6, &shell.debug_keys_g, nullptr},
      {CODES_C, 16, &shell.extra_effects, &shell.debug_keys_g},
      {CODES_C, 17, &shell.nodie, &shell.debug_keys_g},
      {CODES_D, 1, &debug_switches.camera_swing, &shell.debug_keys_m},
      {CODES_E, 1, &debug_switches.camera_freeze, &shell.debug_keys_v},
      {CODES_F, 1, &debug_switches.arena_draw, &shell.debug_keys_d},
      {CODES_F, 2, &ObjectSortFlag, &shell.debug_keys_d},
      {CODES_F, 3, &PartSplitFlag, &shell.debug_keys_d},
  };
  for (const Case& c : cases) {
    SetUp();
    const std::string w = word(c.group, c.entry);
    // Read after SetUp, because the starting value differs: extra_effects begins at 1 and must
    // become 0, debug_keys_v begins at 0 and must become 1.
    const i32 before = *c.flag;
    if (c.gate) {
      type(w);  // the group is not read while its gate is off
      EXPECT_EQ(*c.flag, before) << w;
      EXPECT_EQ(calls, "") << w;
      *c.gate = 1;
      // The ignored word is still in the ring, so it is removed and the next result can come only
      // from the word typed after the gate opens.
      typed_text_clear();
    }
    shell.timing_display = 1;
    type(w);
    EXPECT_EQ(*c.flag, !before) << w;
    // Words of CODES_A also turn the timing display off; those of the other groups leave it at 1.
    EXPECT_EQ(shell.timing_display, c.group == CODES_A ? 0 : 1) << w;
    if (c.group == CODES_E) {
      EXPECT_FALSE(text_cleared()) << w;  // the camera freeze leaves the text as it is
    } else {
      EXPECT_TRUE(text_cleared()) << w;
      type(w);  // typed again, toggled back
      EXPECT_EQ(*c.flag, before) << w;
    }
  }
}

TEST_F(TypedCodesTest, StateWordsOfTheShellAndTheHero) {
  // Besides its flag, this word sets every bit of the timing mask when it turns on and clears them
  // all when it turns off.
  type(word(CODES_A, 4));
  EXPECT_EQ(shell.timing_mask, 0xFFFFFFFFu);
  type(word(CODES_A, 4));
  EXPECT_EQ(shell.timing_mask, 0u);

  // This one flips a single bit of the same mask, from 0 to 4 and back.
  type(word(CODES_B, 2));
  EXPECT_EQ(shell.timing_mask, 4u);
  type(word(CODES_B, 2));
  EXPECT_EQ(shell.timing_mask, 0u);

  shell.debug_keys_v = 1;
  hero_damp.show_boxes = 0;
  // The freeze word also flips show_boxes and drops a camera hold, so the hold is set first to
  // make that visible.
  debug_switches.camera_hold = 1;
  type(word(CODES_E, 1));
  EXPECT_EQ(hero_damp.show_boxes, 1);
  EXPECT_EQ(debug_switches.camera_hold, 0);
  // This word leaves its text in the ring, so it is cleared by hand before the second typing.
  typed_text_clear();
  type(word(CODES_E, 1));
  EXPECT_EQ(hero_damp.show_boxes, 0);

  shell.debug_keys_g = 1;
  hero_damp.aliens_on = 1;
  // The call this word makes is checked elsewhere; here it must also switch the aliens off.
  type(word(CODES_C, 15));
  EXPECT_EQ(hero_damp.aliens_on, 0);

  // Works although the previous word was left in the ring, since only the end of the text is
  // compared. It takes the hero's health without asking to quit, which the next word does.
  type(word(CODES_B, 16));
  EXPECT_EQ(hero_play.health, 0);
  EXPECT_EQ(shell.quit_requested, 0);
  type(word(CODES_B, 15));
  EXPECT_EQ(shell.quit_requested, 1);
}

TEST_F(TypedCodesTest, OnlyTheEndOfTheTextCountsAndTextNotNewActsNot) {
  const std::string w = word(CODES_B, 4);
  // The ring as the keyboard leaves it: the newest character last.
  auto ring = [](const std::string& text, int fresh) {
    typed_text_clear();
    // After the clear the write position is 0, so the last slot is the newest character and the
    // text has to be placed against the end of the ring.
    std::memcpy(typed_text.ring + TYPED_TEXT_SIZE - text.size(), text.data(), text.size());
    typed_text.fresh = fresh;
  };
  ring(w + "q", 1);
  typed_code_check();
  EXPECT_EQ(calls, "");  // a letter behind the word
  ring(w, 0);
  typed_code_check();
  EXPECT_EQ(calls, "");  // nothing new typed
  type("0123456789abcdefghij" + w);
  EXPECT_EQ(calls, "item 6;");
  // Past 32 characters the ring wraps; the word read across the wrap, in
  // typed order, still matches.
  calls.clear();
  // The gift was marked as given by the typing above. Without this reset the word would match but
  // call nothing.
  hero_damp.code_gifts = 0;
  type("0123456789abcdefghij0123456789xy" + w);
  EXPECT_EQ(calls, "item 6;");
}

TEST_F(TypedCodesTest, GiftWordsGiveOncePerLevel) {
  // Entries 3 to 8 are the six gift words. Each sets its own bit in code_gifts, which makes 0x3F
  // once all have been typed.
  for (int entry = 3; entry <= 8; ++entry) {
    const std::string w = word(CODES_B, entry);
    type(w);
    const std::string first = calls;
    EXPECT_FALSE(first.empty()) << w;
    type(w);
    EXPECT_EQ(calls, first) << w;  // given already: only the text is cleared
    EXPECT_TRUE(text_cleared()) << w;
    calls.clear();
  }
  EXPECT_EQ(hero_damp.code_gifts, 0x3Fu);
  hero_damp.code_gifts = 0;  // a new level
  type(word(CODES_B, 4));
  EXPECT_EQ(calls, "item 6;");
}

TEST_F(TypedCodesTest, TAndADigitWarpWithTheWarpKeysOnly) {
  type("t7");
  EXPECT_EQ(calls, "");
  shell.debug_keys_t = 1;
  // Any address that is not null will do, because the test only looks at whether the warp sets the
  // pointer back to null and ends the ride.
  hero_damp.ride_alien = reinterpret_cast<Alien*>(&arenas[1]);
  hero_damp.riding = 1;
  type("t7");
  EXPECT_EQ(calls, "teleport 2 10 20 30 90;");  // the first warp point with the id
  EXPECT_EQ(hero_damp.ride_alien, nullptr);
  EXPECT_EQ(hero_damp.riding, 0);
  EXPECT_TRUE(text_cleared());

  calls.clear();
  type("t3");  // no such warp point
  EXPECT_EQ(calls, "");
  // The text is cleared even when the digit matches no warp point.
  EXPECT_TRUE(text_cleared());

  type("t5");
  EXPECT_EQ(calls, "teleport 1 1 2 3 45;");
}

TEST_F(TypedCodesTest, AWarpPointOutsideTheArenaTableGoesNowhere) {
  // The table holds three arenas, so 3 is the first index out of range.
  warps[0].arena = 3;
  shell.debug_keys_t = 1;
  type("t7");
  EXPECT_EQ(calls, "");
  // With an empty table even arena 1, the target of warp point 5, is out of range. The function is
  // called directly here, without a typed word.
  arena_table = ArenaTable{};
  warp_to_point(5);
  EXPECT_EQ(calls, "");
}

TEST_F(TypedCodesTest, LevelShortcutsWarpFromTheFirstArenaOfTheirLevel) {
  // Entry 9 + i works only in level levels[i]: entry 9 in level 2, entry 10 in level 3, up to
  // entry 14 in level 4. All six lead to warp point 5.
  const int levels[] = {2, 3, 5, 1, 0, 4};
  for (int i = 0; i < 6; ++i) {
    SetUp();
    const std::string w = word(CODES_B, 9 + i);
    // Picks a level that is not the word's own, wrapping from 5 to 0. The word is then used up
    // without a warp.
    shell.level_number = (levels[i] + 1) % 6;
    type(w);
    EXPECT_EQ(calls, "") << w;
    EXPECT_TRUE(text_cleared()) << w;
    shell.level_number = levels[i];
    // The right level is not enough: from the second arena the word still does nothing.
    hero_damp.current_arena = &arenas[1];
    type(w);
    EXPECT_EQ(calls, "") << w;
    hero_damp.current_arena = &arenas[0];
    type(w);
    EXPECT_EQ(calls, "teleport 1 1 2 3 45;") << w;
  }
}
