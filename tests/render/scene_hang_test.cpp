// Hanging objects on the tree: boxes by their centre (or by the eye when
// the box reaches farther past a plane than its centre lies before it),
// segments by their ends or cut at the plane, alien models split by parts,
// and the hero's list.
#include <gtest/gtest.h>

#include <vector>

#include "alien/actors/alien_draw.h"
#include "level/hero/damp_anim.h"
#include "render/model.h"
#include "render/scene_walk.h"
#include "render/sort_list.h"

namespace {

BspNode plane_x(f32 at, i16 back = -1, i16 front = -1) {
  BspNode n{};
  n.a = 1.0f, n.d = -at;
  n.back = back, n.front = front;
  return n;
}

SceneObject box(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1) {
  SceneObject o{};
  o.A[0] = x0, o.A[1] = y0, o.A[2] = z0;
  o.B[0] = x1, o.B[1] = y1, o.B[2] = z1;
  return o;
}

SceneObject segment(f32 ax, f32 az, f32 bx, f32 bz, u32 flags) {
  SceneObject o = box(ax, 0, az, bx, 0, bz);
  o.flags = flags;
  return o;
}

std::vector<SceneObject*> list(SceneObject* head) {
  std::vector<SceneObject*> v;
  for (; head; head = head->next) v.push_back(head);
  return v;
}

class Hanging : public ::testing::Test {
 protected:
  void SetUp() override {
    ObjectSortFlag = 1;
    PartSplitFlag = 1;
    nodes = {plane_x(0)};
  }
  void TearDown() override { PartSplitFlag = 1; }
  i32 hang(i32 count, f32 eye_x = 0.0f, std::span<SceneObject> capacity = {}) {
    scene.eye[0] = eye_x, scene.eye[1] = scene.eye[2] = 0.0f;
    for (BspNode& n : nodes) n.front_objects = n.back_objects = nullptr;
    return hang_scene_objects(nodes, count, capacity.empty() ? std::span<SceneObject>(objects) : capacity);
  }
  bool in_front(const SceneObject& o) const {
    for (SceneObject* p = nodes[0].front_objects; p; p = p->next)
      if (p == &o) return true;
    return false;
  }
  std::vector<BspNode> nodes;
  SceneObject objects[SCENE_OBJECTS_MAX]{};
};

TEST_F(Hanging, BoxesGoByTheirCentreUnlessTheyReachFartherAcrossThanItLies) {
  struct Case {
    const char* what;
    f32 x0, x1, eye_x;
    bool front;
  };
  const Case cases[] = {
      {"wholly in front", 1, 2, -5, true},
      {"wholly behind", -2, -1, 5, false},
      {"reaching across less than the centre lies before", -1, 5, -5, true},
      {"reaching across as far as the centre lies", -1, 3, -5, true},
      {"reaching farther: the eye's side", -2, 3, -5, false},
      {"reaching farther: the eye's side", -2, 3, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    objects[0] = box(c.x0, 0, 0, c.x1, 1, 1);
    EXPECT_EQ(hang(1, c.eye_x), 1);
    EXPECT_EQ(in_front(objects[0]), c.front);
  }
  // Long along the plane: the sphere straddles it, the box does not.
  objects[0] = box(0.5f, -10, 0, 1, 10, 0.1f);
  hang(1, -5);
  EXPECT_TRUE(in_front(objects[0]));
}

TEST_F(Hanging, SegmentsGoByTheirEndsOrAreCutAtThePlane) {
  struct Case {
    const char* what;
    f32 ax, bx;
    u32 flags;
    bool front;
  };
  const Case cases[] = {
      {"both ends in front", 1, 2, OBJECT_SEGMENT, true},
      {"first end in the plane, second behind", 0, -1, OBJECT_SEGMENT, false},
      {"first end in the plane, second in front", 0, 1, OBJECT_SEGMENT, true},
      {"both ends in the plane", 0, 0, OBJECT_SEGMENT, true},
      {"crossing, the second end farther", -1, 3, OBJECT_SEGMENT, true},
      {"crossing, the first end farther", -3, 1, OBJECT_SEGMENT, false},
      {"crossing evenly: the second end's side", 2, -2, OBJECT_SEGMENT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    objects[0] = segment(c.ax, 0, c.bx, 0, c.flags);
    EXPECT_EQ(hang(1), 1);
    EXPECT_EQ(in_front(objects[0]), c.front);
  }
}

TEST_F(Hanging, ASplittableSegmentIsCutAtEveryPlaneItCrosses) {
  nodes = {plane_x(0, -1, 1), plane_x(2)};
  objects[0] = segment(-1, 0, 3, 2, OBJECT_SEGMENT_SPLIT);
  ASSERT_EQ(hang(1), 3);
  // -1..0 behind the root, 0..2 behind node 1, 2..3 in front of it.
  EXPECT_EQ(list(nodes[0].back_objects), std::vector<SceneObject*>{&objects[0]});
  EXPECT_EQ(list(nodes[1].back_objects), std::vector<SceneObject*>{&objects[1]});
  EXPECT_EQ(list(nodes[1].front_objects), std::vector<SceneObject*>{&objects[2]});
  EXPECT_EQ(objects[0].B[0], 0.0f);
  EXPECT_EQ(objects[1].A[0], 0.0f);
  EXPECT_EQ(objects[1].B[0], 2.0f);
  EXPECT_EQ(objects[2].A[0], 2.0f);
  EXPECT_EQ(objects[2].B[0], 3.0f);
  // z follows the line: 0.5 at x = 0, 1.5 at x = 2; depths are the mean of the ends.
  EXPECT_FLOAT_EQ(objects[0].B[2], 0.5f);
  EXPECT_FLOAT_EQ(objects[0].depth, 0.25f);
  EXPECT_FLOAT_EQ(objects[1].depth, 1.0f);
  EXPECT_FLOAT_EQ(objects[2].depth, 1.75f);

  // With no room left for a copy the segment is not cut: it goes by its
  // farther end, the second at the root, the first at node 1.
  objects[0] = segment(-1, 0, 3, 2, OBJECT_SEGMENT_SPLIT);
  EXPECT_EQ(hang(1, 0.0f, std::span<SceneObject>(objects, 1)), 1);
  EXPECT_EQ(list(nodes[1].back_objects), std::vector<SceneObject*>{&objects[0]});
}

TEST_F(Hanging, ObjectsMarkedForTheHerosListJoinItOnceTheHeroIsHung) {
  objects[0] = box(-2, 0, 0, -1, 1, 1);  // marked, but before the hero
  objects[0].flags = OBJECT_HERO_LIST;
  objects[1] = box(1, 0, 0, 2, 1, 1);
  objects[1].draw = damp_animate;
  objects[2] = box(-2, 0, 0, -1, 1, 1);
  objects[2].flags = OBJECT_HERO_LIST;
  hang(3);
  EXPECT_EQ(scene.HeroObjectList, &nodes[0].front_objects);
  EXPECT_EQ(list(nodes[0].front_objects), (std::vector<SceneObject*>{&objects[2], &objects[1]}));
  EXPECT_EQ(list(nodes[0].back_objects), std::vector<SceneObject*>{&objects[0]});
}

// An alien model of three parts straddling the plane x = 0: part 0 in
// front, parts 1 and 2 behind.
class PartSplitting : public Hanging {
 protected:
  void SetUp() override {
    Hanging::SetUp();
    const f32 bounds[3][2] = {{1, 2}, {-2, -1}, {-3, -2}};
    for (int i = 0; i < 3; ++i) {
      parts[i] = ModelPart{};
      parts[i].bounds_min[0] = bounds[i][0], parts[i].bounds_max[0] = bounds[i][1];
      parts[i].bounds_max[1] = parts[i].bounds_max[2] = 1;
    }
    model = Model{parts, 3, -1, 0};
    objects[0] = box(-3, 0, 0, 2, 1, 1);
    objects[0].draw = alien_draw_model;
    objects[0].shape = &model;
    objects[0].part_mask = 7;
  }
  ModelPart parts[3];
  Model model;
};

TEST_F(PartSplitting, PartsAcrossThePlaneMoveToACopy) {
  ASSERT_EQ(hang(1, 5.0f), 2);
  EXPECT_EQ(objects[0].part_mask, 6u);
  EXPECT_EQ(objects[1].part_mask, 1u);
  EXPECT_EQ(list(nodes[0].back_objects), std::vector<SceneObject*>{&objects[0]});
  EXPECT_EQ(list(nodes[0].front_objects), std::vector<SceneObject*>{&objects[1]});
  // Each box is grown over its own parts.
  EXPECT_EQ(objects[0].A[0], -3.0f);
  EXPECT_EQ(objects[0].B[0], -1.0f);
  EXPECT_EQ(objects[1].A[0], 1.0f);
  EXPECT_EQ(objects[1].B[0], 2.0f);
}

TEST_F(PartSplitting, DependentPartsFollowTheirLinkedPart) {
  model.linked_part = 1;
  model.linked_mask = 1;  // part 0 hangs on part 1
  EXPECT_EQ(hang(1, 5.0f), 1);
  EXPECT_EQ(objects[0].part_mask, 7u);
  EXPECT_EQ(list(nodes[0].back_objects), std::vector<SceneObject*>{&objects[0]});
}

TEST_F(PartSplitting, AnObjectWhosePartsAllLieAcrossGoesAcross) {
  objects[0].part_mask = 1;
  EXPECT_EQ(hang(1, -5.0f), 1);
  EXPECT_EQ(list(nodes[0].front_objects), std::vector<SceneObject*>{&objects[0]});
}

TEST_F(PartSplitting, WithoutPartSplittingTheEyeDecides) {
  PartSplitFlag = 0;
  EXPECT_EQ(hang(1, 5.0f), 1);
  EXPECT_EQ(list(nodes[0].front_objects), std::vector<SceneObject*>{&objects[0]});
  EXPECT_EQ(objects[0].part_mask, 7u);

  // Nor is a model split when the object array has no room for the copy.
  PartSplitFlag = 1;
  EXPECT_EQ(hang(1, 5.0f, std::span<SceneObject>(objects, 1)), 1);
  EXPECT_EQ(list(nodes[0].front_objects), std::vector<SceneObject*>{&objects[0]});
  EXPECT_EQ(objects[0].part_mask, 7u);
}

}  // namespace
