// Actions of the second opcode range on the running alien: each case runs a
// short script on a fresh alien of a hand-set arena and checks the fields it
// leaves.
#include <cmath>
#include <functional>

#include "alien/actors/alien_pool.h"
#include "alien/actors/overlay_directory.h"
#include "alien/script/command_file.h"
#include "alien/special/alien_door.h"
#include "alien/script/interpreter.h"
#include "alien/alive_fixture.h"

namespace {

// Runs small scripts through alien_run_commands and compares the alien's fields with numbers
// worked out by hand. Most tests hand a table of SelfCase rows to the fixture's check(), which
// joins all scripts into one command file, then for each row spawns an alien, applies set, runs
// the script once and calls check. Control flow is seen through own variable 3: falling through
// leaves 1 there, and reaching the row's yes label leaves 2. The last tests load scripts of their
// own, because they need several aliens, a death script or more than one run. Expected values that
// involve a rate rest on a step of 1/30 second per run.
struct SelfCase {
  const char* what;
  const char* script;  // lines; a run ends after them
  std::function<void(Alien&)> set;
  std::function<void(Alien&)> check;
};

class SecondRangeSelf : public AliveTest {
 protected:
  // Labels carry the row's index, c0, c1 and so on with yes0, yes1 beside them, and some scripts
  // name them outright, as in "goto yes8". Inserting, removing or moving a row therefore means
  // renumbering the labels used by the rows after it. The trailing SetVar also checks operand
  // sizes: a command that consumes too few or too many bytes puts the reader off, and the 1 is not
  // stored.
  void check(const std::vector<SelfCase>& cases) {
    std::string text;
    for (size_t i = 0; i < cases.size(); ++i)
      text += "c" + std::to_string(i) + ": " + cases[i].script + "\n SetVar own.3 1\n EndRun\nyes" +
              std::to_string(i) + ": SetVar own.3 2\n EndRun\n";
    load_level_script(text);
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].what);
      // Hero state is global and would leak from one row into the next. It is reset before set
      // runs, so whatever a row writes to hero_damp or through hero_at survives until the script
      // starts.
      hero_damp = HeroDamp{};
      hero_damp.current_arena = &arena(0);
      Alien& a = spawn("XG", {0, 0, 0}, 1);
      // The start address goes in before set, so a row's set works on an alien that is ready to
      // run.
      a.resume = at("c" + std::to_string(i));
      if (cases[i].set) cases[i].set(a);
      alien_run_commands(a);
      cases[i].check(a);
      // Clearing the arena after each row keeps later lookups by type, and counts of living
      // aliens, from meeting leftovers of this row.
      for (Alien* x : living(arena(0))) alien_free(x);
      arena_reap_aliens(&arena(0));
    }
  }
  // The script went on past its commands (1) or branched to its yes label (2).
  static f32 ending(const Alien& a) { return a.vars[3]; }
};

constexpr f32 NEAR = 1e-3f;

// Rates are per second and one run covers 1/30 second. Spin -600 turns by -20, so a roll of 10
// becomes -10 and wraps to 350. TurnToward 3000 may turn 100 degrees, enough to land on 90, while
// TurnToward 30 gets 1 degree along.
TEST_F(SecondRangeSelf, MovementAndOrientation) {
  check({
      {"a negative spin keeps the roll in 0..360", "Spin -600", [](Alien& a) { a.roll = 10; },
       [](Alien& a) { EXPECT_NEAR(a.roll, 350.0f, NEAR); }},
      {"push along heading + angle", "Push 2 90", nullptr,
       [](Alien& a) {
         // Heading 0 plus the angle 90 points along y, so the push of 2 lands wholly in the second
         // component. It goes to anim_motion, not to vel.
         EXPECT_NEAR(a.anim_motion[0], 0.0f, NEAR);
         EXPECT_NEAR(a.anim_motion[1], 2.0f, NEAR);
       }},
      {"stop", "Stop", [](Alien& a) { a.vel[0] = a.vel[1] = a.vel[2] = 3; },
       [](Alien& a) { EXPECT_EQ(a.vel[0] + a.vel[1] + a.vel[2], 0.0f); }},
      {"the hero's motion carried over", "InheritHeroMotion 0.5",
       [](Alien&) { hero_damp.speed_fwd = 2, hero_damp.vz = 4; },
       [](Alien& a) {
         // The hero's forward speed is per frame and the alien's velocity per second: 2 * 30 * 0.5
         // = 30. The vertical speed takes the factor alone, 4 * 0.5 = 2.
         EXPECT_NEAR(a.vel[0], 30.0f, NEAR);
         EXPECT_NEAR(a.vel[1], 0.0f, NEAR);
         EXPECT_NEAR(a.vel[2], 2.0f, NEAR);
       }},
      {"facing the motion", "FaceMotion 1", [](Alien& a) { a.vel[0] = -1, a.vel[1] = -1; },
       [](Alien& a) { EXPECT_NEAR(a.heading, 225.0f, NEAR); }},
      {"a motion along an axis keeps the heading, wrapped", "FaceMotion 1",
       [](Alien& a) { a.vel[1] = 5, a.heading = -90; }, [](Alien& a) { EXPECT_EQ(a.heading, 270.0f); }},
      {"facing the motion with its pitch", "FaceMotion 2", [](Alien& a) { a.vel[0] = 3, a.vel[1] = 4, a.vel[2] = 5; },
       [](Alien& a) { EXPECT_NEAR(a.pitch, 45.0f, NEAR); }},
      {"turn without a test consumes one byte", "TurnToward 3000 90 none", nullptr,
       [](Alien& a) {
         // The action "none" is a single byte. If the command read a label after it, the SetVar
         // that follows would be lost and the ending would not be 1.
         EXPECT_EQ(a.heading, 90.0f);
         EXPECT_EQ(ending(a), 1.0f);
       }},
      {"turn arriving takes its action", "TurnToward 3000 90 goto yes8", nullptr,
       [](Alien& a) { EXPECT_EQ(ending(a), 2.0f); }},
      {"turn short of its target goes on", "TurnToward 30 90 goto yes9", nullptr,
       [](Alien& a) {
         // A step of 30 / 30 = 1 degree leaves 89 to go, so the goto is read but not taken.
         EXPECT_NEAR(a.heading, 1.0f, NEAR);
         EXPECT_EQ(ending(a), 1.0f);
       }},
      {"turn toward the linked alien with its pitch", "TurnTowardLinked 0x81 30000",
       [this](Alien& a) { a.linked = &spawn("CRATE", {0, 10, 5}, 2); },
       [](Alien& a) {
         // The crate lies 10 along y and 5 up, which gives heading 90 and pitch atan(5 / 10) =
         // 26.565 degrees. The next row drops flag 1 and the heading stays at 0.
         EXPECT_NEAR(a.heading, 90.0f, NEAR);
         EXPECT_NEAR(a.pitch, 26.565051f, NEAR);
       }},
      {"turn toward the linked alien needs flag 1", "TurnTowardLinked 0x80 30000",
       [this](Alien& a) { a.linked = &spawn("CRATE", {0, 10, 5}, 2); },
       [](Alien& a) { EXPECT_EQ(a.heading, 0.0f); }},
      {"aim at the target, accuracy 100", "AimAtTargetOffset 30000 100 0 0",
       [](Alien& a) {
         // The hero at (10, 10) lies at 45 degrees from the origin. Starting at 300 makes the turn
         // cross 0, so the wrapped result is tested as well.
         hero_at(10, 10, 0);
         a.heading = 300;
       },
       [](Alien& a) { EXPECT_NEAR(a.heading, 45.0f, NEAR); }},
      {"snap to the linked alien with an offset", "SnapToLinked 1 1 2 3",
       [this](Alien& a) { a.linked = &spawn("CRATE", {10, 0, 0}, 2); },
       [](Alien& a) {
         // The offset is added to the crate's place: 10 + 1 = 11 along x and 0 + 3 = 3 in height.
         EXPECT_EQ(a.pos[0], 11.0f);
         EXPECT_EQ(a.pos[2], 3.0f);
       }},
      {"no linked alien to snap to", "SnapToLinked 0", nullptr, [](Alien& a) { EXPECT_EQ(a.pos[0], 0.0f); }},
  });
}

// The speed is shared out by the sum of the absolute offsets, not by the straight distance. An
// axis with no offset is left as it was, and the goto is taken only when the remaining distance is
// small enough.
TEST_F(SecondRangeSelf, MoveTowardSetsTheSteeringAndTellsArrival) {
  check({
      {"three axes without gravity", "MoveToward 30 3 0 4 goto yes0", [](Alien& a) { a.anim_motion[1] = 9; },
       [](Alien& a) {
         // Offsets of 3 and 4 sum to 7, so x gets 3/7 of the speed 30 and z gets 4/7. One step
         // covers 1 of the 7, so there is no arrival yet.
         EXPECT_NEAR(a.anim_motion[0], 3.0f / 7.0f * 30.0f, NEAR);
         EXPECT_EQ(a.anim_motion[1], 9.0f);  // no offset: kept
         EXPECT_NEAR(a.anim_motion[2], 4.0f / 7.0f * 30.0f, NEAR);
         EXPECT_EQ(ending(a), 1.0f);
       }},
      {"never past the target", "MoveToward 3000 -0.6 0 0 goto yes1", nullptr,
       [](Alien& a) { EXPECT_NEAR(a.anim_motion[0], -0.6f * 30.0f, NEAR); }},
      {"with gravity z neither counts nor moves", "MoveToward 30 0 0 10 goto yes2",
       [](Alien& a) {
         // Under gravity the height is left out. The 10 of height difference does not count, the
         // remaining distance is 0 and the command arrives at once, leaving the preset z motion of
         // 7 alone.
         a.flags[0] |= AF0_GRAVITY;
         a.anim_motion[2] = 7;
       },
       [](Alien& a) {
         EXPECT_EQ(a.anim_motion[2], 7.0f);
         EXPECT_EQ(ending(a), 2.0f);
       }},
      {"within 0.5 arrives at once", "MoveToward 30 0.2 0.2 0 goto yes3", nullptr,
       [](Alien& a) { EXPECT_EQ(ending(a), 2.0f); }},
  });
}

// These commands write a velocity worked out from where another alien or the hero stands. Rows in
// which nothing matches, or no throw is possible, expect the velocity to stay 0.
TEST_F(SecondRangeSelf, VelocityFromOtherAliensAndTheHero) {
  check({
      {"move away from an alien of a type and id", "MoveAwayFrom \"CRATE\" 2 10",
       [this](Alien& a) {
         spawn("CRATE", {3, 4, 0}, 2);
         // Any non-null path would do here; the row needs one to see that moving away drops it.
         a.path = at("c0");
       },
       [](Alien& a) {
         // The crate is 5 away at (3, 4), so the direction away is (-0.6, -0.8), and times 10 that
         // is (-6, -8).
         EXPECT_NEAR(a.vel[0], -6.0f, NEAR);
         EXPECT_NEAR(a.vel[1], -8.0f, NEAR);
         EXPECT_EQ(a.path, nullptr);
       }},
      {"another id is not it", "MoveAwayFrom \"CRATE\" 3 10", [this](Alien&) { spawn("CRATE", {3, 4, 0}, 2); },
       [](Alien& a) { EXPECT_EQ(a.vel[0], 0.0f); }},
      {"any id", "MoveAwayFrom \"CRATE\" 0xFFFFFFFF 5", [this](Alien&) { spawn("CRATE", {0, -2, 0}, 2); },
       [](Alien& a) { EXPECT_NEAR(a.vel[1], 5.0f, NEAR); }},
      {"a lob at the hero below", "LobAtHero 1 100",
       [](Alien& a) {
         // Falling 10 under a gravity of 64 takes sqrt(2 * 10 / 64) = 0.559 seconds. Covering 30
         // in that time needs about 53.7, below the top speed of 100. Drag is set to 0 so that
         // this simple formula holds.
         a.pos[2] = 10, a.gravity = 64, a.drag = 0;
         hero_at(30, 0, 0);
       },
       [](Alien& a) {
         EXPECT_NEAR(a.vel[0], 30.0f / std::sqrt(10.0f / 32.0f), 1e-2f);
         EXPECT_NEAR(a.vel[1], 0.0f, NEAR);
       }},
      {"a lob is held to its top speed", "LobAtHero 0 20 0",
       [](Alien& a) {
         // The same throw would again need about 53.7, so the top speed of 20 is what remains, now
         // along y.
         a.pos[2] = 10, a.gravity = 64;
         hero_at(0, 30, 0);
       },
       [](Alien& a) { EXPECT_NEAR(a.vel[1], 20.0f, NEAR); }},
      {"no lob at a target above", "LobAtHero 1 100",
       [](Alien& a) {
         a.gravity = 64;
         hero_at(30, 0, 5);
       },
       [](Alien& a) { EXPECT_EQ(a.vel[0], 0.0f); }},
      {"no lob straight down", "LobAtHero 1 100",
       [](Alien& a) {
         a.pos[2] = 10, a.gravity = 64;
         hero_at(0, 0, 0);
       },
       [](Alien& a) { EXPECT_EQ(a.vel[0] + a.vel[1], 0.0f); }},
      {"a random kick of half to one and a half times", "RandomKick 10 4", nullptr,
       [](Alien& a) {
         // The kick is random, so only its range can be tested: half to one and a half times 10
         // across, and the same share of 4 upward.
         const f32 h = std::hypot(a.vel[0], a.vel[1]);
         EXPECT_GE(h, 5.0f);
         EXPECT_LE(h, 15.0f);
         EXPECT_GE(a.vel[2], 2.0f);
         EXPECT_LE(a.vel[2], 6.0f);
       }},
      {"animation speed from the speed", "AnimSpeedFromSpeed 0 4", [](Alien& a) { a.speed = 2, a.anim_speed = 1; },
       [](Alien& a) { EXPECT_EQ(a.anim_speed, 15.0f); }},
      {"a distance of 0 leaves the animation speed", "AnimSpeedFromSpeed 0 0",
       [](Alien& a) { a.speed = 2, a.anim_speed = 1; }, [](Alien& a) { EXPECT_EQ(a.anim_speed, 1.0f); }},
  });
}

// The set-up commands fill the behaviour data and flags that other code acts on later; here just
// the stored values matter. Rows that switch something off also check that neighbouring state
// stays as it was.
TEST_F(SecondRangeSelf, BehaviourSetUps) {
  check({
      {"door options keep the door state", "SetDoorOptions 0xFFFFFFFF",
       [](Alien& a) { a.behaviour.door.door_word = DOOR_CLOSED; },
       [](Alien& a) { EXPECT_EQ(a.behaviour.door.door_word, 0xFFFFFFF8u); }},
      {"door sounds, NONE for none", "SetDoorSounds \"GRIND\" \"NONE\" \"CLUNK\" \"\"", nullptr,
       [](Alien& a) {
         // "NONE" is stored as a null pointer, while the other names stay readable as text. The
         // operands come in the order opening, closing, open, closed.
         EXPECT_STREQ(a.behaviour.door.opening_sound, "GRIND");
         EXPECT_EQ(a.behaviour.door.closing_sound, nullptr);
         EXPECT_STREQ(a.behaviour.door.open_sound, "CLUNK");
         EXPECT_STREQ(a.behaviour.door.closed_sound, "");
       }},
      {"door radius", "SetDoorRadius 12.5", nullptr,
       [](Alien& a) { EXPECT_EQ(a.behaviour.door.door_radius, 12.5f); }},
      {"pacing on", "SetPacing 1 40 1 2 3", nullptr,
       [](Alien& a) {
         // The operands after the switch are the distance and then three speeds. The middle one,
         // 2, also becomes the alien's path speed.
         EXPECT_EQ(a.behaviour.pacing.pace_distance, 40.0f);
         EXPECT_EQ(a.behaviour.pacing.pace_fast, 3.0f);
         EXPECT_EQ(a.path_speed, 2.0f);
         EXPECT_TRUE(a.flags[3] & AF3_PACING);
       }},
      {"pacing off reads nothing more", "SetPacing 0", [](Alien& a) { a.flags[3] = 0xFF; },
       [](Alien& a) {
         // All low flag bits start set, so clearing more than the pacing bit would show.
         EXPECT_EQ(a.flags[3], 0xFF & ~AF3_PACING);
         EXPECT_EQ(ending(a), 1.0f);
       }},
      {"pendulum", "SetPendulum 1 2 30 0.5 64", [](Alien& a) { a.pos[2] = 10, a.heading = 45; },
       [](Alien& a) {
         // The pivot height is 30 and the alien hangs at 10, so the rope is 30 - 10 = 20 long. The
         // turn goal is taken from the alien's heading at that moment.
         EXPECT_EQ(a.start_pos[1], 2.0f);
         EXPECT_EQ(a.behaviour.pendulum.rope_length, 20.0f);
         EXPECT_EQ(a.behaviour.pendulum.turn_goal, 45.0f);
         EXPECT_EQ(a.behaviour.pendulum.swing_gravity, 64.0f);
         EXPECT_TRUE(a.flags[2] & AF2_PENDULUM);
       }},
      {"weak points: the prefix length stays within the name", "SetWeakPoints \"WK\" 9 0x12345", nullptr,
       [](Alien& a) {
         EXPECT_TRUE(a.flags[1] & AF1_WEAK_POINTS);
         EXPECT_STREQ(a.behaviour.weak.weak_prefix, "WK");
         // The script asks for 9 characters but the name has 2, so the length is cut to 2 and a
         // comparison cannot run past its end.
         EXPECT_EQ(a.behaviour.weak.weak_prefix_len, 2);
         EXPECT_EQ(a.behaviour.weak.weak_value, 0x12345u);
         // The per-part fields hold 16 bits: 0x12345 keeps its low half, 0x2345, while weak_value
         // above keeps the whole number.
         EXPECT_EQ(a.behaviour.weak.part_value[7], 0x2345);
         EXPECT_EQ(a.behaviour.weak.part_hp[0], 0x2345);
       }},
      {"lines on", "SetLine 1 1 2 3 4 5 6 7 8 9 10 11 12", nullptr,
       [](Alien& a) {
         EXPECT_EQ(a.line_on, 1);
         EXPECT_EQ(a.line_flag, 0xFF);
         // Twelve numbers make two lines of six, each a start point and then an end point. The
         // first line's end begins with 4, and the second line's end finishes with 12.
         EXPECT_EQ(a.lines[0].line_to[0], 4.0f);
         EXPECT_EQ(a.lines[1].line_to[2], 12.0f);
       }},
      {"lines off", "SetLine 0", [](Alien& a) { a.line_on = 1, a.line_flag = 0xFF; },
       [](Alien& a) {
         EXPECT_EQ(a.line_flag, 0);
         // Switching off clears line_flag alone; line_on keeps its 1.
         EXPECT_EQ(a.line_on, 1);
       }},
      {"working fields",
       "SetRollRadius 2\n SetBlastReach 30\n SetPathHeadingOffset 180\n SetHitEffect 3\n SetTouchScale 1.5\n"
       " SetPitch2 -20\n SetLimitBox -1 -2 -3 1 2 3",
       nullptr,
       [](Alien& a) {
         // Seven commands run in a row, so one that misjudged its operand size would spoil those
         // after it. The pitch of -20 is kept as written and not wrapped to 340.
         EXPECT_EQ(a.behaviour.rolling.roll_radius, 2.0f);
         EXPECT_EQ(a.blast_reach_max, 30.0f);
         EXPECT_EQ(a.path_heading_offset, 180.0f);
         EXPECT_EQ(a.hit_effect, 3);
         EXPECT_EQ(a.hit_scale, 1.5f);
         EXPECT_EQ(a.pitch, -20.0f);
         EXPECT_EQ(a.limit_min[2], -3.0f);
         EXPECT_EQ(a.limit_max[1], 2.0f);
       }},
  });
}

// Links go through the linked field. Lists from living() come newest first, so index 0 is the
// alien spawned last and the running alien stands at the end.
TEST_F(SecondRangeSelf, LinksToOtherAliens) {
  check({
      {"pair up near aliens of a type once each", "PairUp \"CRATE\"",
       [this](Alien&) {
         spawn("CRATE", {0, 0, 0}, 2);
         spawn("CRATE", {50, 0, 0}, 3);
         spawn("CRATE", {90, 0, 0}, 4);
         spawn("CRATE", {300, 0, 0}, 5);
       },
       [this](Alien&) {
         // Newest first: 5 (alone), 4 with 3, then 2 finds only linked ones.
         const std::vector<Alien*> crates = living(arena(0));
         // Four crates and the running alien make five.
         ASSERT_EQ(crates.size(), 5u);
         EXPECT_EQ(crates[0]->linked, nullptr);
         EXPECT_EQ(crates[1]->linked, crates[2]);
         EXPECT_EQ(crates[2]->linked, crates[1]);
         EXPECT_EQ(crates[3]->linked, nullptr);
       }},
      {"pair up never takes a linked alien", "PairUp \"CRATE\"",
       [this](Alien& a) {
         // The older crate x is already linked to the running alien, so the new crate 10 away must
         // stay single and x must keep its link.
         Alien& x = spawn("CRATE", {0, 0, 0}, 2);
         spawn("CRATE", {10, 0, 0}, 3);
         x.linked = &a;
       },
       [this](Alien& a) {
         const std::vector<Alien*> all = living(arena(0));
         EXPECT_EQ(all[0]->linked, nullptr);
         EXPECT_EQ(all[1]->linked, &a);
       }},
      {"pair up 0 0 drops the link", "PairUp none 0", [this](Alien& a) { a.linked = &spawn("CRATE"); },
       [](Alien& a) {
         EXPECT_EQ(a.linked, nullptr);
         EXPECT_EQ(ending(a), 1.0f);
       }},
      {"pair up 0 1 keeps it", "PairUp none 1", [this](Alien& a) { a.linked = &spawn("CRATE"); },
       [](Alien& a) { EXPECT_NE(a.linked, nullptr); }},
      {"pick another by name", "PickOther \"CRATE\"", [this](Alien&) { spawn("CRATE", {5, 0, 0}, 2); },
       [](Alien& a) {
         ASSERT_NE(a.linked, nullptr);
         EXPECT_EQ(a.linked->pos[0], 5.0f);
       }},
      {"pick the nearest by name", "PickOther mode 1 \"CRATE\"",
       [this](Alien&) {
         // The nearer crate is the older one, so merely taking the newest match would fail this
         // row.
         spawn("CRATE", {5, 0, 0}, 2);
         spawn("CRATE", {50, 0, 0}, 3);
       },
       [](Alien& a) {
         ASSERT_NE(a.linked, nullptr);
         EXPECT_EQ(a.linked->pos[0], 5.0f);
       }},
  });
}

// These commands choose a target point and a motion mode and leave the moving to later frames. In
// the two rows where a dodge must not happen, both labels lead to the same yes label, so taking
// either would show up as ending 2.
TEST_F(SecondRangeSelf, MovesStartedBySecondSpecialAndDodge) {
  check({
      {"approach the second special", "ApproachSecondSpecial 4",
       [this](Alien& a) {
         hero_damp.special_alien_2 = &spawn("CRATE", {0, 0, 1}, 2);
         a.pos[0] = 10;
         a.path = at("c0");
       },
       [](Alien& a) {
         // The target lies 4 from the special alien on the side the alien comes from. The sideways
         // part is only bounded, within 4 either way.
         EXPECT_NEAR(a.move_target[0], 4.0f, NEAR);
         EXPECT_LE(std::fabs(a.move_target[1]), 4.0f);
         EXPECT_NEAR(a.move_target[2], 3.5f, NEAR);
         EXPECT_EQ(a.motion_mode, 78);
         EXPECT_EQ(a.path, nullptr);
       }},
      {"no second special", "ApproachSecondSpecial 4", nullptr, [](Alien& a) { EXPECT_EQ(a.motion_mode, 0); }},
      {"dodge without a linked alien goes on", "DodgeLinked yes1 yes1", nullptr,
       [](Alien& a) { EXPECT_EQ(ending(a), 1.0f); }},
      {"dodge sideways from the line of fire", "DodgeLinked c2 yes3",
       [this](Alien& a) {
         a.pos[0] = 10;
         a.linked = &spawn("CRATE", {10, 5, 0}, 2);
         a.stuck_count = 3;
       },
       [](Alien& a) {
         // The point is 20 from the alien at 60 degrees: x is 10 + 20 * cos 60 = 20 and y is 20 *
         // sin 60 = 17.32.
         EXPECT_NEAR(a.move_target[0], 20.0f, NEAR);
         EXPECT_NEAR(a.move_target[1], 20.0f * std::sin(60.0f * 3.14159265f / 180.0f), NEAR);
         EXPECT_EQ(a.motion_mode, 43);
         EXPECT_EQ(a.stuck_count, 0);
         EXPECT_EQ(ending(a), 2.0f);
       }},
      {"a linked alien far off the line is left", "DodgeLinked yes4 yes4",
       [this](Alien& a) {
         a.pos[0] = 10;
         a.linked = &spawn("CRATE", {-10, 0, 0}, 2);
       },
       [](Alien& a) { EXPECT_EQ(ending(a), 1.0f); }},
  });
}

TEST_F(SecondRangeSelf, HelpersTheCommandsCallOn) {
  check({
      {"the camera pitch follows the alien", "CameraPitchToward 1 2", [](Alien&) { camera_block = CameraBlock{}; },
       [](Alien& a) {
         // check() does not reset camera_block, so the row clears it itself before looking for the
         // driven flag.
         EXPECT_EQ(camera_block.pitch_driven, 1);
         EXPECT_TRUE(a.vars[3] == 1.0f);
       }},
      {"mode 0 reads no value", "CameraPitchToward 0", nullptr, [](Alien& a) { EXPECT_EQ(ending(a), 1.0f); }},
      {"door animations are kept as the operands that name them", "SetDoorAnims @OPEN @SHUT",
       [](Alien& a) { a.behaviour.door.open_anim = reinterpret_cast<const u8*>(&a); },
       [](Alien& a) {
         // The command stores the address of the operand inside the loaded image, and the name is
         // looked up from there. The row first plants an address outside the image, so a command
         // that left the field alone would be noticed.
         const std::span<const u8> image{command_file.image, command_file.size};
         EXPECT_STREQ(overlay_operand_name(a.behaviour.door.open_anim, image), "OPEN");
         EXPECT_STREQ(overlay_operand_name(a.behaviour.door.close_anim, image), "SHUT");
       }},
      {"a lane x within the lane", "PickLaneX -10 10 100", [](Alien&) { hero_at(0, 500, 0); },
       [](Alien& a) {
         // The x is picked at random, so only the lane's limits are tested.
         EXPECT_GE(a.pos[0], -10.0f);
         EXPECT_LE(a.pos[0], 10.0f);
       }},
      {"easing away from a neighbour", "AvoidNeighbours", [this](Alien&) { spawn("CRATE", {0.5f, 0, 0}, 2); },
       [](Alien& a) { EXPECT_NEAR(a.heading, 45.0f, 1e-3f); }},
  });
}

// The same distance test stands before and after SetRole 2. The hero at (3, 4) is exactly 5 away
// and the decoy 100, so the first test must fail and the second must match; 2 in variable 0 means
// the role was not needed.
TEST_F(SecondRangeSelf, RoleTwoAimsTheRestOfTheRunAtTheHero) {
  load_level_script(
      "main: IfTargetDistanceXY eq 5 goto bad\n SetRole 2\n IfTargetDistanceXY eq 5 goto yes\n EndRun\n"
      "yes: SetVar own.0 1\n EndRun\nbad: SetVar own.0 2\n EndRun\n");
  Alien& a = spawn("XG");
  Alien& decoy = spawn("CRATE", {100, 0, 0}, 2);
  hero_damp.special_alien_1 = &decoy;
  hero_at(3, 4, 0);
  a.resume = at("main");
  alien_run_commands(a);
  EXPECT_EQ(a.vars[0], 1.0f);
  EXPECT_EQ(a.role, 2);
  // The decoy belongs to this test, so the global pointer to it is dropped.
  hero_damp.special_alien_1 = nullptr;
}

TEST_F(SecondRangeSelf, RoleZeroStopsBeingTracked) {
  load_level_script("main: SetRole 0\n EndRun\n");
  Alien& a = spawn("XG");
  a.role = 1;
  // The pool must already point at this alien, otherwise the null below would prove nothing.
  alien_pool.tracked_alien = &a;
  a.resume = at("main");
  alien_run_commands(a);
  EXPECT_EQ(alien_pool.tracked_alien, nullptr);
}

// BlowUp does not return to its own script: the SetVar after it must not run, and resume moves to
// the death script.
TEST_F(SecondRangeSelf, BlowUpEndsTheRunAndHandsOverToTheDeathScript) {
  load_level_script("main: BlowUp 0 0 0.5\n SetVar own.0 1\n EndRun\ndeath: Wait 1\n");
  Alien& a = spawn("XG");
  a.death_script = at("death");
  a.bounds_min[2] = 0, a.bounds_max[2] = 4;
  a.resume = at("main");
  alien_run_commands(a);
  EXPECT_EQ(a.vars[0], 0.0f);
  EXPECT_TRUE(a.flags[0] & AF0_INERT);
  // The height 0..4 is scaled by 0.5 about its middle, 2, which gives 1..3.
  EXPECT_EQ(a.bounds_min[2], 1.0f);
  EXPECT_EQ(a.bounds_max[2], 3.0f);
  EXPECT_EQ(a.resume, at("death"));
}

// The same two touching aliens serve both halves. With option 2 a label follows and contact
// branches to it; with option 1 no label is read.
TEST_F(SecondRangeSelf, TouchDamageBranchesOnContactAndEndsWithoutHealth) {
  load_level_script(
      "main: TouchDamage 2 5 2 hit\n SetVar own.0 1\n EndRun\nhit: SetVar own.0 2\n EndRun\n"
      "self: TouchDamage 2 5 1\n SetVar own.0 1\n EndRun\ndeath: Wait 1\n");
  Alien& a = spawn("XG");
  Alien& b = spawn("XG", {0.5f, 0, 0}, 2);
  b.health = 20;
  a.resume = at("main");
  alien_run_commands(a);
  // 2 means the hit label was reached; the other alien loses the 5 of damage, 20 to 15.
  EXPECT_EQ(a.vars[0], 2.0f);
  EXPECT_EQ(b.health, 15);
  EXPECT_EQ(b.hit_part, 0xFD);

  // Options bit 1: the toucher dies of the contact, and its run ends there.
  a.vars[0] = 0;
  a.death_script = at("death");
  a.resume = at("self");
  alien_run_commands(a);
  EXPECT_EQ(a.health, 0);
  EXPECT_EQ(a.vars[0], 0.0f);
}

// The turn completes first, so the heading is 90, and then its action returns with no gosub open.
// That clears resume, which stops the script for good instead of ending one run.
TEST_F(SecondRangeSelf, AReturnTakenAtDepthZeroStopsTheScript) {
  load_level_script("main: TurnToward 3000 90 return\n SetVar own.0 1\n EndRun\n");
  Alien& a = spawn("XG");
  a.resume = at("main");
  alien_run_commands(a);
  EXPECT_EQ(a.resume, nullptr);
  EXPECT_EQ(a.vars[0], 0.0f);
  EXPECT_EQ(a.heading, 90.0f);
  EXPECT_TRUE(logged("Gosub underflow on XG ID 0")) << log_text();
}

}  // namespace
