// Commands of script flow, script variables and flags words: the resume
// point, waits, the state timers, computed branches and the gosub stack.
#include <array>
#include <cmath>
#include <cstdio>

#include "alien/actors/alien_type.h"
#include "alien/script/commands.h"
#include "alien/script/interpreter.h"
#include "shell/run/error_log.h"
#include "shell/run/frame_clock.h"
#include "shell/random.h"

namespace {

constexpr f32 WAIT_AT_LEAST = 0.00001f;  // a wait of 0 still yields once
constexpr f32 TIMER_RATE = 30.0f;        // state-timer steps a second

// A counted list of branch targets: u8 n, then n offsets (each with a u8
// weight before it when weighted). All are read whatever is chosen.
struct Targets {
  u32 count;
  std::array<const u8*, 255> target;
  std::array<u8, 255> weight;
};

Targets read_targets(ScriptRun& run, bool weighted) {
  Targets t{};
  t.count = read_u8(run);
  for (u32 i = 0; i < t.count; ++i) {
    if (weighted) t.weight[i] = read_u8(run);
    t.target[i] = read_offset(run);
  }
  return t;
}

// The entry a weighted draw picks: the first whose running weight exceeds
// the draw; none when every weight is 0.
i32 weighted_pick(const Targets& t) {
  i32 sum = 0;
  for (u32 i = 0; i < t.count; ++i) sum += t.weight[i];
  if (sum == 0) return -1;
  const i32 r = random_range(sum);
  i32 running = 0;
  for (u32 i = 0; i < t.count; ++i) {
    running += t.weight[i];
    if (running > r) return i32(i);
  }
  return -1;
}

i32 random_pick(const Targets& t) {
  if (t.count == 0) return -1;
  return t.count == 1 ? 0 : random_range(i32(t.count));
}

// The index a variable names, truncated toward zero; -1 outside 0..n-1.
i32 index_pick(f32 v, u32 n) {
  const f32 i = std::trunc(v);
  return i >= 0.0f && i < f32(n) ? i32(i) : -1;
}

void branch(ScriptRun& run, const Targets& t, i32 pick, bool gosub) {
  if (run.fault || pick < 0) return;
  if (gosub) script_gosub(run, t.target[size_t(pick)]);
  else script_goto(run, t.target[size_t(pick)]);
}

// The state timer of the current level against seconds: when it has
// reached them it is cleared and the test is true; otherwise it advances
// by the frame's whole steps.
void timer_test(ScriptRun& run, f32 seconds, const Action& action) {
  if (run.fault) return;
  u16& timer = state_timer(*run.alien);
  const bool reached = f32(timer) >= seconds * TIMER_RATE;
  timer = reached ? 0 : u16(timer + main_clock.steps);
  take_action(run, action, reached);
}

void bit_test(ScriptRun& run, bool want_set) {
  const u32* word = read_flags(run);
  const u8 bit = read_u8(run);
  const Action action = read_action(run);
  take_action(run, action, (((*word >> (bit % 32)) & 1) != 0) == want_set);
}

template <class Change>
void bit_change(ScriptRun& run, Change change) {
  u32* word = read_flags(run);
  const u8 bit = read_u8(run);
  if (!run.fault) *word = change(*word, 1u << (bit % 32));
}

// The whole part of a coordinate for a message (0 for what no integer holds).
int whole(f32 v) { return std::isfinite(v) && std::fabs(v) < 2.0e9f ? int(v) : 0; }

}  // namespace

void command_set_resume(ScriptRun& run) { run.alien->resume = run.pc; }

void command_end(ScriptRun& run) { script_end(run); }

void command_random_goto(ScriptRun& run) {
  const Targets t = read_targets(run, false);
  branch(run, t, random_pick(t), false);
}

void command_if_timer(ScriptRun& run) {
  const f32 seconds = read_f32(run);
  timer_test(run, seconds, read_action(run));
}

void command_wait(ScriptRun& run) {
  f32 seconds = read_value(run);
  if (run.fault) return;
  if (seconds == 0.0f) seconds = WAIT_AT_LEAST;
  run.alien->wait = seconds;
  run.alien->wait_resume = run.pc;
  run.ended = true;
}

void command_set_var(ScriptRun& run) {
  f32* v = read_var(run);
  const f32 x = read_f32(run);
  if (!run.fault) *v = x;
}

void command_add_var(ScriptRun& run) {
  f32* v = read_var(run);
  const f32 x = read_f32(run);
  if (!run.fault) *v += x;
}

void command_if_var(ScriptRun& run) {
  const f32* v = read_var(run);
  const Comparison c = read_comparison(run);
  const Action action = read_action(run);
  take_action(run, action, compare(c, *v));
}

void command_set_bit(ScriptRun& run) {
  bit_change(run, [](u32 w, u32 bit) { return w | bit; });
}
void command_clear_bit(ScriptRun& run) {
  bit_change(run, [](u32 w, u32 bit) { return w & ~bit; });
}
void command_toggle_bit(ScriptRun& run) {
  bit_change(run, [](u32 w, u32 bit) { return w ^ bit; });
}
void command_if_bit(ScriptRun& run) { bit_test(run, true); }
void command_if_not_bit(ScriptRun& run) { bit_test(run, false); }

void command_debug_print(ScriptRun& run) {
  const u8 quiet = read_u8(run);
  const char* text = read_name(run);
  if (run.fault || quiet) return;
  const Alien& a = *run.alien;
  error_logf("%s:%d (%d,%d,%d,%d) \"%s\"", a.type ? a.type->name : "", int(a.id), whole(a.pos[0]), whole(a.pos[1]),
             whole(a.pos[2]), whole(a.heading), text);
}

void command_weighted_goto(ScriptRun& run) {
  const Targets t = read_targets(run, true);
  branch(run, t, weighted_pick(t), false);
}

void command_weighted_gosub(ScriptRun& run) {
  const Targets t = read_targets(run, true);
  branch(run, t, weighted_pick(t), true);
}

void command_clear_gosubs(ScriptRun& run) { run.alien->gosub_depth = 0; }

void command_if_state_timer(ScriptRun& run) {
  const f32 seconds = read_value(run);
  timer_test(run, seconds, read_action(run));
}

void command_goto_indexed(ScriptRun& run) {
  const f32* v = read_var(run);
  const Targets t = read_targets(run, false);
  branch(run, t, index_pick(*v, t.count), false);
}

void command_gosub_indexed(ScriptRun& run) {
  const f32* v = read_var(run);
  const Targets t = read_targets(run, false);
  branch(run, t, index_pick(*v, t.count), true);
}

void command_add_var_timed(ScriptRun& run) {
  f32* v = read_var(run);
  const f32 rate = read_f32(run);
  if (!run.fault) *v += rate * main_clock.frame_time;
}

void command_if_command_count(ScriptRun& run) {
  const Comparison c = read_comparison(run);
  const Action action = read_action(run);
  take_action(run, action, compare(c, f32(run.count)));
}

void command_random_gosub(ScriptRun& run) {
  const Targets t = read_targets(run, false);
  branch(run, t, random_pick(t), true);
}

void command_return(ScriptRun& run) { script_return(run); }
