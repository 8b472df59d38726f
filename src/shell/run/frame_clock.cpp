#include "shell/run/frame_clock.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/display.h"
#include "shell/bytes.h"
#include "shell/saves/demo.h"
#include "shell/run/error_log.h"
#include "shell/saves/save_file.h"
#include "shell/shell_state.h"

namespace {

constexpr u32 kFrameMs = 34;        // limiter: at most about 29.4 frames a second
constexpr u32 kClockJumpMs = 2000;  // a deadline further ahead means the clock jumped
constexpr f64 kMsPerTick = 8.333333333333334;
constexpr i32 kMaxSteps = 4;
constexpr i32 kDropLimit = 4;  // frames dropped in a row before a forced draw
constexpr i64 kLagLimit = 50;  // ticks the recording may lag before resynchronising

int read_rate_packet(u32& ticks) {
  u8 payload[4];
  if (!demo_read_packet("RATE", payload)) return 0;
  ticks = get_u32le(payload);
  return 1;
}

void write_rate_packet(u32 ticks) {
  u8 payload[4];
  put_u32le(payload, ticks);
  save_write_packet("RATE", payload);
}

FrameClockState start_state() {
  FrameClockState s{};
  s.read_ms = clock_ms;
  s.rate_read = read_rate_packet;
  s.rate_write = write_rate_packet;
  return s;
}

constexpr FrameClock kResetClock{1.0f, 1, 4, 1.0f, 1.0f / 30, 0};

}  // namespace

FrameClockState frame_clock = start_state();
FrameClock main_clock = kResetClock;
FrameClock demo_clock = kResetClock;
i32 DrawFrameFlag = 1;

void frame_clock_state_reset() {
  frame_clock = start_state();
  main_clock = kResetClock;
  demo_clock = kResetClock;
  DrawFrameFlag = 1;
}

void frame_clock_reset(FrameClock& clock) { clock = kResetClock; }

void frame_clock_derive(FrameClock& c) {
  c.scale = f32(c.ticks) * 0.25f;
  c.smoothed = 0.75f * c.smoothed + 0.25f * c.scale;
  c.frame_time = c.smoothed * (1.0f / 30);
  const i64 pending = i64(c.remainder) + c.ticks;
  const i64 steps = pending >> 2;
  c.remainder = i32(pending & 3);
  if (steps < 1) {
    c.steps = 1;
    c.remainder = 0;
  } else if (c.smoothed > 4.0f || steps > kMaxSteps) {
    c.steps = kMaxSteps;
    c.smoothed = 4.0f;
    c.frame_time = 4.0f / 30;
    c.remainder = 0;
  } else {
    c.steps = i32(steps);
  }
}

void frame_clock_measure(FrameClock& c) {
  FrameClockState& s = frame_clock;
  u32 now = s.read_ms();
  if (!s.started) {
    frame_clock_reset(c);
    s.started = 1;
    s.last = now;
    s.deadline = now + kFrameMs;
    return;
  }
  if (now < s.last) s.last = now;  // the millisecond clock wrapped
  while (shell.frame_limiter && DrawFrameFlag && now < s.deadline) {
    now = s.read_ms();
    if (s.deadline > now + kClockJumpMs) s.deadline = now;
  }
  // 64-bit, so that a long pause (hours) cannot overflow; the derivation
  // clamps the result to four steps.
  const u64 ticks = u64(now - s.last) * 120 / 1000;
  c.ticks = i32(std::min<u64>(ticks, u64(std::numeric_limits<i32>::max())));
  frame_clock_derive(c);
  s.last = u32(std::trunc(f64(s.last) + f64(ticks) * kMsPerTick));
  s.deadline = s.last + kFrameMs;
}

void frame_clock_step() {
  FrameClockState& s = frame_clock;
  if (!demo_state.demo_playing) {
    DrawFrameFlag = 1;
    frame_clock_measure(main_clock);
    if (demo_state.demo_recording) s.rate_write(u32(main_clock.ticks));
    return;
  }
  // Real time on the demo clock; the limiter waits only when the previous
  // frame was drawn.
  frame_clock_measure(demo_clock);
  DrawFrameFlag = 1;
  u32 recorded = 0;
  if (!s.rate_read(recorded)) {
    error_log("FATAL - cannot find framerate");
    main_clock = demo_clock;  // playback goes on at real time
    return;
  }
  main_clock.ticks = i32(std::min<u32>(recorded, u32(std::numeric_limits<i32>::max())));
  frame_clock_derive(main_clock);
  s.recorded_total += main_clock.ticks;
  s.real_total += demo_clock.ticks;
  if (s.recorded_total >= s.real_total) {
    s.dropped = 0;  // playback is ahead of real time, or level with it: draw
  } else if (s.dropped >= kDropLimit || s.recorded_total + kLagLimit < s.real_total) {
    s.real_total = s.recorded_total;  // resynchronise and draw
    s.dropped = 0;
  } else {
    DrawFrameFlag = 0;  // drop this frame to catch up
    ++s.dropped;
  }
}

void frame_clock_step_menu() {
  const i32 limiter = shell.frame_limiter;
  const i32 draw = DrawFrameFlag;
  shell.frame_limiter = 1;
  DrawFrameFlag = 1;
  frame_clock_measure(main_clock);
  shell.frame_limiter = limiter;
  DrawFrameFlag = draw;
}
