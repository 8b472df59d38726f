// Demo playback on recordings written by the sample data's demo writer: the
// recorded keys and frame times reach the keyboard flags and the frame
// clock frame by frame, the end of a recording moves on, a real key ends
// demo mode, and broken lists and recordings are refused without a crash.
#include "shell/saves/demo.h"

#include <filesystem>
#include <string>
#include <vector>

#include "level/hero/hero.h"
#include "shell/menu_fixture.h"
#include "mkdata/demo_writer.h"
#include "platform/input.h"
#include "render/screen_buffer.h"
#include "shell/bytes.h"
#include "shell/run/error_log.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/input/pointer.h"
#include "shell/random.h"
#include "shell/shell_state.h"

namespace front_end_test {
namespace {

std::vector<std::string> calls;
u32 demo_ms = 0;

const DemoServices kWatched = {
    [](int level) { calls.push_back("new game " + std::to_string(level)); },
    [](int level) { calls.push_back("copy " + std::to_string(level)); },
    [](int restored) { calls.push_back("traverse " + std::to_string(restored) + " level " + std::to_string(shell.level_number)); },
    [](int briefing_only) { calls.push_back("stats " + std::to_string(briefing_only)); },
    [](int show_intro) {
      shell.GameMode = MODE_FRONT_END;
      calls.push_back("front end " + std::to_string(show_intro));
    },
    level_shutdown,
    [] {},
    [] {},
    [] {},
    [] {},
    mouse_update,
    [] { return demo_ms += 100; },
    [](u32) {},
};

constexpr int kLeft = 105, kEnter = 28, kA = 30;

class DemoTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    demo_state = DemoState{};
    demo_services = kWatched;
    calls.clear();
    demo_ms = 0;
    keyboard_state = KeyboardState{};
    key_table = KeyTable{};
    input_devices = InputDevices{};
    shell.GameMode = MODE_FRONT_END;
    hero_play = HeroPlay{};
  }
  void TearDown() override {
    demo_stop();
    demo_services_reset();
    MenuTest::TearDown();
  }
  void write(const std::string& name, const Bytes& bytes) { ASSERT_TRUE(dir_.write(name, bytes)); }
  void list(const std::string& text) { write("DEMODEMO_SET.TXT", Bytes(text.begin(), text.end())); }
  // The error page is not shown (there is no view): reports go to the log.
  static void reports_to_log() { screen_buffer_release(); }
  // One frame of playback as the main loop and a part run it.
  static void frame() {
    mouse_update();
    frame_clock_step();
  }
};

}  // namespace

TEST(DemoList, LinesSplitIntoRecordingAndPicture) {
  struct Case {
    const char* line;
    const char* recording;
    const char* picture;
  };
  const Case cases[] = {
      {"ONE.DEM ONE.LBB\n", "ONE.DEM", "ONE.LBB"},
      {"ONE.DEM  ONE.LBB\n", "ONE.DEM", ""},  // two blanks: an empty picture name
      {"ONE.DEM\tONE.LBB TWO\n", "ONE.DEM", "ONE.LBB"},
      {"ONE.DEM\n", "ONE.DEM", ""},
      {"ONE.DEM", "ONE.DEM", ""},
      {"", "", ""},
      {"\r\n", "", ""},
  };
  for (const Case& c : cases) {
    std::string recording = "x", picture = "x";
    demo_list_split(c.line, recording, picture);
    EXPECT_EQ(recording, c.recording) << c.line;
    EXPECT_EQ(picture, c.picture) << c.line;
  }
}

TEST_F(DemoTest, RecordedKeysAndFrameTimesArePlayedFrameByFrame) {
  mkdata::DemoRecording r;
  r.game = {6, 2, 0, 77, 3, 1};
  r.head.ticks = 7;
  r.frames = {{mkdata::demo_keys({kLeft}), 4},
              {mkdata::demo_keys({kLeft}), 8},
              {mkdata::demo_keys({}), 2},
              {mkdata::demo_keys({kEnter, kA}), 12}};
  write("demo/R.DEM", mkdata::demo_file(r));
  list("R.DEM NOPIC.LBB\n");
  demo_start();
  EXPECT_EQ(calls, (std::vector<std::string>{"new game 0", "stats 1"}));
  EXPECT_EQ(demo_state.demo_playing, 1);
  EXPECT_EQ(shell.GameMode, MODE_STATS);
  EXPECT_EQ(shell.level_number, 2);
  EXPECT_EQ(hero_play.health, 77);
  EXPECT_EQ(main_clock.ticks, 7);  // the recording's first frame time

  struct Want {
    u32 left_hit, left_down, enter_hit;
    i32 ticks, steps;
  };
  const Want want[] = {{1, 1, 0, 4, 1}, {0, 1, 0, 8, 2}, {0, 0, 0, 2, 1}, {0, 0, 1, 12, 3}};
  for (const Want& w : want) {
    pointer_state.pointer_x = 300;
    frame();
    EXPECT_EQ(key_flags.left_hit != 0, w.left_hit != 0);
    EXPECT_EQ(key_flags.left_down != 0, w.left_down != 0);
    EXPECT_EQ(key_flags.enter_hit != 0, w.enter_hit != 0);
    EXPECT_EQ(main_clock.ticks, w.ticks);
    EXPECT_EQ(main_clock.steps, w.steps);
    EXPECT_EQ(pointer_state.pointer_x, 0);  // the pointer reads zero during playback
  }
  // The typed text follows the recording too.
  const char* typed = typed_text_take();
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed[-1], 'a');

  // DEND: the recording closes and the next one is due; the last frame's
  // hits are gone.
  frame();
  EXPECT_EQ(key_flags.enter_hit, 0u);
  EXPECT_EQ(demo_state.demo_playing, 0);
  EXPECT_EQ(shell.demo_pending, 1);
  // The list has no more: demo mode ends in the front end.
  demo_next();
  EXPECT_EQ(demo_state.list_open, 0);
  EXPECT_EQ(shell.demo_pending, 0);
  EXPECT_EQ(calls.back(), "front end 1");
}

TEST_F(DemoTest, TheRandomGeneratorIsSeededWhenARecordingOpens) {
  mkdata::DemoRecording r;
  r.game = {3, 1, 0, 100, 0, 0};
  write("demo/T.DEM", mkdata::demo_file(r));
  game_srand(12345);
  const int a = game_rand(), b = game_rand();
  game_srand(99);
  ASSERT_EQ(demo_open("T.DEM"), 1);
  EXPECT_EQ(game_rand(), a);
  EXPECT_EQ(game_rand(), b);
  EXPECT_EQ(demo_open("T.DEM"), 0);  // refused while one plays
  demo_close();
}

TEST_F(DemoTest, RecordingsOfTheListFollowOneAnotherAndEndWithoutDend) {
  mkdata::DemoRecording a;
  a.game = {3, 1, 0, 100, 0, 0};
  a.frames.resize(2);
  a.end_packet = false;  // the end of the data ends it as DEND does
  write("demo/A.DEM", mkdata::demo_file(a));
  mkdata::DemoRecording b;
  b.game = {6, 0, 0, 100, 0, 0};
  b.frames.resize(1);
  write("demo/B.DEM", mkdata::demo_file(b));
  list("A.DEM PA\nB.DEM PB\n");
  demo_start();
  EXPECT_EQ(calls, (std::vector<std::string>{"new game 0", "copy 1", "traverse 0 level 1"}));
  frame();
  frame();
  EXPECT_EQ(shell.demo_pending, 0);
  frame();
  EXPECT_EQ(shell.demo_pending, 1);
  calls.clear();
  demo_next();
  EXPECT_EQ(calls, (std::vector<std::string>{"new game 0", "stats 1"}));
  frame();
  frame();
  demo_next();
  EXPECT_EQ(calls.back(), "front end 1");
}

TEST_F(DemoTest, ARealKeyEndsDemoModeAndIsSwallowedButNotDuringThePicture) {
  mkdata::DemoRecording r;
  r.game = {6, 0, 0, 100, 0, 0};
  r.frames.resize(10);
  write("demo/R.DEM", mkdata::demo_file(r));
  list("R.DEM P\n");
  // A key pressed and let go while the picture shows.
  demo_services.pump_messages = [] {
    if (demo_ms == 500) {
      key_event(true, kA, 0);
      key_event(false, kA, 0);
    }
  };
  demo_start();
  EXPECT_EQ(demo_state.demo_playing, 1);
  frame();
  EXPECT_EQ(demo_state.demo_playing, 1);
  EXPECT_EQ(key_flags.any_down, 0u);
  key_event(true, kEnter, 0);
  frame();
  EXPECT_EQ(demo_state.demo_playing, 0);
  EXPECT_EQ(demo_state.list_open, 0);
  EXPECT_EQ(calls.back(), "front end 1");
  EXPECT_EQ(key_hit(kEnter), 0u);
  EXPECT_EQ(key_flags.enter_hit, 0u);
}

TEST_F(DemoTest, BrokenListsAndRecordingsEndDemoModeWithTheirMessages) {
  reports_to_log();
  struct Case {
    const char* name;
    Bytes recording;  // empty: no file
    const char* message;
  };
  mkdata::DemoRecording good;
  good.game = {6, 0, 0, 100, 0, 0};
  Bytes bad_sum = mkdata::demo_file(good);
  bad_sum[20] ^= 1;
  Bytes appended = mkdata::demo_file(good);
  appended.push_back(0);
  // DEMO and GAME with no KEYS and RATE between them, with a right header.
  Bytes no_keys = mkdata::demo_file(good);
  no_keys.erase(no_keys.begin() + 16, no_keys.begin() + 16 + 28 + 12);
  u32 sum = 0;
  for (size_t i = 8; i < no_keys.size(); ++i) sum += no_keys[i];
  put_u32le(no_keys.data(), u32(no_keys.size()));
  put_u32le(no_keys.data() + 4, sum);
  mkdata::DemoRecording free_fall = good;
  free_fall.game[0] = 2;  // a part a recording cannot start
  mkdata::DemoRecording level9 = good;
  level9.game[1] = 9;
  const Case cases[] = {
      {"missing", {}, "Cannot open demo file demo/X.DEM"},
      {"bad sum", bad_sum, "Cannot open demo file demo/X.DEM"},
      {"appended byte", appended, "Cannot open demo file demo/X.DEM"},
      {"no keys", no_keys, "SAVE CORRUPT: demo file demo/X.DEM does not have the correct header"},
      {"free fall", mkdata::demo_file(free_fall), "Open failure on demo file"},
      {"level 9", mkdata::demo_file(level9), "Open failure on demo file"},
      {"short", Bytes{4, 0, 0, 0}, "Cannot open demo file demo/X.DEM"},
  };
  for (const Case& c : cases) {
    error_log_reset();
    calls.clear();
    std::filesystem::remove(dir_ / "demo/X.DEM");
    if (!c.recording.empty()) write("demo/X.DEM", c.recording);
    list("X.DEM P\n");
    demo_start();
    EXPECT_NE(log().find(c.message), std::string::npos) << c.name << ": " << log();
    EXPECT_EQ(demo_state.demo_playing, 0) << c.name;
    EXPECT_EQ(demo_state.list_open, 0) << c.name;
    EXPECT_EQ(calls.back(), "front end 1") << c.name;
    EXPECT_EQ(shell.GameMode, MODE_FRONT_END) << c.name;
  }

  error_log_reset();
  std::filesystem::remove(dir_ / "DEMODEMO_SET.TXT");
  demo_start();
  EXPECT_NE(log().find("Open failure on demo_set.txt"), std::string::npos);
  EXPECT_EQ(calls.back(), "front end 1");
}

TEST_F(DemoTest, APacketOfTheWrongLengthInPlaybackEndsTheRecording) {
  mkdata::DemoRecording r;
  r.game = {6, 0, 0, 100, 0, 0};
  r.frames.resize(3);
  Bytes file = mkdata::demo_file(r);
  // The second frame's KEYS packet claims 16 bytes (file header 8, head 8 +
  // 28 + 12, GAME 32, a frame 40).
  const size_t keys = 8 + 8 + 28 + 12 + 32 + 40;
  ASSERT_EQ(file[keys], 'K');
  put_u32le(file.data() + keys + 4, 16);
  u32 sum = 0;
  for (size_t i = 8; i < file.size(); ++i) sum += file[i];
  put_u32le(file.data() + 4, sum);
  write("demo/R.DEM", file);
  list("R.DEM P\n");
  reports_to_log();
  demo_start();
  frame();
  EXPECT_EQ(shell.demo_pending, 0);
  frame();
  EXPECT_EQ(demo_state.demo_playing, 0);
  EXPECT_EQ(shell.demo_pending, 1);
  EXPECT_NE(log().find("SAVE CORRUPT: want KEYS:20, found KEYS:16"), std::string::npos);
}

}  // namespace front_end_test
