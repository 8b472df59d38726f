/*
 * Brings the program up, runs the main loop and takes everything down again. WinMain sets
 * defaults, reads the environment and the command line, then starts the platform, input, memory
 * pool, fonts, sound and view in an order where later steps use earlier ones. startup_progress
 * records what is up, and fatal_exit reads it to release only that. Both early refusals and the
 * normal end leave through shut_down, while a failed platform_init returns directly.
 */
#include "shell/run/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "d3d/d3d_device.h"
#include "level/fall/fall3d.h"
#include "level/hero/hero.h"
#include "level/stream/stream.h"
#include "level/traverse/traverse.h"
#include "platform/display.h"
#include "platform/force_feedback.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "render/colour_tree.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "render/span_fill.h"
#include "sys/ddraw.h"
#include "shell/run/command_line.h"
#include "shell/files/config_file.h"
#include "shell/run/cpu_identify.h"
#include "shell/files/data_paths.h"
#include "shell/saves/demo.h"
#include "shell/run/error_log.h"
#include "shell/run/error_page.h"
#include "shell/files/font_table.h"
#include "shell/menus/front_end.h"
#include "shell/input/keyboard.h"
#include "shell/screens/loading_bar.h"
#include "shell/run/main_loop.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/menus/menu.h"
#include "shell/input/pointer.h"
#include "shell/program.h"
#include "shell/random.h"
#include "shell/shell_state.h"
#include "shell/run/state_trace.h"
#include "shell/screens/stats_screens.h"

// Each flag is raised only after its routine has returned, so a fatal error inside the routine
// does not release something half built. fatal_exit consults all of them but pool.
StartupProgress startup_progress{};
void (*startup_step_hook)(const char* step) = nullptr;

const char* const excluded_languages = "";

namespace {

void step(const char* name) {
  if (startup_step_hook) startup_step_hook(name);
}

// The name is announced before the routine runs, so after a failure the last name the hook
// received is the step that was under way.
void run(const char* name, void (*routine)()) {
  step(name);
  routine();
}

// These do nothing, but run still announces their names, so the hook sees them at their place in
// the sequence.
void stub_after_menus() {}
void stub_at_shutdown() {}

// Releases the part that was running.
void release_running_part() {
  switch (shell.GameMode) {
    case MODE_FREE_FALL: fall3d_shutdown(); break;
    case MODE_STREAM: stream_free(); break;
    case MODE_STATS: stats_free(); break;
    case MODE_TRAVERSE: traverse_free(); break;
    case MODE_TRANSITION:
    case MODE_FINISH: break;  // they hold nothing here
    default: frontend_leave(); break;  // the front end (a GIF backdrop lives on the heap)
  }
}

// Undoes start-up. The running part is released before sound and the view
// go, since releasing it stops and unloads its own sounds.
int shut_down() {
  // Black pages on both sides first; d3dgame leaves the display as it is.
  if (!is_d3dgame()) {
    run("clear_screen", clear_screen);
    run("display_clear", display_clear);
    run("present_frame", present_frame);
    run("display_clear", display_clear);
  }
  run("release_running_part", release_running_part);
  run("stub_at_shutdown", stub_at_shutdown);
  run("colour_tree_forget", colour_tree_forget);
  run("screen_buffer_release", screen_buffer_release);
  // Lowered right after the release, here and below, so that a fatal error later in the shutdown
  // does not make fatal_exit release the same thing twice.
  startup_progress.screen = false;
  run("SndShutdown", SndShutdown);
  startup_progress.sound = false;
  run("keys_forget", keys_forget);
  startup_progress.keys = false;
  run("pool_free", pool_free);
  startup_progress.pool = false;
  // Comes after the running part, the view, sound and the pool are released, so that their memory
  // is not reported as left over.
  if (shell.development_mode) {
    run("mem_report_unfreed", mem_report_unfreed);
  }
  run("input_shutdown", input_shutdown);
  startup_progress.input = false;
  run("platform_shutdown", platform_shutdown);
  startup_progress.platform = false;
  run("error_log_note", error_log_note);
  run("scratch_clean", scratch_clean);
  return 0;
}

}  // namespace

int matherr(MathException* e) {
  if (shell.debug_keys_d && e)
    error_logf("matherr: %d %s(%g,%g)->%g", e->type, e->name ? e->name : "", e->arg1, e->arg2, e->retval);
  // A nonzero result tells the maths library that the error is handled, so it prints no message of
  // its own and uses e->retval. This holds whether or not the error was logged.
  return 1;
}

// Letter 'G' gives MISC\FONTG.FTI and 0 gives the default name. The longer of the two takes 17
// bytes with its terminator; a smaller buffer gets a cut name.
void language_file_path(char letter, char* out, size_t size) {
  if (letter == 0) std::snprintf(out, size, "MISC\\ZULFONT.FTI");
  else std::snprintf(out, size, "MISC\\FONT%c.FTI", letter);
}

bool data_set_forbidden(char language_letter, const char* excluded_letters) {
  // Letter 0 has to be sorted out first: strchr finds the terminator when asked for 0, so the
  // default language would count as excluded with any list.
  if (language_letter == 0 || !excluded_letters) return false;
  return std::strchr(excluded_letters, language_letter) != nullptr;
}

void system_palette_fill() {
  std::memset(system_palette, 0, sizeof system_palette);
  // 192 bytes are 64 colours of three bytes, and the entry must hold at least that many. Without
  // the entry the whole table stays black. Colour 0 is forced to black in either case.
  if (const char* colours = font_find("SYS_PAL")) std::memcpy(system_palette, colours, 192);
  system_palette[0] = system_palette[1] = system_palette[2] = 0;
}

void load_system_palette() {
  system_palette_fill();
  // Only the table is filled; the display stays black until a screen sets its palette.
  palette_set_black();
}

int WinMain(HINSTANCE instance, HINSTANCE previous, char* command_line, int show) {
  step("MemInit");
  MemInit(0xFFFFFFFFu);
  ddraw_state.present_listener = trace_frame_presented;
  run("shell_state_clear", shell_state_clear);
  key_flags = KeyFlags{};
  pointer_state = PointerState{};
  load_progress = LoadProgress{};
  mem_pool = MemPool{};
  startup_progress = StartupProgress{};
  // The defaults follow shell_state_clear, which would wipe them, and precede the environment and
  // the command line, which may change them.
  shell.frame_limiter = 1;
  shell.SoundEnabled = 1;
  shell.cpu_type = cpu_identify();
  shell.timing_mask = 0;
  run("error_log_reset", error_log_reset);
  if (!is_d3dgame()) {
    step("SelectSpanFillers");
    // The mask drops bits 8 to 15 and keeps the rest: 0x0306 becomes 6 and selects 1, while
    // 0x10006 keeps its high bit and selects 0.
    SelectSpanFillers((shell.cpu_type & ~0xFF00u) == 6 ? 1 : 0);
  }
  shell.extra_effects = 1;
  shell.nodie = 0;
  shell.pause_enabled = 1;
  shell.pool_size_kb = 10230;
  shell.language_letter = 0;
  shell.MenuState = 0;
  std::strcpy(shell.traverse_dir, "TRAVERSE");
  shell.flip_enabled = 1;
  // For this variable and the next, presence alone counts, so even a value of "0" switches them
  // on. Of zul_language only the first character is used, and an empty value gives letter 0, the
  // default language.
  if (std::getenv("zul_nodie")) shell.nodie = 1;
  if (std::getenv("zul_development")) shell.development_mode = 1;
  if (const char* language = std::getenv("zul_language")) shell.language_letter = language[0];
  // The words are split in place, so they are handled in a copy of the line.
  std::string line = command_line ? command_line : "";
  step("parse_command_line");
  parse_command_line(line.data());
  u32 family = shell.cpu_type & 0xFF;
  // Worked out after the command line has been parsed, so that a skip_benchmark set there counts.
  // A cpu_type of 0x0304 has family 4 and requests the benchmark; 0x0306 has family 6 and does
  // not.
  shell.benchmark_requested = (family >= 1 && family <= 4 && !shell.skip_benchmark) ? 1 : 0;

  step("platform_init");
  if (!platform_init(instance, previous, command_line, show)) return 1;
  startup_progress.platform = true;
  step("input_init");
  // Needs the window that platform_init has just created.
  input_init(instance, platform_window.window);
  startup_progress.input = true;
  run("config_read", config_read);
  run("pool_init", pool_init);
  startup_progress.pool = true;
  char language_file[32];
  language_file_path(shell.language_letter, language_file, sizeof language_file);
  step("font_table_load");
  // The table must be loaded before load_system_palette, which takes its colours from it, and
  // before any message page, which cannot be drawn without fonts.
  font_table_load(language_file);
  step("SndSetup");
  SndSetup(shell.SoundEnabled);
  startup_progress.sound = true;
  run("mouse_init", mouse_init);
  startup_progress.keys = true;
  run("screen_buffer_init", screen_buffer_init);
  startup_progress.screen = true;
  run("colour_tree_init", colour_tree_init);
  run("load_system_palette", load_system_palette);
  step("game_srand");
  // Seeds from the clock for the front end; new_game_reset later puts a fixed seed in its place.
  game_srand(clock_ms());
  run("menu_sounds_load", menu_sounds_load);
  run("options_bank_load", options_bank_load);
  run("stub_after_menus", stub_after_menus);
  run("font_select", font_select);
  // Both refusals wait until the view, fonts and palette are ready, because message_screen returns
  // at once without a view or fonts and the reason would go unseen.
  if (data_set_forbidden(shell.language_letter, excluded_languages)) {
    step("message_screen");
    message_screen(font_find_or("BADEXE", "This program cannot run with the data set installed"));
    return shut_down();
  }
  if (is_d3dgame() && direct3d.emulated) {
    step("message_screen");
    message_screen("No hardware acceleration found");
    return shut_down();
  }
  run("InitForceFeedback", InitForceFeedback);
  step("options_enter");
  options_enter(1);
  // Demo mode, which no screen of the front end offers, plays the demo list
  // when the environment asks for it.
  if (std::getenv("zul_demo")) {
    step("demo_start");
    // Follows options_enter, so the demo request is made on top of a front end that has already
    // been entered.
    demo_start();
  }
  run("hero_init_stub", hero_init_stub);
  run("main_loop", main_loop);
  return shut_down();
}
