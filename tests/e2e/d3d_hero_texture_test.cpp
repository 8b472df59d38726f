// d3dgame's Direct3D screen as a player sets it before a level: masked
// textures by texture alpha, the largest texture side stepped to XL and the
// hero drawn as a texture ("Vexo is a: Texture"), closed with Done and the
// options menu left, then LEVEL3 played a moment. The hero stands where the
// blitted hero stands and shows as much of his green suit.
#include <gtest/gtest.h>

#include <string>

#include "frame_colour.h"
#include "play_script.h"

namespace {

class D3dHeroTexture : public SampleRun<::testing::Test> {
 protected:
  // The options menu opens on its Direct3D item and the screen on its first
  // row; `rows` are the rows Return changes, then Done (row 8).
  PlayRun run(const std::vector<int>& rows) {
    PlayScript s;
    s.tap(5, "SPACE").tap(20, "DOWN").tap(25, "DOWN").tap(30, "RETURN").tap(40, "RETURN");
    int row = 0, at = 50;
    auto go_to = [&](int wanted) {
      for (; row < wanted; ++row, at += 4) s.tap(at, "DOWN");
    };
    for (int r : rows) {
      go_to(r);
      s.tap(at, "RETURN");
      at += 4;
    }
    go_to(8);
    s.tap(at, "RETURN").tap(at + 10, "ESCAPE").tap(kLevelKey, "4");
    return play("d3dgame", data_, s, kShot + 1, {"ZUL_SHOTS=shots", "ZUL_SHOT_EVERY=10"});
  }
  static constexpr int kLevelKey = 140, kShot = 200;
};

// Green pixels (the hero's suit) in the part of the view below the hero's
// head, over the floor.
int suit_pixels(const std::filesystem::path& png) {
  const PngImage img = png_read_file(png.string());
  if (!img.ok) return -1;
  int n = 0;
  for (int y = 280; y < 390; ++y)
    for (int x = 270; x < 370; ++x) {
      const std::array<u8, 3> c = rgb(img, x, y);
      n += c[1] > c[0] + 40 && c[1] > c[2] + 40;
    }
  return n;
}

}  // namespace

TEST_F(D3dHeroTexture, TheHeroDrawnAsATextureStandsWhereTheBlittedHeroStands) {
  const PlayRun blitted = run({});
  ASSERT_EQ(blitted.result.exit_code, 0) << blitted.result.err;
  const int blit_suit = suit_pixels(shot(data_, kShot));
  std::filesystem::remove_all(data_ / "shots");

  const PlayRun textured = run({2, 4, 5});
  ASSERT_EQ(textured.result.exit_code, 0) << textured.result.err;
  EXPECT_EQ(textured.trace.back().mode(), "traverse");
  const std::optional<u32> written = written_d3d_options(data_);
  ASSERT_TRUE(written) << read_text(data_ / "ZUL.CFG");
  const u32 word = *written;
  EXPECT_NE(word & (1u << 2), 0u) << "masked by texture alpha";
  EXPECT_NE(word & (1u << 16), 0u) << "the hero as a texture";
  EXPECT_EQ(word >> 30, 3u) << "the largest texture side XL";

  const int texture_suit = suit_pixels(shot(data_, kShot));
  EXPECT_GT(blit_suit, 400);
  EXPECT_GT(texture_suit, blit_suit * 8 / 10);
  EXPECT_LT(texture_suit, blit_suit * 12 / 10);
}
