#include "level/stream/stream_d3d.h"

#include <algorithm>

#include "d3d/back_surface.h"
#include "d3d/bg_surface.h"
#include "d3d/d3d_device.h"
#include "d3d/emit.h"
#include "d3d/exec_batch.h"
#include "d3d/texture.h"
#include "d3d/view16.h"
#include "level/stream/stream_level.h"
#include "level/traverse/stereo_passes.h"
#include "render/material.h"
#include "render/polygon.h"
#include "shell/files/config_record.h"
#include "shell/float_int.h"
#include "shell/program.h"

namespace {

constexpr u32 TEXTURES_ON_AND_MADE = 3;  // textures_enable: on, and every material's made
constexpr u32 MATERIAL_MASKED = 1;
constexpr f32 VIEW_W = 600.0f, VIEW_H = 360.0f;

// The two sprite pictures as masked materials of their own.
struct StreamSprites {
  Material light;
  Material planet;
};
StreamSprites sprites;

void sprite_material_make(Material& m, std::string_view name, const BankImage& image) {
  m = Material{};
  if (!image.pixels || image.width <= 0 || image.height <= 0) return;
  u8* pixels = const_cast<u8*>(image.pixels);  // read only: the texture converts it
  material_init_texture(m, name, pixels, image.width, image.height, MATERIAL_MASKED,
                        std::span<u8>(pixels, size_t(image.width) * size_t(image.height)));
  texture_acquire(m);
}

// The tube's colour ramp, red, green and blue.
const std::array<std::array<u8, 3>, STREAM_COLOUR_RAMP>& colour_ramp() {
  static const auto ramp = [] {
    std::array<std::array<u8, 3>, STREAM_COLOUR_RAMP> out{};
    u8 r[STREAM_COLOUR_RAMP][3];
    stream_colour_ramp(r);
    for (int i = 0; i < STREAM_COLOUR_RAMP; ++i) out[size_t(i)] = {r[i][0], r[i][1], r[i][2]};
    return out;
  }();
  return ramp;
}

Material* sprite_material(const BankImage& image) {
  if (image.pixels && image.pixels == sprites.light.pixels) return &sprites.light;
  if (image.pixels && image.pixels == sprites.planet.pixels) return &sprites.planet;
  return nullptr;
}

// Tint n is the colour table n of the walls: ramp colour n % 64 at the
// weight of distance group n / 64, the ramp colour faded as the palette is
// while a fade is under way.
void stream_tints_set() {
  const bool fading = stream.end_flag || stream.fade < 1.0f;
  for (int n = 0; n < STREAM_COLOUR_GROUPS * STREAM_COLOUR_RAMP; ++n) {
    std::array<u8, 3> c = colour_ramp()[size_t(n % STREAM_COLOUR_RAMP)];
    if (fading)
      for (int k = 0; k < 3; ++k) c[size_t(k)] = stream_fade_channel(c[size_t(k)], k, stream.fade);
    tint_set(n, c[0], c[1], c[2], u8(STREAM_GROUP_WEIGHTS[size_t(n / STREAM_COLOUR_RAMP)]));
  }
}

}  // namespace

void stream_textures_make() {
  if (!is_d3dgame()) return;
  tints_reset();
  stream_tints_set();
  texture_palette_set(stream.palette, 3);
  textures_enable(TEXTURES_ON_AND_MADE);
  sprite_material_make(sprites.light, "LIGHT", stream.light_image);
  sprite_material_make(sprites.planet, "PLANET", stream.planet_image);
  make_bg_surface(stream.backdrop.pixels);
  view16_fill_entry16();
}

void stream_textures_free() {
  if (!is_d3dgame()) return;
  free_bg_surface();
  texture_release(sprites.light);
  texture_release(sprites.planet);
  sprites = StreamSprites{};
  for (Material& m : material_list_get()) texture_release(m);
}

// The fades change the palette: the textures, the background surface and
// the walls' tints take its colours as the 8-bit picture does. A change of
// brightness (F11, the display options) makes the background surface again
// too.
void stream_scene_begin(i32 x, i32 y) {
  if (!is_d3dgame()) return;
  // The second eye's pass draws with what the first pass made.
  if (!stereo_second_eye() && textures_follow_palette()) {
    make_bg_surface(stream.backdrop.pixels);
    stream_tints_set();
  } else if (!stereo_second_eye() && bg_surface.brightness != config.Brightness) {
    make_bg_surface(stream.backdrop.pixels);
  }
  // Without its background surface (one that could not be made) the view
  // is cleared to colour 16 each frame, as at the load: the translucent
  // walls are never drawn over the last frame's.
  if (bg_surface.surface) bg_surface_blit(x, y);
  else view16_fill_entry16();
  begin_scene();
  exec_lock(main_batch);
}

void stream_scene_end() {
  if (!is_d3dgame()) return;
  exec_flush(main_batch);
  end_scene();
}

void stream_sprite_emit(const Vertex& centre, i32 scale, const BankImage& image) {
  Material* m = sprite_material(image);
  if (!m || scale <= 0) return;
  const f32 w = f32(image.width) * f32(scale) / 256.0f, h = f32(image.height) * f32(scale) / 256.0f;
  f32 l = centre.sx - w * 0.5f, t = centre.sy - h * 0.5f, r = l + w, b = t + h;
  // Cut to the view, the picture's texels following.
  f32 u0 = 0.0f, v0 = 0.0f, u1 = f32(image.width), v1 = f32(image.height);
  const f32 du = (u1 - u0) / w, dv = (v1 - v0) / h;
  if (l < 0.0f) u0 -= l * du, l = 0.0f;
  if (t < 0.0f) v0 -= t * dv, t = 0.0f;
  if (r > VIEW_W) u1 -= (r - VIEW_W) * du, r = VIEW_W;
  if (b > VIEW_H) v1 -= (b - VIEW_H) * dv, b = VIEW_H;
  if (!(l < r && t < b)) return;
  Material* table[1] = {m};
  MaterialState& ms = materials;
  Material** const old_table = ms.current_table;
  const i32 old_count = ms.current_count;
  ms.current_table = table;
  ms.current_count = 1;
  const f32 z = centre.z;
  const Vertex v[4] = {{0, 0, z, l, t, 0}, {0, 0, z, r, t, 0}, {0, 0, z, r, b, 0}, {0, 0, z, l, b, 0}};
  emit_triangle(v[0], v[1], v[2], {u0, v0}, {u1, v0}, {u1, v1}, 0);
  emit_triangle(v[0], v[2], v[3], {u0, v0}, {u1, v1}, {u0, v1}, 0);
  ms.current_table = old_table;
  ms.current_count = old_count;
}
