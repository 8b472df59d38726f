// swgame and d3dgame side by side: the same input scripts through both
// programs, on the same sample data, and their frames compared region by
// region (the 3D view, the HUD panel, the sniper scope). The two programs
// share every rule of play, so each frame shows the same scene; what a
// player sees must match as well, but for the differences the two drawing
// paths are allowed to keep:
//
// - 16-bit colour: d3dgame's pixels are 5-6-5, so a channel may be up to 8
//   below swgame's palette colour;
// - texture sampling and filtering: the device samples textures in true
//   perspective at pixel centres, swgame's spans step affinely from their
//   own starting texel, so the texels under a pixel differ and a pattern
//   may lie a texel or two aside; translucent faces blend exactly where the
//   8-bit tables land on the nearest palette colour;
// - polygon edges: the device covers the pixels whose centres lie inside a
//   face, swgame's spans their own columns, so an edge may lie a pixel
//   aside, and a face thinner than a pixel (a far missile trail) may show
//   in one and not the other;
// - the stream's tube: swgame maps every pixel of a wall through its colour
//   table onto the nearest colour the palette holds for the blend; the
//   device blends each wall's tint over the backdrop exactly (flat, or
//   shaded from corner to corner), so a block of the view may differ by up
//   to 30 (the stream's own tolerance: without the walls or without the
//   backdrop blocks differ by 70 to 140). The shapes of the dark models
//   (the hero) must lie where they lie in swgame, whatever the walls round
//   them, and the health panel over the tube must match as any HUD does.
//
// None of these moves the mean colour of a block of pixels by much, so each
// region is cut into square blocks and the mean colours of matching blocks
// must lie within the region's tolerance: a missing trail, marker, flash,
// reflection or a wrongly coloured wall changes a block by far more.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "frame_colour.h"
#include "play_script.h"
#include "sample_run.h"

namespace fs = std::filesystem;

namespace {

struct Region {
  const char* name;
  int x, y, w, h;  // in the 640 x 480 frame
  int block;       // side of the compared blocks
  int tolerance;   // the largest difference of a block's mean channel
};

// The 600 x 360 view at (20, 60), whole.
constexpr Region VIEW{"view", 20, 60, 600, 360, 40, 24};

struct Scene {
  const char* name;
  const char* mode;  // the trace mode of the scene compared
  std::string script;
  std::vector<std::string> args;
  std::vector<std::string> env;  // further settings of both runs
  int every;                     // frames captured: every this many
  std::vector<int> frames;       // compared, multiples of `every`
  std::vector<Region> regions;
  // The view's dark models (the hero) compared by where they lie, not by
  // the colours round them.
  bool dark_shapes = false;
};

// The mean colour of each block of a region.
std::vector<std::array<double, 3>> block_means(const PngImage& img, const Region& r) {
  std::vector<std::array<double, 3>> out;
  for (int by = r.y; by + r.block <= r.y + r.h; by += r.block)
    for (int bx = r.x; bx + r.block <= r.x + r.w; bx += r.block) {
      std::array<double, 3> sum{};
      for (int y = by; y < by + r.block; ++y)
        for (int x = bx; x < bx + r.block; ++x) {
          const std::array<u8, 3> c = rgb(img, x, y);
          for (int k = 0; k < 3; ++k) sum[size_t(k)] += c[size_t(k)];
        }
      for (double& s : sum) s /= double(r.block * r.block);
      out.push_back(sum);
    }
  return out;
}

// The blocks whose means differ by more than the tolerance, described.
std::string differing_blocks(const PngImage& sw, const PngImage& d3d, const Region& r, double* worst) {
  const auto a = block_means(sw, r), b = block_means(d3d, r);
  const int across = r.w / r.block;
  std::ostringstream out;
  *worst = 0.0;
  for (size_t i = 0; i < a.size(); ++i) {
    double d = 0.0;
    for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(a[i][size_t(k)] - b[i][size_t(k)]));
    *worst = std::max(*worst, d);
    if (d <= r.tolerance) continue;
    out << "  block at (" << r.x + int(i) % across * r.block << ", " << r.y + int(i) / across * r.block << "): swgame ("
        << int(a[i][0]) << ", " << int(a[i][1]) << ", " << int(a[i][2]) << "), d3dgame (" << int(b[i][0]) << ", "
        << int(b[i][1]) << ", " << int(b[i][2]) << ")\n";
  }
  return out.str();
}

// The script with every event from frame `from` on moved by `shift` frames.
std::string shifted(const std::string& script, long long from, long long shift) {
  std::istringstream in(script);
  std::string out, line;
  while (std::getline(in, line)) {
    const long long at = std::stoll(line);
    out += std::to_string(at >= from ? at + shift : at) + line.substr(line.find(' ')) + "\n";
  }
  return out;
}

long long first_of_mode(const Trace& trace, const std::string& mode) {
  for (const TraceFrame& f : trace)
    if (f.mode() == mode) return f.frame();
  return -1;
}

// Dark pixels: every channel below this.
constexpr int DARK = 48;

bool dark(const PngImage& img, int x, int y) {
  const std::array<u8, 3> c = rgb(img, x, y);
  return c[0] < DARK && c[1] < DARK && c[2] < DARK;
}

// Of the view's dark pixels in `a`, those with a dark pixel at or next to
// them in `b`; and how many there are.
void dark_match(const PngImage& a, const PngImage& b, int* matched, int* count) {
  *matched = *count = 0;
  for (int y = VIEW.y; y < VIEW.y + VIEW.h; ++y)
    for (int x = VIEW.x; x < VIEW.x + VIEW.w; ++x) {
      if (!dark(a, x, y)) continue;
      ++*count;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = dark(b, x + dx, y + dy);
      *matched += near;
    }
}

class SideBySide : public SampleRun<::testing::TestWithParam<Scene>> {};

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

}  // namespace

TEST_P(SideBySide, BothProgramsShowTheSameFrames) {
  const Scene& scene = GetParam();
  const int last = *std::max_element(scene.frames.begin(), scene.frames.end());
  auto run = [&](const char* program, const std::string& script, int frames, int every) {
    write_script(data_, script);
    std::vector<std::string> env = scene.env;
    const std::string dir = std::string("shots_") + program;
    env.insert(env.end(), {"ZUL_INPUT=input.txt", "ZUL_FRAMES=" + std::to_string(frames), "ZUL_TRACE=trace.txt"});
    if (every > 0) env.insert(env.end(), {"ZUL_SHOTS=" + dir, "ZUL_SHOT_EVERY=" + std::to_string(every)});
    fs::remove(data_ / "trace.txt");
    const RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + program, data_, scene.args, env, 300);
    EXPECT_EQ(r.exit_code, 0) << program << "\n" << r.err;
    return read_trace(data_ / "trace.txt");
  };
  const Trace sw = run("swgame", scene.script, last + 1, scene.every);
  // The programs may take a different number of frames to reach the scene
  // (the title's fade-out): d3dgame's keys from there on move by as many,
  // and so do its frames compared.
  const long long sw_start = first_of_mode(sw, scene.mode);
  ASSERT_GE(sw_start, 0) << scene.mode;
  const long long d3d_start = first_of_mode(run("d3dgame", scene.script, int(sw_start) + 30, 0), scene.mode);
  ASSERT_GE(d3d_start, 0) << scene.mode;
  const long long shift = d3d_start - sw_start;
  const int every = shift == 0 ? scene.every : std::gcd(scene.every, int(std::abs(shift)));
  const Trace d3d = run("d3dgame", shifted(scene.script, sw_start, shift), int(last + shift + 1), every);
  for (int f : scene.frames) {
    // The same moment of play in both.
    const TraceFrame a = trace_at(sw, f), b = trace_at(d3d, f + shift);
    for (const char* key : {"x", "y", "heading", "health"}) {
      if (a.has(key)) {
        EXPECT_EQ(a.text(key), b.text(key)) << "frame " << f << " " << key;
      }
    }
    char sw_name[32], d3d_name[32];
    std::snprintf(sw_name, sizeof sw_name, "frame_%06d.png", f);
    std::snprintf(d3d_name, sizeof d3d_name, "frame_%06d.png", int(f + shift));
    const PngImage sw_img = png_read_file((data_ / "shots_swgame" / sw_name).string());
    const PngImage d3d_img = png_read_file((data_ / "shots_d3dgame" / d3d_name).string());
    ASSERT_TRUE(sw_img.ok) << sw_img.error;
    ASSERT_TRUE(d3d_img.ok) << d3d_img.error;
    ASSERT_EQ(sw_img.width, 640);
    ASSERT_EQ(d3d_img.width, 640);
    if (scene.dark_shapes)
      for (int way = 0; way < 2; ++way) {
        int matched, count;
        dark_match(way ? d3d_img : sw_img, way ? sw_img : d3d_img, &matched, &count);
        const char* from = way ? "d3dgame" : "swgame";
        EXPECT_GT(count, 1000) << scene.name << ", frame " << f << ": the hero in " << from;
        EXPECT_GE(matched, count * 95 / 100) << scene.name << ", frame " << f << ": dark pixels of " << from;
        if (std::getenv("ZUL_SIDE_BY_SIDE_REPORT"))
          std::printf("%s frame %d: %d of %d dark pixels of %s match\n", scene.name, f, matched, count, from);
      }
    for (const Region& r : scene.regions) {
      double worst = 0.0;
      const std::string blocks = differing_blocks(sw_img, d3d_img, r, &worst);
      EXPECT_TRUE(blocks.empty()) << scene.name << ", frame " << f << ", " << r.name << ":\n" << blocks;
      if (std::getenv("ZUL_SIDE_BY_SIDE_REPORT"))
        std::printf("%s frame %d %s: worst block %.1f\n", scene.name, f, r.name, worst);
    }
  }
}

namespace {

// Space past the start-up sequence, then a level key of the title menu
// (with the debug keys T).
std::string level_start(char key) { return start_level(key).text(); }

// A new game: Return picks "New game", Esc types the briefing out and a
// second Esc ends it; the free fall begins.
constexpr const char* NEW_GAME =
    "5 key SPACE down\n6 key SPACE up\n19 key RETURN down\n20 key RETURN up\n"
    "60 key ESCAPE down\n61 key ESCAPE up\n70 key ESCAPE down\n71 key ESCAPE up\n";

// LEVEL6's range (warp 7): the hero walks over the pickups, raises the
// scope and fires the special weapon of the digit key at the target ahead.
std::string range_shot(const char* weapon_key) {
  PlayScript s;
  s.type(PLAY_FROM, "t7").hold(130, "UP", 38).tap(180, "SPACE").tap(190, weapon_key).hold(215, "LCONTROL", 4);
  return level_start('7') + s.text();
}

// The HUD's health panel in the view's bottom right corner.
constexpr Region HUD{"HUD panel", 500, 360, 100, 60, 20, 24};
// The sniper scope's window, its middle.
constexpr Region SCOPE{"scope", 170, 120, 300, 240, 30, 24};
// The first shot's inset window over the scope, and the scope's picture
// above the view.
constexpr Region INSET{"first inset", 92, 70, 140, 70, 14, 24};
constexpr Region SURROUND{"scope's surround", 0, 0, 640, 60, 20, 24};

const Scene SCENES[] = {
    // LEVEL3: walking east, the courtyard's pool at the right mirrors the
    // sky's upper rows (and below them its fill colour).
    {"the courtyard and its pool", "traverse", level_start('4') + PlayScript().hold(110, "UP", 50).text(),
     {"-keysT"}, {}, 10, {120, 200, 240},
     {VIEW, {"pool", 340, 300, 280, 120, 20, 24}, HUD}},
    // LEVEL6: backing onto the mine the hero dies, the red flash rising to
    // 255 over the whole picture.
    {"dying in the red flash", "traverse", level_start('7') + PlayScript().hold(110, "DOWN", 60).text(),
     {"-keysT"}, {}, 10, {120, 130, 140},
     {VIEW, HUD}},
    // LEVEL6: the mine's hit, and the game paused at once: the frozen view
    // keeps the red flash it had, under the blinking pause box.
    {"paused in a hit's red flash", "traverse",
     level_start('7') + PlayScript().hold(110, "UP", 60).tap(159, "P").text(),
     {"-keysT"}, {}, 10, {160, 200, 280},
     {VIEW, HUD}},
    // LEVEL4: the sniper scope raised.
    {"the sniper scope", "traverse", level_start('5') + PlayScript().tap(300, "SPACE").text(),
     {"-keysT"}, {}, 10, {350},
     {SCOPE, HUD}},
    // The homing grenade's flight at the target, seen in its inset window:
    // the range's walls, floor and target ahead of it.
    {"a homing grenade's inset window", "traverse", range_shot("4"),
     {"-keysT"}, {}, 5, {225, 235, 245},
     {INSET}},
    // The air strike called from the scope: after the craft's fly-by the
    // scope comes back, its picture round the view as before.
    {"the scope after an air strike", "traverse", range_shot("6"),
     {"-keysT"}, {}, 10, {330, 400},
     {SURROUND, SCOPE}},
    // The free fall: power-ups falling with their markers, then the
    // launcher's salvoes with their white trails and yellow heads.
    {"the free fall", "fall", NEW_GAME, {}, {}, 10, {350, 400, 810, 840, 870},
     {VIEW, HUD}},
    // The stream: the tube's banded walls over the night sky.
    {"the stream", "stream", level_start('S') + PlayScript().hold(110, "LEFT", 20).text(),
     {"-keysT"}, {}, 10, {120, 160, 200, 240},
     {{"view", 20, 60, 600, 360, 40, 30}, {"health panel", 510, 372, 90, 36, 18, 24}}, true},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Scenes, SideBySide, ::testing::ValuesIn(SCENES), [](const auto& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
});
