// The BSP compiler: its trees hold every polygon once, in the plane of its
// node and in the range of the side it faces, and walking them back to front
// paints what a depth buffer would show.
#include "mkdata/bsp_compiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "level/traverse/arena_block.h"
#include "mkdata/sample_arenas.h"
#include "render/projection.h"
#include "render/raster_tables.h"
#include "render/screen_buffer.h"
#include "render/span_fill.h"
#include "render/triangle.h"
#include "render/vertex_stack.h"
#include "render_demo/arena_scene.h"
#include "shell/run/frame_clock.h"
#include "shell/memory/mem_heap.h"
#include "shell/random.h"

namespace {

using mkdata::ArenaGeometry;
using mkdata::Point3;

Point3 at(const ArenaGeometry& g, u16 i) { return {g.vertices[i][0], g.vertices[i][1], g.vertices[i][2]}; }
Point3 minus(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 cross(const Point3& a, const Point3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
f64 dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
f64 length(const Point3& a) { return std::sqrt(dot(a, a)); }

// The normal of a face's front (its corners run clockwise seen from there),
// twice its area long.
Point3 face_front(const ArenaGeometry& g, const mkdata::BlockFace& f) {
  const Point3 a = at(g, f.vertex[0]);
  // Crossing corner 2's edge with corner 1's, in that order, points the result at the viewer.
  // Corners (0,0,0), (0,1,0), (1,0,0) run clockwise seen from +z and give (0,0,1).
  return cross(minus(at(g, f.vertex[2]), a), minus(at(g, f.vertex[1]), a));
}

TEST(BspCompiler, EveryPolygonLiesOnceInThePlaneAndRangeOfItsNode) {
  for (const mkdata::SampleArena& arena : mkdata::sample_arenas(1)) {
    SCOPED_TRACE(arena.name);
    const ArenaGeometry g = mkdata::sample_arena_geometry(arena);
    f64 polygons_area = 0.0;
    for (const mkdata::ArenaPolygon& p : arena.room.polygons) polygons_area += length(mkdata::polygon_normal(p.corners)) / 2;
    f64 faces_area = 0.0;
    // One counter per face: a face missing from the ranges stays at 0 and one held by two ranges
    // reaches 2, and either fails the count below.
    std::vector<int> seen(g.faces.size(), 0);
    for (const mkdata::BlockNode& n : g.nodes) {
      const Point3 normal{n.a, n.b, n.c};
      for (int side = 0; side < 2; ++side) {
        const int first = side ? n.back_first : n.front_first, count = side ? n.back_count : n.front_count;
        for (int i = first; i < first + count; ++i) {
          const mkdata::BlockFace& f = g.faces[size_t(i)];
          ++seen[size_t(i)];
          const Point3 front = face_front(g, f);
          faces_area += length(front) / 2;
          // A face in the back range must look against the node's normal, hence the sign flip. The
          // strict comparison also rejects a face of no area, whose dot product is 0.
          EXPECT_GT(dot(front, normal) * (side ? -1 : 1), 0.0) << "face " << i << " in the wrong range";
          for (u16 v : f.vertex) EXPECT_NEAR(dot(at(g, v), normal) + n.d, 0.0, 1e-3) << "face " << i;
        }
      }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), i64(seen.size()));
    // The counters only know the faces that were written out. Comparing areas also catches a
    // polygon dropped or doubled before that, however the compiler has cut it up.
    EXPECT_NEAR(faces_area, polygons_area, 1e-3 * polygons_area);
  }
}

// Solid boxes of a sample room that a camera must stay out of.
struct Box {
  f32 x0, y0, z0, x1, y1, z1;
  // The margin grows the box on every side, so even a flat box with y0 == y1 == 14 keeps out a y
  // between 13.5 and 14.5 at margin 0.5.
  bool holds(const f32 p[3], f32 margin) const {
    return p[0] > x0 - margin && p[0] < x1 + margin && p[1] > y0 - margin && p[1] < y1 + margin &&
           p[2] > z0 - margin && p[2] < z1 + margin;
  }
};

struct Room {
  const char* arena;
  std::vector<Box> free;   // the camera is inside one of these
  std::vector<Box> solid;  // and inside none of these
};

// A depth-buffered picture of the same triangles: per pixel centre, the
// nearest face whose front the eye sees, by 1/z interpolated on the screen.
// It also marks the band of pixels whose centres lie within 1.5 pixels of
// an edge of a face it draws, where the walk's fill rules (corners taken to
// whole pixels, both ends of every row) may decide otherwise.
class DepthBuffer {
 public:
  // 0 means no face, as in the cleared view, so face ids must start at 1.
  std::vector<u8> id = std::vector<u8>(SCREEN_PIXELS, 0);
  std::vector<u8> band = std::vector<u8>(SCREEN_PIXELS, 0);

  // The corners' x, y and z must be in camera space; their sx and sy are worked out anew here.
  // Faces seen from behind are not dropped, so the caller must leave them out.
  void draw(const Vertex& a, const Vertex& b, const Vertex& c, u8 face_id) {
    // Clip to z >= 0.05 in camera space, then project.
    std::vector<Vertex> in = {a, b, c}, out;
    // Walks the outline edge by edge, keeping corners in front of the plane and adding a point
    // where an edge crosses it. A triangle leaves 0, 3 or 4 points, and with 0 the loops below do
    // nothing.
    for (size_t i = 0; i < in.size(); ++i) {
      const Vertex &p = in[i], &q = in[(i + 1) % in.size()];
      if (p.z >= NEAR_PLANE_Z) out.push_back(p);
      if ((p.z >= NEAR_PLANE_Z) != (q.z >= NEAR_PLANE_Z)) {
        // The two ends lie on different sides, so the divisor is never 0. From z = 1.05 to z =
        // -0.95, t is -1 / -2 = 0.5.
        const f64 t = (NEAR_PLANE_Z - f64(p.z)) / (f64(q.z) - p.z);
        out.push_back({f32(p.x + t * (q.x - p.x)), f32(p.y + t * (q.y - p.y)), NEAR_PLANE_Z, 0, 0, 0});
      }
    }
    for (Vertex& v : out) {
      // x/z from -1 to 1 lands on 0.05 to 599.95. Clipping has to come first, since a z of 0 or
      // less cannot be projected.
      v.sx = f32((1.0 + f64(v.x) / v.z) * 299.95 + 0.05);
      v.sy = f32((1.0 + f64(v.y) / v.z) * 180.4 + 0.05);
    }
    // The clipped outline is convex, so a fan from its first point covers it. Only the outline is
    // marked as edges, not the fan's inner diagonals.
    for (size_t i = 2; i < out.size(); ++i) fill(out[0], out[i - 1], out[i], face_id);
    for (size_t i = 0; i < out.size(); ++i) mark_edge(out[i], out[(i + 1) % out.size()]);
  }

 private:
  std::vector<f32> inverse_z_ = std::vector<f32>(SCREEN_PIXELS, 0.0f);

  void fill(const Vertex& a, const Vertex& b, const Vertex& c, u8 face_id) {
    // Twice the signed area. Dividing the weights by it makes them positive inside for either
    // winding.
    const f64 area = (f64(b.sx) - a.sx) * (f64(c.sy) - a.sy) - (f64(b.sy) - a.sy) * (f64(c.sx) - a.sx);
    if (area == 0.0) return;
    const int x0 = std::max(0, int(std::floor(std::min({a.sx, b.sx, c.sx}))));
    const int x1 = std::min(SCREEN_W - 1, int(std::ceil(std::max({a.sx, b.sx, c.sx}))));
    const int y0 = std::max(0, int(std::floor(std::min({a.sy, b.sy, c.sy}))));
    const int y1 = std::min(SCREEN_H - 1, int(std::ceil(std::max({a.sy, b.sy, c.sy}))));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const f64 px = x + 0.5, py = y + 0.5;
        const f64 wa = ((f64(b.sx) - px) * (f64(c.sy) - py) - (f64(b.sy) - py) * (f64(c.sx) - px)) / area;
        const f64 wb = ((f64(c.sx) - px) * (f64(a.sy) - py) - (f64(c.sy) - py) * (f64(a.sx) - px)) / area;
        const f64 wc = 1.0 - wa - wb;
        if (wa < 0 || wb < 0 || wc < 0) continue;
        // 1/z, unlike z, runs linearly across the screen. Midway between z = 1 and z = 3 it is
        // 2/3, a depth of 1.5 and not 2.
        const f32 iz = f32(wa / a.z + wb / b.z + wc / c.z);
        const size_t i = size_t(y) * SCREEN_W + x;
        // A larger 1/z is nearer. The buffer starts at 0, infinitely far, and on a tie the face
        // drawn first stays.
        if (iz > inverse_z_[i]) inverse_z_[i] = iz, id[i] = face_id;
      }
  }

  void mark_edge(const Vertex& a, const Vertex& b) {
    constexpr f64 REACH = 1.5;
    const f64 dx = f64(b.sx) - a.sx, dy = f64(b.sy) - a.sy;
    // The part of the edge near the view.
    f64 t0 = 0.0, t1 = 1.0;
    auto keep = [&](f64 p, f64 q) {  // keeps the t where p t <= q
      // An edge parallel to this border is kept whole or dropped whole.
      if (p == 0.0) return q >= 0.0;
      const f64 t = q / p;
      // A negative p means the edge is entering, which raises the start; a positive one means it
      // is leaving, which lowers the end.
      if (p < 0.0) t0 = std::max(t0, t);
      else t1 = std::min(t1, t);
      return t0 <= t1;
    };
    // Cuts the edge to the screen grown by REACH, so that a long one costs no steps far outside.
    // From sx = -100 to 300 the left border gives t = -98.5 / -400, which is x = -1.5.
    if (!keep(-dx, a.sx + REACH) || !keep(dx, SCREEN_W + REACH - a.sx) || !keep(-dy, a.sy + REACH) ||
        !keep(dy, SCREEN_H + REACH - a.sy))
      return;
    // At least two samples a pixel, so a length of 10 takes 21 steps. The added 1 keeps an edge of
    // no length from dividing by 0.
    const int steps = int(std::ceil(std::sqrt(dx * dx + dy * dy) * (t1 - t0) * 2.0)) + 1;
    for (int k = 0; k <= steps; ++k) {
      const f64 t = t0 + (t1 - t0) * k / steps;
      const f64 x = a.sx + dx * t, y = a.sy + dy * t;
      for (int v = int(std::floor(y - REACH)); v <= int(y + REACH); ++v)
        for (int u = int(std::floor(x - REACH)); u <= int(x + REACH); ++u) {
          if (u < 0 || u >= SCREEN_W || v < 0 || v >= SCREEN_H) continue;
          const f64 cx = u + 0.5 - x, cy = v + 0.5 - y;
          if (cx * cx + cy * cy <= REACH * REACH) band[size_t(v) * SCREEN_W + u] = 1;
        }
    }
  }
};

class WalkAgainstDepthBuffer : public ::testing::Test {
 protected:
  void SetUp() override {
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
    // One spare row above and one below the screen, so a write one row out still lands inside the
    // vector.
    view.assign(SCREEN_PITCH * (SCREEN_H + 2), 0);
    saved_screen = ScreenBuffer;
    ScreenBuffer = view.data() + SCREEN_PITCH;
    BuildRasterTables();
    SelectSpanFillers(0);
    set_projector(0);
    DrawFrameFlag = 1;
    vertex_stack_reset();
  }
  void TearDown() override {
    // The global pointer must not outlive the view it points into.
    ScreenBuffer = saved_screen;
    mem_heap_forget();
  }
  std::vector<u8> view;
  u8* saved_screen = nullptr;
};

TEST_F(WalkAgainstDepthBuffer, PaintsWhatADepthBufferShowsForRandomCameras) {
  const std::vector<Room> rooms = {
      {"ROOM1",
       {{1, 1, 0.5f, 63, 39, 15}},
       {{14, 10, 0, 18, 14, 16}, {14, 26, 0, 18, 30, 16}, {30, 28, 0, 52, 38, 4}}},
      {"HALL1",
       {{85, 11, 0.5f, 147, 29, 13.5f}, {125, 31, 0.5f, 147, 69, 13.5f}},
       {{100, 18, 0, 104, 22, 14}, {134, 48, 0, 138, 52, 14}, {140, 12, 0, 146, 18, 3}, {128, 40, 1, 136, 40, 9},
        {108, 14, 0, 116, 14, 8}}},
  };
  // A fixed seed gives the same cameras on each run; adding or reordering the random calls below
  // changes them all.
  game_srand(2024);
  for (const Room& room : rooms) {
    const std::vector<mkdata::SampleArena> arenas = mkdata::sample_arenas(1);
    const auto source = std::find_if(arenas.begin(), arenas.end(), [&](const auto& a) { return a.name == room.arena; });
    ASSERT_NE(source, arenas.end());
    const mkdata::Bytes bytes = mkdata::arena_block_bytes(mkdata::sample_arena_geometry(*source));
    render_demo::DemoArena arena{room.arena, {}, nullptr, nullptr, 0};
    arena_block_parse(bytes, room.arena, arena.block);
    // Each face painted in a flat colour of its own (1..250).
    for (i32 i = 0; i < arena.block.face_count; ++i) arena.block.faces[i].code = i16(-(1 + i % 250));

    for (int shot = 0; shot < 12; ++shot) {
      f32 eye[3];
      // Draws again until the eye is at least 0.5 from every solid box; a room whose free boxes
      // were all solid would never leave this loop.
      for (;;) {
        const Box& b = room.free[size_t(random_range(int(room.free.size())))];
        eye[0] = b.x0 + (b.x1 - b.x0) * f32(game_rand()) / GAME_RAND_MAX;
        eye[1] = b.y0 + (b.y1 - b.y0) * f32(game_rand()) / GAME_RAND_MAX;
        eye[2] = b.z0 + (b.z1 - b.z0) * f32(game_rand()) / GAME_RAND_MAX;
        if (std::none_of(room.solid.begin(), room.solid.end(), [&](const Box& s) { return s.holds(eye, 0.5f); }))
          break;
      }
      const f32 heading = 360.0f * f32(game_rand()) / GAME_RAND_MAX;
      const f32 pitch = -40.0f + 70.0f * f32(game_rand()) / GAME_RAND_MAX;
      SCOPED_TRACE(testing::Message() << room.arena << " eye " << eye[0] << "," << eye[1] << "," << eye[2]
                                      << " heading " << heading << " pitch " << pitch);
      const Matrix34 camera = render_demo::view_matrix(eye, heading, pitch);

      std::fill(view.begin(), view.end(), 0);
      render_demo::arena_draw(arena, camera, eye, {}, 0);

      DepthBuffer depth;
      const ArenaBlock& b = arena.block;
      std::vector<Vertex> v(size_t(b.vertex_count));
      for (i32 i = 0; i < b.vertex_count; ++i) {
        const f32 p[3] = {b.vertices[i].x, b.vertices[i].y, b.vertices[i].z};
        project_point(camera, p, v[size_t(i)]);
      }
      for (i32 i = 0; i < b.face_count; ++i) {
        const Face& f = b.faces[i];
        const Vec3 &a = b.vertices[f.vertex[0]], &p1 = b.vertices[f.vertex[1]], &p2 = b.vertices[f.vertex[2]];
        const Point3 pa{a.x, a.y, a.z};
        const Point3 front = cross(minus({p2.x, p2.y, p2.z}, pa), minus({p1.x, p1.y, p1.z}, pa));
        // Tested in world space against the eye, so it does not depend on the projection. A face
        // seen exactly edge-on is skipped too.
        if (dot(minus({eye[0], eye[1], eye[2]}, pa), front) <= 0.0) continue;  // seen from behind
        depth.draw(v[f.vertex[0]], v[f.vertex[1]], v[f.vertex[2]], u8(-f.code));
      }

      const std::vector<u8>& band = depth.band;
      int differing = 0, banded = 0;
      for (int i = 0; i < SCREEN_PIXELS; ++i) {
        banded += band[size_t(i)];
        // One index serves both pictures, which needs SCREEN_PITCH to equal SCREEN_W.
        if (ScreenBuffer[i] != depth.id[size_t(i)] && !band[size_t(i)]) ++differing;
      }
      EXPECT_EQ(differing, 0);
      // Banded pixels are not compared, so without this limit a band over the whole screen would
      // let any picture pass.
      EXPECT_LT(banded, SCREEN_PIXELS / 4);  // the band stays thin
    }
    arena_block_free(arena.block);
  }
}

}  // namespace
