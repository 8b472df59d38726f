// The hero's animation driver: the frames and loops of each state, the
// transitions at animation ends, footsteps, the muzzle flash and drawing.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "level/hero/damp_anim.h"
#include "level/level_samples.h"
#include "level/effects/shape_sequence.h"
#include "level/hero/sniper.h"
#include "level/traverse/traverse.h"
#include "level/hero/weapon_fixture.h"
#include "mkdata/shape_sequence_writer.h"
#include "shell/bytes.h"
#include "shell/input/controls.h"
#include "shell/run/stereo_view.h"

namespace {

// Fixture for the animation driver. Each animation is a run of one-pixel images in colours of its
// own, so a test can tell what was shown either from the image kept by the driver or from the
// screen. A test sets a state with `enter`, calls `frame` once for each level frame and asks
// `shown` for the result.
class DampAnimTest : public WeaponTest {
 protected:
  void SetUp() override {
    WeaponTest::SetUp();
    damp_anim = DampAnimState{};
    // These put the hero's pixel at (300, 300 - 101) = (300, 199), the place the drawing tests
    // read.
    hero_damp.screen_x = 300, hero_damp.screen_y = 300, hero_damp.sprite_dy = -101;
    hero_damp.anim_dir = 1;
    for (int a = 0; a < HERO_ANIM_COUNT; ++a) give(HeroAnim(a), 4);
    level_samples = LevelSamples{};
    level_samples.foot1 = sound_->load("FOOT1");
    level_samples.foot2 = sound_->load("FOOT2");
    level_samples.foot3 = sound_->load("FOOT3");
    level_samples.foot4 = sound_->load("FOOT4");
    level_samples.land = sound_->load("LAND");
    control_record = ControlRecord{};
  }
  void TearDown() override {
    // The animations point into `seqs_`, which goes with the fixture, so the global state must
    // drop them first.
    damp_anim = DampAnimState{};
    level_samples = LevelSamples{};
    WeaponTest::TearDown();
  }
  // Animation a gets n one-pixel frames; frame f is drawn in colour
  // 10 + 8a + f (the colours of animations with more than 8 frames overlap
  // their neighbours').
  void give(HeroAnim a, int n) {
    seqs_[a] = mkdata::pixel_sequence(n, 10 + 8 * a);
    // The driver gets only a view of the bytes; `seqs_` owns them and must keep them as long as
    // the animation is in use.
    damp_anim.anims[a] = seqs_[a];
  }
  // The animation and frame of the image shown last.
  std::pair<int, int> shown() const {
    for (const auto& [a, seq] : seqs_)
      for (int f = 0; f < shape_sequence_count(seq); ++f) {
        RleShape s;
        shape_sequence_frame(seq, f, s);
        // Compares addresses, not pixels: the driver's image points into the sequence it came
        // from, so frames that share a colour are still told apart. The result is (-1, -1) when no
        // image of these sequences was shown.
        if (s.codes.data() == damp_anim.image.codes.data()) return {a, f};
      }
    return {-1, -1};
  }
  void enter(i32 state, i32 prio = 5) {
    // Only the state and its priority are set, as hero control would do. `anim_state` is left
    // alone, and from it the driver sees that a new state has begun.
    hero_damp.state = state;
    hero_damp.state_prio = prio;
  }
  void frame() {
    SceneObject o{};
    // Raised before the call, so the first frame of a test has an odd count, on which the muzzle
    // flash depends.
    ++hero_damp.frame_count;
    damp_animate(o);
  }
  std::map<int, std::vector<u8>> seqs_;
};

TEST_F(DampAnimTest, EachStateShowsItsFramesAndLoopsOrHolds) {
  struct Case {
    const char* what;
    i32 state;
    std::vector<std::pair<int, int>> frames;  // (animation, frame) shown by successive calls
    i32 prio_after;
    i32 state_after;
  };
  // Every case enters with priority 5. A 0 afterwards means that the animation reached its end and
  // gave the state up, while a 5 means that it loops, holds or passed into another state. With
  // four images each, the fifth call shows which: 0 for a loop, 3 for a hold.
  const Case cases[] = {
      {"standing holds and ends", DAMP_STILL, {{ANIM_STILL, 0}, {ANIM_STILL, 1}, {ANIM_STILL, 2}, {ANIM_STILL, 3}, {ANIM_STILL, 3}}, 0, DAMP_STILL},
      {"idle", DAMP_IDLE, {{ANIM_IDLE, 0}, {ANIM_IDLE, 1}}, 5, DAMP_IDLE},
      {"landing", DAMP_LAND, {{ANIM_LAND, 0}, {ANIM_LAND, 1}, {ANIM_LAND, 2}, {ANIM_LAND, 3}}, 0, DAMP_LAND},
      {"surfing skips its last frame", DAMP_SURF, {{ANIM_SURF, 0}, {ANIM_SURF, 1}, {ANIM_SURF, 2}, {ANIM_SURF, 0}}, 5, DAMP_SURF},
      {"standing shot", DAMP_SHOT, {{ANIM_SHOT, 0}, {ANIM_SHOT, 1}, {ANIM_SHOT, 2}, {ANIM_SHOT, 0}}, 5, DAMP_SHOT},
      {"side-step wraps", DAMP_SIDE, {{ANIM_SIDE, 0}, {ANIM_SIDE, 1}, {ANIM_SIDE, 2}, {ANIM_SIDE, 3}, {ANIM_SIDE, 0}}, 5, DAMP_SIDE},
      {"falling wraps", DAMP_FALL, {{ANIM_FALL, 0}, {ANIM_FALL, 1}, {ANIM_FALL, 2}, {ANIM_FALL, 3}, {ANIM_FALL, 0}}, 5, DAMP_FALL},
      {"the slip becomes the slide", DAMP_SLIP, {{ANIM_SLIP, 0}, {ANIM_SLIP, 1}, {ANIM_SLIP, 2}, {ANIM_SLIP, 3}, {ANIM_SLIDE, 0}, {ANIM_SLIDE, 1}}, 5, DAMP_SLIDE},
      {"sliding wraps", DAMP_SLIDE, {{ANIM_SLIDE, 0}, {ANIM_SLIDE, 1}, {ANIM_SLIDE, 2}, {ANIM_SLIDE, 3}, {ANIM_SLIDE, 0}}, 5, DAMP_SLIDE},
      {"forward slide", DAMP_SLIDE_FWD, {{ANIM_FSLIDE, 0}, {ANIM_FSLIDE, 1}}, 5, DAMP_SLIDE_FWD},
      {"backward slide holds, keeping its priority", DAMP_SLIDE_BACK, {{ANIM_BSLIDE, 0}, {ANIM_BSLIDE, 1}, {ANIM_BSLIDE, 2}, {ANIM_BSLIDE, 3}, {ANIM_BSLIDE, 3}}, 5, DAMP_SLIDE_BACK},
      {"crash landing at half rate", DAMP_CRASH, {{ANIM_CRASHL, 0}, {ANIM_CRASHL, 0}, {ANIM_CRASHL, 1}, {ANIM_CRASHL, 1}, {ANIM_CRASHL, 2}}, 5, DAMP_CRASH},
      {"knocked over runs on into the flip", DAMP_KNOCKED, {{ANIM_BANG, 0}, {ANIM_BANG, 1}, {ANIM_BANG, 2}, {ANIM_BANG, 3}, {ANIM_BFLIP, 0}, {ANIM_BFLIP, 3}}, 0, DAMP_KNOCKED},
      {"take-off floats when it wraps", DAMP_TAKEOFF, {{ANIM_TAKEOF, 0}, {ANIM_TAKEOF, 1}, {ANIM_TAKEOF, 2}, {ANIM_TAKEOF, 3}, {ANIM_TAKEOF, 0}, {ANIM_FLOATC, 1}}, 5, DAMP_FLOAT},
      {"dying holds at the last, keeping its priority", DAMP_DYING, {{ANIM_BANG, 0}, {ANIM_BANG, 1}, {ANIM_BANG, 2}, {ANIM_BANG, 3}, {ANIM_BANG, 3}}, 5, DAMP_DYING},
  };
  const Face ground{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Makes the case start at its first image even if the state is the same as before: the slip
    // ends in the slide at image 1, and the next case enters the slide and expects image 0.
    hero_damp.anim_state = 0;
    enter(c.state);
    hero_damp.floor_face = &ground;  // down on the ground
    for (size_t i = 0; i < c.frames.size(); ++i) {
      SCOPED_TRACE(i);
      // Three calls go by unseen. The flip is at image 0, so they bring it to 3, and the checked
      // call shows that it holds there, which is when the priority drops.
      if (std::string(c.what).starts_with("knocked") && i == 5) frame(), frame(), frame();
      frame();
      EXPECT_EQ(shown(), c.frames[i]);
    }
    EXPECT_EQ(hero_damp.state_prio, c.prio_after);
    EXPECT_EQ(hero_damp.state, c.state_after);
  }
  EXPECT_EQ(hero_damp.end_level_motion, 1);
}

TEST_F(DampAnimTest, TurningFollowsTheHeadingAndLookingThePitch) {
  // Eight images cover 180 degrees, so the set is gone through twice in a full turn.
  give(ANIM_TRN45, 8);
  enter(DAMP_TURN);
  hero_damp.heading = 90;  // trunc(90 / 180 x 8) = 4
  frame();
  EXPECT_EQ(shown(), std::make_pair(int(ANIM_TRN45), 4));
  hero_damp.heading = 359;  // trunc(15.96) mod 8 = 7
  frame();
  EXPECT_EQ(shown(), std::make_pair(int(ANIM_TRN45), 7));

  // Seven images span 60 degrees, so the last has index 6 and each step is 10 degrees.
  give(ANIM_LOOKU, 7);
  give(ANIM_LOOKD, 7);
  C.rest_pitch = 0;
  hero_damp.current_arena = &C;
  enter(DAMP_LOOK, 8);
  hero_damp.look_pitch = -30;  // -30 / -60 x 6 = 3
  frame();
  EXPECT_EQ(shown(), std::make_pair(int(ANIM_LOOKU), 3));
  // The rest pitch does not shift the image: 45 gives 4 of the downward set, where 45 - 30 = 15
  // would give 1.
  C.rest_pitch = 30;
  hero_damp.look_pitch = 45;  // 45 / 60 x 6 = 4.5
  frame();
  EXPECT_EQ(shown(), std::make_pair(int(ANIM_LOOKD), 4));
  // A pitch of exactly 0 belongs to the upward set, as its first image.
  hero_damp.look_pitch = 0;
  frame();
  EXPECT_EQ(shown(), std::make_pair(int(ANIM_LOOKU), 0));
  EXPECT_EQ(hero_damp.state_prio, 0);
}

TEST_F(DampAnimTest, RunningPlacesItsFootstepsInEitherDirection) {
  give(ANIM_RUN, 20);
  // 1.125 frames a frame either way over 39 steps: frame 13 (kind 2) and
  // frame 0 (kind 1) are each passed twice, and the samples go round
  // FOOT4, FOOT1, FOOT2, FOOT3 (kind 2 steps flip the toggle).
  for (f32 speed : {1.0f, -1.0f}) {
    SCOPED_TRACE(speed);
    hero_damp.anim_state = 0;
    enter(DAMP_RUN, 6);
    hero_damp.speed_fwd = speed;
    hero_damp.anim_dir = speed < 0 ? -1 : 1;  // hero control's direction of the run
    // The toggle chooses between the samples of a pair, so both directions must start from the
    // same value to give the same order.
    damp_anim.step_toggle = 0;
    std::vector<int> heard;
    for (int i = 0; i < 40; ++i) {
      // Silenced before each frame, so a sample found playing was started by this very frame and
      // each step is heard once.
      SndStopAll();
      frame();
      const SndSample* feet[4] = {level_samples.foot1, level_samples.foot2, level_samples.foot3, level_samples.foot4};
      for (int k = 0; k < 4; ++k)
        if (SoundOn::playing(feet[k])) heard.push_back(k + 1);
    }
    // 39 steps of 1.125 make 43.875 images. Forward from 0 the steps fall at 13, 20, 33 and 40,
    // kinds 2, 1, 2, 1, so the last is of kind 1; backward the kinds come in the same order.
    EXPECT_EQ(heard, (std::vector<int>{4, 1, 2, 3}));
    EXPECT_EQ(force_feedback.effect.step_kind, 1);
  }
}

TEST_F(DampAnimTest, AJumpFollowsItsVerticalSpeedThenFallsAndLands) {
  give(ANIM_JUMP, 16);
  enter(DAMP_JUMP, 7);
  hero_damp.vz = 30;
  // More calls than the images need: 0 to 10 take eleven, and the other three show that it waits.
  for (int i = 0; i < 14; ++i) frame();
  EXPECT_EQ(hero_damp.anim_frame, 10) << "frames 0..10 go by one a frame, then it waits for the speed";
  hero_damp.vz = 0.1f;  // below 0.2: frames 10 (threshold -3.0) waits
  frame();
  EXPECT_EQ(hero_damp.anim_frame, 10);
  // Fast enough downward to pass the remaining thresholds, so five calls take it from 10 to 15.
  // The air value gains one in each of them.
  hero_damp.vz = -25;
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(hero_damp.anim_frame, 15);
  EXPECT_FLOAT_EQ(hero_damp.air_value, 5.0f) << "growing while the jump falls";
  // The image after the last is the first of the fall, shown in the same call that changes the
  // state.
  frame();
  EXPECT_EQ(hero_damp.state, DAMP_FALL);
  EXPECT_EQ(hero_damp.state_prio, PRIO_AIR);
  EXPECT_EQ(shown(), std::make_pair(int(ANIM_FALL), 0));
  // Down on the ground with the jump key held: the latch stays.
  frame();
  // Landing needs the fall to be over and the ground flag set. The change, the sound and the first
  // landing image all come in one call.
  hero_damp.vz = 0;
  hero_damp.ground_flags = GROUND_ON;
  hero_damp.jump_latch = 1;
  control_record.jump = 1;
  frame();
  EXPECT_EQ(hero_damp.state, DAMP_LAND);
  EXPECT_EQ(hero_damp.state_prio, PRIO_LAND);
  EXPECT_EQ(shown(), std::make_pair(int(ANIM_LAND), 0));
  EXPECT_EQ(hero_damp.jump_latch, 1);
  EXPECT_EQ(SoundOn::playing(level_samples.land), 1);
  // The first landing image was shown by the call that changed the state, so this one must go on
  // to 1 and not start again.
  frame();
  EXPECT_EQ(shown(), std::make_pair(int(ANIM_LAND), 1)) << "the landing runs on from frame 0";
}

TEST_F(DampAnimTest, TheHangClimbsTheLedgeByItsTables) {
  give(ANIM_HANG, 16);
  enter(DAMP_HANG, 8);
  hero_damp.pos = {0, 0, 0};
  hero_damp.hang = 1;
  hero_damp.heading = 0;
  frame();
  frame();
  EXPECT_EQ(hero_damp.anim_frame, 0) << "hanging: nothing moves";
  // Letting go of the hang starts the climb. Its count runs to 31, two ticks for each of the 16
  // images, so the 40 calls reach the end and stay there.
  hero_damp.hang = 0;
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_EQ(hero_damp.anim_frame, 31);
  EXPECT_EQ(hero_damp.state_prio, 0);
  // k runs 1..14, each for two ticks of half its step: z rises by
  // (Z[14] - Z[0]) x 0.7083333 in all; x moves back by (H[14] - H[0]) x the
  // same.
  EXPECT_NEAR(hero_damp.pos.z, (6.406f - 0.374f) * 0.7083333f, 1e-4f);
  EXPECT_NEAR(hero_damp.pos.x, -(-1.293f - 0.685f) * 0.7083333f, 1e-4f);
}

TEST_F(DampAnimTest, TheMuzzleFlashShowsOnOddFramesWhileTheGunFires) {
  enter(DAMP_FALL, 7);
  hero_damp.gun_on = 1;
  std::memset(ScreenBuffer, 0, SCREEN_PIXELS);
  frame();  // frame count 1: odd
  ASSERT_TRUE(damp_anim.has_overlay);
  // The flash is shifted a little at random, so only its range is fixed: 40 to 44 across and 6 to
  // 10 down. The exact shift and image are read back for the pixel check.
  EXPECT_GE(damp_anim.overlay_dx, 40);
  EXPECT_LE(damp_anim.overlay_dx, 44);
  EXPECT_GE(damp_anim.overlay_dy, 6);
  EXPECT_LE(damp_anim.overlay_dy, 10);
  EXPECT_EQ(pixel(300, 199), 10 + 8 * ANIM_FALL) << "the hero at (screen_x, screen_y + sprite_dy)";
  EXPECT_EQ(pixel(300 + damp_anim.overlay_dx, 199 + damp_anim.overlay_dy), 10 + 8 * ANIM_MUZZF + damp_anim.muzzle_frame);
  frame();  // even
  EXPECT_FALSE(damp_anim.has_overlay);
  // The next count is 3, odd again, so the missing flash is due to the gun and not to the frame.
  hero_damp.gun_on = 0;
  frame();
  EXPECT_FALSE(damp_anim.has_overlay);
}

TEST_F(DampAnimTest, TheHiddenHeroIsNotDrawnButInTheScopesFirstSteps) {
  // Hidden (on the strike craft), the hero is not drawn; while the scope
  // starts (its state below 2) he is.
  enter(DAMP_SIDE);
  damp_anim.hero_hidden = 1;
  frame();
  EXPECT_EQ(pixel(300, 199), 0);
  // The hero is still marked hidden; only the scope's state of 1 brings him back.
  SniperView = 1;
  frame();
  EXPECT_NE(pixel(300, 199), 0);
  SniperView = 0;
  damp_anim.hero_hidden = 0;
}

TEST_F(DampAnimTest, TheSecondEyeAndUnknownStatesDrawTheLastImage) {
  enter(DAMP_SIDE);
  frame();
  frame();
  // The second eye draws the same moment again, so it must repeat image 1; advancing here would
  // run the animation at double speed.
  stereo.eye = 1;
  frame();
  EXPECT_EQ(shown(), std::make_pair(int(ANIM_SIDE), 1)) << "not advanced";
  stereo.eye = 0;
  enter(777, 5);
  // Cleared so that the pixel checked below can only come from this frame's drawing.
  std::memset(ScreenBuffer, 0, SCREEN_PIXELS);
  frame();
  EXPECT_EQ(hero_damp.state_prio, 0);
  EXPECT_NE(log().find("Unknown Damp Animation"), std::string::npos);
  EXPECT_EQ(pixel(300, 199), 10 + 8 * ANIM_SIDE + 1);
  // A state entered and left within one frame starts at 0 the next time.
  enter(DAMP_SIDE);
  frame();
  EXPECT_EQ(shown(), std::make_pair(int(ANIM_SIDE), 0));
  // A missing animation draws nothing new and does not fail.
  damp_anim.anims[ANIM_SHOT] = {};
  enter(DAMP_SHOT);
  // Called twice, for entering the state and for going on in it, since both have to cope with the
  // empty animation.
  frame();
  frame();
  EXPECT_EQ(shown(), std::make_pair(int(ANIM_SIDE), 0));
}

TEST_F(DampAnimTest, UsingAnItemThrowsItAsFrameEightPasses) {
  give(ANIM_SPWEP, 12);
  enter(DAMP_SPECIAL, 8);
  hero_play.inv_timer = 0;
  frame();
  EXPECT_EQ(hero_play.inv_timer, 60);
  // The first call showed image 0, so seven more stop at 7, one short of the throw. The check on
  // either side of the next call pins the throw to that single step.
  for (int i = 0; i < 7; ++i) frame();
  EXPECT_EQ(force_feedback.effect.item_collected, 0);
  frame();  // 7 -> 8
  EXPECT_EQ(force_feedback.effect.item_collected, 1);
  // Images 9, 10 and 11 take three of these calls. The others show that the last is held and the
  // priority given up.
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(hero_damp.state_prio, 0);
  EXPECT_EQ(hero_damp.anim_frame, 11);
}

}  // namespace
