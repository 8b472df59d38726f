// The state trace of a run: a line for every presented frame, numbered as the
// captured frames are, naming the mode, with the traverse level's keys.
#include <gtest/gtest.h>

#include "golden_frames.h"
#include "trace_read.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* START_LEVEL_3 =
    "5 key SPACE down\n6 key SPACE up\n"
    "60 key 4 down\n62 key 4 up\n";

class TraceRun : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir_ = e2e_dir(std::string("trace_") + GetParam());
    ASSERT_TRUE(make_sample_data(dir_));
    data_ = dir_ / "data";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string program() const { return std::string(ZUL_BUILD_DIR) + "/" + GetParam(); }
  fs::path dir_, data_;
};

}  // namespace

TEST_P(TraceRun, EveryPresentedFrameHasItsLineFromTheTitleIntoTheLevel) {
  write_script(data_, START_LEVEL_3);
  RunResult r = run_program(program(), data_, {"-keysT"},
                            {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=1000", "ZUL_FRAMES=120",
                             "ZUL_TRACE=trace.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace trace = read_trace(data_ / "trace.txt");
  ASSERT_GT(trace.size(), 120u);
  for (size_t i = 0; i < trace.size(); ++i) ASSERT_EQ(trace[i].frame(), (long long)i) << "line " << i;
  EXPECT_EQ(trace.front().mode(), "title");
  const Trace level = trace_of_mode(trace, "traverse");
  ASSERT_FALSE(level.empty());
  for (const char* key : {"level", "arena", "x", "y", "z", "heading", "health", "air", "sniper", "item", "shots",
                          "hits", "aliens", "flash"})
    EXPECT_TRUE(level.back().has(key)) << key;
  // Key 4 of the title menu starts level number 2 (its directory LEVEL3) in
  // the courtyard, whole of health.
  EXPECT_EQ(level.back().integer("level"), 2);
  EXPECT_EQ(level.back().text("arena"), "ROOM1");
  EXPECT_EQ(level.back().integer("health"), 100);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, TraceRun, ::testing::Values("swgame", "d3dgame"));
