// The abort confirmation: open, one frame, and the two ways out.
#include <algorithm>

#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "shell/screens/abort_pause.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/memory/mem_heap.h"
#include "shell/menus/menu.h"
#include "shell/screens/overlay_services.h"
#include "shell/input/pointer.h"
#include "shell/shell_state.h"

// Zero at start, and saved_palette doubles as the mark of an open screen: abort_close does nothing
// while it is null.
AbortScreen abort_screen{};

namespace {

constexpr u8 kAbortMenu = 9;
constexpr int kPaletteBytes = 768;
constexpr int kSystemColours = 64;
constexpr int kQuestionRow = 139;
constexpr int kFirstAnswerRow = 175;
constexpr int kRowStep = 36;
constexpr int kPointerTop = 149;
constexpr int kPointerMaxX = 590;
constexpr int kPointerMaxY = 350;

OverlayServices& svc = overlay_services;

void answer_keys() {
  AbortScreen& a = abort_screen;
  // With two answers a flip serves both directions; up and down in the same frame cancel out.
  if (menu_up_pressed()) a.answer ^= 1;
  if (menu_down_pressed()) a.answer ^= 1;
  PointerState& p = pointer_state;
  // A pointer at rest is ignored, otherwise it would overrule the keys in every frame.
  if (p.dx || p.dy || p.buttons) {
    p.pointer_x = std::min(p.pointer_x, kPointerMaxX);
    p.pointer_y = std::min(p.pointer_y, kPointerMaxY);
    // Integer division drops the fraction: y 190 gives 41 / 36 = row 1, while y 350 gives row 5,
    // which is no answer and leaves the choice alone.
    const int row = (p.pointer_y - kPointerTop) / kRowStep;
    if (row >= 0 && row <= 1) a.answer = row;
  }
}

}  // namespace

void abort_open() {
  AbortScreen& a = abort_screen;
  a.answer = 0;
  shell.MenuState = kAbortMenu;
  svc.SndPauseAll();
  // Reads the input again, so the Esc that opened the screen is not seen as
  // its answer.
  svc.mouse_update();
  svc.display_clear();
  // A buffer still held is used again, so a second open does not lose the first block.
  if (!a.saved_palette) a.saved_palette = static_cast<u8*>(MemAlloc(kPaletteBytes, "abortpal"));
  // The palette must be read before the system colours go in, or the copy would hold those instead
  // of the game's lowest 64.
  palette_services.read(a.saved_palette);
  palette_services.set(0, kSystemColours, system_palette);
}

void abort_menu() {
  AbortScreen& a = abort_screen;
  // Runs before the select test, so a move and a select in one frame act on the new answer.
  answer_keys();
  if (menu_select_pressed()) {
    if (a.answer == 0) abort_confirm();
    else abort_cancel();
    return;
  }
  // The direct keys act whatever answer is highlighted. Both ways out return before drawing, since
  // the screen is closed by then.
  if (key_flags.yes_hit) {
    abort_confirm();
    return;
  }
  if (key_flags.n_hit || key_flags.esc_hit) {
    abort_cancel();
    return;
  }
  clear_screen();
  draw_text_centred(0, kQuestionRow, font_find("ABORT1"));
  abort_line_draw(0, "ABORT2");
  abort_line_draw(1, "ABORT3");
  draw_arrow_cursor(pointer_state.pointer_x, pointer_state.pointer_y);
  svc.present_frame();
  frame_clock_step_menu();
}

void abort_line_draw(int i, const char* key) {
  draw_item_centred(abort_screen.answer == i, kFirstAnswerRow + kRowStep * i, font_find(key));
}

void abort_close(int restore) {
  AbortScreen& a = abort_screen;
  if (!a.saved_palette) return;
  if (restore) palette_services.set(0, 256, a.saved_palette);
  MemFree(a.saved_palette);
  a.saved_palette = nullptr;
}

void abort_cancel() {
  shell.MenuState = 0;
  svc.SndResumeAll();
  abort_close(1);
  if (shell.GameMode == MODE_FRONT_END) {
    svc.frontend_leave();
    svc.options_enter(0);
  } else if (shell.GameMode == MODE_TRAVERSE && svc.sniper_view_restore) {
    svc.sniper_view_restore();
  }
}

void abort_confirm() {
  svc.SndStopAll();
  // The copy is dropped unsent because what it belonged to is being left.
  abort_close(0);
  shell.MenuState = 0;
  if (shell.GameMode == MODE_FRONT_END) {
    svc.frontend_leave();
    shell.quit_requested = 1;
    return;
  }
  clear_screen();
  svc.present_frame();
  // Stays null for a mode without a case, and may be null for the finish too; then the title menu
  // opens with no shutdown first.
  void (*shutdown)() = nullptr;
  switch (shell.GameMode) {
    case MODE_FREE_FALL: shutdown = svc.fall3d_shutdown; break;
    case MODE_TRAVERSE: shutdown = svc.traverse_free; break;
    case MODE_STREAM: shutdown = svc.stream_free; break;
    case MODE_STATS: shutdown = svc.stats_free; break;
    case MODE_FINISH: shutdown = svc.FinishAbort; break;
    default: break;
  }
  if (shutdown) shutdown();
  svc.options_enter(0);
  clear_screen();
}
