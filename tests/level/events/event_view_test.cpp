// Level-event views: the commands that start and end a scene, the scene
// camera of each mode, the aliens that move and those that are drawn, and
// the frame's shake, flashes, stereo passes and presentation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "alien/alien.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/events/event_view.h"
#include "level/hero/hero.h"
#include "level/hero/sniper.h"
#include "level/traverse/level_fixture.h"
#include "platform/sound.h"
#include "render/projection.h"
#include "render/triangle.h"
#include "render/vertex.h"
#include "shell/run/frame_clock.h"
#include "shell/random.h"
#include "shell/run/stereo_view.h"

namespace {

// Tests the level-event views by setting the global hero, camera and clock state, issuing event
// commands or running whole frames, and reading the same globals back. The fixture swaps the event
// view's services for recorders that append a line to one shared log, so the order and the absence
// of steps can be checked by comparing strings. A command chooses the mode and the camera state,
// the scene camera then turns these into a position and matrix, and a frame moves, draws and
// presents from them. Tests that call the camera or the object list directly must therefore keep
// that order.
std::vector<std::string> calls;
// The eye and the camera position of each arena pass.
struct ArenaEye {
  i32 eye;
  f32 x, y;
};
std::vector<ArenaEye> arena_eyes;

class EventViewTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    // The sound block outlives a single test, so it is set up only when no earlier test has done
    // so.
    if (!(sound_block.SndFlags & SNDFLAGS_INITIALISED)) SndSetup(0);
    hero_damp_reset();
    event_camera = EventCameraState{};
    camera_block = CameraBlock{};
    SniperView = 0;
    DrawFrameFlag = 1;
    main_clock.steps = 1;
    main_clock.smoothed = 1.0f;
    arena_ = Arena{};
    // Frames work on the hero's current arena, so it must be the one whose chain add() fills.
    hero_damp.current_arena = &arena_;
    calls.clear();
    arena_eyes.clear();
    stereo = StereoState{};
    EventViewServices& s = event_view_services;
    // Starts from default services so that nothing installed earlier remains. The recorders
    // capture nothing and reach the log through the namespace's vectors.
    s = EventViewServices{};
    s.out_of_time_check = [] { calls.push_back("out_of_time_check"); };
    s.airstrike_run = [](i32 mode) { calls.push_back("airstrike_run " + std::to_string(mode)); };
    s.chunks_frame = [](Arena*) { calls.push_back("chunks"); };
    s.fan_update = [](Arena*) { calls.push_back("fans"); };
    s.draw_backdrop = [] { calls.push_back("backdrop"); };
    s.draw_arena_event = [](Arena*) {
      calls.push_back("arena");
      // The eye and position are copied during the pass, because a stereo frame changes both
      // before the next pass and afterwards only the last position is left.
      arena_eyes.push_back({stereo.eye, camera_block.position[0], camera_block.position[1]});
    };
    s.hud_draw = [] { calls.push_back("hud"); };
    s.SndUpdate = [](const f32*) { calls.push_back("SndUpdate"); };
    s.palette_brighten = [](int a, int r) {
      calls.push_back("brighten " + std::to_string(a) + " " + std::to_string(r));
    };
    s.palette_flush = [] { calls.push_back("flush"); };
    s.present_frame = [] { calls.push_back("present"); };
    // Only the origin is logged; the last two arguments are dropped.
    s.present_frame_at = [](int x, int y, int, int) {
      calls.push_back("present_at " + std::to_string(x) + " " + std::to_string(y));
    };
    s.frame_clock_step = [] { calls.push_back("clock"); };
    s.RequestFinish = [](int play) { calls.push_back("RequestFinish " + std::to_string(play)); };
  }
  void TearDown() override {
    stereo = StereoState{};
    event_view_services_reset();
    hero_damp_reset();
    camera_block = CameraBlock{};
    event_camera = EventCameraState{};
    LevelTest::TearDown();
  }
  // An alive Alien of the named type at a place, newest first on the
  // arena's chain.
  Alien& add(const char* type, f32 x, f32 y, f32 z, f32 heading = 0.0f) {
    types_.emplace_back();
    std::snprintf(types_.back().name, sizeof types_.back().name, "%s", type);
    aliens_.emplace_back();
    Alien& a = aliens_.back();
    a.alive = 1;
    a.type_index = 5;
    a.type = &types_.back();
    a.pos[0] = a.prev_pos[0] = x;
    a.pos[1] = a.prev_pos[1] = y;
    a.pos[2] = a.prev_pos[2] = z;
    a.heading = a.prev_heading = heading;
    a.scale = 1.0f;
    a.arena = &arena_;
    a.next = arena_.alien_chain;
    arena_.alien_chain = &a;
    return a;
  }
  // Where a world point lands in the view of the camera block.
  static Vertex seen(f32 x, f32 y, f32 z) {
    Matrix34 m;
    std::memcpy(m.m, camera_block.camera_matrix, sizeof m.m);
    const f32 p[3] = {x, y, z};
    Vertex v{};
    set_projector(0);
    project_point(m, p, v);
    return v;
  }
  // A frame's calls without the ones every frame makes.
  static std::vector<std::string> drawn() {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c == "backdrop" || c == "arena" || c == "hud")
        out.push_back(c);
    return out;
  }
  Arena arena_{};
  // Stable addresses: each test reserves room for its aliens first.
  std::vector<AlienType> types_;
  std::vector<Alien> aliens_;
  // Call this before the first add(), with at least as many places as the test adds.
  void reserve(size_t n) {
    types_.reserve(n);
    aliens_.reserve(n);
  }
};

}  // namespace

TEST_F(EventViewTest, CommandsStartTheirScenesOnlyWhenTheWatchedAlienLives) {
  reserve(8);
  Alien& dead_xbn = add("XBN", 1, 2, 3);
  dead_xbn.alive = 0;
  Alien& script = add("XSCRIPT", 5, 6, 7);
  hero_damp.gun_on = 1;
  // Command 52 finds only a dead XBN and 61 finds no XGUNTAM, so both must leave the mode and the
  // gun as they are.
  LevelEventCommand(&script, 52);
  LevelEventCommand(&script, 61);
  EXPECT_EQ(hero_damp.EventViewMode, EVENT_VIEW_NONE) << "no living XBN or XGUNTAM";
  EXPECT_EQ(hero_damp.gun_on, 1);

  // The dead XBN is still on the chain behind this one; the scene must watch the living one.
  Alien& xbn = add("XBN", 10, 20, -2200);
  LevelEventCommand(&script, 52);
  EXPECT_EQ(hero_damp.EventViewMode, EVENT_VIEW_XBN);
  EXPECT_EQ(event_camera.ev_object, &xbn);
  EXPECT_EQ(event_camera.ev_state, EV_ORBIT);
  EXPECT_EQ(hero_damp.gun_on, 0) << "the gun stops as the scene begins";

  Alien& gun = add("XGUNTAM", 100, 200, 30, 90.0f);
  LevelEventCommand(&script, 61);
  EXPECT_EQ(hero_damp.EventViewMode, EVENT_VIEW_GUN);
  EXPECT_EQ(event_camera.ev_object, &gun);
  EXPECT_EQ(event_camera.ev_state, EV_FIXED);
  // The camera stands 45.0 from the gun along the gun's heading and 3.0 above it: heading 90 from
  // (100, 200, 30) gives (100, 245, 33).
  EXPECT_NEAR(event_camera.ev_pos[0], 100.0f, 1e-3f);
  EXPECT_NEAR(event_camera.ev_pos[1], 245.0f, 1e-3f);
  EXPECT_FLOAT_EQ(event_camera.ev_pos[2], 33.0f);
  // Camera headings are 90 minus the world heading. Looking back at a gun that faces 90 means a
  // world heading of 270, so 90 - 270 = -180, the same as 180.
  EXPECT_FLOAT_EQ(event_camera.ev_heading, 180.0f);
  EXPECT_FLOAT_EQ(event_camera.ev_pitch, -20.0f);
  EXPECT_FLOAT_EQ(event_camera.ev_dist, 45.0f);

  struct Step {
    i32 number;
    i32 mode;
    i32 ev_state;
  };
  // In order: each from the state the one before left.
  const Step steps[] = {{55, EVENT_VIEW_GUN, EV_FOLLOW_RISE}, {54, EVENT_VIEW_GUN, EV_FOLLOW_RISE},
                        {60, EVENT_VIEW_GUN, EV_FOLLOW_RISE}, {53, EVENT_VIEW_NONE, EV_FOLLOW_RISE},
                        {91, EVENT_VIEW_POINT_A, EV_FIXED_POINT}, {92, EVENT_VIEW_NONE, EV_FIXED_POINT},
                        {93, EVENT_VIEW_POINT_B, EV_FIXED_POINT}};
  // Command 55 changes only the camera state, and 54 and 60 change neither value here. Commands 53
  // and 92 end the scene but leave the camera state behind, so the mode alone tells whether a
  // scene is running.
  for (const Step& s : steps) {
    LevelEventCommand(&script, s.number);
    EXPECT_EQ(hero_damp.EventViewMode, s.mode) << s.number;
    EXPECT_EQ(event_camera.ev_state, s.ev_state) << s.number;
  }
  EXPECT_EQ(event_camera.ev_object, &script) << "the fixed points watch the commanding Alien";
  EXPECT_EQ(std::vector<f32>(event_camera.ev_pos, event_camera.ev_pos + 3), (std::vector<f32>{1158, 5006, 315}));
  // None of the commands so far has called a service, so the entry below comes from command 81
  // alone.
  EXPECT_TRUE(calls.empty());
  LevelEventCommand(&script, 81);
  EXPECT_EQ(hero_damp.EventViewMode, EVENT_VIEW_FINALE);
  EXPECT_EQ(calls, std::vector<std::string>{"RequestFinish 1"});
}

TEST_F(EventViewTest, AfterTheAirStrikeTheHeroStandsWhereTheAlienWas) {
  reserve(1);
  Alien& craft = add("X_STRIKE", 40, 50, 60, 30.0f);
  // The states and the frame start away from the values expected at the end, so the checks show
  // that the command wrote them.
  hero_damp.state = 700;
  hero_damp.anim_state = 700;
  hero_damp.anim_frame = 9;
  event_camera.ev_state = 7;
  LevelEventCommand(&craft, 51);
  EXPECT_EQ(calls, std::vector<std::string>{"airstrike_run 1"});
  EXPECT_EQ(hero_damp.pos.x, 40.0f);
  EXPECT_EQ(hero_damp.pos.y, 50.0f);
  EXPECT_EQ(hero_damp.pos.z, 60.0f);
  EXPECT_EQ(hero_damp.heading, 30.0f);
  // The craft moves 4.0 along y after the hero has taken its place: the hero stands at 50 and the
  // craft ends at 54.
  EXPECT_EQ(craft.pos[1], 54.0f);
  // The camera is offset by -10 in x and +8 in z along the world's axes; the craft's heading of 30
  // does not turn the offset.
  EXPECT_EQ(std::vector<f32>(event_camera.ev_pos, event_camera.ev_pos + 3), (std::vector<f32>{30, 50, 68}));
  // 90 minus the craft's heading of 30: the camera looks the way the craft faces.
  EXPECT_EQ(event_camera.ev_heading, 60.0f);
  EXPECT_EQ(event_camera.ev_dist, 10.0f);
  EXPECT_EQ(event_camera.ev_pitch, 0.0f);
  EXPECT_EQ(event_camera.ev_state, 7) << "the camera state is left as it was";
  EXPECT_EQ(hero_damp.state, 100);
  EXPECT_EQ(hero_damp.anim_state, 100);
  EXPECT_EQ(hero_damp.anim_frame, 0);
  EXPECT_EQ(hero_damp.EventViewMode, EVENT_VIEW_AIRSTRIKE);
}

TEST_F(EventViewTest, FixedPointsAndTheApproachLookAtTheObject) {
  reserve(4);
  Alien& boss = add("XBOSS", -80.0f, 3300.0f, -365.0f, 10.0f);
  LevelEventCommand(&boss, 91);
  // The command only stores the scene; this call builds the position and matrix that seen() reads.
  EventCamera();
  // The object's point 3.0 above its feet lies at the view's centre.
  Vertex v = seen(-80.0f, 3300.0f, -362.0f);
  EXPECT_NEAR(v.sx, 300.0f, 0.5f);
  EXPECT_NEAR(v.sy, 180.0f, 0.5f);
  EXPECT_GT(v.z, 0.0f);
  EXPECT_EQ(std::vector<f32>(camera_block.position, camera_block.position + 3),
            (std::vector<f32>{-121.0f, 3347.0f, -350.0f}));
  EXPECT_EQ(event_camera.ev_blend, EV_BLEND_FRAMES);
  EXPECT_GT(event_camera.ev_pitch, 0.0f) << "the object is below: the camera looks down";
  // The distance is measured on the flat, from (-121, 3347) to (-80, 3300), about 62.4; the 12.0
  // of height is left out.
  EXPECT_NEAR(event_camera.ev_dist, std::hypot(41.0f, 47.0f), 1e-3f);
  // A point above the object shows higher on the screen.
  EXPECT_LT(seen(-80.0f, 3300.0f, -352.0f).sy, v.sy);

  // The approach: from (423, 85) at 25 below the object, but not below -2260.
  Alien& xbn = add("XBN", 430.0f, 90.0f, -2200.0f);
  // The boss gives the command, but 52 looks up the XBN and watches that.
  LevelEventCommand(&boss, 52);
  ASSERT_EQ(event_camera.ev_object, &xbn);
  EventCamera();
  // 25 below -2200 is -2225, which is above the limit of -2260 and so is kept.
  EXPECT_EQ(std::vector<f32>(camera_block.position, camera_block.position + 3),
            (std::vector<f32>{423.0f, 85.0f, -2225.0f}));
  // The flat distance from (423, 85) to (430, 90) is about 8.6. The difference in height does not
  // count, or the camera would already be past 12.0.
  EXPECT_EQ(event_camera.ev_state, EV_ORBIT) << "closer than 12.0: still approaching";
  v = seen(430.0f, 90.0f, -2197.0f);
  EXPECT_NEAR(v.sx, 300.0f, 0.5f);
  EXPECT_NEAR(v.sy, 180.0f, 0.5f);
  // Moves the XBN to about 17.7 away on the flat, which ends the approach, and low enough that 25
  // below it, -2325, is held at -2260.
  xbn.pos[0] = 440.0f;
  xbn.pos[2] = -2300.0f;
  EventCamera();
  EXPECT_EQ(camera_block.position[2], -2260.0f);
  EXPECT_EQ(event_camera.ev_state, EV_FOLLOW_CLOSE);
  EXPECT_EQ(event_camera.ev_blend, EV_BLEND_FRAMES);
}

TEST_F(EventViewTest, TheFixedGunCameraKeepsItsStoredView) {
  reserve(2);
  Alien& gun = add("XGUNTAM", 0.0f, 0.0f, 0.0f, 0.0f);
  LevelEventCommand(&gun, 61);
  // Repeated calls must give the same view: the fixed state neither blends nor drifts.
  for (int i = 0; i < 3; ++i) EventCamera();
  EXPECT_EQ(std::vector<f32>(camera_block.position, camera_block.position + 3), (std::vector<f32>{45.0f, 0.0f, 3.0f}));
  // With the gun at heading 0 the camera looks along world heading 180, and 90 - 180 is 270 once
  // wrapped.
  EXPECT_EQ(camera_block.backdrop_heading, 270.0f);
  EXPECT_EQ(camera_block.pitch, -20.0f);
  // It looks back along -x at the gun, tilted up by 20 degrees.
  const Vertex v = seen(0.0f, 0.0f, 3.0f);
  EXPECT_NEAR(v.sx, 300.0f, 0.5f);
  EXPECT_GT(v.sy, 180.0f) << "looking up, the gun shows below the centre";
  EXPECT_EQ(camera_block.viewport_width, 600);
  EXPECT_EQ(camera_block.viewport_centre_y, 180);
  EXPECT_EQ(camera_block.zoom, 2.4f);
}

TEST_F(EventViewTest, TheFollowCameraBlendsTowardsItsPlaceBehindTheObject) {
  reserve(2);
  Alien& xbn = add("XBN", 0.0f, 0.0f, -2250.0f, 0.0f);
  event_camera.ev_object = &xbn;
  event_camera.ev_state = EV_FOLLOW_CLOSE;
  // Two blending frames remain, so the first two calls blend and the third shows the settled
  // behaviour.
  event_camera.ev_blend = 2;
  event_camera.ev_dist = 20.0f;
  event_camera.ev_heading = 100.0f;
  event_camera.ev_pitch = 10.0f;
  const f32 start[3] = {50.0f, 60.0f, -2240.0f};
  std::copy(start, start + 3, event_camera.ev_pos);
  hero_damp.EventViewMode = EVENT_VIEW_XBN;
  EventCamera();
  // R = 0.1 x 12 + 0.9 x 20 at heading 150 from the object, 20% of the way.
  const f32 R = 19.2f;
  f32 s, c;
  sin_cos(150.0f, s, c);
  // About 0.2 x -16.6 + 40 = 36.7. The distance is eased before the place is worked out, so R is
  // already 19.2 and not the stored 20.
  EXPECT_NEAR(camera_block.position[0], 0.2f * R * c + 0.8f * 50.0f, 1e-3f);
  EXPECT_NEAR(camera_block.position[1], 0.2f * R * s + 0.8f * 60.0f, 1e-3f);
  // The place is 8.0 below the object, -2258, and a fifth of the way there from -2240 is -2243.6.
  EXPECT_NEAR(camera_block.position[2], 0.2f * -2258.0f + 0.8f * -2240.0f, 1e-3f);
  // The place lies at 150 from the object, so the camera looks along 330 to face it; 90 - 330
  // wraps to 120. A fifth of the way from 100 gives 104.
  EXPECT_NEAR(event_camera.ev_heading, 0.2f * 120.0f + 0.8f * 100.0f, 1e-4f);
  EXPECT_FLOAT_EQ(event_camera.ev_dist, R);
  EXPECT_EQ(event_camera.ev_blend, 1);
  EventCamera();
  EXPECT_EQ(event_camera.ev_blend, 0);
  // Blended out: the heading moves 30% of the way a frame, the camera sits
  // at its place.
  const f32 h = event_camera.ev_heading;
  EventCamera();
  EXPECT_NEAR(event_camera.ev_heading, 0.7f * h + 0.3f * 120.0f, 1e-4f);
  EXPECT_NEAR(camera_block.position[2], -2258.0f, 1e-3f);

  // Command 55 raises it by the frame factor a frame, up to -2246.
  LevelEventCommand(&xbn, 55);
  main_clock.smoothed = 4.0f;
  // From -2258 the rise is 12.0, three frames at 4.0 each; the other two show that the limit
  // holds.
  for (int i = 0; i < 5; ++i) EventCamera();
  EXPECT_NEAR(camera_block.position[2], -2246.0f, 1e-3f);
}

TEST_F(EventViewTest, InModeNinetyThreeTheRisingFollowKeepsPullingTowardsTheFixedPoint) {
  reserve(1);
  Alien& ship = add("XSHIP", 1100.0f, 5000.0f, 300.0f, 45.0f);
  LevelEventCommand(&ship, 93);
  EventCamera();
  // Command 55 switches the camera state to the rising follow but leaves the mode at 93, and it is
  // this pairing that is tested.
  LevelEventCommand(&ship, 55);
  for (int i = 0; i < 20; ++i) {
    EventCamera();
    // The blend goes to the camera block; the stored point is not overwritten, so the pull towards
    // it does not weaken with time.
    EXPECT_EQ(std::vector<f32>(event_camera.ev_pos, event_camera.ev_pos + 3), (std::vector<f32>{1158, 5006, 315}));
  }
  // Each frame is 80% the fixed point and 20% the rising place behind the
  // ship (at most -2246.0 high), so the camera stays by the fixed point.
  EXPECT_NEAR(camera_block.position[2], 0.2f * -2246.0f + 0.8f * 315.0f, 1e-3f);
  // Only the flat distance is bounded, as the height is drawn down to -197.2. The ship is about
  // 58.3 from the point and a fifth of that is 11.7, so 25.0 leaves room for the follow distance.
  EXPECT_LT(std::hypot(camera_block.position[0] - 1158.0f, camera_block.position[1] - 5006.0f), 25.0f);
}

TEST_F(EventViewTest, OnlyTheSceneAliensMoveAndOnlySomeOfThemAreDrawn) {
  reserve(8);
  // XG separates the modes: the XBN scene neither moves nor draws it, the gun scene moves it
  // unless its flags hold 0x1000 or 0x200000, and the fixed points move it whatever these flags
  // are. The bolts move in the XBN scene but are not drawn there.
  struct Case {
    const char* type;
    u32 flags;
    bool moves_52, drawn_52, moves_61, moves_91;
  };
  const Case cases[] = {
      {"XBN", 0, true, true, true, true},
      {"BOLT", 0, true, false, true, true},
      {"BIGBOLT", 0, true, false, true, true},
      {"SW_SEAL", 0, true, true, true, true},
      {"XG", 0, false, false, true, true},
      {"XG", 0x1000, false, false, false, true},
      {"XG", 0x200000, false, false, false, true},
  };
  // All in front of a camera at the origin looking along +x.
  std::vector<Alien*> a;
  // The seven stand side by side from y -3 to 3 at x 50, all in view, so one missing from the list
  // was left out by the scene's choice and not by its place.
  for (size_t i = 0; i < std::size(cases); ++i) {
    a.push_back(&add(cases[i].type, 50.0f, f32(i) - 3.0f, 0.0f));
    alien_set_flags_word(*a.back(), cases[i].flags);
  }
  Alien& watched = *a[0];
  event_camera.ev_object = &watched;
  event_camera.ev_state = EV_FIXED;
  event_camera.ev_heading = 90.0f;  // a world heading of 0: along +x
  for (i32 mode : {EVENT_VIEW_XBN, EVENT_VIEW_GUN, EVENT_VIEW_POINT_A}) {
    SCOPED_TRACE(mode);
    hero_damp.EventViewMode = mode;
    // Set again for each mode, since the frame before has already put the movers' values back.
    for (Alien* x : a) x->prev_pos[0] = -1.0f;  // an update sets it back to pos
    EventViewFrame();
    for (size_t i = 0; i < a.size(); ++i) {
      const bool moves = mode == EVENT_VIEW_XBN ? cases[i].moves_52 : mode == EVENT_VIEW_GUN ? cases[i].moves_61 : cases[i].moves_91;
      EXPECT_EQ(a[i]->prev_pos[0] == a[i]->pos[0], moves) << i;
    }
  }
  hero_damp.EventViewMode = EVENT_VIEW_XBN;
  // The loop ended in another mode, so the camera is rebuilt before objects are listed for this
  // one.
  EventCamera();
  SceneObject objects[SCENE_OBJECTS_MAX];
  const i32 n = event_scene_objects(&arena_, objects, SCENE_OBJECTS_MAX);
  std::vector<const Alien*> listed;
  // In this mode each entry's model is the Alien itself. The hero's entry, further down, has a
  // null model instead.
  for (i32 i = 0; i < n; ++i) listed.push_back(static_cast<const Alien*>(objects[i].model));
  for (size_t i = 0; i < a.size(); ++i)
    EXPECT_EQ(std::count(listed.begin(), listed.end(), a[i]), cases[i].drawn_52 ? 1 : 0) << cases[i].type;
  // After the air strike the hero is drawn first.
  hero_damp.EventViewMode = EVENT_VIEW_AIRSTRIKE;
  // Straight ahead of the camera, so listing the objects must also set the hero's screen x to the
  // middle, 300.
  hero_damp.pos = {20.0f, 0.0f, 0.0f};
  ASSERT_GT(event_scene_objects(&arena_, objects, SCENE_OBJECTS_MAX), 0);
  EXPECT_EQ(objects[0].model, nullptr);
  EXPECT_NEAR(f32(hero_damp.screen_x), 300.0f, 1.0f);
}

TEST_F(EventViewTest, TheFinaleRunsNothingAndAFrameRunsItsStepsInOrder) {
  reserve(1);
  Alien& xbn = add("XBN", 50.0f, 0.0f, 0.0f);
  event_camera.ev_object = &xbn;
  event_camera.ev_state = EV_FIXED;
  hero_damp.EventViewMode = EVENT_VIEW_FINALE;
  EventViewFrame();
  // The whole log is compared: in the finale mode not even the presentation or the clock step is
  // reached.
  EXPECT_EQ(calls, std::vector<std::string>{"out_of_time_check"});
  calls.clear();
  hero_damp.EventViewMode = EVENT_VIEW_XBN;
  const u32 frames = hero_damp.frame_count;
  EventViewFrame();
  EXPECT_EQ(calls, (std::vector<std::string>{"out_of_time_check", "chunks", "fans", "backdrop", "arena", "hud",
                                             "SndUpdate", "flush", "present", "clock"}));
  EXPECT_EQ(hero_damp.frame_count, frames + 1);
  // Without the frame drawn the backdrop and the palette are left alone.
  calls.clear();
  // The arena and the HUD are still called with the flag clear.
  DrawFrameFlag = 0;
  EventViewFrame();
  EXPECT_EQ(drawn(), (std::vector<std::string>{"arena", "hud"}));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "flush"), 0);
  // The stereo view draws for each eye, a quarter unit to either side of
  // the scene camera along its right axis, and leaves the camera on the
  // second.
  DrawFrameFlag = 1;
  stereo.view = 1;
  view_eye_spacing(0);
  calls.clear();
  arena_eyes.clear();
  EventViewFrame();
  EXPECT_EQ(drawn(), (std::vector<std::string>{"backdrop", "arena", "hud", "backdrop", "arena", "hud"}));
  // Stops the test here if a pass is missing, since both entries are indexed below.
  ASSERT_EQ(arena_eyes.size(), 2u);
  EXPECT_EQ(arena_eyes[0].eye, -1);
  EXPECT_EQ(arena_eyes[1].eye, 1);
  // The first row of the listener matrix is the camera's right axis. The eyes lie 0.25 to either
  // side, so they are 0.5 apart along it.
  const f32* right = camera_block.listener_matrix;
  EXPECT_NEAR(arena_eyes[1].x - arena_eyes[0].x, 0.5f * right[0], 1e-4f);
  EXPECT_NEAR(arena_eyes[1].y - arena_eyes[0].y, 0.5f * right[1], 1e-4f);
  EXPECT_NEAR(camera_block.position[0], arena_eyes[1].x, 1e-6f);
  // The eye number returns to 0 even though the position stays at the second eye.
  EXPECT_EQ(stereo.eye, 0);
}

// The scene camera has no roll: the faces that ask for the alternative span
// group get it, unless the level gave the camera a roll offset.
TEST_F(EventViewTest, TheCameraStillFlagFollowsTheRollOffset) {
  reserve(1);
  event_camera.ev_object = &add("XBN", 50.0f, 0.0f, 0.0f);
  event_camera.ev_state = EV_FIXED;
  hero_damp.EventViewMode = EVENT_VIEW_XBN;
  // The flag is a global that the fixture does not restore, so the test puts it back itself.
  const SpanGroupFlag saved = AltSpanGroupFlag;
  for (const f32 offset : {0.0f, 5.0f}) {
    camera_block.roll_offset = offset;
    // Neither outcome is 7, so reading 0 or 1 proves that the frame wrote the flag.
    AltSpanGroupFlag.enable = 7;
    EventViewFrame();
    EXPECT_EQ(AltSpanGroupFlag.enable, offset == 0.0f ? 1 : 0) << offset;
  }
  AltSpanGroupFlag = saved;
}

TEST_F(EventViewTest, ShakeMovesTheViewAndDiesAwayAfterThreePlainFrames) {
  reserve(1);
  event_camera.ev_state = EV_FIXED;
  hero_damp.EventViewMode = EVENT_VIEW_XBN;
  hero_damp.shake = 0.5f;
  // Finds the first presentation of either form, or returns an empty string if the frame presented
  // nothing.
  auto presented = [] {
    for (const std::string& c : calls)
      if (c.rfind("present", 0) == 0) return c;
    return std::string();
  };
  const f32 expected_shake[] = {0.25f, 0.25f, 0.0f};
  // A shake of 0.5 is too weak to move the origin from its rest at (20, 60), yet any shake left at
  // the start selects the positioned presentation. The third frame still uses it although the
  // shake ends that frame at zero; the fourth presents plainly.
  for (f32 after : expected_shake) {
    calls.clear();
    EventViewFrame();
    EXPECT_EQ(presented(), "present_at 20 60");
    EXPECT_EQ(hero_damp.shake, after);
  }
  calls.clear();
  EventViewFrame();
  EXPECT_EQ(presented(), "present");

  // A strong shake moves the origin within the display.
  game_srand(3);
  hero_damp.shake = 400.0f;
  bool moved = false;
  for (int i = 0; i < 20; ++i) {
    calls.clear();
    EventViewFrame();
    // The origin may stray at most 19 from 20 across and 59 from 60 down.
    EXPECT_GE(hero_damp.view_x, 1);
    EXPECT_LE(hero_damp.view_x, 39);
    EXPECT_GE(hero_damp.view_y, 1);
    EXPECT_LE(hero_damp.view_y, 119);
    moved |= hero_damp.view_x != 20 || hero_damp.view_y != 60;
  }
  EXPECT_TRUE(moved);
  // In the sniper view the offsets go to the camera instead.
  SniperView = 1;
  calls.clear();
  EventViewFrame();
  EXPECT_EQ(presented(), "present");
  // The origin is still worked out in the sniper view, but its distance from rest is handed on as
  // the shake offset and the presentation stays plain.
  EXPECT_EQ(hero_damp.shake_dx, f32(hero_damp.view_x - 20));
  EXPECT_EQ(hero_damp.shake_dy, f32(hero_damp.view_y - 60));
  SniperView = 0;
}

TEST_F(EventViewTest, FlashesAreSentWhenTheyChangeAndFallByFourAStep) {
  reserve(1);
  event_camera.ev_state = EV_FIXED;
  hero_damp.EventViewMode = EVENT_VIEW_XBN;
  hero_damp.flash_blast = 20;
  hero_damp.flash_red = 10;
  // Two clock steps make each fall 8. The frame sends the values before lowering them: 20 and 10
  // are sent, then become 12 and 2.
  main_clock.steps = 2;
  EventViewFrame();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "brighten 20 10"), 1);
  EXPECT_EQ(hero_damp.flash_blast, 12);
  EXPECT_EQ(hero_damp.flash_red, 2);
  calls.clear();
  hero_damp.state = 1002;  // dying: the red stays
  EventViewFrame();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "brighten 12 2"), 1);
  EXPECT_EQ(hero_damp.flash_blast, 4);
  EXPECT_EQ(hero_damp.flash_red, 2);
  calls.clear();
  hero_damp.flash_blast = 4;
  // Making the sent values equal to the current ones must suppress the send. The fall still
  // happens and stops at zero: 4 - 8 and 2 - 8 both give 0.
  hero_damp.flash_blast_sent = 4;
  hero_damp.flash_red_sent = 2;
  hero_damp.state = 100;
  EventViewFrame();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("brighten", 0) == 0; }),
            0) << "unchanged: nothing sent";
  EXPECT_EQ(hero_damp.flash_blast, 0);
  EXPECT_EQ(hero_damp.flash_red, 0);
}

TEST_F(EventViewTest, AFullObjectListDropsTheRestOrStopsInDevelopmentMode) {
  reserve(200);
  // A grid of 20 across and 10 high, all in front of the camera and more than the list can hold.
  // The gun scene is used because the XBN scene would not draw an XG.
  for (int i = 0; i < 200; ++i) add("XG", 50.0f, f32(i % 20) - 10.0f, f32(i / 20) - 5.0f);
  hero_damp.EventViewMode = EVENT_VIEW_GUN;
  event_camera.ev_state = EV_FIXED;
  event_camera.ev_heading = 90.0f;
  EventCamera();
  static SceneObject objects[SCENE_OBJECTS_MAX];
  shell.development_mode = 0;
  // The count returned is the capacity itself, so a caller can loop up to it without leaving the
  // array.
  EXPECT_EQ(event_scene_objects(&arena_, objects, SCENE_OBJECTS_MAX), SCENE_OBJECTS_MAX);
  shell.development_mode = 1;
  // The exit check runs the call in a child process, so ending the program there does not end the
  // test run.
  EXPECT_EXIT(event_scene_objects(&arena_, objects, SCENE_OBJECTS_MAX), ::testing::ExitedWithCode(EXIT_BAD_DATA),
              "Overflowed MaxObjects in draw_arena");
}
