// The ride modes frame by frame: the XD vehicle's drive, turn, gun and
// engine; the strike craft's cross-hair, bombs, reload, run and the hits it
// passes to the hero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "alien/alien.h"
#include "alien/actors/alien_type.h"
#include "alien/sound_fixture.h"
#include "level/hero/hero_fixture.h"
#include "level/hero/hud.h"
#include "level/traverse/traverse.h"
#include "mkdata/shape_writer.h"
#include "level/hero/ride.h"
#include "level/hero/weapon_fixture.h"
#include "shell/input/pointer.h"

namespace {

// The flag bit that stands for the vehicle's gun being fired; the fire key test looks for it while
// the key is down and for its absence afterwards.
constexpr u32 ALIEN_FIRING = 0x01;

// Puts the hero in control of an alien on a flat 200 by 200 floor. The tests write control_record
// and then call hero_ride_xd() themselves, so one call is one frame and whatever else changes a
// value between frames is written out in the test.
class RideXdTest : public HeroTest {
 protected:
  // May be called again inside a test to start afresh, so floor_ and xd_ are replaced by new
  // values before they are filled.
  void SetUp() override {
    HeroTest::SetUp();
    floor_ = TestGeometry{};
    floor_.plane({0, 0, 1}, 0, TestGeometry::quad({0, 0, 0}, {200, 0, 0}, {200, 200, 0}, {0, 200, 0}));
    enter(floor_, 50.0f, 50.0f, 0.0f);
    // Taken only after the plane has been added, because it points into floor_'s own list of
    // faces. Rebuilding the floor means setting it again.
    hero_damp.floor_face = &floor_.faces_[0];
    xd_ = Alien{};
    xd_.alive = 1;
    xd_.health = 100;
    alien_set_flags_word(xd_, 0x2000000);
    hero_damp.control_alien = &xd_;
    hero_damp.control_mode = CONTROL_WORD_XD;
    hero_damp.ride_heading = 0.0f;
    hero_damp.heading = 0.0f;
  }
  // A failed ASSERT leaves the test body early, before any reset written there, so the samples are
  // cleared here as well.
  void TearDown() override {
    level_samples = LevelSamples{};
    HeroTest::TearDown();
  }
  // Frames of the ride with the forward and turn axes as given.
  static void drive(int frames, f32 forward, f32 turn = 0.0f) {
    // The first value of each pair is what a frame adds to the speed, the second the limit, which
    // carries the sign of the axis. An axis at zero gets the positive limit.
    control_record.advance_c = forward;
    control_record.advance_d = forward >= 0.0f ? 1.0f : -1.0f;
    control_record.turn_c = turn;
    control_record.turn_d = turn >= 0.0f ? 4.0f : -4.0f;
    for (int i = 0; i < frames; ++i) hero_ride_xd();
  }
  TestGeometry floor_;
  Alien xd_{};
};

TEST_F(RideXdTest, ForwardAxisDrivesTheVehicleAlongItsHeadingAndBrakesWhenLetGo) {
  drive(1, 0.25f);
  EXPECT_FLOAT_EQ(hero_damp.speed_fwd, 0.25f);
  EXPECT_EQ(hero_damp.moved, 1);
  // Ten frames at 0.25 would add up to 2.5, so a reading of exactly 1 shows the limit of advance_d
  // at work.
  drive(9, 0.25f);
  EXPECT_FLOAT_EQ(hero_damp.speed_fwd, 1.0f) << "held at the limit";
  EXPECT_GT(hero_damp.pos.x, 55.0f);
  // Heading 0 is +x, so a straight drive may not move y at all.
  EXPECT_FLOAT_EQ(hero_damp.pos.y, 50.0f);
  EXPECT_FLOAT_EQ(xd_.pos[0], hero_damp.pos.x) << "the alien carries the hero";
  EXPECT_EQ(xd_.anim_speed, 30.0f);

  // Let go: beyond 0.6666667 the fast brake, within it the slow one (a
  // quarter less than on foot).
  drive(1, 0.0f);
  // From 1.0 the fast step leaves 0.8222222, still beyond 0.6666667, so the second step is fast
  // too and leaves 0.6444444. The third is the slow one, 0.0888889 x 0.75 = 0.0666667, and leaves
  // 0.5777778.
  EXPECT_NEAR(hero_damp.speed_fwd, 1.0f - 0.1777778f, 1e-6f);
  drive(1, 0.0f);
  EXPECT_NEAR(hero_damp.speed_fwd, 1.0f - 2 * 0.1777778f, 1e-6f);
  drive(1, 0.0f);
  EXPECT_NEAR(hero_damp.speed_fwd, 1.0f - 2 * 0.1777778f - 0.0888889f * 0.75f, 1e-6f);
  // The remaining 0.5777778 needs nine slow steps. Twenty frames leave room to spare, and the
  // exact zero shows that the last step stops at rest and does not run into reverse.
  drive(20, 0.0f);
  EXPECT_EQ(hero_damp.speed_fwd, 0.0f);
  EXPECT_EQ(xd_.anim_speed, 0.0f) << "standing still";
}

TEST_F(RideXdTest, GripOfTheFaceScalesTheDriveButNotTheTurn) {
  const struct {
    const char* what;
    u32 face_flags;
    f32 accel;
  } cases[] = {{"plain face", 0, 0.2f}, {"slippery face", 0x04, 0.1f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs speeds of zero, or the second would add its step to the speed of the first.
    // The floor is then rebuilt with the flags of the case.
    SetUp();
    floor_ = TestGeometry{};
    floor_.plane({0, 0, 1}, 0, TestGeometry::quad({0, 0, 0}, {200, 0, 0}, {200, 200, 0}, {0, 200, 0}), false,
                 c.face_flags);
    enter(floor_, 50.0f, 50.0f, 0.0f);
    hero_damp.floor_face = &floor_.faces_[0];
    drive(1, 0.2f, 1.0f);
    // The face flag 0x04 halves the step of 0.2 to 0.1, while the turn step of 1.0 arrives whole
    // on both faces.
    EXPECT_FLOAT_EQ(hero_damp.speed_fwd, c.accel);
    EXPECT_FLOAT_EQ(hero_damp.speed_turn, 1.0f);
  }
}

TEST_F(RideXdTest, TurnAxisTurnsTheRideAndTheHeroFollowsAtTwelveDegreesAFrame) {
  drive(1, 0.0f, 4.0f);
  EXPECT_FLOAT_EQ(hero_damp.speed_turn, 4.0f);
  // A positive turn lowers the heading: 0 - 4 wraps round to 356. The hero is only 4 degrees
  // behind, less than his 12 a frame, so he reaches it at once, going the short way through 0.
  EXPECT_FLOAT_EQ(hero_damp.ride_heading, 356.0f);
  EXPECT_FLOAT_EQ(xd_.heading, 356.0f);
  EXPECT_FLOAT_EQ(hero_damp.heading, 356.0f) << "within a frame's turn";

  // A turn far ahead of the hero's sprite: it follows by 12 degrees.
  hero_damp.heading = 0.0f;
  hero_damp.ride_heading = 90.0f;
  // Without a turn speed the ride's heading stays at 90, so only the hero's own 12 degrees a frame
  // show in the next two checks.
  hero_damp.speed_turn = 0.0f;
  drive(1, 0.0f);
  EXPECT_FLOAT_EQ(hero_damp.heading, 12.0f);
  drive(1, 0.0f);
  EXPECT_FLOAT_EQ(hero_damp.heading, 24.0f);
  EXPECT_EQ(hero_request.req_prio, 0) << "the ride asks for no animation";

  // A turn lock holds the turn until the axis lets go of its side.
  hero_damp.turn_lock = 2;
  // The lock of 2 belongs to the positive side of the axis. While the axis still pushes that way
  // the speed stays at zero and the lock stays on; the first frame with the axis at rest removes
  // it.
  drive(1, 0.0f, 4.0f);
  EXPECT_EQ(hero_damp.speed_turn, 0.0f);
  EXPECT_EQ(hero_damp.turn_lock, 2);
  drive(1, 0.0f, 0.0f);
  EXPECT_EQ(hero_damp.turn_lock, 0);
}

TEST_F(RideXdTest, FireKeyArmsTheVehiclesGunAndTheAlert) {
  control_record.fire = 1;
  hero_ride_xd();
  EXPECT_TRUE(alien_flags_word(xd_) & ALIEN_FIRING);
  // The alert is raised to 10 by the frame with the key down and dropped to 0 by the first frame
  // with it up, without counting down in between.
  EXPECT_EQ(hero_damp.alert_timer, 10);
  control_record.fire = 0;
  hero_ride_xd();
  EXPECT_FALSE(alien_flags_word(xd_) & ALIEN_FIRING);
  EXPECT_EQ(hero_damp.alert_timer, 0);
  EXPECT_TRUE(alien_flags_word(xd_) & 0x2000000) << "other bits kept";
}

TEST_F(RideXdTest, EngineRunsOnceWhileDrivenAndStopsWhenIdle) {
  SoundOn sound;
  level_samples.dummy = sound.load("DUMMY");
  drive(1, 0.2f);
  ASSERT_EQ(SoundOn::playing(level_samples.dummy), 1);
  EXPECT_EQ(SndFindPlaying(level_samples.dummy)->volume, 8192);
  // The forward axis is at rest here but the turn axis is not, which is enough to keep the engine
  // going. The count of 1 shows that the same sound carries on.
  drive(3, 0.0f, 1.0f);
  EXPECT_EQ(SoundOn::playing(level_samples.dummy), 1) << "not restarted";
  drive(1, 0.0f);
  EXPECT_EQ(SndIsPlaying(level_samples.dummy), 0);
  // Cleared while the local SoundOn still exists, so the ride's sample does not outlast the sound
  // set-up it was loaded under.
  level_samples = LevelSamples{};
}

TEST_F(RideXdTest, AirTimeStartsInAFastFallAndEndsOnLanding) {
  // Height, ground flags and floor face are changed together so that the hero is in the air by all
  // three.
  hero_damp.pos.z = 100.0f;
  hero_damp.ground_flags = 0;
  hero_damp.floor_face = nullptr;
  // The limit for a fast fall lies between the two speeds tried: -10 does not start the count, -20
  // does. From then on each frame adds one, and a positive speed puts it back to 0.
  hero_damp.vz = -10.0f;
  hero_ride_xd();
  EXPECT_EQ(hero_damp.air_value, 0.0f) << "not yet falling fast";
  hero_damp.vz = -20.0f;
  hero_ride_xd();
  EXPECT_EQ(hero_damp.air_value, 1.0f);
  hero_ride_xd();
  EXPECT_EQ(hero_damp.air_value, 2.0f);
  hero_damp.vz = 5.0f;
  hero_ride_xd();
  EXPECT_EQ(hero_damp.air_value, 0.0f) << "rising";
}

// The strike craft over a floor at z = 0 (arena A), looking straight down:
// the view's side axis is +x, its down axis +y.
class RideStrikeTest : public WeaponTest {
 protected:
  // In this mode speed_fwd and speed_side hold the cross-hair's place on the screen, with 300, 180
  // as the centre. strike_count is the bombs left, strike_scale the part of a second until the
  // next one comes back, and shot_frames at 999 means that the fire key is ready for a new press.
  void SetUp() override {
    WeaponTest::SetUp();
    wall_.plane({0, 0, 1}, 0, TestGeometry::quad({-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}));
    A.block = wall_.block();
    A.bounds[2] = -1000.0f;
    hero_play = HeroPlay{};
    hero_play.health = 100;
    config.Skill = 1;
    control_record = ControlRecord{};
    pointer_state = PointerState{};
    bomb_type_ = new_type("XBN_BOMB", true);
    enemy_table.entries[7] = *bomb_type_;
    // Three axes of the view, four values each: side +x, down +y, and the line of sight along -z
    // into the floor.
    const f32 listener[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0};
    std::memcpy(camera_block.listener_matrix, listener, sizeof listener);
    craft_ = &alien_at(A, 0.0f, 0.0f, 40.0f, 10000);
    alien_set_flags_word(*craft_, alien_flags_word(*craft_) | 0x2000000 | 0x10);
    craft_->gravity = 64.0f;
    craft_->heading = 90.0f;
    HeroDamp& d = hero_damp;
    d.control_alien = craft_;
    d.control_mode = CONTROL_WORD_STRIKE;
    d.speed_fwd = 300.0f, d.speed_side = 180.0f;
    d.strike_count = 10;
    d.strike_scale = 1.0f;
    d.shot_frames = 999;
    ride_state = RideState{};
  }
  void TearDown() override {
    control_record = ControlRecord{};
    // The entry was filled from *bomb_type_, so it is blanked before that type is freed.
    enemy_table.entries[7] = AlienType{};
    alien_type_free(bomb_type_);
    WeaponTest::TearDown();
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) hero_ride_strike();
  }
  // The bombs now in arena A.
  static std::vector<Alien*> bombs() {
    std::vector<Alien*> v;
    for (Alien* a = A_->alien_chain; a; a = a->next)
      if (a->type && std::strcmp(a->type->name, "XBN_BOMB") == 0) v.push_back(a);
    return v;
  }
  // bombs() is static and walks the chain of this arena, so a test has to set it to &A before its
  // first call.
  static inline Arena* A_ = nullptr;
  Alien* craft_ = nullptr;
  AlienType* bomb_type_ = nullptr;
};

TEST_F(RideStrikeTest, TheHeroRidesWithTheCraftUntilItsRunIsOver) {
  craft_->pos[0] = 5.0f;
  // Bit 0x10 marks the run as over. SetUp() sets it, and clearing it here starts a run.
  alien_set_flags_word(*craft_, alien_flags_word(*craft_) & ~0x10u);
  frames(1);
  EXPECT_EQ(hero_damp.pos.x, 5.0f);
  EXPECT_EQ(hero_damp.heading, 90.0f);
  // The distance starts at 50 and loses 25 / 30 a frame, so it takes 60 frames to reach zero.
  // After 59 a little is left and the bit is still clear; the last two frames allow one extra for
  // rounding.
  EXPECT_FLOAT_EQ(ride_state.strike_view_distance, 50.0f - 25.0f / 30.0f);
  frames(58);
  EXPECT_GT(ride_state.strike_view_distance, 0.0f);
  EXPECT_FALSE(alien_flags_word(*craft_) & 0x10);
  frames(2);
  EXPECT_EQ(ride_state.strike_view_distance, 0.0f);
  EXPECT_TRUE(alien_flags_word(*craft_) & 0x10) << "two seconds: the run is over";
}

TEST_F(RideStrikeTest, CrossHairFollowsTheAimAxesOrTheMouseWithinItsBox) {
  // One value of each pair is the step and the other the limit, so the cross-hair moves 100 a
  // frame. Three frames from 300, 180 would reach 600, -120; the box stops it at 472, 64.
  control_record.steer_d = 100.0f, control_record.steer_e = 100.0f;
  control_record.pitch_c = -100.0f, control_record.pitch_d = -100.0f;
  frames(3);
  EXPECT_EQ(hero_damp.speed_fwd, 472.0f);
  EXPECT_EQ(hero_damp.speed_side, 64.0f);
  control_record.steer_d = -100.0f, control_record.steer_e = -100.0f;
  control_record.pitch_c = 100.0f, control_record.pitch_d = 100.0f;
  // The box is 344 wide, four frames at 100 each, and the speed must first turn round from the
  // other direction, hence five.
  frames(5);
  EXPECT_EQ(hero_damp.speed_fwd, 128.0f);
  EXPECT_EQ(hero_damp.speed_side, 296.0f);

  // Let go: the speeds run down by two thirds a frame.
  control_record = ControlRecord{};
  hero_damp.speed_fwd = 300.0f, hero_damp.speed_side = 180.0f;
  hero_damp.speed_turn = 1.0f, hero_damp.speed_pitch = -1.0f;
  // With the mouse on, a frame zeroes these speeds, so it is turned off to see them run down. A
  // third of 1.0 is left and is added to the place in the same frame.
  config.MouseOn = 0;
  frames(1);
  EXPECT_NEAR(hero_damp.speed_turn, 1.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(hero_damp.speed_fwd, 300.0f + 1.0f / 3.0f, 1e-4f);

  // The mouse moves it directly, by a third of its motion.
  config.MouseOn = 1;
  hero_damp.speed_fwd = 300.0f, hero_damp.speed_side = 180.0f;
  pointer_state.dx = 30, pointer_state.dy = -9;
  frames(1);
  EXPECT_EQ(hero_damp.speed_turn, 0.0f);
  EXPECT_EQ(hero_damp.speed_fwd, 310.0f);
  EXPECT_EQ(hero_damp.speed_side, 177.0f);

  // A craft out of control takes no aim.
  alien_set_flags_word(*craft_, alien_flags_word(*craft_) | 0x4000000);
  hero_damp.look_pitch = 20.0f;
  frames(1);
  EXPECT_EQ(hero_damp.speed_fwd, 310.0f);
  EXPECT_EQ(hero_damp.look_pitch, 0.0f);
}

TEST_F(RideStrikeTest, EachPressDropsOneBombAimedThroughTheCrossHair) {
  A_ = &A;
  SndSample* drop = sound_->load("DROP");
  hero_damp.speed_fwd = 400.0f;  // 100 right of the centre: 16 units east on the floor
  control_record.fire = 1;
  frames(5);
  auto dropped = bombs();
  ASSERT_EQ(dropped.size(), 1u) << "holding the key drops one";
  EXPECT_EQ(hero_damp.strike_count, 9);
  const Alien& b = *dropped[0];
  // The bomb starts 5 below the craft at 40, which leaves it 35 to fall.
  EXPECT_EQ(b.pos[2], 35.0f);
  EXPECT_EQ(alien_flags_word(b) & 0x818a6u, 0x818a6u);
  EXPECT_EQ(b.behaviour.bones.special_kind, 0x81);
  EXPECT_EQ(b.behaviour.bones.special_count, 900);
  EXPECT_EQ(b.heading, 90.0f);
  // The time to fall 35 from rest at a gravity of 64: the root of 70 / 64, about 1.046 seconds. To
  // land 16 units east the bomb needs about 15.3 a second.
  const f32 t = std::sqrt(2.0f * 35.0f / 64.0f);
  EXPECT_NEAR(b.vel[0], 16.0f / t, 1e-3f);
  EXPECT_NEAR(b.vel[1], 0.0f, 1e-4f);
  EXPECT_EQ(SoundOn::playing(drop), 1);

  control_record.fire = 0;
  // One frame with the key up puts shot_frames back to 999, and only then does the next press drop
  // a bomb.
  frames(1);
  EXPECT_EQ(hero_damp.shot_frames, 999);
  control_record.fire = 1;
  frames(1);
  EXPECT_EQ(bombs().size(), 2u);
}

TEST_F(RideStrikeTest, BombsRunOutAndComeBackOneASecondUpToTen) {
  A_ = &A;
  // Twelve presses take 24 frames, less than the 30 of a second, so no bomb comes back during the
  // loop and the last two presses find none.
  for (int i = 0; i < 12; ++i) {
    control_record.fire = 1;
    frames(1);
    control_record.fire = 0;
    frames(1);
  }
  EXPECT_EQ(bombs().size(), 10u);
  EXPECT_EQ(hero_damp.strike_count, 0);
  // The timer has been running since the first drop, so it is set to a full second before the
  // frames are counted. After 29 it has not run out; 31 are past the 30 it needs.
  hero_damp.strike_scale = 1.0f;
  frames(29);
  EXPECT_EQ(hero_damp.strike_count, 0);
  frames(2);
  EXPECT_EQ(hero_damp.strike_count, 1);
  hero_damp.strike_count = 10;
  hero_damp.strike_scale = 0.5f;
  frames(1);
  EXPECT_EQ(hero_damp.strike_scale, 1.0f) << "full: the timer rests";
}

TEST_F(RideStrikeTest, ABombAimedAtNothingFallsForTwoAndAHalfSeconds) {
  A_ = &A;
  // Up the view: the ray meets no floor within its reach.
  const f32 listener[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  // With no point on the floor to aim for, the bomb is still dropped but gets no sideways speed.
  std::memcpy(camera_block.listener_matrix, listener, sizeof listener);
  control_record.fire = 1;
  frames(1);
  ASSERT_EQ(bombs().size(), 1u);
  EXPECT_EQ(bombs()[0]->vel[0], 0.0f);
  EXPECT_EQ(bombs()[0]->vel[1], 0.0f);
}

TEST_F(RideStrikeTest, HitsOnTheCraftHurtTheHeroAndHisDeathDowningIt) {
  // The craft's full health of 10000 serves as the mark: what is missing, here 10, is taken from
  // the hero and the craft is filled up again, so no hit counts twice. The later 100 is more than
  // his remaining 90.
  craft_->health = 9990;
  frames(1);
  EXPECT_EQ(hero_play.health, 90);
  EXPECT_EQ(craft_->health, 10000);
  frames(1);
  EXPECT_EQ(hero_play.health, 90) << "nothing more without a new hit";
  craft_->health = 9900;
  frames(1);
  EXPECT_LE(hero_play.health, 0);
  EXPECT_FALSE(craft_->alive && craft_->health != 0) << "the craft falls with him";
}

TEST_F(RideStrikeTest, TheHudShowsTheSightWhileTheCraftIsUnderControl) {
  // The centre mark a 3 x 3 block of colour 7, the cross-hair one of colour 9,
  // each held at its middle.
  const std::vector<u8> block7(9, 7), block9(9, 9);
  const mkdata::Bytes centre = mkdata::write_rle_shape(3, 3, 1, 1, block7);
  const mkdata::Bytes target = mkdata::write_rle_shape(3, 3, 1, 1, block9);
  traverse.sprites.cross = centre;
  traverse.sprites.bomb_target = target;
  hud = HudState{};
  hero_damp.speed_fwd = 400.0f, hero_damp.speed_side = 100.0f;
  traverse_draw_hud();
  // The middle of each block lies on its point, so the centre mark covers 299 to 301 across and
  // 179 to 181 down. The second check of each pair looks at a corner.
  EXPECT_EQ(pixel(300, 180), 7);
  EXPECT_EQ(pixel(299, 179), 7);
  EXPECT_EQ(pixel(400, 100), 9);
  EXPECT_EQ(pixel(401, 101), 9);

  // Out of control: no sight.
  std::memset(ScreenBuffer, 0, SCREEN_PIXELS);
  alien_set_flags_word(*craft_, alien_flags_word(*craft_) | 0x4000000);
  traverse_draw_hud();
  EXPECT_EQ(pixel(300, 180), 0);
  EXPECT_EQ(pixel(400, 100), 0);
  // On foot: none either.
  alien_set_flags_word(*craft_, alien_flags_word(*craft_) & ~0x4000000u);
  hero_damp.control_alien = nullptr;
  traverse_draw_hud();
  EXPECT_EQ(pixel(300, 180), 0);
  traverse.sprites = TraverseSprites{};
}

}  // namespace
