// Drawing the free fall: the straight-down camera, the intro's sky, moon
// and earth, the actors through a depth-sorted draw list, and the frame's
// HUD, messages and the dying hero's skull.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "alien/actors/alien_draw.h"
#include "alien/alien_maths.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/camera.h"
#include "level/fall/fall3d_d3d.h"
#include "level/fall/fall3d_state.h"
#include "level/hero/hud.h"
#include "level/hero/inventory.h"
#include "level/traverse/stereo_passes.h"
#include "level/effects/segment.h"
#include "render/material.h"
#include "render/matrix.h"
#include "render/projection.h"
#include "render/scene_walk.h"
#include "render/screen_buffer.h"
#include "render/shade_run_list.h"
#include "render/sprite_scaled.h"
#include "render/vertex.h"
#include "shell/files/bank.h"
#include "shell/float_int.h"
#include "shell/run/frame_clock.h"
#include "shell/screens/message_queue.h"
#include "shell/program.h"

FallDrawList fall_draw_list;

namespace {

constexpr int FLARE_TABLE = 10;

enum class ItemKind : u8 { pickup_sprite, trail, flare, textured_model, model, chute };

SpriteDraw sprite_of(const BankImage& image, i32 x, i32 y, i32 scale_x, i32 scale_y) {
  SpriteDraw s{};
  s.centre_x = x, s.centre_y = y;
  s.scale_x = scale_x, s.scale_y = scale_y;
  s.width = image.width, s.height = image.height;
  s.pixels = image.pixels;
  s.span = blit_span_masked;
  return s;
}

void view_matrix_of(Alien& a) {
  Matrix34 view;
  matrix_mul34(matrix_of(camera_block.camera_matrix), matrix_of(a.matrix), view);
  std::copy(view.m, view.m + 12, a.view_matrix);
}

void draw_model(Alien& a) {
  if (!a.type || !a.type->parts) return;
  view_matrix_of(a);
  SceneObject o{};
  o.model = &a;
  const i32 sort = ObjectSortFlag;
  ObjectSortFlag = 0;  // the model sorts its own faces
  alien_draw_model(o);
  ObjectSortFlag = sort;
}

// The explosion: its first material shows frame `anim_frame` of the
// frames that follow its picture, when they lie inside the loaded image
// (in d3dgame, the frame's own texture). Its plain model item draws it once
// more, at its first frame.
void draw_textured_model(Alien& a) {
  AlienType* t = a.type;
  if (!t || !t->materials || t->material_count < 1 || !t->materials[0]) return;
  if (is_d3dgame()) {
    Material* const first = t->materials[0];
    t->materials[0] = fall3d_frame_material(first, a.anim_frame);
    draw_model(a);
    t->materials[0] = first;
    return;
  }
  Material& m = *t->materials[0];
  const u64 frame_bytes = u64(std::max<i32>(m.width, 0)) * u64(std::max<i32>(m.height, 0));
  const u64 frame = u64(std::max<i16>(a.anim_frame, 0));
  // The drawer may read the whole texture block from the advanced pointer.
  const u64 block = u64(m.v_mask | m.u_mask) + 1;
  if (!m.pixels || frame * frame_bytes + block > m.image_bytes) return;
  u8* const keep = m.pixels;
  m.pixels += frame * frame_bytes;
  draw_model(a);
  m.pixels = keep;
}

void draw_flare(const Alien& a, u8 count) {
  const BankImage flare = bank_get_image("FLARE4");
  Vertex v;
  project_point(matrix_of(camera_block.camera_matrix), a.pos, v);
  if (v.z < NEAR_PLANE_Z) return;
  SpriteDraw s = sprite_of(flare, to_int_trunc(v.sx), to_int_trunc(v.sy), 128, 128);
  s.span = blit_span_blend;
  s.blend_table = fall.blend + size_t(FLARE_TABLE + count) * 256;
  if (is_d3dgame()) fall3d_sprite_draw16(s);
  else draw_sprite_scaled(s);
}

// A power-up's marker, sized by its depth below the camera.
void draw_pickup_sprite(const Alien& a) {
  const BankImage pick = bank_get_image("PICK");
  Vertex v;
  project_point(matrix_of(camera_block.camera_matrix), a.pos, v);
  if (!(v.z > 0.0f)) return;
  const f32 scale = f32(camera_block.viewport_width) * 32.0f / (v.z * camera_block.zoom);
  if (!(scale < 65536.0f)) return;  // nearer than a pixel's worth of depth: nothing to show
  const i32 s = to_int_trunc(scale);
  const SpriteDraw sprite = sprite_of(pick, to_int_trunc(v.sx), to_int_trunc(v.sy), s, s);
  if (is_d3dgame()) fall3d_sprite_draw16(sprite);
  else draw_sprite_scaled(sprite);
}

void draw_item(const FallDrawItem& item) {
  Alien& a = *item.actor;
  switch (ItemKind(item.kind)) {
    case ItemKind::pickup_sprite: draw_pickup_sprite(a); break;
    case ItemKind::trail:
      if (FallActor& x = fall_actor(&a); x.segment) segment_draw_flat(*x.segment);
      break;
    case ItemKind::flare: draw_flare(a, fall_actor(&a).flare_count); break;
    case ItemKind::textured_model: draw_textured_model(a); break;
    case ItemKind::model: draw_model(a); break;
    case ItemKind::chute: {
      AlienType* own = a.type;
      a.type = fall_actor(&a).chute;
      draw_model(a);
      a.type = own;
      break;
    }
  }
}

void add(FallDrawList& list, Alien* a, ItemKind kind, f32 key) {
  if (list.count >= FALL_DRAW_ITEMS) return;  // the list is full: the rest are not drawn
  list.items[size_t(list.count++)] = {a, u8(kind), key};
}

}  // namespace

// Keys less than a whole unit apart compare equal; an insertion sort keeps
// such items in the order they were gathered.
int fall3d_key_compare(f32 a, f32 b) { return to_int_trunc(a - b); }

void fall3d_gather(FallDrawList& list) {
  list.count = 0;
  for (Alien* a = fall.head; a; a = a->next) {
    const FallActor& x = fall_actor(a);
    if (x.pickup_sprite) add(list, a, ItemKind::pickup_sprite, a->pos[2] - 0.00001f);
    if (x.segment) add(list, a, ItemKind::trail, 0.0f);
    if (x.flare_count > 0) add(list, a, ItemKind::flare, a->pos[2] + 10.0f);
    if (x.textured_model) add(list, a, ItemKind::textured_model, fall.camera[2] + 5.0f);
    if (a->type) add(list, a, ItemKind::model, a->pos[2]);
    if (x.chute) add(list, a, ItemKind::chute, a->pos[2] + 2.0f);
  }
  for (i32 i = 1; i < list.count; ++i) {
    const FallDrawItem item = list.items[size_t(i)];
    i32 j = i;
    for (; j > 0 && fall3d_key_compare(list.items[size_t(j - 1)].key, item.key) > 0; --j)
      list.items[size_t(j)] = list.items[size_t(j - 1)];
    list.items[size_t(j)] = item;
  }
}

void fall3d_draw_actors() {
  fall3d_gather(fall_draw_list);
  for (i32 i = 0; i < fall_draw_list.count; ++i) draw_item(fall_draw_list.items[size_t(i)]);
}

void fall3d_camera_set() {
  CameraBlock& c = camera_block;
  camera_projection_factors(1.0f);
  const f32 x = fall.camera[0], y = fall.camera[1], z = fall.camera[2];
  const f32 rows[3][4] = {{1.0f, 0.0f, 0.0f, -x}, {0.0f, -1.0f, 0.0f, y}, {0.0f, 0.0f, -1.0f, z}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) {
      c.camera_matrix[4 * i + k] = rows[i][k] * c.projection_factor[i];
      c.listener_matrix[4 * i + k] = rows[i][k];
    }
  c.position[0] = x, c.position[1] = y, c.position[2] = z;
  c.forward[0] = 0.0f, c.forward[1] = 0.0f, c.forward[2] = -1.0f;
  c.up[0] = 0.0f, c.up[1] = 1.0f, c.up[2] = 0.0f;
}

void fall3d_intro_draw(f32 p, int first_pass) {
  const i32 shift = stereo_shift();
  fall3d_draw_sky(shift);
  const i32 moon_scale = i32(64.0f + 256.0f * p);
  const i32 moon_x = 300 + i32(f32(shift) * (0.8f - 0.1f * p));
  const i32 earth_x = 300 + i32(f32(shift) * (0.6f - 0.1f * p));
  draw_sprite_scaled(sprite_of(bank_get_image("MOON"), moon_x, i32(270.0f - 90.0f * p), moon_scale, moon_scale));
  draw_sprite_scaled(sprite_of(bank_get_image("EARTH"), earth_x, i32(488.0f - 224.0f * p), i32(300.0f + 128.0f * p),
                               i32(100.0f + 42.0f * p)));
  if (fall.intro_countdown < 120) {
    // d3dgame leaves the zoom overlay out.
    if (!is_d3dgame()) shade_run_list(ScreenBuffer, fall3d_zoom_list(fall.zoom_frame), fall.blend);
    if (first_pass) fall.zoom_frame = (fall.zoom_frame + 1) & 15;
  }
  fall3d_scene_begin(true);
  if (fall.intro_countdown < 90) fall3d_draw_actors();
  fall3d_scene_end();
}

void fall3d_draw_sky(i32 shift) {
  const BankImage space = bank_get_image("SPACE");
  std::memset(ScreenBuffer, 0, SCREEN_PIXELS);
  if (!space.pixels || space.width <= 0) return;
  // Each row of the picture that the view shows, moved sideways by the
  // eye's shift and wrapped round within its width.
  const i32 w = std::min(space.width, SCREEN_W);
  const i32 rows = std::min(space.height, SCREEN_H);
  const i32 s = ((shift % w) + w) % w;
  for (i32 y = 0; y < rows; ++y) {
    const u8* src = space.pixels + size_t(y) * size_t(space.width);
    u8* dst = ScreenBuffer + size_t(y) * SCREEN_PITCH;
    std::memcpy(dst + s, src, size_t(w - s));
    std::memcpy(dst, src + (w - s), size_t(s));
  }
}

void fall3d_render(i32 skull_size) {
  fall3d_draw_backdrop();
  fall3d_scene_begin(false);
  fall3d_draw_actors();
  fall3d_scene_end();
  message_draw(DrawFrameFlag);
  hud_draw();
  inventory_draw();
  if (skull_size > 0 && is_d3dgame()) {
    fall3d_skull_draw16(skull_size);
  } else if (skull_size > 0) {
    const BankImage skull = bank_get_image("SKULL");
    if (skull.width > 0 && skull.height > 0)
      draw_sprite_scaled(sprite_of(skull, 300, 180, skull_size * 256 / skull.width, skull_size * 256 / skull.height));
  }
}
