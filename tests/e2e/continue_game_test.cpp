// Dying and continuing, as a player meets it, in both programs: LEVEL6 (the
// title menu's key 7) with the hero backing onto the mine behind the start.
// The death writes the automatic save LASTGAME.SAV: a level-start save of
// that level with full health and the death counted. The front end comes
// back with its start-up sequence (skipped with Space), then offers
// "Continue last game", already chosen and clear of the view's edge; Enter
// plays the level again from its start. The program removes the save when
// it ends.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "frame_colour.h"
#include "play_script.h"
#include "save_edit.h"

namespace fs = std::filesystem;

namespace {

constexpr int CONTINUE = 340, FRAMES = 420;

// The leftmost view column in rows 0..60 holding a pixel of the title
// menu's orange text (-1 when there is none).
int leftmost_text(const PngImage& img) {
  constexpr int VIEW_X = 20, VIEW_Y = 60;
  for (int x = 0; x < 600; ++x)
    for (int y = 0; y < 60; ++y) {
      const std::array<u8, 3> c = rgb(img, VIEW_X + x, VIEW_Y + y);
      if (c[0] > 180 && c[1] > 100 && c[2] < 90) return x;
    }
  return -1;
}

class ContinueGame : public SampleRun<::testing::TestWithParam<const char*>> {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

}  // namespace

TEST_P(ContinueGame, DyingWritesTheLevelsStartAndTheTitleContinuesFromIt) {
  PlayScript s = start_level('7');
  s.hold(110, "DOWN", 40);
  for (int f = 260; f < 320; f += 20) s.tap(f, "SPACE");
  s.tap(CONTINUE, "RETURN");
  write_script(data_, s.text());
  const fs::path save = data_ / "SAVES" / "LASTGAME.SAV", kept = dir_ / "LASTGAME.SAV";
  const pid_t pid = start_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {"-keysT"},
                                  {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_FRAMES=" + std::to_string(FRAMES),
                                   "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=10"});
  // The save lives only while the program runs: it is copied as soon as it
  // is there (it is written whole under a temporary name, then renamed).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(e2e_seconds(120));
  std::error_code ec;
  while (!fs::exists(kept) && waitpid(pid, nullptr, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline) {
    if (fs::exists(save)) fs::copy_file(save, kept, ec);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const RunResult r = finish_program(pid, data_, 120);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(fs::exists(save)) << "removed at the end";

  // What the save holds after its key: its thumbnail, and a level-start
  // GAME packet of level 1 (LEVEL6) with full health and the death counted.
  const std::vector<SavePacket> packets = save_packets(kept);
  std::vector<std::string> ids;
  for (const SavePacket& p : packets) ids.push_back(p.id);
  ASSERT_EQ(ids, (std::vector<std::string>{"THMB", "GAME", "SEND"})) << "a level-start save";
  const mkdata::Bytes& game = packets[1].payload;
  ASSERT_EQ(game.size(), 24u);
  EXPECT_EQ(get_u32le(&game[0]), 3u) << "the traverse level";
  EXPECT_EQ(get_u32le(&game[4]), 1u) << "level 1";
  EXPECT_EQ(get_u32le(&game[12]), 100u) << "health";
  EXPECT_EQ(get_u32le(&game[16]), 1u) << "one death";

  const Trace trace = read_trace(data_ / "trace.txt");
  const Trace level = trace_of_mode(trace, "traverse");
  ASSERT_FALSE(level.empty());
  const TraceFrame died = *std::find_if(level.begin(), level.end(), [](const TraceFrame& f) { return f.integer("health") == 0; });
  EXPECT_LT(died.num("x"), 5.0) << "on the mine behind the start";
  const TraceFrame offered = trace_at(trace, CONTINUE - 1);
  ASSERT_EQ(offered.mode(), "title") << trace_near(trace, CONTINUE - 1);
  EXPECT_EQ(offered.integer("continue"), 1);
  EXPECT_EQ(offered.integer("selected"), 0) << "Continue last game, chosen";
  const PngImage title = png_read_file(shot(data_, CONTINUE - 10).string());
  ASSERT_TRUE(title.ok) << title.error;
  EXPECT_GE(leftmost_text(title), 8) << "the chosen item stands clear of the view's left edge";

  // Continued: the level from its start (loaded within a second), the
  // hero whole again.
  const TraceFrame start = trace_at(trace, CONTINUE + 30);
  ASSERT_EQ(start.mode(), "traverse") << trace_near(trace, CONTINUE + 30);
  EXPECT_EQ(start.integer("level"), 1);
  EXPECT_EQ(start.integer("health"), 100);
  EXPECT_NEAR(start.num("x"), 8.0, 0.01);
  EXPECT_NEAR(start.num("y"), 20.0, 0.01);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ContinueGame, ::testing::Values("swgame", "d3dgame"), program_name);
