// The camera of level play: the view at the hero's eye, the follow camera's
// eye, pitch easing and matrices, the stereo eye, checked against numbers
// worked by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "level/arena.h"
#include "level/camera.h"
#include "level/hero.h"
#include "shell/frame_clock.h"

namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera_block = CameraBlock{};
    camera_block.zoom = CAMERA_START_ZOOM;
    camera_block.pitch = CAMERA_START_PITCH;
    camera_follow = CameraFollow{};
    camera_follow.distance = CAMERA_START_DISTANCE;
    camera_follow.height = CAMERA_START_HEIGHT;
    hero_damp = HeroDamp{};
    arena_ = Arena{};
    hero_damp.current_arena = &arena_;
    main_clock.smoothed = 1.0f;
    main_clock.frame_time = 1.0f / 30.0f;
  }
  void TearDown() override {
    hero_damp = HeroDamp{};
    camera_block = CameraBlock{};
    camera_follow = CameraFollow{};
  }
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
