// Saving and loading during a traverse level as a player does it: F2 and a
// name write a snapshot, F3 and Enter bring it back; and screens that close
// over the sniper view leave the scope as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "frame_colour.h"
#include "golden_frames.h"
#include "play_script.h"
#include "save_edit.h"
#include "sample_run.h"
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

// Points of a captured frame on a grid: (x + step * i, y + step * j).
struct Grid {
  int x, y, step;
};

// The share of w x h grid points that two captured frames show in nearly
// the same colour (each channel within 24, what the 16-bit display and the
// nearest palette colour may take from it).
double share_alike(const PngImage& a, Grid ga, const PngImage& b, Grid gb, int w, int h) {
  int alike = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const std::array<u8, 3> p = rgb(a, ga.x + ga.step * i, ga.y + ga.step * j);
      const std::array<u8, 3> q = rgb(b, gb.x + gb.step * i, gb.y + gb.step * j);
      bool near = true;
      for (int c = 0; c < 3; ++c) near = near && std::abs(int(p[c]) - int(q[c])) <= 24;
      alike += near ? 1 : 0;
    }
  return double(alike) / (w * h);
}

PngImage frame_image(const fs::path& data, int frame) {
  PngImage img = png_read_file(shot(data, frame).string());
  EXPECT_TRUE(img.ok && img.width == 640 && img.height == 480) << frame << ": " << img.error;
  return img;
}

class SaveLoadBoth : public SampleRun<::testing::TestWithParam<const char*>> {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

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

// Space raises the scope, A zooms it in and Up tilts it a little. F2 saves
// it as S: the load list that F3 opens shows the scope as the save's
// picture, and Enter brings the steady, zoomed scope back as it was.
TEST_P(SaveLoadBoth, AGameSavedInTheScopeShowsItsPictureAndComesBackAsItWas) {
  PlayScript s = start_level('4');
  s.tap(100, "SPACE").hold(150, "A", 25).hold(180, "UP", 6);
  s.tap(220, "F2").tap(230, "S").tap(240, "RETURN").tap(260, "F3").tap(275, "RETURN");
  const PlayRun r = play(GetParam(), data_, s, 420, {"ZUL_SHOTS=shots"});
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  const TraceFrame saved = trace_at(r.trace, 215);
  ASSERT_EQ(saved.integer("sniper"), 1) << trace_near(r.trace, 215);
  ASSERT_LT(saved.num("zoom"), 1.0) << "zoomed in";
  ASSERT_NE(saved.num("pitch"), 0.0) << "tilted";
  ASSERT_EQ(trace_at(r.trace, 270).text("menu"), "1") << "the load list";
  const PngImage before = frame_image(data_, 215);

  // The save's picture in the list: the view as it was, every eighth pixel
  // of its 600 x 360 from x 44 (the view lies at (20, 60) on the screen),
  // 64 x 45 at (418, 103) of the list's view.
  const PngImage list = frame_image(data_, 270);
  EXPECT_GT(share_alike(before, {64, 60, 8}, list, {438, 163, 1}, 64, 45), 0.9);
  int black = 0;
  for (int j = 0; j < 45; ++j)
    for (int i = 0; i < 64; ++i) black += rgb(list, 438 + i, 163 + j) == std::array<u8, 3>{0, 0, 0} ? 1 : 0;
  EXPECT_LT(black, 64 * 45 / 2) << "a picture, not a blank";

  // Loaded: the steady scope at the saved zoom and pitch, frame after frame,
  // showing what it showed when it was saved.
  const Trace after = frames_between(r.level, 300, 420);
  ASSERT_FALSE(after.empty());
  for (const TraceFrame& f : after)
    for (const char* key : {"sniper", "state", "x", "y", "heading", "pitch", "zoom"})
      ASSERT_EQ(f.text(key), saved.text(key)) << key << " at " << f.frame();
  // (A patrolling soldier crosses the scope from about frame 400: compare
  // the picture before he arrives.)
  for (int frame : {300, 380})
    EXPECT_GT(share_alike(before, {180, 140, 4}, frame_image(data_, frame), {180, 140, 4}, 70, 70), 0.9) << frame;
}

// A save that cannot be written (SAVES is a file, not a folder): F2, "A"
// and Enter show the failure message, which stays up until the player's
// key (Esc) ends it, frame after frame; the name prompt is back then, open,
// and the next Esc returns to play.
TEST_P(SaveLoadBoth, AFailedSaveShowsItsMessageUntilAKeyThenThePromptAgain) {
  fs::remove_all(data_ / "SAVES");
  mkdata::write_file((data_ / "SAVES").string(), std::vector<u8>{'x'});
  PlayScript s = start_level('4');
  s.tap(150, "F2").tap(160, "A").tap(170, "RETURN").tap(250, "ESCAPE").tap(300, "ESCAPE");
  const PlayRun r = play(GetParam(), data_, s, 340, {"ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=10"});
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  // Lit pixels of screen rows y0..y1: the message's line (view row 100) or
  // the prompt's title (view row 31); the view lies at (20, 60).
  auto lit = [&](int frame, int y0, int y1) {
    const PngImage img = frame_image(data_, frame);
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = 20; x < 620; ++x) n += rgb(img, x, y) != std::array<u8, 3>{0, 0, 0};
    return n;
  };
  auto message = [&](int frame) { return lit(frame, 145, 175); };
  auto title = [&](int frame) { return lit(frame, 75, 100); };
  for (int frame = 180; frame <= 240; frame += 10) {
    EXPECT_EQ(trace_at(r.trace, frame).text("menu"), "8") << frame;
    EXPECT_GT(message(frame), 200) << "the failure message at " << frame;
    EXPECT_EQ(title(frame), 0) << frame;
  }
  for (int frame = 260; frame <= 290; frame += 10) {
    EXPECT_EQ(trace_at(r.trace, frame).text("menu"), "8") << frame;
    EXPECT_GT(title(frame), 200) << "the name prompt at " << frame;
    EXPECT_EQ(message(frame), 0) << frame;
  }
  EXPECT_EQ(trace_at(r.trace, 310).mode(), "traverse");
}

// F2 while the hero dies (LEVEL6, backing onto the mine behind the start)
// opens no save prompt: a game saved with no health left could never be
// loaded. The keys typed after it write nothing, and the death goes on to
// the title menu.
TEST_P(SaveLoadBoth, F2WhileTheHeroDiesSavesNothing) {
  PlayScript s = start_level('7');
  s.hold(110, "DOWN", 40).tap(126, "F2").type(136, "dead").tap(156, "RETURN");
  const PlayRun r = play(GetParam(), data_, s, 260);
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  ASSERT_EQ(trace_at(r.level, 125).integer("health"), 0) << trace_near(r.level, 125);
  // The dying plays on in the level, with no prompt over it, to the title.
  long long frame = 126;
  for (; trace_at(r.trace, frame).mode() == "traverse"; ++frame) ASSERT_EQ(trace_at(r.trace, frame).integer("state"), 1002);
  EXPECT_GT(frame, 140) << trace_near(r.trace, frame);
  EXPECT_EQ(trace_at(r.trace, frame).mode(), "title") << trace_near(r.trace, frame);
  EXPECT_FALSE(fs::exists(data_ / "SAVES" / "DEAD.SAV"));
}

// A game saved at the crossing out of LEVEL3's first room, with the
// corridor beyond it in view, comes back with the corridor in view, and
// the hero walks on through it into the hall.
TEST_P(SaveLoadBoth, AGameSavedWithTheNextArenaInViewComesBackWithIt) {
  PlayScript s = start_level('4');
  s.hold(110, "UP", 85);  // east to x 57 or so: the corridor c1 comes into view
  s.tap(205, "F2").tap(215, "A").tap(220, "END").tap(225, "RETURN");
  s.hold(240, "DOWN", 40);  // back into the room
  s.tap(290, "F3").tap(305, "RETURN").hold(340, "UP", 60);
  const PlayRun r = play(GetParam(), data_, s, 420);
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  const TraceFrame saved = trace_at(r.level, 203), away = trace_at(r.level, 285);
  ASSERT_EQ(saved.text("arena"), "ROOM1") << trace_near(r.level, 203);
  ASSERT_EQ(saved.text("neighbour"), "c1");
  EXPECT_GT(std::abs(away.num("x") - saved.num("x")), 5.0) << "walked back into the room";
  const TraceFrame loaded = trace_at(r.level, 335);
  for (const char* key : {"arena", "neighbour", "x", "y"}) EXPECT_EQ(loaded.text(key), saved.text(key)) << key;
  EXPECT_EQ(runs_of(frames_between(r.level, 335, 419), "arena"), (std::vector<std::string>{"ROOM1", "c1", "HALL1"}));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, SaveLoadBoth, ::testing::Values("swgame", "d3dgame"), program_name);

// d3dgame on a machine whose display lock fails once, just as F2 grabs the
// save's picture from the back surface: the picture is left blank (its
// palette kept), and the game is saved and plays on.
TEST_F(SaveLoad, ASaveWhosePictureCannotBeReadIsWrittenWithABlankPicture) {
  PlayScript s = start_level('4');
  s.tap(150, "F2").tap(160, "A").tap(170, "RETURN").hold(190, "UP", 20);
  const PlayRun r = play("d3dgame", data_, s, 230, {"ZUL_FAULTS=lock_fails@150"});
  ASSERT_EQ(r.result.exit_code, 0) << r.result.err;
  const std::vector<SavePacket> packets = save_packets(data_ / "SAVES" / "A.SAV");
  ASSERT_GE(packets.size(), 2u);
  ASSERT_EQ(packets[0].id, "THMB");
  const mkdata::Bytes& thumb = packets[0].payload;
  ASSERT_EQ(thumb.size(), 768u + 64 * 45);
  EXPECT_NE(std::count(thumb.begin(), thumb.begin() + 768, 0), 768) << "the palette";
  EXPECT_EQ(std::count(thumb.begin() + 768, thumb.end(), 0), 64 * 45) << "a blank picture";
  const TraceFrame before = trace_at(r.level, 188), after = r.level.back();
  EXPECT_EQ(before.mode(), "traverse");
  EXPECT_GT(std::abs(after.num("x") - before.num("x")) + std::abs(after.num("y") - before.num("y")), 1.0) << "plays on";
}
