// Whole textured triangles of several sizes, and a full textured view.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "render/material.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "render/raster_tables.h"
#include "render/screen_buffer.h"
#include "render/span_fill.h"
#include "render/triangle.h"

namespace {

struct Scene {
  std::vector<u8> view = std::vector<u8>(SCREEN_PITCH * (SCREEN_H + 2));
  std::vector<u8> texels = std::vector<u8>(128 * 128 + 2 * MATERIAL_IMAGE_PAD);
  Material texture{};
  Material* table[1] = {&texture};
  explicit Scene(u32 flags) {
    ScreenBuffer = view.data() + SCREEN_PITCH;
    BuildRasterTables();
    u8* pixels = texels.data() + MATERIAL_IMAGE_PAD;
    for (int i = 0; i < 128 * 128; ++i) pixels[i] = u8((i * 7 + (i >> 7) * 13) | 1);
    material_init_texture(texture, "BENCH", pixels, 128, 128, flags, texels);
    materials.current_table = table;
    materials.current_count = 1;
    set_projector(0);
    DetailFlag = 1;
    AltSpanGroupFlag = {1, 0};
  }
  ~Scene() {
    materials.current_table = nullptr;
    materials.current_count = 0;
  }
};

// A screen triangle of about `area` pixels, leaning in depth from 2 to 6.
void BM_Triangle(benchmark::State& state) {
  Scene scene(MATERIAL_WRAP);
  SelectSpanFillers(int(state.range(1)));
  const f32 side = std::sqrt(2.0f * f32(state.range(0)));
  const Vertex a{0, 0, 2, 100.5f, 10.5f, 0}, b{0, 0, 4, 100.5f + side, 10.5f + side * 0.3f, 0},
      c{0, 0, 6, 100.5f + side * 0.2f, 10.5f + side, 0};
  const TexCoord ta{0, 0}, tb{100, 10}, tc{20, 110};
  for (auto _ : state) {
    DrawTriangle(scene.texture, a, b, c, ta, tb, tc);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  SelectSpanFillers(0);
}
BENCHMARK(BM_Triangle)->ArgsProduct({{16, 256, 4096, 32768, 60000}, {0, 1}})->ArgNames({"pixels", "family6"});

// The whole 600x360 view covered twice: a floor seen at a slant (depth from 1
// to 30) and a wall in front of it, each a grid of textured quads (16 x 12
// quads of about 37 x 30 pixels, or 8 x 6 of about 75 x 60), through
// projection, clipping and the rasteriser.
void BM_FullView(benchmark::State& state) {
  Scene scene(MATERIAL_WRAP);
  SelectSpanFillers(int(state.range(1)));
  const Matrix34 camera = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};
  struct Quad {
    f32 p[4][3];
  };
  std::vector<Quad> quads;
  const int nx = int(state.range(0)), ny = nx * 3 / 4;
  for (int layer = 0; layer < 2; ++layer)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        Quad q;
        for (int k = 0; k < 4; ++k) {
          const f32 s = f32(i + (k == 1 || k == 2)) / nx * 2.0f - 1.0f;
          const f32 t = f32(j + (k >= 2)) / ny * 2.0f - 1.0f;
          // Layer 0: a slanted plane from depth 30 at the top to 1 at the
          // bottom; layer 1: a wall at depth 3. Both overhang the view a little.
          const f32 z = layer == 0 ? 1.0f + (1.0f - t) * 14.5f : 3.0f;
          q.p[k][0] = s * z * 1.02f;
          q.p[k][1] = t * z * 1.02f;
          q.p[k][2] = z;
        }
        quads.push_back(q);
      }
  std::vector<Vertex> v(4);
  const TexCoord uv[4] = {{0, 0}, {127, 0}, {127, 127}, {0, 127}};
  for (auto _ : state) {
    for (const Quad& q : quads) {
      for (int k = 0; k < 4; ++k) project_point(camera, q.p[k], v[size_t(k)]);
      clip_polygon(v[0], v[1], v[2], uv[0], uv[1], uv[2], 0);
      clip_polygon(v[0], v[2], v[3], uv[0], uv[2], uv[3], 0);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2 * SCREEN_W * SCREEN_H);
  SelectSpanFillers(0);
}
BENCHMARK(BM_FullView)->ArgsProduct({{16, 8}, {0, 1}})->ArgNames({"quads_across", "family6"})->Unit(benchmark::kMicrosecond);

}  // namespace
