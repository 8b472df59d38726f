// The air strike on the sample level: both craft fly their three-second
// fly-by from the sample data, and the weapon's strike leaves a plane on
// its way.
#include <gtest/gtest.h>

#include <cstring>

#include "alien/alien.h"
#include "alien/actors/alien_type.h"
#include "level/events/airstrike.h"
#include "shell/input/keyboard.h"
#include "level/traverse/traverse_fixture.h"

namespace traverse_test {
namespace {

// At namespace scope because the services are captureless lambdas, which cannot count in a member.
int strike_presents = 0;

class AirstrikeSample : public TraverseTest {
 protected:
  void SetUp() override {
    TraverseTest::SetUp();
    strike_presents = 0;
    AirstrikeServices& a = airstrike_services;
    a.pump_messages = [] {};
    // Clears the keys whenever the mouse is polled, so no key pauses or cuts short the fly-by.
    a.mouse_update = [] { key_flags = KeyFlags{}; };
    a.display_clear = [] {};
    a.SndPauseEffects = [] {};
    a.SndResumeAll = [] {};
    a.pause_overlay = [] {};
    a.pause_overlay_end = [] {};
    a.screenshot = [] {};
    a.present_frame = [] { ++strike_presents; };
    a.present_fullscreen = [](const u8*) {};
    a.frame_clock_step = [] {};
  }
  void TearDown() override {
    airstrike_services_reset();
    TraverseTest::TearDown();
  }
};

TEST_F(AirstrikeSample, BothCraftFlyTheirFlyByAndTheWeaponLeavesAPlane) {
  traverse_load(0);
  // Sets the length of the fly-by in frames: three seconds at 30 a second give the 90 presents
  // expected below.
  main_clock.frame_time = 1.0f / 30.0f;
  const CameraBlock before = camera_block;
  const f32 aim[3] = {hero_damp.pos.x + 20.0f, hero_damp.pos.y, hero_damp.pos.z};
  std::copy(aim, aim + 3, hero_damp.strike_aim_point);

  Alien* plane = airstrike_launch();
  EXPECT_EQ(strike_presents, 90);
  ASSERT_NE(plane, nullptr);
  EXPECT_STREQ(plane->type->name, "X_STRIKE");
  EXPECT_EQ(std::memcmp(&camera_block, &before, sizeof before), 0);

  // The launch has already counted its own 90, so the scripted run starts again from 0.
  strike_presents = 0;
  airstrike_run(AIRSTRIKE_EVENT);
  EXPECT_EQ(strike_presents, 90) << "ROOM1's overlay entry holds X_STRIKD";
}

}  // namespace
}  // namespace traverse_test
