// The free fall in d3dgame as a player meets it: a new game from the title
// menu, the briefing skipped, then the fall on the sample data set.
#include <gtest/gtest.h>

#include "golden_frames.h"

namespace fs = std::filesystem;

namespace {

// Space skips the start-up sequence, Return picks "New game"; Esc types
// the briefing out whole, a second Esc ends it and the free fall begins.
constexpr const char* NEW_GAME =
    "5 key SPACE down\n6 key SPACE up\n19 key RETURN down\n20 key RETURN up\n"
    "60 key ESCAPE down\n61 key ESCAPE up\n70 key ESCAPE down\n71 key ESCAPE up\n";

struct Counts {
  int inside = 0, outside = 0, green = 0;
};

// Lit pixels inside and outside the 600 x 360 view at (20, 60), and the
// strongly green ones inside it (the launcher).
Counts count_pixels(const PngImage& img) {
  Counts n;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const u8* p = &img.pixels[(size_t(y) * 640 + size_t(x)) * 3];
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      const bool in_view = x >= 20 && x < 620 && y >= 60 && y < 420;
      (in_view ? n.inside : n.outside) += 1;
      if (in_view && p[1] > p[0] + 40 && p[1] > p[2] + 40) ++n.green;
    }
  return n;
}

}  // namespace

TEST(Fall, D3dgameShowsTheGroundAndTheLauncherInItsSixteenBitView) {
  const fs::path dir = e2e_dir("d3d_fall");
  ASSERT_TRUE(make_sample_data(dir));
  const fs::path data = dir / "data";
  write_script(data, NEW_GAME);
  RunResult r = run_program(d3dgame_path(), data, {"-dev"},
                            {"ZUL_INPUT=input.txt", "ZUL_FRAMES=300", "ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=150"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("Unfreed memory"), std::string::npos) << r.err;
  const PngImage img = png_read_file(shot(data, 300).string());
  ASSERT_TRUE(img.ok) << img.error;
  ASSERT_EQ(img.pixels.size(), size_t(640 * 480 * 3));
  const Counts n = count_pixels(img);
  EXPECT_GT(n.inside, 600 * 360 * 9 / 10);
  EXPECT_EQ(n.outside, 0);
  EXPECT_GT(n.green, 2000);
  EXPECT_EQ(read_text(data / "debug.err").find("Error"), std::string::npos);
  fs::remove_all(dir);
}
