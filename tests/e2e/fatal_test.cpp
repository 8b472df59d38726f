// Broken data as a player meets it: both programs on the sample data with
// a damaged level file, the level started from the title menu. The load
// stops on the error page (the two headings and the message), the page
// waits for a key, and the program ends with code 999 (231 as the exit
// status). The page's wait must end headless both ways a player's would:
// by a key of the script, or by the window closing when ZUL_FRAMES have
// passed. Data that only lacks optional pictures is not broken: the level
// plays without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame_colour.h"
#include "golden_frames.h"
#include "play_script.h"
#include "sample_run.h"

namespace fs = std::filesystem;

namespace {

struct FatalCase {
  const char* program;
  const char* script;   // after the title keys of level 3
  const char* frames;   // ZUL_FRAMES, or "" for none
};

class BrokenLevel : public SampleRun<::testing::TestWithParam<FatalCase>> {};

// The level data file of level 3 cut short: its length word says 40 bytes
// and 40 follow, so the file reads whole and the parser finds its offsets
// pointing past the end.
void break_level_data(const fs::path& data) {
  const fs::path file = data / "TRAVERSE" / "LEVEL3" / "LEVEL3.DTI";
  std::string bytes = read_text(file);
  ASSERT_GT(bytes.size(), 44u);
  bytes.resize(44);
  bytes[0] = 40;
  bytes[1] = bytes[2] = bytes[3] = 0;
  mkdata::write_file(file.string(), std::vector<u8>(bytes.begin(), bytes.end()));
}

}  // namespace

TEST_P(BrokenLevel, StopsOnTheErrorPageUntilAKeyOrTheWindowCloses) {
  const FatalCase& c = GetParam();
  break_level_data(data_);
  write_script(data_, std::string("5 key SPACE down\n6 key SPACE up\n60 key 4 down\n62 key 4 up\n") + c.script);
  std::vector<std::string> env = {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots"};
  if (*c.frames) env.push_back(std::string("ZUL_FRAMES=") + c.frames);
  // Without the page's wait ending, the run would be killed (code -1).
  RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + c.program, data_, {"-keysT"}, env, 60);
  EXPECT_EQ(r.exit_code, 999 & 0xFF) << r.err;
  EXPECT_NE(r.err.find("Error in data in TRAVERSE\\LEVEL3\\LEVEL3.DTI"), std::string::npos) << r.err;
  // The last frame presented is the page: headings, message, nothing
  // outside the view's rows.
  const int last = frames_shown(data_) - 1;
  ASSERT_GT(last, 60);
  PngImage img = png_read_file(shot(data_, last).string());
  ASSERT_TRUE(img.ok) << img.error;
  EXPECT_GT(lit_in_rows(img, 60 + 5, 60 + 36), 0);     // ERR_M1 on baseline 31
  EXPECT_GT(lit_in_rows(img, 60 + 45, 60 + 72), 0);    // ERR_M2 on baseline 67
  EXPECT_GT(lit_in_rows(img, 60 + 90, 60 + 155), 0);   // the message from baseline 100 or 125
  EXPECT_EQ(lit_in_rows(img, 0, 60), 0);
  EXPECT_EQ(lit_in_rows(img, 420, 480), 0);
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, BrokenLevel,
    ::testing::Values(FatalCase{"swgame", "200 key RETURN down\n201 key RETURN up\n", ""},
                      FatalCase{"d3dgame", "200 key RETURN down\n201 key RETURN up\n", ""},
                      FatalCase{"swgame", "", "200"}, FatalCase{"d3dgame", "", "200"}),
    [](const ::testing::TestParamInfo<FatalCase>& info) {
      return std::string(info.param.program) + (*info.param.frames ? "_FrameLimit" : "_Key");
    });

namespace {

class MissingPictures : public SampleRun<::testing::TestWithParam<const char*>> {};

// Renames the items of the level's sprite bank that are looked up by
// name but may be absent: the sights, the pickups' icons, the muzzle
// flash and the hero's standing, running and firing animations.
void hide_optional_pictures(const fs::path& data) {
  const fs::path file = data / "TRAVERSE" / "TRAVSPRT.BNI";
  std::string bytes = read_text(file);
  int hidden = 0;
  for (const char* name : {"CROSS", "SNIPERGA", "BOMBTARG", "PICKUPS", "K_MUZZF", "K_IDLE", "K_STILL", "K_RUN",
                           "K_RUNFIR"}) {
    // Each name in the bank's table, zero-padded to its 12 bytes.
    std::string entry(name);
    entry.resize(12, '\0');
    const size_t at = bytes.find(entry);
    ASSERT_NE(at, std::string::npos) << name;
    bytes[at] = '#';
    ++hidden;
  }
  ASSERT_EQ(hidden, 9);
  mkdata::write_file(file.string(), std::vector<u8>(bytes.begin(), bytes.end()));
}

}  // namespace

// LEVEL3 with those pictures gone from the bank: the hero walks, fires and
// raises the scope, drawn without them, and the program ends normally.
TEST_P(MissingPictures, ALevelWhoseBankLacksOptionalPicturesPlaysWithoutThem) {
  hide_optional_pictures(data_);
  ASSERT_FALSE(HasFatalFailure());
  PlayScript s = start_level('4');
  s.hold(PLAY_FROM, "UP", 30).hold(PLAY_FROM + 40, "LCONTROL", 30).tap(PLAY_FROM + 80, "SPACE");
  const PlayRun r = play(GetParam(), data_, s, PLAY_FROM + 120);
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  EXPECT_EQ(r.result.err.find("Error finding"), std::string::npos) << r.result.err;
  ASSERT_FALSE(r.level.empty());
  const TraceFrame start = trace_at(r.trace, PLAY_FROM), end = r.trace.back();
  EXPECT_GT(std::abs(end.num("x") - start.num("x")) + std::abs(end.num("y") - start.num("y")), 1.0) << "walked";
  EXPECT_GT(end.integer("shots"), 0) << "fired";
  EXPECT_EQ(end.integer("sniper"), 1) << "the scope raised";
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, MissingPictures, ::testing::Values("swgame", "d3dgame"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
