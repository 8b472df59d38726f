// Demo mode and the screens between levels as a player meets them: swgame
// on the sample data set, headless. The sample demo list plays a recording
// of the first level's briefing behind its picture; a key ends it.
#include <gtest/gtest.h>

#include <string>

#include "mkdata/sample_data.h"
#include "run_program.h"
#include "trace_read.h"
#include "shell/bytes.h"
#include "support/png_read.h"

namespace fs = std::filesystem;

namespace {

fs::path shot(const fs::path& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%06d.png", frame);
  return dir / "shots" / name;
}

// How many pixels of rows y0..y1 of the view in a shot show the colour that
// the palette image gives them (the view sits at 20, 60 of the display).
int matching_pixels(const fs::path& png, const mkdata::Bytes& image, int y0, int y1) {
  PngImage img = png_read_file(png.string());
  if (!img.ok || img.width != 640 || img.palette.size() < 768) return -1;
  const int w = get_u16le(image.data() + 768);
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < 600; ++x) {
      const u8 shown = img.pixels[size_t(y + 60) * 640 + size_t(x + 20)];
      const u8 want = image[772 + size_t(y) * size_t(w) + size_t(x)];
      bool same = true;
      for (int c = 0; c < 3; ++c) same = same && img.palette[3 * shown + size_t(c)] == image[3 * want + size_t(c)];
      n += same;
    }
  return n;
}

mkdata::Bytes stats_item(const std::string& name) {
  for (const mkdata::NamedItem& item : mkdata::sample_stats_bank())
    if (item.name == name) return item.bytes;
  return {};
}

void write_script(const fs::path& dir, const std::string& text) {
  mkdata::write_file((dir / "input.txt").string(), {reinterpret_cast<const u8*>(text.data()), text.size()});
}

class DemoAndStats : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = e2e_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(make_sample_data(dir_));
    data_ = dir_ / "data";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_, data_;
};

constexpr int kRows = 360 - 120;  // rows 120..359: below the typed text

}  // namespace

TEST_F(DemoAndStats, TheDemoListPlaysTheBriefingRecordingThenReturnsToTheFrontEnd) {
  // The sample list without its second recording.
  const std::string list = "BRIEF1.DEM BRIEF1.LBB\n";
  mkdata::write_file((data_ / "DEMODEMO_SET.TXT").string(), {reinterpret_cast<const u8*>(list.data()), list.size()});
  RunResult r = run_program(swgame_path(), data_, {"-dev"}, {"zul_demo=1", "ZUL_FRAMES=240", "ZUL_SHOTS=shots"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The recording's picture, then the briefing of level 1 over its map,
  // faded in after half a second.
  const std::string lbb = read_text(data_ / "demo" / "BRIEF1.LBB");
  const mkdata::Bytes picture(lbb.begin(), lbb.end());
  ASSERT_GT(picture.size(), 772u);
  // After the loading bar of the level's files.
  int first = 0;
  while (first < 30 && matching_pixels(shot(data_, first), picture, 0, 359) != 600 * 360) ++first;
  ASSERT_LT(first, 30);
  const mkdata::Bytes map = stats_item("L1_MAP");
  EXPECT_EQ(matching_pixels(shot(data_, first + 60), map, 120, 359), 600 * kRows);
  // Fire held from the recording's frame 90 completes the text; the
  // recording ends at frame 100 and demo mode returns to the front end,
  // whose pictures are not the map.
  EXPECT_LT(matching_pixels(shot(data_, 230), map, 120, 359), 600 * kRows / 2);
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(data_ / "debug.err")) << read_text(data_ / "debug.err");
}

TEST_F(DemoAndStats, AKeyDuringPlaybackEndsDemoMode) {
  write_script(data_, "40 key A down\n41 key A up\n");
  RunResult r = run_program(swgame_path(), data_, {},
                            {"zul_demo=1", "ZUL_INPUT=input.txt", "ZUL_FRAMES=80", "ZUL_SHOTS=shots"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const mkdata::Bytes map = stats_item("L1_MAP");
  EXPECT_EQ(matching_pixels(shot(data_, 35), map, 120, 359), 600 * kRows);
  EXPECT_LT(matching_pixels(shot(data_, 75), map, 120, 359), 600 * kRows / 2);
}

TEST_F(DemoAndStats, ANewGameOpensWithTheBriefingAndLeavesItForTheNextPart) {
  // Space skips the start-up sequence, Return picks "New game"; Esc types
  // the briefing out whole, a second Esc ends it and the free fall begins.
  write_script(data_,
               "5 key SPACE down\n6 key SPACE up\n19 key RETURN down\n20 key RETURN up\n"
               "60 key ESCAPE down\n61 key ESCAPE up\n70 key ESCAPE down\n71 key ESCAPE up\n");
  RunResult r = run_program(swgame_path(), data_, {"-dev"},
                            {"ZUL_INPUT=input.txt", "ZUL_FRAMES=140", "ZUL_SHOTS=shots"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const mkdata::Bytes map = stats_item("L1_MAP");
  EXPECT_EQ(matching_pixels(shot(data_, 55), map, 120, 359), 600 * kRows);
  EXPECT_LT(matching_pixels(shot(data_, 130), map, 120, 359), 600 * kRows / 2);
  EXPECT_FALSE(fs::exists(data_ / "debug.err")) << read_text(data_ / "debug.err");
}

namespace {

class DemoPlay : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir_ = e2e_dir(std::string("demo_play_") + GetParam());
    ASSERT_TRUE(make_sample_data(dir_));
    data_ = dir_ / "data";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_, data_;
};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

}  // namespace

// The second recording of the sample list plays LEVEL6 (level 1): the hero
// stands for a second, then backs onto the mine behind his start. His death
// ends the recording there, long before its own end, and as the list holds
// no more the front end follows.
TEST_P(DemoPlay, ADeathDuringPlaybackEndsTheRecordingAndDemoModeReturnsToTheFrontEnd) {
  RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {"-dev"},
                            {"zul_demo=1", "ZUL_FRAMES=700", "ZUL_TRACE=trace.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace trace = read_trace(data_ / "trace.txt");
  ASSERT_FALSE(trace_of_mode(trace, "briefing").empty()) << "the briefing's recording first";
  const Trace level = trace_of_mode(trace, "traverse");
  ASSERT_GT(level.size(), 30u) << trace.back().mode();
  for (const TraceFrame& f : level) {
    ASSERT_EQ(f.integer("level"), 1) << f.frame();
  }
  // The first frame with the hero in the courtyard (the level has loaded).
  TraceFrame start;
  for (const TraceFrame& f : level)
    if (start.values.empty() && f.text("arena") == "ROOM1") start = f;
  ASSERT_FALSE(start.values.empty());
  EXPECT_NEAR(start.num("x"), 8.0, 0.5);
  EXPECT_NEAR(start.num("y"), 20.0, 0.5);
  EXPECT_EQ(start.integer("health"), 100);
  // He walked back west to the mine and died there.
  const TraceFrame& last = level.back();
  EXPECT_LT(last.num("x"), 5.0);
  EXPECT_LE(last.integer("health"), 0);
  // Recorded frames run one a presented frame: the recording of 390 frames
  // was cut short by the death, and the title menu came straight after it.
  EXPECT_LT(last.frame() - start.frame(), 200);
  Trace after;
  for (const TraceFrame& f : trace)
    if (f.frame() > last.frame()) after.push_back(f);
  ASSERT_FALSE(after.empty());
  for (const TraceFrame& f : after) EXPECT_EQ(f.mode(), "title") << f.frame();
  EXPECT_EQ(after.back().mode(), "title");
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, DemoPlay, ::testing::Values("swgame", "d3dgame"), program_name);
