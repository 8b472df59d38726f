// d3dgame's 3D device draws with the widest vector loops the processor has;
// ZUL_RASTER holds it to narrower ones, as a processor without the wider
// units would. Every width must give the player the same picture: d3dgame
// plays the same script at each width this machine has, and the frames are
// compared pixel for pixel with those of the widest.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "d3d/d3d_device.h"
#include "frame_colour.h"
#include "play_script.h"
#include "sample_run.h"
#include "sys/d3d_raster.h"

namespace fs = std::filesystem;

namespace {

// The widths this machine has by their ZUL_RASTER names, narrowest first.
std::vector<std::pair<std::string, RasterLanes>> widths_here() {
  std::vector<std::pair<std::string, RasterLanes>> out;
  for (const auto& w : {std::pair<std::string, RasterLanes>{"plain", RasterLanes::plain},
                        {"256", RasterLanes::avx2}, {"512", RasterLanes::avx512}})
    if (w.second <= raster_lanes_available()) out.push_back(w);
  return out;
}

// The pixels of two frames that differ (all of them when the frames'
// sizes differ).
int differing(const PngImage& a, const PngImage& b) {
  if (a.width != b.width || a.height != b.height) return a.width * a.height;
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) n += rgb(a, x, y) != rgb(b, x, y);
  return n;
}

// The pixels of a frame that are not black.
int lit(const PngImage& f) {
  int n = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) n += rgb(f, x, y) != std::array<u8, 3>{0, 0, 0};
  return n;
}

constexpr int EVERY = 10;  // frames captured; the frames compared are multiples of it

class RasterWidths : public SampleRun<::testing::Test> {
 protected:
  // Plays the script for `frames` frames at every width, each on a fresh
  // copy of the data with `option_word` (unless negative) as d3dgame's
  // option word, and expects the frames `compared` (all in `mode`, most of
  // the view drawn) the same at every width. Gives the widest run's frames.
  std::vector<PngImage> same_at_every_width(const std::string& run_name, const PlayScript& script, int frames,
                                            const std::vector<int>& compared, const std::string& mode,
                                            long long option_word = -1) {
    const auto widths = widths_here();
    std::vector<std::vector<PngImage>> seen;
    for (const auto& [width, lanes] : widths) {
      const fs::path data = dir_ / (run_name + "_" + width);
      fs::copy(data_, data, fs::copy_options::recursive);
      if (option_word >= 0) std::ofstream(data / "ZUL.CFG", std::ios::app) << "D3DOptions = " << option_word << "\n";
      const PlayRun r = play("d3dgame", data, script, frames,
                             {"ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=" + std::to_string(EVERY), "ZUL_RASTER=" + width});
      EXPECT_EQ(r.result.exit_code, 0) << width << ": " << r.result.err;
      std::vector<PngImage>& shots = seen.emplace_back();
      for (int n : compared) {
        EXPECT_EQ(trace_at(r.trace, n).mode(), mode) << run_name << " frame " << n;
        shots.push_back(png_read_file(shot(data, n).string()));
        EXPECT_TRUE(shots.back().ok) << width << " frame " << n << ": " << shots.back().error;
      }
      fs::remove_all(data);
    }
    for (size_t k = 0; k < compared.size(); ++k) {
      EXPECT_GT(lit(seen.back()[k]), 640 * 480 / 2) << run_name << " frame " << compared[k] << " drawn";
      for (size_t w = 0; w + 1 < widths.size(); ++w)
        EXPECT_EQ(differing(seen[w][k], seen.back()[k]), 0)
            << run_name << " frame " << compared[k] << ": " << widths[w].first << " against " << widths.back().first;
    }
    return std::move(seen.back());
  }
};

}  // namespace

// Level 4's gallery (warp 7): textured walls, floor and screens, the sky,
// the target and the hero; he turns left along the wall.
TEST_F(RasterWidths, TheGalleryLooksTheSameAtEveryWidth) {
  PlayScript s = start_level('5');
  s.type(PLAY_FROM, "t7").hold(150, "LEFT", 20);
  same_at_every_width("gallery", s, 171, {140, 160, 170}, "traverse");
}

// Level 4's free fall (the title menu's debug key F): the drop toward the
// landing disc, then the ground far below the falling hero.
TEST_F(RasterWidths, TheFreeFallLooksTheSameAtEveryWidth) {
  PlayScript s;
  s.tap(5, "SPACE").tap(60, "F");
  same_at_every_width("fall", s, 301, {200, 280, 300}, "fall");
}

// The stream with "Smooth shaded stream" off and on: the tube's walls in
// flat and in shaded translucent triangles over the backdrop.
TEST_F(RasterWidths, TheStreamLooksTheSameAtEveryWidthShadedSmoothlyOrNot) {
  PlayScript s;
  s.tap(5, "SPACE").tap(60, "S").hold(110, "LEFT", 20);
  const std::vector<int> frames{140, 160, 200};
  const std::vector<PngImage> flat = same_at_every_width("flat", s, 201, frames, "stream", 0);
  const std::vector<PngImage> smooth = same_at_every_width("smooth", s, 201, frames, "stream", D3DOPT_SMOOTH_STREAM);
  if (flat.size() == frames.size() && smooth.size() == frames.size()) {
    EXPECT_GT(differing(flat.back(), smooth.back()), 600 * 360 / 4) << "the option shades the tube";
  }
}

// A width the setting does not name is refused before anything is shown.
TEST_F(RasterWidths, AnUnknownWidthIsRefused) {
  const RunResult r = run_program(d3dgame_path(), data_, {}, {"ZUL_RASTER=1024", "ZUL_FRAMES=5"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.err.find("ZUL_RASTER must be plain, 256 or 512"), std::string::npos) << r.err;
}
