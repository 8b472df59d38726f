// Force feedback: the record's bytes as the library gets them each frame,
// the requests and their limits, the library absent, failing or real.
#include <gtest/gtest.h>

#include "level/traverse/arena.h"
#include "level/hero/hero.h"
#include "level/hero/sniper.h"
#include "platform/force_feedback.h"
#include "platform_fixture.h"
#include "shell/bytes.h"
#include "sys/win32_state.h"

namespace {

// A library built into the test: it keeps every record it is sent and
// answers with the results the test sets.
struct FakeLibrary {
  std::vector<FfEffectBytes> records;
  // 0 means success; the tests set another value to make that call fail.
  i32 init_result = 0, effect_result = 0, exit_result = 0;
  int inits = 0, exits = 0;
};
// The entry points are plain function pointers with no context argument, so their state has to be
// global. SetUp puts a new one here for each test.
FakeLibrary fake;

i32 fake_init(const char*, const char*) {
  ++fake.inits;
  return fake.init_result;
}
i32 fake_exit() {
  ++fake.exits;
  return fake.exit_result;
}
// The bytes are copied because the record belongs to the caller. It is kept before the result is
// returned, so a send that fails still counts as one record.
i32 fake_effect(const void* record) {
  FfEffectBytes b;
  std::memcpy(b.data(), record, b.size());
  fake.records.push_back(b);
  return fake.effect_result;
}

// The order matters: the test for a partial library takes entries 0 and 2, which leaves out the
// exit function.
const Win32ModuleExport kFakeExports[] = {
    {"ZULFF_InitSystem", reinterpret_cast<FARPROC>(fake_init)},
    {"ZULFF_ExitSystem", reinterpret_cast<FARPROC>(fake_exit)},
    {"ZULFF_SIM_Effect", reinterpret_cast<FARPROC>(fake_effect)},
};

// Segments the wall probe was asked about, and which of them hit.
std::vector<std::pair<Vec3, Vec3>> queries;
// Just its address is used, as a result that is not null.
BspNode wall_node{};
// Stands in for the wall query and hits when a segment runs more than 1 unit towards +x. The
// margin keeps a tiny x from the rounding of a sine or cosine from counting as a hit. The distance
// output is not written.
const BspNode* query_hits_when_x_grows(const f32 start[3], const f32 end[3], const ArenaBlock&, f32*) {
  queries.emplace_back(Vec3{start[0], start[1], start[2]}, Vec3{end[0], end[1], end[2]});
  return end[0] > start[0] + 1 ? &wall_node : nullptr;
}

// Offsets are in bytes, four to a field: the context, field 13 counting from 0, is at 52.
i32 at(const FfEffectBytes& b, size_t offset) { return get_i32le(b.data() + offset); }

// The effect record, the hero and the fake library are globals, so SetUp resets them after the
// base has run. TearDown goes the other way and shuts the input down before the base fixture is
// torn down.
class ForceFeedbackTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    fake = FakeLibrary{};
    queries.clear();
    force_feedback_reset();
    hero_damp = HeroDamp{};
    SniperView = 0;
  }
  void TearDown() override {
    input_shutdown();
    force_feedback_reset();
    PlatformTest::TearDown();
  }
  // The platform with a joystick that reports force feedback (or not),
  // switched on by the player.
  void start(bool with_ff, bool fake_library = true) {
    // The joystick is described and the library registered before input_init runs. With
    // `fake_library` false the test decides what stands under the library's name: nothing, a
    // partial table or the real one.
    config.JoyOn = 1;
    ASSERT_EQ(platform_init(nullptr, nullptr, "", 0), 1);
    headless.joystick_axes = 2;
    headless.joystick_force_feedback = with_ff;
    if (fake_library) win32_module_register("ZUL_FF.DLL", kFakeExports);
    input_init(nullptr, platform_window.window);
  }
  // This is the live record that requests write to, not a copy of what was last sent.
  static FfEffect& effect() { return force_feedback.effect; }
};

}  // namespace

TEST(FfEffectRecord, FieldsLieAtTheirOffsets) {
  FfEffect e{};
  // The pointers are listed in the order of the record, and each field gets its own value, so two
  // swapped fields would show. 28 fields of 4 bytes end at 112, where the squared distance
  // follows, then the angle at 116.
  i32* fields[] = {&e.size,          &e.playing,      &e.loop_kind,        &e.weapon_fired,    &e.item_collected,
                   &e.push_strength, &e.push_angle,   &e.state_entry,      &e.landing,         &e.parachute,
                   &e.falling,       &e.state_901,    &e.control_event,    &e.context,         &e.step_kind,
                   &e.step_a,        &e.step_b,       &e.anim_end,         &e.state_701,       &e.sniper,
                   &e.impact_direction, &e.impact_magnitude, &e.health_gain, &e.wall_right,    &e.wall_left,
                   &e.wall_ahead,    &e.wall_behind,  &e.hit_kind};
  for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = i32(1000 + i);
  e.hit_distance_sq = 2.5f;
  e.hit_angle = -7;
  const FfEffectBytes b = ff_effect_bytes(e);
  ASSERT_EQ(b.size(), 120u);
  for (size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(at(b, 4 * i), i32(1000 + i)) << 4 * i;
  EXPECT_EQ(get_f32le(b.data() + 112), 2.5f);
  EXPECT_EQ(at(b, 116), -7);
}

TEST_F(ForceFeedbackTest, EachFrameSendsPlayingAndContextByMode) {
  start(true);
  InitForceFeedback();
  ASSERT_EQ(FfIsActive(), 1);
  EXPECT_EQ(fake.inits, 1);
  struct Case {
    u8 mode, menu;
    i32 end_level;
    i32 playing, context;
  } cases[] = {
      {MODE_FREE_FALL, 0, 0, 1, 0}, {MODE_TRAVERSE, 0, 0, 1, 1}, {MODE_TRAVERSE, 0, 1, 1, 2},
      {MODE_STREAM, 0, 0, 1, 3},    {MODE_STATS, 0, 0, 0, 3},     {MODE_TRAVERSE, 4, 0, 0, 3},
      {MODE_TRAVERSE, 4, 0, 0, 3},
  };
  // The cases build on each other. The stats and menu rows send playing 0 and expect context 3,
  // which is left over from the stream row before them.
  for (const Case& c : cases) {
    shell.GameMode = c.mode;
    shell.MenuState = c.menu;
    hero_damp.end_level = c.end_level;
    FfUpdateFrame();
    ASSERT_FALSE(fake.records.empty());
    const FfEffectBytes& b = fake.records.back();
    EXPECT_EQ(at(b, 0), 120);
    EXPECT_EQ(at(b, 4), c.playing) << int(c.mode) << "/" << int(c.menu);
    EXPECT_EQ(at(b, 52), c.context) << int(c.mode) << "/" << int(c.menu);
  }
  // The last two cases are the same, so this also shows that an unchanged record is sent again.
  EXPECT_EQ(fake.records.size(), std::size(cases));
  // The argument is the pause state, so 0 sends playing 1 and 1 sends playing 0, each at once and
  // without waiting for a frame.
  FfPause(0);
  EXPECT_EQ(at(fake.records.back(), 4), 1);
  FfPause(1);
  EXPECT_EQ(at(fake.records.back(), 4), 0);
  // The joystick switched off: nothing more is sent.
  config.JoyOn = 0;
  FfUpdateFrame();
  FfPause(0);
  EXPECT_EQ(fake.records.size(), std::size(cases) + 2);
  config.JoyOn = 1;
  ExitForceFeedback();
  EXPECT_EQ(fake.exits, 1);
}

TEST_F(ForceFeedbackTest, TheLevelFillsTheHeroAndTheFourWalls) {
  start(true);
  InitForceFeedback();
  // With the query replaced, the arena can stay empty, and its answers depend on the segment's
  // direction alone.
  force_feedback.ray_query = query_hits_when_x_grows;
  Arena arena{};
  hero_damp.current_arena = &arena;
  hero_damp.pos = Vec3{10, 20, 30};
  hero_damp.heading = 90;  // along +y: right is +x, left -x
  hero_damp.chute_open = 1;
  hero_damp.vz = -2;
  hero_damp.state = 901;
  SniperView = 1;
  shell.GameMode = MODE_TRAVERSE;
  FfUpdateFrame();
  // `b` refers into the vector and is read before the next frame is sent, because a further
  // push_back may move the storage.
  const FfEffectBytes& b = fake.records.back();
  EXPECT_EQ(at(b, 36), 1) << "parachute";
  EXPECT_EQ(at(b, 40), 1) << "falling with nothing under him";
  EXPECT_EQ(at(b, 44), 1) << "state 901";
  EXPECT_EQ(at(b, 76), 1) << "sniper view";
  EXPECT_EQ(at(b, 92), 1) << "wall right";
  EXPECT_EQ(at(b, 96), 0) << "wall left";
  EXPECT_EQ(at(b, 100), 0) << "wall ahead";
  EXPECT_EQ(at(b, 104), 0) << "wall behind";
  ASSERT_EQ(queries.size(), 4u);
  // The probes run level, 4 above the hero's position: 30 + 4 = 34.
  for (const auto& [from, to] : queries) {
    EXPECT_FLOAT_EQ(from.z, 34);
    EXPECT_FLOAT_EQ(to.z, 34);
  }
  // The queries come in the order ahead, behind, right, left. From (10, 20) facing +y they end at
  // y 22, y 10, x 14 and x 6, so the one to the right is the one that hits.
  EXPECT_NEAR(queries[0].second.y, 22, 1e-4);  // ahead 2
  EXPECT_NEAR(queries[1].second.y, 10, 1e-4);  // behind 10
  EXPECT_NEAR(queries[2].second.x, 14, 1e-4);  // right 4
  EXPECT_NEAR(queries[3].second.x, 6, 1e-4);   // left 4
  // Standing on a surface is not falling; the free fall leaves the hero's
  // fields as they were.
  const f32 floor_normal[3] = {0, 0, 1};
  // A surface under the hero is enough to end the fall: vz is still -2.
  hero_damp.surface = floor_normal;
  FfUpdateFrame();
  EXPECT_EQ(at(fake.records.back(), 40), 0);
  shell.GameMode = MODE_FREE_FALL;
  // The parachute is closed here but the record still says 1, because free fall does not refresh
  // the hero's fields. The next frame in the level brings it to 0.
  hero_damp.chute_open = 0;
  FfUpdateFrame();
  EXPECT_EQ(at(fake.records.back(), 36), 1);
  // A menu over the level sends playing 0 in the level's context, and the
  // hero as he is.
  shell.GameMode = MODE_TRAVERSE;
  FfUpdateFrame();
  EXPECT_EQ(at(fake.records.back(), 36), 0);
  shell.MenuState = 11;
  hero_damp.chute_open = 1;
  FfUpdateFrame();
  EXPECT_EQ(at(fake.records.back(), 4), 0);
  EXPECT_EQ(at(fake.records.back(), 52), 1);
  EXPECT_EQ(at(fake.records.back(), 36), 1);
  // SetUp resets the hero and the sniper view but does not itself touch the menu state, so it is
  // put back by hand.
  shell.MenuState = 0;
}

TEST_F(ForceFeedbackTest, RequestsAndTheirLimits) {
  start(true);
  InitForceFeedback();
  hero_damp.pos = Vec3{0, 0, 0};
  // Without a point the push comes from behind: 30 + 180 = 210. With one, the angle runs from the
  // point to the hero at the origin: from (0, -5) that is 90, from (5, 0) it is 180.
  hero_damp.heading = 30;
  // Angles are rounded and brought into one turn: 725.4 becomes 725, then 5, and -90.4 becomes
  // -90, then 270. The requests capture nothing, so they convert to plain function pointers.
  struct Case {
    const char* what;
    void (*request)();
    size_t offset;
    i32 value;
  } cases[] = {
      {"push strength at most 10", [] { FfSetPush(25, 725.4f); }, 20, 10},
      {"push angle rounded, 0..359", [] { FfSetPush(25, 725.4f); }, 24, 5},
      {"negative angle", [] { FfSetPush(3, -90.4f); }, 24, 270},
      {"push from behind", [] { FfPushFrom(4, nullptr); }, 24, 210},
      {"push away from a point", [] {
         const Vec3 p{0, -5, 0};
         FfPushFrom(4, &p);
       }, 24, 90},
      {"impact at most 10000", [] { FfSetImpact(3, 12000); }, 84, 10000},
      {"hit angle", [] {
         const Vec3 p{5, 0, 0};
         FfSetHitFrom(2, &p);
       }, 116, 180},
      {"hit kind", [] { FfSetHitFrom(6, nullptr); }, 108, 6},
      {"weapon fired", [] { FfSetWeaponFired(4); }, 12, 4},
      {"step b", [] { FfSetStep(2, 7, 9); }, 64, 9},
      {"landing", FfTriggerLanding, 32, 1},
      {"state 701", FfTriggerState701, 72, 1},
  };
  for (const Case& c : cases) {
    c.request();
    // The live record is turned into bytes here, so no frame has to be sent to see a request.
    EXPECT_EQ(at(ff_effect_bytes(effect()), c.offset), c.value) << c.what;
  }
  const Vec3 p{3, 4, 0};
  FfSetHitFrom(1, &p);
  // The distance stays squared: 3 x 3 + 4 x 4 = 25.
  EXPECT_FLOAT_EQ(effect().hit_distance_sq, 25);
}

TEST_F(ForceFeedbackTest, WithoutAForceFeedbackJoystickNothingIsLoadedButRequestsAreKept) {
  start(false);
  InitForceFeedback();
  EXPECT_EQ(FfIsActive(), 0);
  EXPECT_EQ(fake.inits, 0);
  EXPECT_TRUE(win32_modules.loaded.empty());
  // A mode that counts as playing, so the lack of records comes from force feedback being off.
  shell.GameMode = MODE_TRAVERSE;
  FfUpdateFrame();
  FfSetPush(5, 10);
  FfSetImpact(1, 50);
  FfSetItemCollected(3);
  FfTriggerAnimEnd();
  EXPECT_TRUE(fake.records.empty());
  EXPECT_EQ(effect().push_strength, 0) << "stored only while on";
  EXPECT_EQ(effect().impact_magnitude, 0);
  EXPECT_EQ(effect().item_collected, 3) << "stored always";
  EXPECT_EQ(effect().anim_end, 1);
}

TEST_F(ForceFeedbackTest, TheLibraryStartsOnceAndOnlyForAJoystickSwitchedOn) {
  start(true);
  // start() switches the joystick on, so it has to be turned off again after it.
  config.JoyOn = 0;
  InitForceFeedback();
  EXPECT_EQ(config.JoyOn, 0) << "the player's choice stands";
  EXPECT_EQ(fake.inits, 0);
  EXPECT_TRUE(win32_modules.loaded.empty());
  shell.GameMode = MODE_TRAVERSE;
  FfUpdateFrame();
  EXPECT_TRUE(fake.records.empty());
  // Switched on (the joystick screen closes with it on): started then, and
  // only once however often the screen closes again.
  config.JoyOn = 1;
  InitForceFeedback();
  InitForceFeedback();
  EXPECT_EQ(fake.inits, 1);
  FfUpdateFrame();
  EXPECT_EQ(fake.records.size(), 1u);
}

TEST_F(ForceFeedbackTest, AMissingLibraryTurnsForceFeedbackOff) {
  start(true, false);
  // The host fault makes loading the library fail.
  host_fault_set(SysFault::no_library);
  InitForceFeedback();
  EXPECT_EQ(FfIsActive(), 0);
  EXPECT_NE(win32_modules.debug_output.find("Error loading ZUL_FF.DLL"), std::string::npos);
  // FfStart is called directly for its result. The cast keeps the bits, so as an i32 the code is
  // negative.
  EXPECT_EQ(FfStart("", ""), i32(0x80070101u));
}

TEST_F(ForceFeedbackTest, ALibraryWithoutAllThreeEntryPointsIsNoLibrary) {
  // The start function is there but is not called: all three names must be found first.
  const Win32ModuleExport partial[] = {kFakeExports[0], kFakeExports[2]};
  start(true, false);
  win32_module_register("ZUL_FF.DLL", partial);
  InitForceFeedback();
  EXPECT_EQ(FfIsActive(), 0);
  EXPECT_EQ(fake.inits, 0);
  EXPECT_TRUE(win32_modules.loaded.empty()) << "let go again";
}

TEST_F(ForceFeedbackTest, AFailingStartTurnsForceFeedbackOff) {
  fake.init_result = 0x55;
  start(true);
  InitForceFeedback();
  EXPECT_EQ(FfIsActive(), 0);
  EXPECT_EQ(fake.inits, 1);
  shell.GameMode = MODE_STREAM;
  FfUpdateFrame();
  EXPECT_TRUE(fake.records.empty());
}

TEST_F(ForceFeedbackTest, AFailingEffectIsLoggedAndEndsForceFeedbackForTheRun) {
  start(true);
  InitForceFeedback();
  ASSERT_EQ(FfIsActive(), 1);
  shell.GameMode = MODE_STREAM;
  fake.effect_result = 7;
  // The first send fails with 7 and is recorded. It turns force feedback off, so the second update
  // sends nothing and the count stays at 1.
  FfUpdateFrame();
  FfUpdateFrame();
  EXPECT_EQ(fake.records.size(), 1u);
  EXPECT_EQ(FfIsActive(), 0);
  EXPECT_NE(log_text().find("UpdateEffect 7"), std::string::npos);
}

TEST_F(ForceFeedbackTest, ExitReportsAFailure) {
  start(true);
  InitForceFeedback();
  // Set after the start, so that just the exit fails. The library must be unloaded all the same.
  fake.exit_result = 3;
  ExitForceFeedback();
  EXPECT_NE(log_text().find("ExitForceFeedback Fail 3"), std::string::npos);
  EXPECT_TRUE(win32_modules.loaded.empty());
}

TEST_F(ForceFeedbackTest, TheLibraryOfThisTreeLogsWhatItIsSent) {
  start(true, false);
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the library starts its own log.
  std::ofstream("zulfflog.txt") << "an old log\n";
  InitForceFeedback();
  ASSERT_EQ(FfIsActive(), 1) << "ZUL_FF.DLL beside the program";
  shell.GameMode = MODE_STREAM;
  FfUpdateFrame();
  FfUpdateFrame();
  FfSetImpact(2, 900);
  FfUpdateFrame();
  ExitForceFeedback();
  EXPECT_TRUE(win32_modules.loaded.empty());
  // Read after ExitForceFeedback, which unloads the library and so leaves the log complete with
  // its closing line.
  std::ifstream f("zulfflog.txt");
  std::stringstream s;
  s << f.rdbuf();
  const std::string log = s.str();
  EXPECT_EQ(log.find("an old log"), std::string::npos);
  EXPECT_EQ(log.rfind("start hd=", 0), 0u);
  // The line leaves out the size and begins with playing; the 3 in thirteenth place is the context
  // of the stream mode.
  EXPECT_NE(log.find("frame 1: 1 0 0 0 0 0 0 0 0 0 0 0 3 "), std::string::npos) << log;
  EXPECT_EQ(log.find("frame 2:"), std::string::npos) << "an unchanged record writes nothing";
  // Frame 2 was counted though it wrote nothing, so the changed impact is logged as frame 3.
  EXPECT_NE(log.find("frame 3:"), std::string::npos);
  EXPECT_NE(log.find("end after 3 frames"), std::string::npos);
}
