// The depth sort list and the model drawers: keys by mode, farthest first,
// equal keys in the order they were added, the list's limit, back faces.
#include <gtest/gtest.h>

#include <array>

#include "scene_support.h"

using namespace scene_test;

namespace {

// A model part of triangles facing the viewer (camera space = model space).
struct TestPart {
  std::vector<std::array<f32, 3>> points;
  std::vector<Face> faces;
  ModelPart part{};
  void add(f32 x, f32 y, f32 z, i16 code, bool facing = true) {
    const u16 base = u16(points.size());
    points.push_back({x - 1, y - 1, z});
    points.push_back({x + 1, y - 1, z});
    points.push_back({x, y + 1, z});
    Face f{};
    f.vertex[0] = base, f.vertex[1] = u16(base + (facing ? 1 : 2)), f.vertex[2] = u16(base + (facing ? 2 : 1));
    f.code = code;
    f.uv[0] = {1, 1}, f.uv[1] = {14, 1}, f.uv[2] = {7, 14};
    faces.push_back(f);
  }
  ModelPart* get() {
    part = ModelPart{};
    part.vertex_count = i32(points.size());
    part.face_count = i32(faces.size());
    part.vertices = reinterpret_cast<const f32(*)[3]>(points.data());
    part.faces = faces.data();
    return &part;
  }
};

SceneObject named(const char* name, f32 depth) {
  SceneObject o{};
  o.draw = log_object;
  o.model = const_cast<char*>(name);
  o.flags = OBJECT_WHOLE;
  o.depth = depth;
  return o;
}

class SortListTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    sort_list_clear();
    set_depth_key_mode(0);
  }
  void TearDown() override {
    sort_list_clear();
    set_depth_key_mode(0);
    SceneTest::TearDown();
  }
  DrawMaterialTable table() { return {labels.table.data(), i32(labels.table.size())}; }
  Labels labels;
};

TEST_F(SortListTest, KeysFollowTheDepthKeyMode) {
  const Vertex a = project(0, 0, 2), b = project(1, 0, 7), c = project(0, 1, 3);
  struct Case {
    i32 mode;
    f32 triangle, object;
  };
  const Case cases[] = {{0, 8012.0f, 8015.0f}, {1, 8007.0f, 8005.0f}, {2, 8002.0f, 8005.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    set_depth_key_mode(k.mode);
    EXPECT_EQ(sort_key_triangle(a, b, c), k.triangle);
    EXPECT_EQ(sort_key_object(5.0f), k.object);
  }
}

TEST_F(SortListTest, DrawsFarthestFirstAndEqualKeysInTheOrderAdded) {
  TestPart m;
  m.add(-2, 0, 6, labels.add("near"));
  m.add(0, 0, 20, labels.add("far"));
  m.add(2, 0, 10, labels.add("tieA"));
  m.add(-4, 0, 10, labels.add("tieB"));
  SceneObject objects[2] = {named("objTie", 10.0f), named("objFar", 30.0f)};
  vertex_stack_mark();
  sort_list_add_object(objects[0]);  // key 3 x 10, as the sum of three depths of 10
  sort_list_add_model(m.get(), 1, IDENTITY, table(), 0);
  sort_list_add_object(objects[1]);
  // The entries' own table is current while they are drawn, and restored.
  Material* other[1] = {nullptr};
  materials.current_table = other;
  materials.current_count = 1;
  sort_list_flush();
  vertex_stack_to_mark();
  EXPECT_EQ(draw_log.text(), "objFar far objTie tieA tieB near");
  EXPECT_EQ(materials.current_table, other);
}

// A whole object whose drawing adds to the list does not make the flush
// draw entries it never sorted.
TEST_F(SortListTest, EntriesAddedWhileTheListIsDrawnAreNotDrawn) {
  static SceneObject late = named("late", 50.0f);
  SceneObject adding = named("adding", 1.0f);
  adding.draw = [](SceneObject& self) {
    log_object(self);
    sort_list_add_object(late);
  };
  sort_list_add_object(adding);
  sort_list_flush();
  EXPECT_EQ(draw_log.text(), "adding");
  EXPECT_EQ(sort_list.count, 2);
}

TEST_F(SortListTest, TheListTakes4096EntriesAndRefusesTheRest) {
  static SceneObject objects[SORT_LIST_SIZE + 1];
  int drawn = 0;
  for (SceneObject& o : objects) {
    o = SceneObject{};
    o.flags = OBJECT_WHOLE;
    o.model = &drawn;
    o.draw = [](SceneObject& self) { ++*static_cast<int*>(self.model); };
    sort_list_add_object(o);
  }
  EXPECT_EQ(sort_list.count, SORT_LIST_SIZE);
  EXPECT_NE(log().find("Too many polygons for current sort list"), std::string::npos);
  sort_list_flush();
  EXPECT_EQ(drawn, SORT_LIST_SIZE);
}

// Model faces meet the same limit, whether added to the shared list or
// sorted on their own in the storage the shared list leaves free.
TEST_F(SortListTest, ModelFacesBeyondTheListsRoomAreRefused) {
  static SceneObject objects[SORT_LIST_SIZE - 1];
  for (SceneObject& o : objects) {
    o = SceneObject{};
    o.flags = OBJECT_WHOLE;
    sort_list_add_object(o);
  }
  TestPart m;
  m.add(0, 0, 20, labels.add("first"));
  m.add(0, 0, 10, labels.add("second"));
  labels.make_current();
  vertex_stack_mark();
  sort_list_add_model(m.get(), 1, IDENTITY, table(), 0);
  EXPECT_EQ(sort_list.count, SORT_LIST_SIZE);
  EXPECT_NE(log().find("Too many polygons for current sort list"), std::string::npos);
  sort_list_flush();
  vertex_stack_to_mark();
  EXPECT_EQ(draw_log.text(), "first");

  sort_list.count = SORT_LIST_SIZE - 1;
  draw_log.entries.clear();
  draw_log.last = nullptr;
  draw_model_sorted(m.get(), 1, IDENTITY, 0);
  EXPECT_EQ(draw_log.text(), "first");
  EXPECT_EQ(sort_list.count, SORT_LIST_SIZE - 1);
}

TEST_F(SortListTest, BackFacesAreCulledInCameraSpaceWhenACornerIsTooNear) {
  // Facing the viewer, turned away, edge-on (a value of 0 is drawn).
  EXPECT_GT(back_face_value(project(-1, -1, 5), project(1, -1, 5), project(0, 1, 5)), 0.0f);
  EXPECT_LT(back_face_value(project(-1, -1, 5), project(0, 1, 5), project(1, -1, 5)), 0.0f);
  EXPECT_EQ(back_face_value(project(0, 0, 5), project(1, 0, 5), project(2, 0, 5)), 0.0f);
  // A corner behind the eye: its screen position says "facing" for this
  // turned-away triangle, the camera-space test says otherwise.
  const Vertex a = project(-1, -1, 5), b = project(0, 1, -1), c = project(1, -1, 5);
  ASSERT_TRUE(b.clip & CLIP_NEAR);
  EXPECT_GT((b.sx - a.sx) * (c.sy - a.sy) - (b.sy - a.sy) * (c.sx - a.sx), 0.0f);
  EXPECT_LT(back_face_value(a, b, c), 0.0f);
}

TEST_F(SortListTest, ModelsSortedOnTheirOwnLeaveTheSharedListAlone) {
  TestPart m;
  m.add(-2, 0, 6, labels.add("near"));
  m.add(0, 0, 20, labels.add("far"));
  m.add(2, 0, 12, labels.add("away"), false);
  TestPart skipped;
  skipped.add(0, 0, 30, labels.add("skipped"));
  ModelPart parts[2] = {*m.get(), *skipped.get()};
  labels.make_current();
  SceneObject shared = named("shared", 1.0f);
  sort_list_add_object(shared);
  draw_model_sorted(parts, 2, IDENTITY, 2);
  EXPECT_EQ(draw_log.text(), "far near");
  ASSERT_EQ(sort_list.count, 1);
  sort_list_flush();
  EXPECT_EQ(draw_log.text(), "far near shared");
}

TEST_F(SortListTest, UnsortedModelsAreDrawnInFaceOrder) {
  TestPart m;
  m.add(-2, 0, 6, labels.add("near"));
  m.add(2, 0, 12, labels.add("away"), false);
  m.add(0, 0, 20, labels.add("far"));
  labels.make_current();
  draw_model(m.get(), 1, IDENTITY, 0);
  EXPECT_EQ(draw_log.text(), "near far");
  draw_log = DrawLog{draw_log.entries, draw_log.texture_names, nullptr};
  draw_model(m.get(), 1, IDENTITY, 1);
  EXPECT_EQ(draw_log.text(), "near far");
}

}  // namespace
