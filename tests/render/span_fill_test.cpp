#include "render/span_fill.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster_support.h"

using namespace raster_test;

namespace {

// Every case runs with both processor sets.
class SpanFill : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { SelectSpanFillers(GetParam()); }
  void TearDown() override { SelectSpanFillers(0); }
  TestScreen screen;
};

// A span at constant depth (1/z = 1): u/z and v/z are u and v.
void constant_span(int x, int y, int count, f32 u0, f32 v0, f32 du, f32 dv) {
  SpanState& s = span_state;
  s.destination = ScreenBuffer + y * SCREEN_PITCH + x;
  s.left_x = x;
  s.count = count;
  s.left_iz = s.right_iz = 1.0f;
  s.left_uz = u0;
  s.left_vz = v0;
  // The two-point group divides by count + 2: its right values stand two
  // pixels beyond the right end.
  s.right_uz = u0 + du * f32(count + 2);
  s.right_vz = v0 + dv * f32(count + 2);
  s.diz_dx = 0.0f;
  s.duz_dx = du;
  s.dvz_dx = dv;
  s.diz_dx32 = 0.0f;
  s.duz_dx32 = du * 32.0f;
  s.dvz_dx32 = dv * 32.0f;
}

struct SpanCase {
  const char* what;
  int slot;
  int width;  // texture size (square)
  int x, count;
  f32 u0, v0, du, dv;
};

// Steps that fixed point holds exactly: perspective spans start on a
// multiple of 32, two-point spans have count + 2 a power of two, so that
// every division by a segment or span length is exact.
const SpanCase SPAN_CASES[] = {
    {"perspective, one segment", 0, 64, 64, 20, 0.0f, 0.0f, 0.5f, 0.25f},
    {"perspective, two full segments and a tail", 0, 64, 64, 70, 1.0f, 2.0f, 0.5f, 0.25f},
    {"perspective key", 1, 64, 64, 40, 0.0f, 0.0f, 0.25f, 0.125f},
    {"perspective wrap past both edges", 2, 16, 96, 50, 10.0f, 12.0f, 0.5f, 0.25f},
    {"perspective wrap key", 3, 16, 96, 50, 0.0f, 14.0f, 0.5f, 0.25f},
    {"perspective walking backwards", 0, 64, 128, 40, 30.0f, 20.0f, -0.5f, -0.25f},
    {"two-point", 4, 64, 3, 62, 0.0f, 5.0f, 0.5f, 0.125f},
    {"two-point key", 5, 64, 10, 30, 0.0f, 0.0f, 0.25f, 0.125f},
    {"two-point wrap", 6, 16, 250, 62, 8.0f, 3.0f, 0.5f, 0.25f},
    {"two-point wrap key", 7, 16, 250, 62, 0.0f, 15.0f, 0.5f, 0.25f},
    {"count 0: one pixel with the start texel", 0, 64, 64, 0, 5.5f, 6.5f, 0.5f, 0.25f},
    {"count 1: two pixels with the start texel", 4, 64, 100, 1, 5.5f, 6.5f, 1.0f, 1.0f},
};

TEST_P(SpanFill, SpansMatchHandWorkedTexels) {
  for (const SpanCase& c : SPAN_CASES) {
    SCOPED_TRACE(c.what);
    const bool key = c.slot & SPAN_SLOT_KEY, wrap = c.slot & SPAN_SLOT_WRAP;
    TestTexture tex(c.width, c.width, u32(c.slot & 3));
    span_texture(tex.m);
    constant_span(c.x, 7, c.count, c.u0, c.v0, c.du, c.dv);
    SpanFillerTable[c.slot]();
    const int pixels = std::max(c.count, 0) + 1;
    for (int i = 0; i < pixels; ++i) {
      // The last pixel repeats the texel before it.
      int j = (i == c.count && c.count > 0) ? i - 1 : i;
      u8 want = tex.texel(c.u0 + j * f64(c.du), c.v0 + j * f64(c.dv), wrap);
      if (key && want == 0) want = BACKGROUND;
      ASSERT_EQ(screen.at(c.x + i, 7), want) << "pixel " << i;
    }
    EXPECT_EQ(screen.at(c.x - 1, 7), BACKGROUND);
    EXPECT_EQ(screen.at(c.x + pixels, 7), BACKGROUND);
    std::fill(screen.memory.begin() + SCREEN_PITCH, screen.memory.end() - SCREEN_PITCH, BACKGROUND);
  }
}

// A perspective span from column 7 with one texel per pixel: the head of 25
// pixels divides by 25, whose reciprocal f32 holds a hair low, so the head's
// step is just under 1 and the walk falls one texel behind from its second
// pixel on. The walk is never reset: the full segment (columns 32-63, exact
// step) and the tail of 3 (64-66) keep the lag; column 67 repeats 66.
TEST_P(SpanFill, PerspectiveSegmentsFollowColumnsOfThirtyTwo) {
  TestTexture tex(64, 64, 0);
  span_texture(tex.m);
  constant_span(7, 0, 60, 0.0f, 0.0f, 1.0f, 0.0f);
  SpanFillerTable[SPAN_SLOT_PERSPECTIVE]();
  std::vector<int> want = {0};
  for (int col = 8; col <= 66; ++col) want.push_back(col - 8);
  want.push_back(58);
  for (int i = 0; i < int(want.size()); ++i) EXPECT_EQ(screen.at(7 + i, 0), want[i]) << "column " << 7 + i;
  EXPECT_EQ(screen.at(68, 0), BACKGROUND);
}

// u/z and 1/z vary: the walk is exact where a segment starts (columns 30,
// 32, 64, 96, 128) and linear in between; the span of 100 from column 30 ends
// with the repeated pixel at column 130.
TEST_P(SpanFill, PerspectiveIsExactAtSegmentStarts) {
  TestTexture tex(256, 1, 0);
  span_texture(tex.m);
  SpanState& s = span_state;
  s.destination = ScreenBuffer + 30;
  s.left_x = 30;
  s.count = 100;
  s.left_iz = 1.0f;
  s.left_uz = 0.1f;
  s.left_vz = 0.0f;
  s.diz_dx = -0.004f;
  s.duz_dx = 0.9f;
  s.dvz_dx = 0.0f;
  s.diz_dx32 = s.diz_dx * 32.0f;
  s.duz_dx32 = s.duz_dx * 32.0f;
  s.dvz_dx32 = 0.0f;
  SelectSpanFillers(GetParam());
  SpanFillerTable[0]();
  auto exact_u = [&](int col) {
    f64 n = col - 30;
    return (0.1 + n * f64(0.9f)) / (1.0 + n * f64(-0.004f));
  };
  for (int col : {30, 32, 64, 96, 128}) EXPECT_EQ(screen.at(col, 0), int(exact_u(col)) & 63) << "column " << col;
  EXPECT_EQ(screen.at(130, 0), screen.at(129, 0));
  EXPECT_EQ(screen.at(131, 0), BACKGROUND);
  // Linear within a segment: each step is the segment's mean slope.
  int rises = 0;
  for (int col = 33; col < 64; ++col) rises += screen.at(col, 0) != screen.at(col - 1, 0);
  EXPECT_GE(rises, 29);
}

// A two-point span whose ends lie at different depths: u = 0 at the left
// end (1/z = 1) and u = 32 / 0.5 = 64 at the right end, divided over
// count + 2 = 32 pixels: two texels a pixel, exactly.
TEST_P(SpanFill, TwoPointTakesEachEndAtItsOwnDepth) {
  TestTexture tex(64, 64, 0);
  span_texture(tex.m);
  SpanState& s = span_state;
  s.destination = ScreenBuffer + 5 * SCREEN_PITCH + 100;
  s.left_x = 100;
  s.count = 30;
  s.left_iz = 1.0f, s.left_uz = 0.0f, s.left_vz = 3.0f;
  s.right_iz = 0.5f, s.right_uz = 32.0f, s.right_vz = 1.5f;
  SpanFillerTable[SPAN_SLOT_TWO_POINT]();
  for (int i = 0; i < 30; ++i) EXPECT_EQ(screen.at(100 + i, 5), TestTexture::code(64, 2 * i, 3)) << "pixel " << i;
  EXPECT_EQ(screen.at(130, 5), TestTexture::code(64, 58, 3));
  EXPECT_EQ(screen.at(131, 5), BACKGROUND);
}

TEST_P(SpanFill, WrappingCarriesUIntoTheNextRowBeforeTheMask) {
  TestTexture tex(64, 64, MATERIAL_WRAP);
  span_texture(tex.m);
  for (auto [u, v, want_u, want_v] : {std::tuple{3.0f, 65.0f, 3, 1}, std::tuple{64.0f, 5.0f, 0, 6}}) {
    constant_span(200, 3, 0, u, v, 0.0f, 0.0f);
    SpanFillerTable[SPAN_SLOT_PERSPECTIVE + SPAN_SLOT_WRAP]();
    EXPECT_EQ(screen.at(200, 3), TestTexture::code(64, want_u, want_v)) << u << "," << v;
  }
}

TEST_P(SpanFill, ColourKeySkipsTheRepeatedLastPixelToo) {
  TestTexture tex(16, 16, MATERIAL_KEY);
  span_texture(tex.m);
  // u from 0.75 down by 0.5: texels (0,0), (0,0)->repeat: all three pixels skip colour 0.
  constant_span(64, 1, 2, 0.75f, 0.0f, -0.25f, 0.0f);
  for (int slot : {1, 5}) {
    SpanFillerTable[slot]();
    EXPECT_EQ(screen.at(64, 1), BACKGROUND);
    EXPECT_EQ(screen.at(65, 1), BACKGROUND);
    EXPECT_EQ(screen.at(66, 1), BACKGROUND);
  }
}

// One half of a triangle: rows from the long edge toward the short edge.
void affine_half(const Material& m, int y, i32 long_x, i32 short_x, i32 long_slope, i32 short_slope, int rows,
                 f32 u0, f32 v0, f32 du, f32 dv, f32 edge_du, f32 edge_dv) {
  AffineState& a = affine_state;
  const i32 k = m.log2_width;
  const i32 ufix = i32(u0 * 65536), vfix = i32(v0 * 65536);
  a.texel = i32(((u32(vfix >> (16 - k))) & m.v_mask) + (u32(ufix >> 16) & m.u_mask));
  a.u_fraction = u32(ufix) << 16;
  a.v_fraction = u32(vfix) << 16;
  auto steps = [k](f32 fu, f32 fv, i32& step, i32& carry, u32& uf, u32& vf) {
    i32 u = i32(fu * 65536), v = i32(fv * 65536);
    step = ((v >> 16) << k) + (u >> 16);
    carry = step + (1 << k);
    uf = u32(u) << 16;
    vf = u32(v) << 16;
  };
  steps(du, dv, a.x_step, a.x_step_carry, a.x_u_fraction_step, a.x_v_fraction_step);
  steps(edge_du, edge_dv, a.edge_step, a.edge_step_carry, a.edge_u_fraction_step, a.edge_v_fraction_step);
  a.x_du = i32(du * 65536);
  a.x_dv = i32(dv * 65536);
  a.long_x = long_x;
  a.short_x = short_x;
  a.long_slope = long_slope;
  a.short_slope = short_slope;
  a.rows = rows + 1;
  a.row_address = ScreenBuffer + y * SCREEN_PITCH;
  a.pixels = m.pixels;
  a.wrap_mask = m.u_mask | m.v_mask;
  a.log2_width = k;
  a.texel_lo = m.texel_lo;
  a.texel_hi = m.texel_hi;
}

// Long x 100.5, short x 90.2: written right to left from column 100 to 90
// (11 pixels, the last repeating the texel before it); the next row starts
// one texel row further down the long edge.
TEST_P(SpanFill, HalfTriangleRowsRunFromTheLongEdge) {
  for (int slot = SPAN_SLOT_HALF_TRIANGLE; slot < SPAN_SLOTS; ++slot) {
    SCOPED_TRACE(slot);
    const bool key = slot & SPAN_SLOT_KEY, wrap = slot & SPAN_SLOT_WRAP;
    TestTexture tex(16, 16, u32(slot & 3));
    affine_half(tex.m, 20, i32(100.5 * 65536), i32(90.2 * 65536), 65536, -65536, 2, 2.0f, 3.0f, 1.0f, 0.0f, 0.0f,
                1.0f);
    SpanFillerTable[slot]();
    EXPECT_EQ(affine_state.rows, 0);
    EXPECT_EQ(affine_state.long_x, i32(100.5 * 65536) + 2 * 65536);
    EXPECT_EQ(affine_state.row_address, ScreenBuffer + 22 * SCREEN_PITCH);
    for (int row = 0; row < 2; ++row) {
      const int first = 100 + row, last = 90 - row;
      for (int col = first; col >= last; --col) {
        int walked = std::min(first - col, first - last - 1);
        u8 want = tex.texel(2.0 + walked, 3.0 + row, wrap);
        if (key && want == 0) want = BACKGROUND;
        EXPECT_EQ(screen.at(col, 20 + row), want) << "row " << row << " column " << col;
      }
      EXPECT_EQ(screen.at(first + 1, 20 + row), BACKGROUND);
      EXPECT_EQ(screen.at(last - 1, 20 + row), BACKGROUND);
    }
    std::fill(screen.memory.begin() + SCREEN_PITCH, screen.memory.end() - SCREEN_PITCH, BACKGROUND);
  }
}

// A second call continues the long edge where the first left it.
TEST_P(SpanFill, HalfTriangleSecondCallContinuesTheLongEdge) {
  TestTexture tex(16, 16, 0);
  affine_half(tex.m, 0, 10 << 16, 10 << 16, 0, 65536, 2, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f);
  SpanFillerTable[SPAN_SLOT_HALF_TRIANGLE]();
  affine_state.rows = 2;  // one more row, a new short edge
  affine_state.short_x = 13 << 16;
  SpanFillerTable[SPAN_SLOT_HALF_TRIANGLE]();
  // Row 2 starts at column 10 with texel row 2.
  EXPECT_EQ(screen.at(10, 2), TestTexture::code(16, 0, 2));
  EXPECT_EQ(screen.at(12, 2), TestTexture::code(16, 2, 2));
  EXPECT_EQ(screen.at(13, 2), TestTexture::code(16, 2, 2));
}

// Texture coordinates far outside a non-wrapping texture (broken data) read
// through the wrap mask instead of outside the texture's memory.
TEST_P(SpanFill, NonWrappingSlotsNeverReadOutsideTheirTexture) {
  TestTexture tex(64, 64, 0);
  span_texture(tex.m);
  for (int slot : {0, 1, 4, 5}) {
    constant_span(64, 0, 100, 1.0e6f, -5.0e5f, 3000.0f, -700.0f);
    SpanFillerTable[slot]();
    constant_span(0, 1, 0, -1.0e9f, 1.0e9f, 0.0f, 0.0f);
    SpanFillerTable[slot]();
  }
  TestTexture small(16, 16, 0);
  affine_half(small.m, 5, 300 << 16, 100 << 16, 0, 0, 3, 0.0f, 0.0f, 2000.0f, 3000.0f, -5000.0f, 800.0f);
  SpanFillerTable[SPAN_SLOT_HALF_TRIANGLE]();
  SUCCEED();  // under AddressSanitizer, any read outside would have stopped the test
}

INSTANTIATE_TEST_SUITE_P(BothSets, SpanFill, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Family6" : "Generic"; });

// The two sets give identical pixels on random spans and half-triangles of
// every slot.
TEST(SpanFillSets, GiveIdenticalPixels) {
  TestScreen screen;
  std::mt19937 rng(1234);
  auto real = [&](f64 lo, f64 hi) { return f32(std::uniform_real_distribution<f64>(lo, hi)(rng)); };
  auto whole = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<u8> first(SCREEN_PITCH * SCREEN_H);
  for (int round = 0; round < 400; ++round) {
    const int slot = round % SPAN_SLOTS;
    const int size = 1 << whole(2, 8);
    TestTexture tex(size, whole(1, 2) == 1 ? size : size / 2, u32(slot & 3));
    span_texture(tex.m);
    const int x = whole(0, 599), y = whole(0, 359), count = whole(-2, 599 - x);
    const f32 iz = real(0.01, 2.0), diz = real(-0.5, 0.5) * iz / 600.0f;
    const f32 su = f32(size), u = real(0, su) * iz, v = real(0, su / 2) * iz;
    const f32 du = real(-2, 2) * iz, dv = real(-2, 2) * iz;
    const i32 lx = whole(0, 599) << 16, sx = whole(0, 599) << 16, ls = whole(-3, 3) << 15, ss = whole(-3, 3) << 15;
    const int rows = whole(1, 360 - y);
    const f32 edge_du = real(-2, 2), edge_dv = real(-2, 2);
    std::fill(ScreenBuffer, ScreenBuffer + SCREEN_PITCH * SCREEN_H, BACKGROUND);
    for (int set = 0; set < 2; ++set) {
      SelectSpanFillers(set);
      if (slot < SPAN_SLOT_HALF_TRIANGLE) {
        SpanState& s = span_state;
        s.destination = ScreenBuffer + y * SCREEN_PITCH + x;
        s.left_x = x;
        s.count = count;
        s.left_iz = iz, s.left_uz = u, s.left_vz = v;
        s.right_iz = iz + diz * count, s.right_uz = u + du * count, s.right_vz = v + dv * count;
        s.diz_dx = diz, s.duz_dx = du / 40.0f, s.dvz_dx = dv / 40.0f;
        s.diz_dx32 = s.diz_dx * 32.0f, s.duz_dx32 = s.duz_dx * 32.0f, s.dvz_dx32 = s.dvz_dx * 32.0f;
      } else {
        affine_half(tex.m, y, lx, sx, ls, ss, rows, u, v, du, dv, edge_du, edge_dv);
      }
      SpanFillerTable[slot]();
      if (set == 0) std::copy(ScreenBuffer, ScreenBuffer + SCREEN_PITCH * SCREEN_H, first.begin());
      else ASSERT_TRUE(std::equal(first.begin(), first.end(), ScreenBuffer)) << "round " << round << " slot " << slot;
      std::fill(ScreenBuffer, ScreenBuffer + SCREEN_PITCH * SCREEN_H, BACKGROUND);
    }
  }
  SelectSpanFillers(0);
  EXPECT_TRUE(screen.guards_intact());
}

TEST(SpanFillSets, SelectFillsEverySlotFromOneSet) {
  SelectSpanFillers(1);
  SelectSpanFillers(0);
  const SpanFiller generic[SPAN_SLOTS] = {SpanPersp,  SpanPerspKey,  SpanPerspWrap,  SpanPerspWrapKey,
                                          SpanLinear, SpanLinearKey, SpanLinearWrap, SpanLinearWrapKey,
                                          HalfAffine, HalfAffineKey, HalfAffineWrap, HalfAffineWrapKey};
  for (int i = 0; i < SPAN_SLOTS; ++i) EXPECT_EQ(SpanFillerTable[i], generic[i]) << i;
  SelectSpanFillers(1);
  EXPECT_EQ(SpanFillerTable[0], SpanPerspP6);
  EXPECT_EQ(SpanFillerTable[11], HalfAffineWrapKeyP6);
  SelectSpanFillers(0);
}

}  // namespace
