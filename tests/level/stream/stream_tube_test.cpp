// The stream's tube without its files: the generator's output for a fixed
// seed, the tuning table, the last level's straightening and end, the
// actors' lists and the wall test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "level/stream/stream_fixture.h"

namespace stream_test {
namespace {

class StreamTube : public StreamTest {
 protected:
  // The tube from nothing for a level and skill, seeded.
  static void start(i32 level, i32 skill = 0, u32 seed = 12345) {
    alien_pool_build();
    stream = StreamState{};
    stream.last_stream = level > 3;
    stream.tuning = stream_tuning(skill, level);
    stream.up[2] = 1.0f;
    game_srand(seed);
    stream_tube_start();
  }
  static const StreamSegment& seg(i32 n) { return stream.segments[size_t(n & 31)]; }
  static void origin(i32 n, f32 out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = seg(n).frame.m[4 * i + 3];
  }
  static f32 dist(const f32* a, const f32* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
  }
  static f32 plane_at(const StreamPlane& p, const f32* x) { return p.a * x[0] + p.b * x[1] + p.c * x[2] + p.d; }
  // The hero's pass: one more segment as the window moves on.
  static void advance() {
    stream.first += 1;
    stream_add_segment();
  }
  static bool on_list(int slot, const Alien* a) {
    for (const Alien* x = stream.lists[size_t(slot)]; x; x = x->next)
      if (x == a) return true;
    return false;
  }
  static int lights() {
    int n = 0;
    for (Alien* list : stream.lists)
      for (Alien* a = list; a; a = a->next) n += stream_actor(a).kind == StreamActorKind::light;
    return n;
  }
};

i32 fold(i32 x) { return (x & 31) <= 15 ? (x & 31) : 31 - (x & 31); }

TEST_F(StreamTube, TheSameSeedMakesTheSameTube) {
  start(1);
  std::vector<u8> first(sizeof stream.segments);
  std::memcpy(first.data(), stream.segments.data(), first.size());
  start(1);
  EXPECT_EQ(std::memcmp(first.data(), stream.segments.data(), first.size()), 0);
  start(1, 0, 999);
  EXPECT_NE(std::memcmp(first.data(), stream.segments.data(), first.size()), 0);
}

// Both shade values start at random; the second segment's walls are shaded
// a tenth of the way from the first towards the second.
TEST_F(StreamTube, TheShadeStartsBetweenTwoRandomValues) {
  game_srand(4242);
  const i32 first = game_rand() & 63, second = game_rand() & 63;
  ASSERT_NE(second, 63);
  start(1, 0, 4242);
  const i32 shade = i32(f32(first) + f32(second - first) * 0.1f);
  EXPECT_EQ(seg(1).shade[0], u8((shade + fold(2)) & 63));
  EXPECT_EQ(seg(1).shade[1], u8((shade + fold(3)) & 63));
}

TEST_F(StreamTube, SegmentsFollowTenApartWithRingsAcrossTheAxisAndWallsFacingIn) {
  start(1);
  EXPECT_EQ(stream.first, 0);
  EXPECT_EQ(stream.end, 31);
  const StreamTuning t = stream.tuning;
  for (i32 n = 0; n < stream.end; ++n) {
    f32 o[3];
    origin(n, o);
    if (n > 0) {
      f32 p[3];
      origin(n - 1, p);
      EXPECT_NEAR(dist(o, p), 10.0f, 1e-3f) << n;
    }
    const Matrix34& f = seg(n).frame;
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(f.m[j] * f.m[j] + f.m[4 + j] * f.m[4 + j] + f.m[8 + j] * f.m[8 + j], 1.0f, 1e-4f);
    // Each point lies about the radius off the axis (+-10 percent of a
    // radius kept within the tuning), across it.
    for (const auto& q : seg(n).ring) {
      const f32 r = dist(q, o);
      EXPECT_GE(r, 0.9f * t.smallest_radius - 1e-3f) << n;
      EXPECT_LE(r, 1.1f * t.largest_radius + 1e-3f) << n;
      const f32 along = (q[0] - o[0]) * f.m[1] + (q[1] - o[1]) * f.m[5] + (q[2] - o[2]) * f.m[9];
      EXPECT_NEAR(along, 0.0f, 1e-3f) << n;
    }
  }
  // Walls of segment n join ring n to ring n + 1: unit normals, the axis
  // between them well inside, the ring points on their planes.
  for (i32 n = 0; n + 1 < stream.end; ++n) {
    f32 a[3], b[3], mid[3];
    origin(n, a);
    origin(n + 1, b);
    for (int i = 0; i < 3; ++i) mid[i] = 0.5f * (a[i] + b[i]);
    for (int w = 0; w < STREAM_WALLS; ++w) {
      const StreamPlane& p = seg(n).walls[w];
      EXPECT_NEAR(p.a * p.a + p.b * p.b + p.c * p.c, 1.0f, 1e-4f);
      EXPECT_GT(plane_at(p, mid), 1.5f) << n << " " << w;
      EXPECT_NEAR(plane_at(p, seg(n).ring[w / 2]), 0.0f, 1e-2f);
      EXPECT_NEAR(plane_at(p, seg(n + 1).ring[(w / 2 + 1) % 16]), 0.0f, 1e-2f);
    }
    // The two shades of a quad step by the saw of segment and wall number.
    for (int i = 0; i < STREAM_RING_POINTS; ++i) {
      const i32 e = n + 1;
      EXPECT_LT(seg(n).shade[2 * i], 64);
      EXPECT_EQ((seg(n).shade[2 * i + 1] - seg(n).shade[2 * i]) & 63,
                (fold(e + 2 * i + 1) - fold(e + 2 * i)) & 63)
          << n << " " << i;
    }
  }
  // About three segments in four bring a light.
  EXPECT_GE(lights(), 15);
  EXPECT_LE(lights(), 30);
}

TEST_F(StreamTube, ColourTablesBlendTheRampIntoTheBanksColoursOnly) {
  // Colours 0-63 a grey ramp that would match the ramp's pale colours
  // better than the bank's; 64-255 the bank's.
  u8 palette[768];
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) palette[3 * i + c] = i < 64 ? u8(i * 4) : u8((i * (c + 3) * 7) & 255);
  std::vector<u8> block(STREAM_COLOUR_BYTES, 0);
  stream_colour_tables_build(palette, block.data());
  for (size_t i = 0; i < block.size(); ++i) ASSERT_GE(block[i], 64) << i;
  // The groups fade with distance: the nearest keeps more of the ramp than
  // the farthest, so their tables differ.
  EXPECT_NE(std::memcmp(block.data(), block.data() + 5 * 16384, 16384), 0);
}

TEST_F(StreamTube, TuningFollowsSkillAndLevel) {
  struct Case {
    i32 skill, level;
    StreamTuning want;
  };
  const Case cases[] = {
      {0, 0, {6, 10, 17}}, {0, 3, {9, 9, 16}},  {1, 1, {9, 10, 16}},
      {1, 4, {12, 8, 13}}, {2, 2, {12, 9, 12}}, {2, 4, {14, 8, 11}},
  };
  for (const Case& c : cases) {
    const StreamTuning t = stream_tuning(c.skill, c.level);
    EXPECT_EQ(t.largest_bend, c.want.largest_bend) << c.skill << " " << c.level;
    EXPECT_EQ(t.smallest_radius, c.want.smallest_radius) << c.skill << " " << c.level;
    EXPECT_EQ(t.largest_radius, c.want.largest_radius) << c.skill << " " << c.level;
  }
}

TEST_F(StreamTube, TheWindowKeepsThirtyOneSegmentsAndGivesBackWhatItPasses) {
  start(1);
  for (int i = 0; i < 100; ++i) advance();
  EXPECT_EQ(stream.first, 100);
  EXPECT_EQ(stream.end, 131);
  // Every actor left sits on the list of a segment in the window.
  int in_lists = 0;
  for (u16 slot = 0; slot < STREAM_SEGMENTS; ++slot)
    for (Alien* a = stream.lists[slot]; a; a = a->next, ++in_lists) {
      EXPECT_EQ(stream_actor(a).slot, slot);
      const i32 s = i32(std::floor(stream_actor(a).position));
      EXPECT_GE(s, stream.first - 1);
      EXPECT_LT(s, stream.end);
    }
  int free_records = 0;
  for (Alien* a = alien_pool.free_list; a; a = a->next) ++free_records;
  EXPECT_EQ(free_records + in_lists, ALIEN_POOL_SIZE);
}

TEST_F(StreamTube, TheLastLevelStraightensAndEndsAtItsPlanet) {
  start(4);
  while (stream.end <= STREAM_LAST_SEGMENT + 5) {
    const i32 end = stream.end;
    advance();
    if (stream.end == end) break;
  }
  EXPECT_EQ(stream.end, STREAM_LAST_SEGMENT + 1);
  for (f32 b : stream.bend) EXPECT_EQ(b, 0.0f);
  // The last segments run straight on.
  const Matrix34& a = seg(STREAM_LAST_SEGMENT - 1).frame;
  const Matrix34& b = seg(STREAM_LAST_SEGMENT).frame;
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.m[4 * i + 1], b.m[4 * i + 1], 1e-4f);
  ASSERT_NE(stream.planet, nullptr);
  EXPECT_EQ(stream_actor(stream.planet).position, f32(STREAM_LAST_SEGMENT + 1 - 3));
  EXPECT_EQ(stream_actor(stream.planet).kind, StreamActorKind::planet);
  const Alien* planet = stream.planet;
  advance();
  EXPECT_EQ(stream.planet, planet);  // placed once
}

TEST_F(StreamTube, ActorsComeFromThePoolAndGoBackToIt) {
  start(1);
  Alien* a = stream_alien_take(3.5f, 3);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(stream.lists[3], a);  // at the head
  EXPECT_EQ(stream_actor(a).slot, 3);
  f32 axis[3];
  stream_axis_point(3.5f, axis);
  EXPECT_EQ(std::memcmp(a->pos, axis, sizeof axis), 0);
  EXPECT_EQ(stream_actor_rehome(a, 40), 0);  // beyond the window
  EXPECT_EQ(stream_actor_rehome(a, 5), 1);
  EXPECT_TRUE(on_list(5, a));
  EXPECT_FALSE(on_list(3, a));
  EXPECT_EQ(stream_actor(a).slot, 5);
  stream_alien_give(a);
  EXPECT_EQ(alien_pool.free_list, a);
  EXPECT_FALSE(on_list(5, a));
  // Given back twice: it is not on its list any more.
  stream_alien_give(a);
  EXPECT_NE(log().find("Alien not in list to be freed"), std::string::npos);
  // An empty pool gives none and asks to quit.
  alien_pool.free_list = nullptr;
  EXPECT_EQ(stream_alien_take(2.0f, 2), nullptr);
  EXPECT_NE(log().find("No Aliens available in stream!"), std::string::npos);
  EXPECT_NE(shell.quit_requested, 0);
}

TEST_F(StreamTube, TheWallTestFindsPointsBeyondTheWalls) {
  start(1);
  const i32 n = 4;
  const f32 s = f32(n) + 0.5f;
  f32 axis[3];
  stream_axis_point(s, axis);
  EXPECT_EQ(stream_wall_test(n, axis, s), -1.0f);
  // Out along the segment's first axis: inside, then past the wall.
  const Matrix34& f = seg(n).frame;
  f32 last = 0.0f;
  for (f32 d : {30.0f, 45.0f, 90.0f}) {
    f32 p[3];
    for (int i = 0; i < 3; ++i) p[i] = axis[i] + d * f.m[4 * i];
    const f32 t = stream_wall_test(n, p, s);
    EXPECT_GT(t, last) << d;
    EXPECT_LE(t, 1.0f) << d;
    last = t;
  }
  // Segments outside the window have no walls to hit.
  EXPECT_EQ(stream_wall_test(stream.end, axis, s), -1.0f);
  EXPECT_EQ(stream_wall_test(-1, axis, s), -1.0f);
}

TEST_F(StreamTube, AWallLevelWithTheAxisGivesAFiniteDepth) {
  start(1);
  const i32 n = 2;
  const f32 s = f32(n) + 0.5f;
  f32 axis[3];
  stream_axis_point(s, axis);
  // A wall through the point with the axis on it: the way back to the axis
  // runs along the wall, so it has no depth to divide by.
  StreamSegment& g = stream.segments[n];
  for (StreamPlane& p : g.walls) p = {1.0f, 0.0f, 0.0f, -axis[0] + 1.0f};
  const f32 t = stream_wall_test(n, axis, s);
  EXPECT_TRUE(std::isfinite(t));
  EXPECT_GE(t, 0.0f);
  EXPECT_LE(t, 1.0f);
}

}  // namespace
}  // namespace stream_test
