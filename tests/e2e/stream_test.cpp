// The stream level as a player meets it: the game on the sample data set,
// headless, with the debug keys T; in the title menu S starts the stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>

#include "frame_colour.h"
#include "golden_frames.h"
#include "play_script.h"
#include "sample_run.h"
#include "trace_read.h"

namespace fs = std::filesystem;

namespace {

// Space skips the start-up sequence; S starts the stream from the title
// menu; the hero steers left for a while.
constexpr const char* START_STREAM =
    "5 key SPACE down\n6 key SPACE up\n"
    "60 key S down\n62 key S up\n"
    "110 key LEFT down\n130 key LEFT up\n";

class Stream : public SampleRun<::testing::Test> {
 protected:
  void SetUp() override {
    SampleRun::SetUp();
    if (HasFatalFailure()) return;
    write_script(data_, START_STREAM);
  }
};

}  // namespace

TEST_F(Stream, TheHeroRidesDownTheTubeAndTheLevelIsFreedOnTheWayOut) {
  RunResult r =
      run_program(swgame_path(), data_, {"-keysT"}, {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_FRAMES=160"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_GT(frames_shown(data_), 160);
  // The tube moves on from frame to frame.
  EXPECT_NE(frame_hash(shot(data_, 140)), frame_hash(shot(data_, 150)));
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
}

TEST_F(Stream, D3dgameRunsTheStreamToo) {
  RunResult r = run_program(d3dgame_path(), data_, {"-keysT"},
                            {"ZUL_INPUT=input.txt", "ZUL_FRAMES=160", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=10"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
  // The backdrop and the tube over it fill the 16-bit view, nothing outside
  // it, and the tube moves on from frame to frame.
  const PngImage img = png_read_file(shot(data_, 150).string());
  ASSERT_TRUE(img.ok) << img.error;
  ASSERT_EQ(img.pixels.size(), size_t(640 * 480 * 3));
  int inside = 0, outside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const u8* p = &img.pixels[(size_t(y) * 640 + size_t(x)) * 3];
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      (x >= 20 && x < 620 && y >= 60 && y < 420 ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 600 * 360 * 9 / 10);
  EXPECT_EQ(outside, 0);
  const PngImage before = png_read_file(shot(data_, 140).string());
  ASSERT_TRUE(before.ok) << before.error;
  EXPECT_NE(before.pixels, img.pixels);
  EXPECT_EQ(r.err.find("Error"), std::string::npos) << r.err;
}

// swgame's tube looks as d3dgame's does: translucent blues and violets
// over the night sky. Each wall maps the pixels behind it through a colour
// table of its tint onto the nearest colour the palette's colour tree finds:
// no olive or khaki patch where the palette holds no colour near the blend,
// and no light seam of pixels blended twice where two walls meet.
TEST_F(Stream, SwgamesTubeIsBlueAndVioletOverTheSkyWithoutSeams) {
  RunResult r = run_program(swgame_path(), data_, {"-keysT"},
                            {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=20", "ZUL_FRAMES=400"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto sum = [](const std::array<u8, 3>& c) { return int(c[0]) + c[1] + c[2]; };
  for (int frame = 120; frame <= 400; frame += 40) {
    SCOPED_TRACE(frame);
    const PngImage img = png_read_file(shot(data_, frame).string());
    ASSERT_TRUE(img.ok) << img.error;
    int view = 0, olive = 0, seam = 0;
    for (int y = 61; y < 419; ++y)
      for (int x = 21; x < 619; ++x) {
        if (x >= 505 && x < 605 && y >= 368 && y < 412) continue;  // the health panel
        const std::array<u8, 3> c = rgb(img, x, y);
        ++view;
        olive += c[2] + 8 < std::min(c[0], c[1]) && std::max(c[0], c[1]) < 200;
        // A seam pixel stands out lighter across its line, not along it
        // (a star under a wall stands out both ways).
        const int s = sum(c);
        const bool across = s > 30 + std::max(sum(rgb(img, x - 1, y)), sum(rgb(img, x + 1, y)));
        const bool down = s > 30 + std::max(sum(rgb(img, x, y - 1)), sum(rgb(img, x, y + 1)));
        seam += across != down;
      }
    EXPECT_LT(olive, view / 200);
    EXPECT_LT(seam, 600) << "pixels blended twice along the walls' edges";
  }
}

namespace {

// The stream from the title menu (S with the debug keys T): each steering
// key held for 20 frames, then left held against the wall until the end.
constexpr const char* STEER_AND_HIT =
    "5 key SPACE down\n6 key SPACE up\n"
    "60 key S down\n62 key S up\n"
    "110 key LEFT down\n130 key LEFT up\n"
    "150 key RIGHT down\n170 key RIGHT up\n"
    "190 key UP down\n210 key UP up\n"
    "230 key DOWN down\n250 key DOWN up\n"
    "270 key LEFT down\n";

class StreamPlay : public SampleRun<::testing::TestWithParam<const char*>> {
 protected:
  void SetUp() override {
    SampleRun::SetUp();
    if (HasFatalFailure()) return;
    write_script(data_, STEER_AND_HIT);
  }
};

}  // namespace

// Each steering key turns the hero its way inside the tube; held against
// the wall he loses health hit by hit (Skill 1: 2 or 3 a hit) down to 1,
// the dog comes to his rescue, and the stream ends in the statistics.
TEST_P(StreamPlay, SteeringTurnsTheHeroWallsCostHealthAndTheDogRescuesHim) {
  RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {"-keysT"},
                            {"ZUL_INPUT=input.txt", "ZUL_FRAMES=1400", "ZUL_TRACE=trace.txt"}, 300);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace all = read_trace(data_ / "trace.txt");
  const Trace stream = trace_of_mode(all, "stream");
  ASSERT_GT(stream.size(), 200u);
  // While a key is held the hero turns its way to the limit (a wall he
  // meets turns him from it) and moves that way across the tube.
  struct Held {
    const char* key;
    long long down;
    const char* angle;
    double sign;       // of the turn
    const char* offset;
    double way;        // of the move across the tube
  };
  const Held held[] = {{"LEFT", 110, "heading", 1, "ox", -1},
                       {"RIGHT", 150, "heading", -1, "ox", 1},
                       {"UP", 190, "pitch", 1, "oz", 1},
                       {"DOWN", 230, "pitch", -1, "oz", -1}};
  for (const Held& h : held) {
    const double rest = std::string(h.angle) == "heading" ? 90.0 : 0.0;
    double most = 0.0;
    for (long long f = h.down; f < h.down + 20; ++f) most = std::max(most, h.sign * (trace_at(stream, f).num(h.angle) - rest));
    EXPECT_NEAR(most, 45.0, 0.01) << h.key;
    const double moved = trace_at(stream, h.down + 6).num(h.offset) - trace_at(stream, h.down - 1).num(h.offset);
    EXPECT_GT(h.way * moved, 0.0) << h.key;
  }
  // Released, the hero turns back to rest.
  EXPECT_NEAR(trace_at(stream, 265).num("heading"), 90.0, 0.01);
  EXPECT_NEAR(trace_at(stream, 265).num("pitch"), 0.0, 0.01);

  int hits = 0;
  for (size_t i = 1; i < stream.size(); ++i) {
    const long long lost = stream[i - 1].integer("health") - stream[i].integer("health");
    if (lost <= 0) continue;
    ++hits;
    EXPECT_GE(lost, 2) << "frame " << stream[i].frame();
    EXPECT_LE(lost, 3) << "frame " << stream[i].frame();
  }
  EXPECT_GT(hits, 10);
  const auto rescue = std::find_if(stream.begin(), stream.end(), [](const TraceFrame& f) { return f.integer("rescue"); });
  ASSERT_NE(rescue, stream.end()) << "the dog comes";
  EXPECT_EQ(rescue->integer("health"), 1);
  EXPECT_GT(rescue->integer("segment"), 0);
  // The stream is over: the statistics follow it.
  const auto after = std::find_if(all.begin(), all.end(), [&](const TraceFrame& f) {
    return f.frame() > rescue->frame() && f.mode() != "stream";
  });
  ASSERT_NE(after, all.end());
  EXPECT_TRUE(after->mode() == "stats" || after->mode() == "briefing") << after->mode();
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
}

// At the stream's end the view fades to white; the peak lasts through the
// clears on the way to the statistics and the intermission fades in from
// it: no frame between the last of the tube and the intermission is dark.
TEST_P(StreamPlay, TheWhiteFadeAtTheEndStaysWhiteUntilTheIntermission) {
  write_script(data_, START_STREAM);
  RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam(), data_, {"-keysT"},
                            {"ZUL_INPUT=input.txt", "ZUL_FRAMES=770", "ZUL_TRACE=trace.txt", "ZUL_SHOTS=shots"}, 300);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Trace all = read_trace(data_ / "trace.txt");
  const auto stats = std::find_if(all.begin(), all.end(), [](const TraceFrame& f) { return f.mode() == "stats"; });
  const auto intermission = std::find_if(stats, all.end(), [](const TraceFrame& f) { return f.integer("page") == 2; });
  ASSERT_NE(intermission, all.end()) << "the stream is over by then";
  ASSERT_NE(stats, all.begin());
  const long long first = std::prev(stats)->frame(), last = intermission->frame();
  for (long long n = first; n <= last; ++n) {
    const PngImage img = png_read_file(shot(data_, int(n)).string());
    ASSERT_TRUE(img.ok) << img.error;
    std::array<double, 3> mean{};
    for (int y = 60; y < 420; ++y)
      for (int x = 20; x < 620; ++x)
        for (int c = 0; c < 3; ++c) mean[size_t(c)] += rgb(img, x, y)[size_t(c)];
    for (int c = 0; c < 3; ++c)
      EXPECT_GT(mean[size_t(c)] / (600.0 * 360.0), n < last ? 250.0 : 200.0) << "frame " << n << " channel " << c;
  }
}

// Four steps of brightness (F11) in the stream brighten the whole view,
// the backdrop and the tube's walls as much as the rest of the picture: the
// same ride seen with and without them.
TEST_P(StreamPlay, BrightnessBrightensTheWholeView) {
  constexpr int kSeen = 240;
  long long light[2] = {};
  std::string segment[2];
  for (int steps = 0; steps < 2; ++steps) {
    SCOPED_TRACE(steps ? "brighter" : "as set");
    const fs::path data = dir_ / ("data" + std::to_string(steps));
    fs::copy(data_, data, fs::copy_options::recursive);
    PlayScript s;
    s.tap(5, "SPACE").tap(60, "S");
    if (steps)
      for (int k = 0; k < 4; ++k) s.tap(150 + 6 * k, "F11");
    const PlayRun r = play(GetParam(), data, s, kSeen + 1, {"ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=" + std::to_string(kSeen)});
    ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
    const TraceFrame at = trace_at(r.trace, kSeen);
    ASSERT_EQ(at.mode(), "stream");
    segment[steps] = at.text("segment");
    const PngImage img = png_read_file(shot(data, kSeen).string());
    ASSERT_TRUE(img.ok) << img.error;
    light[steps] = view_light(img);
  }
  EXPECT_EQ(segment[0], segment[1]) << "the same ride";
  EXPECT_GT(light[1], light[0] * 14 / 10);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, StreamPlay, ::testing::Values("swgame", "d3dgame"));

namespace {

// d3dgame's options menu, its Direct3D screen, the second row "Smooth
// shaded stream" chosen (or only passed over), "Done", back to the title,
// and S starts the stream.
std::string smooth_option_then_stream(bool choose) {
  PlayScript s;
  s.tap(5, "SPACE").tap(20, "DOWN").tap(25, "DOWN").tap(30, "RETURN").tap(40, "RETURN").tap(54, "DOWN");
  if (choose) s.tap(58, "RETURN");
  for (int f = 64; f <= 88; f += 4) s.tap(f, "DOWN");
  s.tap(92, "RETURN").tap(102, "ESCAPE").tap(130, "S");
  return s.text();
}

}  // namespace

// The option shades each wall of the tube smoothly from corner to corner
// in place of one tint a wall: the same ride, another look.
TEST_F(Stream, TheSmoothShadedStreamOptionChangesHowTheTubeLooks) {
  std::vector<u8> view[2];
  Trace ride[2];
  for (int on = 0; on < 2; ++on) {
    // Each run on a fresh copy of the data, as a new player has it.
    const fs::path data = dir_ / ("data" + std::to_string(on));
    fs::copy(data_, data, fs::copy_options::recursive);
    write_script(data, smooth_option_then_stream(on));
    RunResult r = run_program(d3dgame_path(), data, {"-keysT"},
                              {"ZUL_INPUT=input.txt", "ZUL_FRAMES=260", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=20",
                               "ZUL_TRACE=trace.txt"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::optional<u32> word = written_d3d_options(data);
    EXPECT_EQ(word && (*word & 2) != 0, on == 1) << "the option kept in the configuration";
    ride[on] = trace_of_mode(read_trace(data / "trace.txt"), "stream");
    const PngImage img = png_read_file(shot(data, 240).string());
    ASSERT_TRUE(img.ok) << img.error;
    view[on] = img.pixels;
  }
  ASSERT_GT(ride[0].size(), 80u);
  ASSERT_EQ(ride[0].size(), ride[1].size());
  for (size_t i = 0; i < ride[0].size(); ++i)
    for (const char* key : {"segment", "health", "ox", "oz"}) ASSERT_EQ(ride[0][i].text(key), ride[1][i].text(key));
  int differ = 0;
  for (int y = 60; y < 420; ++y)
    for (int x = 20; x < 620; ++x) {
      const size_t i = (size_t(y) * 640 + size_t(x)) * 3;
      differ += !std::equal(&view[0][i], &view[0][i] + 3, &view[1][i]);
    }
  EXPECT_GT(differ, 600 * 360 / 4);
}
