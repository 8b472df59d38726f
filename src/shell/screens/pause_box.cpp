// The blinking PAUSED box drawn over the frozen frame while the game is
// paused.
#include "render/screen_buffer.h"
#include "shell/screens/abort_pause.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/screens/overlay_services.h"

PauseBox pause_box{};

namespace {

constexpr int kShownTicks = 30;
constexpr int kPhaseTicks = 45;
constexpr int kTextRow = 150;

}  // namespace

void pause_overlay() {
  PauseBox& p = pause_box;
  // Null on the first frame of each pause, because pause_overlay_end clears it.
  if (!p.text) {
    p.text = font_find("PAUSED");
    p.width = text_width_big(p.text);
  }
  // Draws and presents just when the phase changes; on the other frames the picture stays as it
  // is.
  if (p.timer < kShownTicks && !p.shown) {
    pause_box_draw();
    draw_text_centred(0, kTextRow, p.text);
    overlay_services.present_frame();
    p.shown = 1;
  } else if (p.timer >= kShownTicks && p.shown) {
    pause_box_draw();
    overlay_services.present_frame();
    p.shown = 0;
  }
  p.timer += main_clock.steps;
  // Keeps the overshoot: 44 plus 2 steps goes on from 1.
  if (p.timer >= kPhaseTicks) p.timer -= kPhaseTicks;
  frame_clock_step();
}

void pause_box_draw() {
  // A text 100 wide gives h = 50: the fill runs from 246 to 354 and the outline from 248 to 352.
  const int h = pause_box.width / 2;
  fill_rect(0, 300 - h - 4, 120, 304 + h, 157);
  draw_box(1, 298 - h, 122, 302 + h, 155);
}

void pause_overlay_end() {
  PauseBox& p = pause_box;
  // The width stays behind, since the empty box drawn next is sized by it.
  p.text = nullptr;
  pause_box_draw();
  overlay_services.present_frame();
  p.shown = 0;
}
