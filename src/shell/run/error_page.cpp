#include "shell/run/error_page.h"

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/palette.h"
#include "platform/window.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/menus/menu.h"
#include "shell/input/pointer.h"
#include "shell/shell_state.h"
#include "shell/run/startup.h"

namespace {

constexpr int kViewWidth = 600;
constexpr int kLineStep = 25;  // from one message line to the next
constexpr int kLastLineY = 340;

bool page_busy = false;

// The message in lines of at most 600 pixels in the small font. A message
// that is too wide is first cut at the middle; a half that is still too wide
// is broken further, at a blank where there is one.
std::vector<std::string> message_lines(const std::string& text) {
  auto fits = [](const std::string& s) { return text_width_small(s.c_str()) <= kViewWidth; };
  if (fits(text)) return {text};
  std::vector<std::string> lines;
  std::vector<std::string> pending{text.substr(0, text.size() / 2), text.substr(text.size() / 2)};
  for (size_t i = 0; i < pending.size(); ++i) {
    std::string rest = pending[i];
    while (!rest.empty() && !fits(rest)) {
      // The longest head that fits, ended at a blank when one is inside it.
      size_t n = 1;
      while (n < rest.size() && fits(rest.substr(0, n + 1))) ++n;
      size_t blank = rest.rfind(' ', n);
      if (blank != std::string::npos && blank > 0) n = blank + 1;
      lines.push_back(rest.substr(0, n));
      rest.erase(0, n);
    }
    if (!rest.empty()) lines.push_back(rest);
  }
  return lines;
}

// The common frame of both pages: false when no page can be shown.
bool page_begin() {
  if (!ScreenBuffer) return false;
  clear_screen();
  if (!font_table_loaded() || page_busy) return false;
  page_busy = true;
  // An error raised before start-up has taken the system colours would be
  // drawn black on black: take them from the language file now.
  bool blank = true;
  for (int i = 3; i < 192 && blank; ++i) blank = system_palette[i] == 0;
  if (blank) system_palette_fill();
  palette_set(0, 256, system_palette);
  return true;
}

// Shows the page `draw` draws and waits for the mouse button, Enter or Esc,
// or for the window to be closed. Without a window no input can come, so
// there is no wait. While it waits the page is drawn and shown again frame
// after frame at the menus' pace, so that every host shows it for as long
// as it is up (the headless host counts time in shown frames).
void page_run(void (*draw)(const std::string& text), const std::string& text) {
  if (!page_begin()) return;
  palette_set(0, 256, system_palette);
  for (bool first = true;; first = false) {
    if (!first) clear_screen();
    draw(text);
    present_frame();
    if (!IsWindow(platform_window.window)) break;
    pump_messages();
    mouse_update();
    if (pointer_state.buttons || key_flags.enter_hit || key_flags.esc_hit || shell.quit_requested) break;
    frame_clock_step_menu();
  }
  page_busy = false;
}

void error_draw(const std::string& text) {
  draw_text_centred(0, 31, font_find_or("ERR_M1", ""));
  draw_text_centred(0, 67, font_find_or("ERR_M2", ""));
  std::vector<std::string> lines = message_lines(text);
  // A message on one line sits at y 125; a cut one starts at y 100.
  int y = lines.size() == 1 ? 125 : 100;
  for (const std::string& line : lines) {
    if (y > kLastLineY) break;
    draw_text_small_centred(0, y, line.c_str());
    y += kLineStep;
  }
}

// Centred lines, separated in the text by a written backslash and 'n'.
void message_draw(const std::string& text) { draw_text_lines(100, text.c_str()); }

}  // namespace

bool error_page_ready() { return ScreenBuffer && font_table_loaded() && !page_busy; }

void error_screen(std::string_view text) { page_run(error_draw, std::string(text)); }

void message_screen(std::string_view text) { page_run(message_draw, std::string(text)); }
