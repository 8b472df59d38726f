// The helpers of the alien commands against hand-built scenes: look-ups,
// geometry, sight and probes through a room, area hits, paint marks, swept
// moves, jumps, patrol points, lanes, headings, easing away from
// neighbours and the camera pitch.
#include <cmath>

#include "alien/motion/alien_geometry.h"
#include "alien/actors/alien_hits.h"
#include "alien/script/alien_lookup.h"
#include "alien/motion/alien_motion.h"
#include "alien/motion/alien_move.h"
#include "alien/actors/alien_pose.h"
#include "alien/motion/alien_sight.h"
#include "alien/motion/alien_targeting.h"
#include "alien/alive_fixture.h"
#include "level/traverse/geometry_fixture.h"
#include "render/raster_support.h"

namespace {

// Calls the helpers behind the alien commands directly, on aliens placed and posed by hand, and
// compares what they return and what they write into the aliens, hot spots, texture or camera. The
// base fixture puts a box room into arena 0 and loads a script that does nothing; the patrol
// fixture adds hot spots, and the paint fixture loads a one-square model and a texture in place of
// the room. Helpers that use random numbers are either repeated many times or seeded so that the
// test can make the same draw first.
constexpr f64 DEG = 57.29577951308232;

class SupportTest : public AliveTest {
 protected:
  // The arena's block is a view of room_'s storage, so the room has to live as long as the arena
  // uses it. That is why it is a member.
  void SetUp() override {
    AliveTest::SetUp();
    load_level_script("nothing:\n    EndRun\n");
    room_ = box_room();
    arena(0).block = room_.block();
  }
  // Some tests put geometry that is local to the test body into another arena. It is gone by now,
  // so the blocks are emptied before the base class frees the aliens.
  void TearDown() override {
    for (size_t i = 0; i < 3; ++i) arena(i).block = ArenaBlock{};
    AliveTest::TearDown();
  }
  // A posed alien (its box set) standing in arena 0.
  Alien& standing(const char* type, std::array<f32, 3> at, size_t arena_index = 0) {
    // The pose works out the alien's box from its position and heading at this moment. A test that
    // changes either afterwards and needs the box or the parts has to pose the alien again.
    Alien& a = spawn(type, at, 0, arena_index);
    a.flags[0] |= AF0_NO_BANKING;
    alien_pose(a);
    return a;
  }
  TestGeometry room_;
};

TEST_F(SupportTest, LookUpsFindTypesIdsDoorsAndOthers) {
  // The index follows the order of standard_types: EXPLODE 0, XG 1, XGD 2, CRATE 3. Case matters
  // in the look-up, and a miss is logged as well as answered with -1.
  EXPECT_EQ(enemy_type_find("CRATE"), 3);
  EXPECT_EQ(enemy_type_find("crate"), -1);
  EXPECT_TRUE(logged("ENEMY name crate not found"));

  EXPECT_EQ(alien_max_id("XG", &arena(0)), -1) << "so the first one made gets ID 0";
  spawn("XG", {}, 0);
  spawn("XG", {}, 5);
  spawn("CRATE", {}, 7);
  spawn("XG", {}, 9, 1);
  Alien& dead = spawn("XG", {}, 8);
  dead.alive = 0;
  // The higher IDs must not count: 7 is a crate, 8 is dead and 9 stands in another arena.
  EXPECT_EQ(alien_max_id("XG", &arena(0)), 5);
  // Made alive again so that the teardown frees it; otherwise its memory would still be counted by
  // the leak check.
  dead.alive = 1;

  Alien& door = spawn("CRATE", {}, 0, 1);
  door.flags[2] |= AF2_DOOR;
  door.behaviour.door.other_arena = &arena(2);
  const u16 crate = u16(type_of("CRATE"));
  // The door stands in arena 1 and names arena 2 as its other side. The look-up has to find it
  // from both sides, so the order of the two arenas must not matter.
  EXPECT_EQ(door_find(&arena(1), &arena(2), crate), &door);
  EXPECT_EQ(door_find(&arena(2), &arena(1), crate), &door);
  EXPECT_EQ(door_find(&arena(0), &arena(2), crate), nullptr);
  EXPECT_EQ(door_find(&arena(1), &arena(2), u16(type_of("XG"))), nullptr);
}

TEST_F(SupportTest, AnotherAlienIsPickedByName) {
  Alien& self = standing("XG", {2, 2, 0}, 1);  // arena 1 has no walls in the way
  Alien& far = standing("CRATE", {8, 8, 0}, 1);
  Alien& near = standing("CRATE", {3, 2, 0}, 1);
  standing("XG", {2, 3, 0}, 1);
  // The first argument chooses the way of picking: 1 takes the nearest, 0 draws among the matches,
  // 2 wants one with the Bones flag, and 7 picks none. The result is also stored in self.linked,
  // which a failed pick sets to null.
  EXPECT_EQ(alien_pick_other(1, "CRATE", self), &near);
  EXPECT_EQ(self.linked, &near);
  for (int i = 0; i < 20; ++i) {
    Alien* r = alien_pick_other(0, "CRATE", self);
    EXPECT_TRUE(r == &near || r == &far);
  }
  EXPECT_EQ(alien_pick_other(0, "XF", self), nullptr);
  EXPECT_EQ(self.linked, nullptr);
  EXPECT_EQ(alien_pick_other(2, "CRATE", self), nullptr) << "no Bones among them";
  far.flags[1] |= AF1_BONES;
  EXPECT_EQ(alien_pick_other(2, "CRATE", self), &far);
  far.pos[2] = 10.0f;  // more than 9 above
  EXPECT_EQ(alien_pick_other(2, "CRATE", self), nullptr);
  EXPECT_EQ(alien_pick_other(7, "CRATE", self), nullptr);
}

// The last two arguments name the axes used as the plane. The result is measured along the second
// line, c to d: the crossing at (1, 0) is a quarter of the way from a to b but half way from c to
// d, hence 0.5.
TEST_F(SupportTest, LineCrossingsAndQuadraticRoots) {
  const f32 a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, c[3] = {1, -2, 0}, d[3] = {1, 2, 0};
  EXPECT_FLOAT_EQ(line_param_2d(a, b, c, d, 0, 1), 0.5f) << "the segment meets the line half way along it";
  const f32 e[3] = {0, 1, 0}, f[3] = {4, 1, 0};
  EXPECT_EQ(line_param_2d(a, b, e, f, 0, 1), -1.0f) << "parallel";
  EXPECT_EQ(line_param_2d(a, b, c, d, 0, 2), -1.0f) << "in x and z they are parallel";

  // The 99s show whether an output was written. Without real roots both stay as they were; with
  // two, the larger goes into the first output and the smaller into the second. A null output is
  // skipped.
  f32 t1 = 99, t2 = 99;
  EXPECT_EQ(solve_quadratic(1, -3, 2, &t1, &t2), 1);
  EXPECT_FLOAT_EQ(t1, 2.0f);
  EXPECT_FLOAT_EQ(t2, 1.0f);
  t1 = t2 = 99;
  EXPECT_EQ(solve_quadratic(1, 0, 1, &t1, &t2), 0);
  EXPECT_EQ(t1, 99.0f);
  EXPECT_EQ(t2, 99.0f);
  EXPECT_EQ(solve_quadratic(0, 2, -4, &t1, nullptr), 1) << "not quadratic: the linear root";
  EXPECT_FLOAT_EQ(t1, 2.0f);
  EXPECT_EQ(solve_quadratic(0, 0, 1, &t1, &t2), 0);
  EXPECT_EQ(solve_quadratic(1, 0, -4, nullptr, &t2), 1);
  EXPECT_FLOAT_EQ(t2, -2.0f);
}

// The step is added or taken on the shorter side and wraps at 360, so 350 toward 10 by 5 gives
// 355. When the gap is smaller than the step, as with 20 against 30, the result is the target
// itself. At exactly 180 apart it turns upward.
TEST_F(SupportTest, TurningTakesTheShortWayRound) {
  struct Turn {
    f32 target, current, step, result;
  } cases[] = {
      {10, 350, 5, 355}, {350, 10, 5, 5}, {350, 10, 30, 350}, {90, 0, 10, 10}, {0, 90, 10, 80}, {180, 0, 1, 1},
  };
  for (const Turn& t : cases) EXPECT_FLOAT_EQ(turn_toward(t.target, t.current, t.step), t.result) << t.target;
}

TEST_F(SupportTest, PointsBesideAndPartsOfAnAlien) {
  Alien& a = standing("XG", {10, 20, 1});
  a.heading = 90.0f;
  const f32 offset[3] = {2, 3, 4};
  f32 out[3];
  // At heading 90 the offset's 3 comes off x and its 2 off y, so (10, 20, 1) becomes (7, 18, 5).
  // The height is added without turning.
  alien_offset_point(a, offset, out);
  EXPECT_NEAR(out[0], 10 - 3, 1e-5);
  EXPECT_NEAR(out[1], 20 - 2, 1e-5);
  EXPECT_EQ(out[2], 5.0f);
  // The heading was changed after standing() posed the alien, so it is posed again before its
  // parts are asked for. The head spans 4 to 5 above the origin, giving a centre of 4.5; an
  // unknown part name gives the alien's own position.
  alien_pose(a);
  part_centre_world(a, "HEAD", out);
  EXPECT_NEAR(out[0], 10, 1e-5);
  EXPECT_NEAR(out[2], 1 + 4.5f, 1e-5);
  part_centre_world(a, "TAIL", out);
  EXPECT_EQ(out[0], 10.0f);
  EXPECT_EQ(out[2], 1.0f);
}

TEST_F(SupportTest, SightAndProbesMeetTheRoomsWalls) {
  hero_at(2, 5, 0);
  const f32 inside[3] = {8, 5, 1}, outside[3] = {15, 5, 1};
  // The hero is 6 away from the inner point, within 20 but beyond 5.
  EXPECT_EQ(point_sees_hero(inside, 20), 1);
  EXPECT_EQ(point_sees_hero(inside, 5), 0) << "out of range";
  EXPECT_EQ(point_sees_hero(outside, 20), 0) << "behind the east wall";
  hero_damp.neighbour_arena = &arena(1);  // a neighbour with the same walls blocks too
  TestGeometry wall;
  wall.plane({1, 0, 0}, -6, TestGeometry::quad({6, 0, 0}, {6, 10, 0}, {6, 10, 5}, {6, 0, 5}));
  arena(1).block = wall.block();
  EXPECT_EQ(point_sees_hero(inside, 20), 0);
  // Taken away again so that the checks below see the room alone.
  hero_damp.neighbour_arena = nullptr;

  Alien& a = standing("XG", {5, 5, 0.5f});
  a.heading = 180.0f;  // facing the hero
  // The hero is 3 away from the alien. The second argument is the range and the third the angle
  // allowed off the heading, so 3.1 with 90 just takes him in at the side.
  EXPECT_EQ(alien_faces_hero(a, 20, 30), 1);
  EXPECT_EQ(alien_faces_hero(a, 2, 30), 0) << "too far";
  a.heading = 0.0f;
  EXPECT_EQ(alien_faces_hero(a, 20, 30), 0) << "looking away";
  a.heading = 270.0f;  // the hero 90 to the side: seen only next to it
  EXPECT_EQ(alien_faces_hero(a, 20, 30), 0);
  EXPECT_EQ(alien_faces_hero(a, 3.1f, 90), 1);
  EXPECT_EQ(alien_faces_hero(a, 0, 30), 0) << "a range of 0";

  hero_damp.heading = 0.0f;  // looking at the alien
  // Here the limits are a nearest distance, a farthest distance and an angle. The same 3 units
  // pass with a near limit of 1 and fail with 4.
  EXPECT_EQ(hero_faces_alien(a, 1, 10, 20), 1);
  EXPECT_EQ(hero_faces_alien(a, 4, 10, 20), 0) << "nearer than near";
  hero_damp.heading = 180.0f;
  EXPECT_EQ(hero_faces_alien(a, 1, 10, 20), 0);

  a.heading = 0.0f;
  // The angle is relative to the alien's heading. Backward over 4 units the probe ends at x 1,
  // short of the west side, and so meets nothing.
  EXPECT_EQ(alien_probe_ahead(a, 0, 10), &room_.nodes_[1]) << "the east wall";
  EXPECT_EQ(alien_probe_ahead(a, 180, 4), nullptr);
  EXPECT_EQ(alien_probe_ahead(a, 90, 10), &room_.nodes_[2]) << "the north wall";
  a.flags[0] |= AF0_GRAVITY;  // 4 higher
  a.pos[2] = 0.5f;
  EXPECT_EQ(alien_probe_ahead(a, 0, 10), &room_.nodes_[1]);

  EXPECT_EQ(alien_probe_down(a, 0, 0, 0), &room_.nodes_[0]) << "the floor";
  // Raising the last argument shortens the probe's reach and a negative value lengthens it.
  EXPECT_EQ(alien_probe_down(a, 0, 0, 2), nullptr) << "only 1 down";
  EXPECT_EQ(alien_probe_down(a, 0, 0, -2), &room_.nodes_[0]) << "5 down";
  EXPECT_EQ(alien_probe_down(a, 20, 0, 0), nullptr) << "beside the room";
}

// The models are 2 wide, so aliens 1.5 apart overlap while the one at (5, 5) does not. Damage 4
// takes the victim from 10 to 6. The indestructible one is marked as hit but keeps its health;
// inert aliens and bullets are not even marked.
TEST_F(SupportTest, AreaHitsStrikeTheAliensTheBoxTouches) {
  hero_at(100, 100, 0);
  Alien& hitter = standing("XG", {0, 0, 0});
  hitter.heading = 30.0f;
  hitter.pitch = 5.0f;
  Alien& victim = standing("XG", {1.5f, 0, 0});
  Alien& strong = standing("XG", {0, 1.5f, 0});
  strong.health = ALIEN_INDESTRUCTIBLE;
  Alien& inert = standing("XG", {-1.5f, 0, 0});
  inert.flags[0] |= AF0_INERT;
  Alien& bullet = standing("XG", {0, -1.5f, 0});
  bullet.flags[1] |= AF1_BULLET;
  Alien& far = standing("XG", {5, 5, 0});
  EXPECT_EQ(alien_area_hit(hitter, AREA_HIT_ALIENS, 4, 0), 1);
  EXPECT_EQ(victim.health, 6);
  EXPECT_EQ(victim.state_byte, -4);
  EXPECT_EQ(victim.hit_part, 0xFD);
  EXPECT_EQ(victim.hit_heading, 30.0f);
  EXPECT_EQ(victim.hit_pitch, 5.0f);
  EXPECT_EQ(strong.health, ALIEN_INDESTRUCTIBLE);
  EXPECT_EQ(strong.hit_part, 0xFD);
  EXPECT_EQ(inert.hit_part, 0);
  EXPECT_EQ(bullet.hit_part, 0);
  EXPECT_EQ(far.hit_part, 0);
  EXPECT_EQ(hitter.health, 10);

  // The victim has 6 left, so this second hit is the one that kills it.
  EXPECT_EQ(alien_area_hit(hitter, AREA_HIT_ALIENS, 6, AREA_HIT_SELF_DIES), 1);
  EXPECT_FALSE(victim.alive) << "blown up";
  EXPECT_FALSE(hitter.alive) << "the hitter dies with it";

  Alien& alone = standing("XG", {8.5f, 8.5f, 0});
  // The flag that makes the hitter die takes effect only together with a hit, so a miss leaves it
  // alive.
  EXPECT_EQ(alien_area_hit(alone, AREA_HIT_ALIENS | AREA_HIT_HERO, 6, AREA_HIT_SELF_DIES), 0);
  EXPECT_TRUE(alone.alive) << "it hit nothing";
  const f32 hero_box[6] = {8, 8, 3.5f, 9, 9, 6};  // around its neck
  std::copy(hero_box, hero_box + 6, hero_damp.box);
  EXPECT_EQ(alien_area_hit(alone, AREA_HIT_HERO, 6, 0), 1);
  // Each bit hides the part of that index. The hero's box begins at 3.5, between the body's top at
  // 4 and the head above it, so hiding the head still leaves the body to touch him. With both
  // hidden there is nothing left to hit with.
  alone.part_hidden = 0b10;
  EXPECT_EQ(alien_area_hit(alone, AREA_HIT_HERO, 6, 0), 1) << "the body's box touches him too";
  alone.part_hidden = 0b11;
  EXPECT_EQ(alien_area_hit(alone, AREA_HIT_HERO, 6, 0), 0);
}

class PaintMarkTest : public SupportTest {
 protected:
  // A type of one square face in the x-z plane, 4 wide, its texture
  // coordinates running 0..16 along x and z.
  void SetUp() override {
    // Goes to AliveTest directly and past SupportTest's setup, because this fixture loads its own
    // command file and needs no room.
    AliveTest::SetUp();
    mkdata::ModelPartSource square;
    square.name = "SQUARE";
    square.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}, {4, 0, 4}};
    mkdata::BlockFace f;
    f.vertex[0] = 0, f.vertex[1] = 1, f.vertex[2] = 2;
    // The square is 4 wide and its coordinates run to 16, so one unit of x or z is 4 texels of u
    // or v.
    f.uv[0] = 0, f.uv[1] = 0, f.uv[2] = 16, f.uv[3] = 0, f.uv[4] = 0, f.uv[5] = 16;
    square.faces = {f};
    // The same corners once more as a face with a colour code instead of a texture, reachable as
    // face 1.
    f.code = -3;
    square.faces.push_back(f);
    mkdata::CommandFileSource s;
    s.enemy_types = standard_types();
    s.enemy_types.push_back({"SQUARE", model_data(boxes({square}))});
    load_level(s);
    std::fill(std::begin(hole_), std::end(hole_), u8(99));
    hole_[0] = 0;  // a transparent corner
    hole_image = {3, 3, 9, hole_};
  }
  Alien& marked(f32 x, f32 z, i32 face = 0) {
    Alien& a = spawn("SQUARE", {10, 0, 0});
    // The type's material is replaced with the fixture's texture, so the test can read back what
    // was painted. Aliens of the type share it, and marks made through different aliens land in
    // the same pixels.
    a.type->materials[0] = &texture_.m;
    a.flags[0] |= AF0_NO_BANKING;
    alien_pose(a);
    // Parts are counted from 1 in this field; 0 means that no part was struck.
    a.mark_part = 1;
    a.mark_face = face;
    // The point is in world space, so the alien's x of 10 is added to the place on the face.
    a.mark_point[0] = 10 + x, a.mark_point[1] = 0, a.mark_point[2] = z;
    return a;
  }
  // Rows are a power of two long, so the row is found by a shift.
  u8 texel(int u, int v) const { return texture_.m.pixels[(v << texture_.m.log2_width) + u]; }
  raster_test::TestTexture texture_{16, 16, 0};
  u8 hole_[9];
};

// The 3 by 3 mark is centred on texel (4, 8) and covers 3 to 5 by 7 to 9. Its first pixel is 0 and
// falls on (3, 7), which must keep the texture's own colour.
TEST_F(PaintMarkTest, AMarkIsPaintedWhereTheHitStruckTheTexture) {
  Alien& a = marked(1.1f, 2.1f);  // u 4.4, v 8.4
  alien_paint_mark(a);
  EXPECT_EQ(texel(4, 8), 99);
  EXPECT_EQ(texel(5, 9), 99);
  EXPECT_EQ(texel(3, 7), raster_test::TestTexture::code(16, 3, 7)) << "colour 0 of the mark is transparent";
  EXPECT_EQ(texel(8, 8), raster_test::TestTexture::code(16, 8, 8));
}

TEST_F(PaintMarkTest, NoMarkWhereTheFaceOrTextureTakesNone) {
  // One copy of the 16 x 16 texels serves all the cases, since none of them may change a texel.
  const std::vector<u8> before(texture_.m.pixels, texture_.m.pixels + 256);
  Alien& plain = marked(1, 2, 1);  // a colour face
  alien_paint_mark(plain);
  Alien& no_part = marked(1, 2);
  no_part.mark_part = 0;
  alien_paint_mark(no_part);
  Alien& bad_face = marked(1, 2, 7);
  alien_paint_mark(bad_face);
  Alien& bad_part = marked(1, 2);
  bad_part.mark_part = 9;
  alien_paint_mark(bad_part);
  // This case comes last because the flag stays on the shared texture and would stop the marks of
  // the other cases too.
  texture_.m.flags |= MATERIAL_WRAP;
  Alien& wrapping = marked(1, 2);
  alien_paint_mark(wrapping);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), texture_.m.pixels));
}

TEST_F(SupportTest, MovesStopAtWallsAndStayInTheirLimits) {
  // Without the collide flag the walls do not count and the limit box alone holds the alien: x
  // would reach 15 and is cut to 8, while y has room and reaches 6.
  Alien& free_mover = standing("XG", {5, 5, 0});
  free_mover.limit_min[0] = 0, free_mover.limit_max[0] = 8;
  free_mover.limit_min[1] = 0, free_mover.limit_max[1] = 100;
  free_mover.limit_min[2] = -5, free_mover.limit_max[2] = 5;
  EXPECT_EQ(alien_move_by(free_mover, 10, 1, 0), nullptr);
  EXPECT_EQ(free_mover.pos[0], 8.0f) << "held in its limit box";
  EXPECT_EQ(free_mover.pos[1], 6.0f);
  EXPECT_EQ(alien_move_by(free_mover, 0, 0, 0), nullptr);

  Alien& a = standing("XG", {5, 5, 0});
  a.flags[0] |= AF0_COLLIDE;
  const f32* normal = nullptr;
  const Face* hit = alien_move_by(a, 10, 0, 0, nullptr, 0.75f, &normal);
  ASSERT_NE(hit, nullptr);
  // The normal is handed back as a pointer into the face that was hit, so it is good only as long
  // as that geometry is.
  EXPECT_EQ(normal, &room_.nodes_[1].a);
  EXPECT_NEAR(a.pos[0], 9.0f, 0.02f) << "its box, 1 wide, against the wall";
  EXPECT_EQ(a.pos[1], 5.0f);

  // Crossing into the next arena: a hit there asks to move there.
  Alien& crosser = standing("XG", {5, 2, 0.5f});
  crosser.flags[0] |= AF0_COLLIDE;
  crosser.flags[2] |= AF2_CHANGES_ARENA;
  hero_damp.neighbour_arena = &arena(1);
  TestGeometry post;
  // The wall stands at y 4 and belongs to arena 1 alone, although the alien is in arena 0. With a
  // half width of 1 the alien stops at y 3 instead of reaching 5.
  post.plane({0, -1, 0}, 4, TestGeometry::quad({0, 4, 0}, {0, 4, 5}, {10, 4, 5}, {10, 4, 0}));
  arena(1).block = post.block();
  EXPECT_NE(alien_move_by(crosser, 0, 3, 0), nullptr);
  EXPECT_EQ(crosser.arena_request, &arena(1));
  EXPECT_NEAR(crosser.pos[1], 3.0f, 0.02f);
}

TEST_F(SupportTest, AJumpStartsOnceTheAlienFacesItsTarget) {
  Alien& a = standing("XG", {0, 0, 0});
  a.move_target[1] = 10.0f;  // to the left
  // The target is 90 degrees to the side, so this call turns by one frame's share, 90/30 = 3
  // degrees, and leaves the jump for a later call.
  alien_jump_to_target(a, 90.0f);
  EXPECT_NEAR(a.heading, 3.0f, 1e-4) << "90 degrees a second";
  EXPECT_EQ(a.motion_mode, 0);

  a.heading = 0.0f;
  a.move_target[0] = 10.0f, a.move_target[1] = 0.0f;
  // Traces of an earlier stuck move, which the start of the jump has to clear.
  a.stuck_count = 4;
  a.motion_flags = 0x08;
  alien_jump_to_target(a, 90.0f);
  EXPECT_EQ(a.motion_mode, 229);
  EXPECT_EQ(a.stuck_count, 0);
  EXPECT_EQ(a.motion_flags, 0);
  const f64 vz = std::sqrt(2.0 * 32 * 30), t = 2 * vz / 32;  // up to 30 above, back down
  EXPECT_NEAR(a.vel[2], vz, 1e-3);
  EXPECT_NEAR(a.behaviour.flight.fly_time, t, 1e-4);
  EXPECT_EQ(a.behaviour.flight.behaviour_timer, 0.0f);
  // With gravity 32 and a rise of 30 the start speed is about 43.8 and the flight lasts about 2.74
  // seconds. The forward speed is the distance of 10 plus a drag term of 7.5 x 64 / 2 = 240,
  // divided by that time, about 91.3.
  EXPECT_NEAR(a.vel[0], (10 + t * t * 64 * 0.5) / t, 1e-2);
  EXPECT_NEAR(a.vel[1], 0.0f, 1e-3);

  Alien& floating = standing("XG", {0, 0, 0});
  // The flight time is found by dividing by gravity, so a value of 0 has to be turned away first.
  floating.gravity = 0.0f;
  floating.move_target[0] = 10.0f;
  alien_jump_to_target(floating, 90.0f);
  EXPECT_EQ(floating.motion_mode, 0) << "no jump without gravity";
}

class PatrolTest : public SupportTest {
 protected:
  // The arena reads the spots straight from the vector, which may move when it is refilled, so
  // pointer and count are set again on each call. The extra spot of another type must be left out
  // of the picking.
  void spots(std::vector<std::pair<i32, std::array<f32, 3>>> points) {
    spots_.clear();
    for (const auto& [id, at] : points) {
      HotSpot h{};
      h.type = HOT_SPOT_PATROL;
      h.id = id;
      for (int k = 0; k < 3; ++k) h.box[k] = at[size_t(k)];
      spots_.push_back(h);
    }
    HotSpot other{};
    other.type = HOT_SPOT_GEN;
    spots_.push_back(other);
    arena(0).hot_spots = spots_.data();
    arena(0).hot_spot_count = i32(spots_.size());
  }
  // A pick writes each patrol point's weight into the spot's kind field, where it can be read
  // afterwards.
  std::vector<u32> weights() const {
    std::vector<u32> w;
    for (const HotSpot& h : spots_)
      if (h.type == HOT_SPOT_PATROL) w.push_back(h.kind);
    return w;
  }
  std::vector<HotSpot> spots_;
};

TEST_F(PatrolTest, PatrolPointsAreWeighedByDistanceAndTheHero) {
  hero_at(10000, 0, 0);
  Alien& a = standing("XG", {0, 0, 0});
  spots({{1, {100, 0, 0}}, {2, {30, 0, 0}}, {3, {600, 0, 0}}, {4, {0, 200, 10}}});
  alien_pick_patrol_point(0, a);
  // The weight is 500 less the distance: 100 away gives 400. The last point gets 300 less half its
  // height difference of 10, so 295. Points too near, at 30, or too far, at 600, get 0 and cannot
  // be drawn.
  EXPECT_EQ(weights(), (std::vector<u32>{400, 0, 0, 295}));
  EXPECT_EQ(a.motion_mode, MMODE_PATROL);

  // The draw picks the point where the running weights pass it.
  game_srand(7);
  // The weights add up to 400 + 295 = 695. Seeding again with the same number lets the pick repeat
  // this draw, so the test knows which point it must choose.
  const i32 r = random_range(695);
  game_srand(7);
  alien_pick_patrol_point(0, a);
  EXPECT_EQ(a.move_target[1], r < 400 ? 0.0f : 200.0f);

  hero_at(0, 150, 0);  // near the second point, farther than the alien from it
  alien_pick_patrol_point(0, a);
  // The hero is 50 from this point, and 200 less that distance is added to its weight.
  EXPECT_EQ(weights()[3], u32(300 + 150 - 5)) << "the hero's nearness";
  hero_at(-50, 0, 0);  // the alien nearer to the hero than the first point, which lies beyond it
  alien_pick_patrol_point(0, a);
  // The hero is 150 from this point, which adds 50, and a further 250 comes from the point lying
  // beyond the alien: 700 in all.
  EXPECT_EQ(weights()[0], u32(400 + 200 - 150 + 250)) << "beyond the alien from the hero";
}

TEST_F(PatrolTest, ThePickNearTheNearestPointKeepsToItsNeighbours) {
  hero_at(10000, 0, 0);
  Alien& a = standing("XG", {0, 0, 0});
  spots({{10, {5, 0, 0}}, {12, {300, 0, 0}}, {20, {100, 0, 0}}, {7, {450, 0, 0}}});
  alien_pick_patrol_point(1, a);
  // The neighbours go by ID and not by place. The nearest point has ID 10; 12 and 7 are close to
  // it in number and are weighed by distance, while 20 gets nothing although it is only 100 away.
  EXPECT_EQ(weights(), (std::vector<u32>{0, 200, 0, 50}));
  ASSERT_EQ(a.motion_mode, MMODE_PATROL);
  EXPECT_TRUE(a.move_target[0] == 300.0f || a.move_target[0] == 450.0f);

  spots({{1, {10, 0, 0}}});  // too near: no weight at all
  // Any mode other than 0 will do here; it shows that a pick without a candidate stops the alien.
  a.motion_mode = 43;
  alien_pick_patrol_point(0, a);
  EXPECT_EQ(a.motion_mode, 0);
}

TEST_F(SupportTest, LanesAreChosenPastTheAliensInThem) {
  hero_at(50, 0, 0);
  hero_damp.prev_pos.x = 50;
  Alien& a = standing("XG", {0, 20, 0});
  for (int i = 0; i < 30; ++i) {
    // The place is drawn at random, so it is tried 30 times to test that both ends of the lane
    // hold.
    alien_pick_lane_x(a, 0, 100, 30);
    EXPECT_GE(a.pos[0], 0.0f);
    EXPECT_LE(a.pos[0], 100.0f);
  }
  hero_at(200, 0, 0);  // outside the lane: anywhere at random
  hero_damp.prev_pos.x = 200;
  alien_pick_lane_x(a, 0, 100, 30);
  EXPECT_LE(a.pos[0], 100.0f);

  // The lane full of aliens 12 apart along its whole width: the search ends.
  for (int x = 0; x <= 100; x += 12) standing("XG", {f32(x), 20, 0});
  // With neighbours all along the row, a shift away from one alien leads to the next. What is
  // tested is that the call returns.
  alien_pick_lane_x(a, 0, 100, 30);
  SUCCEED();
}

TEST_F(SupportTest, ALaneTakenByAnotherAlienShiftsDownIt) {
  hero_at(50, 0, 0);
  hero_damp.prev_pos.x = 50;
  Alien& a = standing("XG", {0, 20, 0});
  standing("XG", {55, 20, 0});
  // One unit off in y is enough to be out of the row; otherwise this alien, right at x 50, would
  // change the result.
  standing("XG", {50, 21, 0});  // another row
  // A seed whose first draw (25..49) puts it at the hero's x, which the
  // first alien stands next to.
  u32 seed = 1;
  for (;; ++seed) {
    game_srand(seed);
    const i32 r = random_range(100);
    if (r >= 25 && r < 50) break;
  }
  // Finding the seed has used up its first number, so it is set again and the pick gets the very
  // draw that was tested. The alien would stand at x 50, too near the one at 55, and is moved to
  // 12 below that one, x 43.
  game_srand(seed);
  alien_pick_lane_x(a, 0, 100, 30);
  EXPECT_EQ(a.pos[0], 55.0f - 12.0f);
}

TEST_F(SupportTest, AFiringHeadingIsPickedNear270) {
  hero_at(0, -100, 0);
  hero_damp.prev_pos = hero_damp.pos;
  Alien& a = standing("XG", {0, 0, 0});
  // The hero is straight down the y axis, a heading of exactly 270, and the tolerance leaves room
  // for a small spread. The return value of 1 goes with this aim.
  const i32 got = alien_pick_heading(a, 0, 0);
  EXPECT_NEAR(a.heading, 270.0f, 0.25f) << "at the hero, straight below";
  EXPECT_EQ(got, 1);

  hero_at(100, 0, 0);  // not near 270: another alien of the row is the aim
  hero_damp.prev_pos = hero_damp.pos;
  Alien& mate = standing("XG", {1, -50, 1});
  alien_pick_heading(a, -49, 0);
  // heading_of takes the y difference first. One unit across in 50 gives about 271.1, close to 270
  // but different enough to show that the mate was aimed at.
  EXPECT_NEAR(a.heading, heading_of(-50, 1), 1e-4);
  mate.pos[2] = 10.0f;  // out of the row: no aim, 270 by default
  alien_pick_heading(a, -49, 0);
  EXPECT_EQ(a.heading, 270.0f);
}

TEST_F(SupportTest, AnAlienEasesAwayFromANeighbourItTouches) {
  Alien& a = standing("XG", {0, 0, 0});
  a.heading = 40.0f;
  standing("XG", {1.5f, 0, 0});  // at heading 0: away is 180
  alien_avoid_neighbours(a);
  // A quarter of the heading that leads away is blended with three quarters of the present one: 45
  // + 30 = 75. The alien thus turns aside over several calls and not at once.
  EXPECT_FLOAT_EQ(a.heading, 0.25f * 180.0f + 0.75f * 40.0f);
  Alien& b = standing("XG", {5, 5, 0});
  b.heading = 40.0f;
  alien_avoid_neighbours(b);
  EXPECT_EQ(b.heading, 40.0f);
}

TEST_F(SupportTest, TheCameraPitchEasesTowardTheAlien) {
  arena(0).rest_pitch = 4.0f;
  hero_damp.current_arena = &arena(0);
  hero_at(0, 0, 0, 0);
  Alien& a = standing("XG", {10, 0, 0});  // ahead, its top 5 up
  camera_block.pitch = 0.0f;
  camera_pitch_toward(a, 1, 2.0f);  // aim at 2 up
  // Two up at 10 ahead is about 11.3 degrees, negative because looking up lowers the pitch. One
  // call covers 15 percent of the way from 0, about -1.7.
  const f32 target = -(120.0f) / 120.0f * f32(std::atan2(2.0, 10.0) * DEG);
  EXPECT_NEAR(camera_block.pitch, 0.15f * target, 1e-4);
  EXPECT_EQ(camera_block.pitch_driven, 1);

  camera_block.pitch = 0.0f;
  hero_at(0, 0, 0, 180);  // it is behind him: the arena's rest pitch
  camera_pitch_toward(a, 0, 0);
  // The same easing applies to the rest pitch: 15 percent of 4 is 0.6.
  EXPECT_NEAR(camera_block.pitch, 0.15f * 4.0f, 1e-5);

  SniperView = 1;
  // Cleared first, as the calls above have set it. In the sniper view the function must leave the
  // camera to others and not claim the pitch.
  camera_block.pitch_driven = 0;
  camera_pitch_toward(a, 0, 0);
  EXPECT_EQ(camera_block.pitch_driven, 0);
}

}  // namespace
