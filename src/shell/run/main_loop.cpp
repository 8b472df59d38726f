/*
 * Runs the program pass by pass: fresh input, any waiting demo, the palette, and then at most one
 * of three things: the pause overlay, the open menu screen or a frame of the running part.
 * shell.MenuState selects the screen and shell.GameMode the part, and the routines called share
 * that state with this code. Part routines return nonzero when they are done, and only then is the
 * part released and its successor loaded. Routines outside the shell are mostly reached through
 * main_loop_services, so a caller can swap them.
 */
#include "shell/run/main_loop.h"

#include <cstdio>
#include <string>

#include "d3d/options_d3d.h"
#include "level/fall/fall3d.h"
#include "level/events/finish.h"
#include "level/hero/hero.h"
#include "level/hero/sniper.h"
#include "level/stream/stream.h"
#include "level/traverse/traverse.h"
#include "platform/display.h"
#include "platform/force_feedback.h"
#include "platform/palette.h"
#include "platform/sound.h"
#include "render/palette_fx.h"
#include "render/scene_walk.h"
#include "shell/screens/abort_pause.h"
#include "shell/menus/control_screens.h"
#include "shell/files/data_paths.h"
#include "shell/saves/demo.h"
#include "shell/files/file_io.h"
#include "shell/run/frame_clock.h"
#include "shell/menus/front_end.h"
#include "shell/input/keyboard.h"
#include "shell/saves/load_save_screens.h"
#include "shell/menus/options_screens.h"
#include "shell/input/pointer.h"
#include "shell/program.h"
#include "shell/run/screenshot.h"
#include "shell/shell_state.h"
#include "shell/screens/stats_screens.h"

namespace {

// The entries are matched to the fields of MainLoopServices by position. Many share the type void
// (*)(), so two swapped entries still compile and go wrong only at run time. In the inner list the
// position is the MenuState value: load_screen is 1, options_menu is 11, and the null slots 0, 12
// and 13 draw nothing.
const MainLoopServices game_services = {
    pump_messages,
    mouse_update,
    demo_next,
    pause_overlay,
    pause_overlay_end,
    SndPauseAll,
    SndResumeAll,
    SndUpdate,
    FfPause,
    screenshot,
    abort_open,
    help_open,
    save_prompt_open,
    load_screen_open,
    brightness_cycle,
    options_menu_open,
    present_fullscreen,
    {nullptr, load_screen, sound_options_screen, joystick_screen, mouse_screen, keymap_screen, perf_test_screen,
     display_options_screen, save_prompt, abort_menu, help_screen, options_menu, nullptr, nullptr, d3d_options_menu},
    options_enter,
    options_main,
    fall3d_load,
    fall3d_frame,
    fall3d_shutdown,
    traverse_load,
    traverse_frame,
    traverse_free,
    stream_load,
    stream_run,
    stream_free,
    stats_enter,
    stats_screen,
    stats_free,
    FinishTick,
    display_clear,
    palette_set_black,
    copy_level_files,
    palette_flush,
};

// A demo list whose recordings all fail to open would keep asking for the
// next one; the feed gives up after this many in one pass.
constexpr int kDemoFeedLimit = 64;

// A reference, not a copy, so that entries replaced in main_loop_services take effect at the next
// call.
MainLoopServices& svc = main_loop_services;

// Callers run this before they load the next part, so a timer which that load sets is not
// overwritten.
void level_timers_reset() {
  for (f32& t : shell.level_timers) t = 1000.0f;
}

// Pause and resume: at most one change a pass.
void pause_keys() {
  bool pause_key = key_flags.pause_hit || key_flags.p_hit;
  if (!shell.pause_enabled) return;
  if (shell.paused) {
    // Slot 6 of the overlay table is perf_test_screen; while that state is set the pause cannot be
    // lifted.
    if ((pause_key || key_flags.esc_hit) && shell.MenuState != 6) {
      // The pass goes on once the pause is lifted. Without this the same Esc press would reach the
      // check in main_loop_pass and open the abort screen too.
      key_flags.esc_hit = 0;
      shell.paused = 0;
      svc.pause_overlay_end();
      svc.SndResumeAll();
      svc.FfPause(0);
    }
  } else if (pause_key && shell.GameMode != MODE_FRONT_END && shell.GameMode != MODE_FINISH &&
             shell.MenuState == 0) {
    shell.paused = 1;
    svc.SndPauseAll();
    svc.FfPause(1);
  }
}

// F1, F2, F3, F10, F11, F12: the first that went down acts.
void function_keys() {
  // Each key that opens a screen first halts force feedback, because the part stands still behind
  // it. F11 opens nothing and leaves it running.
  if (shell.MenuState != 0 || shell.GameMode == MODE_FRONT_END) return;
  if (key_flags.f1_hit) {
    svc.FfPause(1);
    svc.help_open();
  } else if (key_flags.f2_hit) {
    svc.FfPause(1);
    svc.save_prompt_open(0);
  } else if (key_flags.f3_hit) {
    svc.FfPause(1);
    svc.load_screen_open();
  } else if (key_flags.f10_hit) {
    svc.FfPause(1);
    svc.abort_open();
  } else if (key_flags.f11_hit) {
    svc.brightness_cycle();
    if (shell.GameMode == MODE_TRAVERSE && SniperView && hero_damp.sniper_state > 1 && SniperFrameBuffer)
      svc.present_fullscreen(SniperFrameBuffer);
  } else if (key_flags.f12_hit) {
    svc.FfPause(1);
    svc.options_menu_open();
  }
}

// One frame of the running part, and the move to the next part when it is
// done.
void run_part() {
  // Apart from MODE_TRANSITION, no mode is assigned here; the change is left to the enter and load
  // routines called. A break after a zero result keeps the part for another pass.
  switch (shell.GameMode) {
    case MODE_FREE_FALL:
      if (!svc.fall3d_frame()) break;
      svc.fall3d_shutdown();
      if (hero_play.health <= 0) {
        svc.options_enter(1);
      } else {
        level_timers_reset();
        svc.traverse_load(0);
      }
      break;
    case MODE_TRAVERSE:
      if (shell.level_end_pending) {
        // Cleared before the change of part, so that one request ends the level only once. That
        // pass draws no traverse frame.
        shell.level_end_pending = 0;
        svc.traverse_free();
        level_timers_reset();
        svc.stream_load();
      } else {
        svc.traverse_frame();
      }
      break;
    case MODE_STATS:
      if (!svc.stats_screen()) break;
      svc.display_clear();
      svc.stats_free();
      svc.palette_set_black();
      level_timers_reset();
      svc.copy_level_files(shell.level_number);
      // Levels 0 to 4 open with the free fall; level 5 has none and goes straight to the traverse
      // part.
      if (shell.level_number < 5) svc.fall3d_load();
      else svc.traverse_load(0);
      break;
    case MODE_FINISH:
      svc.FinishTick();
      break;
    case MODE_STREAM:
      if (!svc.stream_run()) break;
      svc.display_clear();
      svc.stream_free();
      if (hero_play.health <= 0) {
        svc.options_enter(1);
      } else if (shell.level_number < 4) {
        svc.stats_enter(0);
      } else {
        // After level 3 the statistics follow, but after level 4 the number becomes 5 and the save
        // prompt opens instead. No part runs while MenuState is set, so the transition that loads
        // level 5 waits behind the prompt.
        shell.level_number = 5;
        svc.save_prompt_open(1);
        shell.GameMode = MODE_TRANSITION;
      }
      break;
    case MODE_TRANSITION:
      svc.display_clear();
      svc.palette_set_black();
      svc.copy_level_files(shell.level_number);
      svc.traverse_load(0);
      svc.display_clear();
      break;
    default:
      svc.options_main();
      break;
  }
}

}  // namespace

// A writable copy; game_services stays constant so that the reset can restore every entry.
MainLoopServices main_loop_services = game_services;

void main_loop_services_reset() { main_loop_services = game_services; }

void main_loop_pass() {
  svc.pump_messages();
  svc.mouse_update();
  // demo_pending may still be set after demo_next, so the feed repeats within the pass. After 64
  // tries the pass continues, and the next one tries again.
  for (int fed = 0; shell.demo_pending && fed < kDemoFeedLimit; ++fed) {
    svc.demo_next();
    svc.mouse_update();
  }
  // Colours marked during the last pass go to the display once a pass,
  // whichever screen or part runs now.
  svc.palette_flush();
  // Adds the 1 to 4 steps of the last clock measurement. Both counters stand before the early
  // returns, so they also advance during pauses and menus.
  shell.total_ticks += u32(main_clock.steps);
  shell.frame_count += 1;
  pause_keys();
  // Placed ahead of the pause return so that a paused picture can be captured as well.
  if (shell.GameMode != MODE_FRONT_END && shell.pause_enabled && shell.debug_keys_l && key_flags.f_hit) svc.screenshot();
  if (shell.paused) {
    svc.pause_overlay();
    return;
  }
  if (key_flags.esc_hit && shell.MenuState == 0 && shell.GameMode != MODE_STATS && !shell.intro_running) {
    svc.FfPause(1);
    svc.abort_open();
  }
  if (shell.debug_keys_d && key_flags.f8_hit) shell.timing_display = !shell.timing_display;
  function_keys();
  // Tested after the key handlers, so a screen they open is already drawn in this pass. The return
  // holds the part still even when the state has no screen.
  if (shell.MenuState != 0) {
    // d3dgame's table runs to 14; states without a screen do nothing.
    const int last = is_d3dgame() ? 14 : 11;
    if (shell.MenuState <= last && svc.overlay[shell.MenuState]) {
      svc.overlay[shell.MenuState]();
      svc.SndUpdate(nullptr);
    }
    return;
  }
  run_part();
}

void main_loop() {
  // The floating-point control word stays as the platform sets it: the
  // conversions that rely on truncation are written out where they happen.
  shell.quit_requested = 0;
  ObjectSortFlag = 1;
  PartSplitFlag = 1;
  while (!shell.quit_requested) main_loop_pass();
  // Reached only when the loop ends normally. fatal_exit leaves the process without coming back
  // here, so the automatic save survives a fatal error.
  std::remove(host_path(save_dir_path("LASTGAME.SAV")).c_str());
}
