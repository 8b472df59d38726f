// The last stream (level 4's, after LEVEL8), in both programs. Steered as a
// person steers, reacting a quarter of a second late
// (tests/e2e/scripts/last_stream.txt), the hero comes through it nearly
// whole and the game goes on to the save prompt before the last level.
// Left to the current, he is carried into the walls until he dies: the
// screen fades through red and the game goes back to the title with its
// start-up sequence, and (as after the free fall) there is no last game to
// continue.
#include <gtest/gtest.h>

#include <algorithm>

#include "play_script.h"

namespace fs = std::filesystem;

namespace {

class LastStream : public ProgramPlay {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// LEVEL8 from the title menu, ended at once by typed codes.
PlayScript to_the_last_stream() {
  PlayScript s = start_level('9');
  s.type(PLAY_FROM + 4, "givekeys").type(PLAY_FROM + 44, "getmeout");
  return s;
}

}  // namespace

TEST_P(LastStream, APlayerWhoSteersComesThroughToTheLastLevelsSavePrompt) {
  write_script(data_, read_text(fs::path(ZUL_SOURCE_DIR) / "tests" / "e2e" / "scripts" / "last_stream.txt"));
  const RunResult result = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {"-keysT"},
                                       {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_FRAMES=1330"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const Trace trace = read_trace(data_ / "trace.txt");
  const Trace stream = trace_of_mode(trace, "stream");
  ASSERT_GT(stream.size(), 800u);
  long long deepest = 0, lowest = 1000;
  for (const TraceFrame& f : stream) {
    deepest = std::max(deepest, f.integer("segment"));
    lowest = std::min(lowest, f.integer("health"));
  }
  EXPECT_GE(deepest, 183) << "to the tube's end";
  EXPECT_GE(lowest, 80) << "a few knocks at most";
  EXPECT_EQ(trace.back().mode(), "options") << "the save prompt";
  EXPECT_EQ(trace.back().integer("menu"), 8);
}

TEST_P(LastStream, LeftToTheCurrentTheHeroDiesAndTheTitleOffersNoContinue) {
  const PlayRun r = run(to_the_last_stream(), 1100);
  const Trace stream = trace_of_mode(r.trace, "stream");
  ASSERT_FALSE(stream.empty());
  const auto dead = std::find_if(stream.begin(), stream.end(), [](const TraceFrame& f) { return f.integer("health") == 0; });
  ASSERT_NE(dead, stream.end()) << "health " << stream.back().integer("health");
  EXPECT_LT(dead->integer("segment"), 150) << "long before the tube's end";
  const TraceFrame after = trace_at(r.trace, stream.back().frame() + 1);
  ASSERT_EQ(after.mode(), "title");
  EXPECT_TRUE(after.has("intro")) << "the start-up sequence first";
  EXPECT_EQ(r.trace.back().mode(), "title");
  EXPECT_EQ(r.trace.back().integer("continue"), 0);
  EXPECT_FALSE(fs::exists(data_ / "SAVES" / "LASTGAME.SAV"));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, LastStream, ::testing::Values("swgame", "d3dgame"), program_name);
