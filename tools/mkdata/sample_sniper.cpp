// The sniper scope's pictures of the level sprite bank, drawn in the system
// colours (the level palette changes only colours 64 and up): the
// full-screen frame round the view, the scope overlay with its round window
// over the 384 x 280 sniper view and the shots' three inset windows open
// above it, and the cross-hair.
#include <algorithm>
#include <cmath>

#include "level/hero/bullet_inset.h"

#include "mkdata/picture_art.h"
#include "mkdata/sample_data.h"
#include "mkdata/shape_writer.h"

namespace mkdata {

namespace {

constexpr int FRAME_W = 640, FRAME_H = 480;
constexpr int VIEW_W = 600, VIEW_H = 360, VIEW_X = 20, VIEW_Y = 60;
// The sniper view's window and the scope's round opening in it.
constexpr double SCOPE_X = 300.0, SCOPE_Y = 220.0, SCOPE_R = 138.0, RIM = 8.0;
constexpr int CROSS_SIZE = 41, CROSS_GAP = 4;

// Brushed grey metal: the grey ramp, lighter towards the top.
int metal(int x, int y, int height) { return ramp(SYS_GREY, 10, 0.15 + 0.5 * (1.0 - double(y) / height), x, y); }

// How far (x, y) lies outside the nearest inset window (0 inside one).
int inset_distance(int x, int y) {
  int best = 1 << 20;
  for (int i = 0; i < INSET_COUNT; ++i) {
    const int dx = std::max({INSET_X[i] - x, 0, x - (INSET_X[i] + INSET_W - 1)});
    const int dy = std::max({INSET_Y[i] - y, 0, y - (INSET_Y[i] + INSET_H - 1)});
    best = std::min(best, std::max(dx, dy));
  }
  return best;
}

}  // namespace

std::vector<u8> sample_sniper_frame() {
  Picture p(FRAME_W, FRAME_H);
  for (int y = 0; y < FRAME_H; ++y)
    for (int x = 0; x < FRAME_W; ++x) p.put(x, y, metal(x, y, FRAME_H));
  // Rivets along the frame, an outline round the view's place.
  for (int x = 12; x < FRAME_W; x += 40)
    for (int y : {24, FRAME_H - 24}) {
      p.put(x, y, SYS_WHITE);
      p.put(x + 1, y + 1, SYS_INK);
    }
  for (int x = VIEW_X - 2; x < VIEW_X + VIEW_W + 2; ++x) p.put(x, VIEW_Y - 2, SYS_INK), p.put(x, VIEW_Y + VIEW_H + 1, SYS_INK);
  for (int y = VIEW_Y - 2; y < VIEW_Y + VIEW_H + 2; ++y) p.put(VIEW_X - 2, y, SYS_INK), p.put(VIEW_X + VIEW_W + 1, y, SYS_INK);
  for (int y = VIEW_Y; y < VIEW_Y + VIEW_H; ++y)
    for (int x = VIEW_X; x < VIEW_X + VIEW_W; ++x) p.put(x, y, SYS_BLACK);
  return p.px;
}

std::vector<u8> sample_scope_picture() {
  Picture p(VIEW_W, VIEW_H);
  for (int y = 0; y < VIEW_H; ++y)
    for (int x = 0; x < VIEW_W; ++x) {
      const double r = std::hypot(x + 0.5 - SCOPE_X, y + 0.5 - SCOPE_Y);
      if (r < SCOPE_R) continue;  // the window: left as drawn
      // The insets' windows, open too, in a thin grey frame.
      const int inset = inset_distance(x, y);
      if (inset == 0) continue;
      if (inset <= 2) {
        p.put(x, y, SYS_GREY + 8);
        continue;
      }
      // A lit rim round the window, the scope's dark body beyond.
      p.put(x, y, r < SCOPE_R + RIM ? ramp(SYS_GREY, 15, 1.0 - (r - SCOPE_R) / RIM, x, y) : SYS_INK);
    }
  return p.px;
}

std::vector<u8> sample_cross() {
  Picture p(CROSS_SIZE, CROSS_SIZE);
  const int c = CROSS_SIZE / 2;
  for (int i = 0; i < CROSS_SIZE; ++i) {
    if (std::abs(i - c) <= CROSS_GAP) continue;
    p.put(i, c, SYS_INK);
    p.put(c, i, SYS_INK);
  }
  p.put(c, c, SYS_YELLOW);  // the aim point
  return p.px;
}

std::vector<NamedItem> sample_sniper_sprites() {
  const int c = CROSS_SIZE / 2;
  return {
      {"SNIPERS1", sample_sniper_frame()},
      {"SNIPERS2", bank_payload_item(write_rle_screen(sample_scope_picture()))},
      {"CROSS", bank_payload_item(write_rle_shape(CROSS_SIZE, CROSS_SIZE, c, c, sample_cross()))},
  };
}

}  // namespace mkdata
