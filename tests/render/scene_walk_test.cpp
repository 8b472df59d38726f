// The walk over a hand-built tree: far side first, objects with the faces of
// their leaf, hidden faces, outlines and the alternative span group.
#include <gtest/gtest.h>

#include "level/hero/damp_anim.h"
#include "scene_support.h"

using namespace scene_test;

namespace {

// Camera space is world space here. The root splits at z = 10 (front child
// beyond it); node 1 splits at x = 0, node 2 at x = 2. Each node holds one
// face in each range; object Oa hangs in node 1's front list, Ob in node 2's
// back list.
class SceneWalk : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    const char* names[6] = {"F0", "F1", "F2", "F3", "F4", "F5"};
    const f32 at[6][3] = {{0, 0, 12}, {0, 0, 8}, {2, 0, 14}, {-2, 0, 14}, {4, 0, 6}, {-4, 0, 6}};
    for (int i = 0; i < 6; ++i) add_triangle(vertices, faces, at[i][0], at[i][1], at[i][2], labels.add(names[i]));
    labels.make_current();
    nodes.resize(3);
    nodes[0] = node(0, 0, 1, -10, 2, 1, 0, 1);
    nodes[1] = node(1, 0, 0, 0, -1, -1, 2, 3);
    nodes[2] = node(1, 0, 0, -2, -1, -1, 4, 5);
    objects[0] = box("Oa", 1, 0, 15);
    objects[1] = box("Ob", 1, 0, 5);
  }
  static BspNode node(f32 a, f32 b, f32 c, f32 d, i16 back, i16 front, i16 front_face, i16 back_face) {
    BspNode n{};
    n.a = a, n.b = b, n.c = c, n.d = d;
    n.back = back, n.front = front;
    n.front_face_count = 1, n.front_face_first = front_face;
    n.back_face_count = 1, n.back_face_first = back_face;
    return n;
  }
  static SceneObject box(const char* name, f32 x, f32 y, f32 z) {
    SceneObject o{};
    o.draw = log_object;
    o.model = const_cast<char*>(name);
    o.flags = OBJECT_WHOLE;
    const f32 c[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) o.A[k] = c[k] - 0.5f, o.B[k] = c[k] + 0.5f;
    return o;
  }
  std::string walk(f32 x, f32 y, f32 z, i32 object_count = 2) {
    draw_log.entries.clear();
    draw_log.last = nullptr;
    const f32 eye[3] = {x, y, z};
    render_scene(eye, nodes, faces, vertices.data(), object_count, objects);
    return draw_log.text();
  }
  Labels labels;
  std::vector<Vertex> vertices;
  std::vector<Face> faces;
  std::vector<BspNode> nodes;
  SceneObject objects[SCENE_OBJECTS_MAX]{};
};

TEST_F(SceneWalk, DrawsTheFarSideOfEveryPlaneFirst) {
  struct Case {
    f32 eye[3];
    const char* order;
  };
  const Case cases[] = {
      {{0, 0, 0}, "Oa F3 F1 F5 Ob"},   // in node 1's plane: its back range, front side first
      {{5, 0, 20}, "Ob F4 F0 F2 Oa"},  // beyond the root's plane
      {{3, 0, 10}, "F2 Oa F1 Ob F4"},  // in the root's plane
      {{1, 0, 5}, "F2 Oa F1 F5 Ob"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.eye[0] << "," << c.eye[1] << "," << c.eye[2]);
    EXPECT_EQ(walk(c.eye[0], c.eye[1], c.eye[2]), c.order);
  }
  // Object lists are emptied as they are drawn.
  for (const BspNode& n : nodes) EXPECT_TRUE(n.front_objects == nullptr && n.back_objects == nullptr);
}

TEST_F(SceneWalk, ObjectsAreDrawnTheSameWayUnsorted) {
  ObjectSortFlag = 0;
  objects[0].flags = objects[1].flags = 0;
  EXPECT_EQ(walk(0, 0, 0), "Oa F3 F1 F5 Ob");
}

TEST_F(SceneWalk, HiddenFacesAreLeftOutAndMarkedFacesUseTheAlternativeSpans) {
  faces[1].flags |= FACE_HIDDEN;
  faces[3].flags |= FACE_ALT_SPAN_GROUP;
  EXPECT_EQ(walk(0, 0, 0, 0), "F3+alt F5");
  AltSpanGroupFlag.enable = 0;
  EXPECT_EQ(walk(0, 0, 0, 0), "F3 F5");
}

TEST_F(SceneWalk, OutlinesTakeTheirColourFromTheMaterialCode) {
  struct Case {
    i16 code;
    u8 edge;
  };
  // Code -300 fills with colour 44 (the low byte of 300); its outline takes the low byte of -300.
  const Case cases[] = {{0, 1}, {-40, 40}, {-300, 212}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::fill(screen.memory.begin() + SCREEN_PITCH, screen.memory.end() - SCREEN_PITCH, raster_test::BACKGROUND);
    faces[3].code = c.code;
    faces[3].flags = FACE_OUTLINE | FACE_OUTLINE_AB;  // the top edge, from (-3, -1) to (-1, -1) at z 14
    walk(0, 0, 0, 0);
    const Vertex& a = vertices[faces[3].vertex[0]];
    const Vertex& b = vertices[faces[3].vertex[1]];
    const int y = int(a.sy), x = int((a.sx + b.sx) / 2);
    EXPECT_EQ(screen.at(x, y), c.edge);
    EXPECT_EQ(screen.at(x, y - 2), raster_test::BACKGROUND);
  }
}

void log_key_mode(SceneObject&) { draw_log.entries.push_back("mode" + std::to_string(sort_list.DepthKeyMode)); }

TEST_F(SceneWalk, TheHerosListIsSortedByTheFarthestCorners) {
  objects[0].draw = damp_animate;  // the hero, in node 1's front list
  objects[0].flags = 0;
  objects[1] = box("", -1, 0, 5);  // marked: joins the hero's list
  objects[1].draw = log_key_mode;
  objects[1].flags = OBJECT_WHOLE | OBJECT_HERO_LIST;
  objects[2] = box("", 1, 0, 5);  // node 2's back list
  objects[2].draw = log_key_mode;
  EXPECT_EQ(walk(0, 0, 0, 3), "mode1 F3 F1 F5 mode0");
}

TEST_F(SceneWalk, NothingIsDrawnWithoutProjectedVertices) {
  const f32 eye[3] = {0, 0, 0};
  render_scene(eye, nodes, faces, nullptr, 2, objects);
  EXPECT_TRUE(draw_log.entries.empty());
}

// A tree that did not go through the block reader: the walk never follows
// a child outside the nodes and never goes deeper than the tree has nodes.
TEST_F(SceneWalk, AWalkOverAnUncheckedTreeEnds) {
  nodes[1].front = 0;
  nodes[2].back = 7;
  const std::string order = walk(0, 0, 0, 0);
  EXPECT_FALSE(order.empty());
  EXPECT_LE(draw_log.entries.size(), 3u * 2u);
}

TEST(ObjectList, KeepsDecreasingDepthWithTheNewestFirstAmongEqualDepths) {
  ObjectSortFlag = 0;
  SceneObject o[5]{};
  const f32 depth[5] = {3, 5, 5, 1, 3};
  SceneObject* head = nullptr;
  for (int i = 0; i < 5; ++i) {
    o[i].depth = depth[i];
    object_list_insert(o[i], head);
  }
  std::vector<SceneObject*> order;
  for (SceneObject* p = head; p; p = p->next) order.push_back(p);
  EXPECT_EQ(order, (std::vector<SceneObject*>{&o[2], &o[1], &o[4], &o[0], &o[3]}));

  // Sorted objects are only pushed in front.
  ObjectSortFlag = 1;
  head = nullptr;
  for (int i = 0; i < 3; ++i) object_list_insert(o[i], head);
  EXPECT_EQ(head, &o[2]);
  EXPECT_EQ(head->next, &o[1]);
}

}  // namespace
