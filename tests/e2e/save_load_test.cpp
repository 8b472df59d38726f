// Saving and loading during a traverse level as a player does it: F2 and a
// name write a snapshot, F3 and Enter bring it back; and screens that close
// over the sniper view leave the scope as it was.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "golden_frames.h"
#include "trace_read.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* START_LEVEL_3 =
    "5 key SPACE down\n6 key SPACE up\n"
    "60 key 4 down\n62 key 4 up\n";

using SaveLoad = SampleDataTest;

// The colour of a pixel of a captured frame (a palette image, or RGB).
std::array<u8, 3> pixel(const fs::path& data, int frame, int x, int y) {
  const PngImage img = png_read_file(shot(data, frame).string());
  EXPECT_TRUE(img.ok) << img.error;
  const size_t at = size_t(y) * 640 + size_t(x);
  const bool indexed = img.palette.size() == 768;
  if (!img.ok || img.pixels.size() < 640 * 480 * (indexed ? 1u : 3u)) return {};
  const u8* p = indexed ? &img.palette[3 * size_t(img.pixels[at])] : &img.pixels[3 * at];
  return {p[0], p[1], p[2]};
}

}  // namespace

TEST_F(SaveLoad, ASnapshotTakenWithF2ComesBackWithF3) {
  // Walk a few steps; F2 opens the name entry. "A", then Home: Enter with
  // the cursor in the first cell does nothing; End, then Enter writes
  // A.SAV. Turn and walk away; F3 lists the saves and Enter loads it.
  write_script(data_, std::string(START_LEVEL_3) +
                          "100 key UP down\n120 key UP up\n"
                          "150 key F2 down\n151 key F2 up\n"
                          "160 key A down\n161 key A up\n"
                          "165 key HOME down\n166 key HOME up\n"
                          "170 key RETURN down\n171 key RETURN up\n"
                          "175 key END down\n176 key END up\n"
                          "180 key RETURN down\n181 key RETURN up\n"
                          "190 key LEFT down\n210 key LEFT up\n210 key UP down\n240 key UP up\n"
                          "250 key F3 down\n251 key F3 up\n"
                          "265 key RETURN down\n266 key RETURN up\n");
  RunResult r = run_program(swgame_path(), data_, {"-keysT", "-dev"},
                            {"ZUL_INPUT=input.txt", "ZUL_FRAMES=330", "ZUL_TRACE=trace.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace trace = read_trace(data_ / "trace.txt");
  const TraceFrame saved = trace_at(trace, 150);
  ASSERT_EQ(saved.mode(), "traverse");
  EXPECT_EQ(trace_at(trace, 172).text("menu"), "8") << "the prompt is still open after the first Enter";
  EXPECT_EQ(trace_at(trace, 182).mode(), "traverse") << "closed by the second";
  EXPECT_TRUE(fs::exists(data_ / "SAVES" / "A.SAV"));
  const TraceFrame away = trace_at(trace, 245);
  EXPECT_GT(std::abs(away.num("y") - saved.num("y")), 5.0) << "walked away before loading";

  const TraceFrame loaded = trace.back();
  EXPECT_EQ(loaded.mode(), "traverse");
  for (const char* key : {"level", "arena", "x", "y", "z", "heading", "health"})
    EXPECT_EQ(loaded.text(key), saved.text(key)) << key;
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
}

TEST_F(SaveLoad, TheScopeFrameStaysWhenTheOptionsMenuClosesOverTheSniperView) {
  // Space takes the sniper view; F12 opens the options menu over it and Esc
  // closes it again.
  write_script(data_, std::string(START_LEVEL_3) +
                          "100 key SPACE down\n101 key SPACE up\n"
                          "140 key F12 down\n141 key F12 up\n"
                          "160 key ESCAPE down\n161 key ESCAPE up\n");
  RunResult r = run_program(swgame_path(), data_, {"-keysT"},
                            {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_FRAMES=200", "ZUL_TRACE=trace.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace trace = read_trace(data_ / "trace.txt");
  ASSERT_EQ(trace_at(trace, 138).integer("sniper"), 1);
  ASSERT_EQ(trace_at(trace, 150).text("menu"), "11");
  ASSERT_EQ(trace_at(trace, 195).integer("sniper"), 1);
  // The scope's frame round the view, above and beside it, as before.
  for (const auto& [x, y] : {std::pair{320, 10}, std::pair{8, 240}, std::pair{632, 240}}) {
    const std::array<u8, 3> before = pixel(data_, 135, x, y);
    EXPECT_NE(before, (std::array<u8, 3>{0, 0, 0})) << x << "," << y;
    EXPECT_EQ(pixel(data_, 195, x, y), before) << x << "," << y;
  }
}
