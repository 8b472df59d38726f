// What level 4's gallery and level 3's yard show a player, in both programs: the
// lines drawn with the aliens (the yard's pendulum on its rope, the
// gallery's sign on its wires), the textures the scripts animate by delta
// frames (the gallery's screen and its globe), the wall a script paints,
// the hole a shot leaves in a target whose texture does not wrap, and the
// shots' inset windows above the scope, three at once. The gallery and the
// yard are laid out in tools/mkdata/sample_gallery.h and sample_yard.h; the
// regions looked at are where those things stand in the frames of these
// fixed runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>

#include "frame_colour.h"
#include "level/hero/bullet_inset.h"
#include "mkdata/sample_materials.h"
#include "play_script.h"

namespace {

// The view's place in the captured 640 x 480 frame.
constexpr int VIEW_X = 20, VIEW_Y = 60;
// The two palette entries an alien's line is shaded between.
constexpr int LINE_FROM = 17, LINE_TO = 37;

struct Box {
  int x0, y0, x1, y1;  // captured-frame pixels, both ends included
};

int count_in(Box b, const std::function<bool(int, int)>& pred) {
  int n = 0;
  for (int y = b.y0; y <= b.y1; ++y)
    for (int x = b.x0; x <= b.x1; ++x) n += pred(x, y);
  return n;
}

// A pixel of a line shaded between the two entries: swgame writes the
// entries between them, d3dgame blends the two colours.
bool line_pixel(const PngImage& img, int x, int y) {
  if (!img.palette.empty()) {
    const int i = img.pixels[size_t(y) * size_t(img.width) + size_t(x)];
    return i >= LINE_FROM && i <= LINE_TO;
  }
  static const mkdata::Palette palette = mkdata::sample_level_palette();
  const std::array<u8, 3> c = rgb(img, x, y);
  for (int k = 0; k <= 32; ++k) {
    bool near = true;
    for (int ch = 0; ch < 3; ++ch) {
      const double a = palette[size_t(3 * LINE_FROM + ch)], b = palette[size_t(3 * LINE_TO + ch)];
      near = near && std::fabs(a + (b - a) * k / 32.0 - c[size_t(ch)]) <= 14.0;
    }
    if (near) return true;
  }
  return false;
}

int differing(const PngImage& a, const PngImage& b, Box box) {
  return count_in(box, [&](int x, int y) { return rgb(a, x, y) != rgb(b, x, y); });
}

int colours(const PngImage& img, Box box) {
  std::set<std::array<u8, 3>> seen;
  count_in(box, [&](int x, int y) { return seen.insert(rgb(img, x, y)).second; });
  return int(seen.size());
}

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// The yard: warped in, the hero turns right toward the pendulum and stands.
constexpr int YARD_FRAME = 160;
constexpr Box ROPE{290, 160, 312, 225};  // from the ball up toward its pivot

// The gallery: warped in at 110, the hero stands facing east; at 240 he
// raises the scope, at 275 shoots the target ahead, from 300 tilts the
// scope up to the sky and shoots three times 35 frames apart.
constexpr int STILL_A = 150, STILL_B = 160, UNPAINTED = 190, PAINTED = 230, AIMED = 270, SHOT = 300;
constexpr Box SCREEN{445, 170, 500, 250};  // the animated screen on the south wall
constexpr Box GLOBE{254, 240, 278, 266};   // the animated globe
constexpr Box PAINTED_WALL{405, 192, 415, 244};
constexpr Box WIRES{238, 176, 300, 198};   // above the sign: its two wires up
constexpr Box HOLE{309, 269, 329, 289};    // round the cross-hair on the target

PlayScript gallery_script() {
  PlayScript s = start_level('5');
  s.type(PLAY_FROM, "t7");
  s.tap(240, "SPACE").tap(275, "LCONTROL").hold(300, "UP", 20);
  for (int k = 0; k < 3; ++k) s.tap(330 + 35 * k, "LCONTROL");
  return s;
}

}  // namespace

using Lines = FramedPlay;
using Gallery = FramedPlay;

// The pendulum hangs on its rope: a line from the ball up toward its pivot.
TEST_P(Lines, ThePendulumSwingsOnItsRope) {
  PlayScript s = start_level('4');
  s.type(PLAY_FROM, "t7").hold(130, "RIGHT", 10);
  const PlayRun r = run(s, YARD_FRAME + 1);
  ASSERT_EQ(trace_at(r.level, YARD_FRAME).text("arena"), "ZYARD1");
  const PngImage f = frame(YARD_FRAME);
  ASSERT_TRUE(f.ok);
  EXPECT_GE(count_in(ROPE, [&](int x, int y) { return line_pixel(f, x, y); }), 45);
}

TEST_P(Gallery, ItsTexturesLinesAndShotsShowWhatTheScriptsAndTheHeroDo) {
  const PlayRun r = run(gallery_script(), 430);
  ASSERT_EQ(trace_at(r.level, STILL_A).text("arena"), "ZGALL1");
  const PngImage a = frame(STILL_A), b = frame(STILL_B);
  ASSERT_TRUE(a.ok && b.ok);

  // The hero stands still: the screen and the globe change by their delta
  // frames alone.
  EXPECT_GT(differing(a, b, SCREEN), 1000) << "the arena's script runs the screen";
  EXPECT_GT(differing(a, b, GLOBE), 200) << "the globe's script steps its texture";
  // The sign hangs by its wires.
  EXPECT_GE(count_in(WIRES, [&](int x, int y) { return line_pixel(a, x, y); }), 20);

  // Three seconds in, the stretch of wall is painted one colour.
  const PngImage before = frame(UNPAINTED), after = frame(PAINTED);
  ASSERT_TRUE(before.ok && after.ok);
  EXPECT_GT(colours(before, PAINTED_WALL), 3);
  EXPECT_EQ(colours(after, PAINTED_WALL), 1);

  // The shot at the target leaves its hole there: dark where it was lit.
  EXPECT_EQ(trace_at(r.level, AIMED).integer("sniper"), 1);
  EXPECT_EQ(trace_at(r.level, SHOT).integer("hits"), 1);
  const PngImage aimed = frame(AIMED), shot = frame(SHOT);
  ASSERT_TRUE(aimed.ok && shot.ok);
  auto dark = [](const PngImage& img) {
    return [&img](int x, int y) {
      const std::array<u8, 3> c = rgb(img, x, y);
      return c[0] + c[1] + c[2] < 120;
    };
  };
  EXPECT_GE(count_in(HOLE, dark(shot)) - count_in(HOLE, dark(aimed)), 12);

  // Three shots into the sky: while the last flies the three insets show
  // the sky behind each (the second and third through their own
  // projectors).
  long long third = -1;
  for (const TraceFrame& f : r.level)
    if (third < 0 && f.integer("shots") == 4) third = f.frame();
  ASSERT_GT(third, 0) << trace_near(r.level, 400);
  const PngImage skies = frame(third + 2);
  ASSERT_TRUE(skies.ok);
  for (int i = 0; i < INSET_COUNT; ++i) {
    SCOPED_TRACE(i);
    const Box window{VIEW_X + INSET_X[i] + 10, VIEW_Y + INSET_Y[i] + 5, VIEW_X + INSET_X[i] + INSET_W - 11,
                     VIEW_Y + INSET_Y[i] + INSET_H - 6};
    const int blue = count_in(window, [&](int x, int y) {
      const std::array<u8, 3> c = rgb(skies, x, y);
      return c[2] > c[0] + 40;
    });
    EXPECT_GT(blue, (window.x1 - window.x0) * (window.y1 - window.y0) / 2);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Lines, ::testing::Values("swgame", "d3dgame"), program_name);
INSTANTIATE_TEST_SUITE_P(BothPrograms, Gallery, ::testing::Values("swgame", "d3dgame"), program_name);
