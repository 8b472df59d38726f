// The screens between levels on the sample data's bank and materials: the
// page order, the fades and the wait, the typewriter, the figures and the
// head row, and the way out to the next part.
#include "shell/screens/stats_screens.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "alien/alien.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "level/hero/hero.h"
#include "shell/menu_fixture.h"
#include "mkdata/material_writer.h"
#include "mkdata/sample_data.h"
#include "mkdata/sample_materials.h"
#include "platform/input.h"
#include "shell/files/config_record.h"
#include "shell/run/frame_clock.h"
#include "shell/saves/load_save_screens.h"
#include "shell/run/main_loop.h"
#include "shell/screens/message_queue.h"
#include "shell/shell_state.h"

namespace front_end_test {
namespace {

constexpr const char* kBrief = "Go in.";

class StatsScreensTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    ASSERT_TRUE(dir_.write("MISC/STATS.BNI",
                           mkdata::length_prefixed(mkdata::bank_payload(mkdata::sample_stats_bank()))));
    ASSERT_TRUE(dir_.write("MISC/STATS.MTI",
                           mkdata::material_file("STATS.MTI", mkdata::sample_stats_materials())));
    shell.level_number = 0;
    shell.extra_effects = 1;
    shell.pause_enabled = 1;
    hero_play = HeroPlay{};
    hero_play.health = 100;
    hero_damp = HeroDamp{};
    stats_state = StatsScreenState{};
    save_prompt_state = SavePrompt{};
  }
  void TearDown() override {
    stats_free();
    MenuTest::TearDown();
  }
  std::vector<NamedItem> language() override {
    std::vector<NamedItem> e = language_entries();
    for (const char* key : {"ST_SCR", "ST_DAMP", "ST_SHF", "ST_ACC", "ST_SNF", "ST_KILL", "ST_HEAD"})
      e.push_back({key, mkdata::text_resource(key)});
    e.push_back({"DEBTOP", mkdata::text_resource("Top")});
    e.push_back({"DEBBOT", mkdata::text_resource("Bottom")});
    for (int level = 1; level <= 6; ++level) {
      for (const char* s : {"S", "SS", "F", "FS", "FF", "SF"}) {
        const std::string key = "DEB" + std::to_string(level) + s;
        e.push_back({key, mkdata::text_resource(key)});
      }
      e.push_back({"BRIEF" + std::to_string(level), mkdata::text_resource(kBrief)});
    }
    return e;
  }

  // One frame of the screens with the keys of that frame.
  static int frame(bool esc = false, bool fire = false) {
    key_flags = KeyFlags{};
    key_flags.esc_hit = esc;
    key_flags.cmd_fire = fire;
    return stats_screen();
  }
  // Frames until the page's fade-in is over (at most `limit`).
  static int fade_in(int limit = 100) {
    int n = 0;
    while (stats_state.fade_in < 1.0f && n < limit) {
      EXPECT_EQ(frame(), 0);
      ++n;
    }
    return n;
  }
  // Esc presses, a frame apart, until the page changes; then the new
  // page's first frame.
  static void leave_page() {
    const i32 page = stats_state.page;
    for (int i = 0; i < 400 && stats_state.page == page; ++i) frame(i % 2 == 0);
    frame();
  }
  // From the page before the debriefing to the figures page, faded in.
  static void enter_figures() {
    stats_enter(0);
    fade_in();
    leave_page();
    fade_in();
    leave_page();
    ASSERT_EQ(stats_state.page, STATS_FIGURES);
    fade_in();
  }
  static int heads() {
    int n = 0;
    for (Alien* a = stats_state.heads; a; a = a->next) ++n;
    return n;
  }
};

}  // namespace

TEST(StatsFigures, RowsOfTheLevelsCounters) {
  struct Case {
    i32 shots, hits, sniper_shots, sniper_hits, targets, kills;
    i32 value[5];
    i32 maximum[5];
  };
  const Case cases[] = {
      {200, 50, 10, 9, 40, 12, {200, 25, 10, 90, 12}, {200, 100, 10, 100, 40}},
      {0, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0}, {0, 100, 0, 100, 0}},  // no shots: 0%, not a division by zero
      {3, 1, 0, 0, 5, 5, {3, 33, 0, 0, 5}, {3, 100, 0, 100, 5}},
  };
  for (const Case& c : cases) {
    hero_damp = HeroDamp{};
    hero_damp.shots = c.shots;
    hero_damp.hits = c.hits;
    hero_damp.sniper_shots = c.sniper_shots;
    hero_damp.sniper_hits = c.sniper_hits;
    hero_damp.targets = c.targets;
    hero_damp.kills = c.kills;
    const StatsFigures f = stats_figures();
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(f.value[i], c.value[i]) << c.shots << " row " << i;
      EXPECT_EQ(f.maximum[i], c.maximum[i]) << c.shots << " row " << i;
    }
  }
  hero_damp = HeroDamp{};
}

TEST(StatsFigures, HeadRowLimitsAndDebriefingSuffixes) {
  const i32 limits[][3] = {{0, 0, 0}, {4, 4, 4}, {5, 3, 5}, {16, 8, 16}, {17, 8, 16}, {40, 8, 16}};
  for (const auto& l : limits) {
    i32 out[2];
    stats_head_limits(l[0], out);
    EXPECT_EQ(out[0], l[1]) << l[0];
    EXPECT_EQ(out[1], l[2]) << l[0];
  }
  const std::pair<u32, const char*> suffixes[] = {{0u << 29, "S"},  {1u << 29, "S"},  {2u << 29, "F"},
                                                  {3u << 29, "S"},  {4u << 29, "SS"}, {5u << 29, "SF"},
                                                  {6u << 29, "FS"}, {7u << 29 | 0x1234u, "FF"}};
  for (auto [result, suffix] : suffixes) EXPECT_STREQ(stats_debrief_suffix(result), suffix) << result;
}

TEST(StatsTargets, OnlyTargetTypesAreCounted) {
  hero_damp = HeroDamp{};
  for (const char* name : {"XG", "XF", "XG", "XGD", "CRATE", "xg", "", static_cast<const char*>(nullptr)}) stats_count_target(name);
  stats_count_kill("XF");
  stats_count_kill("BOLT");
  stats_count_kill(nullptr);
  EXPECT_EQ(hero_damp.targets, 3);
  EXPECT_EQ(hero_damp.kills, 1);
  hero_damp = HeroDamp{};
}

TEST_F(StatsScreensTest, EnteringEmptiesTheMessagesAndTakesTheBankThroughTheScratchCopy) {
  ASSERT_EQ(message_add("DEBTOP", 0, 2.0f), 1);
  config.hduse = 4;  // every data file through its SCRATCH copy
  stats_enter(1);
  EXPECT_EQ(message_queue.read, message_queue.write);
  EXPECT_EQ(message_queue.time_left, 0.0f);
  EXPECT_TRUE(dir_.exists("SCRATCH/STATS.BNI"));
}

TEST_F(StatsScreensTest, PagesRunIntermissionDebriefingFiguresSavePromptBriefing) {
  hero_damp.head_count = 0;
  stats_enter(0);
  EXPECT_EQ(shell.GameMode, MODE_STATS);
  EXPECT_EQ(stats_state.page, STATS_INTERMISSION);
  // The fade-in at 2.0 a second: about 15 frames of 1/30 s.
  const int frames = fade_in();
  EXPECT_GE(frames, 14);
  EXPECT_LE(frames, 17);
  // Waiting: frames without a key change nothing.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(frame(), 0);
  EXPECT_EQ(stats_state.page, STATS_INTERMISSION);
  leave_page();
  EXPECT_EQ(stats_state.page, STATS_DEBRIEFING);
  leave_page();
  EXPECT_EQ(stats_state.page, STATS_FIGURES);
  EXPECT_EQ(shell.level_number, 0);
  leave_page();
  EXPECT_EQ(stats_state.page, STATS_BRIEFING);
  EXPECT_EQ(shell.level_number, 1);  // the next level's briefing
  EXPECT_EQ(shell.MenuState, 8);     // with the save prompt over it
  EXPECT_EQ(save_prompt_state.between_levels, 1);
  int result = 0;
  for (int i = 0; i < 400 && !result; ++i) result = frame(i % 2 == 0);
  EXPECT_EQ(result, 1);
}

TEST_F(StatsScreensTest, BriefingTypesOnAtFifteenCharactersASecondFourTimesAsFastWithFire) {
  hero_play.health = 37;
  stats_enter(1);
  EXPECT_EQ(stats_state.page, STATS_BRIEFING);
  frame();
  EXPECT_EQ(hero_play.health, 100);  // raised for the new level
  EXPECT_EQ(hero_play.burst_left, 3);
  fade_in();
  // Starting at 1.0, half a character a frame: six characters after about
  // ten frames.
  for (int i = 0; i < 8; ++i) frame();
  EXPECT_LT(stats_state.shown_chars, i32(std::strlen(kBrief)));
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_EQ(stats_state.shown_chars, i32(std::strlen(kBrief)));

  stats_enter(1);
  fade_in();
  frame(false, true);
  frame(false, true);
  EXPECT_GE(stats_state.shown_chars, 4);  // two characters a frame

  // A level-start health above 100 is kept.
  hero_play.health = 120;
  stats_enter(1);
  frame();
  EXPECT_EQ(hero_play.health, 120);
}

TEST_F(StatsScreensTest, EscCompletesOneDebriefingLinePerPress) {
  stats_enter(0);
  fade_in();
  leave_page();
  ASSERT_EQ(stats_state.page, STATS_DEBRIEFING);
  fade_in();
  EXPECT_EQ(stats_state.line, 0);
  frame(true);
  EXPECT_EQ(stats_state.line, 1);
  frame();
  frame(true);
  EXPECT_EQ(stats_state.line, 2);
  frame();
  frame(true);
  EXPECT_EQ(stats_state.line, 3);
  EXPECT_EQ(stats_state.waiting, 1);  // the press that ended the text does not end the page
  frame();
  frame(true);
  EXPECT_EQ(stats_state.waiting, 0);
}

TEST_F(StatsScreensTest, FiguresCountUpThenHeadsArePlacedInTwoRows) {
  hero_damp.shots = 600;
  hero_damp.hits = 300;
  hero_damp.targets = 10;
  hero_damp.kills = 7;
  hero_damp.head_count = 6;  // rows of 3 and 3
  ASSERT_NO_FATAL_FAILURE(enter_figures());
  // Row 0 counts shots up over about two seconds.
  int frames = 0;
  while (stats_state.rows_revealed == 0 && frames < 200) {
    frame();
    ++frames;
    EXPECT_LE(stats_state.shown[0], 600);
  }
  // Half a second of delay, then 10 a frame.
  EXPECT_EQ(stats_state.shown[0], 600);
  EXPECT_GE(frames, 70);
  EXPECT_LE(frames, 80);
  // Esc completes the running row at once.
  for (int row = 1; row < 5; ++row) {
    frame(true);
    EXPECT_EQ(stats_state.rows_revealed, row + 1) << row;
    frame();
  }
  EXPECT_EQ(stats_state.shown[1], 50);
  EXPECT_EQ(stats_state.shown[4], 7);
  // The head row: one head a second after its delay.
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(heads(), 1);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(heads(), 2);
  frame(true);
  EXPECT_EQ(heads(), 6);
  EXPECT_EQ(stats_state.rows_revealed, STATS_ROWS);
  // Newest first: the second row at z -4.5, x from -5 to 5.
  const f32 want[6][2] = {{5.0f, -4.5f}, {0.0f, -4.5f}, {-5.0f, -4.5f}, {5.0f, -3.0f}, {0.0f, -3.0f}, {-5.0f, -3.0f}};
  int i = 0;
  for (Alien* a = stats_state.heads; a; a = a->next, ++i) {
    EXPECT_FLOAT_EQ(a->pos[0], want[i][0]) << i;
    EXPECT_FLOAT_EQ(a->pos[1], 8.0f);
    EXPECT_FLOAT_EQ(a->pos[2], want[i][1]) << i;
    EXPECT_FLOAT_EQ(a->scale, 0.8f);
    EXPECT_EQ(a->type, &enemy_table.entries[1]);
  }
  // The heads are drawn in the lower half of the view, in their material's
  // colours (not the text colours).
  frame();
  int drawn = 0;
  for (int c = 64; c < 256; ++c) drawn += count_in_rows(u8(c), 180, SCREEN_H - 1);
  EXPECT_GT(drawn, 1000);
  stats_free();
  EXPECT_EQ(stats_state.heads, nullptr);
}

// A player who fired nothing: every row reaches its value at once, and each
// row shown keeps moving to its own place while the later rows come, so
// rows that start from one place ("Shots fired" and "Accuracy") part.
TEST_F(StatsScreensTest, EveryShownRowMovesToItsOwnPlaceWhenTheValuesAreReachedAtOnce) {
  hero_damp.targets = 3;
  ASSERT_NO_FATAL_FAILURE(enter_figures());
  const f32 step = main_clock.frame_time * 2.0f;
  for (int n = 0; n < 150 && stats_state.rows_revealed < STATS_ROWS; ++n) {
    const i32 revealed = stats_state.rows_revealed;
    const auto before = stats_state.progress;
    frame();
    for (int row = 0; row < std::min(revealed, 5); ++row)
      EXPECT_NEAR(stats_state.progress[row], std::min(1.0f, before[size_t(row)] + step), 1e-5f) << "row " << row << " frame " << n;
  }
  ASSERT_EQ(stats_state.rows_revealed, STATS_ROWS);
  for (int i = 0; i < 30; ++i) frame();
  for (int row = 0; row < 5; ++row) EXPECT_EQ(stats_state.progress[row], 1.0f) << row;
  // Each label and value stands at its end place: row 0 right of centre at
  // y 75, rows 1 and 2 left and right at y 125, row 3 at y 175, row 4 at
  // y 255; nothing is left where the rows started (y 155 and 225).
  auto drawn = [](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += at(x, y) != 0;
    return n;
  };
  struct Place {
    const char* what;
    int x0, y0, x1, y1;
    bool filled;
  };
  const Place places[] = {{"row 0", 360, 72, 480, 100, true},   {"row 1", 120, 122, 240, 150, true},
                          {"row 2", 360, 122, 480, 150, true},  {"row 3", 240, 172, 360, 200, true},
                          {"row 4", 240, 252, 360, 280, true},  {"start of rows 0 and 1", 240, 152, 360, 170, false},
                          {"start of rows 2 and 3", 240, 222, 360, 240, false}};
  for (const Place& p : places) {
    if (p.filled) EXPECT_GT(drawn(p.x0, p.y0, p.x1, p.y1), 20) << p.what;
    else EXPECT_EQ(drawn(p.x0, p.y0, p.x1, p.y1), 0) << p.what;
  }
}

TEST_F(StatsScreensTest, WithoutExtraEffectsTheFiguresEndAfterRowFour) {
  shell.extra_effects = 0;
  hero_damp.head_count = 9;
  stats_enter(0);
  fade_in();
  leave_page();
  fade_in();
  leave_page();
  fade_in();
  for (int row = 0; row < 5; ++row) {
    frame(true);
    frame();
  }
  EXPECT_EQ(stats_state.rows_revealed, STATS_ROWS);
  EXPECT_EQ(heads(), 0);
}

// The main loop takes the finished screens to the next level's free fall,
// or the traverse level of level 5.
TEST_F(StatsScreensTest, TheMainLoopMovesOnWhenTheScreensAreLeft) {
  static std::vector<std::string> parts;
  parts.clear();
  main_loop_services.pump_messages = [] {};
  main_loop_services.fall3d_load = [] { parts.push_back("fall " + std::to_string(shell.level_number)); };
  main_loop_services.traverse_load = [](int) { parts.push_back("traverse " + std::to_string(shell.level_number)); };
  main_loop_services.copy_level_files = [](int) {};
  for (int level : {2, 5}) {
    shell.level_number = level;
    stats_enter(1);
    for (int i = 0; i < 400 && shell.GameMode == MODE_STATS && parts.size() < (level == 2 ? 1u : 2u); ++i) {
      if (i % 3 == 0) key_event(true, 1, 0);  // Esc, up again for a whole frame
      if (i % 3 == 1) key_event(false, 1, 0);
      main_loop_pass();
    }
    EXPECT_EQ(shell.MenuState, 0);  // Esc does not open the abort question here
  }
  main_loop_services_reset();
  EXPECT_EQ(parts, (std::vector<std::string>{"fall 2", "traverse 5"}));
  EXPECT_FALSE(stats_state.loaded);
}

}  // namespace front_end_test
