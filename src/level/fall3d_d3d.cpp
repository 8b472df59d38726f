#include "level/fall3d_d3d.h"

#include <cstring>

#include "d3d/back_surface.h"
#include "d3d/d3d_device.h"
#include "d3d/exec_batch.h"
#include "d3d/texture.h"
#include "d3d/view16.h"
#include "level/fall3d_state.h"
#include "render/material.h"
#include "render/screen_buffer.h"
#include "render/sprite_scaled.h"
#include "render/view_target.h"
#include "shell/bank.h"
#include "shell/program.h"

namespace {

constexpr u32 TEXTURES_ON_AND_MADE = 3;  // textures_enable: on, and every material's made
// The launcher's faces fill through the green blends of the colour tables
// (weights 48, 64, 80, 96 and 128 of green); the device draws them in the
// four translucent tints, the fifth table sharing the first tint.
constexpr u8 LAUNCHER_TINTS[4][4] = {{0, 255, 0, 48}, {0, 255, 0, 64}, {0, 255, 0, 80}, {0, 255, 0, 96}};

}  // namespace

void fall3d_textures_make() {
  if (!is_d3dgame()) return;
  texture_palette_set(fall.fall_palette, 3);
  textures_enable(TEXTURES_ON_AND_MADE);
  std::memcpy(TintTable, LAUNCHER_TINTS, sizeof TintTable);
}

void fall3d_textures_free() {
  if (!is_d3dgame()) return;
  for (Material& m : material_list_get()) texture_release(m);
}

void fall3d_scene_begin() {
  if (!is_d3dgame()) return;
  begin_scene();
  exec_lock(main_batch);
}

void fall3d_scene_end() {
  if (!is_d3dgame()) return;
  view16_present(ScreenBuffer);
  exec_flush(main_batch);
  end_scene();
}

// The skull is drawn into the cleared ScreenBuffer (the picture there has
// been presented already) and its pixels copied into the view.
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
