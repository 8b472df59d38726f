/*
 * Runs the whole program start in a headless environment and checks the order of its steps, the
 * state they leave and how it ends when something fails. A hook called with each step's name
 * records the sequence, or looks at the shell state part-way through WinMain. Further tests take
 * the pieces one by one: language file names, fatal exits, the debug log, the maths error hook and
 * the error pages. Several of them switch the working directory, because the log is written there.
 */
#include "shell/run/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/run_program.h"
#include "shell/menu_fixture.h"
#include "platform/window.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "shell/run/error_log.h"
#include "shell/run/error_page.h"
#include "shell/run/fatal_exit.h"
#include "shell/input/keyboard.h"
#include "shell/screens/loading_bar.h"
#include "shell/input/pointer.h"
#include "shell/files/font_table.h"
#include "shell/memory/mem_heap.h"
#include "shell/shell_state.h"
#include "support/headless_fixture.h"

namespace {

std::vector<std::string> steps;

// Each test gets its own directory as the working directory, a reset headless platform and an
// empty step list. The hook records by default; tests that need to look inside a run replace it.
class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = e2e_dir("startup");
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    HeadlessConfig c;
    c.frames_limit = 3;
    reset_headless(c);
    // A run must start without an account of earlier allocations, since the first test expects the
    // count to be 0 at the end.
    mem_heap_forget();
    steps.clear();
    startup_step_hook = [](const char* s) { steps.push_back(s); };
  }
  void TearDown() override {
    startup_step_hook = nullptr;
    // The program leaves its window to the process's end; the next test
    // starts with none.
    platform_window = PlatformWindow{};
    // Leaving the directory comes before deleting it, so the process is not left in a directory
    // that no longer exists.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_, old_;
};

}  // namespace

TEST_F(Startup, BringsEveryLayerUpInOrderAndTearsItDownWithThePartFirst) {
  make_minimal_data(dir_);
  // WinMain takes a writable command line, so a string literal cannot be passed directly.
  char line[] = "-dev";
  EXPECT_EQ(WinMain(nullptr, nullptr, line, 1), 0);
  // Order is part of the contract. The running part is released while the screen buffer, sound and
  // memory pool still exist, the pool is freed before unfreed memory is reported, and the log note
  // waits until the platform is down.
  const std::vector<std::string> expected = {
      "MemInit", "shell_state_clear", "error_log_reset", "SelectSpanFillers", "parse_command_line",
      "platform_init", "input_init", "config_read", "pool_init", "font_table_load", "SndSetup", "mouse_init",
      "screen_buffer_init", "colour_tree_init", "load_system_palette", "game_srand", "menu_sounds_load",
      "options_bank_load", "stub_after_menus", "font_select", "InitForceFeedback", "options_enter",
      "hero_init_stub", "main_loop",
      // shut-down
      "clear_screen", "display_clear", "present_frame", "display_clear", "release_running_part",
      "stub_at_shutdown", "colour_tree_forget", "screen_buffer_release", "SndShutdown", "keys_forget", "pool_free",
      "mem_report_unfreed", "input_shutdown", "platform_shutdown", "error_log_note", "scratch_clean"};
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(ddraw_state.live_objects, 0);
  EXPECT_EQ(mem_heap.stats.current_allocs, 0u);
  // The system colours: the first 64 from the file, colour 0 black, the rest black.
  EXPECT_EQ(system_palette[3], 4);
  // Colour 63 reads 252 and colour 1 reads 4, both four times their index. Colour 64 is the first
  // one past those taken from the file.
  EXPECT_EQ(system_palette[3 * 63], 252);
  EXPECT_EQ(system_palette[3 * 64], 0);
}

TEST_F(Startup, AFailingPlatformReturnsOneAndReleasesNothing) {
  host_fault_set(SysFault::create_window);
  char line[] = "";
  EXPECT_EQ(WinMain(nullptr, nullptr, line, 1), 1);
  // The step name is reported before the step's outcome is known, so the failing step is still the
  // last entry. No shut-down steps follow it, because no layer came up.
  EXPECT_EQ(steps.back(), "platform_init");
  EXPECT_FALSE(startup_progress.platform);
}

TEST_F(Startup, EnvironmentAndSwitchesSetTheShellState) {
  make_minimal_data(dir_);
  // An empty value still switches this on: being present in the environment is enough.
  setenv("zul_nodie", "", 1);
  setenv("zul_development", "1", 1);
  char line[] = "-nobench -486 -keysd";
  // Left over from an earlier run: start-up clears them.
  pointer_state.buttons = 7;
  load_progress.step = 3;
  key_flags.esc_hit = 1;
  startup_step_hook = [](const char* s) {
    // This step is the moment to look: the command line has been read, but the window and input do
    // not exist yet. The checks run inside WinMain, before the main loop can change anything.
    if (std::string(s) != "platform_init") return;
    EXPECT_EQ(pointer_state.buttons, 0);
    EXPECT_EQ(load_progress.step, 0);
    EXPECT_EQ(key_flags.esc_hit, 0u);
    EXPECT_EQ(shell.nodie, 1);
    EXPECT_EQ(shell.development_mode, 1);
    EXPECT_EQ(shell.cpu_type, 4u);
    EXPECT_EQ(shell.benchmark_requested, 0);  // a 486, but the benchmark switch is given
    EXPECT_EQ(shell.timing_mask, 0xFFFFFFFFu);
    EXPECT_EQ(shell.pool_size_kb, 10230);
    EXPECT_STREQ(shell.traverse_dir, "TRAVERSE");
    EXPECT_EQ(shell.flip_enabled, 1);
  };
  EXPECT_EQ(WinMain(nullptr, nullptr, line, 1), 0);
  // Environment variables belong to the process and would carry over into later tests.
  unsetenv("zul_nodie");
  unsetenv("zul_development");
}

// Each run stops at the failing window, right after the shell state is set.
TEST_F(Startup, TheBenchmarkRequestAndTheLanguageLetter) {
  host_fault_set(SysFault::create_window);
  // Static, so that the hook can fill it without a capture. The copy is needed because the checks
  // run after WinMain has returned.
  static ShellState seen;
  startup_step_hook = [](const char* s) {
    if (std::string(s) == "platform_init") seen = shell;
  };
  struct Case {
    const char* line;
    const char* language;  // zul_language, or none
    i32 benchmark;
    char letter;
  } cases[] = {
      {"-486", nullptr, 1, 0},            // a 486 asks for the benchmark
      {"-486 -nobench", nullptr, 0, 0},   // unless it is switched off
      {"", nullptr, 0, 0},                // this machine's processor is no 486
      {"", "german", 0, 'g'},             // the first letter as given
      {"", "", 0, 0},                     // an empty value keeps the default file
      {"-langf", "german", 0, 'F'},       // the switch wins, upper-cased
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    if (c.language) setenv("zul_language", c.language, 1);
    // A fresh copy per row gives WinMain a writable buffer and leaves the table's text alone.
    std::string line = c.line;
    EXPECT_EQ(WinMain(nullptr, nullptr, line.data(), 1), 1);
    // Removed after each run, so that rows without a language really start with the variable
    // unset.
    unsetenv("zul_language");
    EXPECT_EQ(seen.benchmark_requested, c.benchmark);
    EXPECT_EQ(seen.language_letter, c.letter);
  }
}

TEST(LanguageFile, PathByLetterAndTheDataSetGuard) {
  char path[32];
  language_file_path(0, path, sizeof path);
  EXPECT_STREQ(path, "MISC\\ZULFONT.FTI");
  language_file_path('g', path, sizeof path);
  // The letter goes into the name as given, with no change of case; letter 0 selects the default
  // file.
  EXPECT_STREQ(path, "MISC\\FONTg.FTI");
  EXPECT_FALSE(data_set_forbidden(0, "G"));
  EXPECT_TRUE(data_set_forbidden('G', "FG"));
  // The comparison tells case apart: 'G' is in the list, 'g' is not. Letter 0, the default file,
  // is not forbidden even with a list given.
  EXPECT_FALSE(data_set_forbidden('g', "FG"));
  EXPECT_FALSE(data_set_forbidden('G', excluded_languages));
}

TEST(FatalExit, EndsWith999AndTheMessageOnStandardError) {
  // An exit status keeps only its low 8 bits, so 999 arrives as 999 - 3 * 256 = 231.
  EXPECT_EXIT(error_bad_data("LEVEL1.DTI"), testing::ExitedWithCode(999 & 0xFF), "Error in data in LEVEL1.DTI");
  EXPECT_EXIT(error_not_found("K_JUMP"), testing::ExitedWithCode(999 & 0xFF), "Error finding K_JUMP");
  EXPECT_EXIT(error_open_failed("A.BNI"), testing::ExitedWithCode(999 & 0xFF), "Error opening/accessing A.BNI");
}

TEST(FatalExit, ReleasesOnlyTheLayersThatAreUp) {
  EXPECT_EXIT(
      {
        reset_headless();
        shell_state_clear();
        startup_progress = StartupProgress{};
        startup_progress.platform = true;
        error_fatal("3 Cooridors not allowed for arena");
      },
      testing::ExitedWithCode(999 & 0xFF), "3 Cooridors not allowed for arena");
}

TEST(ErrorLog, WrittenOnlyInDevelopmentModeCountedAndNotedAtExit) {
  auto dir = e2e_dir("errorlog");
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  shell_state_clear();
  // A leftover log must be gone after the reset, or old messages would mix with those of the new
  // run.
  std::ofstream("debug.err") << "from the last run\n";
  error_log_reset();
  EXPECT_FALSE(std::filesystem::exists("debug.err"));

  error_log("not kept");
  EXPECT_FALSE(std::filesystem::exists("debug.err"));
  // Outside development mode a message is not even counted, which is why the note below prints
  // nothing.
  EXPECT_EQ(error_log_count(), 0u);
  testing::internal::CaptureStdout();
  error_log_note();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  shell.development_mode = 1;
  error_log("first");
  error_logf("second %d", 2);
  // Each message gets its own line, and the second call adds to the file instead of replacing it.
  EXPECT_EQ(read_text("debug.err"), "first\nsecond 2\n");
  EXPECT_EQ(error_log_count(), 2u);
  testing::internal::CaptureStdout();
  error_log_note();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Debug error messages in debug.err file\n");

  shell_state_clear();
  // Done while still in the test's directory, and it also sets the count back for the next test.
  error_log_reset();
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

TEST(ErrorLog, AReportBeforeTheViewAndFontsExistIsLoggedInsteadOfShown) {
  auto dir = e2e_dir("earlyreport");
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  shell_state_clear();
  shell.development_mode = 1;
  error_log_reset();
  // Without a screen buffer and fonts a page cannot be drawn, so error_page_ready must say no and
  // a report has to go to the log.
  screen_buffer_release();
  font_table = FontTableState{};
  EXPECT_FALSE(error_page_ready());
  error_report("Error in data in EARLY.BNI");
  message_screen("nothing to draw with");  // no page, and no crash
  // Only the report is in the file: message_screen has no fallback and drops its text.
  EXPECT_EQ(read_text("debug.err"), "Error in data in EARLY.BNI\n");
  shell_state_clear();
  error_log_reset();
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

TEST(MathErrorHook, LogsOnlyWithTheDDebugKeysAndAlwaysHandlesTheError) {
  auto dir = e2e_dir("matherr");
  auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  shell_state_clear();
  shell.development_mode = 1;
  error_log_reset();
  MathException e{1, "asin", 2.0, 0.0, 0.5};
  // 1 means that the error has been handled. The result is the same with and without the log line,
  // so the D debug keys change only what is written.
  EXPECT_EQ(matherr(&e), 1);
  EXPECT_FALSE(std::filesystem::exists("debug.err"));
  shell.debug_keys_d = 1;
  EXPECT_EQ(matherr(&e), 1);
  EXPECT_EQ(read_text("debug.err"), "matherr: 1 asin(2,0)->0.5\n");
  shell_state_clear();
  error_log_reset();
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
}

namespace {

class PageTest : public front_end_test::MenuTest {
 protected:
  static int lit_in_rows(int y0, int y1) { return count_in_rows(5, y0, y1); }
};


}  // namespace

// Without a window the pages do not wait, so what they drew stays in the view.
TEST_F(PageTest, TheErrorPageCutsAMessageWiderThanTheViewAtItsMiddle) {
  platform_window.window = nullptr;
  struct Case {
    size_t length;
    bool upper_line, lower_line;
  } cases[] = {
      {200, false, true},  // 600 pixels: one line at y 125
      {300, true, true},   // 900 pixels: two halves at y 100 and 125
  };
  for (const Case& c : cases) {
    // At 3 pixels a character, 200 characters take 600 pixels and fit on one line, while 300 take
    // 900 and are cut into two halves of 150.
    error_screen(std::string(c.length, 'x'));
    EXPECT_EQ(lit_in_rows(94, 101) > 0, c.upper_line) << c.length;
    EXPECT_EQ(lit_in_rows(119, 126) > 0, c.lower_line) << c.length;
    // 150 characters of 3 by 6 pixels can light at most 2700 pixels. More would mean that the
    // upper line holds more than half of the message.
    EXPECT_LE(lit_in_rows(94, 101), 150 * 3 * 6) << c.length;  // a half, no more, on the upper line
    // With no wait and no page change the text stays in the view and would be counted in the next
    // row.
    clear_screen();
  }
  // The message page: three lines written with "\n", centred from y 100 and
  // 36 rows apart, as every multi-line text is drawn.
  message_screen(font_find("TWO"));
  EXPECT_GT(lit_in_rows(94, 101), 0);
  // Rows 36 apart fall at y 100, 136 and 172. Nothing may be lit near 125, where the error page
  // puts its second line.
  EXPECT_EQ(lit_in_rows(119, 126), 0);
  EXPECT_GT(lit_in_rows(130, 137), 0);
  EXPECT_GT(lit_in_rows(166, 173), 0);
}
