/*
 * Finds the atlas image that holds a sprite's frame pointer and draws that image as two textured
 * triangles at one depth. The lookup gives an atlas and an image index; the quad builder turns the
 * index into a texel offset, clips the rectangle to the camera's viewport and lends the shared
 * material state a one-entry table while it emits.
 */
#include "d3d/sprite_quad.h"

#include <algorithm>

#include "d3d/emit.h"
#include "level/traverse/camera.h"
#include "render/material.h"
#include "render/vertex.h"

namespace {

// Whether the frame lies in the atlas's image set; gives its image.
bool image_in(const ChunkAtlas& a, const u8* frame, i32* image) {
  if (!a.set || !a.set->pixels || a.count < 1 || frame < a.set->pixels) return false;
  const u64 size = u64(a.set->width) * u64(a.set->height);
  // Any pointer inside an image finds that image: with 64 x 64 pictures, offset 8200 / 4096 gives
  // image 2.
  const u64 offset = u64(frame - a.set->pixels);
  if (size == 0 || offset / size >= u64(a.count)) return false;
  *image = i32(offset / size);
  return true;
}

}  // namespace

// The outputs are written only on a hit, so a caller may pass them uninitialised if it checks the
// result first.
bool chunk_atlas_image(const u8* frame, ChunkAtlas** atlas, i32* image) {
  if (!frame) return false;
  ChunkAtlasState& s = chunk_atlases;
  for (ChunkAtlas& a : s.level)
    if (image_in(a, frame, image)) return *atlas = &a, true;
  for (ChunkAtlas* a = s.aliens; a; a = a->next)
    if (image_in(*a, frame, image)) return *atlas = a, true;
  return false;
}

void emit_sprite_quad(const SpriteDraw& sprite, const ChunkAtlas& atlas, i32 image, f32 depth) {
  // Written as a negated comparison so that a NaN depth is turned away too.
  if (!atlas.set || !atlas.uv || image < 0 || image >= atlas.count || !(depth >= NEAR_PLANE_Z)) return;
  const i32 w = atlas.set->width, h = atlas.set->height;
  if (w <= 0 || h <= 0) return;
  // The rectangle the software drawer fills, in whole pixels.
  const i64 full_w = i64(sprite.width) * sprite.scale_x, full_h = i64(sprite.height) * sprite.scale_y;
  // Scales are in 256ths: width 64 at scale 128 gives full_w 8192, dw 32 and a left edge 16 pixels
  // before the centre.
  const i64 dw = full_w >> 8, dh = full_h >> 8;
  if (dw <= 0 || dh <= 0) return;
  const i64 left = sprite.centre_x - (full_w >> 9), top = sprite.centre_y - (full_h >> 9);
  const i64 right = left + dw, bottom = top + dh;
  const CameraBlock& c = camera_block;
  const i64 clip_l = std::max<i64>(left, c.viewport_origin_x), clip_t = std::max<i64>(top, c.viewport_origin_y);
  const i64 clip_r = std::min<i64>(right, i64(c.viewport_origin_x) + c.viewport_width);
  const i64 clip_b = std::min<i64>(bottom, i64(c.viewport_origin_y) + c.viewport_height);
  if (clip_l >= clip_r || clip_t >= clip_b) return;
  // Texel centres from the image's first to its last, spread over the whole
  // rectangle; the clipped edges take their share of it.
  const ChunkUv& o = atlas.uv[image];
  // With w 64 and dw 32, an edge clipped 16 pixels in gets o.u + 0.5 + 31.5, the middle of the
  // image.
  auto u_at = [&](i64 x) { return o.u + 0.5f + f32(w - 1) * f32(x - left) / f32(dw); };
  auto v_at = [&](i64 y) { return o.v + 0.5f + f32(h - 1) * f32(y - top) / f32(dh); };
  const f32 l = f32(clip_l), r = f32(clip_r), t = f32(clip_t), b = f32(clip_b);
  const Vertex v[4] = {{0, 0, depth, l, t, 0}, {0, 0, depth, r, t, 0}, {0, 0, depth, r, b, 0}, {0, 0, depth, l, b, 0}};
  const TexCoord uv[4] = {{u_at(clip_l), v_at(clip_t)}, {u_at(clip_r), v_at(clip_t)},
                          {u_at(clip_r), v_at(clip_b)}, {u_at(clip_l), v_at(clip_b)}};
  // The atlas is material 0 of a table of its own for the two triangles.
  Material* table[1] = {const_cast<Material*>(&atlas.atlas)};
  MaterialState& m = materials;
  Material** const old_table = m.current_table;
  const i32 old_count = m.current_count;
  m.current_table = table;
  m.current_count = 1;
  emit_triangle(v[0], v[1], v[2], uv[0], uv[1], uv[2], 0);
  emit_triangle(v[0], v[2], v[3], uv[0], uv[2], uv[3], 0);
  // Without this, later drawing would look its materials up in a table that lives on this stack
  // frame.
  m.current_table = old_table;
  m.current_count = old_count;
}

void draw_sprite_d3d(const SpriteDraw& sprite, f32 depth) {
  ChunkAtlas* atlas;
  i32 image;
  if (chunk_atlas_image(sprite.pixels, &atlas, &image)) emit_sprite_quad(sprite, *atlas, image, depth);
}
