#include "level/traverse/traverse_d3d.h"

#include "d3d/back_surface.h"
#include "d3d/backdrop_surfaces.h"
#include "d3d/chunk_atlas.h"
#include "d3d/d3d_device.h"
#include "d3d/exec_batch.h"
#include "d3d/shape_image.h"
#include "d3d/texture.h"
#include "d3d/view16.h"
#include "level/traverse/level_data.h"
#include "render/material.h"
#include "render/palette_fx.h"
#include "shell/program.h"

namespace {

constexpr u32 TEXTURES_ON_AND_MADE = 3;  // textures_enable: on, and every material's made

void release_list(Material* list, i32 count) {
  for (i32 i = 0; list && i < count; ++i) texture_release(list[i]);
}

}  // namespace

// With the materials' textures come the hero's shape image, the chunk
// atlases, the explosion frames, the sky's texture and its backdrop surfaces;
// the device's translucent tints are the level's four blend colours.
void traverse_textures_make() {
  if (!is_d3dgame()) return;
  tints_reset();
  for (int k = 0; k < LEVEL_BLEND_COLOURS; ++k) {
    const BlendColour& c = level_data.start.blend[k];
    tint_set(k, c.red, c.green, c.blue, c.weight);
  }
  texture_palette_set(system_palette, 3);
  textures_enable(TEXTURES_ON_AND_MADE);
  shape_image_init();
  build_level_chunk_atlases();
  explosion_textures_init();
  backdrop_texture_init();
  backdrop_surfaces_make();
  level_texture_stub();
}

void overlay_textures_make() {
  if (is_d3dgame()) textures_enable(TEXTURES_ON_AND_MADE);
}

void overlay_textures_release() {
  if (!is_d3dgame()) return;
  release_list(materials.overlay_list, materials.overlay_count);
  if (materials.overlay_list) chunk_atlases_release({materials.overlay_list, size_t(materials.overlay_count)});
}

void traverse_textures_free() {
  if (!is_d3dgame()) return;
  shape_image_free();
  chunk_atlases_free();
  explosion_textures_free();
  backdrop_texture_free();
  backdrop_surfaces_free();
  overlay_textures_release();
  for (Material& m : material_list_get()) texture_release(m);
}

// The colours shown change in play (an arena's own colours installed from
// entry 64, a fade to black and back): the textures take them as swgame's
// 8-bit picture does, and the sky's surfaces from the next frame on.
void traverse_scene_begin() {
  if (!is_d3dgame()) return;
  if (textures_follow_palette()) backdrop_surfaces_remake();
  begin_scene();
  exec_lock(main_batch);
}

void traverse_scene_end() {
  if (!is_d3dgame()) return;
  exec_flush(main_batch);
  end_scene();
}
