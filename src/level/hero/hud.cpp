// The level HUD: the status panel with the hero's health and the level
// timer's sweep, and in the sniper view the range bar, the weapon panel and
// the selected weapon's rounds.
#include "level/hero/hud.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "level/hero/sniper.h"
#include "level/traverse/traverse.h"
#include "render/screen_buffer.h"
#include "render/view_target.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/memory/mem_pool.h"
#include "shell/shell_state.h"
#include "shell/run/stereo_view.h"

HudState hud{};

// A name's place is its index in the HUD enum. The six labels and the six marks must stay in
// unbroken runs, because draw_sniper_panel adds the slot number to the first of each.
const char* const hud_names[HUD_IMAGES] = {
    "",        "",        "SC_STAT", "SC_BSTAT", "",        "SNIP_RNG", "SNIP_WEP", "SNIP_TXT", "SNIP_L1", "SNIP_L2", "SNIP_L3",
    "SNIP_L4", "SNIP_L5", "SNIP_L6", "SNIP_W1",  "SNIP_W2", "SNIP_W3",  "SNIP_W4",  "SNIP_W5",  "SNIP_W6", ""};

namespace {

constexpr f32 TWO_PI = 2.0f * std::numbers::pi_v<f32>;
constexpr f32 PI = std::numbers::pi_v<f32>;
constexpr f32 SWEEP_STEP = 0.0174533f;  // one degree
constexpr i32 DIGIT_W = 8;
constexpr i32 PANEL_RIGHT = 16, PANEL_BOTTOM = 10;
constexpr i32 BLINK_HEALTH = 20;
constexpr i32 RANGE_X = 552, RANGE_Y = 176, RANGE_STEP = 3;
constexpr i32 WEAPON_PANEL_X = 112, WEAPON_PANEL_Y = 304;
constexpr i32 WEAPON_COUNT_X = 64;
constexpr i32 LABEL_POS[6][2] = {{0, 256}, {0, 280}, {0, 300}, {4, 320}, {16, 336}, {32, 344}};
constexpr i32 MARK_POS[6][2] = {{12, 268}, {12, 288}, {12, 308}, {20, 320}, {24, 328}, {36, 336}};

const BankImage& image(int i) { return hud.images[size_t(i)]; }

// The panel as shown: the sweep's copy when there is one.
const u8* panel_pixels() { return hud.panel ? hud.panel : image(HUD_STAT).pixels; }

// Brings an angle into 0 up to but not including a full turn, so -PI/2 becomes 3*PI/2 and exactly
// TWO_PI becomes 0.
f32 into_turn(f32 a) {
  while (a < 0.0f) a += TWO_PI;
  while (a >= TWO_PI) a -= TWO_PI;
  return a;
}

// Copies the pixels of SC_BSTAT whose angle about the centre lies in
// from..to into the shown panel.
void timer_wedge(f32 from, f32 to) {
  const BankImage& stat = image(HUD_STAT);
  const BankImage& back = image(HUD_BSTAT);
  // Both pictures are indexed by the same x and y, so a difference in size would read or write the
  // wrong pixels.
  if (!hud.panel || !back.pixels || back.width != stat.width || back.height != stat.height) return;
  const f32 cx = f32(stat.width) * 0.5f, cy = f32(stat.height) * 0.5f;
  for (i32 y = 0; y < stat.height; ++y)
    for (i32 x = 0; x < stat.width; ++x) {
      // The x offset goes first and the y offset is flipped, which puts 0 straight up and PI/2 to
      // the right. The half pixel measures from pixel centres.
      const f32 a = into_turn(std::atan2(f32(x) + 0.5f - cx, cy - (f32(y) + 0.5f)));
      if (a >= from && a < to) hud.panel[y * stat.width + x] = back.pixels[y * back.width + x];
    }
}

// The wanted height of the range bar: the further the scope is zoomed in
// from its widest (1.0), the fuller the bar.
i32 range_wanted(i32 bar_height) {
  const f32 zoom = camera_block.zoom;
  // Squaring makes the bar fill slowly at first: zoom 0.5 gives 0.25 * 1.0519 = 0.263, or 26 rows
  // of 100. The clamp keeps the height within the picture.
  const f32 fill = std::clamp((1.0f - zoom) * (1.0f - zoom) * 1.0519f, 0.0f, 1.0f);
  return to_int_trunc(fill * f32(bar_height));
}

void draw_image(int i, i32 x, i32 y) {
  const BankImage& im = image(i);
  hud_draw_sprite(im.pixels, im.width, im.width, im.height, x, y, 0);
}

void draw_sniper_panel() {
  const BankImage& bar = image(HUD_RANGE);
  const i32 wanted = range_wanted(bar.height);
  // The bar moves three rows per clock step towards the wanted height; min and max stop it there,
  // so 10 goes to 13 and then to 14 when 14 is wanted.
  const i32 step = RANGE_STEP * main_clock.steps;
  if (hud.range_shown < wanted) hud.range_shown = std::min(hud.range_shown + step, wanted);
  else hud.range_shown = std::max(hud.range_shown - step, wanted);
  if (hud.range_shown > 0 && bar.pixels) {
    // The bar grows from its foot: the same number of top rows is skipped in the picture and on
    // the screen. With 30 of 100 rows shown, drawing starts 70 rows down in both.
    const i32 skip = bar.height - hud.range_shown;
    hud_draw_sprite(bar.pixels + skip * bar.width, bar.width, bar.width, hud.range_shown, RANGE_X, RANGE_Y + skip, 0);
  }
  draw_image(HUD_WEAPONS, WEAPON_PANEL_X, WEAPON_PANEL_Y);
  const i32 selected = hero_play.weapon_kind;
  for (i32 i = 0; i < 6; ++i) {
    // Slot 0 has no ammunition counter and is drawn regardless; slot i reads ammo[i - 1], and an
    // empty slot shows no label.
    if (i != 0 && hero_play.ammo[i - 1] == 0) continue;
    draw_image(HUD_LABEL_1 + i, LABEL_POS[i][0], LABEL_POS[i][1]);
    if (i == selected && i != 0) hud_draw_number(hero_play.ammo[i - 1], WEAPON_COUNT_X, LABEL_POS[i][1]);
  }
  // The selection indexes both the pictures and MARK_POS, so it is checked against the six slots
  // first.
  if (selected >= 0 && selected < 6) draw_image(HUD_MARK_1 + selected, MARK_POS[selected][0], MARK_POS[selected][1]);
}

}  // namespace

void hud_load() {
  hud = HudState{};
  for (int i = 0; i < HUD_IMAGES; ++i)
    if (hud_names[i][0]) hud.images[size_t(i)] = bank_get_image(hud_names[i]);
  const BankImage& stat = image(HUD_STAT);
  if (stat.pixels && stat.pixel_count > 0) {
    // The sweep overwrites pixels, so it works on a copy and the bank's picture stays whole.
    // Without a picture the pointer stays null and timer_wedge does nothing.
    hud.panel = static_cast<u8*>(pool_level_alloc(size_t(stat.pixel_count)));
    std::memcpy(hud.panel, stat.pixels, size_t(stat.pixel_count));
  }
}

// Nothing is released here; the panel copy belongs to the level pool.
void hud_free() {}

void hud_draw_sprite(const u8* pixels, i32 row_length, i32 width, i32 height, i32 x, i32 y, i32 transparent) {
  if (!pixels) return;
  // The view: the ScreenBuffer, or d3dgame's 16-bit back surface.
  const ViewTarget view;
  if (!view) return;
  // Clipping is done pixel by pixel, so x and y may be negative. row_length is separate from width
  // so that one digit can be cut from the wider strip.
  for (i32 r = 0; r < height; ++r) {
    const i32 sy = y + r;
    if (sy < 0 || sy >= SCREEN_H) continue;
    const u8* src = pixels + r * row_length;
    for (i32 c = 0; c < width; ++c) {
      const i32 sx = x + c;
      if (sx < 0 || sx >= SCREEN_W || src[c] == transparent) continue;
      view.put(sx, sy, src[c]);
    }
  }
}

void hud_draw_number(i32 value, i32 x, i32 y) {
  const BankImage& strip = image(HUD_DIGITS);
  if (!strip.pixels || strip.width < 10 * DIGIT_W) return;
  value = std::clamp(value, 0, 999);
  const i32 digits = value >= 100 ? 3 : value >= 10 ? 2 : 1;
  // Three digits centred on x = 64 start at 64 - 12 = 52.
  i32 left = x - digits * DIGIT_W / 2;
  for (i32 place = digits - 1; place >= 0; --place) {
    // For 257 the places give 257 / 100 = 2, then 25 % 10 = 5, then 7.
    const i32 d = value / (place == 2 ? 100 : place == 1 ? 10 : 1) % 10;
    hud_draw_sprite(strip.pixels + d * DIGIT_W, strip.width, DIGIT_W, strip.height, left, y, 0);
    left += DIGIT_W;
  }
}

void hud_timer_sweep(f32 from, f32 to) {
  from = into_turn(from);
  to = into_turn(to);
  // After wrapping, an empty range or one that passes straight up draws nothing.
  if (!(from < to)) return;
  if (from < PI && PI <= to) {
    timer_wedge(from, PI);
    timer_wedge(PI, to);
  } else {
    timer_wedge(from, to);
  }
}

void hud_draw() {
  f32* timers = shell.level_timers;
  // A level without a timer length shows no sweep.
  if (timers[1] != 0.0f) {
    // timers[1] is the full length, timers[0] the present value and timers[2] the value last
    // drawn. With 100, 40 and 50 the wedge runs from 180 to 216 degrees. timers[2] moves on only
    // after a draw, so changes under a degree add up instead of being lost.
    const f32 a = (1.0f - timers[0] / timers[1]) * TWO_PI;
    const f32 b = (1.0f - timers[2] / timers[1]) * TWO_PI;
    if (b + SWEEP_STEP < a) {
      hud_timer_sweep(b, a);
      timers[2] = timers[0];
    }
  }
  const BankImage& stat = image(HUD_STAT);
  const i32 px = SCREEN_W - (stat.width + PANEL_RIGHT), py = SCREEN_H - (stat.height + PANEL_BOTTOM);
  hud_draw_sprite(panel_pixels(), stat.width, stat.width, stat.height, px, py, 0);
  // The second eye of the stereo view shows the same blink.
  if (!stereo_second_eye()) hud.blink = (hud.blink + main_clock.steps) & 31;
  const bool shown = hud.health_timer <= 0.0f || (hud.display_flags & 1);
  if (shown && (hero_play.health > BLINK_HEALTH || hud.blink < 16))
    hud_draw_number(hero_play.health, px + stat.width / 2, py + (stat.height - image(HUD_DIGITS).height) / 2);
  if (shell.GameMode == MODE_TRAVERSE && SniperView && hero_damp.sniper_state > 1) draw_sniper_panel();
}
