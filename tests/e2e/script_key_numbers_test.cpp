// The headless input script names a key by its number too, decimal or
// hexadecimal: those keys reach the game as the named ones would (Space
// ends the start-up sequence, Down twice and Return open the options
// menu), and a line whose key number is no key is reported and skipped.
#include <gtest/gtest.h>

#include <string>

#include "play_script.h"

using ScriptKeyNumbers = SampleRun<::testing::Test>;

TEST_F(ScriptKeyNumbers, KeysNamedByNumberDriveTheMenuAndBadNumbersAreSkipped) {
  write_script(data_,
               "5 key 57 down\n7 key 57 up\n"            // Space
               "20 key 0xD0 down\n22 key 0xd0 up\n"      // Down, an extended key
               "25 key 208 down\n27 key 208 up\n"        // Down again
               "30 key 0x1C down\n32 key 0X1C up\n"      // Return
               "34 key 256 down\n35 key 0x1FF down\n");  // no keys
  const RunResult r =
      run_program(swgame_path(), data_, {}, {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_FRAMES=50"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace trace = read_trace(data_ / "trace.txt");
  EXPECT_EQ(runs_of(trace, "mode"), (std::vector<std::string>{"title", "options"}));
  for (const char* line : {"line 9: unknown key name", "line 10: unknown key name"})
    EXPECT_NE(r.err.find(std::string("ZUL_INPUT input.txt: ") + line + " (skipped)"), std::string::npos) << r.err;
}
