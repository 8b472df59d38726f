#include "level/fall/fall3d_d3d.h"

#include <algorithm>
#include <cstring>

#include "alien/actors/alien_type.h"
#include "d3d/back_surface.h"
#include "d3d/d3d_device.h"
#include "d3d/exec_batch.h"
#include "d3d/texture.h"
#include "d3d/view16.h"
#include "level/fall/fall3d_state.h"
#include "render/material.h"
#include "render/screen_buffer.h"
#include "render/sprite_scaled.h"
#include "render/view_target.h"
#include "shell/files/bank.h"
#include "shell/program.h"

namespace {

constexpr u32 TEXTURES_ON_AND_MADE = 3;  // textures_enable: on, and every material's made

// The box of view pixels a scaled sprite can touch, generously: its scaled
// size round its centre, a pixel more on each side, cut to the view.
struct ViewBox {
  int left, top, right, bottom;  // right and bottom exclusive
};

ViewBox sprite_box(const SpriteDraw& s) {
  const i64 half_w = (i64(std::max(s.width, 0)) * std::max(s.scale_x, 0) >> 9) + 2;
  const i64 half_h = (i64(std::max(s.height, 0)) * std::max(s.scale_y, 0) >> 9) + 2;
  return ViewBox{int(std::clamp<i64>(s.centre_x - half_w, 0, SCREEN_W)),
                 int(std::clamp<i64>(s.centre_y - half_h, 0, SCREEN_H)),
                 int(std::clamp<i64>(s.centre_x + half_w + 1, 0, SCREEN_W)),
                 int(std::clamp<i64>(s.centre_y + half_h + 1, 0, SCREEN_H))};
}

// The colour-table block as 16-bit pixels through the colour lookup, made
// again when the lookup changes (the palette's flicker and fades).
struct FallTables16 {
  u16 blend[FALL_BLEND_BYTES];
  u16 lookup[256];  // ColourLookup16 when they were made
  bool made;
};
FallTables16 tables16;

const u16* blend16() {
  FallTables16& t = tables16;
  if (!fall.blend) return nullptr;
  if (!t.made || std::memcmp(t.lookup, ColourLookup16, sizeof t.lookup) != 0) {
    for (size_t i = 0; i < FALL_BLEND_BYTES; ++i) t.blend[i] = ColourLookup16[fall.blend[i]];
    std::memcpy(t.lookup, ColourLookup16, sizeof t.lookup);
    t.made = true;
  }
  return t.blend;
}

}  // namespace

// The explosion model's first material plays its frames from textures of
// their own, made with the rest.
void fall3d_textures_make() {
  if (!is_d3dgame()) return;
  tables16.made = false;
  texture_palette_set(fall.fall_palette, 3);
  textures_enable(TEXTURES_ON_AND_MADE);
  const AlienType& bang = enemy_table.entries[FALL_TYPE_EXPLODE];
  if (bang.materials && bang.material_count > 0 && bang.materials[0]) explosion_frames_make(*bang.materials[0]);
  // The translucent faces (the launcher's greens, the missiles' white trails
  // with their yellow heads) take the colours of the tables they blend
  // through in the 8-bit view, each table's weight as the tint's level.
  tints_reset();
  for (int k = 0; k < FALL_COLOUR_TABLES; ++k) {
    const FallTableColour c = fall3d_table_colour(k);
    tint_set(k, c.red, c.green, c.blue, u8(std::clamp(c.weight, 0, 255)));
  }
}

void fall3d_textures_free() {
  if (!is_d3dgame()) return;
  explosion_textures_free();
  for (Material& m : material_list_get()) texture_release(m);
}

// The palette flickers, whitens and dims through the fall: the models'
// textures take its colours as the 8-bit picture does. The picture drawn so
// far goes into the view before the models, so that whatever the scene
// draws in software between them (the flares) lies among the models.
void fall3d_scene_begin(bool picture) {
  if (!is_d3dgame()) return;
  textures_follow_palette();
  if (picture) view16_present(ScreenBuffer);
  begin_scene();
  exec_lock(main_batch);
}

void fall3d_scene_end() {
  if (!is_d3dgame()) return;
  exec_flush(main_batch);
  end_scene();
}

Material* fall3d_frame_material(Material* first, i32 frame) { return explosion_frame(first, frame); }

void fall3d_ground_draw16(const ShadeScaledParams& params) {
  const u16* tables = blend16();
  if (!tables || !params.table) return;
  u8* view = nullptr;
  int pitch = 0;
  if (backsurface_lock(&view, &pitch) != DD_OK) return;
  ShadeScaled16Params p{params.x_fraction_start, params.y_fraction, params.x_step_fraction, params.y_step_fraction,
                        params.x_step_whole,      params.source_row_step, params.source, view,
                        pitch,                    params.list,            tables + (params.table - fall.blend),
                        ColourLookup16};
  shade_run_list_scaled16(p);
  backsurface_unlock();
}

void fall3d_ground_clear16() { view16_clear(); }

// The sprite's pixels are drawn into the free 8-bit picture (the view's
// picture is not kept there), and each either blends the view's colour
// through the sprite's table as the 8-bit view does or is written as it is.
void fall3d_sprite_put16(const SpriteDraw& sprite) {
  if (!ScreenBuffer) return;
  const ViewBox box = sprite_box(sprite);
  if (box.left >= box.right || box.top >= box.bottom) return;
  for (int y = box.top; y < box.bottom; ++y)
    std::memset(ScreenBuffer + y * SCREEN_PITCH + box.left, 0, size_t(box.right - box.left));
  SpriteDraw mask = sprite;
  mask.span = blit_span_masked;
  draw_sprite_scaled(mask);
  const ViewTarget view;
  if (!view.base || !view.wide) return;
  for (int y = box.top; y < box.bottom; ++y) {
    u16* out = reinterpret_cast<u16*>(view.base + i64(y) * view.pitch);
    const u8* s = ScreenBuffer + y * SCREEN_PITCH;
    for (int x = box.left; x < box.right; ++x) {
      if (!s[x]) continue;
      out[x] = sprite.blend_table ? ColourLookup16[sprite.blend_table[s[x] * 256 + nearest_colour_index(out[x])]]
                                  : ColourLookup16[s[x]];
    }
  }
}

// The models drawn so far reach the view first.
void fall3d_sprite_draw16(const SpriteDraw& sprite) {
  scene_suspend();
  fall3d_sprite_put16(sprite);
  scene_resume();
}

// The skull is drawn into the cleared ScreenBuffer (the view's picture is
// not kept there) and its pixels copied into the view.
void fall3d_skull_draw16(i32 size) {
  const BankImage skull = bank_get_image("SKULL");
  if (!ScreenBuffer || size <= 0 || skull.width <= 0 || skull.height <= 0) return;
  std::memset(ScreenBuffer, 0, SCREEN_PIXELS);
  SpriteDraw s{};
  s.centre_x = 300, s.centre_y = 180;
  s.scale_x = size * 256 / skull.width, s.scale_y = size * 256 / skull.height;
  s.width = skull.width, s.height = skull.height;
  s.pixels = skull.pixels;
  s.span = blit_span_masked;
  draw_sprite_scaled(s);
  const ViewTarget view;
  if (!view) return;
  for (int y = 0; y < SCREEN_H; ++y)
    for (int x = 0; x < SCREEN_W; ++x)
      if (const u8 c = ScreenBuffer[y * SCREEN_PITCH + x]) view.put(x, y, c);
}
