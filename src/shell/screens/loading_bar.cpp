// The loading screen: a picture, a title and two progress bars.
#include "shell/screens/loading_bar.h"

#include <algorithm>

#include "render/screen_buffer.h"
#include "shell/files/font_table.h"
#include "shell/screens/overlay_services.h"

// Starts zeroed, so `enabled` is 0 and the step calls store their numbers without drawing until a
// caller turns the screen on.
LoadProgress load_progress{};

namespace {

constexpr int kBarLeft = 10;
constexpr int kBarRight = 590;
constexpr int kBarWidth = kBarRight - kBarLeft;
constexpr int kMainTop = 290, kMainBottom = 310;
constexpr int kCopyTop = 330, kCopyBottom = 350;
constexpr int kPictureCentreX = 300, kPictureCentreY = 125;
constexpr int kTitleRow = 260;
constexpr int kFillColour = 3;
constexpr int kOutlineColour = 4;

// The right edge of a bar filled to `part` of `whole` (truncated); the bar
// never runs past its outline.
int bar_end(f64 part, f64 whole) {
  // An empty or negative total stops here, ahead of the division, and counts as an empty bar.
  if (!(whole > 0.0) || !(part > 0.0)) return kBarLeft;
  // For example 1 of 4 gives 10 + 580 / 4 = 155, and anything above the whole stops at 590.
  return kBarLeft + int(std::min(part, whole) * kBarWidth / whole);
}

void bar_draw(int top, int bottom, f64 part, f64 whole) {
  const int end = bar_end(part, whole);
  // The outline goes on after the fill so that the fill cannot cover it.
  if (end > kBarLeft) fill_rect(kFillColour, kBarLeft, top, end, bottom);
  draw_box(kOutlineColour, kBarLeft, top, kBarRight, bottom);
}

}  // namespace

void load_progress_set(int step, int total) {
  load_progress.step = step;
  load_progress.total = total;
  load_progress.done = 0;
  load_progress_draw();
}

void load_progress_copy(u32 done, u32 total) {
  load_progress.done = done;
  load_progress.copy_total = total;
  load_progress_draw();
}

void load_progress_draw() {
  const LoadProgress& p = load_progress;
  if (!p.enabled) return;
  clear_screen();
  if (p.picture && p.picture_width > 0 && p.picture_height > 0)
    copy_rect_to_screen(kPictureCentreX - p.picture_width / 2, kPictureCentreY - p.picture_height / 2,
                        p.picture_width, p.picture_height, p.picture);
  if (p.title_key) draw_text_centred(0, kTitleRow, font_find(p.title_key));
  // A negative total becomes 0, which also keeps the bounds of the clamp below in order.
  const i32 total = std::max(p.total, 0);
  const i32 step = std::clamp(p.step, 0, total);
  // With a copy total of 0 this is 0 as well, so the division below is never by zero.
  const u32 done = std::min(p.done, p.copy_total);
  f64 fraction = step;
  // Two steps of 4 and half a file make 2.5, which ends the main bar at 10 + 362 = 372.
  if (done > 0) fraction += f64(done) / f64(p.copy_total);
  bar_draw(kMainTop, kMainBottom, fraction, total);
  if (done > 0) bar_draw(kCopyTop, kCopyBottom, done, p.copy_total);
  overlay_services.present_frame();
}
