// Saves as a player with several of them meets them, in both programs:
// three games saved under B, A and C at three places of LEVEL3 are listed
// by name by F3; a typed letter jumps to its name, Down and End move the
// selection, and Enter loads the chosen one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "play_script.h"

namespace fs = std::filesystem;

namespace {

class SaveList : public SampleRun<::testing::TestWithParam<const char*>> {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// F2, the name's letter and Enter at `at`, once the hero stands still. The
// prompt offers the last name given, which Backspace takes away first.
void save_as(PlayScript& s, int at, const char* name) {
  s.tap(at, "F2").tap(at + 6, "BACK").tap(at + 10, name).tap(at + 16, "RETURN");
}

constexpr int kSaveB = PLAY_FROM + 30, kSaveA = PLAY_FROM + 80, kSaveC = PLAY_FROM + 130, kList = PLAY_FROM + 180;

}  // namespace

TEST_P(SaveList, TheListIsByNameAndTheKeysChooseTheSaveThatLoads) {
  PlayScript s = start_level('4');
  s.hold(PLAY_FROM + 5, "UP", 15);
  save_as(s, kSaveB, "B");
  s.hold(kSaveB + 25, "LEFT", 15);
  save_as(s, kSaveA, "A");
  s.hold(kSaveA + 25, "UP", 15);
  save_as(s, kSaveC, "C");
  s.hold(kSaveC + 25, "RIGHT", 15);
  // The list: B typed jumps to B, Down goes to C, Home back to A, End to C
  // again, Up to B; Enter loads B.
  s.tap(kList, "F3").type(kList + 15, "b").tap(kList + 20, "DOWN").tap(kList + 25, "HOME");
  s.tap(kList + 30, "END").tap(kList + 35, "UP").tap(kList + 45, "RETURN");
  const PlayRun r = play(GetParam(), data_, s, kList + 90);
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  for (const char* name : {"A.SAV", "B.SAV", "C.SAV"}) EXPECT_TRUE(fs::exists(data_ / "SAVES" / name)) << name;
  const TraceFrame b = trace_at(r.level, kSaveB - 2), a = trace_at(r.level, kSaveA - 2);
  const TraceFrame c = trace_at(r.level, kSaveC - 2), before = trace_at(r.level, kList - 2);
  EXPECT_NE(b.text("heading"), a.text("heading"));
  EXPECT_NE(a.text("y"), c.text("y"));
  EXPECT_NE(c.text("heading"), before.text("heading"));
  const TraceFrame loaded = r.level.back();
  ASSERT_GT(loaded.frame(), kList + 50);
  for (const char* key : {"x", "y", "heading"}) EXPECT_EQ(loaded.text(key), b.text(key)) << key;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, SaveList, ::testing::Values("swgame", "d3dgame"), program_name);
