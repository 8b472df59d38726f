// The start-up sequence as a player meets it, in both programs, started
// without any switch or key that passes it by: the two logo movies of the
// sample data (MISC/FLIC/TOLVA.FLC and OXU.FLC, 48 frames each) play one
// after the other and the title menu comes up over its backdrop movie
// (MISC/FLIC/ZUL12.FLC, 40 frames); a key pressed during the second logo
// ends the sequence there. An options bank without the logo entry VANTORIC
// shows its intro pictures instead, each faded in and out on its palettes.
#include <gtest/gtest.h>

#include "frame_colour.h"
#include "mkdata/sample_data.h"
#include "play_script.h"
#include "sample_run.h"

namespace fs = std::filesystem;

namespace {

class StartUp : public FramedPlay {
 protected:
  // The options bank of the sample data without the entries named.
  void options_bank_without(std::initializer_list<std::string> dropped) {
    std::vector<mkdata::NamedItem> items;
    for (mkdata::NamedItem& item : mkdata::sample_options_bank())
      if (std::find(dropped.begin(), dropped.end(), item.name) == dropped.end()) items.push_back(std::move(item));
    items.push_back({"MAINSONG", mkdata::sample_main_song()});
    ASSERT_TRUE(mkdata::write_file((data_ / "MISC" / "OPTIONS.BNI").string(),
                                   mkdata::length_prefixed(mkdata::bank_payload(items))));
  }
};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

// Pixels of the frame that are not black.
int lit_pixels(const PngImage& img) {
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) n += rgb(img, x, y) != std::array<u8, 3>{0, 0, 0};
  return n;
}

int differing_pixels(const PngImage& a, const PngImage& b) {
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) n += rgb(a, x, y) != rgb(b, x, y);
  return n;
}

// The frames of the title menu from the start-up sequence's first on with
// the sequence at `step` ("" once it is over).
Trace intro_frames(const Trace& trace, const std::string& step) {
  Trace out;
  bool started = false;
  for (const TraceFrame& f : trace) {
    started = started || f.has("intro");
    if (started && f.mode() == "title" && f.text("intro") == step) out.push_back(f);
  }
  return out;
}

// The steps of the start-up sequence in the order the frames show them.
std::vector<std::string> intro_steps(const Trace& trace) {
  std::vector<std::string> steps;
  bool started = false;
  for (const TraceFrame& f : trace) {
    started = started || f.has("intro");
    if (started && f.mode() == "title" && (steps.empty() || steps.back() != f.text("intro")))
      steps.push_back(f.text("intro"));
  }
  return steps;
}

// The traced frame at which the front end's animation reached frame `n`.
long long frame_of_flic(const Trace& frames, long long n) {
  for (const TraceFrame& f : frames)
    if (f.has("flic") && f.integer("flic") == n) return f.frame();
  return -1;
}

}  // namespace

TEST_P(StartUp, BothLogoMoviesPlayThenTheTitleMenuOverItsBackdropMovie) {
  const PlayRun r = run(PlayScript{}, 200);
  EXPECT_EQ(intro_steps(r.trace), (std::vector<std::string>{"1", "2", "3", "4", ""}));

  // The first logo loads under its loading bar, drawn over the title
  // picture (as again on the way back to the title after a death): every
  // frame of it that is not black shows the picture, none the bar alone.
  int shown = 0;
  for (const TraceFrame& f : intro_frames(r.trace, "1")) {
    const PngImage img = frame(f.frame());
    ASSERT_TRUE(img.ok);
    if (lit_pixels(img) == 0) continue;
    ++shown;
    EXPECT_GT(lit_in_rows(img, 60, 380), 600 * 320 * 9 / 10) << "frame " << f.frame();
  }
  EXPECT_GE(shown, 3) << "the picture, and the bar over it twice";

  // Each logo shows its 48 frames, one a frame; the menu's movie follows
  // from its first frame.
  for (const char* step : {"2", "4"}) {
    const Trace logo = intro_frames(r.trace, step);
    ASSERT_FALSE(logo.empty()) << step;
    EXPECT_EQ(logo.front().integer("flic"), 1) << step;
    EXPECT_EQ(frame_of_flic(logo, 48) - logo.front().frame(), 47) << step;
  }
  const Trace menu = intro_frames(r.trace, "");
  ASSERT_FALSE(menu.empty());
  EXPECT_LE(frame_of_flic(menu, 1), menu.front().frame() + 2);
  EXPECT_GT(frame_of_flic(menu, 40), 0) << "the backdrop movie plays to its end";

  // Pictures: each logo well lit and moving on (the ring opening around the
  // first name, the pen drawing the second's letters), and the title
  // sliding in over the menu's backdrop.
  for (const char* step : {"2", "4"}) {
    const Trace logo = intro_frames(r.trace, step);
    const long long a = frame_of_flic(logo, 12), b = frame_of_flic(logo, 24);
    const PngImage pa = frame(a), pb = frame(b);
    ASSERT_TRUE(pa.ok && pb.ok);
    EXPECT_GT(lit_pixels(pb), 10000) << step;
    EXPECT_GT(differing_pixels(pa, pb), 2000) << step;
  }
  // The second logo's last frames, stored whole, underline the name with a
  // dotted rule: every other pixel of its row lit, none before.
  const Trace oxu = intro_frames(r.trace, "4");
  const PngImage unruled = frame(frame_of_flic(oxu, 40)), ruled = frame(frame_of_flic(oxu, 47));
  ASSERT_TRUE(unruled.ok && ruled.ok);
  constexpr int VIEW_X = 20, VIEW_Y = 60;
  auto lit_in_row = [](const PngImage& img, int parity) {
    int n = 0;
    for (int x = parity; x < 600; x += 2) n += rgb(img, VIEW_X + x, VIEW_Y + mkdata::OXU_RULE_Y) != std::array<u8, 3>{0, 0, 0};
    return n;
  };
  EXPECT_EQ(lit_in_row(ruled, 0), 300);
  EXPECT_EQ(lit_in_row(ruled, 1), 0);
  EXPECT_EQ(lit_in_row(unruled, 0), 0);
  const PngImage t1 = frame(frame_of_flic(menu, 4)), t2 = frame(frame_of_flic(menu, 20));
  ASSERT_TRUE(t1.ok && t2.ok);
  EXPECT_GT(lit_pixels(t2), t2.width * t2.height / 2);
  EXPECT_GT(differing_pixels(t1, t2), 2000);
}

TEST_P(StartUp, AKeyDuringTheSecondLogoEndsTheSequence) {
  // The second logo starts at about frame 55; Space at frame 75.
  PlayScript s;
  s.tap(75, "SPACE");
  const PlayRun r = run(s, 110);
  const Trace second = intro_frames(r.trace, "4");
  ASSERT_FALSE(second.empty());
  EXPECT_LE(second.front().frame(), 75);
  EXPECT_LT(second.back().integer("flic"), 48) << "the logo did not play to its end";
  EXPECT_LE(second.back().frame(), 77);
  // The title menu straight after, over its backdrop movie from the start.
  const Trace menu = intro_frames(r.trace, "");
  ASSERT_FALSE(menu.empty());
  EXPECT_LE(menu.front().frame(), second.back().frame() + 3);
  EXPECT_LE(frame_of_flic(menu, 1), menu.front().frame() + 2);
  EXPECT_GT(menu.back().integer("flic"), 20);
}

TEST_P(StartUp, WithoutTheLogoEntryTheIntroPicturesFadeInAndOut) {
  // Two pictures: the first shown on black and faded in, held, cross-faded;
  // the second shown on its second palette, cross-faded back, faded out.
  // The fades change only colours: no frame is presented for them.
  options_bank_without({"VANTORIC"});
  const PlayRun r = run(PlayScript{}, 30);
  EXPECT_EQ(intro_steps(r.trace), (std::vector<std::string>{"1", "5", ""}));
  const Trace first = intro_frames(r.trace, "1"), second = intro_frames(r.trace, "5");
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(second.size(), 1u);
  for (const TraceFrame& f : first) EXPECT_EQ(lit_pixels(frame(f.frame())), 0) << "drawn on a black palette";
  const PngImage shown = frame(second.front().frame());
  EXPECT_GT(lit_pixels(shown), shown.width * shown.height / 2);
  const Trace menu = intro_frames(r.trace, "");
  ASSERT_FALSE(menu.empty());
  EXPECT_GT(menu.front().frame(), second.front().frame());
  EXPECT_LE(frame_of_flic(menu, 1), menu.front().frame() + 2) << "the backdrop movie follows";

  // One picture: shown on black, faded in, held, cross-faded, held and
  // faded out; then the menu.
  options_bank_without({"VANTORIC", "INTRO2"});
  const PlayRun one = run(PlayScript{}, 20);
  EXPECT_EQ(intro_steps(one.trace), (std::vector<std::string>{"1", ""}));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, StartUp, ::testing::Values("swgame", "d3dgame"), program_name);
