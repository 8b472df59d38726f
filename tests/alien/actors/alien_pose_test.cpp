// Posing and drawing aliens: the model matrix, world box, screen rectangle
// and reference points; banking, rocking, pitch along a path and rolling;
// the sniper-scope target; the model, explosion and sprite callbacks and
// the scene object a listed alien becomes.
#include "alien/actors/alien_pose.h"

#include <cmath>

#include "alien/actors/alien_draw.h"
#include "alien/actors/alien_frame.h"
#include "alien/alien_maths.h"
#include "alien/alive_fixture.h"
#include "render/material.h"
#include "render/projection.h"
#include "render/raster_support.h"
#include "render/sort_list.h"
#include "render/triangle.h"
#include "render/span_fill.h"
#include "render/vertex_stack.h"

namespace {

// Each colour is given negated as a face code and then counted on the screen as a pixel value, so
// a negative code draws flat in its own colour. The two must differ from each other and from the
// raster background, or the counts could not tell body from head.
constexpr i16 BODY_COLOUR = 20, HEAD_COLOUR = 40;

class PoseTest : public AliveTest {
 protected:
  // The BLOCK type has to be in the source before load_level, since spawn finds it by name. The
  // drawing globals set here outlive a test, so each test starts from these values.
  void SetUp() override {
    AliveTest::SetUp();
    mkdata::CommandFileSource s;
    std::vector<mkdata::CmiEnemyType> types = standard_types();
    types.push_back({"BLOCK", model_data(boxes({box_part("XG1_BODY", {-1, -1, 0}, {1, 1, 4}, -BODY_COLOUR),
                                                box_part("XG1_HEAD", {-0.5f, -0.5f, 4}, {0.5f, 0.5f, 5}, -HEAD_COLOUR)}))});
    s.enemy_types = types;
    load_level(s);
    // The camera at the origin looking along +x, with the normal view's
    // projection factors: a point 20 ahead is at the view's centre.
    const f32 camera[12] = {0, -1 / 1.2f, 0, 0, 0, 0, -1 / 0.72f, 0, 1, 0, 0, 0};
    std::copy(camera, camera + 12, camera_block.camera_matrix);
    camera_block.zoom = 2.4f;
    camera_block.viewport_width = SCREEN_W;
    camera_block.viewport_height = SCREEN_H;
    set_projector(0);
    DrawFrameFlag = 1;
    DetailFlag = 1;
    vertex_stack_reset();
    SelectSpanFillers(0);
    ObjectSortFlag = 0;
  }
  // The sprite test points the material list at a local Material, and the scope pick points at an
  // alien, so both are cleared before the base class takes the level down.
  void TearDown() override {
    materials = MaterialState{};
    ObjectSortFlag = 1;
    hero_damp = HeroDamp{};
    AliveTest::TearDown();
  }
  // Banking would turn a heading set by a test into roll and spoil the expected matrix, so it is
  // switched off here. Tests of banking and rocking call spawn instead.
  Alien& standing(const char* type, std::array<f32, 3> at) {
    Alien& a = spawn(type, at);
    a.flags[0] |= AF0_NO_BANKING;
    return a;
  }
  // Clears the scope's pick, so the checks that follow see only what later poses choose.
  static void new_frame() {
    hero_damp.aim_found = 0;
    hero_damp.aim_alien = nullptr;
  }
  raster_test::TestScreen screen_;
};

TEST_F(PoseTest, ThePoseGivesMatrixBoxScreenAndReferencePoints) {
  Alien& a = standing("XG", {20, 0, 0});
  a.heading = 90.0f;
  a.scale = 2.0f;
  a.height_offset = 1.0f;
  alien_pose(a);  // the box of a pose holds the previous pose too: pose twice in place
  EXPECT_EQ(alien_pose(a), 1);
  Matrix34 expected;
  // The matrix carries the heading, the scale and the position, with height_offset added to z. The
  // comparison below is exact, not within a tolerance.
  matrix_from_angles(0, 0, 90, 2, 20, 0, 1, expected);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(a.matrix[k], expected.m[k]) << k;
  // A model reaching 1 either way in x and y and from 0 to 5 in z, doubled and then moved by 20 in
  // x and 1 in z, spans 18 to 22 and 1 to 11.
  const f32 lo[3] = {18, -2, 1}, hi[3] = {22, 2, 11};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(a.bounds_min[k], lo[k], 1e-4) << k;
    EXPECT_NEAR(a.bounds_max[k], hi[k], 1e-4) << k;
  }
  EXPECT_NEAR(a.ref_world[0][2], 11.0f, 1e-4);
  EXPECT_NEAR(a.ref_world[1][1], 2.0f, 1e-4);
  // Reference points go through the same matrix as the parts: a model height of 2 becomes 2 x 2 +
  // 1 = 5.
  EXPECT_NEAR(a.ref_world[1][2], 5.0f, 1e-4);
  EXPECT_NEAR(a.ref_world[7][0], 20.0f, 1e-4) << "a point the type does not have is the origin";
  EXPECT_NEAR(a.depth_near, 18.0f, 1e-3);
  EXPECT_NEAR(a.depth_far, 22.0f, 1e-3);
  // The rectangle runs left, top, right, bottom and the view's centre is pixel 300, 180. Screen y
  // grows downwards, so a bottom edge under 180 is above the eye.
  EXPECT_LT(a.screen_rect[0], 300);
  EXPECT_GT(a.screen_rect[2], 300);
  EXPECT_LT(a.screen_rect[3], 180) << "all of it above the eye";
  Matrix34 view;
  matrix_mul34(matrix_of(camera_block.camera_matrix), expected, view);
  for (int k = 0; k < 12; ++k) EXPECT_FLOAT_EQ(a.view_matrix[k], view.m[k]) << k;

  a.part_hidden = 0b10;  // the head is not posed
  alien_pose(a);
  // The body's top of 4 gives 4 x 2 + 1 = 9. One pose is enough for the box to shrink from 11, so
  // the old box itself is not carried over.
  EXPECT_NEAR(a.bounds_max[2], 9.0f, 1e-4);
  a.part_hidden = 0b11;  // nothing shown: an empty box at the position
  EXPECT_EQ(alien_pose(a), 1);
  // A minimum above the maximum marks the empty box; the pose still returns 1 and the screen
  // rectangle has no width.
  EXPECT_GT(a.bounds_min[2], a.bounds_max[2]);
  EXPECT_EQ(a.screen_rect[0], a.screen_rect[2]);
}

TEST_F(PoseTest, AnAlienBehindTheCameraIsNotOnScreenNorTheScopeTarget) {
  SniperView = 1;
  Alien& a = standing("XG", {-20, 0, 0});
  EXPECT_EQ(alien_pose(a), 0);
  EXPECT_EQ(hero_damp.aim_alien, nullptr);
  EXPECT_EQ(hero_damp.aim_found, 0);
}

// Both orders of posing are tried, because each pose must compare its alien with the one already
// picked and keep the nearer. At z = -5 the aliens, 5 tall, reach up to eye level.
TEST_F(PoseTest, TheNearestAlienUnderTheCrossHairIsTheScopeTarget) {
  SniperView = 1;
  Alien& far = standing("XG", {30, 0, -5});
  Alien& near = standing("XG", {20, 0, -5});
  alien_pose(far);
  alien_pose(near);
  EXPECT_EQ(hero_damp.aim_alien, &near);
  EXPECT_EQ(hero_damp.aim_found, 1);
  new_frame();
  alien_pose(near);
  alien_pose(far);
  EXPECT_EQ(hero_damp.aim_alien, &near);

  // Each case takes away one condition for being the target. Aliens of earlier cases stay alive
  // but are not posed again, so they cannot be picked.
  struct Excluded {
    const char* what;
    void (*make)(Alien&);
  };
  const Excluded cases[] = {
      {"inert", [](Alien& a) { a.flags[0] |= AF0_INERT; }},
      {"not a target", [](Alien& a) { a.flags[0] |= AF0_NOT_TARGET; }},
      {"the explosion type", [](Alien& a) { a.type = &enemy_table.entries[0]; }},
      {"the insets are being drawn", [](Alien&) { hero_damp.inset_drawing = 1; }},
      {"the scope is down", [](Alien&) { SniperView = 0; }},
      {"beside the cross-hair", [](Alien& a) { a.pos[1] = 10.0f; }},
  };
  for (const Excluded& c : cases) {
    SCOPED_TRACE(c.what);
    Alien& a = standing("XG", {20, 0, -5});
    // The explosion case swaps the type for a table entry, so the alien's own is kept and put back
    // after the check.
    AlienType* own = a.type;
    c.make(a);
    alien_pose(a);  // the box holds the previous pose: settle it in the new place
    // The settling pose may still pick the alien through its earlier place, so its pick is dropped
    // and only the second pose is judged.
    new_frame();
    alien_pose(a);
    EXPECT_EQ(hero_damp.aim_alien, nullptr);
    a.type = own;
    hero_damp.inset_drawing = 0;
    SniperView = 1;
  }
}

// The new roll is the old one less the turn, then multiplied by 0.95. A turn of 10 is cut to 2,
// giving -2 x 0.95 = -1.9; a turn of 2 over two nominal frames counts as 1 and gives -0.95. The
// limit of 10 comes after the decay: 20 x 0.95 = 19 is cut to 10, where cutting first would leave
// 9.5.
struct BankCase {
  const char* what;
  f32 factor, heading, prev_heading, roll;
  f32 roll_after;
};

TEST_F(PoseTest, BankingLeansIntoTurnsAndDecays) {
  const BankCase cases[] = {
      {"turning left leans right, at most 2 a frame", 1, 10, 0, 0, -1.9f},
      {"turning right leans left", 1, 0, 3, 0, 1.9f},
      {"the turn counts per nominal frame", 2, 2, 0, 0, -0.95f},
      {"without turning the lean decays", 1, 0, 0, -1.9f, -1.805f},
      {"never past 10", 1, 0, 0, 20, 10.0f},
  };
  for (const BankCase& c : cases) {
    SCOPED_TRACE(c.what);
    frame_time(c.factor);
    Alien& a = spawn("XG", {20, 0, 0});
    a.heading = c.heading, a.prev_heading = c.prev_heading, a.roll = c.roll;
    alien_pose(a);
    EXPECT_NEAR(a.roll, c.roll_after, 1e-5);
    // The pose stores the heading it has used, so a turn is counted once.
    EXPECT_EQ(a.prev_heading, a.heading);
  }
}

TEST_F(PoseTest, ARockingAlienRocksBetweenItsLimits) {
  Alien& a = spawn("XG", {20, 0, 0});
  a.flags[0] |= AF0_ROCKING;
  a.heading = 50.0f;  // a turn does not bank it
  // Each pose moves the roll by 2; at -10 the direction flips and rock_dir becomes 1.
  const f32 rolls[] = {-2, -4, -6, -8, -10, -8, -6};
  for (f32 r : rolls) {
    alien_pose(a);
    EXPECT_EQ(a.roll, r);
  }
  EXPECT_EQ(a.behaviour.rocking.rock_dir, 1);
  // Still 0 although the heading is 50, because a rocking alien skips the banking step that would
  // store it.
  EXPECT_EQ(a.prev_heading, 0.0f);
}

// Each pose moves the pitch a fifth of the way to the angle of the last move. From the origin to
// (3, 0, 4) that angle is 53.13 degrees. From 350 towards 10 the short way is +20, so the result
// is 350 + 4 = 354; the long way would give 282.
TEST_F(PoseTest, PitchFollowsThePathTheShortWayRound) {
  Alien& a = standing("XG", {3, 0, 4});
  a.path = data_at(0);
  a.flags[1] |= AF1_PATH_PITCH;
  for (f32& c : a.prev_pos) c = 0.0f;
  alien_pose(a);
  EXPECT_NEAR(a.pitch, 0.2f * 53.130102f, 1e-4);
  a.prev_pos[0] = 3.0f - 10.0f;
  a.prev_pos[2] = 4.0f - 1.763269807f;  // a climb of 10 degrees
  a.pitch = 350.0f;
  alien_pose(a);
  EXPECT_NEAR(a.pitch, 354.0f, 1e-3);
}

TEST_F(PoseTest, ARollingAlienIsPosedByItsBall) {
  Alien& a = standing("XG", {1, 2, 3});
  a.flags[0] |= AF0_ROLLING;
  a.scale = 2.0f;
  a.height_offset = 0.5f;
  const f32 quarter[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  std::copy(quarter, quarter + 9, a.behaviour.rolling.roll_rotation);
  alien_pose(a);
  // The rotation times the scale of 2, with the position in the fourth column and z raised from 3
  // to 3.5 by height_offset.
  const f32 expected[12] = {0, -2, 0, 1, 2, 0, 0, 2, 0, 0, 2, 3.5f};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(a.matrix[k], expected[k]) << k;
}

int count(const raster_test::TestScreen& s, u8 colour) {
  int n = 0;
  for (int i = 0; i < SCREEN_PITCH * SCREEN_H; ++i) n += ScreenBuffer[i] == colour;
  (void)s;
  return n;
}

// part_hidden hides parts of the alien, while part_mask names the parts this scene object holds,
// with 0 meaning all of them. A part is drawn only if both let it through.
struct DrawCase {
  const char* what;
  i32 sort;
  u32 part_hidden, part_mask;
  bool body, head;
};

TEST_F(PoseTest, TheModelCallbackDrawsTheShownPartsOfTheObject) {
  const DrawCase cases[] = {
      {"whole, sorted on its own", 0, 0, 0, true, true},
      {"whole, through the shared sort list", 1, 0, 0, true, true},
      {"the head hidden", 0, 0b10, 0, true, false},
      {"an object holding the head only", 0, 0, 0b10, false, true},
      {"the head only, through the shared list", 1, 0, 0b10, false, true},
      {"the head hidden and the object holding it only", 0, 0b10, 0b10, false, false},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Pixels of the previous case would be counted again, so the picture is blanked. One row at
    // each end of the memory is left out to keep the guards checked below.
    std::fill(screen_.memory.begin() + SCREEN_PITCH, screen_.memory.end() - SCREEN_PITCH, raster_test::BACKGROUND);
    ObjectSortFlag = c.sort;
    Alien& a = standing("BLOCK", {20, 0, -2});
    a.heading = 30.0f;
    a.part_hidden = c.part_hidden;
    alien_pose(a);
    SceneObject o;
    alien_scene_object(a, c.part_mask, o);
    EXPECT_EQ(o.draw, alien_draw_model);
    sort_list_clear();
    vertex_stack_mark();
    o.draw(o);
    // With the shared list the draw call only queues, so the flush must come before the vertex
    // stack is unwound to the mark.
    if (c.sort) sort_list_flush();
    vertex_stack_to_mark();
    EXPECT_EQ(count(screen_, u8(BODY_COLOUR)) > 0, c.body);
    EXPECT_EQ(count(screen_, u8(HEAD_COLOUR)) > 0, c.head);
    EXPECT_TRUE(screen_.guards_intact());
    EXPECT_EQ(vertex_stack.used, 0);
    alien_free(&a);
  }
}

TEST_F(PoseTest, AListedAlienCarriesItsShapeForThePartSplit) {
  Alien& a = standing("BLOCK", {20, 0, 0});
  alien_pose(a);
  SceneObject o;
  alien_scene_object(a, 0b11, o);
  EXPECT_EQ(o.model, &a);
  EXPECT_EQ(o.part_mask, 0b11u);
  ASSERT_NE(o.shape, nullptr);
  EXPECT_EQ(o.shape->parts, a.type->parts);
  EXPECT_EQ(o.shape->part_count, 2);
  EXPECT_EQ(o.shape->linked_part, 0) << "the body carries";
  EXPECT_EQ(o.shape->linked_mask, 0b10u) << "the head";
  EXPECT_NEAR(o.depth, 20.0f, 1e-3);
  // The object's box is taken from the last pose, so alien_pose has to run before
  // alien_scene_object.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(o.A[k], a.bounds_min[k]);
  EXPECT_NEAR(o.shape->parts[1].bounds_max[2], 5.0f, 1e-5) << "the parts' posed boxes";
  Alien& plain = standing("XG", {20, 0, 0});
  alien_scene_object(plain, 0, o);
  // The object is reused from the BLOCK alien, so -1 also shows that the link is written anew for
  // a type without one.
  EXPECT_EQ(o.shape->linked_part, -1);
}

TEST_F(PoseTest, TheSpriteCallbackDrawsTheFrameScaledByDistance) {
  std::vector<u8> pixels(2 * 8 * 8);
  std::fill(pixels.begin(), pixels.begin() + 64, u8(7));
  std::fill(pixels.begin() + 64, pixels.end(), u8(9));
  Material sprite{};
  std::snprintf(sprite.name, sizeof sprite.name, "SPR");
  sprite.width = sprite.height = 8;
  // The high half of the flags holds the frame count, here two frames of 64 bytes stored one after
  // the other.
  sprite.flags = 2u << 16;
  sprite.pixels = pixels.data();
  sprite.image_bytes = u32(pixels.size());
  materials.main_list = &sprite;
  materials.main_count = 1;
  Alien* a = enemy_create(&arena(0), 20, 0, 0, 2, 2, 2, "SPR", nullptr);
  ASSERT_NE(a, nullptr);
  SceneObject o;
  alien_scene_object(*a, 0, o);
  ASSERT_EQ(o.draw, alien_draw_sprite);
  // No pose is needed first: the callback works from the alien's position and the camera.
  o.draw(o);
  // 256 x 600 x 2 / (20 x 2.4 x 8): 800/256 of its size, 25 pixels across.
  EXPECT_EQ(count(screen_, 7), 25 * 25);
  EXPECT_EQ(screen_.at(300, 180), 7);
  a->anim_frame = 3;  // past the last frame: wraps to frame 1
  o.draw(o);
  EXPECT_EQ(a->anim_frame, 1);
  EXPECT_EQ(screen_.at(300, 180), 9);
  a->pos[0] = -5.0f;  // behind the camera: nothing
  // The previous draw left 9s on the screen, which would hide whether this one drew any.
  std::fill(screen_.memory.begin() + SCREEN_PITCH, screen_.memory.end() - SCREEN_PITCH, raster_test::BACKGROUND);
  o.draw(o);
  EXPECT_EQ(count(screen_, 9), 0);
}

// The material claims three frames of 256 bytes but holds 256 bytes in all, so frame 2 would start
// at byte 512, past the end. The material belongs to the table entry, hence the check that its
// pixel pointer is unchanged after drawing.
TEST_F(PoseTest, TheExplosionIsDrawnAtItsFrameAndItsMaterialIsLeftAsItWas) {
  raster_test::TestTexture frames(16, 16, 0, "EXPL");
  frames.m.flags = 3u << 16;
  frames.m.image_bytes = 16 * 16;  // only frame 0 is loaded: later frames fall back to it
  AlienType& e = enemy_table.entries[0];
  Material* saved = e.materials[0];
  e.materials[0] = &frames.m;
  const f32 at[3] = {20, 0, -2};
  explosion_spawn(&arena(0), at, 1.0f);
  // The newest alien heads the arena's chain, which is how the explosion is found.
  Alien& x = *arena(0).alien_chain;
  x.anim_frame = 2;
  alien_pose(x);
  SceneObject o;
  alien_scene_object(x, 0, o);
  u8* const pixels = frames.m.pixels;
  o.draw(o);
  EXPECT_EQ(frames.m.pixels, pixels);
  EXPECT_GT(screen_.count_not(raster_test::BACKGROUND), 0);
  EXPECT_TRUE(screen_.guards_intact());
  // The texture is a local, so the entry must not keep pointing at it after the test.
  e.materials[0] = saved;
}

}  // namespace
