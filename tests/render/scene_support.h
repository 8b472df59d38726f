// Fixtures of the scene walk and sort list tests: a record of what is drawn,
// in order. Faces are told apart by the texture their spans read (each face
// has its own), objects by their draw callback.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "raster_support.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "render/scene_walk.h"
#include "render/sort_list.h"
#include "render/triangle.h"
#include "render/vertex_stack.h"
#include "shell/run/frame_clock.h"

namespace scene_test {

using raster_test::TestScreen;
using raster_test::TestTexture;

struct DrawLog {
  std::vector<std::string> entries;
  std::map<const u8*, std::string> texture_names;
  const u8* last = nullptr;
  std::string text() const {
    std::string s;
    for (const std::string& e : entries) s += (s.empty() ? "" : " ") + e;
    return s;
  }
};

inline DrawLog draw_log;

// Every span filler slot: notes the face whose texture a run of spans reads.
inline void spy_span() {
  const u8* p = span_state.pixels;
  if (p == draw_log.last) return;
  draw_log.last = p;
  auto it = draw_log.texture_names.find(p);
  // Faces drawn with the alternative span group are marked.
  draw_log.entries.push_back((it == draw_log.texture_names.end() ? "?" : it->second) +
                             (AltSpanGroupFlag.per_face ? "+alt" : ""));
}

// Draw callback of an object whose model is its name.
inline void log_object(SceneObject& o) {
  draw_log.entries.push_back(static_cast<const char*>(o.model));
  draw_log.last = nullptr;
}

// Named materials, one texture each; a face's code picks its name.
struct Labels {
  std::vector<std::unique_ptr<TestTexture>> textures;
  std::vector<Material*> table;
  i16 add(const std::string& name) {
    textures.push_back(std::make_unique<TestTexture>(16, 16, 0));
    draw_log.texture_names[textures.back()->m.pixels] = name;
    table.push_back(&textures.back()->m);
    return i16(table.size() - 1);
  }
  void make_current() {
    materials.current_table = table.data();
    materials.current_count = i32(table.size());
  }
};

const Matrix34 IDENTITY = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};

inline Vertex project(f32 x, f32 y, f32 z) {
  const f32 p[3] = {x, y, z};
  Vertex v{};
  project_point(IDENTITY, p, v);
  return v;
}

// A triangle facing the viewer (clockwise on the screen) around (x, y) at
// depth z, in camera space.
inline void add_triangle(std::vector<Vertex>& vertices, std::vector<Face>& faces, f32 x, f32 y, f32 z, i16 code) {
  const u16 base = u16(vertices.size());
  vertices.push_back(project(x - 1, y - 1, z));
  vertices.push_back(project(x + 1, y - 1, z));
  vertices.push_back(project(x, y + 1, z));
  Face f{};
  f.vertex[0] = base, f.vertex[1] = u16(base + 1), f.vertex[2] = u16(base + 2);
  f.code = code;
  f.uv[0] = {1, 1}, f.uv[1] = {14, 1}, f.uv[2] = {7, 14};
  faces.push_back(f);
}

// Draws into a test screen with the spy in every filler slot.
class SceneTest : public raster_test::LoggedTest {
 protected:
  void SetUp() override {
    LoggedTest::SetUp();
    draw_log = DrawLog{};
    set_projector(0);
    DrawFrameFlag = 1;
    DetailFlag = 1;
    AltSpanGroupFlag = {1, 0};
    ObjectSortFlag = 1;
    PartSplitFlag = 1;
    materials = MaterialState{};
    vertex_stack_reset();
    SpanFillerTable.fill(spy_span);
  }
  void TearDown() override {
    SelectSpanFillers(0);
    materials = MaterialState{};
    EXPECT_EQ(vertex_stack.used, 0);
    EXPECT_EQ(vertex_stack.mark_depth, 0);
    ObjectSortFlag = 1;
    PartSplitFlag = 1;
    draw_log = DrawLog{};
    LoggedTest::TearDown();
  }
  TestScreen screen;
};

}  // namespace scene_test
