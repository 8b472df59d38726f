// The sniper view: the scope's zoom and its floor, aiming by the axes and
// the mouse, leaving the view (the key, leaving the ground), the fades into
// the view, and the scope pictures drawn over the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "alien/sound_fixture.h"
#include "level/traverse/camera.h"
#include "level/traverse/developer_text.h"
#include "level/effects/fan.h"
#include "level/hero/hero_fixture.h"
#include "mkdata/sample_traverse.h"
#include "mkdata/sample_data.h"
#include "mkdata/shape_writer.h"
#include "mkdata/writers.h"
#include "platform/palette.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "shell/files/bank.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/input/pointer.h"

namespace {

// A process hands on only the low eight bits of its exit code, so 999 is seen as 231.
constexpr int EXIT_BAD_DATA = 999 & 0xFF;

// Starts each test in the steady view on a flat floor, after which the tests write control_record
// and call sniper_control() once for each frame. In this view the hero's speeds have other uses:
// speed_side turns him, speed_fwd tilts the view, speed_pitch drives the zoom and speed_turn the
// side step. A zoom of 1 is the widest the scope gives, and smaller values are closer.
class SniperTest : public HeroTest {
 protected:
  // Tests with several cases call this again before each one, so whatever a case changes and the
  // next relies on has to be set here or by the case itself.
  void SetUp() override {
    HeroTest::SetUp();
    floor_ = TestGeometry{};
    floor_.plane({0, 0, 1}, 0, TestGeometry::quad({0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}));
    enter(floor_, 50.0f, 50.0f, 0.0f);
    hero_damp.floor_face = &floor_.faces_[0];
    // Unlike the view's own pitch of 0, so a test can tell that leaving the view put the arena's
    // pitch back.
    arena_.rest_pitch = 6.0f;
    SniperView = 1;
    hero_damp.sniper_state = SNIPER_STEADY;
    camera_block.zoom = 1.0f;
    pointer_state = PointerState{};
    developer_text = {};
    camera_follow.sniper_projector = 1;
    sniper_view.faded_out = 0;
  }
  void TearDown() override {
    pointer_state = PointerState{};
    camera_follow.sniper_projector = 0;
    HeroTest::TearDown();
  }
  // Frames of the control with the zoom axis as the zoom-in or zoom-out
  // keys give it.
  static void zoom_frames(int frames, f32 axis) {
    for (int i = 0; i < frames; ++i) {
      // zoom_a is the step a frame adds to the zoom speed and zoom_b the limit, reached after 15
      // frames: 0.01 a frame up to 0.15.
      control_record.zoom_a = axis;
      control_record.zoom_b = axis * 15.0f;
      sniper_control();
    }
  }
  TestGeometry floor_;
};

// Worked through for the table: a height of 4 counts as 10, so 10 x 1.5 / 100 = 0.15 and the floor
// is 0.0375. A height of 40 at 200 gives 0.3 and 0.075. A height of 30 at 20 gives 2.25, a quarter
// of which is 0.5625, so the cap of 0.25 holds.
TEST_F(SniperTest, ZoomStopsAtItsFloorAndNeverPassesOne) {
  Alien target{};
  struct Case {
    const char* what;
    f32 start, axis;
    bool aimed;
    f32 height, distance;
    f32 expected;
  };
  // aim_dist = height (at least 10) x 1.5 / distance; floor = aim_dist / 4,
  // never above 0.25.
  const Case cases[] = {
      {"in, nothing aimed at", 1.0f, -0.01f, false, 0, 0, 0.25f},
      {"in, a small far alien", 1.0f, -0.01f, true, 4.0f, 100.0f, 10.0f * 1.5f / 100.0f * 0.25f},
      {"in, a tall far alien", 1.0f, -0.01f, true, 40.0f, 200.0f, 40.0f * 1.5f / 200.0f * 0.25f},
      {"in, a big near alien keeps a quarter", 1.0f, -0.01f, true, 30.0f, 20.0f, 0.25f},
      {"in, an alien where the hero stands", 1.0f, -0.01f, true, 30.0f, 0.0f, 0.25f},
      {"out, up to one", 0.3f, 0.01f, false, 0, 0, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    camera_block.zoom = c.start;
    // The target is moved along x only, from the hero's own 50, so c.distance is the whole
    // distance between them.
    target.pos[0] = 50.0f + c.distance, target.pos[1] = 50.0f, target.pos[2] = 0.0f;
    target.bounds_min[2] = 0.0f, target.bounds_max[2] = c.height;
    hero_damp.aim_found = c.aimed;
    hero_damp.aim_alien = c.aimed ? &target : nullptr;
    // Far more frames than the way takes, so the zoom has come to rest at its floor or at one
    // whatever the speed was on the way.
    zoom_frames(400, c.axis);
    EXPECT_NEAR(camera_block.zoom, c.expected, 1e-5f);
    // At distance zero there is nothing to divide by, so aim_dist is not compared; that case only
    // has to keep the ordinary floor of 0.25.
    if (c.aimed && c.distance > 0.0f) {
      EXPECT_NEAR(hero_damp.aim_dist, std::max(c.height, 10.0f) * 1.5f / c.distance, 1e-5f);
    }
  }
}

TEST_F(SniperTest, ZoomSpeedBuildsUpAndDecaysWithoutTheAxis) {
  zoom_frames(1, -0.01f);
  EXPECT_NEAR(hero_damp.speed_pitch, -0.01f, 1e-7f);
  // Zooming in divides by one plus the size of the speed, so the first frame already moves the
  // scope by the step it has just added.
  EXPECT_NEAR(camera_block.zoom, 1.0f / 1.01f, 1e-6f);
  zoom_frames(2, -0.01f);
  EXPECT_NEAR(hero_damp.speed_pitch, -0.03f, 1e-7f);
  // Without the axis the speed halves each frame, from -0.03 to -0.015. Five more halvings would
  // leave about -0.0005, so the exact zero below shows that a small remainder is dropped.
  zoom_frames(1, 0.0f);
  EXPECT_NEAR(hero_damp.speed_pitch, -0.015f, 1e-7f);
  zoom_frames(5, 0.0f);
  EXPECT_EQ(hero_damp.speed_pitch, 0.0f);
}

TEST_F(SniperTest, ZoomSoundPlaysWhileTheScopeMoves) {
  SoundOn sound;
  level_samples.zoom = sound.load("ZOOM");
  zoom_frames(1, -0.01f);
  EXPECT_EQ(SndIsPlaying(level_samples.zoom), 1);
  zoom_frames(3, -0.01f);
  EXPECT_EQ(SoundOn::playing(level_samples.zoom), 1) << "not restarted";
  // The axis is still held when the floor is reached. The sound follows the movement of the scope
  // and not the key, so it has to stop there.
  zoom_frames(400, -0.01f);
  EXPECT_EQ(camera_block.zoom, 0.25f);
  EXPECT_EQ(SndIsPlaying(level_samples.zoom), 0) << "stopped at the floor";
}

TEST_F(SniperTest, AimAxesTurnAndTiltFinerWhenZoomedIn) {
  struct Case {
    const char* what;
    f32 zoom;
  };
  for (const Case& c : {Case{"unzoomed", 1.0f}, Case{"zoomed in", 0.25f}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    // Set after SetUp(), which puts the zoom back to 1.
    camera_block.zoom = c.zoom;
    hero_damp.heading = 10.0f;
    control_record.steer_a = 0.4f, control_record.steer_b = 4.0f;
    control_record.pitch_a = -0.4f, control_record.pitch_b = -4.0f;
    sniper_control();
    EXPECT_NEAR(hero_damp.speed_side, 0.4f, 1e-6f);
    // The speed is scaled by the zoom before it moves the view: 0.4 x 0.4166667 turns by 0.1667
    // degrees at zoom 1 and by a quarter of that, 0.0417, at zoom 0.25. A positive steer lowers
    // the heading.
    EXPECT_NEAR(hero_damp.heading, 10.0f - 0.4f * c.zoom * 0.4166667f, 1e-4f);
    EXPECT_NEAR(camera_block.pitch, -0.4f * c.zoom * 0.4166667f, 1e-5f);
  }
  // The heading wraps; the pitch stops at 50.
  SetUp();
  hero_damp.heading = 0.1f;
  hero_damp.speed_side = 4.0f, hero_damp.speed_fwd = 4.0f;
  control_record.steer_a = 0.6f, control_record.steer_b = 6.0f;
  control_record.pitch_a = 0.6f, control_record.pitch_b = 6.0f;
  // The speed climbs from 4 by 0.6 a frame to its limit of 6. Ten frames turn the hero by about 24
  // degrees, so the heading passes below 0 and comes out near 336.
  for (int i = 0; i < 10; ++i) sniper_control();
  EXPECT_GT(hero_damp.heading, 300.0f);
  // Thirty frames in all would tilt the view by about 74 degrees, well past the limit of 50.
  for (int i = 0; i < 20; ++i) sniper_control();
  EXPECT_EQ(camera_block.pitch, 50.0f);
  // Released, the speeds brake to rest.
  control_record = ControlRecord{};
  for (int i = 0; i < 10; ++i) sniper_control();
  EXPECT_EQ(hero_damp.speed_side, 0.0f);
  EXPECT_EQ(hero_damp.speed_fwd, 0.0f);
}

TEST_F(SniperTest, MouseAimsWhenTheAxesAndTheSideStepAreIdle) {
  struct Case {
    const char* what;
    i32 mouse_on, reversed;
    f32 strafe;
    f32 pitch, heading;
  };
  // k comes to 0.05 degrees for a step of the mouse, so the motion of 5, 10 set below turns by
  // 0.25 and tilts by 0.5.
  const f32 k = 0.12f * 0.4166667f;  // at zoom 1 and the nominal rate
  const Case cases[] = {
      {"mouse", 1, 0, 0.0f, 10.0f * k, 90.0f - 5.0f * k},
      {"reversed", 1, 1, 0.0f, -10.0f * k, 90.0f - 5.0f * k},
      {"mouse off", 0, 0, 0.0f, 0.0f, 90.0f},
      {"side-stepping", 1, 0, 0.05f, 0.0f, 90.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    config.MouseOn = c.mouse_on;
    config.MouseYReversed = c.reversed;
    hero_damp.heading = 90.0f;
    pointer_state.dx = 5, pointer_state.dy = 10;
    // A side step shuts the mouse out completely: in the last case neither pitch nor heading may
    // change, although the motion is the same.
    control_record.strafe_a = c.strafe, control_record.strafe_b = c.strafe * 15.0f;
    sniper_control();
    EXPECT_NEAR(camera_block.pitch, c.pitch, 1e-5f);
    EXPECT_NEAR(hero_damp.heading, c.heading, 1e-4f);
  }
}

TEST_F(SniperTest, SideStepMovesTheHeroAcrossHisHeading) {
  hero_damp.heading = 0.0f;  // facing +x: the side step goes along -y
  // The limit is fifteen times the step, and the view allows only a quarter of it, about 0.167.
  // Thirty frames are enough to reach that speed and hold it.
  control_record.strafe_a = 2.0f / 45.0f, control_record.strafe_b = 2.0f / 3.0f;
  for (int i = 0; i < 30; ++i) sniper_control();
  EXPECT_NEAR(hero_damp.speed_turn, 2.0f / 3.0f * 0.25f, 1e-6f) << "a quarter of the limit";
  EXPECT_LT(hero_damp.pos.y, 50.0f - 1.0f);
  // Compared with a tolerance because the sideways direction is worked out from the heading and
  // may leave a rounding error in x.
  EXPECT_NEAR(hero_damp.pos.x, 50.0f, 1e-3f);
  EXPECT_EQ(SniperView, 1);
}

TEST_F(SniperTest, SniperKeyLeavesTheViewAndFadesOut) {
  SoundOn sound;
  level_samples.breath = sound.load("BREATH");
  level_samples.sniper_off = sound.load("SNIPEROFF");
  level_samples.zoom = sound.load("ZOOM");
  SndPlay(level_samples.breath);
  SndPlay(level_samples.zoom);
  std::array<u8, 768> level;
  // A palette that is far from black, so that the last one sent can only be black through the
  // fade.
  level.fill(200);
  palette_store(0, 256, level.data());
  // Static so that the lambdas below can use them without a capture. They keep their values
  // between runs, which is why the count is set to zero by hand.
  static int sent;
  static std::array<u8, 768> last;
  sent = 0;
  palette_services.set = [](int, int, const u8* rgb) {
    ++sent;
    std::copy(rgb, rgb + 768, last.begin());
  };
  // The waits of the fade are emptied, so all of its steps run at once inside the single call.
  palette_services.clock_step = [] {};
  palette_services.wait_vblank = [] {};
  // Each of these is given a value other than the one expected after leaving, so every check below
  // sees a real change.
  hero_damp.speed_fwd = hero_damp.speed_side = 1.0f;
  hero_damp.look_pitch = 20.0f;
  hero_damp.cam_dist = 0.0f;
  hero_damp.cam_height = 4.0f;
  hero_damp.sprite_dy = 40;
  control_record.sniper = 1;
  sniper_control();
  // The real services come back before the checks, and a check that fails cannot leave the hooks
  // in place.
  palette_services_reset();
  EXPECT_EQ(SniperView, 0);
  EXPECT_EQ(hero_request.req_state, DAMP_SNIPER_OUT);
  EXPECT_EQ(hero_request.req_prio, PRIO_KNOCKED);
  EXPECT_EQ(hero_damp.fade_in_pending, 1);
  EXPECT_GT(sent, 0);
  EXPECT_TRUE(std::all_of(last.begin(), last.end(), [](u8 c) { return c == 0; })) << "faded to black";
  // Outside the scope the zoom is 2.4, a value the zoom keys cannot reach inside it.
  EXPECT_EQ(camera_block.zoom, 2.4f);
  EXPECT_EQ(camera_block.pitch, 6.0f) << "the arena's rest pitch";
  EXPECT_EQ(hero_damp.look_pitch, 0.0f);
  EXPECT_EQ(camera_follow.sniper_projector, 0);
  EXPECT_EQ(hero_damp.cam_dist, 8.0f);
  EXPECT_EQ(hero_damp.cam_height, 4.5f);
  EXPECT_EQ(hero_damp.sprite_dy, -101);
  EXPECT_EQ(hero_damp.speed_fwd, 0.0f);
  EXPECT_EQ(hero_damp.speed_side, 0.0f);
  EXPECT_EQ(SndIsPlaying(level_samples.breath), 0);
  EXPECT_EQ(SndIsPlaying(level_samples.zoom), 0);
  EXPECT_EQ(SndIsPlaying(level_samples.sniper_off), 1);

  // With a fade already pending the screen is not faded again.
  SetUp();
  // A pending fade-in means that the screen is dark already; the view still ends, but no palette
  // may be sent.
  hero_damp.fade_in_pending = 1;
  sent = 0;
  palette_services.set = [](int, int, const u8*) { ++sent; };
  control_record.sniper = 1;
  sniper_control();
  palette_services_reset();
  EXPECT_EQ(SniperView, 0);
  EXPECT_EQ(sent, 0);
  // The stored palette is shared by all tests, so it goes back to black.
  level.fill(0);
  palette_store(0, 256, level.data());
}

TEST_F(SniperTest, FanBlowingOnTheFloorEndsTheView) {
  fan_pool_init();
  const f32 along[3] = {1, 0, 0};
  // The fan blows on face group 3 only. The floor has not been put in that group yet, so the first
  // frame has to leave the view alone.
  ASSERT_NE(fan_create_directional(3, "BELT", 2.0f, along, 0, 0, &arena_), nullptr);
  hero_damp.fade_in_pending = 1;  // no fade in this test
  sniper_control();
  EXPECT_EQ(SniperView, 1) << "the fan blows on another face group";
  // Moves the whole floor into the fan's group, which makes the face under the hero one that is
  // blown on.
  for (Face& f : floor_.faces_) f.flags = 3u << FACE_GROUP_SHIFT;
  sniper_control();
  EXPECT_EQ(SniperView, 0);
  EXPECT_EQ(hero_request.req_state, DAMP_SNIPER_OUT);
  // Empties the pool again, so the fan does not stay behind for later tests.
  fan_pool_init();
}

// Rising, or falling fast, ends the view; a fall of only 10 counts as stepping down and does not.
// With the physics off the hero's speed is not looked at, so flying up keeps the view.
TEST_F(SniperTest, LeavingTheGroundEndsTheViewAtOnce) {
  struct Case {
    const char* what;
    f32 z, vz;
    i32 physics;
    bool ends;
  };
  const Case cases[] = {
      {"standing", 0.0f, 0.0f, 1, false},
      {"jumping up", 5.0f, 20.0f, 1, true},
      {"falling fast", 20.0f, -40.0f, 1, true},
      {"just stepping down", 20.0f, -10.0f, 1, false},
      {"fly mode", 5.0f, 20.0f, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    hero_damp.pos.z = c.z;
    hero_damp.vz = c.vz;
    hero_damp.physics_on = c.physics;
    if (c.z > 0.0f) hero_damp.ground_flags = 0;
    // The zoom axis is held as well. Had the frame gone on to zoom after leaving the view, the
    // value below would not be exactly 2.4.
    control_record.zoom_a = -0.01f, control_record.zoom_b = -0.15f;
    sniper_control();
    EXPECT_EQ(SniperView, c.ends ? 0 : 1);
    // rfind() with position 0 only finds the text at the very start, so this asks whether the line
    // begins with it. SetUp() empties the text, so a line from an earlier case cannot count.
    EXPECT_EQ(std::string(developer_text.data()).rfind("Vel: ", 0) == 0, c.ends);
    if (c.ends) {
      EXPECT_EQ(camera_block.zoom, 2.4f);
      EXPECT_EQ(hero_damp.sniper_state, 0);
    }
  }
}

// The level frame's fades: state 1 fades out and shows the scope frame,
// state 2 fades back in, state 3 stays.
TEST_F(SniperTest, ViewFadesOutThenInAndSettles) {
  SoundOn sound;
  level_samples.breath = sound.load("BREATH");
  std::array<u8, 768> level{};
  // Neighbouring entries differ, so the comparison after the fade-in would also notice colours
  // that are shifted or swapped.
  for (size_t i = 0; i < level.size(); ++i) level[i] = u8(i * 7);
  palette_store(0, 256, level.data());
  static std::vector<std::array<u8, 768>> sent;
  sent.clear();
  // Keeps each palette sent, in order; the last one of a frame shows where its fade ended.
  palette_services.set = [](int, int, const u8* rgb) {
    sent.emplace_back();
    std::copy(rgb, rgb + 768, sent.back().begin());
  };
  palette_services.store = [](int, int, const u8*) {};
  palette_services.clock_step = [] {};
  palette_services.wait_vblank = [] {};

  // SetUp() begins in the steady state, so the projector, the state and the two values to be
  // cleared are put back to what they might be on the way in.
  camera_follow.sniper_projector = 0;
  hero_damp.sniper_state = SNIPER_STARTING;
  hero_damp.speed_pitch = -0.1f;
  camera_block.pitch = 12.0f;
  // One call runs the whole fade to black, then switches the projector and moves on to the next
  // state. The fade back in is left to the second call, so there is a frame with the screen dark
  // in between.
  sniper_view_frame();
  ASSERT_FALSE(sent.empty());
  EXPECT_TRUE(std::all_of(sent.back().begin(), sent.back().end(), [](u8 c) { return c == 0; }));
  EXPECT_EQ(hero_damp.sniper_state, SNIPER_FADING_IN);
  EXPECT_EQ(sniper_view.faded_out, 1);
  EXPECT_EQ(camera_follow.sniper_projector, 1);
  EXPECT_EQ(camera_block.pitch, 0.0f);
  EXPECT_EQ(hero_damp.speed_pitch, 0.0f);
  EXPECT_EQ(sniper_view.timer[0], 1.0f);
  EXPECT_EQ(SndIsPlaying(level_samples.breath), 1);

  sent.clear();
  sniper_view_frame();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), level) << "back to the level's palette";
  EXPECT_EQ(hero_damp.sniper_state, SNIPER_STEADY);
  EXPECT_EQ(sniper_view.faded_out, 0);

  sent.clear();
  sniper_view_frame();
  EXPECT_TRUE(sent.empty()) << "steady";
  EXPECT_EQ(camera_follow.sniper_projector, 1);

  // Once the view is off the main projector comes back.
  SniperView = 0;
  // No key is involved: the frame itself sees that SniperView is off and gives the main projector
  // back.
  sniper_view_frame();
  EXPECT_EQ(camera_follow.sniper_projector, 0);
  palette_services_reset();
  level.fill(0);
  palette_store(0, 256, level.data());
}

TEST_F(SniperTest, FrameBufferOnlyWhileTheTraverseLevelShowsTheView) {
  u8 picture[4] = {};
  // The buffer is handed out only if the view is on, its state is not off and the game mode is the
  // traverse level. Each step below breaks one of these and leaves the other two in order.
  SniperFrameBuffer = picture;
  const u8 mode = shell.GameMode;
  shell.GameMode = MODE_TRAVERSE;
  EXPECT_EQ(sniper_frame_buffer(), picture);
  SniperView = 0;
  EXPECT_EQ(sniper_frame_buffer(), nullptr);
  SniperView = 1;
  hero_damp.sniper_state = SNIPER_OFF;
  EXPECT_EQ(sniper_frame_buffer(), nullptr);
  hero_damp.sniper_state = SNIPER_STEADY;
  shell.GameMode = MODE_STREAM;
  EXPECT_EQ(sniper_frame_buffer(), nullptr);
  // The mode is shared with other tests, and the picture is a local array, so the one is restored
  // and the other let go before the test ends.
  shell.GameMode = mode;
  SniperFrameBuffer = nullptr;
}

// The scope pictures from a sprite bank of our own, drawn over the view.
class ScopePictureTest : public SniperTest {
 protected:
  // The order matters: the heap comes before the pool, and the pool's size is set before
  // pool_init() reads it. The screen is filled with 9, a colour that none of the pictures uses, so
  // a 9 means an untouched pixel.
  void SetUp() override {
    SniperTest::SetUp();
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
    shell.pool_size_kb = 4096;
    pool_init();
    screen_buffer_init();
    DrawFrameFlag = 1;
    std::fill(ScreenBuffer, ScreenBuffer + SCREEN_PIXELS, u8(9));
  }
  // Undone in the reverse order, the pictures and the bank first, since they were the last to be
  // set up.
  void TearDown() override {
    sniper_pictures_forget();
    bank_forget();
    screen_buffer_release();
    pool_free();
    mem_heap_forget();
    SniperTest::TearDown();
  }
  // The bank: the frame, a scope picture of the given pixels and a 5x5
  // cross of colour 3 with its hot spot in the middle.
  void use_bank(size_t frame_bytes, const mkdata::Bytes& scope) {
    std::vector<u8> cross(25, 0);
    for (int i = 0; i < 5; ++i) cross[size_t(2 * 5 + i)] = cross[size_t(i * 5 + 2)] = 3;
    const std::vector<mkdata::NamedItem> items = {
        {"SNIPERS1", mkdata::Bytes(frame_bytes, 4)},
        {"SNIPERS2", mkdata::bank_payload_item(scope)},
        {"CROSS", mkdata::bank_payload_item(mkdata::write_rle_shape(5, 5, 2, 2, cross))},
    };
    // Kept in the fixture and not in a local, so the bytes given to bank_use() are still there
    // when TearDown() calls bank_forget().
    payload_ = mkdata::bank_payload(items);
    bank_use(payload_, "TRAVSPRT.BNI");
  }
  mkdata::Bytes payload_;
};

TEST_F(ScopePictureTest, CrossAndScopeAreDrawnOverTheView) {
  // A scope that darkens everything but a window in the middle.
  std::vector<u8> scope(SCREEN_PIXELS, 1);
  // The window covers 250 to 349 across and 150 to 209 down. The cross, centred on 299, 219, lies
  // wholly below it.
  for (int y = 150; y < 210; ++y)
    for (int x = 250; x < 350; ++x) scope[size_t(y * SCREEN_W + x)] = 0;
  use_bank(SNIPER_PICTURE_W * SNIPER_PICTURE_H, mkdata::write_rle_screen(scope));
  sniper_pictures_load();
  ASSERT_NE(SniperFrameBuffer, nullptr);
  EXPECT_EQ(SniperFrameBuffer[0], 4);
  hero_damp.shot_frames = 3;
  sniper_overlay_draw();
  EXPECT_EQ(hero_damp.shot_frames, 4);
  auto at = [](int x, int y) { return ScreenBuffer[y * SCREEN_W + x]; };
  EXPECT_EQ(at(0, 0), 1);
  EXPECT_EQ(at(599, 359), 1);
  EXPECT_EQ(at(260, 160), 9) << "seen through the scope";
  EXPECT_EQ(at(299, 219 - 30), 9);
  // An arm of the cross passes through 299, 217, yet the scope's colour is on top, so the scope is
  // drawn after the cross.
  EXPECT_EQ(at(299, 219 - 2), 1) << "the cross lies outside the window here, under the scope";
  // The cross shows where the scope is clear.
  std::vector<u8> clear(SCREEN_PIXELS, 0);
  use_bank(SNIPER_PICTURE_W * SNIPER_PICTURE_H, mkdata::write_rle_screen(clear));
  sniper_pictures_load();
  std::fill(ScreenBuffer, ScreenBuffer + SCREEN_PIXELS, u8(9));
  sniper_overlay_draw();
  EXPECT_EQ(at(299, 219), 3);
  EXPECT_EQ(at(297, 219), 3);
  EXPECT_EQ(at(299, 221), 3);
  // A corner of the 5x5 shape, where its colour is 0: such pixels are left out and the view stays
  // visible.
  EXPECT_EQ(at(297, 217), 9);
  // Nothing is drawn on a frame that is not drawn, and the shot counter
  // stops at 999.
  DrawFrameFlag = 0;
  std::fill(ScreenBuffer, ScreenBuffer + SCREEN_PIXELS, u8(9));
  sniper_overlay_draw();
  EXPECT_EQ(at(299, 219), 9);
  DrawFrameFlag = 1;
  hero_damp.shot_frames = 999;
  sniper_overlay_draw();
  EXPECT_EQ(hero_damp.shot_frames, 999);
}

TEST_F(ScopePictureTest, ScopeThatRunsPastTheViewStopsAtItsEnd) {
  // A copy of 8 bytes that starts 4 pixels before the end of the view.
  mkdata::Bytes stream;
  auto word = [&](u16 w) {
    stream.push_back(u8(w));
    stream.push_back(u8(w >> 8));
  };
  // A word with 0x8000 set skips the number of pixels in its low twelve bits, at most 0x0FFF, so
  // the way to the last four pixels takes many such words.
  for (int left = SCREEN_PIXELS - 4; left > 0; left -= 0x0FFF) word(u16(0x8000 | std::min(left, 0x0FFF)));
  // A plain word is a copy and counts in groups of four bytes: 2 stands for the eight bytes that
  // follow, half of which would land past the view.
  word(2);
  for (int i = 0; i < 8; ++i) stream.push_back(7);
  word(0xFF00);
  use_bank(SNIPER_PICTURE_W * SNIPER_PICTURE_H, stream);
  sniper_pictures_load();
  const u8* const after = ScreenBuffer + SCREEN_PIXELS;  // the guard row below the view
  // Copied before the drawing, so the check does not depend on what the row happens to hold.
  const std::vector<u8> guard(after, after + SCREEN_PITCH);
  sniper_overlay_draw();
  // The last pixel that is skipped, directly before the copy begins.
  EXPECT_EQ(ScreenBuffer[SCREEN_PIXELS - 5], 9);
  EXPECT_EQ(std::vector<u8>(after, after + SCREEN_PITCH), guard) << "nothing past the view";
}

TEST_F(ScopePictureTest, SampleScopeLeavesItsRoundWindowClear) {
  payload_ = mkdata::bank_payload(mkdata::sample_traverse_sprites());
  bank_use(payload_, "TRAVSPRT.BNI");
  sniper_pictures_load();
  sniper_overlay_draw();
  auto at = [](int x, int y) { return ScreenBuffer[y * SCREEN_W + x]; };
  // The points tried put the window's radius above 120 and below 160 around 300, 220.
  EXPECT_EQ(at(300 + 100, 220), 9) << "inside the window";
  EXPECT_EQ(at(300, 220 - 120), 9);
  EXPECT_NE(at(0, 0), 9) << "the scope's body";
  EXPECT_NE(at(599, 359), 9);
  EXPECT_NE(at(300 + 160, 220), 9);
  EXPECT_NE(at(299, 219), 9) << "the aim point";
  EXPECT_NE(at(299 + 10, 219), 9) << "the cross";
  // The frame has a black place for the view inside a drawn border.
  EXPECT_EQ(SniperFrameBuffer[(60 + 100) * SNIPER_PICTURE_W + 20 + 100], 0);
  EXPECT_NE(SniperFrameBuffer[10 * SNIPER_PICTURE_W + 10], 0);
}

TEST_F(ScopePictureTest, ShortFramePictureIsBrokenData) {
  use_bank(1000, mkdata::write_rle_screen(std::vector<u8>(SCREEN_PIXELS, 0)));
  // The load ends the program, so EXPECT_EXIT runs it in a child process and compares its exit
  // code and its error text.
  EXPECT_EXIT(sniper_pictures_load(), ::testing::ExitedWithCode(EXIT_BAD_DATA), "Error in data in TRAVSPRT.BNI");
}

}  // namespace
