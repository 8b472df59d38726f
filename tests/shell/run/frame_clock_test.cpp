#include "shell/run/frame_clock.h"

#include <gtest/gtest.h>

#include <deque>

#include "shell/saves/demo.h"
#include "shell/run/error_log.h"
#include "shell/shell_state.h"
#include "support/headless_fixture.h"
#include "support/temp_dir.h"

namespace {

// A millisecond clock that moves on by `per_read` at every read (so the
// limiter's busy poll ends), RATE packets from a queue, and the packets
// written.
struct FakeSources {
  u32 now = 1000;
  u32 per_read = 1;
  int reads = 0;
  std::deque<u32> rates;
  std::vector<u32> written;
};
FakeSources fake;

u32 fake_ms() {
  ++fake.reads;
  u32 t = fake.now;
  fake.now += fake.per_read;
  return t;
}
int fake_rate_read(u32& ticks) {
  if (fake.rates.empty()) return 0;
  ticks = fake.rates.front();
  fake.rates.pop_front();
  return 1;
}
void fake_rate_write(u32 ticks) { fake.written.push_back(ticks); }

class FrameClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shell_state_clear();
    shell.frame_limiter = 1;
    demo_state = DemoState{};
    fake = FakeSources{};
    frame_clock_state_reset();
    frame_clock.read_ms = fake_ms;
    frame_clock.rate_read = fake_rate_read;
    frame_clock.rate_write = fake_rate_write;
  }
  void TearDown() override {
    frame_clock_state_reset();
    demo_state = DemoState{};
  }
  // One step with the clock standing `ms` after the previous frame's start.
  void step_after(u32 ms) {
    fake.now += ms;
    frame_clock_step();
  }
};

}  // namespace

TEST(FrameClockDerive, StepsFromTicks) {
  struct Case {
    std::vector<i32> ticks;  // frames from a reset clock; the last one is checked
    i32 steps, remainder;
    f32 smoothed;
  } cases[] = {
      {{0}, 1, 0, 0.75f},  // a frame of 0 ticks still advances one step
      {{4}, 1, 0, 1.0f},
      {{6}, 1, 2, 1.125f},
      {{5, 7}, 2, 0, 1.234375f},
      {{17}, 4, 1, 1.8125f},
      {{21}, 4, 0, 4.0f},  // five steps: clamped to four
      {{40}, 4, 0, 4.0f},  // a third of a second
  };
  for (const Case& c : cases) {
    FrameClock clock;
    frame_clock_reset(clock);
    for (i32 t : c.ticks) {
      clock.ticks = t;
      frame_clock_derive(clock);
    }
    const i32 last = c.ticks.back();
    EXPECT_EQ(clock.steps, c.steps) << last;
    EXPECT_EQ(clock.remainder, c.remainder) << last;
    EXPECT_FLOAT_EQ(clock.scale, last * 0.25f) << last;
    EXPECT_FLOAT_EQ(clock.smoothed, c.smoothed) << last;
    EXPECT_FLOAT_EQ(clock.frame_time, c.smoothed / 30) << last;
  }
}

TEST_F(FrameClockTest, LimiterHoldsFramesToThirtyFourMilliseconds) {
  frame_clock_step();  // the first step sets the time base (1000 + 34)
  EXPECT_EQ(main_clock.steps, 1);
  EXPECT_EQ(frame_clock.deadline, 1034u);
  fake.reads = 0;
  step_after(10);  // 10 ms later: waits by polling until 1034
  EXPECT_EQ(fake.reads, 24);  // the read at 1011, then polls up to 1034
  EXPECT_EQ(main_clock.ticks, 4);  // 34 ms
  EXPECT_EQ(main_clock.steps, 1);
  EXPECT_EQ(frame_clock.last, 1033u);  // the last whole tick boundary
  EXPECT_EQ(DrawFrameFlag, 1);

  // Without the limiter a frame is not delayed and frame_time follows the
  // smoothed scale.
  shell.frame_limiter = 0;
  fake.reads = 0;
  fake.per_read = 0;
  for (int i = 0; i < 8; ++i) step_after(i % 2 ? 25 : 0);
  EXPECT_EQ(fake.reads, 8);
  EXPECT_FLOAT_EQ(main_clock.frame_time, main_clock.smoothed / 30);
  EXPECT_LT(main_clock.smoothed, 1.0f);

  // A third of a second at once is four steps.
  step_after(334);
  EXPECT_EQ(main_clock.ticks, 40);
  EXPECT_EQ(main_clock.steps, 4);
  EXPECT_FLOAT_EQ(main_clock.frame_time, 4.0f / 30);
}

TEST_F(FrameClockTest, ClockThatRunsBackwardsOrJumpsDoesNotHang) {
  fake.now = 0xFFFFFF00u;
  frame_clock_step();
  fake.now = 5;  // the millisecond clock wrapped: the deadline lies far ahead
  frame_clock_step();
  EXPECT_EQ(main_clock.ticks, 0);
  EXPECT_EQ(main_clock.steps, 1);
  // Hours without a frame: counted in 64 bits and clamped.
  fake.per_read = 0;
  shell.frame_limiter = 0;
  step_after(10u * 3600 * 1000);
  EXPECT_EQ(main_clock.ticks, 10 * 3600 * 120);
  EXPECT_EQ(main_clock.steps, 4);
}

TEST_F(FrameClockTest, MenuStepAlwaysWaitsAndKeepsTheFlags) {
  frame_clock_step_menu();
  shell.frame_limiter = 0;
  DrawFrameFlag = 0;
  fake.reads = 0;
  frame_clock_step_menu();
  EXPECT_GT(fake.reads, 30);  // limited although the limiter is off
  EXPECT_EQ(shell.frame_limiter, 0);
  EXPECT_EQ(DrawFrameFlag, 0);
  demo_state.demo_playing = 1;
  frame_clock_step_menu();  // never reads demo packets
  EXPECT_TRUE(fake.rates.empty());
}

TEST_F(FrameClockTest, RecordingWritesEachFramesTicks) {
  demo_state.demo_recording = 1;
  shell.frame_limiter = 0;
  fake.per_read = 0;
  for (u32 ms : {0u, 25u, 50u, 100u}) step_after(ms);
  EXPECT_EQ(fake.written, (std::vector<u32>{4, 3, 6, 12}));
}

TEST_F(FrameClockTest, PlaybackDropsFramesToKeepUpWithRealTime) {
  shell.frame_limiter = 0;
  fake.per_read = 0;
  frame_clock_step();  // time base
  demo_state.demo_playing = 1;
  // Real time runs 3 ticks a frame; the recording 1: four frames are
  // dropped, then one is drawn and the totals meet again.
  fake.rates.assign(10, 1);
  std::string drawn;
  for (int i = 0; i < 10; ++i) {
    step_after(25);
    drawn += DrawFrameFlag ? 'D' : '-';
    EXPECT_EQ(main_clock.ticks, 1);
    EXPECT_EQ(demo_clock.ticks, 3);
  }
  EXPECT_EQ(drawn, "----D----D");

  // A recording ahead of real time draws every frame.
  fake.rates.assign(3, 9);
  for (int i = 0; i < 3; ++i) {
    step_after(25);
    EXPECT_EQ(DrawFrameFlag, 1);
  }
  // Lagging by more than 50 ticks resynchronises at once.
  frame_clock.real_total = frame_clock.recorded_total;
  frame_clock.dropped = 0;
  fake.rates.assign(1, 4);
  step_after(500);  // 60 ticks of real time
  EXPECT_EQ(DrawFrameFlag, 1);
  EXPECT_EQ(frame_clock.real_total, frame_clock.recorded_total);
}

TEST_F(FrameClockTest, PlaybackWithoutRatePacketsGoesOnAtRealTime) {
  TempDir dir(true);
  error_log_reset();
  shell.development_mode = 1;
  shell.frame_limiter = 0;
  fake.per_read = 0;
  frame_clock_step();
  demo_state.demo_playing = 1;
  step_after(50);
  EXPECT_EQ(DrawFrameFlag, 1);
  EXPECT_EQ(main_clock.ticks, demo_clock.ticks);
  EXPECT_EQ(main_clock.ticks, 6);
  EXPECT_EQ(main_clock.steps, demo_clock.steps);
  EXPECT_EQ(error_log_count(), 1u);
}

TEST_F(FrameClockTest, LimiterWaitsDuringPlaybackOnlyAfterADrawnFrame) {
  frame_clock_step();
  demo_state.demo_playing = 1;
  fake.rates.assign(2, 4);
  DrawFrameFlag = 0;  // the previous frame was dropped
  fake.reads = 0;
  frame_clock_step();
  EXPECT_EQ(fake.reads, 1);
  fake.reads = 0;
  frame_clock_step();  // the last one was drawn: waits
  EXPECT_GT(fake.reads, 1);
}

// The real clock path (the platform's millisecond clock over the headless
// host's virtual clock): a run of frames is the same frame for frame every
// time, and the limiter holds each frame to four ticks.
TEST(FrameClockHeadless, RunOfFramesRepeatsExactlyUnderTheVirtualClock) {
  struct Frame {
    i32 ticks, steps;
    f32 frame_time;
    u32 last;
    bool operator==(const Frame&) const = default;
  };
  auto run = [] {
    reset_headless();
    shell_state_clear();
    shell.frame_limiter = 1;
    demo_state = DemoState{};
    frame_clock_state_reset();
    std::vector<Frame> frames;
    for (int i = 0; i < 60; ++i) {
      frame_clock_step();
      frames.push_back({main_clock.ticks, main_clock.steps, main_clock.frame_time, frame_clock.last});
    }
    return frames;
  };
  const std::vector<Frame> first = run();
  const std::vector<Frame> second = run();
  EXPECT_TRUE(first == second);
  for (size_t i = 1; i < first.size(); ++i) {
    EXPECT_EQ(first[i].ticks, 4) << i;
    EXPECT_EQ(first[i].steps, 1) << i;
    EXPECT_GT(first[i].last, first[i - 1].last) << i;
  }
  EXPECT_FLOAT_EQ(first.back().frame_time, 1.0f / 30);
  frame_clock_state_reset();
}
