// A configuration the player edited by hand in the per-user folder
// (~/.config/zul/ZUL.CFG, found through HOME when XDG_CONFIG_HOME is not
// set), as swgame meets it: it is read in place of the data's own file, a
// line that is no setting and a scale that is no number are skipped and
// named in the development log, a key the game does not know is passed
// over, a brightness beyond the steps is held to the last, and the rest is
// in force (a mouse scale twice the default turns the hero half as far for
// the same motion). Closing the options menu after a change writes the
// settings back to that file, the data's file untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "play_script.h"

namespace fs = std::filesystem;

namespace {

using UserConfig = SampleDataTest;

// LEVEL3 by its debug key at frame 100; from PLAY_AT the mouse moves right
// by 16 every second frame for 20 frames.
constexpr int LEVEL_KEY = 100, PLAY_AT = LEVEL_KEY + 60, FRAMES = PLAY_AT + 40;

std::string mouse_turn(std::string script) {
  for (int f = PLAY_AT; f < PLAY_AT + 20; f += 2) script += std::to_string(f) + " mouse 16 0 0\n";
  return script;
}

// The hero's turn over the mouse's motion, in degrees.
double turned(const Trace& level) {
  const double d = std::fabs(trace_at(level, PLAY_AT + 30).num("heading") - trace_at(level, PLAY_AT - 2).num("heading"));
  return std::min(d, 360.0 - d);
}

}  // namespace

TEST_F(UserConfig, AHandEditedFileIsReadSkippingWhatIsNoSettingAndWrittenBackInPlace) {
  const fs::path home = dir_ / "home", user_file = home / ".config" / "zul" / "ZUL.CFG";
  fs::create_directories(user_file.parent_path());
  const std::string edited = read_text(data_ / "ZUL.CFG") +
                             "MouseWXScale = 32\n"
                             "MouseWYScale = nan\n"
                             "SoundPort = 0x220\n"
                             "this line is no setting\n"
                             "Brightness = 12\n"
                             "SoundCard3D = 4\n";
  mkdata::write_file(user_file.string(), mkdata::Bytes(edited.begin(), edited.end()));
  const std::string data_config = read_text(data_ / "ZUL.CFG");

  // The title's options, "Sound", Right (the effects volume from 70 to 80),
  // Esc twice (the menu closes and writes the file); then the level.
  const std::string options =
      "5 key SPACE down\n6 key SPACE up\n"
      "20 key DOWN down\n21 key DOWN up\n25 key DOWN down\n26 key DOWN up\n30 key RETURN down\n31 key RETURN up\n"
      "40 key DOWN down\n41 key DOWN up\n45 key DOWN down\n46 key DOWN up\n50 key RETURN down\n51 key RETURN up\n"
      "60 key RIGHT down\n61 key RIGHT up\n70 key ESCAPE down\n71 key ESCAPE up\n80 key ESCAPE down\n81 key ESCAPE up\n";
  const std::string level = std::to_string(LEVEL_KEY) + " key 4 down\n" + std::to_string(LEVEL_KEY + 2) + " key 4 up\n";
  auto run = [&](const std::string& script, const std::string& home_dir) {
    write_script(data_, mouse_turn(script));
    const RunResult r = run_program(swgame_path(), data_, {"-keysT", "-dev"},
                                    {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_FRAMES=" + std::to_string(FRAMES),
                                     "XDG_CONFIG_HOME", "HOME=" + home_dir});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return trace_of_mode(read_trace(data_ / "trace.txt"), "traverse");
  };

  const Trace edited_play = run(options + level, home.string());
  const std::string log = read_text(data_ / "debug.err");
  // The lines are counted from the file's first, the data's own lines first.
  const long first = std::count(data_config.begin(), data_config.end(), '\n') + 1;
  auto skipped = [&](long line, const char* text) {
    return user_file.string() + ": line " + std::to_string(line) + " skipped: " + text + "\n";
  };
  EXPECT_EQ(log, skipped(first + 1, "MouseWYScale = nan") + skipped(first + 3, "this line is no setting"));
  const std::string written = read_text(user_file);
  for (const char* line : {"SoundFX = 80\n", "MouseWXScale = 32\n", "SoundPort = 0x220\n", "Brightness = 7\n"})
    EXPECT_NE(written.find(line), std::string::npos) << line << " in\n" << written;
  for (const char* gone : {"MouseWYScale", "this line", "SoundCard3D"})
    EXPECT_EQ(written.find(gone), std::string::npos) << written;
  EXPECT_EQ(read_text(data_ / "ZUL.CFG"), data_config) << "the data's file untouched";

  // The same motion with the data's own file (the default scale, 16).
  const Trace default_play = run("5 key SPACE down\n6 key SPACE up\n" + level, (dir_ / "nobody").string());
  ASSERT_FALSE(edited_play.empty());
  ASSERT_FALSE(default_play.empty());
  const double half = turned(edited_play), whole = turned(default_play);
  EXPECT_GT(whole, 10.0) << trace_near(default_play, PLAY_AT + 10);
  EXPECT_NEAR(half / whole, 0.5, 0.15) << half << " and " << whole;
}
