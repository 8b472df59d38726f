// Span fillers on a realistic mix of spans, and whole textured triangles.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "render/material.h"
#include "render/raster_tables.h"
#include "render/screen_buffer.h"
#include "render/span_fill.h"

namespace {

// ScreenBuffer is pointed into this vector, so a View has to stay alive for as long as a filler
// draws. The two extra rows leave one spare above the picture and one below it.
struct View {
  std::vector<u8> memory = std::vector<u8>(SCREEN_PITCH * (SCREEN_H + 2));
  View() {
    ScreenBuffer = memory.data() + SCREEN_PITCH;
    BuildRasterTables();
  }
};

// The image lies between two pads of MATERIAL_IMAGE_PAD bytes. About a quarter of the texels are 0
// and the rest run from 1 to 255; the fixed seed gives each run the same picture.
struct Texture {
  std::vector<u8> buffer;
  Material m{};
  Texture(int size, u32 flags) : buffer(size_t(size) * size + 2 * MATERIAL_IMAGE_PAD) {
    std::mt19937 rng(7);
    u8* pixels = buffer.data() + MATERIAL_IMAGE_PAD;
    for (int i = 0; i < size * size; ++i) pixels[i] = u8(rng() % 4 == 0 ? 0 : 1 + rng() % 255);
    material_init_texture(m, "BENCH", pixels, size, size, flags, buffer);
  }
};

// Spans of a textured scene: lengths from 1 to 600 (most of them short),
// textures magnified and minified, depth changing along the span.
struct SpanMix {
  std::vector<SpanState> spans;
  std::vector<AffineState> halves;
  i64 pixels = 0;
  SpanMix(const Material& m) {
    std::mt19937 rng(99);
    auto real = [&](f64 lo, f64 hi) { return f32(std::uniform_real_distribution<f64>(lo, hi)(rng)); };
    const f32 size = f32(m.width);
    for (int i = 0; i < 2000; ++i) {
      SpanState s{};
      // The count is one less than the pixels of the span, so the cap of 599 stands for a full row
      // of 600.
      int count = std::min(599, int(std::exponential_distribution<f64>(1.0 / 80.0)(rng)));
      // The last pixel lies at x + count, which this range holds to 599 at most.
      int x = std::uniform_int_distribution<int>(0, 599 - count)(rng);
      int y = std::uniform_int_distribution<int>(0, 359)(rng);
      f32 scale = real(0.25, 3.0);  // texels per pixel
      // The change over the whole span stays under 0.8 of the left 1/z, so 1/z remains positive up
      // to the right end.
      f32 iz = real(0.05, 1.0), diz = iz * real(-0.8, 0.8) / f32(count + 1);
      f32 u = real(0, size - 1), v = real(0, size - 1);
      f32 du = scale * real(-1, 1), dv = scale * real(-1, 1);
      // Keep non-wrapping spans inside the texture.
      if (!(m.flags & MATERIAL_WRAP)) {
        // Bounds u over count + 2 steps, a little past the last pixel. With size 128, u 27 and
        // count 98, du may run from -0.27 to 1.
        du = std::clamp(du, -u / f32(count + 2), (size - 1 - u) / f32(count + 2));
        dv = std::clamp(dv, -v / f32(count + 2), (size - 1 - v) / f32(count + 2));
        // With 1/z constant, u and v move linearly along the span, so the limits above hold
        // between the ends too.
        diz = 0.0f;
      }
      s.destination = ScreenBuffer + y * SCREEN_PITCH + x;
      s.left_x = x;
      s.count = count;
      s.left_iz = iz, s.left_uz = u * iz, s.left_vz = v * iz;
      // The fillers take u/z and v/z, so the right texel position is multiplied by the 1/z of that
      // end.
      s.right_iz = iz + diz * count, s.right_uz = (u + du * count) * s.right_iz, s.right_vz = (v + dv * count) * s.right_iz;
      s.diz_dx = diz, s.duz_dx = (s.right_uz - s.left_uz) / f32(count + 1), s.dvz_dx = (s.right_vz - s.left_vz) / f32(count + 1);
      s.diz_dx32 = 32 * s.diz_dx, s.duz_dx32 = 32 * s.duz_dx, s.dvz_dx32 = 32 * s.dvz_dx;
      s.pixels = m.pixels;
      s.log2_width = m.log2_width;
      s.row_stride = 1 << m.log2_width;
      s.u_mask = m.u_mask, s.v_mask = m.v_mask;
      s.texel_lo = m.texel_lo, s.texel_hi = m.texel_hi;
      spans.push_back(s);
      pixels += count + 1;
    }
  }
};

void run_spans(benchmark::State& state, int slot, int family6) {
  View view;
  Texture tex(128, u32(slot & 3));
  SpanMix mix(tex.m);
  SelectSpanFillers(family6);
  // Read after the set is chosen, so that the entry belongs to that set.
  SpanFiller fill = SpanFillerTable[slot];
  for (auto _ : state) {
    for (const SpanState& s : mix.spans) {
      // A filler takes no arguments: its input is this global, loaded afresh for each span while
      // the mix stays as it was built.
      span_state = s;
      fill();
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * mix.pixels);
  SelectSpanFillers(0);
}

// Half-triangles of 40 rows, 1 to 200 pixels wide.
void run_halves(benchmark::State& state, int slot, int family6) {
  View view;
  Texture tex(128, u32(slot & 3));
  SelectSpanFillers(family6);
  SpanFiller fill = SpanFillerTable[slot];
  std::mt19937 rng(5);
  std::vector<AffineState> halves;
  i64 pixels = 0;
  for (int i = 0; i < 200; ++i) {
    AffineState a{};
    // The right edge gains a pixel per row, so 40 columns are kept free for it. A width of 200
    // gives an x of at most 358, and 358 + 200 + 40 is still inside the row.
    int width = 1 + int(rng() % 200), x = int(rng() % (599 - width - 40)), y = int(rng() % 300);
    a.long_x = x << 16, a.short_x = (x + width) << 16;
    a.long_slope = 0, a.short_slope = 1 << 16;
    a.rows = 41;
    a.row_address = ScreenBuffer + y * SCREEN_PITCH;
    a.pixels = tex.m.pixels, a.wrap_mask = tex.m.u_mask | tex.m.v_mask, a.log2_width = tex.m.log2_width;
    a.texel_lo = tex.m.texel_lo, a.texel_hi = tex.m.texel_hi;
    // Starts at column 2 of texture row 2, which is texel 258.
    a.texel = 2 * 128 + 2;
    a.x_du = 30000, a.x_dv = 9000;  // under half a texel per pixel: stays inside 128
    // Both whole parts are 0 here, so a plain step stays on the texel and the carry step goes down
    // one row of 128.
    a.x_step = ((a.x_dv >> 16) << 7) + (a.x_du >> 16), a.x_step_carry = a.x_step + 128;
    // The fractions fill the top of a 32-bit word, so an addition that overflows it marks a whole
    // texel passed.
    a.x_u_fraction_step = u32(a.x_du) << 16, a.x_v_fraction_step = u32(a.x_dv) << 16;
    a.edge_step = 128, a.edge_step_carry = 256;
    halves.push_back(a);
    // With a width of 10 the first row counts 11 pixels and the last one 50.
    for (int r = 0; r < 40; ++r) pixels += width + r + 1;
  }
  for (auto _ : state) {
    for (const AffineState& a : halves) {
      affine_state = a;
      fill();
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * pixels);
  SelectSpanFillers(0);
}

void BM_SpanSlot(benchmark::State& state) {
  const int slot = int(state.range(0)), set = int(state.range(1));
  // Slots below the limit read span_state and the others affine_state, so each kind needs its own
  // runner.
  if (slot < SPAN_SLOT_HALF_TRIANGLE) run_spans(state, slot, set);
  else run_halves(state, slot, set);
}

BENCHMARK(BM_SpanSlot)->ArgsProduct({benchmark::CreateDenseRange(0, 11, 1), {0, 1}})->ArgNames({"slot", "family6"});

}  // namespace
