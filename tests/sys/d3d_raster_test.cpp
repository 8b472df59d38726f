#include "sys/d3d_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// An 8 x 8 5-6-5 surface, all black.
struct Surface {
  std::vector<u16> pixels = std::vector<u16>(64, 0);
  RasterTarget target() { return RasterTarget{reinterpret_cast<u8*>(pixels.data()), 16, 8, 8, false, 0, 0, 8, 8}; }
  u16 at(int x, int y) const { return pixels[size_t(y) * 8 + size_t(x)]; }
  // The pixels that are not black, as a picture of '#' and '.'.
  std::string drawn(int w = 8, int h = 8) const {
    std::string s;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) s += at(x, y) ? '#' : '.';
      s += '\n';
    }
    return s;
  }
};

D3DTLVERTEX vertex(f32 x, f32 y, D3DCOLOR colour = 0xFFFFFFFF, f32 u = 0, f32 v = 0, f32 rhw = 1) {
  return D3DTLVERTEX{x, y, 0.5f, rhw, colour, 0, u, v};
}

RasterMode flat() { return RasterMode{}; }

u16 rgb565(int r, int g, int b) { return u16(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3)); }

}  // namespace

TEST(D3DRaster, ATriangleCoversThePixelCentresInsideAndOnItsTopAndLeftEdges) {
  Surface s;
  auto t = s.target();
  raster_triangle(t, flat(), vertex(0, 0), vertex(4, 0), vertex(0, 4));
  EXPECT_EQ(s.drawn(6, 5),
            "####..\n"
            "###...\n"
            "##....\n"
            "#.....\n"
            "......\n");
  EXPECT_EQ(s.at(0, 0), 0xFFFF);
}

TEST(D3DRaster, TwoTrianglesSharingAnEdgeDrawEachPixelOnce) {
  Surface s;
  auto t = s.target();
  RasterMode blend = flat();
  blend.blend = true;
  const D3DCOLOR half_white = 0x80FFFFFF;
  raster_triangle(t, blend, vertex(0, 0, half_white), vertex(4, 0, half_white), vertex(4, 4, half_white));
  raster_triangle(t, blend, vertex(0, 0, half_white), vertex(4, 4, half_white), vertex(0, 4, half_white));
  const u16 once = rgb565(128, 128, 128);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(s.at(x, y), (x < 4 && y < 4) ? once : 0) << x << "," << y;
}

TEST(D3DRaster, ColoursAreFlatFromTheFirstVertexOrShadedAcross) {
  Surface s;
  auto t = s.target();
  const D3DTLVERTEX a = vertex(0, 0, 0xFFFF0000), b = vertex(8, 0, 0xFF000000), c = vertex(0, 8, 0xFFFF0000);
  raster_triangle(t, flat(), a, b, c);
  EXPECT_EQ(s.at(4, 0), rgb565(255, 0, 0));
  RasterMode gouraud = flat();
  gouraud.gouraud = true;
  raster_triangle(t, gouraud, a, b, c);
  EXPECT_EQ(s.at(4, 0), rgb565(128, 0, 0));  // halfway: 127.5 rounds up
  EXPECT_EQ(s.at(0, 3), rgb565(255, 0, 0));
}

TEST(D3DRaster, TexturesAreSampledWithPerspective) {
  // A 10 x 1 texture whose texel i is grey 10 * i; the 8-pixel span runs
  // from u = 0 at rhw 1 to u = 1 at rhw 0.25.
  std::vector<u32> texels;
  for (int i = 0; i < 10; ++i) texels.push_back(0xFF000000u | u32(10 * i) * 0x010101u);
  RasterTexture tex{texels.data(), nullptr, 10, 1};
  RasterMode m = flat();
  m.texture = &tex;
  const D3DTLVERTEX a = vertex(0, 0, 0xFFFFFFFF, 0, 0, 1.0f), b = vertex(8, 0, 0xFFFFFFFF, 1, 0, 0.25f),
                    c = vertex(0, 2, 0xFFFFFFFF, 0, 1, 1.0f);
  for (bool perspective : {true, false}) {
    SCOPED_TRACE(perspective);
    Surface s;
    auto t = s.target();
    m.perspective = perspective;
    raster_triangle(t, m, a, b, c);
    // Pixel 4: u = 0.125 / 0.625 = 0.2 (texel 2) with perspective, 0.5 (texel 5) without.
    const int g = perspective ? 20 : 50;
    EXPECT_EQ(s.at(4, 0), rgb565(g, g, g));
  }
}

TEST(D3DRaster, FilteringWeighsTheFourNearestTexelsAndWrapsAtTheEdge) {
  // Texels black and white; the 4-pixel span runs over the texture once, so
  // pixel x samples texel position x / 2: half a texel back from each
  // texel's centre at even pixels (the first between the last texel and the
  // first), on a texel's centre at odd ones.
  const u32 texels[2] = {0xFF000000u, 0xFFFFFFFFu};
  RasterTexture tex{texels, nullptr, 2, 1};
  RasterMode m = flat();
  m.texture = &tex;
  m.linear = true;
  Surface s;
  auto t = s.target();
  raster_triangle(t, m, vertex(0, 0, 0xFFFFFFFF, 0, 0), vertex(4, 0, 0xFFFFFFFF, 1, 0), vertex(0, 2, 0xFFFFFFFF, 0, 1));
  const int want[4] = {128, 0, 128, 255};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(s.at(x, 0), rgb565(want[x], want[x], want[x])) << x;
}

TEST(D3DRaster, KeyedTexelsAreNotDrawnAndAlphaBlendsOverThePixelBelow) {
  const u32 texels[4] = {0xFFFF0000u, 0x00FFFFFFu, 0xFF00FF00u, 0x80FFFFFFu};
  const u8 keyed[4] = {1, 0, 0, 0};
  RasterTexture tex{texels, keyed, 2, 2};
  RasterMode m = flat();
  m.texture = &tex;
  m.blend = true;
  m.modulate_alpha = true;
  Surface s;
  for (u16& p : s.pixels) p = rgb565(0, 0, 248);
  auto t = s.target();
  // A 2 x 2 square over the 2 x 2 texture, one texel a pixel.
  raster_triangle(t, m, vertex(0, 0, 0xFFFFFFFF, 0, 0), vertex(2, 0, 0xFFFFFFFF, 1, 0), vertex(2, 2, 0xFFFFFFFF, 1, 1));
  raster_triangle(t, m, vertex(0, 0, 0xFFFFFFFF, 0, 0), vertex(2, 2, 0xFFFFFFFF, 1, 1), vertex(0, 2, 0xFFFFFFFF, 0, 1));
  EXPECT_EQ(s.at(0, 0), rgb565(0, 0, 248));   // the colour key
  EXPECT_EQ(s.at(1, 0), rgb565(0, 0, 248));   // alpha 0
  EXPECT_EQ(s.at(0, 1), rgb565(0, 255, 0));   // opaque
  EXPECT_EQ(s.at(1, 1), rgb565(128, 128, 252));  // half white over blue
}

TEST(D3DRaster, StipplingDrawsAsManyPixelsOfTheirPatternAsTheAlphaAsks) {
  for (int alpha : {0, 64, 128, 255}) {
    SCOPED_TRACE(alpha);
    Surface s;
    auto t = s.target();
    RasterMode m = flat();
    m.stipple = true;
    const D3DCOLOR c = (u32(alpha) << 24) | 0xFFFFFF;
    raster_triangle(t, m, vertex(0, 0, c), vertex(4, 0, c), vertex(4, 4, c));
    raster_triangle(t, m, vertex(0, 0, c), vertex(4, 4, c), vertex(0, 4, c));
    int drawn = 0;
    for (u16 p : s.pixels) drawn += p != 0;
    EXPECT_EQ(drawn, alpha == 255 ? 16 : alpha / 16);
  }
}

TEST(D3DRaster, ALineCoversBothEndsAndStaysInsideTheClip) {
  Surface s;
  auto t = s.target();
  raster_line(t, flat(), vertex(1, 1), vertex(5, 3));
  EXPECT_EQ(s.drawn(7, 5),
            ".......\n"
            ".#.....\n"
            "..##...\n"
            "....##.\n"
            ".......\n");
  Surface c;
  auto ct = c.target();
  ct.clip_x0 = 2;
  ct.clip_x1 = 5;
  raster_line(ct, flat(), vertex(-1e6f, 4), vertex(1e6f, 4));
  EXPECT_EQ(c.drawn(8, 5), "........\n........\n........\n........\n..###...\n");
}

TEST(D3DRaster, BrokenVerticesDrawNothingAndHugeOnesStayInside) {
  Surface s;
  auto t = s.target();
  raster_triangle(t, flat(), vertex(NAN, 0), vertex(4, 0), vertex(0, 4));
  raster_triangle(t, flat(), vertex(INFINITY, 0), vertex(4, 0), vertex(0, 4));
  raster_line(t, flat(), vertex(0, NAN), vertex(4, 4));
  for (u16 p : s.pixels) EXPECT_EQ(p, 0);
  raster_triangle(t, flat(), vertex(-1e6f, -1e6f), vertex(1e6f, -1e6f), vertex(0, 1e6f));
  for (u16 p : s.pixels) EXPECT_EQ(p, 0xFFFF);
}

TEST(D3DRaster, TheQuickTextureLoopDrawsWhatTheGeneralLoopDraws) {
  // Textures whose texels vary, some of the key and some of alpha 0, drawn
  // once with their packed forms (the quick loop) and once without (the
  // general loop) by many triangles: the two must give the same pixels.
  struct Texture {
    int w, h;
    std::vector<u32> argb;
    std::vector<u8> keyed, clear, either;
    std::vector<u16> p565, p555;
  };
  auto make = [](int w, int h, bool with_clear = true) {
    Texture t{w, h, {}, {}, {}, {}, {}, {}};
    for (int i = 0; i < w * h; ++i) {
      const u32 c = u32(i) * 2654435761u;
      const bool transparent = with_clear && i % 7 == 3;
      t.argb.push_back((transparent ? 0u : 0xFF000000u) | (c & 0xFFFFFF));
      t.keyed.push_back(i % 5 == 1);
      t.clear.push_back(transparent);
      t.either.push_back(t.keyed.back() | t.clear.back());
      const u32 r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      t.p565.push_back(u16(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3)));
      t.p555.push_back(u16(((r & 0xF8) << 7) | ((g & 0xF8) << 2) | (b >> 3)));
    }
    return t;
  };
  const Texture square = make(16, 8), odd = make(12, 10), solid = make(8, 16, false);
  u32 seed = 12345;
  auto next = [&seed](f32 lo, f32 hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * f32((seed >> 8) & 0xFFFF) / 65535.0f;
  };
  struct Case {
    const char* name;
    const Texture* tex;
    bool keyed, blend, stipple, perspective, rgb555, linear = false;
  } cases[] = {
      {"opaque", &square, false, false, false, true, false},
      {"opaque, not whole powers of two", &odd, false, false, false, true, false},
      {"keyed", &square, true, false, false, true, true},
      {"keyed and blended", &odd, true, true, false, true, false},
      {"blended", &square, false, true, false, true, false},
      {"stippled", &square, false, false, true, true, false},
      {"without perspective", &square, true, false, false, false, false},
      {"filtered", &square, false, false, false, true, false, true},
      {"filtered, keyed, not whole powers of two", &odd, true, false, false, true, true, true},
      {"filtered, blended, alpha 255 throughout", &solid, true, true, false, true, false, true},
      {"filtered without perspective", &solid, false, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Texture& t = *c.tex;
    const RasterTexture general{t.argb.data(), c.keyed ? t.keyed.data() : nullptr, t.w, t.h};
    const bool any_clear = std::find(t.clear.begin(), t.clear.end(), 1) != t.clear.end();
    const RasterTexture quick{t.argb.data(),
                              c.keyed ? t.keyed.data() : nullptr,
                              t.w,
                              t.h,
                              t.p565.data(),
                              t.p555.data(),
                              any_clear ? t.clear.data() : nullptr,
                              t.either.data(),
                              true};
    std::vector<u16> a(64 * 48, 0x1234), b(64 * 48, 0x1234);
    const RasterTarget ta{reinterpret_cast<u8*>(a.data()), 128, 64, 48, c.rgb555, 0, 0, 64, 48};
    const RasterTarget tb{reinterpret_cast<u8*>(b.data()), 128, 64, 48, c.rgb555, 0, 0, 64, 48};
    RasterMode m{};
    m.blend = c.blend;
    m.stipple = c.stipple;
    m.perspective = c.perspective;
    m.linear = c.linear;
    for (int n = 0; n < 200; ++n) {
      D3DTLVERTEX v[3];
      for (D3DTLVERTEX& p : v)
        p = D3DTLVERTEX{next(-8, 72), next(-8, 56), 0.5f, next(0.05f, 2.0f), 0xFFFFFFFF, 0, next(-3, 3), next(-3, 3)};
      m.texture = &general;
      raster_triangle(ta, m, v[0], v[1], v[2]);
      m.texture = &quick;
      raster_triangle(tb, m, v[0], v[1], v[2]);
    }
    int differ = 0;
    for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
    EXPECT_EQ(differ, 0);
  }
}
