#include <gtest/gtest.h>

#include <algorithm>

#include "golden_frames.h"
#include "support/png_read.h"
#include "trace_read.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> shots_of(const fs::path& dir) {
  std::vector<fs::path> shots;
  if (fs::exists(dir))
    for (auto& e : fs::directory_iterator(dir)) shots.push_back(e.path());
  std::sort(shots.begin(), shots.end());
  return shots;
}

// Pixels of a colour picture that are not black, inside and outside the
// 600 x 360 view at (20, 60).
struct Lit {
  int inside = 0, outside = 0;
};

Lit lit_pixels(const PngImage& img) {
  Lit lit;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const u8* p = &img.pixels[(size_t(y) * size_t(img.width) + size_t(x)) * 3];
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      const bool in_view = x >= 20 && x < 620 && y >= 60 && y < 420;
      (in_view ? lit.inside : lit.outside) += 1;
    }
  return lit;
}

void write_text(const fs::path& p, const std::string& text) {
  mkdata::write_file(p.string(), std::vector<u8>(text.begin(), text.end()));
}

}  // namespace

TEST(D3dgame, StartsOnTheSampleDataAndPresentsSixteenBitFrames) {
  auto dir = e2e_dir("d3d_sample");
  ASSERT_TRUE(make_sample_data(dir));
  fs::path data = dir / "data";
  RunResult r = run_program(d3dgame_path(), data, {"-dev"}, {"ZUL_FRAMES=160", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=40"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
  EXPECT_NE(read_text(data / "debug.err").find("Direct3D device: ZUL 3D accelerator"), std::string::npos);
  auto shots = shots_of(data / "shots");
  ASSERT_GE(shots.size(), 4u);
  // The title menu over its picture, in colour: the 16-bit pages are
  // written as RGB pictures.
  PngImage img = png_read_file(shots[3].string());
  ASSERT_TRUE(img.ok) << img.error;
  EXPECT_EQ(img.width, 640);
  EXPECT_EQ(img.height, 480);
  EXPECT_EQ(img.colour_type, 2);
  const Lit lit = lit_pixels(img);
  EXPECT_GT(lit.inside, 600 * 360 / 2);
  EXPECT_EQ(lit.outside, 0);
  fs::remove_all(dir);
}

TEST(D3dgame, WithoutHardware3DItSaysSoAndShutsDown) {
  auto dir = e2e_dir("d3d_nohw");
  ASSERT_TRUE(make_sample_data(dir));
  fs::path data = dir / "data";
  write_text(data / "input.txt", "2 key RETURN down\n3 key RETURN up\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char* logged;
  } cases[] = {
      {"no 3D hardware", {"-dev"}, {"ZUL_FAULTS=no_3d_hardware"}, "RGB Emulation"},
      {"the emulation switch", {"-dev", "-HEL"}, {}, "Forcing HEL usage\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data / "shots");
    std::vector<std::string> env = c.env;
    env.push_back("ZUL_INPUT=input.txt");
    env.push_back("ZUL_SHOTS=shots");
    env.push_back("ZUL_FRAMES=100");
    RunResult r = run_program(d3dgame_path(), data, c.args, env);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(read_text(data / "debug.err").find(c.logged), std::string::npos) << read_text(data / "debug.err");
    // The start-up clear, then the page; the front end never runs.
    auto shots = shots_of(data / "shots");
    ASSERT_EQ(shots.size(), 2u);
    PngImage page = png_read_file(shots[1].string());
    ASSERT_TRUE(page.ok) << page.error;
    const Lit lit = lit_pixels(page);
    EXPECT_GT(lit.inside, 200);
    EXPECT_EQ(lit.outside, 0);
  }
  fs::remove_all(dir);
}

TEST(D3dgame, InAWindowOnlyTheSoftwareDeviceServesAndItSaysSo) {
  // A command line that begins with "debug" puts the game in a window: on
  // the desktop's single page, where hardware 3D devices are passed over.
  // The page saying so shows until Enter, Esc or a click (Space and a
  // letter leave it up), and the program ends.
  auto dir = e2e_dir("d3d_window");
  ASSERT_TRUE(make_sample_data(dir));
  fs::path data = dir / "data";
  write_text(data / "input.txt",
             "8 key SPACE down\n9 key SPACE up\n12 key A down\n13 key A up\n20 key RETURN down\n21 key RETURN up\n");
  RunResult r = run_program(d3dgame_path(), data, {"debug", "-dev"},
                            {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_FRAMES=100"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(read_text(data / "debug.err").find("Direct3D device: Software rasteriser in RGB colour (RGB Emulation)"),
            std::string::npos);
  auto shots = shots_of(data / "shots");
  ASSERT_GE(shots.size(), 20u) << "still up after Space and A";
  EXPECT_LT(shots.size(), 30u) << "ended by Enter";
  PngImage page = png_read_file(shots[10].string());
  ASSERT_TRUE(page.ok) << page.error;
  const Lit lit = lit_pixels(page);
  EXPECT_GT(lit.inside, 200);
  EXPECT_EQ(lit.outside, 0);
  fs::remove_all(dir);
}

namespace {

// d3dgame from the title menu into level 3, warp 2 into the corridor, and
// a walk into the hall up to its north wall (by frame 205); the keys of
// `more` follow. Every tenth frame is captured.
RunResult walk_to_hall_wall(const fs::path& data, const std::string& more, int frames,
                            const std::string& faults = "") {
  write_script(data,
               "5 key SPACE down\n6 key SPACE up\n60 key 4 down\n62 key 4 up\n"
               "100 key T down\n101 key T up\n102 key 2 down\n103 key 2 up\n"
               "110 key UP down\n138 key UP up\n150 key LEFT down\n170 key LEFT up\n"
               "180 key UP down\n205 key UP up\n" +
                   more);
  std::vector<std::string> env = {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=10",
                                  "ZUL_FRAMES=" + std::to_string(frames), "ZUL_TRACE=trace.txt"};
  if (!faults.empty()) env.push_back("ZUL_FAULTS=" + faults);
  return run_program(d3dgame_path(), data, {"-keysT", "-dev"}, env);
}

// Up to the glass panel of the hall (level 3), facing it by frame 360.
const char kToThePanel[] =
    "216 key RIGHT down\n236 key RIGHT up\n247 key UP down\n283 key UP up\n"
    "294 key RIGHT down\n314 key RIGHT up\n318 key UP down\n342 key UP up\n";

// The panel beside the hero at frame 360, and the hall's orange wall beside it.
constexpr int kPanelX0 = 360, kPanelY0 = 160, kPanelX1 = 440, kPanelY1 = 240;

// The pixels of a box that are bluish: the panel's blend colour is
// (40, 160, 200), over the orange wall.
int bluish(const PngImage& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const u8* p = &img.pixels[(size_t(y) * 640 + size_t(x)) * 3];
      n += 2 * p[2] > p[0];
    }
  return n;
}

}  // namespace

TEST(D3dgame, TranslucentFacesShowInTheLevelsBlendColour) {
  // Level 3 from the title menu; warp 2 puts the hero in the corridor, from
  // where he walks into the hall, up to its north wall (which stops him),
  // along it to the glass panel, faces it and walks up to it, the camera
  // behind him. Its blend colour is (40, 160, 200) at level 96: over the
  // hall's orange wall it shows blue.
  auto dir = e2e_dir("d3d_tint");
  ASSERT_TRUE(make_sample_data(dir));
  fs::path data = dir / "data";
  RunResult r = walk_to_hall_wall(data, kToThePanel, 370);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const TraceFrame at = trace_at(read_trace(data / "trace.txt"), 360);
  ASSERT_EQ(at.text("arena"), "HALL1");
  ASSERT_NEAR(at.num("x"), 112.0, 2.0);
  ASSERT_NEAR(at.num("y"), 15.2, 1.0) << "before the panel (y 14)";
  ASSERT_NEAR(at.num("heading"), 270.0, 3.0) << "facing the panel";
  PngImage img = png_read_file(shot(data, 360).string());
  ASSERT_TRUE(img.ok) << img.error;
  EXPECT_GT(bluish(img, kPanelX0, kPanelY0, kPanelX1, kPanelY1), 80 * 80 * 9 / 10);
  EXPECT_LT(bluish(img, 60, 120, 200, 180), 140 * 60 / 10);
  fs::remove_all(dir);
}

TEST(D3dgame, ACardThatCannotBlendStipplesTheGlassAndOneThatBlendsOnlyShadedFacesBlendsIt) {
  // The hall's glass panel on other cards. One without alpha blending
  // stipples translucent faces: of every 4 x 4 pixels those whose place in
  // the pattern lies below the panel's level (96) show its colour, six of
  // sixteen, the others the wall behind. One that blends only Gouraud-shaded
  // faces gets the panel as shaded faces of one colour: as on the default
  // card.
  auto dir = e2e_dir("d3d_stipple");
  ASSERT_TRUE(make_sample_data(dir));
  fs::path data = dir / "data";
  auto panel_at_360 = [&data](const std::string& faults) {
    fs::remove_all(data / "shots");
    RunResult r = walk_to_hall_wall(data, kToThePanel, 362, faults);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NEAR(trace_at(read_trace(data / "trace.txt"), 360).num("y"), 15.2, 1.0) << "before the panel";
    return png_read_file(shot(data, 360).string());
  };
  const PngImage blended = panel_at_360(""), stippled = panel_at_360("no_alpha_blend"),
                 shaded = panel_at_360("alpha_gouraud_only");
  ASSERT_TRUE(blended.ok && stippled.ok && shaded.ok);
  EXPECT_EQ(blended.pixels, shaded.pixels);
  constexpr int kArea = (kPanelX1 - kPanelX0) * (kPanelY1 - kPanelY0);
  const int panel = bluish(stippled, kPanelX0, kPanelY0, kPanelX1, kPanelY1);
  EXPECT_GT(panel, kArea * 6 / 16 - kArea / 20);
  EXPECT_LT(panel, kArea * 6 / 16 + kArea / 20);
  // Every other pixel is the orange wall's own, none a blend of the two.
  int orange = 0;
  for (int y = kPanelY0; y < kPanelY1; ++y)
    for (int x = kPanelX0; x < kPanelX1; ++x) {
      const u8* p = &stippled.pixels[(size_t(y) * 640 + size_t(x)) * 3];
      orange += p[0] > 2 * p[2] + 40;
    }
  EXPECT_EQ(panel + orange, kArea);
  fs::remove_all(dir);
}

TEST(D3dgame, TheDirect3DScreenChangesItsOptionsRunsTheFeaturesTestAndKeepsTheWord) {
  // The options menu of d3dgame opens on its "Direct3D" item: Return opens
  // the configuration screen, where Return on each of the seven option rows
  // changes it (the largest texture side steps from S to M), and on "Test"
  // runs the features test, seven parts of two seconds each drawing a
  // spiral band through the device. "Done" and Esc close the screens, and
  // the option word is written to the configuration file.
  auto dir = e2e_dir("d3d_options");
  ASSERT_TRUE(make_sample_data(dir));
  fs::path data = dir / "data";
  std::string cfg = read_text(data / "ZUL.CFG");
  write_text(data / "ZUL.CFG", cfg + "D3DOptions = 32\n");  // alpha blending, the smallest textures
  std::string script = "5 key SPACE down\n6 key SPACE up\n20 key DOWN down\n21 key DOWN up\n"
                       "25 key DOWN down\n26 key DOWN up\n30 key RETURN down\n31 key RETURN up\n"
                       "40 key RETURN down\n41 key RETURN up\n";
  auto tap = [&script](int frame, const char* key) {
    script += std::to_string(frame) + " key " + key + " down\n" + std::to_string(frame + 1) + " key " + key + " up\n";
  };
  for (int row = 0; row < 8; ++row) {
    if (row > 0) tap(46 + 8 * row, "DOWN");
    tap(50 + 8 * row, "RETURN");
  }
  constexpr int kTestStart = 106, kAfterTest = 600;
  tap(kAfterTest, "DOWN");
  tap(kAfterTest + 5, "RETURN");
  tap(kAfterTest + 15, "ESCAPE");
  write_text(data / "input.txt", script);
  RunResult r = run_program(d3dgame_path(), data, {"-dev"},
                            {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=10",
                             "ZUL_FRAMES=" + std::to_string(kAfterTest + 40), "ZUL_TRACE=trace.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
  const Trace trace = read_trace(data / "trace.txt");
  EXPECT_EQ(trace_at(trace, 45).integer("menu"), 14) << "the Direct3D screen";
  EXPECT_EQ(trace_at(trace, kAfterTest + 10).integer("menu"), 11) << "back in the options menu";
  EXPECT_EQ(trace_at(trace, kAfterTest + 30).mode(), "title");

  // The screen's text before the test; each part of the test draws its own
  // picture, and all but the lines fill much of the view with the band.
  auto bright_at = [&data](int frame) {
    PngImage img = png_read_file(shot(data, frame).string());
    if (!img.ok) return -1;
    int n = 0;
    for (int y = 60; y < 420; ++y)
      for (int x = 20; x < 620; ++x) {
        const u8* p = &img.pixels[(size_t(y) * 640 + size_t(x)) * 3];
        n += std::max({p[0], p[1], p[2]}) > 40;
      }
    return n;
  };
  const int menu = bright_at(100);
  EXPECT_GT(menu, 0);
  EXPECT_LT(menu, 600 * 360 / 20);
  std::vector<std::string> parts = {frame_hash(shot(data, 100))};
  for (int part = 0; part < 7; ++part) {
    const int f = kTestStart + 24 + 60 * part;
    SCOPED_TRACE(f);
    if (part != 4) {
      EXPECT_GT(bright_at(f), 600 * 360 * 4 / 10);
    }
    parts.push_back(frame_hash(shot(data, f)));
  }
  std::sort(parts.begin(), parts.end());
  EXPECT_EQ(std::unique(parts.begin(), parts.end()), parts.end()) << "eight different pictures";
  EXPECT_LT(bright_at(kAfterTest - 10), 600 * 360 / 20) << "the test is over";

  // Every row changed its option: the filter, the smooth stream, error
  // detection, the hero's drawing, the fades and the texture size (masked
  // textures and the transparency bits depend on the device).
  const std::optional<u32> written = written_d3d_options(data);
  ASSERT_TRUE(written) << read_text(data / "ZUL.CFG");
  const u32 word = *written;
  constexpr u32 kDeviceBits = 0x34;
  EXPECT_EQ(word & ~kDeviceBits, (1u | 2u | 8u | (1u << 16) | (1u << 17) | (1u << 30))) << word;
  fs::remove_all(dir);
}

TEST(D3dgame, TheDirect3DScreenFollowsThePointerAndClosingTheWindowEndsItsTestFirst) {
  // On the Direct3D screen the pointer, pushed to the right and bottom edges
  // and back onto "Max texture size", selects that row: Return steps the
  // size, not the filter of the row selected before. Onto "Test", Return
  // starts the features test, and the window closed during it ends the test
  // (its picture freed) and then the program.
  auto dir = e2e_dir("d3d_pointer");
  ASSERT_TRUE(make_sample_data(dir));
  fs::path data = dir / "data";
  write_text(data / "input.txt",
             "5 key SPACE down\n6 key SPACE up\n20 key DOWN down\n21 key DOWN up\n25 key DOWN down\n"
             "26 key DOWN up\n30 key RETURN down\n31 key RETURN up\n40 key RETURN down\n41 key RETURN up\n"
             "50 mouse 1000 1000 0\n60 mouse -290 -170 0\n70 key RETURN down\n71 key RETURN up\n"
             "80 mouse 0 60 0\n85 key RETURN down\n86 key RETURN up\n120 quit\n");
  RunResult r = run_program(d3dgame_path(), data, {"-dev"},
                            {"ZUL_INPUT=input.txt", "ZUL_SHOTS=shots", "ZUL_FRAMES=300", "ZUL_TRACE=trace.txt"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
  const Trace trace = read_trace(data / "trace.txt");
  EXPECT_EQ(trace_at(trace, 65).integer("menu"), 14);
  EXPECT_LT(trace.back().frame(), 130) << "closed";
  // The values of rows 0 and 4, before and after the Return at 70.
  const PngImage before = png_read_file(shot(data, 65).string()), after = png_read_file(shot(data, 75).string());
  ASSERT_TRUE(before.ok && after.ok);
  auto changed = [&](int row) {
    int n = 0;
    for (int y = 164 + 20 * row; y < 178 + 20 * row; ++y)
      for (int x = 370; x < 620; ++x) {
        const size_t at = (size_t(y) * 640 + size_t(x)) * 3;
        n += before.pixels[at] != after.pixels[at];
      }
    return n;
  };
  EXPECT_GT(changed(4), 0) << "the size stepped";
  EXPECT_EQ(changed(0), 0) << "the filter left as it was";
  // The features test's first part fills much of the view with its band.
  const Lit test = lit_pixels(png_read_file(shot(data, 110).string()));
  EXPECT_GT(test.inside, 600 * 360 / 2);
  fs::remove_all(dir);
}

TEST(D3dgame, TheViewIsDrawnUpToItsTopRowAndLeftColumn) {
  // Level 3, warp 2, into the hall and up to its north wall, which fills the
  // view. The view's top and left edges lie a twentieth of a pixel inside
  // its first row and column: their pixels are the wall's, so the first row
  // and column differ from their neighbours no more than the next row and
  // column differ from theirs (the backdrop there would show as a line).
  auto dir = e2e_dir("d3d_edges");
  ASSERT_TRUE(make_sample_data(dir));
  fs::path data = dir / "data";
  RunResult r = walk_to_hall_wall(data, "", 212);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(trace_at(read_trace(data / "trace.txt"), 210).text("arena"), "HALL1");
  PngImage img = png_read_file(shot(data, 210).string());
  ASSERT_TRUE(img.ok) << img.error;
  auto distance = [&img](int x0, int y0, int x1, int y1) {
    const u8* p = &img.pixels[(size_t(y0) * 640 + size_t(x0)) * 3];
    const u8* q = &img.pixels[(size_t(y1) * 640 + size_t(x1)) * 3];
    return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
  };
  // Mean colour distances along the view's top rows and left columns.
  double top = 0, next_row = 0, left = 0, next_column = 0;
  for (int x = 20; x < 620; ++x) {
    top += distance(x, 60, x, 61) / 600.0;
    next_row += distance(x, 61, x, 62) / 600.0;
  }
  for (int y = 60; y < 420; ++y) {
    left += distance(20, y, 21, y) / 360.0;
    next_column += distance(21, y, 22, y) / 360.0;
  }
  EXPECT_LT(top, 2 * next_row + 10) << "the top row against the row below";
  EXPECT_LT(left, 2 * next_column + 10) << "the left column against the column beside it";
  fs::remove_all(dir);
}
