// The scope's shading while the air strike holds a target: the scope's
// window of the view is tinted red outside a clear circle that closes in on
// the target, and a stronger red ring trails the circle's edge.
//
// Two timers drive it (`sniper_view.timer`, both 1.0 when the view starts).
// The first falls by the frame time while the air strike is the shown
// weapon and its aim finds a target, else it rises by the frame time; the
// second follows the first at half that speed. Once the first is back at
// 1.0 both rest there and nothing is shaded. The clear circle's radius is
// t1^2 x 384 pixels; the ring lies between t2^2 x 376 and t2^2 x 392.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "level/hero/bullet.h"
#include "level/hero/hero.h"
#include "level/hero/sniper.h"
#include "render/blend_table.h"
#include "render/screen_buffer.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/program.h"
#include "shell/run/stereo_view.h"

namespace {

constexpr int WINDOW_X = 108, WINDOW_Y = 80, WINDOW_W = 384, WINDOW_H = 280;
constexpr int CENTRE_X = WINDOW_W / 2, CENTRE_Y = WINDOW_H / 2;
constexpr f32 CLEAR_RADIUS = 384.0f;
constexpr f32 RING_INNER = 376.0f, RING_OUTER = 392.0f;
constexpr f32 CLOSED = 0.25f;      // the first timer's floor: a clear spot round the cross-hair stays
constexpr f32 TRAIL_RATE = 0.5f;   // the second timer's speed against the first's
constexpr int SHADE_TABLE = 4;     // the effect tables toward red: weight 64 ...
constexpr int RING_TABLE = 7;      // ... and weight 196

// For each row of the window, the half-width of a circle about its centre
// on that row; -1 where the circle does not reach the row.
using CircleSpans = std::array<i32, WINDOW_H>;

void scope_circle_point(CircleSpans& spans, int x, int y) {
  for (int row : {CENTRE_Y + y, CENTRE_Y - y})
    if (row >= 0 && row < WINDOW_H) spans[size_t(row)] = std::max(spans[size_t(row)], x);
}

// The circle of radius r rasterised with the midpoint method.
void scope_circle(CircleSpans& spans, int r) {
  spans.fill(-1);
  int x = r, y = 0, d = 1 - r;
  while (y <= x) {
    scope_circle_point(spans, x, y);
    scope_circle_point(spans, y, x);
    ++y;
    if (d < 0) {
      d += 2 * y + 1;
    } else {
      --x;
      d += 2 * (y - x) + 1;
    }
  }
}

int radius(f32 t, f32 scale) { return to_int_lround(t * t * scale); }

void timers_step() {
  f32* t = sniper_view.timer;
  const f32 ft = main_clock.frame_time;
  const bool closing = hero_play.weapon_kind == WEAPON_STRIKE && hero_damp.strike_aim_found;
  t[0] = closing ? std::max(t[0] - ft, CLOSED) : t[0] + ft;
  if (t[0] >= 1.0f) {
    t[0] = t[1] = 1.0f;
    return;
  }
  const f32 step = ft * TRAIL_RATE;
  t[1] = t[1] > t[0] ? std::max(t[1] - step, t[0]) : std::min(t[1] + step, t[0]);
}

}  // namespace

void scope_shade() {
  if (!stereo_second_eye()) timers_step();
  const f32* t = sniper_view.timer;
  const u8* shade = blend_table(SHADE_TABLE);
  const u8* ring_shade = blend_table(RING_TABLE);
  // The 16-bit view of d3dgame holds no colour indices to remap.
  if (t[0] >= 1.0f || !DrawFrameFlag || is_d3dgame() || !ScreenBuffer || !shade || !ring_shade) return;
  static CircleSpans clear, outer, inner;
  scope_circle(clear, radius(t[0], CLEAR_RADIUS));
  const bool ring = t[1] != 1.0f;
  if (ring) {
    scope_circle(outer, radius(t[1], RING_OUTER));
    scope_circle(inner, radius(t[1], RING_INNER));
  }
  for (int row = 0; row < WINDOW_H; ++row) {
    u8* p = ScreenBuffer + size_t(WINDOW_Y + row) * SCREEN_PITCH + WINDOW_X;
    const i32 clear_w = clear[size_t(row)];
    for (int x = 0; x < WINDOW_W; ++x) {
      const i32 dx = std::abs(x - CENTRE_X);
      if (dx <= clear_w) continue;
      const bool in_ring = ring && dx <= outer[size_t(row)] && dx > inner[size_t(row)];
      p[x] = (in_ring ? ring_shade : shade)[p[x]];
    }
  }
}
