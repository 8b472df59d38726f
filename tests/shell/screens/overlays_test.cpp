// The abort confirmation, the blinking pause box, the loading bars and the
// start-up benchmark.
#include <gtest/gtest.h>

#include "shell/menus/options_fixture.h"

using namespace front_end_test;

namespace {

using Key = u32 KeyFlags::*;
// Pointers to members let a table row name the key to press, so one loop can serve every key.
constexpr Key kUp = &KeyFlags::up_down, kDown = &KeyFlags::down_down, kEnter = &KeyFlags::enter_hit,
              kEsc = &KeyFlags::esc_hit, kYes = &KeyFlags::yes_hit, kNo = &KeyFlags::n_hit;

// Despite its name this is not an identity: each byte is its index times 7, wrapped at 256, so
// byte 37 holds 259 - 256 = 3. Neighbouring bytes always differ, and a palette restored with a
// shift would not compare equal.
std::array<u8, 768> identity_palette() {
  std::array<u8, 768> p{};
  for (int i = 0; i < 768; ++i) p[size_t(i)] = u8(i * 7);
  return p;
}

class AbortTest : public OptionsTest {
 protected:
  void open(u8 mode) {
    shell.GameMode = mode;
    // The palette must be in place before the screen opens, since opening keeps a copy of it and
    // then replaces the first 64 colours.
    shown = identity_palette();
    abort_open();
  }
};

}  // namespace

TEST_F(AbortTest, OpeningPausesSoundAndShowsTheSystemColoursBelowTheGamesOwn) {
  open(MODE_TRAVERSE);
  EXPECT_EQ(shell.MenuState, 9);
  EXPECT_EQ(abort_screen.answer, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"SndPauseAll", "mouse_update", "display_clear", "palette 0 64"}));
  // 64 colours of three bytes each make 192; from there on the game's own colours must be
  // untouched.
  EXPECT_TRUE(std::equal(shown.begin(), shown.begin() + 192, system_palette));
  EXPECT_TRUE(std::equal(shown.begin() + 192, shown.end(), identity_palette().begin() + 192));
  run();
  EXPECT_EQ(calls.back(), "present");
  EXPECT_GT(text_at(139), 0);
  EXPECT_GT(text_at(175), 0);
  EXPECT_GT(text_at(211), 0);
}

TEST_F(AbortTest, EachAnswerLeadsWhereItShould) {
  struct Case {
    u8 mode;
    int answer;  // selected before the key
    Key key;
    std::vector<std::string> calls;  // after the key
    i32 quit;
  };
  // In the front end, cancelling returns to the options and confirming quits the program. During a
  // game, cancelling resumes play and confirming frees the running part before the options open.
  const std::vector<std::string> cancel_front = {"SndResumeAll", "palette 0 256", "frontend_leave", "options_enter 0"};
  const std::vector<std::string> confirm_front = {"SndStopAll", "frontend_leave"};
  // Answer 0 confirms and answer 1 cancels, but only Enter looks at the selection. Esc and No
  // cancel even while 0 is selected, and Yes confirms even while 1 is.
  const Case cases[] = {
      {MODE_FRONT_END, 0, kEsc, cancel_front, 0},
      {MODE_FRONT_END, 0, kNo, cancel_front, 0},
      {MODE_FRONT_END, 1, kEnter, cancel_front, 0},
      {MODE_FRONT_END, 0, kEnter, confirm_front, 1},
      {MODE_FRONT_END, 1, kYes, confirm_front, 1},
      {MODE_TRAVERSE, 0, kEsc, {"SndResumeAll", "palette 0 256", "sniper_view_restore"}, 0},
      {MODE_STREAM, 1, kEnter, {"SndResumeAll", "palette 0 256"}, 0},
      {MODE_TRAVERSE, 0, kYes, {"SndStopAll", "present", "traverse_free", "options_enter 0"}, 0},
      {MODE_FREE_FALL, 0, kEnter, {"SndStopAll", "present", "fall3d_shutdown", "options_enter 0"}, 0},
      {MODE_STREAM, 0, kEnter, {"SndStopAll", "present", "stream_free", "options_enter 0"}, 0},
      {MODE_STATS, 0, kEnter, {"SndStopAll", "present", "stats_free", "options_enter 0"}, 0},
      {MODE_FINISH, 0, kEnter, {"SndStopAll", "present", "FinishAbort", "options_enter 0"}, 0},
  };
  for (const Case& c : cases) {
    open(c.mode);
    shell.quit_requested = 0;
    // Opening sets the answer to 0, so the selection of the case has to be made after it; the
    // calls that opening made are then dropped.
    abort_screen.answer = c.answer;
    calls.clear();
    hit(c.key);
    EXPECT_EQ(calls, c.calls) << "mode " << int(c.mode) << ", answer " << c.answer;
    EXPECT_EQ(shell.MenuState, 0);
    EXPECT_EQ(shell.quit_requested, c.quit);
    EXPECT_EQ(abort_screen.answer, c.answer) << "the key does not move the selection";
    EXPECT_EQ(abort_screen.saved_palette, nullptr);
    // A cancel is known by its first call, which resumes the sound; a confirmed abort stops the
    // sound instead.
    const bool restored = c.calls[0] == "SndResumeAll";
    EXPECT_EQ(shown == identity_palette(), restored) << "the game's palette comes back on cancel only";
  }
}

TEST_F(AbortTest, KeysAndThePointerToggleTheAnswer) {
  open(MODE_FRONT_END);
  hit(kDown);
  EXPECT_EQ(abort_screen.answer, 1);
  hit(kDown);
  EXPECT_EQ(abort_screen.answer, 0);
  hit(kUp);
  EXPECT_EQ(abort_screen.answer, 1);
  struct Case {
    int y, answer;  // from answer 1
  };
  // Rows 120 to 184 pick answer 0 and rows 185 to 220 pick answer 1. Rows 100 and 221 lie outside
  // and keep the 1 that was set.
  const Case cases[] = {{100, 1}, {120, 0}, {149, 0}, {184, 0}, {185, 1}, {220, 1}, {221, 1}};
  for (const Case& c : cases) {
    abort_screen.answer = 1;
    point(300, c.y);
    EXPECT_EQ(abort_screen.answer, c.answer) << "y " << c.y;
  }
  // From answer 1 the row 221 case cannot tell "picks 1" from "picks nothing", so it is repeated
  // from answer 0.
  abort_screen.answer = 0;
  point(300, 221);
  EXPECT_EQ(abort_screen.answer, 0) << "below the answers nothing is picked";
  EXPECT_EQ(shell.MenuState, 9);
}

// --- pause box ---------------------------------------------------------------------

namespace {

class PauseBoxTest : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    // Frames of 34 ms: one step each.
    frame_clock.read_ms = [] { return fake_ms_ += 34; };
    main_clock.steps = 1;
  }
  // The box is as wide as its text, so the tests measure its edges from half the text's width and
  // hold for whatever font is loaded.
  static int half() { return text_width_big(font_find("PAUSED")) / 2; }
  static bool text_shown() { return count_in(5, 250, 144, 350, 151) > 0; }
};

}  // namespace

TEST_F(PauseBoxTest, TheTextShowsForThirtyTicksAndHidesForFifteen) {
  std::vector<int> presents, shown_frames;
  // The phase moves by the frame's steps; one step a frame here.
  for (int frame = 0; frame < 100; ++frame) {
    calls.clear();
    // The step count is set again before every call, so the phase moves by exactly one whatever
    // the call before left there.
    main_clock.steps = 1;
    pause_overlay();
    if (called("present")) presents.push_back(frame);
    if (text_shown()) shown_frames.push_back(frame);
  }
  // The screen is presented only when the text appears or disappears: it shows at 0, 45 and 90 and
  // hides at 30 and 75, in a cycle of 45 ticks.
  EXPECT_EQ(presents, (std::vector<int>{0, 30, 45, 75, 90}));
  for (int f : shown_frames) EXPECT_TRUE(f % 45 < 30) << f;
  // A hundred frames hold two full showings, 0 to 29 and 45 to 74, and the first ten frames of a
  // third.
  EXPECT_EQ(shown_frames.size(), 30u + 30u + 10u);
  // The end of the pause clears the box and keeps the phase.
  const i32 phase = pause_box.timer;
  pause_overlay_end();
  EXPECT_EQ(calls.back(), "present");
  EXPECT_FALSE(text_shown());
  EXPECT_EQ(pause_box.shown, 0);
  EXPECT_EQ(pause_box.text, nullptr);
  EXPECT_EQ(pause_box.timer, phase);
}

TEST_F(PauseBoxTest, OnlyTheBoxIsDrawnOverTheFrozenFrame) {
  // Colour 9 stands for the frozen game frame; wherever it is still found, the box has not drawn.
  fill_rect(9, 0, 0, 599, 359);
  pause_overlay();
  const int h = half();
  // The pairs of checks fix the box's edges to the pixel: columns 300 - h - 4 to 304 + h with row
  // 157 as the last. Its line in colour 1 lies two pixels inside them.
  EXPECT_EQ(at(300 - h - 4, 120), 0);
  EXPECT_EQ(at(300 - h - 5, 120), 9);
  EXPECT_EQ(at(304 + h, 157), 0);
  EXPECT_EQ(at(305 + h, 157), 9);
  EXPECT_EQ(at(304 + h, 158), 9);
  EXPECT_EQ(at(298 - h, 122), 1);
  EXPECT_EQ(at(302 + h, 155), 1);
  EXPECT_EQ(at(10, 10), 9) << "the rest of the frame stays";
}

// --- loading bar -------------------------------------------------------------------

namespace {

class LoadingBarTest : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    // The bars draw nothing unless this is set, so each test starts with it on.
    load_progress.enabled = 1;
  }
};

}  // namespace

TEST_F(LoadingBarTest, TheMainBarFillsByStepAndFileWithinItsOutline) {
  struct Case {
    i32 step, total;
    u32 done, copy_total;
    int main_end;  // last filled column, 10 for an empty bar
    int copy_end;  // 0 for no copy bar
  };
  // The bar is 580 columns wide from column 10. Step 1 of 4 with 50 of 100 copied is 1.5 / 4, or
  // 217 columns, ending at 227. Steps and copies beyond their total count as full, negative steps
  // and a total of 0 as empty, and a copy total of 0 shows no copy bar.
  const Case cases[] = {
      {0, 4, 0, 0, 10, 0},      {2, 4, 0, 0, 300, 0},       {9, 4, 0, 0, 589, 0},     {4, 4, 0, 0, 589, 0},
      {1, 4, 50, 100, 227, 300}, {1, 4, 200, 100, 300, 589}, {3, 0, 0, 0, 10, 0},      {-2, 4, 0, 0, 10, 0},
      {0, 4, 10, 0, 10, 0},
  };
  for (const Case& c : cases) {
    clear_screen();
    calls.clear();
    load_progress_set(c.step, c.total);
    // The copy's share is added to the step set just before, so this call has to come second.
    if (c.done || c.copy_total) load_progress_copy(c.done, c.copy_total);
    const std::string what = std::to_string(c.step) + "/" + std::to_string(c.total) + " " + std::to_string(c.done) +
                             "/" + std::to_string(c.copy_total);
    EXPECT_EQ(calls.back(), "present") << what;
    // The outline, with the fill inside it up to the end column.
    EXPECT_EQ(at(10, 290), 4) << what;
    EXPECT_EQ(at(590, 310), 4) << what;
    // An end of 10 means an empty bar, whose first inner column must still be black.
    EXPECT_EQ(at(11, 300), c.main_end > 10 ? 3 : 0) << what;
    if (c.main_end > 10) {
      EXPECT_EQ(at(c.main_end, 300), 3) << what;
      if (c.main_end < 589) {
        EXPECT_EQ(at(c.main_end + 1, 300), 0) << what;
      }
    }
    if (c.copy_end) {
      EXPECT_EQ(at(10, 330), 4) << what;
      EXPECT_EQ(at(c.copy_end, 340), 3) << what;
      if (c.copy_end < 589) {
        EXPECT_EQ(at(c.copy_end + 1, 340), 0) << what;
      }
    } else {
      EXPECT_EQ(count_in(4, 0, 320, 599, 359), 0) << what << ": no copy bar";
    }
  }
}

TEST_F(LoadingBarTest, ThePictureAndTitleStandAboveTheBarsAndNothingShowsWhileDisabled) {
  // One byte a pixel. `load_progress` is given only a pointer, so the vector has to live as long
  // as the picture may be drawn.
  const std::vector<u8> picture(40 * 20, 77);
  load_progress.picture = picture.data();
  load_progress.picture_width = 40;
  load_progress.picture_height = 20;
  load_progress.title_key = "LOAD_MSG";
  load_progress_set(1, 2);
  // Centred on (300, 125): columns 280..319, rows 115..134.
  EXPECT_EQ(at(280, 115), 77);
  EXPECT_EQ(at(319, 134), 77);
  EXPECT_EQ(at(279, 115), 0);
  EXPECT_EQ(at(320, 134), 0);
  EXPECT_GT(text_at(260), 0);

  // A picture larger than the view is cut at its edges.
  const std::vector<u8> huge(800 * 500, 78);
  // Centred on (300, 125), this picture would begin at column -100 and row -125, so it has to be
  // clipped at the left and the top as well as at the right.
  load_progress.picture = huge.data();
  load_progress.picture_width = 800;
  load_progress.picture_height = 500;
  load_progress_set(1, 2);
  EXPECT_EQ(at(0, 0), 78);
  EXPECT_EQ(at(599, 250), 78);

  // While disabled, both calls must leave the screen alone and present nothing, even though a
  // picture and a title are still set.
  load_progress.enabled = 0;
  clear_screen();
  calls.clear();
  load_progress_set(2, 2);
  load_progress_copy(5, 10);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(count_in_rows(3, 0, 359), 0);
}

// --- start-up benchmark ---------------------------------------------------------------

namespace {

class BenchmarkTest : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    // The counter is static so that the captureless clock lambda can reach it, and it therefore
    // outlives a test; without this reset the next one would begin with longer frames.
    frame_ = 0;
  }
  static inline int frame_ = 0;
};

}  // namespace

TEST_F(BenchmarkTest, AScoreThatSettlesEndsTheMeasurementEarly) {
  // Every frame lasts 25 ms: three ticks, a frame factor of 0.75.
  frame_clock.read_ms = [] { return fake_ms_ += 25; };
  const f32 score = perf_check();
  // The score is 125 divided by the average frame factor: 125 / 0.75 is about 166.7.
  EXPECT_NEAR(score, 125.0f / 0.75f, 1.0f);
  EXPECT_GT(benchmark.elapsed, 3.0f);
  EXPECT_LT(benchmark.elapsed, 5.0f);
  EXPECT_EQ(benchmark.texture, nullptr) << "the texture is freed";
  EXPECT_EQ(times("present"), benchmark.count);
  EXPECT_EQ(shell.frame_limiter, 1) << "the limiter is put back";
}

TEST_F(BenchmarkTest, AScoreThatKeepsMovingRunsTheWholeTenSeconds) {
  // Frames that grow longer and longer: the average never settles.
  frame_clock.read_ms = [] {
    ++frame_;
    // The step grows with the square of the count: 42 ms at the first reading, 48 at the second,
    // 240 at the tenth.
    return fake_ms_ += u32(40 + 2 * frame_ * frame_);
  };
  const f32 score = perf_check();
  EXPECT_GE(benchmark.elapsed, 10.0f);
  // The measurement ends with a whole frame, so it may pass ten seconds by that frame, here
  // allowed 4/30 s, plus a little for rounding.
  EXPECT_LT(benchmark.elapsed, 10.0f + 4.0f / 30.0f + 1e-4f);
  EXPECT_GT(score, 0.0f);
  EXPECT_LT(score, 30.0f) << "a machine this slow fails";
}

// The stripes' colours 240-255, black in the start-up palette, are lit on
// every frame of the measurement; afterwards they are what they were.
TEST_F(BenchmarkTest, TheStripesAreLitWhileItMeasuresAndTheirColoursComeBackAfter) {
  frame_clock.read_ms = [] { return fake_ms_ += 25; };
  // Three bytes a colour, so colour 240 begins at byte 720. The copy taken next is what the
  // palette must equal in the end.
  std::fill(shown.begin() + 3 * 240, shown.end(), u8(0));
  const std::array<u8, 768> before = shown;
  static int lit_frames;
  // A static is initialised only once, so it is set to 0 here for runs that repeat the test in one
  // process.
  lit_frames = 0;
  overlay_services.present_frame = [] {
    int lit = 0;
    for (int i = 240; i < 256; ++i) lit += (shown[size_t(3 * i)] | shown[size_t(3 * i + 1)] | shown[size_t(3 * i + 2)]) != 0;
    // A frame counts only when all 16 colours are lit, so a single dark stripe on any frame makes
    // the total fall short of `benchmark.count`.
    lit_frames += lit == 16;
  };
  perf_check();
  EXPECT_EQ(lit_frames, benchmark.count);
  EXPECT_EQ(shown, before);
}

TEST_F(BenchmarkTest, EachFrameShowsTheGridTheWaitTextAndTheFigures) {
  frame_clock.read_ms = [] { return fake_ms_ += 25; };
  perf_check();
  // The last frame drawn: triangles below row 210, FAILWAIT at row 200, the
  // score at (300, 300) and the time at (300, 330).
  int textured = 0;
  // Colours from 240 up are the stripes of the texture. The rows stop at 289, above the score and
  // the time, and the area holds 581 x 80 = 46480 pixels, of which a little over a tenth must be
  // textured.
  for (int y = 210; y < 290; ++y)
    for (int x = 10; x < 591; ++x) textured += at(x, y) >= 240;
  EXPECT_GT(textured, 5000);
  EXPECT_GT(text_at(200), 0);
  EXPECT_GT(count_in(5, 300, 295, 340, 300), 0);
  EXPECT_GT(count_in(5, 300, 325, 360, 330), 0);
}
