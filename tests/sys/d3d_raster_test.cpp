#include "sys/d3d_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// Every width of the span loops this processor can run, the plain first.
std::vector<RasterLanes> lanes_to_run() {
  std::vector<RasterLanes> out;
  for (RasterLanes l : {RasterLanes::plain, RasterLanes::avx2, RasterLanes::avx512})
    if (l <= raster_lanes_available()) out.push_back(l);
  return out;
}

// The loops held to a width while it lives, then the widest again.
struct LanesHeld {
  explicit LanesHeld(RasterLanes l) { EXPECT_EQ(raster_lanes_set(l), l); }
  ~LanesHeld() { raster_lanes_set(raster_lanes_available()); }
};

}  // namespace

TEST(D3DRaster, ATriangleCoversThePixelCentresInsideAndOnItsTopAndLeftEdges) {
  // Pixel (x, y) is the square from (x, y) to (x + 1, y + 1); it is drawn
  // when its centre lies inside, or on a top or left edge.
  struct Case {
    const char* name;
    D3DTLVERTEX a, b, c;
    const char* picture;
  } cases[] = {
      {"corners on pixel corners", vertex(0, 0), vertex(4, 0), vertex(0, 4),
       "###...\n"
       "##....\n"
       "#.....\n"
       "......\n"
       "......\n"},
      {"top and left edges a twentieth past the first row and column", vertex(0.05f, 0.05f), vertex(5.05f, 0.05f),
       vertex(0.05f, 5.05f),
       "#####.\n"
       "####..\n"
       "###...\n"
       "##....\n"
       "#.....\n"},
      {"top and left edges through pixel centres are drawn", vertex(1.5f, 0.5f), vertex(4.5f, 0.5f),
       vertex(1.5f, 3.5f),
       ".###..\n"
       ".##...\n"
       ".#....\n"
       "......\n"
       "......\n"},
      {"bottom and right edges through pixel centres are not", vertex(4.5f, 0.5f), vertex(4.5f, 3.5f),
       vertex(1.5f, 3.5f),
       "......\n"
       "...#..\n"
       "..##..\n"
       "......\n"
       "......\n"},
      {"a sliver between two centres draws nothing", vertex(0.6f, 0.2f), vertex(5.4f, 0.3f), vertex(0.6f, 0.4f),
       "......\n"
       "......\n"
       "......\n"
       "......\n"
       "......\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s;
    auto t = s.target();
    raster_triangle(t, flat(), c.a, c.b, c.c);
    EXPECT_EQ(s.drawn(6, 5), c.picture);
    // Either winding gives the same pixels.
    Surface r;
    auto rt = r.target();
    raster_triangle(rt, flat(), c.a, c.c, c.b);
    EXPECT_EQ(r.drawn(6, 5), c.picture);
  }
}

TEST(D3DRaster, TrianglesThatTileAShapeDrawEachPixelInsideItOnceAndNoOther) {
  // Each mesh is drawn in half-transparent white over black: a pixel drawn
  // twice would be lighter, a gap would stay black. Every way of cutting the
  // same shape must draw the same pixels.
  using Tri = std::array<D3DTLVERTEX, 3>;
  auto fan = [](D3DTLVERTEX centre, std::vector<D3DTLVERTEX> ring) {
    std::vector<Tri> tris;
    for (size_t i = 0; i < ring.size(); ++i) tris.push_back({centre, ring[i], ring[(i + 1) % ring.size()]});
    return tris;
  };
  const D3DCOLOR half = 0x80FFFFFF;
  // A quad with no pixel centre on its outline.
  const D3DTLVERTEX q0 = vertex(0.3f, 0.7f, half), q1 = vertex(7.6f, 1.2f, half), q2 = vertex(6.8f, 7.4f, half),
                    q3 = vertex(1.1f, 6.6f, half);
  // A square with its corners on pixel centres: its top and left edges run
  // through the centres of row 0 and column 0, its bottom and right edges
  // through those of row 7 and column 7.
  const D3DTLVERTEX s0 = vertex(0.5f, 0.5f, half), s1 = vertex(7.5f, 0.5f, half), s2 = vertex(7.5f, 7.5f, half),
                    s3 = vertex(0.5f, 7.5f, half);
  // The 3D view's outline: top and left a twentieth past the first row and
  // column, right on the surface's edge, bottom most of a row past a centre.
  const D3DTLVERTEX v0 = vertex(0.05f, 0.05f, half), v1 = vertex(8.0f, 0.05f, half), v2 = vertex(8.0f, 6.85f, half),
                    v3 = vertex(0.05f, 6.85f, half);
  // Which pixel centres lie strictly inside the quad, worked out on their own.
  std::string inside_quad;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const D3DTLVERTEX* q[4] = {&q0, &q1, &q2, &q3};
      bool in = true;
      for (int i = 0; i < 4; ++i) {
        const D3DTLVERTEX &p = *q[i], &n = *q[(i + 1) % 4];
        in = in && (f64(n.sx) - p.sx) * (y + 0.5 - p.sy) - (f64(n.sy) - p.sy) * (x + 0.5 - p.sx) > 0;
      }
      inside_quad += in ? '#' : '.';
    }
    inside_quad += '\n';
  }
  const std::string square = "#######.\n#######.\n#######.\n#######.\n#######.\n#######.\n#######.\n........\n";
  const std::string view = "########\n########\n########\n########\n########\n########\n########\n........\n";
  struct Case {
    const char* name;
    std::vector<Tri> tris;
    const std::string& picture;
  } cases[] = {
      {"quad cut along one diagonal", {{q0, q1, q2}, {q0, q2, q3}}, inside_quad},
      {"quad cut along the other", {{q0, q1, q3}, {q1, q2, q3}}, inside_quad},
      {"quad as a fan round an inner point", fan(vertex(3.7f, 4.2f, half), {q0, q1, q2, q3}), inside_quad},
      {"square cut along a diagonal through centres", {{s0, s1, s2}, {s0, s2, s3}}, square},
      {"square as a fan round a pixel centre", fan(vertex(4.5f, 4.5f, half), {s0, s1, s2, s3}), square},
      {"square as a fan round a point on a pixel corner", fan(vertex(3, 5, half), {s0, s1, s2, s3}), square},
      {"the view's outline in two", {{v0, v1, v2}, {v0, v2, v3}}, view},
      {"the view's outline as a fan", fan(vertex(2.5f, 3.5f, half), {v0, v1, v2, v3}), view},
  };
  RasterMode blend = flat();
  blend.blend = true;
  const u16 once = rgb565(128, 128, 128);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Surface s;
    auto t = s.target();
    for (const Tri& tri : c.tris) raster_triangle(t, blend, tri[0], tri[1], tri[2]);
    EXPECT_EQ(s.drawn(), c.picture);
    for (u16 p : s.pixels) EXPECT_TRUE(p == 0 || p == once) << std::hex << p;
  }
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
  // Corners on pixel centres, so that pixel (4, 0) lies halfway along the top edge.
  const D3DTLVERTEX a = vertex(0.5f, 0.5f, 0xFFFF0000), b = vertex(8.5f, 0.5f, 0xFF000000),
                    c = vertex(0.5f, 8.5f, 0xFFFF0000);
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
  // from u = 0 at rhw 1 to u = 1 at rhw 0.25, from pixel centre to pixel centre.
  std::vector<u32> texels;
  for (int i = 0; i < 10; ++i) texels.push_back(0xFF000000u | u32(10 * i) * 0x010101u);
  RasterTexture tex{texels.data(), nullptr, 10, 1};
  RasterMode m = flat();
  m.texture = &tex;
  const D3DTLVERTEX a = vertex(0.5f, 0.5f, 0xFFFFFFFF, 0, 0, 1.0f), b = vertex(8.5f, 0.5f, 0xFFFFFFFF, 1, 0, 0.25f),
                    c = vertex(0.5f, 2.5f, 0xFFFFFFFF, 0, 1, 1.0f);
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
  // Texels black and white; the 4-pixel span runs over the texture once
  // from the first pixel's centre, so pixel x samples texel position x / 2:
  // half a texel back from each
  // texel's centre at even pixels (the first between the last texel and the
  // first), on a texel's centre at odd ones.
  const u32 texels[2] = {0xFF000000u, 0xFFFFFFFFu};
  RasterTexture tex{texels, nullptr, 2, 1};
  RasterMode m = flat();
  m.texture = &tex;
  m.linear = true;
  Surface s;
  auto t = s.target();
  raster_triangle(t, m, vertex(0.5f, 0.5f, 0xFFFFFFFF, 0, 0), vertex(4.5f, 0.5f, 0xFFFFFFFF, 1, 0),
                  vertex(0.5f, 2.5f, 0xFFFFFFFF, 0, 1));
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
  // once with their packed forms (the quick loop, in each width the
  // processor has) and once without (the general loop) by many triangles:
  // the two must give the same pixels.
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
  for (const RasterLanes lanes : lanes_to_run())
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ", lanes " << int(lanes));
    LanesHeld held(lanes);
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

TEST(D3DRaster, ATranslucentColourBlendsOverEveryPixelValueByItsAlpha) {
  // A 256 x 256 surface holding every 16-bit value once, covered by a
  // translucent flat square: each pixel becomes source x alpha + below x
  // (255 - alpha), over 255 and rounded, channel by channel, with the pixel
  // below widened to 8 bits per channel and the result cut back.
  auto widen = [](int field, int bits) {
    return bits == 5 ? (field << 3) | (field >> 2) : (field << 2) | (field >> 4);
  };
  struct Case {
    D3DCOLOR colour;
    bool rgb555;
  } cases[] = {{0x80FFFFFF, false}, {0x40123456, true}, {0xC0FF8000, false}, {0x01FFFFFF, true}, {0xFF3070B0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.colour << (c.rgb555 ? " 5-5-5" : " 5-6-5"));
    std::vector<u16> pixels(65536);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = u16(i);
    const RasterTarget t{reinterpret_cast<u8*>(pixels.data()), 512, 256, 256, c.rgb555, 0, 0, 256, 256};
    RasterMode blend = flat();
    blend.blend = true;
    raster_triangle(t, blend, vertex(0, 0, c.colour), vertex(256, 0, c.colour), vertex(256, 256, c.colour));
    raster_triangle(t, blend, vertex(0, 0, c.colour), vertex(256, 256, c.colour), vertex(0, 256, c.colour));
    const int a = int(c.colour >> 24);
    const int src[3] = {int(c.colour >> 16) & 255, int(c.colour >> 8) & 255, int(c.colour) & 255};
    const int green_bits = c.rgb555 ? 5 : 6, red_shift = c.rgb555 ? 10 : 11;
    int wrong = 0;
    for (int p = 0; p < 65536; ++p) {
      const int below[3] = {widen((p >> red_shift) & 31, 5), widen((p >> 5) & ((1 << green_bits) - 1), green_bits),
                            widen(p & 31, 5)};
      int out[3];
      for (int k = 0; k < 3; ++k) out[k] = (src[k] * a + below[k] * (255 - a) + 127) / 255;
      const u16 want = u16(((out[0] >> 3) << red_shift) | ((out[1] >> (8 - green_bits)) << 5) | (out[2] >> 3));
      wrong += pixels[size_t(p)] != want;
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(D3DRaster, EveryWidthOfTheLoopsDrawsWhatThePlainLoopsDraw) {
  // Many triangles of colours, flat or shaded from corner to corner,
  // translucent, stippled or opaque, with every alpha from 0 to 255, over a
  // surface of many pixel values (the 5-5-5 ones with their spare top bit
  // set too), drawn by the plain loops and by each wider twin the
  // processor has: every pixel must come out the same.
  struct Case {
    const char* name;
    bool gouraud, blend, stipple, rgb555;
  } cases[] = {
      {"flat, blended", false, true, false, false},
      {"flat, blended, 5-5-5", false, true, false, true},
      {"shaded, blended", true, true, false, false},
      {"shaded, blended, 5-5-5", true, true, false, true},
      {"flat, blended and stippled", false, true, true, false},
      {"shaded, opaque", true, false, false, false},
  };
  auto draw = [](const Case& c, RasterLanes lanes) {
    LanesHeld held(lanes);
    std::vector<u16> pixels(96 * 64);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = u16(i * 40503u);
    const RasterTarget t{reinterpret_cast<u8*>(pixels.data()), 192, 96, 64, c.rgb555, 0, 0, 96, 64};
    RasterMode m{};
    m.gouraud = c.gouraud;
    m.blend = c.blend;
    m.stipple = c.stipple;
    u32 seed = 777;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    auto at = [&next](int lo, int hi) { return f32(lo) + f32(hi - lo) * f32(next() & 0xFFFF) / 65535.0f; };
    for (int n = 0; n < 300; ++n) {
      D3DTLVERTEX v[3];
      for (D3DTLVERTEX& p : v) {
        // Alphas of 0 and 255 come often, to reach the loops' own ways with them.
        const u32 alpha = n % 5 == 0 ? 0u : n % 5 == 1 ? 255u : next() & 0xFF;
        p = vertex(at(-10, 106), at(-10, 74), (alpha << 24) | (next() & 0xFFFFFF));
      }
      raster_triangle(t, m, v[0], v[1], v[2]);
    }
    // Long spans along whole rows, one reaching the row's end.
    for (int y = 0; y < 64; y += 7) {
      const D3DCOLOR a = 0x80336699u, b = 0x40FFCC00u;
      raster_triangle(t, m, vertex(0, f32(y), a), vertex(96, f32(y), b), vertex(96, f32(y + 3), a));
    }
    return pixels;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<u16> plain = draw(c, RasterLanes::plain);
    for (const RasterLanes lanes : lanes_to_run()) {
      const std::vector<u16> wide = draw(c, lanes);
      int differ = 0;
      for (size_t i = 0; i < plain.size(); ++i) differ += plain[i] != wide[i];
      EXPECT_EQ(differ, 0) << "lanes " << int(lanes);
    }
  }
}
