// Force feedback as a player with a force-feedback joystick meets it, in
// both programs: the joystick screen switches the stick on, which starts the
// library ZUL_FF.DLL written beside the programs; in the courtyard of LEVEL4
// the hero fires the sniper rifle, walks up to the shooter and is hit, and
// pauses; the library
// writes each changed effect record to "zulfflog.txt" in the working
// directory, and is ended when the game closes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "play_script.h"

namespace {

class ForceFeedbackPlay : public SampleRun<::testing::TestWithParam<const char*>> {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// The fields of one effect record line "frame N: playing loop_kind ...".
struct Record {
  long frame = 0;
  std::vector<double> f;  // f[1] playing .. f[29] hit angle (f[0] unused)
};

std::vector<Record> records_of(const std::string& log) {
  std::vector<Record> out;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("frame ", 0) != 0) continue;
    std::istringstream words(line.substr(6));
    Record r;
    char colon = 0;
    words >> r.frame >> colon;
    r.f.push_back(0);
    double v = 0;
    while (words >> v) r.f.push_back(v);
    if (r.f.size() == 30) out.push_back(r);
  }
  return out;
}

enum Field { kPlaying = 1, kWeaponFired = 3, kPushStrength = 5, kContext = 13, kStepKind = 14, kSniper = 19 };

bool any(const std::vector<Record>& rs, Field field, bool (*test)(double)) {
  for (const Record& r : rs)
    if (test(r.f[field])) return true;
  return false;
}

// Options (third item of the title menu), six presses of Up to the joystick
// screen, its on/off row and the pad type; Esc twice closes it and the
// menu, and the key 5 starts LEVEL4 at frame 140.
constexpr int kLevelKey = 140, kPlayFrom = kLevelKey + 50;
constexpr int kFire = kPlayFrom + 10, kWalk = kPlayFrom + 330, kPause = kPlayFrom + 500, kEnd = kPlayFrom + 560;

PlayScript player() {
  PlayScript s;
  s.tap(5, "SPACE").tap(20, "DOWN").tap(25, "DOWN").tap(30, "RETURN");
  for (int i = 0; i < 6; ++i) s.tap(36 + 4 * i, "UP");
  s.tap(60, "RETURN");
  s.tap(70, "DOWN").tap(74, "RETURN").tap(78, "DOWN").tap(82, "RETURN");
  s.tap(90, "ESCAPE").tap(100, "ESCAPE").tap(kLevelKey, "5");
  s.tap(kFire, "SPACE").hold(kFire + 30, "LCONTROL", 4).tap(kFire + 50, "SPACE");  // a sniper shot
  s.hold(kWalk, "UP", 30);
  s.tap(kPause, "P").tap(kPause + 20, "P");
  return s;
}

}  // namespace

TEST_P(ForceFeedbackPlay, TheLibraryGetsEachChangeOfTheEffectsWhileTheStickIsOn) {
  std::string script = "0 joy 0 0 0 0 ff\n" + player().text();
  write_script(data_, script);
  const RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {"-keysT"},
                                  {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_FRAMES=" + std::to_string(kEnd)});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace level = trace_of_mode(read_trace(data_ / "trace.txt"), "traverse");
  ASSERT_FALSE(level.empty());
  EXPECT_NE(read_text(data_ / "ZUL.CFG").find("JoyOn = TRUE"), std::string::npos);

  const std::string log = read_text(data_ / "zulfflog.txt");
  ASSERT_EQ(log.rfind("start hd=", 0), 0u) << "the library started: " << log.substr(0, 200);
  EXPECT_NE(log.find("\nend after "), std::string::npos) << "and was ended at the close";
  const std::vector<Record> rs = records_of(log);
  ASSERT_GT(rs.size(), 10u) << log.substr(0, 400);
  EXPECT_TRUE(any(rs, kContext, [](double v) { return v == 1; })) << "a traverse level";
  EXPECT_TRUE(any(rs, kSniper, [](double v) { return v == 1; })) << "the sniper view";
  EXPECT_TRUE(any(rs, kWeaponFired, [](double v) { return v > 0; })) << "the shot";
  EXPECT_TRUE(any(rs, kStepKind, [](double v) { return v != 0; })) << "the steps";
  EXPECT_TRUE(any(rs, kPushStrength, [](double v) { return v > 0; })) << "the shooter's hits push";
  // The pause stops the effects and play starts them again.
  bool stopped = false, again = false;
  for (const Record& rec : rs) {
    if (rec.f[kContext] == 1 && rec.f[kPlaying] == 0) stopped = true;
    if (stopped && rec.f[kPlaying] == 1) again = true;
  }
  EXPECT_TRUE(stopped && again) << log.substr(log.size() > 1500 ? log.size() - 1500 : 0);
  EXPECT_LT(level.back().integer("health"), 100) << "he was hit";
}

// Without the force-feedback report the library is never started.
TEST_P(ForceFeedbackPlay, AStickWithoutForceFeedbackLeavesTheLibraryAlone) {
  write_script(data_, "0 joy 0 0 0 0\n" + player().text());
  const RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {"-keysT"},
                                  {"ZUL_INPUT=input.txt", "ZUL_FRAMES=" + std::to_string(kPlayFrom + 20)});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(std::filesystem::exists(data_ / "zulfflog.txt"));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ForceFeedbackPlay, ::testing::Values("swgame", "d3dgame"), program_name);
