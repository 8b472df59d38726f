// The HUD's health figure as a player reads it: the figures of the level
// sprite bank's digit strip are looked for on captured frames, drawn in one
// colour that stands out from the panel behind them, and the number they
// make is the trace's health: in a traverse level and the stream, in both
// programs, full screen and (swgame) in a window.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "frame_colour.h"
#include "mkdata/sample_traverse.h"
#include "play_script.h"
#include "sample_run.h"
#include "shell/bytes.h"

namespace {

// The digit strip of the sample data: 10 cells of HUD_DIGIT_W pixels.
struct DigitStrip {
  int width = 0, height = 0;
  std::vector<u8> pixels;
  u8 at(int digit, int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(digit * mkdata::HUD_DIGIT_W + x)]; }
};

DigitStrip digit_strip() {
  DigitStrip s;
  for (const mkdata::NamedItem& item : mkdata::sample_traverse_sprites()) {
    if (item.name != "SNIP_TXT" || item.bytes.size() < 4) continue;
    s.width = get_u16le(item.bytes.data());
    s.height = get_u16le(item.bytes.data() + 2);
    s.pixels.assign(item.bytes.begin() + 4, item.bytes.end());
  }
  return s;
}

int brightness(const std::array<u8, 3>& c) { return (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000; }

// Whether the cell of `digit` stands at (x, y) of the frame: every face
// pixel of the figure in one colour, every shadow pixel in another, and the
// pixels around them in neither, with the face clearly lighter or darker
// than what lies behind the figure.
bool digit_at(const PngImage& img, const DigitStrip& strip, int digit, int x, int y) {
  std::array<u8, 3> face{}, shadow{}, behind{};
  bool have_face = false, have_shadow = false, have_behind = false;
  for (int v = 0; v < strip.height; ++v)
    for (int u = 0; u < mkdata::HUD_DIGIT_W; ++u) {
      const std::array<u8, 3> c = rgb(img, x + u, y + v);
      const u8 p = strip.at(digit, u, v);
      if (p == mkdata::HUD_DIGIT_FACE) {
        if (have_face && c != face) return false;
        face = c, have_face = true;
      } else if (p == mkdata::HUD_DIGIT_SHADOW) {
        if (have_shadow && c != shadow) return false;
        shadow = c, have_shadow = true;
      } else if (!have_behind) {
        behind = c, have_behind = true;
      }
    }
  if (!have_face || !have_shadow || face == shadow || !have_behind) return false;
  for (int v = 0; v < strip.height; ++v)
    for (int u = 0; u < mkdata::HUD_DIGIT_W; ++u)
      if (strip.at(digit, u, v) == 0 && rgb(img, x + u, y + v) == face) return false;
  return std::abs(brightness(face) - brightness(behind)) >= 64;
}

// The numbers drawn with the strip in the lower right quarter of the view
// (the view stands at 20, 60 of the 640 x 480 display): runs of digits
// side by side on one row.
std::vector<int> figures_shown(const PngImage& img, const DigitStrip& strip) {
  std::map<std::pair<int, int>, int> digits;  // (y, x) -> digit
  for (int y = 60 + 180; y + strip.height <= 60 + 360; ++y)
    for (int x = 20 + 300; x + mkdata::HUD_DIGIT_W <= 20 + 600; ++x)
      for (int d = 0; d < 10; ++d)
        if (digit_at(img, strip, d, x, y)) digits[{y, x}] = d;
  std::vector<int> numbers;
  while (!digits.empty()) {
    auto [y, x] = digits.begin()->first;
    int value = digits.begin()->second;
    digits.erase(digits.begin());
    for (auto next = digits.find({y, x + mkdata::HUD_DIGIT_W}); next != digits.end();
         next = digits.find({y, x + mkdata::HUD_DIGIT_W})) {
      value = value * 10 + next->second;
      x += mkdata::HUD_DIGIT_W;
      digits.erase(next);
    }
    numbers.push_back(value);
  }
  return numbers;
}

struct Setting {
  const char* name;
  const char* program;
  bool window;
};

void PrintTo(const Setting& s, std::ostream* os) { *os << s.name; }

class HudFigure : public SampleRun<::testing::TestWithParam<Setting>> {
 protected:
  // The program from the title menu with the debug keys T, one frame in
  // `every` captured; the trace.
  Trace run(const PlayScript& script, int frames, int every) {
    write_script(data_, script.text());
    std::vector<std::string> args{"-keysT"};
    if (GetParam().window) args.insert(args.begin(), "debug");
    const RunResult r = run_program(std::string(ZUL_BUILD_DIR) + "/" + GetParam().program, data_, args,
                                    {"ZUL_INPUT=input.txt", "ZUL_TRACE=trace.txt", "ZUL_SHOTS=shots",
                                     "ZUL_SHOT_EVERY=" + std::to_string(every), "ZUL_FRAMES=" + std::to_string(frames)});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return read_trace(data_ / "trace.txt");
  }
  // Every captured frame of the mode, from a second after its play began
  // (`playing`: a trace key the mode has once it plays, e.g. the arena),
  // whose health stood still since the frame before (and above the
  // blinking 20), shows that health, and nothing else, in the digits of the
  // strip. The frames compared.
  int expect_health_shown(const Trace& trace, const std::string& mode, int every, const char* playing) {
    const DigitStrip strip = digit_strip();
    EXPECT_EQ(strip.width, 10 * mkdata::HUD_DIGIT_W);
    long long began = -1;
    int compared = 0;
    for (const TraceFrame& f : trace_of_mode(trace, mode)) {
      if (began < 0 && (!playing || (f.has(playing) && f.text(playing) != "-"))) began = f.frame();
      const TraceFrame before = trace_at(trace, f.frame() - 1);
      if (began < 0 || f.frame() < began + 30 || f.frame() % every != 0 || before.mode() != mode || !f.has("health"))
        continue;
      const long long health = f.integer("health");
      if (health <= 20 || before.integer("health") != health) continue;
      const PngImage img = png_read_file(shot(data_, int(f.frame())).string());
      if (!img.ok) continue;
      EXPECT_EQ(figures_shown(img, strip), std::vector<int>{int(health)}) << mode << " frame " << f.frame();
      ++compared;
    }
    return compared;
  }
};

std::string setting_name(const ::testing::TestParamInfo<Setting>& info) { return info.param.name; }

}  // namespace

// LEVEL3 from the title menu: the hero stands at its start with full health.
TEST_P(HudFigure, TheTraverseLevelShowsTheHealth) {
  const Trace trace = run(start_level('4'), 200, 10);
  EXPECT_GE(expect_health_shown(trace, "traverse", 10, "arena"), 3);
}

// The stream from the title menu's S key: the walls of the tube wear the
// health down, and the figure follows it through three and two digits.
TEST_P(HudFigure, TheStreamShowsTheHealthFallingThroughTwoAndThreeDigits) {
  PlayScript s;
  s.tap(5, "SPACE").tap(60, "S");
  const Trace trace = run(s, 700, 10);
  const Trace stream = trace_of_mode(trace, "stream");
  ASSERT_FALSE(stream.empty()) << trace.back().mode();
  EXPECT_LT(stream.back().integer("health"), 90) << "the walls took some of it";
  EXPECT_GE(expect_health_shown(trace, "stream", 10, nullptr), 10);
}

INSTANTIATE_TEST_SUITE_P(Settings, HudFigure,
                         ::testing::Values(Setting{"swgame", "swgame", false}, Setting{"swgame_window", "swgame", true},
                                           Setting{"d3dgame", "d3dgame", false}),
                         setting_name);
