// The commands of the first range on the running Alien itself: the fields
// each sets, turning and aiming, moves and pushes, health and death,
// animations from the overlay, paths, parts, and which commands end the run.
#include <cmath>
#include <functional>

#include "alien/script/commands.h"
#include "alien/actors/overlay_anims.h"
#include "alien/actors/overlay_directory.h"
#include "alien/script/command_fixture.h"
#include "alien/overlay_entry_fixture.h"
#include "render/triangle.h"

namespace {

struct Case {
  const char* commands;  // after "main:"; the run then marks own.3 when it goes on
  std::function<void(Alien&)> given;
  std::function<void(const Alien&)> then;
  bool goes_on = true;
};

// The data the cases refer to: a death script and a path of four keys
// every 10 time units along x (the point at time t is (t, 0, 0)).
constexpr const char* DATA =
    "dying: SetVar own.2 1\n EndRun\n"
    "path: .u32 4\n"
    " .u32 0\n .f32 0 0 0 10 0 0 10 0 0\n"
    " .u32 10\n .f32 10 0 0 10 0 0 10 0 0\n"
    " .u32 20\n .f32 20 0 0 10 0 0 10 0 0\n"
    " .u32 30\n .f32 30 0 0 10 0 0 10 0 0\n";

class SelfCommandTest : public CommandTest {
 protected:
  void TearDown() override {
    overlay = OverlayState{};
    DetailFlag = 1;
    CommandTest::TearDown();
  }
  void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.commands);
      fresh();
      Alien& a = script(std::string("main: ") + c.commands + "\n SetVar own.3 1\n EndRun\n" + DATA);
      if (c.given) c.given(a);
      run();
      if (c.then) c.then(a);
      EXPECT_EQ(a.vars[3], c.goes_on ? 1.0f : 0.0f);
      EXPECT_FALSE(logged("bad command stream")) << log_text();
    }
  }
  // An overlay entry whose section names two animations, WALK and RUN.
  void animations() {
    mkdata::OverlayNamed named;
    named.anims = {{"WALK", {1, 2, 3, 4}}, {"RUN", {5, 6, 7, 8}}};
    overlay_entry_use(overlay_bytes_, named);
  }
  mkdata::Bytes overlay_bytes_;
};

void expect_near3(const f32* v, f32 x, f32 y, f32 z) {
  EXPECT_NEAR(v[0], x, 1e-4);
  EXPECT_NEAR(v[1], y, 1e-4);
  EXPECT_NEAR(v[2], z, 1e-4);
}

TEST_F(SelfCommandTest, FieldsAndFlagBits) {
  check({
      {"SetHeading -30", nullptr, [](const Alien& a) { EXPECT_EQ(a.heading, 330.0f); }},
      {"SetHeading 725", nullptr, [](const Alien& a) { EXPECT_EQ(a.heading, 5.0f); }},
      {"SetPriority 7\n SetObeyLevel 3", nullptr,
       [](const Alien& a) { EXPECT_EQ(a.command_priority, 7); EXPECT_EQ(a.obey_level, 3); }},
      {"MoveMode6", nullptr, [](const Alien& a) { EXPECT_EQ(a.motion_mode, 6); }},
      {"StartAlert", nullptr, [](const Alien& a) { EXPECT_EQ(a.motion_mode, 15); }},
      {"StopMoving", [](Alien& a) { a.motion_mode = 43; }, [](const Alien& a) { EXPECT_EQ(a.motion_mode, 0); }},
      {"SetTopSpeed 80\n SetAccel own.1\n SetDecel 3\n SetSpeed 4\n SetGravity 5\n SetDrag 6",
       [](Alien& a) { a.vars[1] = 2.5f; },
       [](const Alien& a) {
         EXPECT_EQ(a.top_speed, 80.0f); EXPECT_EQ(a.accel, 2.5f); EXPECT_EQ(a.decel, 3.0f);
         EXPECT_EQ(a.speed, 4.0f); EXPECT_EQ(a.gravity, 5.0f); EXPECT_EQ(a.drag, 6.0f);
       }},
      {"SetAnimSpeed 12\n SetHeightOffset 1.5\n SetPathSpeed -2\n SetPathSide 3\n SetPitch 12", nullptr,
       [](const Alien& a) {
         EXPECT_EQ(a.anim_speed, 12.0f); EXPECT_EQ(a.height_offset, 1.5f); EXPECT_EQ(a.path_speed, -2.0f);
         EXPECT_EQ(a.path_side, 3.0f); EXPECT_EQ(a.pitch, 12.0f);
       }},
      {"SetPosition 1 2 3", nullptr, [](const Alien& a) { expect_near3(a.pos, 1, 2, 3); }},
      {"SetID 0x10005", nullptr, [](const Alien& a) { EXPECT_EQ(a.id, 5); }},
      {"SetBehaviourValue 2.5", nullptr, [](const Alien& a) { EXPECT_EQ(a.behaviour.flight.fly_time, 2.5f); }},
      {"SetFlags 0x01000006\n ClearFlags 0x4", nullptr,
       [](const Alien& a) { EXPECT_EQ(a.flags[0], 0x02 | AF0_NO_BANKING); EXPECT_EQ(a.flags[3], 0x01); }},
      {"SetCollide 1\n Gravity 1\n SetTargetable 0", nullptr,
       [](const Alien& a) { EXPECT_EQ(a.flags[0], AF0_COLLIDE | AF0_GRAVITY | AF0_NOT_TARGET | AF0_NO_BANKING); }},
      {"SetCollide 0\n Gravity 0\n SetTargetable 1\n SetBanking 1",
       [](Alien& a) { a.flags[0] = 0xFF; }, [](const Alien& a) { EXPECT_EQ(a.flags[0], 0x69); }},
      {"SetBanking 0", [](Alien& a) { a.flags[0] = 0, a.roll = 7; },
       [](const Alien& a) { EXPECT_EQ(a.flags[0], AF0_NO_BANKING); EXPECT_EQ(a.roll, 0.0f); }},
      {"SetRocking 1", nullptr,
       [](const Alien& a) { EXPECT_TRUE(a.flags[0] & AF0_ROCKING); EXPECT_EQ(a.behaviour.rocking.rock_dir, 1); }},
      {"SetRocking 0", [](Alien& a) { a.flags[0] |= AF0_ROCKING, a.roll = 5; },
       [](const Alien& a) { EXPECT_FALSE(a.flags[0] & AF0_ROCKING); EXPECT_EQ(a.roll, 0.0f); }},
      {"SetPlatform 2", nullptr,
       [](const Alien& a) { EXPECT_EQ(a.flags[1], AF1_PLATFORM); EXPECT_EQ(a.flags[2], AF2_CARRIES_HERO); }},
      {"SetPlatform 1", [](Alien& a) { a.flags[2] = AF2_CARRIES_HERO; },
       [](const Alien& a) { EXPECT_EQ(a.flags[1], AF1_PLATFORM); EXPECT_EQ(a.flags[2], 0); }},
      {"SetPlatform 0", [](Alien& a) { a.flags[1] = AF1_PLATFORM | AF1_BULLET; },
       [](const Alien& a) { EXPECT_EQ(a.flags[1], AF1_BULLET); }},
      {"SetAnimSound 5 \"STEP\"\n SetDeathSound \"BOOM\"\n SetHitSound \"\"", nullptr,
       [](const Alien& a) {
         EXPECT_EQ(a.anim_sound_frame, 4); EXPECT_STREQ(a.anim_sound, "STEP");
         EXPECT_STREQ(a.death_sound, "BOOM"); EXPECT_STREQ(a.hit_sound, "");
       }},
      {"SetDeathScript dying", nullptr, [](const Alien& a) { EXPECT_NE(a.death_script, nullptr); }},
      {"SetDeathScript 0", [](Alien& a) { a.death_script = a.resume; },
       [](const Alien& a) { EXPECT_EQ(a.death_script, nullptr); }},
      {"MoveMode88 1", [](Alien& a) { a.path = a.resume; },
       [](const Alien& a) { EXPECT_EQ(a.motion_mode, 88); EXPECT_EQ(a.thrust_on, 1); EXPECT_EQ(a.path, nullptr); }},
      {"MoveMode88 2", [](Alien& a) { a.motion_mode = 43, a.speed = 5, a.path = a.resume; },
       [](const Alien& a) { EXPECT_EQ(a.motion_mode, 0); EXPECT_EQ(a.speed, 0.0f); EXPECT_EQ(a.path, nullptr); }},
      // Rolling starts from the alien's present orientation, once.
      {"SetRolling 1", [](Alien& a) { a.matrix[1] = 0.5f, a.matrix[6] = 0.25f; },
       [](const Alien& a) {
         EXPECT_TRUE(a.flags[0] & AF0_ROLLING);
         EXPECT_EQ(a.behaviour.rolling.roll_rotation[1], 0.5f);
         EXPECT_EQ(a.behaviour.rolling.roll_rotation[5], 0.25f);
       }},
      {"SetRolling 1", [](Alien& a) { a.flags[0] |= AF0_ROLLING, a.behaviour.rolling.roll_rotation[0] = 7; },
       [](const Alien& a) { EXPECT_EQ(a.behaviour.rolling.roll_rotation[0], 7.0f) << "already rolling"; }},
      {"SetRolling 0", [](Alien& a) { a.flags[0] |= AF0_ROLLING; },
       [](const Alien& a) { EXPECT_FALSE(a.flags[0] & AF0_ROLLING); }},
      {"PaintMark", nullptr, nullptr},  // nothing was hit: nothing to paint
      {"DeltaAnim \"PANEL\" 2\n DeltaAnim \"NONE\" 2", nullptr, nullptr},  // no animated texture
  });
}

TEST_F(SelfCommandTest, ScaleRampsWithoutPassingItsTarget) {
  struct {
    const char* command;
    f32 from;
    f32 to;
  } cases[] = {
      {"SetScale 2", 1.0f, 2.0f},
      {"SetScale ramp 2 3", 1.0f, 1.1f},      // up by frame time x rate
      {"SetScale ramp 2 3", 1.95f, 2.0f},     // not past the target
      {"SetScale ramp 0.5 3", 1.0f, 0.95f},   // down by half of it
      {"SetScale ramp 0.5 3", 0.51f, 0.5f},
      {"SetScale ramp 0.5 3", 0.5f, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " from " + std::to_string(c.from));
    fresh();
    Alien& a = script(std::string("main: ") + c.command + "\n EndRun\n");
    a.scale = c.from;
    run();
    EXPECT_NEAR(a.scale, c.to, 1e-6);
  }
}

TEST_F(SelfCommandTest, TurningAimingAndPushes) {
  check({
      // At 30 frames a second a rate of 90 turns 3 degrees a run.
      {"Turn 90", [](Alien& a) { a.heading = 359; }, [](const Alien& a) { EXPECT_NEAR(a.heading, 2.0f, 1e-4); }},
      {"TurnPitch 90 20", nullptr, [](const Alien& a) { EXPECT_NEAR(a.pitch, 3.0f, 1e-5); }},
      {"TurnPitch 90 20", [](Alien& a) { a.pitch = 19; }, [](const Alien& a) { EXPECT_EQ(a.pitch, 20.0f); }},
      {"TurnPitch 90 -10", [](Alien& a) { a.pitch = 355; }, [](const Alien& a) { EXPECT_EQ(a.pitch, 352.0f); }},
      {"AdvanceMoveTarget 10", [](Alien& a) { a.heading = 90, a.move_target[0] = 1, a.move_target[1] = 1; },
       [](const Alien& a) { expect_near3(a.move_target, 1, 11, 0); }},
      // The alien stands at (2, 2, 1); the hero, the script target, at (2, 9, 1).
      {"FaceTarget", [](Alien&) { hero_at(2, 9, 1); }, [](const Alien& a) { EXPECT_NEAR(a.heading, 90, 1e-4); }},
      {"FaceAndPitchAtTarget", [](Alien&) { hero_at(2, 9, 1); },
       [](const Alien& a) {
         EXPECT_NEAR(a.heading, 90, 1e-4);
         EXPECT_NEAR(a.pitch, std::atan2(3.0, 7.0) * 57.29578, 1e-3);  // aimed 3 above the feet
       }},
      {"FaceAndPitchAtTarget", [](Alien& a) { hero_at(3, 3, 11), a.heading = 10; },
       [](const Alien& a) {
         EXPECT_EQ(a.heading, 10.0f);  // right above: the heading is kept
         EXPECT_NEAR(a.pitch, std::atan2(13.0, std::sqrt(2.0)) * 57.29578, 1e-3);
       }},
      {"AimAtTarget", [](Alien&) { hero_at(2, 9, 1); },
       [](const Alien& a) { EXPECT_NEAR(a.pitch, std::atan2(3.0, 7.0) * 57.29578, 1e-3); }},
      {"AimAtTargetScatter 100", [](Alien&) { hero_at(9, 2, 1); },
       [](const Alien& a) { EXPECT_NEAR(a.heading, 0, 1e-4); EXPECT_NEAR(a.pitch, 23.198591, 1e-3); }},
      {"AimAtTargetScatter 0", [](Alien&) { hero_at(9, 2, 1); },
       [](const Alien& a) {
         const f32 d = std::sqrt(49.0f + 9.0f) + 0.1f;  // up to 10 x 100 / d either way
         EXPECT_TRUE(a.heading <= 1000 / d || a.heading >= 360 - 1000 / d) << a.heading;
         EXPECT_LE(std::fabs(a.pitch - 23.198591f), 1000 / (4 * d));
       }},
      // The aim point 10 ahead of the target along its heading, then 10
      // beside it: due north of the Alien either way.
      {"TurnToAimPoint 90 100 -10 0 0", [](Alien&) { hero_at(2, 12, 1, 90); },
       [](const Alien& a) { EXPECT_NEAR(a.heading, 3, 1e-4); EXPECT_EQ(a.pitch, 0.0f); }},
      {"TurnToAimPoint 90 100 0 -10 0", [](Alien& a) { hero_at(2, 12, 1, 0), a.heading = 89; },
       [](const Alien& a) { EXPECT_NEAR(a.heading, 90, 1e-4); }},
      {"PushRelative 1 2 3", nullptr, [](const Alien& a) { expect_near3(a.vel, -1, -2, 3); }},
      {"Thrust 0 10", [](Alien& a) { a.hit_heading = 90; }, [](const Alien& a) { expect_near3(a.vel, 0, 10, 0); }},
      {"Thrust 1 30", nullptr, [](const Alien& a) { expect_near3(a.vel, 1, 0, 0); }},  // per second
      {"PushToward 6 4 2 1", nullptr, [](const Alien& a) { expect_near3(a.vel, 6, 0, 0); }},
      {"PushToward 6 2 2 1", nullptr, [](const Alien& a) { expect_near3(a.vel, 0, 0, 0); }},
  });
}

TEST_F(SelfCommandTest, MovesStartFreshInTheHerosArena) {
  check({
      {"MoveTo 5 6 7", [](Alien& a) { a.stuck_count = 3, a.motion_flags = 0x08, a.path = a.resume; },
       [](const Alien& a) {
         expect_near3(a.move_target, 5, 6, 7);
         expect_near3(a.move_goal, 5, 6, 7);
         EXPECT_EQ(a.motion_mode, 78); EXPECT_EQ(a.path, nullptr);
         EXPECT_EQ(a.stuck_count, 0); EXPECT_EQ(a.motion_flags, 0);
       }},
      // The target 10 east: half of the way along, a fifth of it to the right.
      {"MoveNearTarget 50 20", [](Alien& a) { hero_at(12, 2, 1), a.height_offset = 0.5f; },
       [](const Alien& a) {
         expect_near3(a.move_target, 7, 0, 1.5f);
         EXPECT_EQ(a.motion_mode, 43);
       }},
      {"MoveNearTarget 50 20", [](Alien&) { hero_at(12, 2, 1), hero_damp.current_arena = nullptr; },
       [](const Alien& a) { expect_near3(a.move_target, 0, 0, 0); EXPECT_EQ(a.motion_mode, 0); }},
  });
}

TEST_F(SelfCommandTest, HealthDamageAndTheCommandsThatEndTheRun) {
  check({
      {"SetHealth 40", nullptr,
       [](const Alien& a) { EXPECT_EQ(a.health, 40); EXPECT_EQ(a.full_health, 40); EXPECT_EQ(a.hit_effect, 0); }},
      {"SetHealth 65000\n Damage -100", nullptr,
       [](const Alien& a) { EXPECT_EQ(a.health, 65000); EXPECT_EQ(a.hit_effect, 1); }},
      {"Damage -4", nullptr, [](const Alien& a) { EXPECT_EQ(a.health, 6); }},
      {"Damage 5", nullptr, [](const Alien& a) { EXPECT_EQ(a.health, 15); }},  // heals
      {"Damage -10", nullptr, [](const Alien& a) { EXPECT_EQ(a.alive, 0); }, false},
      {"SetHealth 0", nullptr, [](const Alien& a) { EXPECT_EQ(a.alive, 0); }, false},
      // A death script takes over: the Alien stays, dying.
      {"SetDeathScript dying\n SetHealth 0", nullptr,
       [](const Alien& a) {
         EXPECT_EQ(a.alive, 1); EXPECT_EQ(a.health, 0); EXPECT_TRUE(a.flags[0] & AF0_INERT);
         EXPECT_NE(a.resume, nullptr); EXPECT_EQ(a.wait_resume, a.resume); EXPECT_EQ(a.death_script, nullptr);
       },
       false},
      {"Vanish", nullptr, [](const Alien& a) { EXPECT_EQ(a.alive, 0); }, false},
      {"End", nullptr, [](const Alien& a) { EXPECT_EQ(a.resume, nullptr); }, false},
      {"Wait 1", nullptr, [](const Alien& a) { EXPECT_EQ(a.wait, 1.0f); }, false},
  });
}

TEST_F(SelfCommandTest, PartsAreHiddenAndShownByNameExceptBlownOnes) {
  check({
      {"HideParts 1 \"HEAD\"", nullptr, [](const Alien& a) { EXPECT_EQ(a.part_hidden, 0b10u); }},
      {"HideParts 2 \"NONE\" \"BODY\"", nullptr, [](const Alien& a) { EXPECT_EQ(a.part_hidden, 0b01u); }},
      {"HideParts 1 \"ALL\"", nullptr, [](const Alien& a) { EXPECT_EQ(a.part_hidden, 0b11u); }},
      {"HideParts 1 \"head\"", nullptr, [](const Alien& a) { EXPECT_EQ(a.part_hidden, 0u); }},
      {"ShowParts 1 \"ALL\"", [](Alien& a) { a.part_hidden = 0b11, a.part_blown = 0b10; },
       [](const Alien& a) { EXPECT_EQ(a.part_hidden, 0b10u); }},
      {"BlowOff 0 2 \"HEAD\" \"ARM\"", nullptr, nullptr},  // the stream goes on after the names
      {"BlowOff 2 1 \"HEAD\"", [](Alien&) { DetailFlag = 0; }, nullptr},
  });
}

TEST_F(SelfCommandTest, AnimationsComeFromTheOverlayAndRestartOnlyWhenNew) {
  struct {
    const char* commands;
    const char* playing;  // what plays before: none, WALK, or WALK played out
    bool played_out;
    const char* expect;
    bool restarted;
    bool loops;
  } cases[] = {
      {"PlayAnim @WALK", nullptr, false, "WALK", true, false},
      {"PlayAnim @WALK", "WALK", false, "WALK", false, false},  // already playing: goes on
      {"PlayAnim @WALK", "WALK", true, "WALK", true, false},    // played out: again
      {"StopAnim\n PlayAnim @WALK", "WALK", false, "WALK", true, false},
      {"LoopAnim @RUN", "WALK", false, "RUN", true, true},
      {"LoopAnim @WALK", "WALK", false, "WALK", false, true},
      {"PlayAnim @GONE", "WALK", false, nullptr, true, false},  // not in the overlay: no animation
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands);
    fresh();
    animations();
    Alien& a = script(std::string("main: ") + c.commands + "\n EndRun\n");
    if (c.playing) {
      a.anim = overlay_entry_find(c.playing);
      a.anim_frame = 5;
      a.anim_pos = 5.5f;
      a.anim_stop = c.played_out ? ANIM_PLAYED_OUT : 9;  // a hold ahead is dropped either way
      a.flags[0] |= AF0_ANIM_LOOP;
    }
    run();
    EXPECT_EQ(a.anim, c.expect ? overlay_entry_find(c.expect) : nullptr);
    EXPECT_EQ(a.anim_frame, c.restarted ? -1 : 5);
    EXPECT_EQ(a.anim_pos, c.restarted ? -1.0f : 5.5f);
    EXPECT_EQ(a.anim_stop, -1);
    EXPECT_EQ((a.flags[0] & AF0_ANIM_LOOP) != 0, c.loops);
  }
}

// While an overlay entry streams in, an animation a script starts waits
// for it by its name (started again only for another name); once an entry
// is whole the animation is found in it, and where the entry lacks it, it
// is none.
TEST_F(SelfCommandTest, AnAnimationStartedWhileTheEntryStreamsInIsFoundInItByName) {
  fresh();
  animations();
  overlay.capacity = u32(overlay_bytes_.size());
  overlay.remaining = 1;
  Alien& a = script("main: LoopAnim @RUN\n EndRun\n");
  run();
  EXPECT_EQ(a.anim, nullptr);
  EXPECT_STREQ(a.anim_name, "RUN");
  a.anim_frame = 5;
  run();
  EXPECT_EQ(a.anim_frame, 5) << "waiting, it plays on";
  // An arena's own script actor waits the same way.
  Alien& actor = arena(0).script_alien;
  actor.anim_name = "RUN";
  overlay.remaining = 0;
  alien_overlay_anims_find();
  EXPECT_EQ(a.anim, overlay_entry_find("RUN"));
  EXPECT_EQ(actor.anim, a.anim);
  EXPECT_EQ(a.anim_frame, 5);

  // The entry goes, and the next one has no RUN.
  alien_overlay_anims_drop();
  EXPECT_EQ(a.anim, nullptr);
  EXPECT_EQ(actor.anim, nullptr);
  EXPECT_STREQ(a.anim_name, "RUN");
  mkdata::OverlayNamed named;
  named.anims = {{"WALK", {1, 2, 3, 4}}};
  overlay_entry_use(overlay_bytes_, named);
  alien_overlay_anims_find();
  EXPECT_EQ(a.anim, nullptr);
  EXPECT_EQ(a.anim_name, nullptr);
}

TEST_F(SelfCommandTest, AnimationHoldsAndPathStops) {
  check({
      {"SetAnimHold 10", nullptr, [](const Alien& a) { EXPECT_EQ(a.anim_stop, 9); }},
      {"SetAnimHold 0", nullptr, [](const Alien& a) { EXPECT_EQ(a.anim_stop, -1); }},
      {"StopAnim", nullptr, [](const Alien& a) { EXPECT_EQ(a.anim_stop, ANIM_PLAYED_OUT); }},
      {"SetPathStop 7", nullptr, [](const Alien& a) { EXPECT_EQ(a.path_stop, 7); }},
      {"SetPathStop 0x1FFFF", nullptr, [](const Alien& a) { EXPECT_EQ(a.path_stop, -1); }},
      {"SetPathStop 0xFFFE", [](Alien& a) { a.path_time = 4.7f; },
       [](const Alien& a) { EXPECT_EQ(a.path_stop, 4); }},  // where the path now is
      {"ClearPath", [](Alien& a) { a.path = a.resume; }, [](const Alien& a) { EXPECT_EQ(a.path, nullptr); }},
  });
}

TEST_F(SelfCommandTest, FollowPathPlacesTheAlienOnThePath) {
  check({
      // Keep: the Alien stays where it is, the path offset carries it.
      {"FollowPath path 3 1 5 1", [](Alien& a) { a.path_stop = 3, a.flags[3] = 0; },
       [](const Alien& a) {
         EXPECT_NE(a.path, nullptr);
         EXPECT_EQ(a.path_time, 5.0f); EXPECT_EQ(a.path_stop, -1);
         expect_near3(a.path_offset, -3, 2, 1);
         expect_near3(a.pos, 2, 2, 1);
         EXPECT_EQ(a.flags[1] & (AF1_PATH_PITCH | AF1_PATH_ONCE), AF1_PATH_PITCH | AF1_PATH_ONCE);
         EXPECT_TRUE(a.flags[3] & AF3_PATH_KEEP_Z);
         EXPECT_EQ(a.path_speed, 1.0f);
       }},
      // Backwards from 0: from the last key's time less one, with the given offset.
      {"FollowPath path 0 2 0 0 1 2 3",
       [](Alien& a) { a.flags[1] = AF1_PATH_PITCH | AF1_PATH_ONCE, a.flags[3] = AF3_PATH_KEEP_Z; },
       [](const Alien& a) {
         EXPECT_EQ(a.path_time, 29.0f); EXPECT_EQ(a.path_speed, -1.0f);
         expect_near3(a.pos, 30, 2, 3);
         EXPECT_EQ(a.flags[1], 0); EXPECT_EQ(a.flags[3], 0);
       }},
      {"FollowPath path 0 2 4 0 0 0 0", nullptr, [](const Alien& a) { EXPECT_EQ(a.path_time, 4.0f); }},
  });
}

TEST_F(SelfCommandTest, BrokenOperandsStopTheScript) {
  for (const char* text : {
           "main: .u8 129 3 1 2 0x41 0\n EndRun\n",  // BlowOff mode 3: no count and names follow
           "main: FollowPath 0 0 0 0 1\n EndRun\n",   // no path
           "main: FollowPath main 0 0 0 1\n EndRun\n",  // code is no path of two keys or more
           "main: .u8 2 0xFF 0xFF 0 0\n",             // a path offset past the file
       }) {
    SCOPED_TRACE(text);
    fresh();
    Alien& a = script(text);
    run();
    EXPECT_EQ(a.resume, nullptr);
    EXPECT_TRUE(logged("bad command stream"));
  }
}

}  // namespace
