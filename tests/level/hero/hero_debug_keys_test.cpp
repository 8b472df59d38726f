// The developer keys: each acts only while its developer group is on (and,
// for the keys that move the hero or his sprite, while pausing is enabled),
// and each does what it says once the group lets it.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "level/hero/hero_fixture.h"
#include "level/hero/ride.h"
#include "level/traverse/traverse.h"
#include "render/backdrop.h"
#include "render/scene_walk.h"
#include "shell/run/error_log.h"
#include "shell/input/keyboard.h"
#include "support/temp_dir.h"

namespace {

// Presses keys by writing key_flags, calls hero_debug_keys() and looks at what moved in the hero,
// camera, arena and drawing globals. The main test takes each entry of a key table through three
// combinations of group switches and pausing, and compares the globals with a snapshot taken just
// before the call. The later tests check the sizes and limits of single keys. hero_debug_keys()
// leaves the key flags standing, so a repeated call acts as a key still held, and a test has to
// clear them before pressing another.
class HeroDebugKeysTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    key_flags = KeyFlags{};
    // Starts with the groups off, so a test turns on just the ones it is about.
    groups_off();
    shell.pause_enabled = 1;
    shell.debug_boxes = 0;
    BackdropMode = 0;
    ObjectSortFlag = 1;
    PartSplitFlag = 1;
    std::strcpy(arena_.name, "ROOM1");
    // Well inside -30..30, so both height keys have room to move it.
    arena_.rest_pitch = 4.0f;
    // The height keys write through this pointer and snapshot() reads through it, so it has to be
    // set before either runs.
    hero_damp.current_arena = &arena_;
    camera_block.zoom = 2.4f;
  }
  // These switches and drawing flags are globals that HeroTest does not restore; left changed,
  // they would carry over into later tests.
  void TearDown() override {
    key_flags = KeyFlags{};
    groups_off();
    shell.pause_enabled = 0;
    shell.debug_boxes = 0;
    shell.development_mode = 0;
    BackdropMode = 0;
    ObjectSortFlag = 1;
    PartSplitFlag = 1;
    HeroTest::TearDown();
  }
  static void groups_off() {
    shell.debug_keys_v = shell.debug_keys_m = shell.debug_keys_d = 0;
    shell.debug_keys_t = shell.debug_keys_g = shell.debug_keys_l = 0;
  }
};

// What a key changes, seen against the state before it was pressed.
struct Before {
  // Held by value, so the hero's fields can be compared after the live record has changed.
  HeroDamp damp;
  CameraBlock camera;
  // Kept apart because the copied hero record holds just a pointer to the arena, through which the
  // old height could no longer be seen.
  f32 rest_pitch;
  i32 backdrop, object_sort, part_split, debug_boxes;
  unsigned log_lines;
};

// One key and how to judge it: press sets the flags, group names the switch that must be on, and
// acted compares the globals now with the snapshot.
struct KeyCase {
  const char* what;
  void (*press)(KeyFlags&);
  // A pointer to member, so one loop can turn on whichever switch belongs to the key.
  i32 ShellState::*group;
  bool needs_pausing;
  bool (*acted)(const Before&);
};

// Each acted check must also stay false while any other key of the table is pressed. That is why
// the two sprite keys test for exactly one step in their own direction, and why the Shift forms
// have entries of their own: Shift must replace the plain action, not add to it.
const KeyCase kCases[] = {
    {"F5 fly mode", [](KeyFlags& k) { k.f5_hit = 1; }, &ShellState::debug_keys_m, true,
     [](const Before& b) { return hero_damp.physics_on != b.damp.physics_on; }},
    {"Shift F5 aliens", [](KeyFlags& k) { k.f5_hit = k.shift_down = 1; }, &ShellState::debug_keys_m, false,
     [](const Before& b) { return hero_damp.aliens_on != b.damp.aliens_on; }},
    {"PgUp up", [](KeyFlags& k) { k.pgup_down = 1; }, &ShellState::debug_keys_m, true,
     [](const Before& b) { return hero_damp.pos.z > b.damp.pos.z; }},
    {"PgDn down", [](KeyFlags& k) { k.pgdn_down = 1; }, &ShellState::debug_keys_m, true,
     [](const Before& b) { return hero_damp.pos.z < b.damp.pos.z; }},
    {"F6 backdrop mode", [](KeyFlags& k) { k.f6_hit = 1; }, &ShellState::debug_keys_v, false,
     [](const Before& b) { return BackdropMode != b.backdrop; }},
    {"Home zoom in", [](KeyFlags& k) { k.home_down = 1; }, &ShellState::debug_keys_v, false,
     [](const Before& b) { return camera_block.zoom > b.camera.zoom; }},
    {"End zoom out", [](KeyFlags& k) { k.end_down = 1; }, &ShellState::debug_keys_v, false,
     [](const Before& b) { return camera_block.zoom < b.camera.zoom; }},
    {"Insert camera height", [](KeyFlags& k) { k.insert_down = 1; }, &ShellState::debug_keys_v, false,
     [](const Before& b) { return hero_damp.current_arena->rest_pitch > b.rest_pitch; }},
    {"Delete camera height", [](KeyFlags& k) { k.delete_down = 1; }, &ShellState::debug_keys_v, false,
     [](const Before& b) { return hero_damp.current_arena->rest_pitch < b.rest_pitch; }},
    {"Shift Insert tilt", [](KeyFlags& k) { k.insert_down = k.shift_down = 1; }, &ShellState::debug_keys_v, false,
     [](const Before& b) { return camera_block.roll_offset > b.camera.roll_offset; }},
    {"' sprite up", [](KeyFlags& k) { k.quote_hit = 1; }, &ShellState::debug_keys_v, true,
     [](const Before& b) { return hero_damp.sprite_dy == b.damp.sprite_dy - 1; }},
    {"= sprite down", [](KeyFlags& k) { k.equals_hit = 1; }, &ShellState::debug_keys_v, true,
     [](const Before& b) { return hero_damp.sprite_dy == b.damp.sprite_dy + 1; }},
    {"F9 boxes", [](KeyFlags& k) { k.f9_hit = 1; }, &ShellState::debug_keys_d, false,
     [](const Before& b) { return hero_damp.show_boxes != b.damp.show_boxes && shell.debug_boxes != b.debug_boxes; }},
    {"\\ object sort", [](KeyFlags& k) { k.backslash_hit = 1; }, &ShellState::debug_keys_d, false,
     [](const Before& b) { return ObjectSortFlag != b.object_sort; }},
    {"Shift \\ part split", [](KeyFlags& k) { k.backslash_hit = k.shift_down = 1; }, &ShellState::debug_keys_d, false,
     [](const Before& b) { return PartSplitFlag != b.part_split; }},
    {"Shift F9 arena statistics", [](KeyFlags& k) { k.f9_hit = k.shift_down = 1; }, &ShellState::debug_keys_d, false,
     [](const Before& b) { return error_log_count() > b.log_lines; }},
};

Before snapshot() {
  // The values follow the order of the fields in Before; a field added in the middle has to be
  // added here at the same place.
  return {hero_damp, camera_block, hero_damp.current_arena->rest_pitch, BackdropMode, ObjectSortFlag, PartSplitFlag,
          shell.debug_boxes, error_log_count()};
}

TEST_F(HeroDebugKeysTest, EachKeyActsAloneAndOnlyWhileItsGroupAndPausingAllowIt) {
  TempDir dir{true};
  shell.development_mode = 1;  // the statistics go to the log
  i32 ShellState::*const groups[] = {&ShellState::debug_keys_v, &ShellState::debug_keys_m, &ShellState::debug_keys_d,
                                     &ShellState::debug_keys_t, &ShellState::debug_keys_g, &ShellState::debug_keys_l};
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(c.what);
    struct Setting {
      bool own_group, other_groups, pausing, acts;
    };
    // Pausing is off in the last row, where a key still acts unless it is one that needs pausing.
    const Setting settings[] = {
        {true, false, true, true},                // its group on
        {false, true, true, false},               // every other group on, its own off
        {true, true, false, !c.needs_pausing},    // pausing disabled
    };
    for (const Setting& s : settings) {
      groups_off();
      for (auto g : groups) shell.*g = s.other_groups;
      // After the loop, which has just written this group along with the others; the other way
      // round its own setting would be lost.
      shell.*c.group = s.own_group;
      shell.pause_enabled = s.pausing;
      key_flags = KeyFlags{};
      c.press(key_flags);
      // Taken anew for each setting, as the globals are not reset in between and drift from one
      // key to the next.
      const Before before = snapshot();
      hero_debug_keys();
      EXPECT_EQ(c.acted(before), s.acts) << "own group " << s.own_group << ", pausing " << s.pausing;
      // Runs for the refused settings as well, so a key that is held back must not set off another
      // one either.
      for (const KeyCase& other : kCases) {
        if (&other == &c) continue;
        EXPECT_FALSE(other.acted(before)) << "also did: " << other.what;
      }
    }
  }
}

TEST_F(HeroDebugKeysTest, FlyModeStandsTheHeroAndComesBack) {
  shell.debug_keys_m = 1;
  HeroDamp& d = hero_damp;
  // A hero in mid-jump with hang, parachute and fall speed set, so that each has something to be
  // cleared.
  d.state = DAMP_JUMP;
  d.state_prio = 7;
  d.anim_state = DAMP_JUMP;
  d.vz = 30.0f;
  d.hang = 1;
  d.chute_open = 1;
  d.air_value = 12.0f;
  d.jump_flag = 1;
  key_flags.f5_hit = 1;
  hero_debug_keys();
  EXPECT_EQ(d.physics_on, 0);
  EXPECT_EQ(d.collide_on, 0);
  EXPECT_EQ(d.state, DAMP_STILL);
  // The request is set to standing along with the state, so no earlier request is left to take him
  // out of it.
  EXPECT_EQ(hero_request.req_state, DAMP_STILL);
  EXPECT_EQ(d.state_prio, 0);
  EXPECT_EQ(d.anim_state, 0);
  EXPECT_EQ(d.vz, 0.0f);
  EXPECT_EQ(d.hang, 0);
  EXPECT_EQ(d.chute_open, 0);
  EXPECT_EQ(d.air_value, 0.0f);
  EXPECT_EQ(d.jump_flag, 0);

  // Back to normal control: collision follows, the hero's state is his own.
  d.state = DAMP_FALL;
  // F5 is still set from the first press, so this call switches back.
  hero_debug_keys();
  EXPECT_EQ(d.physics_on, 1);
  EXPECT_EQ(d.collide_on, 1);
  EXPECT_EQ(d.state, DAMP_FALL);
}

TEST_F(HeroDebugKeysTest, TheMovesFollowTheFrameAndStayInTheirRanges) {
  shell.debug_keys_m = shell.debug_keys_v = 1;
  clock(2, 2.0f);  // a slow frame: twice the nominal time
  hero_damp.vz = -20.0f;
  key_flags.pgup_down = 1;
  hero_debug_keys();
  // 66.66667 a second over a frame of 2/30 s lifts him from 0 to about 4.4444.
  EXPECT_NEAR(hero_damp.pos.z, 66.66667f * 2.0f / 30.0f, 1e-4f);
  // The move also cancels the fall speed, so he does not drop with the old 20 afterwards.
  EXPECT_EQ(hero_damp.vz, 0.0f);

  key_flags = KeyFlags{};
  key_flags.home_down = 1;
  hero_debug_keys();
  // One factor of 1.05 a call, giving 2.52, even though this frame is twice as long: the zoom does
  // not follow the clock.
  EXPECT_NEAR(camera_block.zoom, 2.4f * 1.05f, 1e-5f);
  key_flags = KeyFlags{};
  key_flags.end_down = 1;
  hero_debug_keys();
  // End divides by the same 1.05, so a press of each comes back to 2.4.
  EXPECT_NEAR(camera_block.zoom, 2.4f, 1e-5f);

  // The camera height moves by 0.8 a nominal frame, within -30..30, and the
  // camera takes it at once.
  key_flags = KeyFlags{};
  key_flags.insert_down = 1;
  hero_debug_keys();
  EXPECT_NEAR(arena_.rest_pitch, 4.0f + 1.6f, 1e-5f);
  EXPECT_EQ(camera_block.pitch, arena_.rest_pitch);
  // At 1.6 a call the height goes from 5.6 past 30 on the 16th call; the rest push against the
  // limit.
  for (int i = 0; i < 40; ++i) hero_debug_keys();
  EXPECT_EQ(arena_.rest_pitch, 30.0f);

  // The tilt: 1/9 of a degree a nominal frame, within -25..25.
  key_flags = KeyFlags{};
  key_flags.delete_down = key_flags.shift_down = 1;
  hero_debug_keys();
  EXPECT_NEAR(camera_block.roll_offset, -0.2222222f, 1e-5f);
  EXPECT_EQ(arena_.rest_pitch, 30.0f) << "Shift moves the tilt only";
  // 200 calls of 0.2222 would add up to about 44, well past the limit of 25.
  for (int i = 0; i < 200; ++i) hero_debug_keys();
  EXPECT_EQ(camera_block.roll_offset, -25.0f);
}

TEST_F(HeroDebugKeysTest, OnTheStrikeCraftZoomMovesItsViewDistanceWithinItsRange) {
  shell.debug_keys_v = 1;
  clock(1, 1.0f);
  Alien craft{};
  hero_damp.control_alien = &craft;
  // The ride and the strike record both name this craft, and its last flown frame is 9 against the
  // current 10, which counts as being flown now.
  ride_state.strike_craft = &craft;
  hero_damp.frame_count = 10;
  ride_state.strike_frame = 9;
  ride_state.strike_view_distance = 21.5f;
  key_flags.home_down = 1;
  hero_debug_keys();
  // One unit a nominal frame: 21.5 - 1 = 20.5. The next call would reach 19.5 and is held at 20.
  EXPECT_FLOAT_EQ(ride_state.strike_view_distance, 20.5f);
  hero_debug_keys();
  EXPECT_FLOAT_EQ(ride_state.strike_view_distance, 20.0f) << "not nearer than 20";
  EXPECT_FLOAT_EQ(camera_block.zoom, 2.4f) << "the camera's zoom is left alone";
  key_flags = KeyFlags{};
  key_flags.end_down = 1;
  // One more unit would make 200.5, so the far limit shows in a single call.
  ride_state.strike_view_distance = 199.5f;
  hero_debug_keys();
  EXPECT_FLOAT_EQ(ride_state.strike_view_distance, 200.0f) << "not farther than 200";
  // A craft not flown lately: the keys zoom the camera again.
  ride_state.strike_frame = 2;
  hero_debug_keys();
  // Eight frames behind is too long ago, so End divides the camera's zoom by 1.05 again, to about
  // 2.2857.
  EXPECT_NEAR(camera_block.zoom, 2.4f * 0.952381f, 1e-5f);
  // Both records hold the address of a local alien and must drop it before it goes out of scope.
  hero_damp.control_alien = nullptr;
  ride_state = RideState{};
}

TEST_F(HeroDebugKeysTest, TheBackdropModeCyclesAndIsWhatTheScriptsSet) {
  shell.debug_keys_v = 1;
  key_flags.f6_hit = 1;
  // The set-up starts at 0, so the fourth press shows the cycle closing.
  const i32 expected[] = {1, -1, 0, 1};
  for (i32 mode : expected) {
    hero_debug_keys();
    EXPECT_EQ(BackdropMode, mode);
    // The key changes both values together, so the number scripts write and the mode in use stay
    // the same.
    EXPECT_EQ(backdrop_number, mode);
  }
  // A value a script set goes back to the picture.
  backdrop_number = 5;
  hero_debug_keys();
  // 5 is no step of the cycle, and such a value leads to 0 rather than to a neighbour.
  EXPECT_EQ(BackdropMode, 0);
}

TEST_F(HeroDebugKeysTest, ArenaStatisticsNameTheArena) {
  TempDir dir{true};
  shell.development_mode = 1;
  // Starts the log afresh, so the lines found below come from this key press.
  error_log_reset();
  shell.debug_keys_d = 1;
  key_flags.f9_hit = key_flags.shift_down = 1;
  hero_debug_keys();
  std::ifstream f("debug.err");
  std::stringstream s;
  s << f.rdbuf();
  EXPECT_NE(s.str().find("Stats arena ROOM1"), std::string::npos);
  EXPECT_NE(s.str().find("Total memblock size"), std::string::npos);

  hero_damp.current_arena = nullptr;  // between arenas: logged without a name
  // Nothing is checked afterwards: the point is that the call returns without reading through the
  // null arena.
  hero_debug_keys();
}

}  // namespace
