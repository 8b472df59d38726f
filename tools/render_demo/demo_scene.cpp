#include "render_demo/demo_scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mkdata/sample_materials.h"
#include "mkdata/textures.h"
#include "render/blend_table.h"
#include "render/material.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "render/screen_buffer.h"
#include "render/triangle.h"
#include "render/vertex_stack.h"
#include "shell/vec_maths.h"

namespace render_demo {

namespace {

enum MaterialIndex { FLOOR, PANEL, STRIPES, GRATE, WAVE, MATERIAL_COUNT };

// Codes of the cube's faces (top, bottom, then the four sides): four
// textures, a flat colour and a translucent tint.
constexpr i32 FACE_CODES[6] = {PANEL, -(mkdata::RAMP_WARNING.base + 10), GRATE, WAVE, STRIPES, -1024};

struct Texture {
  std::vector<u8> buffer;
  Material material{};
};

struct Point {
  f32 x, y, z;
};

}  // namespace

struct DemoScene {
  std::array<Texture, MATERIAL_COUNT> textures;
  std::array<Material*, MATERIAL_COUNT> table;
  std::array<u8, 768> palette;
  std::vector<u8> blend;  // one table: a darker shade of each colour
  u8* saved_blend;
  i32 saved_blend_count;
};

namespace {

void make_texture(Texture& t, const char* name, int width, int height, u32 flags, const std::vector<u8>& pixels) {
  t.buffer.assign(size_t(width) * height + 2 * MATERIAL_IMAGE_PAD, 0);
  std::memcpy(t.buffer.data() + MATERIAL_IMAGE_PAD, pixels.data(), pixels.size());
  material_init_texture(t.material, name, t.buffer.data() + MATERIAL_IMAGE_PAD, width, height, flags, t.buffer);
}

// The camera circles the cube: at frame t it stands at angle 15 t degrees,
// 4.5 units out and rising from 2.6, looking at a point above the cube's centre. Camera
// space: x right, y down, z forward.
Matrix34 camera_at(int frame) {
  f32 s, c;
  sin_cos(15.0f * f32(frame), s, c);
  const f64 eye[3] = {4.5 * c, 4.5 * s, 2.6 + 0.1 * frame};
  const f64 target[3] = {0.0, 0.0, 1.0};
  f64 f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  const f64 fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  for (f64& v : f) v /= fl;
  // right = forward x up(0, 0, 1); down = forward x right.
  f64 r[3] = {f[1], -f[0], 0.0};
  const f64 rl = std::sqrt(r[0] * r[0] + r[1] * r[1]);
  for (f64& v : r) v /= rl;
  const f64 d[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
  const f64* rows[3] = {r, d, f};
  Matrix34 m;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m.m[4 * i + j] = f32(rows[i][j]);
    m.m[4 * i + 3] = f32(-(rows[i][0] * eye[0] + rows[i][1] * eye[1] + rows[i][2] * eye[2]));
  }
  return m;
}

struct Face {
  int corner[4];
  i32 code;
  f32 depth;
};

// Front-facing on the screen (the winding of the cube's faces as listed).
bool faces_viewer(const Vertex& a, const Vertex& b, const Vertex& c) {
  if ((a.clip | b.clip | c.clip) & CLIP_NEAR) return true;
  return (b.sx - a.sx) * (c.sy - a.sy) - (b.sy - a.sy) * (c.sx - a.sx) <= 0.0f;
}

void draw_quad(const Vertex* v, const int corner[4], i32 code, f32 tiles) {
  const TexCoord uv[4] = {{0, 0}, {tiles, 0}, {tiles, tiles}, {0, tiles}};
  clip_polygon(v[corner[0]], v[corner[1]], v[corner[2]], uv[0], uv[1], uv[2], code);
  clip_polygon(v[corner[0]], v[corner[2]], v[corner[3]], uv[0], uv[2], uv[3], code);
}

}  // namespace

std::vector<u8> darker_shades_table() {
  using namespace mkdata;
  std::vector<u8> table(256);
  for (int i = 0; i < 256; ++i) {
    // The same ramp, a third of the way down to its darkest shade.
    int shade = i;
    for (Ramp r : {RAMP_METAL, RAMP_BRICK, RAMP_RUST, RAMP_SLIME, RAMP_WATER, RAMP_WARNING, RAMP_DARK})
      if (i >= r.base && i < r.base + r.shades) shade = r.base + (i - r.base) * 2 / 3;
    table[size_t(i)] = u8(shade);
  }
  return table;
}

DemoScene* demo_scene_create() {
  using namespace mkdata;
  auto* s = new DemoScene;
  const auto waves = texture_wave_frames(64, 64, RAMP_WATER, 4);
  make_texture(s->textures[FLOOR], "FLOOR", 64, 64, MATERIAL_WRAP, texture_bricks(64, 64, RAMP_BRICK, 5));
  make_texture(s->textures[PANEL], "PANEL", 64, 64, MATERIAL_WRAP, texture_panels(64, 64, RAMP_METAL, 9));
  make_texture(s->textures[STRIPES], "STRIPES", 64, 32, MATERIAL_WRAP,
               texture_stripes(64, 32, RAMP_WARNING, RAMP_DARK, 16));
  make_texture(s->textures[GRATE], "GRATE", 32, 32, MATERIAL_KEY | MATERIAL_WRAP, texture_grate(32, 32, RAMP_RUST, 8));
  make_texture(s->textures[WAVE], "WAVE", 64, 64, 0, waves[1]);
  // Distant floor tiles may take the affine path.
  s->textures[FLOOR].material.detail_threshold1 = 6.0f;
  s->textures[FLOOR].material.detail_threshold2 = 4.0f;
  for (int i = 0; i < MATERIAL_COUNT; ++i) s->table[size_t(i)] = &s->textures[size_t(i)].material;

  const Palette p = sample_level_palette();
  std::copy(p.begin(), p.end(), s->palette.begin());
  s->blend = darker_shades_table();
  s->saved_blend = BlendTables;
  s->saved_blend_count = BlendTableCount;
  return s;
}

void demo_scene_destroy(DemoScene* scene) { delete scene; }

const std::array<u8, 768>& demo_palette(const DemoScene* scene) { return scene->palette; }

void demo_scene_draw(DemoScene* s, int frame) {
  std::memset(ScreenBuffer, mkdata::RAMP_WATER.base + 12, SCREEN_PITCH * SCREEN_H);
  set_projector(0);
  materials.current_table = s->table.data();
  materials.current_count = MATERIAL_COUNT;
  BlendTables = s->blend.data();
  BlendTableCount = 1;
  DetailFlag = 0;
  AltSpanGroupFlag = {1, 0};
  const Matrix34 camera = camera_at(frame);

  // The floor: 10 x 10 tiles of 2 units, each showing the brick texture twice.
  constexpr int N = 10;
  vertex_stack_mark();
  Vertex* grid = vertex_stack_alloc((N + 1) * (N + 1));
  if (grid) {
    for (int j = 0; j <= N; ++j)
      for (int i = 0; i <= N; ++i) {
        const f32 p[3] = {f32(2 * i - N), f32(2 * j - N), 0.0f};
        project_point(camera, p, grid[j * (N + 1) + i]);
      }
    for (int j = 0; j < N; ++j)
      for (int i = 0; i < N; ++i) {
        const int corner[4] = {j * (N + 1) + i, j * (N + 1) + i + 1, (j + 1) * (N + 1) + i + 1, (j + 1) * (N + 1) + i};
        draw_quad(grid, corner, FLOOR, 2.0f * 64.0f);
      }
  }

  // The cube, 2 units wide on the floor, turning slowly; its front faces
  // drawn farthest first.
  Matrix34 spin, placed;
  matrix_from_two_angles(0.0f, 5.0f * f32(frame), 0.0f, 0.0f, 1.0f, spin);
  matrix_mul34(camera, spin, placed);
  static const Point corners[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                   {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  Vertex* cube = vertex_stack_alloc(8);
  if (cube) {
    for (int i = 0; i < 8; ++i) {
      const f32 p[3] = {corners[i].x, corners[i].y, corners[i].z};
      project_point(placed, p, cube[i]);
    }
    Face faces[6] = {{{4, 5, 6, 7}, 0, 0}, {{0, 3, 2, 1}, 0, 0}, {{0, 1, 5, 4}, 0, 0},
                     {{1, 2, 6, 5}, 0, 0}, {{2, 3, 7, 6}, 0, 0}, {{3, 0, 4, 7}, 0, 0}};
    for (int i = 0; i < 6; ++i) {
      faces[i].code = FACE_CODES[i];
      faces[i].depth = 0.0f;
      for (int k = 0; k < 4; ++k) faces[i].depth += cube[faces[i].corner[k]].z;
    }
    std::stable_sort(std::begin(faces), std::end(faces), [](const Face& a, const Face& b) { return a.depth > b.depth; });
    for (const Face& f : faces) {
      if (!faces_viewer(cube[f.corner[0]], cube[f.corner[1]], cube[f.corner[2]])) continue;
      // The stripes face uses the two-point span group.
      AltSpanGroupFlag.per_face = f.code == STRIPES;
      // Texture coordinates of a texture that does not wrap stay inside it.
      draw_quad(cube, f.corner, f.code, f.code == WAVE ? 63.5f : 64.0f);
    }
    AltSpanGroupFlag.per_face = 0;
  }
  vertex_stack_to_mark();

  materials.current_table = nullptr;
  materials.current_count = 0;
  BlendTables = s->saved_blend;
  BlendTableCount = s->saved_blend_count;
  DetailFlag = 1;
}

}  // namespace render_demo
