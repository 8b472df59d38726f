// The snowboard frame by frame: the lean and the speed bands, the pitch
// probes on flat ground and on a slope, the hop, the board's sounds, the
// forward-only search along its path with the turn toward it and the push
// of a stuck board, and the aliens it runs over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "alien/alien.h"
#include "alien/script/command_file.h"
#include "alien/sound_fixture.h"
#include "level/hero/hero_fixture.h"
#include "level/hero/ride.h"
#include "level/hero/weapon_fixture.h"
#include "shell/bytes.h"

namespace {

constexpr f32 EASE = 2.0f / 30.0f;

// A straight path record from `a` at time 0 to `b` at time `end`, its
// tangents making it a straight line run at an even pace.
std::vector<u8> straight_path(const f32 a[3], const f32 b[3], i32 end) {
  std::vector<u8> p(4 + 2 * 40);
  put_u32le(p.data(), 2);
  const f32 d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  for (int k = 0; k < 2; ++k) {
    u8* key = p.data() + 4 + 40 * k;
    put_u32le(key, u32(k == 0 ? 0 : end));
    const f32* at = k == 0 ? a : b;
    const f32 words[9] = {at[0], at[1], at[2], d[0], d[1], d[2], d[0], d[1], d[2]};
    for (int w = 0; w < 9; ++w) put_f32le(key + 4 + 4 * w, words[w]);
  }
  return p;
}

// A sample that plays for seconds: long enough to outlast a test.
SndSample* long_sample(SoundOn& sound, const char* name) {
  sound.images.push_back(mkdata::wave_image({}, mkdata::pcm16_bytes(std::vector<i16>(200000, 1000))));
  return SndLoad(name, sound.images.back(), 32767, 0);
}

class RideBoardTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    flat();
    board_ = Alien{};
    board_.alive = 1;
    board_.health = 100;
    board_.scale = 1.0f;
    const f32 m[12] = {1, 0, 0, 50, 0, 1, 0, 50, 0, 0, 1, -0.25f};
    std::memcpy(board_.matrix, m, sizeof m);
    board_.pos[0] = 50, board_.pos[1] = 50, board_.pos[2] = -0.25f;
    alien_set_flags_word(board_, 0x2000000);
    HeroDamp& d = hero_damp;
    d.control_alien = &board_;
    d.control_mode = CONTROL_WORD_BOARD | CONTROL_BOARD_GROUND;
    d.ride_heading = d.heading = 0.0f;
    ride_state = RideState{};
  }
  void TearDown() override {
    command_file.image = nullptr;
    command_file.size = 0;
    HeroTest::TearDown();
  }
  // A floor 0..3000 square at z = 0, the hero standing on it at (50, 50).
  void flat() {
    geometry_store_ = TestGeometry{};
    geometry_store_.plane({0, 0, 1}, 0,
                          TestGeometry::quad({0, 0, 0}, {3000, 0, 0}, {3000, 3000, 0}, {0, 3000, 0}));
    enter(geometry_store_, 50.0f, 50.0f, 0.0f);
    hero_damp.floor_face = &geometry_store_.faces_[0];
    hero_damp.surface = hero_default_surface;
  }
  void lay_path(const f32 a[3], const f32 b[3], i32 end) {
    path_ = straight_path(a, b, end);
    command_file.image = path_.data();
    command_file.size = u32(path_.size());
    board_.path = path_.data();
    board_.path_time = 0.0f;
  }
  static bool grounded() { return hero_damp.control_mode & CONTROL_BOARD_GROUND; }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) hero_ride_board();
  }
  f32& lean() { return board_.path_side; }
  TestGeometry geometry_store_;
  Alien board_{};
  std::vector<u8> path_;
};

TEST_F(RideBoardTest, SteeringLeansGentlyForFourteenTicksThenFullyUpToThirty) {
  control_record.steer_c = 1.0f;
  f32 expected = 0.0f;
  for (int tick = 1; tick <= 14; ++tick) {
    frames(1);
    expected -= f32(tick) * EASE;
    ASSERT_NEAR(lean(), expected, 1e-4f) << "tick " << tick;
  }
  frames(1);
  EXPECT_NEAR(lean(), expected - 1.0f, 1e-4f);
  frames(30);
  EXPECT_EQ(lean(), -30.0f);
  EXPECT_EQ(board_.heading, 330.0f) << "the board points along the ride plus its lean";

  // Steering the other way snaps the lean to 0 first.
  control_record.steer_c = -1.0f;
  frames(1);
  EXPECT_EQ(lean(), 0.0f);
  frames(1);
  EXPECT_NEAR(lean(), 1.0f, 1e-5f) << "the count goes on: the full axis";

  // Let go: back toward 0 by 3 a frame, the lock released.
  lean() = 4.0f;
  control_record.steer_c = 0.0f;
  frames(1);
  EXPECT_NEAR(lean(), 1.0f, 1e-5f);
  EXPECT_EQ(hero_damp.turn_lock, 0);
  frames(1);
  EXPECT_EQ(lean(), 0.0f);

  // In the air the lean grows by the full axis at once.
  hero_damp.control_mode &= ~u32(CONTROL_BOARD_GROUND);
  hero_damp.pos.z = 40.0f;
  control_record.steer_c = -0.5f;
  frames(1);
  EXPECT_NEAR(lean(), 0.5f, 1e-5f);
}

TEST_F(RideBoardTest, SpeedKeepsToItsBandsOnTheGround) {
  const struct {
    const char* what;
    bool steerable;
    f32 axis, from, to;
  } cases[] = {
      {"no steering: a slow rise", false, 0.0f, 1.0f, 1.05f},
      {"no steering: up to 2.5 at most", false, 0.0f, 2.49f, 2.5f},
      {"speed axis up", true, 0.3f, 1.0f, 1.3f},
      {"speed axis up, held at 2.5", true, 0.3f, 2.4f, 2.5f},
      {"speed axis down", true, -0.2f, 1.5f, 1.3f},
      {"speed axis down, not below 7/6", true, -0.2f, 1.2f, 1.1666666f},
      {"idle: rises to 1.5", true, 0.0f, 1.48f, 1.5f},
      {"idle: settles to 1.5", true, 0.0f, 2.0f, 2.0f - 0.0027778f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (!c.steerable) alien_set_flags_word(board_, alien_flags_word(board_) | 0x4000000);
    control_record.advance_e = c.axis;
    hero_damp.speed_fwd = c.from;
    frames(1);
    EXPECT_NEAR(hero_damp.speed_fwd, c.to, 1e-6f);
    EXPECT_TRUE(grounded());
  }

  // A lean drifts the board sideways; in the air the drift dies away.
  SetUp();
  hero_damp.speed_fwd = 1.5f;
  lean() = -10.0f;
  frames(1);
  EXPECT_NEAR(hero_damp.speed_side, -7.0f * -0.8333333f * 1.5f * 0.0125f, 1e-6f);
  hero_damp.control_mode &= ~u32(CONTROL_BOARD_GROUND);
  hero_damp.pos.z = 40.0f;
  board_.pos[2] = 39.75f;
  const f32 side = hero_damp.speed_side, fwd = hero_damp.speed_fwd;
  frames(1);
  EXPECT_NEAR(hero_damp.speed_side, side - 0.0055556f, 1e-6f);
  EXPECT_EQ(hero_damp.speed_fwd, fwd) << "no pace changes in the air";
  EXPECT_FALSE(grounded());
}

TEST_F(RideBoardTest, PitchFollowsTheProbesAndComesBackFromTheLimits) {
  // Flat ground: a pitch at rest stays, a pitch out of the limits is brought
  // back at 3 degrees a frame.
  const struct {
    f32 from, to;
  } cases[] = {{0.0f, 0.0f}, {10.0f, 7.0f}, {60.0f, 57.0f}, {350.0f, 353.0f}, {200.0f, 203.0f}, {1.0f, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    SetUp();
    board_.pitch = c.from;
    frames(1);
    EXPECT_NEAR(board_.pitch, c.to, 1e-4f);
  }
  // The limit is reached, not passed; from there the ground takes over.
  SetUp();
  board_.pitch = 50.0f;
  frames(2);
  EXPECT_EQ(board_.pitch, 45.0f);
  frames(1);
  EXPECT_NEAR(board_.pitch, 42.0f, 1e-4f);
}

TEST_F(RideBoardTest, OnADownhillSlopeTheNoseDropsAndTheBoardGathersSpeed) {
  // The ground falls 1 in 2 along +x: 26.565 degrees.
  TestGeometry slope;
  const f32 n[3] = {0.4472136f, 0.0f, 0.8944272f};
  slope.plane({n[0], n[1], n[2]}, 0,
              TestGeometry::quad({0, 0, 0}, {1000, 0, -500}, {1000, 1000, -500}, {0, 1000, 0}));
  enter(slope, 50.0f, 50.0f, -25.0f);
  hero_damp.floor_face = &slope.faces_[0];
  static const f32 plane[4] = {n[0], n[1], n[2], 0.0f};
  hero_damp.surface = plane;
  board_.pos[2] = -25.25f;
  board_.matrix[11] = -25.25f;
  hero_damp.speed_fwd = 1.5f;
  frames(1);
  EXPECT_TRUE(grounded());
  EXPECT_NEAR(board_.pitch, 357.0f, 1e-3f) << "3 degrees a frame toward the slope";
  EXPECT_GT(hero_damp.speed_fwd, 1.5f);
  for (int i = 0; i < 12; ++i) {
    // The alien's pose follows its pitch as the alien frame would.
    const f32 p = board_.pitch * 0.017453292f;
    board_.matrix[0] = std::cos(p), board_.matrix[8] = std::sin(p);
    frames(1);
  }
  EXPECT_NEAR(board_.pitch, 360.0f - 26.565f, 0.01f);
  EXPECT_TRUE(grounded()) << "the slope hold keeps the board on the snow";
  EXPECT_LT(hero_damp.pos.z, -25.0f);
  EXPECT_GT(hero_damp.speed_fwd, 1.6f);
}

TEST_F(RideBoardTest, JumpKeyHopsOncePerPressExceptAtTheEndOfCmeat1) {
  control_record.jump = 1;
  frames(1);
  EXPECT_EQ(hero_damp.vz, 28.5f);
  EXPECT_EQ(hero_damp.jump_latch, 51);
  EXPECT_EQ(hero_request.req_state, DAMP_SURF_JUMP);
  EXPECT_EQ(hero_request.req_prio, PRIO_ACTION);
  for (int i = 0; i < 60 && !(grounded() && hero_damp.vz == 0.0f); ++i) frames(1);
  ASSERT_TRUE(grounded());
  frames(2);
  EXPECT_EQ(hero_damp.vz, 0.0f) << "held key: no second hop";
  control_record.jump = 0;
  frames(1);
  EXPECT_EQ(hero_damp.jump_latch, 0);

  const struct {
    const char* arena;
    f32 y;
    bool hops;
  } cases[] = {{"CMEAT_1", 2130.0f, true}, {"CMEAT_1", 2131.0f, false}, {"CMEAT_2", 2500.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arena);
    SCOPED_TRACE(c.y);
    SetUp();
    std::strcpy(arena_.name, c.arena);
    hero_damp.pos.y = c.y;
    control_record.jump = 1;
    frames(1);
    EXPECT_EQ(hero_damp.vz > 0.0f, c.hops);
  }
}

TEST_F(RideBoardTest, SnowSoundsCarveLandAndFallSilentInTheAir) {
  SoundOn sound;
  SndSample* ski = long_sample(sound, "SKI");
  SndSample* land = long_sample(sound, "SKILAND");
  SndSample* turn = long_sample(sound, "SKITURN");
  frames(1);
  EXPECT_EQ(SoundOn::playing(ski), 1);
  EXPECT_EQ(SoundOn::playing(turn), 0);
  lean() = -25.0f;
  control_record.steer_c = 1.0f;
  frames(2);
  EXPECT_EQ(SoundOn::playing(ski), 1) << "not restarted";
  EXPECT_EQ(SoundOn::playing(turn), 1);
  control_record.steer_c = 0.0f;
  lean() = 0.0f;
  frames(1);
  EXPECT_EQ(SndIsPlaying(turn), 0);

  // A short drop (under 15 frames): quiet from the 7th, no landing thump.
  hero_damp.pos.z = 2.5f;
  board_.pos[2] = 2.25f, board_.matrix[11] = 2.25f;
  hero_damp.floor_face = nullptr;
  hero_damp.ground_flags = 0;
  hero_damp.control_mode &= ~u32(CONTROL_BOARD_GROUND);
  int air = 0;
  for (; air < 14 && !grounded(); ++air) {
    frames(1);
    if (air == 5) {
      EXPECT_EQ(SndIsPlaying(ski), 1) << "still on the 6th airborne frame";
    }
    if (air == 6) {
      EXPECT_EQ(SndIsPlaying(ski), 0) << "quiet from the 7th";
    }
  }
  ASSERT_TRUE(grounded()) << "landed after " << air << " frames";
  EXPECT_GE(air, 7);
  EXPECT_EQ(SoundOn::playing(land), 0);
  frames(1);
  EXPECT_EQ(SoundOn::playing(land), 0);
  EXPECT_EQ(SndIsPlaying(ski), 1) << "the run sounds again";

  // A hop of some 27 frames lands with the thump.
  control_record.jump = 1;
  frames(2);
  control_record.jump = 0;
  ASSERT_FALSE(grounded());
  for (int i = 0; i < 60 && !grounded(); ++i) frames(1);
  EXPECT_EQ(SoundOn::playing(land), 0);
  frames(1);
  EXPECT_EQ(SndIsPlaying(land), 1);
}

TEST_F(RideBoardTest, PathPositionOnlyMovesForwardAndTheBoardTurnsToThePath) {
  const f32 a[3] = {0, 50, 0}, b[3] = {200, 50, 0};
  lay_path(a, b, 100);  // x = 2t
  control_record.advance_e = -1.0f;  // the pace held at 0: the hero stays put
  hero_damp.pos.x = 50.9f;
  frames(1);
  EXPECT_NEAR(board_.path_time, 25.4f, 1e-4f);
  EXPECT_EQ(board_.path_stop, 25);
  EXPECT_EQ(hero_damp.pos.x, 50.9f);

  // Behind the board's place: nothing moves back.
  board_.path_time = 40.0f;
  board_.path_stop = 40;
  frames(1);
  EXPECT_EQ(board_.path_time, 40.0f);
  EXPECT_EQ(board_.path_stop, 40);

  // Past the last key the search stops.
  board_.path_time = 100.0f;
  hero_damp.pos.x = 300.0f;
  frames(1);
  EXPECT_EQ(board_.path_time, 100.0f);

  // A diagonal path: the ride heading turns toward it by 4/3 a frame on
  // the ground, into the lean faster, and 0.4 in the air.
  const struct {
    const char* what;
    bool on_ground;
    f32 lean, rate;
  } cases[] = {{"ground", true, 0.0f, 1.3333333f},
               {"leaning into the turn", true, 6.0f, 1.3333333f + 6.0f * 0.0333333f},
               {"leaning out of it", true, -6.0f, 1.3333333f - 6.0f * 0.0333333f},
               {"air", false, 0.0f, 0.4f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const f32 from[3] = {0, 0, 0}, to[3] = {200, 200, 0};
    lay_path(from, to, 100);
    hero_damp.pos.x = hero_damp.pos.y = 50.0f;
    control_record.advance_e = -1.0f;
    if (!c.on_ground) {
      hero_damp.control_mode &= ~u32(CONTROL_BOARD_GROUND);
      hero_damp.pos.z = 40.0f;
    }
    lean() = c.lean + (c.lean > 0 ? 3.0f : c.lean < 0 ? -3.0f : 0.0f);  // less the frame's return
    frames(1);
    EXPECT_NEAR(board_.path_time, 25.0f, 1e-4f);
    EXPECT_NEAR(hero_damp.ride_heading, c.rate, 1e-4f);
    frames(1);
    EXPECT_GT(hero_damp.ride_heading, c.rate) << "the board keeps turning toward the path found";
  }
}

TEST_F(RideBoardTest, AStuckBoardIsPushedBackTowardItsPath) {
  // A wall at x = 60 across the ride; the path runs along x = 55.
  TestGeometry walled;
  walled.plane({0, 0, 1}, 0, TestGeometry::quad({0, 0, 0}, {3000, 0, 0}, {3000, 3000, 0}, {0, 3000, 0}));
  walled.plane({-1, 0, 0}, 60, TestGeometry::quad({60, 0, 0}, {60, 3000, 0}, {60, 3000, 50}, {60, 0, 50}));
  const f32 a[3] = {55, 0, 0}, b[3] = {55, 200, 0};
  const struct {
    const char* what;
    f32 x, speed, axis;
    bool pushed;
  } cases[] = {{"against the wall", 59.3f, 2.0f, 0.0f, true},
               {"held at the slowest pace against the wall", 59.3f, 1.1666666f, -1.0f, false},
               {"running free", 40.0f, 2.0f, 0.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    enter(walled, c.x, 50.0f, 0.0f);
    hero_damp.floor_face = &walled.faces_[0];
    hero_damp.surface = hero_default_surface;
    lay_path(a, b, 100);
    hero_damp.speed_fwd = c.speed;
    control_record.advance_e = c.axis;
    frames(1);
    EXPECT_NEAR(board_.path_time, 25.0f, 1e-4f);
    // The push runs 2 units toward the old path point (55, 0).
    EXPECT_EQ(hero_damp.pos.y < 49.0f, c.pushed) << hero_damp.pos.y;
  }
}

TEST_F(RideBoardTest, NoPathNoHealthAndTheCameraFollowTheBoard) {
  // A board without a path rides straight on.
  hero_damp.speed_fwd = 1.5f;
  frames(3);
  EXPECT_EQ(hero_damp.ride_heading, 0.0f);
  EXPECT_GT(hero_damp.pos.x, 54.0f);
  EXPECT_EQ(board_.pos[0], hero_damp.pos.x);
  EXPECT_EQ(board_.pos[2], hero_damp.pos.z - 0.25f);
  EXPECT_EQ(hero_request.req_state, DAMP_SURF);
  EXPECT_EQ(hero_request.camera_held, 1);

  // The camera banks toward the board's roll at 45 degrees a second.
  board_.roll = 10.0f;
  frames(1);
  EXPECT_FLOAT_EQ(camera_block.roll, 1.5f);

  // A wrecked board carries on; a dead hero lets go of it, unless he
  // cannot die.
  board_.health = 0;
  frames(1);
  EXPECT_TRUE(alien_flags_word(board_) & 0x2000000);
  board_.health = 100;
  hero_play.health = 0;
  shell.nodie = 1;
  frames(1);
  EXPECT_TRUE(alien_flags_word(board_) & 0x2000000);
  shell.nodie = 0;
  frames(1);
  EXPECT_FALSE(alien_flags_word(board_) & 0x2000000);
}

// The board runs over what lies under it (the weapon tests' aliens).
class RideBoardRunOverTest : public WeaponTest {
 protected:
  void SetUp() override {
    WeaponTest::SetUp();
    hero_play = HeroPlay{};
    hero_play.health = 100;
    config.Skill = 1;
    control_record = ControlRecord{};
    board_ = Alien{};
    board_.alive = 1;
    board_.health = 100;
    alien_set_flags_word(board_, 0x2000000);
    hero_damp.control_alien = &board_;
    hero_damp.control_mode = CONTROL_WORD_BOARD;
    ride_state = RideState{};
  }
  Alien board_{};
};

TEST_F(RideBoardRunOverTest, KillsTheAlienUnderItAndTheHeroFeelsIt) {
  const struct {
    const char* what;
    u32 flags;
    i32 health;
    bool run_over;
  } cases[] = {{"an enemy", 0, 50, true},
               {"spared by its flags", 0x4000, 50, false},
               {"spared by its flags (high bit)", 0x40000000, 50, false},
               {"indestructible", 0, 65000, false},
               {"already dead", 0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hero_play.health = 100;
    Alien& victim = alien_at(A, -100, 0, -2, c.health);
    alien_set_flags_word(victim, alien_flags_word(victim) | c.flags);
    hero_damp.under_alien = &victim;
    hero_ride_board();
    EXPECT_EQ(hero_play.health, c.run_over ? 95 : 100);
    if (!c.run_over) {
      EXPECT_TRUE(victim.alive);
      alien_free(&victim);
    }
    hero_damp.under_alien = nullptr;
  }
}

}  // namespace
