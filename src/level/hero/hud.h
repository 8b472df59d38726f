// The level HUD: the status panel over the view, its pictures from the
// level's sprite bank.
#pragma once

#include <array>

#include "shell/files/bank.h"
#include "shell/types.h"

constexpr int HUD_IMAGES = 21;

// Indices of the HUD's pictures.
enum : int {
  HUD_STAT = 2,        // "SC_STAT": the status panel
  HUD_BSTAT = 3,       // "SC_BSTAT": the panel the timer sweep is copied from
  HUD_RANGE = 5,       // "SNIP_RNG": the sniper's range bar
  HUD_WEAPONS = 6,     // "SNIP_WEP": the weapon panel
  HUD_DIGITS = 7,      // "SNIP_TXT": the digit strip, 8 pixels a digit
  HUD_LABEL_1 = 8,     // "SNIP_L1".."SNIP_L6": the weapon slot labels
  HUD_MARK_1 = 14,     // "SNIP_W1".."SNIP_W6": the selected weapon's marks
};

struct HudState {
  std::array<BankImage, HUD_IMAGES> images;
  u8* panel;        // a copy of the status panel that the timer sweep draws into (level memory)
  i32 blink;        // 0..31: health of 20 or less shows for the first 16
  i32 range_shown;  // the range bar's shown height
  f32 health_timer; // while positive the health number is hidden, unless display_flags bit 0
  u32 display_flags;
};

extern HudState hud;

// The HUD's names in image order (empty for none).
extern const char* const hud_names[HUD_IMAGES];

// Fetches the HUD's pictures from the current bank; frees them.
void hud_load();
void hud_free();
// Draws the HUD into the view (once per drawn frame).
void hud_draw();
// The value (0..999; larger shows 999, below 0 shows 0) in the digit strip,
// its digits centred on x, the strip's top row at y.
void hud_draw_number(i32 value, i32 x, i32 y);
// Copies an image into the view at (x, y), skipping pixels of the
// transparent value and whatever falls outside the view.
void hud_draw_sprite(const u8* pixels, i32 row_length, i32 width, i32 height, i32 x, i32 y, i32 transparent);
// Copies the part of SC_BSTAT between the two angles (radians, clockwise
// from straight up about the panel's centre) into the shown panel.
void hud_timer_sweep(f32 from, f32 to);
