/*
 * Runs the palette effects against fake services that record each palette sent, its time and the
 * order of calls. The effects read the current colours from the fake shadow, which each send
 * updates, so one effect can start from what another left. Fades, whiteout, strobe and flash are
 * checked by their sequence of sends; the blends are checked by their arithmetic. The recording is
 * one global, renewed before each test and again inside tests that run several cases.
 */
#include "render/palette_fx.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "shell/program.h"

namespace {

using Palette = std::array<u8, 768>;

// Records what the effects send, with the fake clock's time at each send.
struct Recorder {
  std::vector<Palette> sets;
  std::vector<u32> set_times;
  std::vector<std::string> calls;  // the order of sends, stores, waits, steps and clears
  Palette shadow{};
  Palette stored{};
  int stores = 0;
  u32 now = 0;
};
// The fakes are free functions without a context argument, so they reach the recording through
// this global.
Recorder rec;

void fake_set(int start, int count, const u8* rgb) {
  // A failed ASSERT here leaves only this fake, not the test that called it; the send is then
  // missing from the recording.
  ASSERT_EQ(start, 0);
  ASSERT_EQ(count, 256);
  Palette p;
  std::copy(rgb, rgb + 768, p.begin());
  rec.sets.push_back(p);
  // Reads the time directly, since going through fake_ms would advance the clock.
  rec.set_times.push_back(rec.now);
  rec.shadow = p;
  rec.calls.push_back("set");
}
void fake_store(int, int, const u8* rgb) {
  std::copy(rgb, rgb + 768, rec.stored.begin());
  ++rec.stores;
  rec.calls.push_back("store");
}
void fake_read(u8* out) { std::copy(rec.shadow.begin(), rec.shadow.end(), out); }
void fake_vblank() { rec.calls.push_back("vblank"); }
void fake_clear() { rec.calls.push_back("clear"); }
void fake_step() { rec.calls.push_back("step"); }
// Because reading moves the time on, a loop that polls the clock for a delay comes to an end
// without real waiting.
u32 fake_ms() { return rec.now++; }  // each read of the clock takes 1 ms

class PaletteFx : public ::testing::Test {
 protected:
  void SetUp() override {
    rec = Recorder{};
    // The order has to match the fields of palette_services: several fakes share a signature, so a
    // swapped pair would still compile.
    palette_services = {fake_set, fake_store, fake_read, fake_vblank, fake_clear, fake_step, fake_ms};
  }
  void TearDown() override { palette_services_reset(); }
  static Palette filled(u8 v) {
    Palette p;
    p.fill(v);
    return p;
  }
  static int steps() { return int(std::count(rec.calls.begin(), rec.calls.end(), "step")); }
  // The value every component of send i holds (-1 when they differ).
  static int uniform(size_t i) {
    const Palette& p = rec.sets.at(i);
    return std::all_of(p.begin(), p.end(), [&](u8 c) { return c == p[0]; }) ? p[0] : -1;
  }
};

TEST_F(PaletteFx, FadeToBlackStepsAndStopsOnceTwoHundredComponentsAreDone) {
  struct Case {
    const char* what;
    int n;
    int zeros;  // components that start at 0; the others start at 255
    std::vector<int> sends;
  };
  // Each step takes 256 / n off every component and stops at 0, so n = 4 gives 191, 127, 63, 0. A
  // last send of plain black follows without a step of its own. With 200 components at 0 after the
  // first step the fade jumps straight to that black; with 199 it runs its full length.
  const Case cases[] = {
      {"four steps of 64", 4, 0, {191, 127, 63, 0, 0}},
      {"one step", 1, 0, {0, 0}},
      {"zero steps count as one", 0, 0, {0, 0}},
      {"200 zeros end it after one step", 4, 200, {-1, 0}},
      {"199 zeros do not", 4, 199, {-1, -1, -1, 0, 0}},
  };
  for (const Case& c : cases) {
    rec = Recorder{};
    Palette p = filled(255);
    std::fill(p.begin(), p.begin() + c.zeros, 0);
    fade_to_black(c.n, p);
    ASSERT_EQ(rec.sets.size(), c.sends.size()) << c.what;
    for (size_t i = 0; i < c.sends.size(); ++i) EXPECT_EQ(uniform(i), c.sends[i]) << c.what << ", send " << i;
    EXPECT_EQ(steps(), int(c.sends.size()) - 1) << c.what;
  }
}

TEST_F(PaletteFx, FadeFromBlackRisesToTheTarget) {
  fade_from_black(4, filled(255));
  ASSERT_EQ(rec.sets.size(), 5u);
  // Rises by 64 a step; the fourth would reach 256 and is held at the target, which is then sent
  // once more.
  EXPECT_EQ(uniform(0), 64);
  EXPECT_EQ(uniform(1), 128);
  EXPECT_EQ(uniform(2), 192);
  EXPECT_EQ(uniform(3), 255);
  EXPECT_EQ(uniform(4), 255);
  EXPECT_EQ(steps(), 4);

  // Components already at their target count: 140 zeros end it at once.
  rec = Recorder{};
  Palette t = filled(200);
  std::fill(t.begin(), t.begin() + 140, 0);
  // Here 140 finished components are enough to stop, while fade_to_black still ran on with 199, so
  // the two limits differ.
  fade_from_black(2, t);
  ASSERT_EQ(rec.sets.size(), 2u);
  EXPECT_EQ(rec.sets[0][140], 128);
  EXPECT_EQ(rec.sets[1], t);
}

// d3dgame has no fades, but a fade from black still ends on its target: the
// title menu's backdrops change with a fade of the current palette to black
// that only this brings back.
TEST_F(PaletteFx, InD3dgameFadeFromBlackSetsTheTargetAtOnce) {
  const Program was = running_program;
  running_program = Program::d3dgame;
  rec.shadow = filled(90);
  fade_current_to_black(4);
  EXPECT_EQ(uniform(rec.sets.size() - 1), 0) << "black on the screen";
  rec.sets.clear();
  rec.calls.clear();
  fade_from_black(4, filled(200));
  // Restored before the checks, because a failing ASSERT returns at once and would leave the
  // global changed for later tests.
  running_program = was;
  ASSERT_EQ(rec.sets.size(), 1u);
  EXPECT_EQ(uniform(0), 200);
  EXPECT_EQ(steps(), 0);
}

TEST_F(PaletteFx, FadeCurrentToBlackLeavesTheColoursInTheShadowOnly) {
  Palette start = filled(100);
  start[5] = 7;
  rec.shadow = start;
  fade_current_to_black(4);  // 100 -> 36 -> 0
  // There is no extra black send as in fade_to_black: two steps, two sends. Component 5 goes from
  // 7 to 0 in the first step without wrapping.
  ASSERT_EQ(rec.sets.size(), 2u);
  EXPECT_EQ(rec.sets[0][0], 36);
  EXPECT_EQ(rec.sets[0][5], 0);
  EXPECT_EQ(uniform(1), 0);
  EXPECT_EQ(steps(), 2);
  EXPECT_EQ(rec.stores, 1);
  EXPECT_EQ(rec.stored, start);
  EXPECT_EQ(rec.calls.back(), "store");
}

TEST_F(PaletteFx, WhiteoutGoesUpToWhiteAndBack) {
  rec.shadow = filled(200);
  palette_whiteout(1);
  // A count of 1 moves by 256, so one step reaches white, one returns to the original 200, and the
  // closing send repeats it.
  ASSERT_EQ(rec.sets.size(), 3u);
  EXPECT_EQ(uniform(0), 255);
  EXPECT_EQ(uniform(1), 200);
  EXPECT_EQ(uniform(2), 200);
}

TEST_F(PaletteFx, StrobeFlashesThenClearsAndRestores) {
  rec.shadow = filled(9);
  palette_strobe(2, 3);
  const std::vector<std::string> flash = {"vblank", "set", "step", "step", "step"};
  std::vector<std::string> expected;
  // Two strobes make four flashes, white and black in turn, each held for three steps. The
  // restoring send is therefore the fifth, index 4.
  for (int i = 0; i < 4; ++i) expected.insert(expected.end(), flash.begin(), flash.end());
  expected.push_back("clear");
  expected.push_back("set");
  EXPECT_EQ(rec.calls, expected);
  EXPECT_EQ(uniform(0), 255);
  EXPECT_EQ(uniform(1), 0);
  EXPECT_EQ(uniform(4), 9);
}

TEST_F(PaletteFx, FlashHoldsItsColourForNThirtiethsOfASecond) {
  rec.shadow = filled(3);
  palette_flash(30, 255, 128, 0);
  ASSERT_EQ(rec.sets.size(), 2u);
  EXPECT_EQ(rec.sets[0][0], 255);
  EXPECT_EQ(rec.sets[0][1], 128);
  EXPECT_EQ(rec.sets[0][767], 0);
  EXPECT_EQ(uniform(1), 3);
  // 30 thirtieths are 1000 ms; the small margin allows for the clock reads themselves, which cost
  // 1 ms each.
  u32 held = rec.set_times[1] - rec.set_times[0];
  EXPECT_GE(held, 1000u);
  EXPECT_LE(held, 1002u);
}

TEST_F(PaletteFx, BlendsAndTheirWeights) {
  struct Case {
    f32 f;
    int to_rgb;  // source 200 toward colour 40
    int two;     // from 0 to 240
  };
  // The weight is f * 256, truncated and held to 0..256, and the sum is shifted down by 8. At 0.5
  // that is (25600 + 5120) >> 8 = 120. A weight of 256 returns the input exactly, and not-a-number
  // counts as 0. Note the direction: f favours the source palette in the first blend but the
  // second palette in the other.
  const Case cases[] = {
      {0.5f, (200 * 128 + 40 * 128) >> 8, (240 * 128) >> 8},
      {0.25f, (200 * 64 + 40 * 192) >> 8, (240 * 64) >> 8},
      {0.999f, (200 * 255 + 40 * 1) >> 8, (240 * 255) >> 8},  // truncated weight 255
      {1.0f, 200, 240},
      {3.0f, 200, 240},  // held to 256 rather than wrapping
      {-0.5f, 40, 0},
      {std::nanf(""), 40, 0},
  };
  for (const Case& c : cases) {
    Palette out{};
    palette_blend_to_rgb_into(c.f, filled(200), 40, 40, 40, out);
    EXPECT_EQ(out[0], c.to_rgb) << c.f;
    EXPECT_EQ(out[767], c.to_rgb) << c.f;
    palette_blend_two(c.f, filled(0), filled(240), out);
    EXPECT_EQ(out[0], c.two) << c.f;
  }
  // The colour applies per channel.
  Palette out{};
  palette_blend_to_rgb_into(0.0f, filled(0), 1, 2, 3, out);
  EXPECT_EQ(out[3], 1);
  EXPECT_EQ(out[4], 2);
  EXPECT_EQ(out[5], 3);
  palette_blend_to_rgb(0.0f, filled(0), 1, 2, 3);
  // This being the first recorded send also shows that the blends into a buffer send nothing.
  EXPECT_EQ(rec.sets.at(0), out);
}

TEST_F(PaletteFx, UpperPaletteKeepsTheSystemColours) {
  // 192 components are the first 64 colours, which come from system_palette whatever the caller
  // passes.
  for (int i = 0; i < 768; ++i) system_palette[i] = u8(i < 192 ? 50 : 0);
  palette_set_upper(filled(77));
  ASSERT_EQ(rec.sets.size(), 1u);
  EXPECT_EQ(rec.sets[0][191], 50);
  EXPECT_EQ(rec.sets[0][192], 77);
  EXPECT_EQ(rec.sets[0][767], 77);
  palette_set_black();
  EXPECT_EQ(rec.sets[1][0], 50);
  EXPECT_EQ(rec.sets[1][192], 0);
  // The fixture does not reset this global, so it is zeroed here for the tests that follow.
  std::fill(system_palette, system_palette + 768, 0);
}

}  // namespace
