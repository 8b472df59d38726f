// The ambient sounds of the arenas: which pair plays, the cross-fade when
// the hero changes arenas, and the return of a sound still fading out.
#include <gtest/gtest.h>

#include "level/traverse/arena.h"
#include "level/traverse/arena_switch.h"
#include "level/hero/hero.h"
#include "platform/sound_layer_fixture.h"
#include "shell/run/frame_clock.h"

namespace {

// Switches between two arenas that have no sounds of their own, so the pair that plays is chosen
// through arena_stream.default_ambient. ambient_sound_switch compares that pair with the present
// one channel by channel and moves a replaced sound to ambient_previous. Each call of
// ambient_volume_ramp stands for one frame and moves the shared fade volumes, until the old sound
// is stopped and its channel cleared.
class AmbientSounds : public SoundLayerTest {
 protected:
  void SetUp() override {
    SoundLayerTest::SetUp();
    arena_stream = ArenaStreamState{};
    hero_damp = HeroDamp{};
    // The samples loop, so one that stops playing was stopped by the fade and did not just run
    // out.
    hum_ = load("HUM", 4096, 1000, SNDSAMPLE_LOOP);
    wind_ = load("WIND", 4096, 1000, SNDSAMPLE_LOOP);
    drip_ = load("DRIP", 4096, 1000, SNDSAMPLE_LOOP);
    arena_stream.default_ambient[0] = hum_;
    arena_stream.default_ambient[1] = wind_;
  }
  void TearDown() override {
    arena_stream = ArenaStreamState{};
    hero_damp = HeroDamp{};
    SoundLayerTest::TearDown();
  }
  // A sound that is not playing gives -1, which keeps it apart from one playing at volume 0.
  static i32 volume_of(SndSample* s) {
    SndChannel* c = SndFindPlaying(s);
    return c ? c->volume : -1;
  }
  SndSample *hum_, *wind_, *drip_;
  Arena room_{}, hall_{};
};

TEST_F(AmbientSounds, AnArenaWithoutSoundsOfItsOwnFadesTheLevelsPairIn) {
  ambient_sound_switch(&room_);
  EXPECT_EQ(arena_stream.ambient_present[0], hum_);
  EXPECT_EQ(arena_stream.ambient_present[1], wind_);
  EXPECT_TRUE(SndIsPlaying(hum_));
  EXPECT_EQ(arena_stream.fade_in_volume, 0);
  // A ramp adds 128, so reaching 32767 takes 256 of them; the 300 further on also test the upper
  // limit.
  for (int k = 0; k < 3; ++k) ambient_volume_ramp();
  EXPECT_EQ(arena_stream.fade_in_volume, 3 * 128);
  // Up to full volume and no further.
  for (int k = 0; k < 300; ++k) ambient_volume_ramp();
  EXPECT_EQ(arena_stream.fade_in_volume, 32767);
  // The same pair again changes nothing.
  ambient_sound_switch(&hall_);
  EXPECT_EQ(arena_stream.ambient_previous[0], nullptr);
  EXPECT_EQ(arena_stream.fade_in_volume, 32767);
}

TEST_F(AmbientSounds, ANewPairFadesInWhileTheOldOneFadesOutAndStops) {
  ambient_sound_switch(&room_);
  for (int k = 0; k < 300; ++k) ambient_volume_ramp();
  arena_stream.default_ambient[0] = drip_;
  ambient_sound_switch(&hall_);
  EXPECT_EQ(arena_stream.ambient_present[0], drip_);
  EXPECT_EQ(arena_stream.ambient_previous[0], hum_);
  EXPECT_EQ(arena_stream.ambient_present[1], wind_);  // unchanged channel
  EXPECT_EQ(arena_stream.fade_out_volume, 32767);
  ambient_volume_ramp();
  EXPECT_EQ(arena_stream.fade_out_volume, 32767 - 256);
  EXPECT_EQ(volume_of(hum_), 32767 - 256);
  int frames = 1;
  while (arena_stream.ambient_previous[0] && frames < 1000) {
    ambient_volume_ramp();
    ++frames;
  }
  // 127 steps of 256 bring 32767 down to 255, and the 128th ends the fade and clears the channel.
  EXPECT_EQ(frames, 32767 / 256 + 1);
  EXPECT_FALSE(SndIsPlaying(hum_));
  EXPECT_TRUE(SndIsPlaying(drip_));
}

TEST_F(AmbientSounds, ASoundStillFadingOutComesBackWithItsVolume) {
  ambient_sound_switch(&room_);
  for (int k = 0; k < 300; ++k) ambient_volume_ramp();
  arena_stream.default_ambient[0] = drip_;
  ambient_sound_switch(&hall_);
  for (int k = 0; k < 10; ++k) ambient_volume_ramp();
  // Ten ramps leave 32767 - 2560 = 30207. It is saved before the switch because the returning
  // sound must start its fade in from there, not from silence.
  const i32 fading = arena_stream.fade_out_volume;
  arena_stream.default_ambient[0] = hum_;
  ambient_sound_switch(&room_);
  EXPECT_EQ(arena_stream.ambient_present[0], hum_);
  EXPECT_EQ(arena_stream.ambient_previous[0], drip_);
  EXPECT_EQ(arena_stream.fade_in_volume, fading);
  EXPECT_TRUE(SndIsPlaying(hum_));
}

TEST_F(AmbientSounds, BothChannelsChangingTogetherFadeAsOnePair) {
  ambient_sound_switch(&room_);
  for (int k = 0; k < 300; ++k) ambient_volume_ramp();
  arena_stream.default_ambient[0] = drip_;
  // A null default leaves the second channel silent: wind_ fades out with nothing to replace it,
  // on the same volume as hum_.
  arena_stream.default_ambient[1] = nullptr;
  ambient_sound_switch(&hall_);
  EXPECT_EQ(arena_stream.fade_out_volume, 32767);
  EXPECT_EQ(arena_stream.fade_in_volume, 0);
  EXPECT_EQ(arena_stream.ambient_previous[1], wind_);
}

// The ramp also runs the alert timers, even with no ambient sound present; one already at 0 stays
// there instead of going negative.
TEST_F(AmbientSounds, TheAlertTimersCountDownByTheFrameStep) {
  hero_damp.alert_timer = 2;
  hero_damp.alert_end_timer = 0;
  main_clock.steps = 1;
  ambient_volume_ramp();
  EXPECT_EQ(hero_damp.alert_timer, 1);
  EXPECT_EQ(hero_damp.alert_end_timer, 0);
}

}  // namespace
