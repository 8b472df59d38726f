/*
 * Drives the main loop one pass at a time with its services replaced by small recorders, and
 * checks the exact order in which a pass calls them. The recorders append their names to a shared
 * list, and those that load a part or open a screen also set GameMode or MenuState, so the loop
 * sees the same state change it acts on in play. The tests then set the mode, menu, pause and key
 * state by hand and compare the list after a pass. Later tests cover the neighbouring code: the
 * new-game reset, the level timer with its messages, and the deletion of the last-game save on
 * quitting.
 */
#include "shell/run/main_loop.h"
#include "shell/program.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "level/hero/sniper.h"
#include "render/triangle.h"
#include "shell/files/config_record.h"
#include "shell/run/frame_clock.h"
#include "shell/menu_fixture.h"
#include "shell/input/keyboard.h"
#include "shell/screens/message_queue.h"
#include "shell/run/new_game.h"
#include "shell/random.h"
#include "shell/shell_state.h"

namespace {

// Kept at namespace scope because the recorders capture nothing and still have to share one list.
// The order of entries is what the tests compare.
std::vector<std::string> calls;
// Returned by the free-fall, stream and stats recorders; 1 tells the loop that the part has
// finished. The traverse part has no such result and ends through shell.level_end_pending instead.
int part_done = 0;
int flushes = 0;  // palette flushes, kept out of the call list  // what the part frames return

void log(const char* name) { calls.push_back(name); }

// Gives each test a cleared shell, a living hero and a full set of recorders. A test that needs
// other behaviour from a service overwrites that one entry, and TearDown puts the table back.
class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    part_done = 0;
    shell_state_clear();
    // Pause keys act only while this is set; with 0 a P hit leaves the part running.
    shell.pause_enabled = 1;
    key_flags = KeyFlags{};
    hero_play = HeroPlay{};
    // Health decides where a finished free fall or stream leads: at 0 or below the loop goes to
    // the front end and not to the next part.
    hero_play.health = 100;
    hero_damp = HeroDamp{};
    // Each pass adds this to shell.total_ticks, so two passes give 4 and four give 8.
    main_clock.steps = 2;
    MainLoopServices& s = main_loop_services;
    s.pump_messages = [] { log("pump"); };
    s.mouse_update = [] { log("mouse_update"); };
    s.demo_next = [] { log("demo_next"); };
    s.pause_overlay = [] { log("pause_overlay"); };
    s.pause_overlay_end = [] { log("pause_overlay_end"); };
    s.SndPauseAll = [] { log("SndPauseAll"); };
    s.SndResumeAll = [] { log("SndResumeAll"); };
    s.SndUpdate = [](const float*) { log("SndUpdate"); };
    s.FfPause = [](int p) { log(p ? "FfPause1" : "FfPause0"); };
    s.screenshot = [] { log("screenshot"); };
    // Setting MenuState matters as much as the log entry: the same pass goes on to look at it, so
    // opening a screen is followed at once by "overlay" and "SndUpdate".
    s.abort_open = [] {
      log("abort_open");
      shell.MenuState = 9;
    };
    s.help_open = [] {
      log("help_open");
      shell.MenuState = 10;
    };
    // The argument is kept in the logged name to tell the two callers apart: F2 passes 0, and the
    // end of level 4's stream passes 1.
    s.save_prompt_open = [](int between) {
      log(between ? "save_prompt_open1" : "save_prompt_open0");
      shell.MenuState = 8;
    };
    s.load_screen_open = [] {
      log("load_screen_open");
      shell.MenuState = 1;
    };
    s.brightness_cycle = [] { log("brightness_cycle"); };
    s.options_menu_open = [] {
      log("options_menu_open");
      shell.MenuState = 11;
    };
    s.present_fullscreen = [](const u8*) { log("present_fullscreen"); };
    // Slot 0 is skipped because MenuState 0 means that no overlay is open. All eleven slots log
    // the same name, so a test sees that an overlay ran but not which one.
    for (int i = 1; i < 12; ++i) s.overlay[i] = [] { log("overlay"); };
    // Like the load recorders below, this one switches GameMode itself. The loop's choice of next
    // part can therefore be read both from the call list and from the mode after the pass.
    s.options_enter = [](int intro) {
      log(intro ? "options_enter1" : "options_enter0");
      shell.GameMode = MODE_FRONT_END;
    };
    s.options_main = [] { log("options_main"); };
    s.fall3d_load = [] {
      log("fall3d_load");
      shell.GameMode = MODE_FREE_FALL;
    };
    s.fall3d_frame = [] {
      log("fall3d_frame");
      return part_done;
    };
    s.fall3d_shutdown = [] { log("fall3d_shutdown"); };
    s.traverse_load = [](int) {
      log("traverse_load");
      shell.GameMode = MODE_TRAVERSE;
    };
    s.traverse_frame = [] { log("traverse_frame"); };
    s.traverse_free = [] { log("traverse_free"); };
    s.stream_load = [] {
      log("stream_load");
      shell.GameMode = MODE_STREAM;
    };
    s.stream_run = [] {
      log("stream_run");
      return part_done;
    };
    s.stream_free = [] { log("stream_free"); };
    s.stats_enter = [](int) {
      log("stats_enter");
      shell.GameMode = MODE_STATS;
    };
    s.stats_screen = [] {
      log("stats_screen");
      return part_done;
    };
    s.stats_free = [] { log("stats_free"); };
    s.FinishTick = [] { log("FinishTick"); };
    s.display_clear = [] { log("display_clear"); };
    s.palette_set_black = [] { log("palette_set_black"); };
    s.copy_level_files = [](int) { log("copy_level_files"); };
    flushes = 0;
    // Counted apart from the list, since a flush belongs to every pass checked here and would only
    // lengthen each expected sequence.
    s.palette_flush = [] { ++flushes; };
  }
  void TearDown() override {
    // The service table is global, so the recorders would otherwise stay installed for tests
    // outside this fixture.
    main_loop_services_reset();
    shell_state_clear();
    key_flags = KeyFlags{};
  }
  // The calls of one pass after the input steps.
  std::vector<std::string> pass() {
    // Clearing first limits the list to this pass. The message pump and the mouse update must come
    // first in that order; they are checked here and cut off, so expected lists start with the
    // third call.
    calls.clear();
    main_loop_pass();
    EXPECT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "pump");
    EXPECT_EQ(calls[1], "mouse_update");
    return std::vector<std::string>(calls.begin() + 2, calls.end());
  }
  using Calls = std::vector<std::string>;
};

}  // namespace

TEST_F(MainLoop, EachPassCountsTicksAndFramesAndFlushesMarkedColours) {
  pass();
  pass();
  EXPECT_EQ(shell.total_ticks, 4u);
  EXPECT_EQ(shell.frame_count, 2u);
  EXPECT_EQ(flushes, 2);
  // Paused passes and overlay passes count and flush too.
  shell.GameMode = MODE_TRAVERSE;
  // A paused pass does not run the part, yet the counters and the flush must go on: two more
  // passes at 2 steps take the ticks from 4 to 8.
  shell.paused = 1;
  pass();
  shell.paused = 0;
  shell.MenuState = 11;
  pass();
  EXPECT_EQ(shell.total_ticks, 8u);
  EXPECT_EQ(shell.frame_count, 4u);
  EXPECT_EQ(flushes, 4);
}

TEST_F(MainLoop, TheDemoFeedRunsWhileADemoIsPendingButNotForever) {
  shell.demo_pending = 1;
  // The list already holds the pump and the mouse update when the feed starts. The three feed
  // calls see sizes 3, 5 and 7, so the third is the first above 6 and clears the flag. Each feed
  // call is followed by a fresh mouse update before the flag is looked at again.
  main_loop_services.demo_next = [] {
    log("demo_next");
    if (calls.size() > 6) shell.demo_pending = 0;
  };
  Calls c = pass();
  EXPECT_EQ(c, (Calls{"demo_next", "mouse_update", "demo_next", "mouse_update", "demo_next", "mouse_update",
                      "options_main"}));
  shell.demo_pending = 1;
  // Only the last call is compared, which leaves the loop's limit on feed calls open. What counts
  // is that the pass gives up and still runs its part.
  main_loop_services.demo_next = [] { log("demo_next"); };  // never clears the flag
  c = pass();
  EXPECT_EQ(c.back(), "options_main");
}

TEST_F(MainLoop, PartsMoveToTheirNextPart) {
  // One row describes the state before a pass, the calls it must make and the mode it must leave.
  // The level matters at the branches: stats lead to a free fall after level 2 but to a traverse
  // on level 5, and a stream leads to stats on level 3 but to the transition on level 4.
  struct Case {
    const char* name;
    u8 mode;
    int done;
    int health;
    int level;
    i32 level_end;
    Calls expected;
    u8 mode_after;
  } cases[] = {
      {"fall running", MODE_FREE_FALL, 0, 100, 0, 0, {"fall3d_frame"}, MODE_FREE_FALL},
      {"fall done", MODE_FREE_FALL, 1, 100, 0, 0, {"fall3d_frame", "fall3d_shutdown", "traverse_load"}, MODE_TRAVERSE},
      {"fall died", MODE_FREE_FALL, 1, 0, 0, 0, {"fall3d_frame", "fall3d_shutdown", "options_enter1"}, MODE_FRONT_END},
      {"traverse", MODE_TRAVERSE, 0, 100, 0, 0, {"traverse_frame"}, MODE_TRAVERSE},
      {"traverse ends", MODE_TRAVERSE, 0, 100, 0, 1, {"traverse_free", "stream_load"}, MODE_STREAM},
      {"stats done", MODE_STATS, 1, 100, 2, 0,
       {"stats_screen", "display_clear", "stats_free", "palette_set_black", "copy_level_files", "fall3d_load"},
       MODE_FREE_FALL},
      {"stats of level 5", MODE_STATS, 1, 100, 5, 0,
       {"stats_screen", "display_clear", "stats_free", "palette_set_black", "copy_level_files", "traverse_load"},
       MODE_TRAVERSE},
      {"stream done", MODE_STREAM, 1, 100, 3, 0, {"stream_run", "display_clear", "stream_free", "stats_enter"},
       MODE_STATS},
      {"stream died", MODE_STREAM, 1, -5, 3, 0, {"stream_run", "display_clear", "stream_free", "options_enter1"},
       MODE_FRONT_END},
      {"stream of level 4", MODE_STREAM, 1, 100, 4, 0,
       {"stream_run", "display_clear", "stream_free", "save_prompt_open1"}, MODE_TRANSITION},
      {"transition", MODE_TRANSITION, 0, 100, 5, 0,
       {"display_clear", "palette_set_black", "copy_level_files", "traverse_load", "display_clear"}, MODE_TRAVERSE},
      {"finish", MODE_FINISH, 0, 100, 5, 0, {"FinishTick"}, MODE_FINISH},
      {"front end", MODE_FRONT_END, 0, 100, 0, 0, {"options_main"}, MODE_FRONT_END},
      {"unused mode 1", 1, 0, 100, 0, 0, {"options_main"}, 1},
      {"unused mode 4", 4, 0, 100, 0, 0, {"options_main"}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell.GameMode = c.mode;
    // Needed between rows: the level 4 stream opens the save prompt, which leaves MenuState at 8,
    // and an open overlay would run in place of the next row's part.
    shell.MenuState = 0;
    shell.level_number = c.level;
    shell.level_end_pending = c.level_end;
    // 3.0 is a marker. A timer reset replaces it with 1000, so the check below can tell whether
    // the reset took place.
    shell.level_timers[0] = 3.0f;
    part_done = c.done;
    hero_play.health = c.health;
    EXPECT_EQ(pass(), c.expected);
    EXPECT_EQ(shell.GameMode, c.mode_after);
    // The request must be used up by the pass; if it stayed set, the next traverse would end on
    // its first frame.
    EXPECT_EQ(shell.level_end_pending, 0);
    // The level timers are reset before a free-fall, traverse or stream
    // level is started here.
    bool level_started = c.mode_after != c.mode && c.mode != MODE_TRANSITION &&
                         (c.mode_after == MODE_FREE_FALL || c.mode_after == MODE_TRAVERSE ||
                          c.mode_after == MODE_STREAM);
    // The transition row also loads a traverse level but keeps the marker 3.0, because the reset
    // does not belong to that step.
    EXPECT_EQ(shell.level_timers[0], level_started ? 1000.0f : 3.0f);
    if (c.mode_after == MODE_TRANSITION) {
      EXPECT_EQ(shell.level_number, 5);  // level 4's stream leads to level 5
    }
  }
}

TEST_F(MainLoop, AnOpenOverlayRunsInsteadOfThePart) {
  shell.GameMode = MODE_TRAVERSE;
  // The sound update has to follow the overlay, as traverse_frame does not run while one is open.
  for (u8 state = 1; state <= 11; ++state) {
    shell.MenuState = state;
    EXPECT_EQ(pass(), (Calls{"overlay", "SndUpdate"})) << int(state);
  }
  // State 12 lies past the last overlay for this program. The loop then runs neither an overlay
  // nor the part, so the list is empty.
  shell.MenuState = 12;
  EXPECT_EQ(pass(), Calls{});
}

TEST_F(MainLoop, D3dgamesOverlayTableRunsToItsDirect3DScreen) {
  // Slot 14 is outside the range SetUp fills, so it needs its own recorder. The swgame row proves
  // that a filled slot is not enough: the running program must also allow that state.
  main_loop_services.overlay[14] = [] { log("d3d_options_menu"); };
  shell.GameMode = MODE_TRAVERSE;
  struct Case {
    Program program;
    u8 state;
    Calls calls;
  } cases[] = {
      {Program::d3dgame, 12, {}},
      {Program::d3dgame, 13, {}},
      {Program::d3dgame, 14, {"d3d_options_menu", "SndUpdate"}},
      {Program::d3dgame, 15, {}},
      {Program::swgame, 14, {}},
  };
  for (const Case& c : cases) {
    running_program = c.program;
    shell.MenuState = c.state;
    EXPECT_EQ(pass(), c.calls) << int(c.state);
  }
  // The fixture does not touch running_program, so the value has to be put back by hand or later
  // tests would run as d3dgame.
  running_program = Program::swgame;
}

TEST_F(MainLoop, PauseIsRefusedInTheFrontEndTheFinishAndUnderAnOverlay) {
  struct Case {
    u8 mode, menu;
    bool pauses;
  } cases[] = {{MODE_TRAVERSE, 0, true}, {MODE_STREAM, 0, true}, {MODE_FRONT_END, 0, false},
               {MODE_FINISH, 0, false},  {MODE_TRAVERSE, 2, false}};
  for (const Case& c : cases) {
    // The rows before may have paused the game, and a pause key would then resume it instead of
    // starting a pause.
    shell.paused = 0;
    shell.GameMode = c.mode;
    shell.MenuState = c.menu;
    key_flags.p_hit = 1;
    Calls got = pass();
    EXPECT_EQ(shell.paused, c.pauses ? 1 : 0) << int(c.mode) << " " << int(c.menu);
    if (c.pauses) {
      // Sound and force feedback stop before the overlay is drawn, and traverse_frame or
      // stream_run is absent because a paused pass skips the part.
      EXPECT_EQ(got, (Calls{"SndPauseAll", "FfPause1", "pause_overlay"}));
    }
  }
}

TEST_F(MainLoop, APauseKeyWhilePausedResumesOnceAndEscDoesNotOpenTheAbort) {
  shell.GameMode = MODE_TRAVERSE;
  shell.paused = 1;
  key_flags.pause_hit = 1;
  // Resuming undoes the pause and runs the part in the same pass, so no frame is lost.
  EXPECT_EQ(pass(), (Calls{"pause_overlay_end", "SndResumeAll", "FfPause0", "traverse_frame"}));
  EXPECT_EQ(shell.paused, 0);  // not paused again in the same pass
  key_flags = KeyFlags{};
  shell.paused = 1;
  key_flags.esc_hit = 1;
  EXPECT_EQ(pass(), (Calls{"pause_overlay_end", "SndResumeAll", "FfPause0", "traverse_frame"}));
  // Esc has been spent on the resume; were it read again, the abort screen would open and
  // MenuState would be 9.
  EXPECT_EQ(shell.MenuState, 0);
  key_flags = KeyFlags{};
  shell.paused = 1;
  shell.MenuState = 6;  // the performance test keeps the pause
  key_flags.p_hit = 1;
  // None of the resume calls appear, so the P hit was ignored and the pause still holds.
  EXPECT_EQ(pass(), (Calls{"pause_overlay"}));
  EXPECT_EQ(shell.paused, 1);
  shell.MenuState = 0;
  shell.paused = 0;
  // The P hit from above is still set, which makes this a check that the flag alone blocks a new
  // pause.
  shell.pause_enabled = 0;
  EXPECT_EQ(pass(), (Calls{"traverse_frame"}));
}

TEST_F(MainLoop, OnlyTheFirstFunctionKeyActs) {
  struct Case {
    // A pointer to member lets one loop set a different flag for each row through
    // key_flags.*c.key.
    u32 KeyFlags::*key;
    Calls expected;
  } cases[] = {
      {&KeyFlags::f1_hit, {"FfPause1", "help_open", "overlay", "SndUpdate"}},
      {&KeyFlags::f2_hit, {"FfPause1", "save_prompt_open0", "overlay", "SndUpdate"}},
      {&KeyFlags::f3_hit, {"FfPause1", "load_screen_open", "overlay", "SndUpdate"}},
      {&KeyFlags::f10_hit, {"FfPause1", "abort_open", "overlay", "SndUpdate"}},
      {&KeyFlags::f11_hit, {"brightness_cycle", "traverse_frame"}},
      {&KeyFlags::f12_hit, {"FfPause1", "options_menu_open", "overlay", "SndUpdate"}},
  };
  for (const Case& c : cases) {
    shell.GameMode = MODE_TRAVERSE;
    // The previous row's recorder may have left a menu open, and its overlay would change what
    // this row's key does.
    shell.MenuState = 0;
    key_flags = KeyFlags{};
    key_flags.*c.key = 1;
    key_flags.f12_hit = 1;  // always also pressed: it must not act unless it is first
    // F11 opens no screen, so its row still ends in traverse_frame and has no FfPause1. The other
    // rows stop the force feedback first and end in the overlay.
    EXPECT_EQ(pass(), c.expected);
  }
  shell.MenuState = 0;
  shell.GameMode = MODE_FRONT_END;
  key_flags = KeyFlags{};
  key_flags.f1_hit = 1;
  EXPECT_EQ(pass(), (Calls{"options_main"}));  // not in the front end
}

TEST_F(MainLoop, BrightnessKeyShowsTheSniperPictureAgainWhileTheScopeIsUp) {
  static u8 picture[640 * 480];
  SniperFrameBuffer = picture;
  SniperView = 1;
  shell.GameMode = MODE_TRAVERSE;
  // States 0 and 1 must not show the picture again; 2 and 3 must, after the brightness change and
  // before the frame.
  for (int state : {0, 1, 2, 3}) {
    hero_damp.sniper_state = state;
    key_flags = KeyFlags{};
    key_flags.f11_hit = 1;
    Calls expected{"brightness_cycle"};
    if (state > 1) expected.push_back("present_fullscreen");
    expected.push_back("traverse_frame");
    EXPECT_EQ(pass(), expected) << state;
  }
  // Both globals lie outside what the fixture resets, so a later test would otherwise still find
  // the sniper view on.
  SniperView = 0;
  SniperFrameBuffer = nullptr;
}

TEST_F(MainLoop, EscScreenshotAndTimingKeys) {
  shell.GameMode = MODE_TRAVERSE;
  key_flags.esc_hit = 1;
  EXPECT_EQ(pass(), (Calls{"FfPause1", "abort_open", "overlay", "SndUpdate"}));
  // The Esc hit is still set from the pass above. In the stats part it must open nothing, so only
  // the part's own call is left.
  for (u8 refused : {MODE_STATS}) {
    shell.MenuState = 0;
    shell.GameMode = refused;
    EXPECT_EQ(pass(), (Calls{"stats_screen"}));
  }
  shell.GameMode = MODE_TRAVERSE;
  // Esc is still down here too, and a running intro blocks it even in a mode that would otherwise
  // open the abort screen.
  shell.intro_running = 1;
  EXPECT_EQ(pass(), (Calls{"traverse_frame"}));
  key_flags = KeyFlags{};
  key_flags.f_hit = 1;
  EXPECT_EQ(pass(), (Calls{"traverse_frame"}));  // screenshots need debug keys L
  shell.debug_keys_l = 1;
  EXPECT_EQ(pass(), (Calls{"screenshot", "traverse_frame"}));
  key_flags = KeyFlags{};
  key_flags.f8_hit = 1;
  // Without the D debug keys F8 changes nothing. The next pass has the same hit and differs only
  // in debug_keys_d, which turns the display on.
  pass();
  EXPECT_EQ(shell.timing_display, 0);
  shell.debug_keys_d = 1;
  pass();
  EXPECT_EQ(shell.timing_display, 1);
}

// Fills the state with values a new game must not keep, then checks what the reset leaves.
TEST(NewGame, ResetsThePlayState) {
  shell_state_clear();
  shell.level_number = 3;
  hero_play.health = 7;
  camera_block.pitch = 9.0f;
  AltSpanGroupFlag = SpanGroupFlag{0, 1};
  DrawFrameFlag = 0;
  new_game_reset();
  EXPECT_EQ(shell.level_number, 0);
  EXPECT_EQ(hero_play.health, 100);
  EXPECT_EQ(camera_block.pitch, 0.0f);
  EXPECT_EQ(camera_block.zoom, 2.4f);
  EXPECT_EQ(AltSpanGroupFlag.enable, 1);
  EXPECT_EQ(AltSpanGroupFlag.per_face, 0);
  EXPECT_EQ(DrawFrameFlag, 1);
  EXPECT_EQ(shell.level_timers[2], 1000.0f);
  // Seeding with 12345 and drawing once gives the number that the first draw after a reset must
  // repeat, so each new game starts the same random sequence.
  game_srand(12345);
  int expected = game_rand();
  new_game_reset();
  EXPECT_EQ(game_rand(), expected);
}

TEST(LevelTimer, CountsDownAndRunsOutOnce) {
  shell_state_clear();
  hero_damp = HeroDamp{};
  main_clock.frame_time = 0.5f;
  // Level numbers count from 0 while the timers start with level 1, so level 1 uses
  // level_timers[0].
  shell.level_number = 1;
  shell.level_timers[0] = 0.75f;
  out_of_time_check();
  // One call takes off one frame time: 0.75 - 0.5 = 0.25. The next would reach -0.25 and is held
  // at 0.
  EXPECT_FLOAT_EQ(shell.level_timers[0], 0.25f);
  EXPECT_EQ(hero_damp.script_flags, 0u);
  out_of_time_check();
  EXPECT_EQ(shell.level_timers[0], 0.0f);
  EXPECT_EQ(hero_damp.script_flags, 0x40000000u);  // the plain message was given
  hero_damp.script_flags = 0;
  out_of_time_check();  // stays at zero: no second message
  EXPECT_EQ(hero_damp.script_flags, 0u);
  shell.level_timers[0] = 0.1f;
  hero_damp.script_flags = 0x80000000u;
  out_of_time_check();
  // With the top bit already set, running out adds 0x20000000 and not the 0x40000000 of the plain
  // message: 0x80000000 | 0x20000000 = 0xA0000000.
  EXPECT_EQ(hero_damp.script_flags, 0xA0000000u);  // the variant message
  // Two separate reasons for a timer to stand still: with stop 0 the level is 5, with stop 1 the
  // level is 1 but its timer has been halted. Both must leave 1.0 untouched.
  for (int stop : {0, 1}) {
    shell.level_timers[0] = 1.0f;
    shell.level_number = stop ? 1 : 5;
    hero_damp.level_timer_stop = stop;
    out_of_time_check();
    EXPECT_EQ(shell.level_timers[0], 1.0f);
  }
}

// The level timer running out on a language file that holds the level's
// two messages.
class LevelTimerRunOut : public front_end_test::MenuTest {
 protected:
  // Extends the fixture's usual entries instead of replacing them. Level number 1 looks up the
  // names with L2, and the trailing A marks the variant text.
  std::vector<front_end_test::NamedItem> language() override {
    auto e = front_end_test::language_entries();
    e.push_back({"OOT_L2", mkdata::text_resource("Out of time")});
    e.push_back({"OOT_L2A", mkdata::text_resource("Too late")});
    return e;
  }
};

TEST_F(LevelTimerRunOut, ShakesTheViewAndShowsTheLevelsMessage) {
  struct Case {
    u32 level_flags;
    const char* text;
  };
  for (const Case& c : {Case{0, "Out of time"}, Case{0x80000000u, "Too late"}}) {
    SCOPED_TRACE(c.text);
    // A fresh block per row ensures that the shake and the flags come from this run. The row's
    // flag is set afterwards, since the clearing would wipe it.
    hero_damp = HeroDamp{};
    hero_damp.script_flags = c.level_flags;
    message_clear();
    shell.level_number = 1;
    shell.level_timers[0] = 0.1f;
    main_clock.frame_time = 0.5f;
    out_of_time_check();
    EXPECT_EQ(hero_damp.shake, 5.0f);
    // The queue is read after a draw, so this checks the text as it reaches the display step and
    // not only that a message was requested.
    message_draw(0);
    EXPECT_STREQ(message_queue.line1, c.text);
    EXPECT_EQ(message_queue.flags, u32(MESSAGE_ZOOM | MESSAGE_URGENT));
  }
}

TEST_F(MainLoop, QuittingDeletesTheLastGameSaveFoundCaseBlind) {
  namespace fs = std::filesystem;
  // The process id keeps test runs that go on side by side from deleting each other's saves.
  fs::path dir = fs::temp_directory_path() / ("zul_lastgame_" + std::to_string(::getpid()));
  fs::create_directories(dir / "saves");
  // Mixed case on purpose: on a file system that tells case apart, the save is found only if names
  // are compared without it. OTHER.SAV must survive, so the deletion may not take every save.
  std::ofstream(dir / "saves" / "LastGame.sav") << "x";
  std::ofstream(dir / "saves" / "OTHER.SAV") << "y";
  // The whole record is copied because config is global and its data path is about to point into
  // the temporary directory.
  ConfigRecord saved = config;
  std::snprintf(config.hddata, sizeof config.hddata, "%s", dir.c_str());
  // main_loop runs until a quit is requested, so the part itself has to ask for it or the call
  // would not return.
  main_loop_services.options_main = [] { shell.quit_requested = 1; };
  main_loop();
  EXPECT_FALSE(fs::exists(dir / "saves" / "LastGame.sav"));
  EXPECT_TRUE(fs::exists(dir / "saves" / "OTHER.SAV"));
  main_loop();  // no save left: nothing to delete, no error
  config = saved;
  fs::remove_all(dir);
}
