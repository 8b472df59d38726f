// The inventory row at the bottom of the view: the carried items' icons
// gliding to their places, the selected slot highlighted, their counts.
#include <algorithm>
#include <cmath>

#include "d3d/view16.h"
#include "level/hero/hero.h"
#include "level/hero/hud.h"
#include "level/hero/inventory.h"
#include "level/effects/shape_sequence.h"
#include "level/hero/sniper.h"
#include "render/blend_table.h"
#include "render/screen_buffer.h"
#include "shell/files/bank.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/program.h"
#include "shell/run/stereo_view.h"

InventoryState inventory{};

namespace {

constexpr i32 BOX_X = 8, BOX_STEP = 48, BOX_TOP = 304, BOX_BOTTOM = 351, BOX_SIDE = 48;
constexpr u8 BOX_COLOUR = 1;
constexpr i32 COUNT_ABOVE = 12;
constexpr i32 COUNT_MAX = 999;

// Moves the icon toward home; each axis stops there.
void item_slide(InventoryItem& item) {
  if (!item.code) return;
  const f32 t = main_clock.frame_time;
  const f32 home_x = f32(item.home_x), home_y = f32(item.home_y);
  if (item.x != home_x) {
    item.x += item.vx * t;
    if ((item.vx >= 0.0f && item.x >= home_x) || (item.vx <= 0.0f && item.x <= home_x)) item.x = home_x;
  }
  if (item.y != home_y) {
    item.y += item.vy * t;
    if ((item.vy >= 0.0f && item.y >= home_y) || (item.vy <= 0.0f && item.y <= home_y)) item.y = home_y;
  }
}

// The slot's box: its inside remapped through the first blend table, its
// outline in colour 1.
void highlight(i32 slot) {
  const i32 left = BOX_X + BOX_STEP * slot, right = left + BOX_SIDE - 1;
  if (left < 0 || right >= SCREEN_W) return;
  if (is_d3dgame()) {
    // The 16-bit view has no indices to remap: the inside takes the first
    // tint instead.
    tint_rect16(0, left + 1, BOX_TOP + 1, right - 1, BOX_BOTTOM - 1);
    draw_box(BOX_COLOUR, left, BOX_TOP, right, BOX_BOTTOM);
    return;
  }
  if (!ScreenBuffer) return;
  if (const u8* table = blend_table(0))
    for (i32 y = BOX_TOP + 1; y < BOX_BOTTOM; ++y)
      for (i32 x = left + 1; x < right; ++x) {
        u8& p = ScreenBuffer[y * SCREEN_PITCH + x];
        p = table[p];
      }
  for (i32 x = left; x <= right; ++x)
    ScreenBuffer[BOX_TOP * SCREEN_PITCH + x] = ScreenBuffer[BOX_BOTTOM * SCREEN_PITCH + x] = BOX_COLOUR;
  for (i32 y = BOX_TOP + 1; y < BOX_BOTTOM; ++y)
    ScreenBuffer[y * SCREEN_PITCH + left] = ScreenBuffer[y * SCREEN_PITCH + right] = BOX_COLOUR;
}

}  // namespace

void pickups_load() {
  inventory.pickups = bank_get_payload_b("PICKUPS");
  inventory.dummy = bank_get_payload_b("SW_DUM_I");
}

// The pictures live in the level's bank, which goes with the level; the
// inventory lets go of them so that nothing draws from freed memory.
void pickups_free() { inventory = InventoryState{}; }

void inventory_level_free() {}

void inventory_draw() {
  HeroPlay& p = hero_play;
  const i32 count = std::clamp(p.item_count, 0, HERO_ITEM_SLOTS);
  if (count == 0) return;
  // The row shows whenever the scope is down.
  p.inv_timer = SniperView ? 0 : INV_SHOW_FRAMES;
  const bool shown = p.inv_timer > 0;
  const i32 selected = p.item_selected;
  if (shown && selected >= 0 && selected < count && p.items[selected].code != ITEM_GATT) highlight(selected);
  for (i32 i = 0; i < count; ++i) {
    InventoryItem& item = p.items[i];
    if (!stereo_second_eye()) item_slide(item);
    if (!shown) continue;
    const i32 x = to_int_trunc(item.x), y = to_int_trunc(item.y);
    RleShape icon;
    if (shape_sequence_frame(inventory.pickups, item.code - 1, icon)) draw_shape_at(x, y, &icon);
    if (item.code == ITEM_GATT) item.count = p.gatling_ammo;
    if (item.count > 1) hud_draw_number(std::min(item.count, COUNT_MAX), x, y - COUNT_ABOVE);
  }
  if (!stereo_second_eye()) p.inv_timer = std::max(p.inv_timer - main_clock.steps, 0);
}
