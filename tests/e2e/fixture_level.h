// Fixture levels: the sample data set with one traverse level written anew,
// through the data writers, from its sources changed by the test. They hold
// what a level of the original game may hold and the campaign never does.
// A fixture is played twice on the same data: first with an empty SCRATCH,
// as a new player has it, then with the SCRATCH the first play filled, as a
// returning player has it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "mkdata/sample_level_sources.h"
#include "mkdata/writers.h"
#include "play_script.h"

// Writes the files of sample level `level_dir` with `change` made to its
// sources into the data set in `data`; false with a message on failure.
inline bool write_fixture_level(const std::filesystem::path& data, int level_dir,
                                const std::function<void(mkdata::SampleLevelSources&)>& change, std::string& error) {
  mkdata::SampleLevelSources sources = mkdata::sample_level_sources(level_dir);
  change(sources);
  const auto files = mkdata::level_source_files(sources, error);
  if (!error.empty()) return false;
  for (const auto& [name, bytes] : files) {
    if (!mkdata::write_file((data / name).string(), bytes)) {
      error = "cannot write " + name;
      return false;
    }
  }
  return true;
}

// A play test of the program its parameter names on its own copy of the
// sample data with a fixture level in it.
class FixturePlay : public SampleRun<::testing::TestWithParam<const char*>> {
 protected:
  enum Pass { COLD, WARM };
  static constexpr Pass PASSES[] = {COLD, WARM};
  static const char* pass_name(Pass p) { return p == COLD ? "empty SCRATCH" : "warm SCRATCH"; }

  void write_fixture(int level_dir, const std::function<void(mkdata::SampleLevelSources&)>& change) {
    std::string error;
    ASSERT_TRUE(write_fixture_level(data_, level_dir, change, error)) << error;
    ASSERT_TRUE(std::filesystem::is_empty(data_ / "SCRATCH"));
  }
  // One play of the script; the frames are captured into data_/shots
  // (anew on each play) when `framed`.
  PlayRun play_pass(Pass pass, const PlayScript& script, int frames, bool framed = false) {
    std::filesystem::remove_all(data_ / "shots");
    std::vector<std::string> env;
    if (framed) env.push_back("ZUL_SHOTS=shots");
    PlayRun r = play(GetParam(), data_, script, frames, env);
    EXPECT_EQ(r.result.exit_code, 0) << pass_name(pass) << "\n" << r.result.err;
    if (pass == COLD) {
      EXPECT_FALSE(std::filesystem::is_empty(data_ / "SCRATCH")) << "the first play fills SCRATCH";
    }
    return r;
  }
};
