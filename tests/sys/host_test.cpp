// What the host chooses for itself: the size of the display's window on a
// desktop, and what a run without a sound device is told.
#include "sys/host.h"

#include <errno.h>  // program_invocation_short_name

#include <gtest/gtest.h>

#include "support/headless_fixture.h"
#include "sys/dsound.h"

TEST(HostWindowSize, TheLargestWholeMultipleThatFitsNeverBelowTheDisplay) {
  struct Case {
    int room_w, room_h;
    int width, height;
  } cases[] = {
      {640, 480, 640, 480},       // exactly one
      {1920, 1080, 1280, 960},    // a common desktop: the height decides
      {1920, 1050, 1280, 960},    // less a panel
      {1280, 960, 1280, 960},     // exactly two
      {1279, 960, 640, 480},      // one pixel short of two
      {2560, 1440, 1920, 1440},   // exactly three high
      {3840, 2160, 2560, 1920},   // four
      {5120, 1440, 1920, 1440},   // a wide desktop: the height decides
      {1080, 1920, 640, 480},     // portrait: the width decides
      {800, 600, 640, 480},
      {600, 400, 640, 480},       // too small: the display's own size
      {0, 0, 640, 480},           // the desktop could not be asked
      {-16, -30, 640, 480},       // a frame larger than the room
  };
  for (const Case& c : cases) {
    const HostWindowSize s = host_window_size(c.room_w, c.room_h);
    EXPECT_EQ(s.width, c.width) << c.room_w << "x" << c.room_h;
    EXPECT_EQ(s.height, c.height) << c.room_w << "x" << c.room_h;
  }
}

// Without a sound device the sound object cannot be made, however often the
// game asks, and the run is told so in one line; a device that comes back
// works without another word.
TEST(HostAudio, WithoutADeviceTheRunIsToldOnceThatItHasNoSound) {
  reset_headless();
  host_fault_set(SysFault::no_sound);
  testing::internal::CaptureStderr();
  IDirectSound* ds = nullptr;
  EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
  EXPECT_FALSE(host_audio_open(AudioFormat{11025, 8, 1}));
  host_fault_set(SysFault::no_sound, false);
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
  ds->Release();
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(told, std::string(program_invocation_short_name) + ": no sound device; the game runs without sound\n");
}
