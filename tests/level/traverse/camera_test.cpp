// The camera of level play: the view at the hero's eye, the follow camera's
// eye, pitch easing and matrices, what it follows of the hero (his previous
// position, look, pitch speed, camera distance and height), the sniper
// view's eye and the stereo eye, checked against numbers worked by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "level/hero/sniper.h"
#include "level/traverse/traverse.h"
#include "shell/run/frame_clock.h"

namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The camera and the hero as a new level starts them.
    traverse_state_reset();
    camera_follow.collide = 0;  // no geometry here
    arena_ = Arena{};
    hero_damp.current_arena = &arena_;
    main_clock.smoothed = 1.0f;
    main_clock.frame_time = 1.0f / 30.0f;
  }
  void TearDown() override { traverse_state_reset(); }
  // A world point in view space: x right, y down (both scaled), z depth.
  static std::array<f32, 3> view(f32 x, f32 y, f32 z) {
    const f32* m = camera_block.camera_matrix;
    std::array<f32, 3> out;
    for (int i = 0; i < 3; ++i) out[size_t(i)] = m[4 * i] * x + m[4 * i + 1] * y + m[4 * i + 2] * z + m[4 * i + 3];
    return out;
  }
  static void hero_at(f32 x, f32 y, f32 z, f32 heading) {
    hero_damp.pos = {x, y, z};
    hero_damp.prev_pos = hero_damp.pos;
    hero_damp.heading = heading;
  }
  Arena arena_{};
};

TEST_F(CameraTest, ViewSetupLooksDownFromTheHerosEye) {
  hero_at(10.0f, 20.0f, 5.0f, 90.0f);
  view_setup();
  EXPECT_NEAR(camera_block.projection_factor[0], 1.0f / 1.2f, 1e-6f);
  EXPECT_NEAR(camera_block.projection_factor[1], 1.0f / 0.72f, 1e-5f);
  EXPECT_EQ(camera_block.projection_factor[2], 1.0f);
  EXPECT_EQ(camera_block.position[2], 55.0f);
  // Heading 90: row 0 = f (1, 0, 0, -10); row 1 = -g (0, 1, 0, -20); row 2 =
  // (0, 0, -1, 55).
  const f32* m = camera_block.camera_matrix;
  const f32 f = camera_block.projection_factor[0], g = camera_block.projection_factor[1];
  const f32 want[12] = {f, 0, 0, -10 * f, 0, -g, 0, 20 * g, 0, 0, -1, 55};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(m[i], want[i], 1e-4f) << i;
  EXPECT_NEAR(camera_block.listener_matrix[3], -10.0f, 1e-4f);
}

TEST_F(CameraTest, TheFollowCameraStandsBehindAndAboveTheHeroLookingAhead) {
  hero_at(0.0f, 0.0f, 0.0f, 0.0f);  // facing +x
  camera_block.pitch = 0.0f;         // the arena's rest pitch is 0
  camera_update();
  EXPECT_NEAR(camera_block.position[0], -8.0f, 1e-5f);
  EXPECT_NEAR(camera_block.position[1], 0.0f, 1e-5f);
  EXPECT_NEAR(camera_block.position[2], 4.5f, 1e-5f);
  EXPECT_EQ(camera_block.backdrop_heading, 90.0f);
  EXPECT_EQ(camera_block.projection_factor[2], -1.0f);
  // Straight ahead at eye height: the centre of the view, 18 deep.
  const auto ahead = view(10.0f, 0.0f, 4.5f);
  EXPECT_NEAR(ahead[0], 0.0f, 1e-5f);
  EXPECT_NEAR(ahead[1], 0.0f, 1e-5f);
  EXPECT_NEAR(ahead[2], 18.0f, 1e-4f);
  EXPECT_GT(view(10.0f, -1.0f, 4.5f)[0], 0.0f);  // the hero's right is the screen's right
  EXPECT_LT(view(10.0f, 0.0f, 6.0f)[1], 0.0f);   // up is up on the screen
  EXPECT_LT(view(-10.0f, 0.0f, 4.5f)[2], 0.0f);  // behind the eye
}

TEST_F(CameraTest, ThePitchEasesTowardTheRestPitchExceptAfterAJump) {
  hero_at(0.0f, 0.0f, 0.0f, 0.0f);
  arena_.rest_pitch = 10.0f;
  camera_block.pitch = 4.0f;
  camera_update();
  EXPECT_FLOAT_EQ(camera_block.pitch, 10.0f * 0.15f + 4.0f * 0.85f);
  const f32 eased = camera_block.pitch;
  camera_block.jump_flag = 1;
  camera_update();
  EXPECT_EQ(camera_block.pitch, eased);
  EXPECT_EQ(camera_block.jump_flag, 0u);
  camera_update();
  EXPECT_GT(camera_block.pitch, eased);
}

TEST_F(CameraTest, TheEyeRisesAndComesNearerWithThePitch) {
  const struct {
    f32 pitch;
    f32 back;  // eye distance behind the hero along x
    f32 up;    // eye height above the hero
  } cases[] = {
      {30.0f, 8.0f * 0.8660254f - (1.0f - 0.8660254f) * 5.0f, 4.5f + 8.0f * 0.5f},
      {-10.0f, 8.0f * 0.98480775f, 4.5f - 8.0f * 0.17364818f},
      // Below -20 the distance shrinks: (pitch + 100) x 8 x 0.0125 = 4.
      {-60.0f, 4.0f * 0.5f, 4.5f - 4.0f * 0.8660254f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pitch);
    hero_at(0.0f, 0.0f, 0.0f, 0.0f);
    arena_.rest_pitch = c.pitch;
    camera_block.pitch = c.pitch;
    camera_follow.tilt = 0.0f;
    camera_update();
    EXPECT_NEAR(camera_block.view_pitch, c.pitch, 1e-5f);
    EXPECT_NEAR(-camera_block.position[0], c.back, 1e-4f);
    EXPECT_NEAR(camera_block.position[2], c.up, 1e-4f);
  }
}

TEST_F(CameraTest, ThePreviousPositionFollowsAndTheTiltOfAStepFadesAway) {
  hero_at(0.0f, 0.0f, 0.0f, 0.0f);
  camera_block.pitch = 0.0f;
  camera_update();
  EXPECT_EQ(camera_block.view_pitch, 0.0f);
  // A step up of 2 units: the tilt takes 0.5 of it at most, and the next
  // frames (standing) take it back out.
  hero_damp.pos.z = 2.0f;
  camera_update();
  EXPECT_EQ(hero_damp.prev_pos.z, 2.0f);
  EXPECT_LT(camera_block.view_pitch, 0.0f);
  for (int k = 0; k < 60; ++k) camera_update();
  EXPECT_NEAR(camera_block.view_pitch, 0.0f, 1e-3f);
}

TEST_F(CameraTest, TheHerosLookPitchSpeedDistanceAndHeightReachTheCamera) {
  const struct {
    const char* what;
    f32 look, pitch_speed, dist, height;
    f32 view_pitch;  // wanted
  } cases[] = {
      {"looking down", 30.0f, 0.0f, 8.0f, 4.5f, 20.0f},  // 30 x 0.6667
      {"looking down far", 90.0f, 0.0f, 8.0f, 4.5f, 40.0f},
      {"looking up", -30.0f, 0.0f, 8.0f, 4.5f, -20.0f},
      {"pitch speed", 0.0f, 12.0f, 8.0f, 4.5f, 12.0f},
      {"pitch speed held within 90 - rest", 0.0f, 200.0f, 8.0f, 4.5f, 90.0f},
      {"nearer and lower", 0.0f, 0.0f, 3.0f, 2.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    traverse_state_reset();
    hero_damp.current_arena = &arena_;
    hero_at(0.0f, 0.0f, 0.0f, 0.0f);
    camera_block.pitch = 0.0f;
    hero_damp.look_pitch = c.look;
    hero_damp.speed_pitch = c.pitch_speed;
    hero_damp.cam_dist = c.dist;
    hero_damp.cam_height = c.height;
    camera_update();
    EXPECT_NEAR(camera_block.view_pitch, c.view_pitch, 2e-3f);
    if (c.view_pitch == 0.0f) {
      EXPECT_NEAR(camera_block.position[0], -c.dist, 1e-5f);
      EXPECT_NEAR(camera_block.position[2], c.height, 1e-5f);
    }
  }
  // The look's pull fades at 40 degrees a second once he stops looking.
  traverse_state_reset();
  hero_damp.current_arena = &arena_;
  hero_at(0.0f, 0.0f, 0.0f, 0.0f);
  camera_block.pitch = 0.0f;
  hero_damp.look_pitch = 30.0f;
  camera_update();
  hero_damp.look_pitch = 0.0f;
  camera_update();
  EXPECT_NEAR(camera_block.view_pitch, 20.0f - 40.0f / 30.0f, 2e-3f);
}

TEST_F(CameraTest, TheSniperViewLooksFromTheHerosHeadAlongTheAimedPitch) {
  hero_at(10.0f, 0.0f, 0.0f, 0.0f);
  arena_.rest_pitch = 4.0f;
  camera_follow.sniper_projector = 1;
  // The view's entry sets the hero's camera words (distance 0, height 4).
  hero_damp.cam_dist = 0.0f;
  hero_damp.cam_height = 4.0f;
  camera_block.pitch = 30.0f;
  hero_damp.speed_pitch = 5.0f;  // the zoom speed in the scope, no pitch
  for (int k = 0; k < 10; ++k) {
    hero_damp.pos.z += 0.25f;  // rising: no tilt in the scope
    camera_update();
  }
  EXPECT_EQ(camera_block.pitch, 30.0f);
  EXPECT_FLOAT_EQ(camera_block.view_pitch, 30.0f);
  EXPECT_FLOAT_EQ(camera_block.position[0], 10.0f);
  EXPECT_FLOAT_EQ(camera_block.position[2], hero_damp.pos.z + 4.0f);
  EXPECT_EQ(hero_damp.prev_pos.z, hero_damp.pos.z);
}

// The shake offsets that the presentation keeps while the scope shakes (its
// picture cannot move) move the eye by a fifth of them; outside a shaking
// scope, offsets left over move nothing.
TEST_F(CameraTest, TheShakeOffsetsMoveTheEyeOnlyInAShakingScope) {
  const struct {
    const char* what;
    i32 scope, state;
    f32 shake;
    f32 moved_x, moved_y;
  } cases[] = {
      {"shaking scope", 1, SNIPER_STEADY, 5.0f, 2.0f, -1.0f},
      {"scope fading in", 1, 2, 5.0f, 2.0f, -1.0f},
      {"shake over", 1, SNIPER_STEADY, 0.0f, 0.0f, 0.0f},
      {"scope closed", 0, 0, 5.0f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hero_at(10.0f, 0.0f, 0.0f, 0.0f);
    camera_block.pitch = arena_.rest_pitch;  // nothing to ease
    SniperView = c.scope;
    hero_damp.sniper_state = c.state;
    camera_follow.sniper_projector = c.scope;
    hero_damp.shake = c.shake;
    hero_damp.shake_dx = hero_damp.shake_dy = 0.0f;
    camera_update();
    const f32 x = camera_block.position[0], y = camera_block.position[1];
    hero_damp.shake_dx = 10.0f, hero_damp.shake_dy = -5.0f;
    camera_update();
    EXPECT_NEAR(camera_block.position[0] - x, c.moved_x, 1e-5f);
    EXPECT_NEAR(camera_block.position[1] - y, c.moved_y, 1e-5f);
  }
  SniperView = 0;
}

TEST_F(CameraTest, TheStereoEyeMovesSidewaysAndKeepsTheMatrixWhole) {
  EXPECT_EQ(view_eye_spacing(0), 12.0f);
  EXPECT_EQ(view_eye_spacing(2), 15.0f);
  EXPECT_EQ(view_eye_spacing(1), 20.0f);
  view_eye_spacing(0);
  hero_at(0.0f, 0.0f, 0.0f, 0.0f);
  camera_block.pitch = 0.0f;
  camera_update();
  camera_save();
  camera_eye_offset(1);
  EXPECT_EQ(camera_follow.eye_screen_shift, 12);
  EXPECT_NEAR(camera_block.position[1], -0.25f, 1e-6f);  // a quarter unit to the right
  // The eye itself is the origin of view space.
  const auto eye = view(camera_block.position[0], camera_block.position[1], camera_block.position[2]);
  for (f32 v : eye) EXPECT_NEAR(v, 0.0f, 1e-4f);
  camera_restore();
  EXPECT_NEAR(camera_block.position[1], 0.0f, 1e-6f);
  view_eye_shift(-1);
  EXPECT_EQ(camera_follow.eye_screen_shift, -12);
}

}  // namespace
