// The air-strike cut-scene: the camera rides the craft frame by frame, the
// level gets its camera, its sounds and its scope back; pausing and Esc;
// the two kinds; and the craft or its animation missing or broken.
#include <gtest/gtest.h>

#include <cmath>

#include "level/events/airstrike_fixture.h"
#include "level/events/event_view.h"
#include "shell/shell_state.h"

namespace {

constexpr f32 PI = 3.14159265f;
f32 sin_deg(f32 a) { return std::sin(a * PI / 180.0f); }
f32 cos_deg(f32 a) { return std::cos(a * PI / 180.0f); }

// The view-space point of a world point through the shot's camera matrix.
std::array<f32, 3> view_of(const CameraBlock& c, const f32 p[3]) {
  // The matrix is read as three rows of four with the translation in the last column. Row 2 gives
  // the distance ahead, which is why a centred target comes out as (0, 0, distance).
  std::array<f32, 3> v{};
  for (int i = 0; i < 3; ++i)
    v[size_t(i)] = c.camera_matrix[4 * i] * p[0] + c.camera_matrix[4 * i + 1] * p[1] +
                   c.camera_matrix[4 * i + 2] * p[2] + c.camera_matrix[4 * i + 3];
  return v;
}

bool live_alien(Arena& arena) {
  // A dead alien can stay linked until it is reaped, so the alive flag decides here, not an empty
  // chain.
  for (Alien* a = arena.alien_chain; a; a = a->next)
    if (a->alive) return true;
  return false;
}

TEST_F(AirstrikeTest, TheCameraRidesTheCraftFrameByFrameAndTheLevelGetsItsViewBack) {
  // Distinct values in four separate fields, so a run that put back only part of the camera block
  // fails the comparison at the end.
  camera_block.position[0] = 1.0f;
  camera_block.zoom = 2.4f;
  camera_block.viewport_origin_x = 20;
  camera_block.camera_matrix[3] = -7.0f;
  const CameraBlock before = camera_block;
  const u32 ticks = shell.total_ticks, frames = shell.frame_count;

  airstrike_run(AIRSTRIKE_WEAPON);

  // Fatal on a mismatch, because the loop below indexes four shots.
  ASSERT_EQ(strike_shots.size(), 4u) << "one frame for each animation frame";
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const StrikeShot& s = strike_shots[size_t(k - 1)];
    const CameraBlock& c = s.camera;
    // The eye is frame k's reference point through the matrix the craft was
    // posed with on the frame before, when it had turned 1.5 degrees less.
    const f32 h = 1.5f * f32(k - 1);
    // At k = 3 the craft had turned 3 degrees and the eye is 30 behind it, so the eye sits at
    // about (4970.04, 4998.43).
    const f32 back = 10.0f * f32(k);
    EXPECT_NEAR(c.position[0], 5000.0f - back * cos_deg(h), 2e-3f);
    EXPECT_NEAR(c.position[1], 5000.0f - back * sin_deg(h), 2e-3f);
    EXPECT_NEAR(c.position[2], 10000.0f, 1e-3f);
    EXPECT_NEAR(c.forward[0], cos_deg(h), 1e-4f);
    EXPECT_NEAR(c.forward[1], sin_deg(h), 1e-4f);
    EXPECT_NEAR(c.forward[2], 0.0f, 1e-4f);
    EXPECT_NEAR(c.up[2], 1.0f, 1e-4f) << "world z stays up";
    // The target sits in the middle of the view, as far ahead as it is.
    const f32 target[3] = {5000.0f + 100.0f * cos_deg(h), 5000.0f + 100.0f * sin_deg(h), 10000.0f};
    // Eye and target lie on one line through (5000, 5000), the eye `back` behind it and the target
    // 100 ahead, so the expected depth is their sum: 120 at k = 2.
    const std::array<f32, 3> v = view_of(c, target);
    EXPECT_NEAR(v[0], 0.0f, 0.05f);
    EXPECT_NEAR(v[1], 0.0f, 0.05f);
    EXPECT_NEAR(v[2], 100.0f + back, 0.05f);
    EXPECT_FLOAT_EQ(c.zoom, 0.35265395f);
    EXPECT_FLOAT_EQ(c.second_zoom, 1.2f);
    EXPECT_EQ(c.viewport_width, 600);
    EXPECT_EQ(c.viewport_height, 360);
    EXPECT_EQ(c.viewport_centre_x, 300);
    EXPECT_EQ(c.viewport_centre_y, 180);
    EXPECT_EQ(c.viewport_origin_x, 0);
    // The sky swings with the craft's turn of 45 degrees a second.
    const f32 heading = 1.5f * f32(k);
    // The backdrop uses k steps of turn where the eye uses k - 1. The pitch is a sine within a
    // sine: at k = 2 the heading is 3, the inner angle 5.25 degrees, the sway about 0.46 degrees
    // and its sine about 0.008.
    EXPECT_NEAR(c.backdrop_heading, heading, 1e-4f);
    EXPECT_NEAR(c.view_pitch_sine, sin_deg(5.0f * sin_deg(1.75f * heading)), 1e-5f);
    EXPECT_EQ(s.black, k == 1 ? 1 : 0) << "black until the second frame fades in";
    EXPECT_EQ(s.part_hidden, 0u) << "the whole craft shows";
  }
  EXPECT_EQ(std::memcmp(&camera_block, &before, sizeof before), 0) << "the level's camera, as it was";
  EXPECT_FALSE(live_alien(arena(0))) << "the craft is gone";
  EXPECT_EQ(shell.total_ticks - ticks, 4u);
  EXPECT_EQ(shell.frame_count - frames, 4u);
  EXPECT_EQ(hero_damp.fade_in_pending, 1) << "black again for the level to fade in";
  EXPECT_EQ(hero_damp.sniper_state, SNIPER_FADING_IN);
  // Comparing the whole list pins the order as well as the counts: sounds are paused before the
  // first frame, the clock steps after its frame is presented, and the sounds resume only once the
  // scope is back.
  const std::vector<std::string> expected = {
      "display_clear", "SndPauseEffects", "present", "clock", "present", "clock", "present", "clock",
      "present",       "clock",           "present_fullscreen scope", "SndResumeAll"};
  EXPECT_EQ(strike_calls, expected);
}

TEST_F(AirstrikeTest, PauseFreezesTheFlightAndEscLeavesItCleanly) {
  struct Case {
    const char* name;
    const char* keys;  // by pass of the loop
    size_t shots;
    i32 overlays, overlay_ends;
  };
  // A space is a pass with no key. In " P P" the pause holds for two overlay draws and ends once,
  // yet four shots are still taken, so paused passes use up no animation frames.
  const Case cases[] = {
      {"pause on the second pass, unpause on the fourth", " P P", 4, 2, 1},
      {"Esc unpauses, and does not leave", " P E", 4, 2, 1},
      {"Esc while flying leaves at once", " E", 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole table, so the records and the pass counter, which picks the
    // key, are rewound by hand.
    strike_calls.clear();
    strike_shots.clear();
    strike_pass = 0;
    strike_keys = c.keys;
    const CameraBlock before = camera_block;
    airstrike_run(AIRSTRIKE_EVENT);
    EXPECT_EQ(strike_shots.size(), c.shots);
    EXPECT_EQ(count("pause_overlay"), c.overlays);
    EXPECT_EQ(count("pause_overlay_end"), c.overlay_ends);
    EXPECT_EQ(shell.paused, 0);
    // The flight goes on from where it stopped: the eye keeps its steps.
    for (size_t k = 0; k < strike_shots.size(); ++k)
      EXPECT_NEAR(strike_shots[k].camera.position[2], 10000.0f, 1e-3f);
    if (strike_shots.size() == 4) {
      // The fourth shot has the same eye as in an unpaused flight: 40 behind at 4.5 degrees. Had
      // the flight moved on during the pause, the distance would be larger. The early exit has no
      // fourth shot to look at.
      EXPECT_NEAR(5000.0f - strike_shots[3].camera.position[0], 40.0f * cos_deg(4.5f), 2e-3f);
    }
    EXPECT_EQ(std::memcmp(&camera_block, &before, sizeof before), 0);
    EXPECT_FALSE(live_alien(arena(0)));
    EXPECT_EQ(strike_calls.back(), "SndResumeAll");
    // The run leaves this flag set, so it is cleared before the next case.
    hero_damp.fade_in_pending = 0;
  }
}

TEST_F(AirstrikeTest, TheScriptedStrikeLeavesTheScopeAloneAndOnlyTheUsedUpWeaponStrikeHidesTheCockpit) {
  // Set for both runs below: the scripted kind has to ignore it and the weapon kind has to act on
  // it.
  hero_play.strike_used = 1;
  airstrike_run(AIRSTRIKE_EVENT);
  ASSERT_EQ(strike_shots.size(), 4u) << "the overlay's animation";
  EXPECT_EQ(strike_shots[0].part_hidden, 0u);
  EXPECT_EQ(count("present_fullscreen scope"), 0);
  EXPECT_EQ(hero_damp.sniper_state, SNIPER_STEADY);

  strike_shots.clear();
  hero_damp.fade_in_pending = 0;
  airstrike_run(AIRSTRIKE_WEAPON);
  ASSERT_EQ(strike_shots.size(), 4u);
  // One bit for each part by its index, so 0b110 hides parts 1 and 2 and leaves part 0 showing.
  EXPECT_EQ(strike_shots[0].part_hidden, 0b110u) << "CANOPY and AWING, not the HULL";

  // With the stereo view each frame is drawn for both eyes; the camera is
  // left on the right eye, a quarter unit along the view's right axis.
  const std::vector<StrikeShot> one_eye = strike_shots;
  // The copy above has to come first, since this clears the shots it was taken from. The used-up
  // flag goes back to 0 too, which changes the hidden parts but not the camera path being
  // compared.
  strike_shots.clear();
  hero_play.strike_used = 0;
  stereo.view = 1;
  airstrike_run(AIRSTRIKE_WEAPON);
  // The stereo setting is global, so it is switched off before an ASSERT can leave the test early.
  stereo.view = 0;
  ASSERT_EQ(strike_shots.size(), 4u) << "two eyes, one frame";
  // The second frame of both runs is compared. The first three entries of the listener matrix
  // serve as the right axis.
  const CameraBlock& mono = one_eye[1].camera;
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(strike_shots[1].camera.position[k], mono.position[k] + 0.25f * mono.listener_matrix[k], 1e-3f);
  EXPECT_EQ(stereo.eye, 0);
}

TEST_F(AirstrikeTest, AMissingOrBrokenCraftShowsNothingAndStillGivesTheLevelBack) {
  struct Case {
    const char* name;
    i32 kind;
    void (*spoil)();
  };
  // Static, so that the captureless lambdas can reach it and the bytes outlive the call that
  // builds them.
  static mkdata::Bytes broken;
  const Case cases[] = {
      {"no craft type", AIRSTRIKE_WEAPON, [] { std::strcpy(enemy_table.entries[6].name, "NOPE"); }},
      {"no animation in the bank", AIRSTRIKE_WEAPON, [] { traverse.sprites.x_strikb = nullptr; }},
      {"an animation that never plays forward", AIRSTRIKE_WEAPON,
       [] {
         // With a rate of 0 the animation has four frames but no step forward, so waiting for its
         // end would not finish.
         broken = mkdata::bank_payload({{"X_STRIKB", [] {
                                           mkdata::AnimSource a;
                                           a.rate = 0;
                                           a.frames = 4;
                                           return mkdata::anim_data(a);
                                         }()}});
         bank_use(broken, "TRAVSPRT.BNI");
         traverse.sprites.x_strikb = bank_find("X_STRIKB");
       }},
      {"an animation cut short", AIRSTRIKE_WEAPON,
       [] {
         // The header promises 400 frames but only 40 bytes are kept, so the data ends long before
         // the frame count does.
         mkdata::AnimSource a;
         a.rate = 1;
         a.frames = 400;
         mkdata::Bytes anim = mkdata::anim_data(a);
         anim.resize(40);
         broken = mkdata::bank_payload({{"X_STRIKB", anim}});
         bank_use(broken, "TRAVSPRT.BNI");
         traverse.sprites.x_strikb = bank_find("X_STRIKB");
       }},
      {"no overlay entry", AIRSTRIKE_EVENT, [] { overlay = OverlayState{}; }},
  };
  // The first case spoils entry 6 by its index. If the table were reordered it would rename some
  // other type and prove nothing.
  ASSERT_STREQ(enemy_table.entries[6].name, "X_STRIKB");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilds the fixture, since a case damages tables that the next one needs whole. The calls
    // stay paired with the SetUp and TearDown that gtest makes around the test body.
    TearDown();
    SetUp();
    c.spoil();
    const CameraBlock before = camera_block;
    airstrike_run(c.kind);
    EXPECT_TRUE(strike_shots.empty());
    EXPECT_EQ(std::memcmp(&camera_block, &before, sizeof before), 0);
    EXPECT_FALSE(live_alien(arena(0)));
    EXPECT_EQ(hero_damp.fade_in_pending, 1) << "left black for the level to fade in";
    EXPECT_EQ(strike_calls.back(), "SndResumeAll");
    // Even with nothing shown, the weapon's kind puts the scope back and the scripted kind does
    // not.
    EXPECT_EQ(count("present_fullscreen scope"), c.kind == AIRSTRIKE_WEAPON ? 1 : 0);
  }
}

TEST_F(AirstrikeTest, EventFiftyOneRunsTheScriptedStrikeThenShowsTheHeroAtTheAlien) {
  event_view_services_reset();
  // The caller's x of 30 is what the hero's position is checked against below.
  Alien& caller = spawn("CRATE", {30, 40, 0});
  LevelEventCommand(&caller, 51);
  EXPECT_EQ(strike_shots.size(), 4u);
  EXPECT_EQ(hero_damp.EventViewMode, 71);
  EXPECT_EQ(hero_damp.fade_in_pending, 0) << "faded back in by the view";
  EXPECT_FLOAT_EQ(hero_damp.pos.x, 30.0f);
}

}  // namespace
