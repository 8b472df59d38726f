// The end-of-level tornado: its start (the faces it will tear, highest
// first), tearing and halving the triangles, the particles' climb, the hero
// lifted until the screen is white and the stream level is asked for, and
// the particles hung in the leaves of the arena's tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "alien/actors/alien_pool.h"
#include "level/events/end_level.h"
#include "level/hero/hero_fixture.h"
#include "render/palette_fx.h"
#include "shell/input/keyboard.h"
#include "shell/input/pointer.h"
#include "shell/random.h"

namespace {

using Triangle = std::array<Vec3, 3>;

// A right triangle lying level at height z. Both legs are `size` long, so its doubled area is size
// squared.
Triangle flat(f32 x, f32 y, f32 z, f32 size) { return {Vec3{x, y, z}, Vec3{x + size, y, z}, Vec3{x, y + size, z}}; }

// The length of the cross product of two edges, which is twice the triangle's area whichever way
// it faces.
f32 doubled_area(const f32 p[3][3]) {
  f32 e1[3], e2[3];
  for (int k = 0; k < 3; ++k) e1[k] = p[1][k] - p[0][k], e2[k] = p[2][k] - p[0][k];
  const f32 x = e1[1] * e2[2] - e1[2] * e2[1], y = e1[2] * e2[0] - e1[0] * e2[2], z = e1[0] * e2[1] - e1[1] * e2[0];
  return std::sqrt(x * x + y * y + z * z);
}

int count(const TornadoParticle* p) {
  int n = 0;
  for (; p; p = p->link) ++n;
  return n;
}

class EndLevelTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    // The tornado's state is global, so it is freed both before and after a test. The fixed seed
    // makes the random choices repeat from run to run.
    end_level_free();
    shell.level_end_pending = 0;
    joystick_state = JoystickState{};
    key_flags = KeyFlags{};
    game_srand(7);
  }
  void TearDown() override {
    end_level_free();
    // The table points at the fixture's own arena, so it must not outlast it.
    arena_table = ArenaTable{};
    shell.level_end_pending = 0;
    joystick_state = JoystickState{};
    HeroTest::TearDown();
  }
  // The hero's arena with these triangles (flags per triangle).
  void room(const std::vector<Triangle>& triangles, const std::vector<u32>& flags = {}) {
    // Starts from empty geometry, so a test may call this more than once. Each triangle gets a
    // plane of its own, which keeps faces_[i] matched to triangles[i]; missing flags count as 0.
    geometry_ = TestGeometry{};
    for (size_t i = 0; i < triangles.size(); ++i)
      geometry_.plane({0, 0, 1}, 0, {triangles[i]}, false, i < flags.size() ? flags[i] : 0);
    enter(geometry_, 0.0f, 0.0f, 0.0f);
    arena_table = ArenaTable{&arena_, 1};
  }
  std::vector<const Face*> pending() const {
    std::vector<const Face*> faces;
    for (const TornadoFace* f = end_level.pending; f; f = f->link) faces.push_back(f->face);
    return faces;
  }
  void start() {
    const f32 centre[3] = {0.0f, 0.0f, 0.0f};
    end_level_start(centre);
  }
  TestGeometry geometry_;
};

TEST_F(EndLevelTest, StartTakesTheVisibleFacesHighestFirst) {
  room({flat(0, 0, 5, 1), flat(0, 0, 10, 1), flat(5, 5, 5, 1), flat(0, 0, 20, 1)}, {0, 0, 0, FACE_HIDDEN});
  hero_play.health = 0;
  hero_damp.script_flags = 0x1234;
  start();
  EXPECT_EQ(end_level_flag, 1u);
  EXPECT_EQ(hero_damp.end_level, 1);
  EXPECT_EQ(hero_play.health, 1);
  EXPECT_EQ(hero_play.level_result, 0x1234u);
  const std::vector<Face>& f = geometry_.faces_;
  EXPECT_EQ(pending(), (std::vector<const Face*>{&f[1], &f[2], &f[0]})) << "equal heights: the later face first";
  // The totals count the hidden face although it is not pending: 4 faces at 4 records each make
  // 16.
  EXPECT_EQ(end_level.face_total, 4);
  EXPECT_EQ(end_level.particle_total, 16);
  EXPECT_EQ(end_level.free_count, 16);
  EXPECT_EQ(end_level.top_height, 500.0f);
  // Checks that the rows have unit length and that there is no translation, so tumbling neither
  // stretches a triangle nor moves it.
  for (const Matrix34& m : end_level.tumble) {
    for (int r = 0; r < 3; ++r) {
      const f32 len = m.m[4 * r] * m.m[4 * r] + m.m[4 * r + 1] * m.m[4 * r + 1] + m.m[4 * r + 2] * m.m[4 * r + 2];
      EXPECT_NEAR(len, 1.0f, 1e-5f) << "a rotation";
      EXPECT_EQ(m.m[4 * r + 3], 0.0f);
    }
  }
}

TEST_F(EndLevelTest, NeighbourFacesJoinOnlyWhenShownAndLoaded) {
  TestGeometry other;
  other.plane({0, 0, 1}, 0, {flat(0, 0, 30, 1), flat(0, 0, 1, 1)});
  Arena neighbour{};
  neighbour.block = other.block();
  struct Case {
    const char* what;
    i32 visible;
    bool loading;
    i32 faces;
  };
  // The room has one face and the neighbour two, so 3 means the neighbour joined and 1 that it was
  // left out.
  for (const Case& c : {Case{"shown", 1, false, 3}, Case{"hidden", 0, false, 1}, Case{"still loading", 1, true, 1}}) {
    SCOPED_TRACE(c.what);
    room({flat(0, 0, 5, 1)});
    hero_damp.neighbour_arena = &neighbour;
    hero_damp.neighbour_visible = c.visible;
    hero_damp.loading_arena = c.loading ? &neighbour : nullptr;
    start();
    EXPECT_EQ(end_level.face_total, c.faces);
    EXPECT_EQ(i32(pending().size()), c.faces);
    if (c.faces == 3) {
      // The two arenas share one order by height: the neighbour's face at 30 comes before the
      // room's at 5.
      EXPECT_EQ(pending().front(), &other.faces_[0]);
    }
    // Ends this case's tornado before the next pass rebuilds the geometry that its pending faces
    // point into.
    end_level_free();
  }
}

TEST_F(EndLevelTest, AliensAreRemoved) {
  room({flat(0, 0, 5, 1)});
  alien_pool_build();
  Alien* a = alien_alloc(&arena_);
  Alien* b = alien_alloc(&arena_);
  ASSERT_TRUE(a && b);
  start();
  EXPECT_EQ(arena_.alien_chain, nullptr);
}

TEST_F(EndLevelTest, TearingHidesTheFacesAndCopiesThemIntoParticles) {
  std::vector<Triangle> faces;
  for (int i = 0; i < 12; ++i) faces.push_back(flat(f32(i), 0, f32(i), 2));
  room(faces, {FACE_HIDDEN});
  start();
  // Zeroed after the start, so the 1 below can only come from the update.
  hero_damp.shake = 0.0f;
  end_level_effect_update();
  EXPECT_EQ(hero_damp.shake, 1.0f);
  // The bound turns a tornado that stops tearing into a failed check instead of an endless loop.
  for (int frame = 0; frame < 40 && end_level.pending; ++frame) {
    end_level_effect_update();
    // Highest first: face i lies at height i, so the torn faces are always
    // the top ones.
    bool torn_above = true;
    // Going down from the top, the first face left whole clears torn_above, and a torn face below
    // it then fails. With 11 and 10 torn and 9 whole, a torn 8 would be caught.
    for (size_t i = faces.size() - 1; i >= 1; --i) {
      const bool torn = (geometry_.faces_[i].flags & 0x30) == 0x30;
      EXPECT_TRUE(torn_above || !torn) << "face " << i << " torn below one left";
      torn_above = torn_above && torn;
    }
  }
  EXPECT_EQ(end_level.pending, nullptr);
  EXPECT_EQ(geometry_.faces_[0].flags, u32(FACE_HIDDEN)) << "a hidden face is left alone";
  // Twelve faces less the hidden one. With a doubled area of only 4 they are not halved, so one
  // record is used for each.
  ASSERT_EQ(count(end_level.active), 11);
  EXPECT_EQ(end_level.free_count, end_level.particle_total - 11);
  for (const TornadoParticle* p = end_level.active; p; p = p->link) {
    EXPECT_EQ(p->face.vertex[0], 0);
    EXPECT_EQ(p->face.vertex[2], 2);
    EXPECT_EQ(p->arena, &arena_);
    EXPECT_NEAR(p->centre[2], p->object.depth, 1e-6f);
    EXPECT_NE(p->step, nullptr);
  }
}

TEST_F(EndLevelTest, LargeTrianglesHalveUntilTheRecordsRunOut) {
  room({flat(0, 0, 0, 100)});  // doubled area 10000: its square is far above the threshold
  start();
  ASSERT_EQ(end_level.particle_total, 4);
  for (int frame = 0; frame < 20 && end_level.pending; ++frame) end_level_effect_update();
  // Halving goes on after the face has left the pending list, so a few more frames are run. Each
  // halving takes one more record: three turn one triangle into four and empty the free list.
  for (int frame = 0; frame < 5; ++frame) end_level_effect_update();
  ASSERT_EQ(count(end_level.active), 4) << "one face, four records";
  EXPECT_EQ(end_level.free_count, 0);
  f32 total = 0.0f;
  for (const TornadoParticle* p = end_level.active; p; p = p->link) {
    total += doubled_area(p->point);
  }
  // Halving splits an area without losing any, so the doubled areas still add up to 100 * 100.
  EXPECT_NEAR(total, 10000.0f, 1.0f) << "the parts cover the triangle";
}

TEST_F(EndLevelTest, ParticlesClimbRoundTheAxisAndEnd) {
  room({flat(30, 40, 0, 1)});
  start();
  while (end_level.pending) end_level_effect_update();
  ASSERT_EQ(count(end_level.active), 1);
  // The only particle, so this reference holds good for as long as the active list is not empty.
  TornadoParticle& p = *end_level.active;
  const f32 radius = std::hypot(p.centre[0], p.centre[1]);
  int frames = 0;
  f32 last_z = p.centre[2];
  while (end_level.active && frames < 2000) {
    end_level_effect_update();
    ++frames;
    // The update may just have ended the particle and given its record back, so it is not read
    // again.
    if (!end_level.active) break;
    EXPECT_NEAR(std::hypot(p.centre[0], p.centre[1]), radius, 1e-2f);
    EXPECT_GE(p.centre[2], last_z);
    if (p.height > 0.0f) {
      EXPECT_LT(p.spin, 2.5f + 0.15f + 1e-5f) << "climbing";
    }
    last_z = p.centre[2];
  }
  EXPECT_EQ(end_level.active, nullptr) << "gone above the top";
  EXPECT_EQ(end_level.free_count, end_level.particle_total);
  EXPECT_GT(frames, 150);  // 500 units at 0.025 more a frame take about 200 frames
}

TEST_F(EndLevelTest, HeroIsLiftedAndSpunRoundTheCentre) {
  room({flat(0, 0, 0, 1)});
  hero_damp.pos = {10.0f, 0.0f, 0.0f};
  hero_damp.heading = 90.0f;
  hero_damp.screen_x = 0, hero_damp.screen_y = 270;
  start();
  // The stick pushed fully over moves the point the hero's screen position drifts toward, here to
  // (536, 64).
  joystick_state.axes[0] = 1.0f, joystick_state.axes[1] = -1.0f;
  clock(2, 1.0f);
  end_level_update();
  // A step goes an eighth of the way and the shift drops the fraction: x runs 0, 67, 125 and y
  // runs 270, 244, 221.
  EXPECT_EQ(hero_damp.screen_x, (7 * ((7 * 0 + 536) >> 3) + 536) >> 3) << "two steps toward 300 + 236";
  EXPECT_EQ(hero_damp.screen_y, (7 * ((7 * 270 + 64) >> 3) + 64) >> 3) << "two steps toward 270 - 206";
  EXPECT_NEAR(hero_damp.pos.z, 0.025f, 1e-6f);
  // The heading and the backdrop turn by the same 0.15 in opposite directions.
  EXPECT_NEAR(hero_damp.heading, 90.0f - 0.15f, 1e-4f);
  EXPECT_NEAR(camera_block.backdrop_heading, 0.15f, 1e-4f);
  EXPECT_NEAR(std::hypot(hero_damp.pos.x, hero_damp.pos.y), 10.0f, 1e-4f);
  // He started on the x axis, so a positive y gives the direction of the turn. The top then rises
  // by the same 0.025 as he did.
  EXPECT_GT(hero_damp.pos.y, 0.0f);
  EXPECT_NEAR(end_level.top_height, 500.025f, 1e-3f);
}

TEST_F(EndLevelTest, WhiteOutThenTheStreamLevel) {
  // Nothing to tear: the hero still climbs and the level still ends.
  room({flat(0, 0, 0, 1)}, {FACE_HIDDEN});
  // A rest pitch other than 0 shows that it is taken into account: (-60 - 4) / 2 = -32.
  arena_.rest_pitch = 4.0f;
  // Static so that the captureless lambda can write to it. It holds 256 colours of three bytes and
  // starts black, so white must have been sent.
  static std::array<u8, 768> sent;
  sent.fill(0);
  palette_services.set = [](int, int, const u8* rgb) { std::copy(rgb, rgb + 768, sent.begin()); };
  start();
  EXPECT_EQ(end_level.pending, nullptr);
  int frames = 0;
  for (; frames < 1000 && !shell.level_end_pending; ++frames) {
    end_level_effect_update();
    end_level_update();
    EXPECT_GE(hero_play.health, 1);
    // The white-out waits for the climb to pass a speed of 3; until then `white` keeps its idle
    // value of -1.
    if (end_level.hero_speed <= 3.0f) {
      EXPECT_EQ(end_level.white, -1);
    }
  }
  // Put back before the checks, so that the palette hook does not stay in place for later tests.
  palette_services_reset();
  EXPECT_EQ(shell.level_end_pending, 1);
  EXPECT_NEAR(hero_damp.look_pitch, (-60.0f - 4.0f) * 0.5f, 1e-4f);
  EXPECT_GT(end_level.white, 300);
  EXPECT_TRUE(std::all_of(sent.begin(), sent.end(), [](u8 c) { return c == 255; })) << "white";
  EXPECT_GT(hero_damp.pos.z, 100.0f);
}

TEST_F(EndLevelTest, DrawHangsParticlesInTheLeafOfTheirCentre) {
  room({flat(0, 0, 0, 1)});
  // Root: z = 10 (above is its front); its front child splits at x = 5.
  std::vector<BspNode> nodes(2);
  // Children are node indices and -1 marks a leaf side. The centre at z = 5 is behind the root;
  // those at z = 20 go on to node 1, where x = 2 falls behind and x = 8 in front.
  nodes[0].a = 0, nodes[0].b = 0, nodes[0].c = 1, nodes[0].d = -10, nodes[0].back = -1, nodes[0].front = 1;
  nodes[1].a = 1, nodes[1].b = 0, nodes[1].c = 0, nodes[1].d = -5, nodes[1].back = -1, nodes[1].front = -1;
  arena_.block.nodes = nodes.data();
  Arena other{};
  std::array<TornadoParticle, 4> p{};
  const f32 centres[4][3] = {{0, 0, 5}, {2, 0, 20}, {8, 0, 20}, {8, 0, 20}};
  for (size_t i = 0; i < p.size(); ++i) {
    std::copy(centres[i], centres[i] + 3, p[i].centre);
    p[i].arena = i == 3 ? &other : &arena_;
    p[i].object.model = &p[i];
    p[i].link = i + 1 < p.size() ? &p[i + 1] : nullptr;
  }
  // Set by hand, as this test hangs its own records without starting a tornado.
  end_level_flag = 1;
  end_level.active = &p[0];
  end_level_draw(nodes);
  EXPECT_EQ(nodes[0].back_objects, &p[0].object);
  EXPECT_EQ(nodes[1].back_objects, &p[1].object);
  EXPECT_EQ(nodes[1].front_objects, &p[2].object) << "the other arena's particle is not in this tree";
  EXPECT_EQ(p[2].object.next, nullptr);
  EXPECT_EQ(nodes[0].front_objects, nullptr);

  // A tree that leads back to its root still ends.
  for (BspNode& n : nodes) n.front_objects = n.back_objects = nullptr;
  // Node 1's front now leads to the root, so the particle at x = 8 would go round for ever if the
  // walk down had no limit.
  nodes[1].front = 0;
  end_level_draw(nodes);
  EXPECT_EQ(nodes[1].back_objects, &p[1].object);
  // The records live on this test's stack, so they are unhooked before TearDown frees the tornado.
  end_level.active = nullptr;
}

}  // namespace
