/*
 * Runs an Alien's byte-coded script: each run gets a fresh ScriptRun with a target chosen once,
 * then opcodes are fetched and handed to command_table, whose commands read their own operands
 * from the same stream. What must outlast a run, such as resume and the wait fields, lives in the
 * Alien. Bad reads raise run.fault, which the loop tests after the opcode fetch and again after
 * the command. The lookup functions give commands their variables and flags by scope, with
 * script_state as storage when the owner is absent.
 */
#include "alien/script/interpreter.h"

#include <cmath>
#include <cstdint>

#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "alien/script/command_file.h"
#include "alien/script/opcodes.h"
#include "alien/script/script_run.h"
#include "level/traverse/arena.h"
#include "level/hero/hero.h"
#include "shell/run/error_log.h"
#include "shell/run/frame_clock.h"

ScriptState script_state;

namespace {

constexpr u8 SCOPE_GLOBAL = 0;
constexpr u8 SCOPE_ARENA = 1;
constexpr u8 SCOPE_OWN = 2;
constexpr u8 SCOPE_DOOR = 5;
constexpr f64 COMPARE_SLACK = 0.05;

const char* type_name(const Alien& a) { return a.type ? a.type->name : ""; }

// The offset of the stream position from the image base (0 when the
// position is not in the image).
u32 stream_offset(const ScriptRun& run) {
  // Compared as integers because the position may lie outside the image, where ordering pointers
  // has no defined result. The position just past the last byte still counts as inside.
  const uintptr_t base = reinterpret_cast<uintptr_t>(run.image.data());
  const uintptr_t at = reinterpret_cast<uintptr_t>(run.pc);
  return at >= base && at - base <= run.image.size() ? u32(at - base) : 0;
}

void aim_at(ScriptTarget& t, const f32 pos[3], f32 heading) {
  for (int k = 0; k < 3; ++k) t.pos[k] = pos[k];
  t.heading = heading;
}

// The hero, unless the decoy or the tracked alien draws the scripts.
void set_target(ScriptRun& run) {
  const f32 hero[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z};
  aim_at(run.target, hero, hero_damp.heading);
  // An Alien of role 2 keeps the hero as its target. For the others special_alien_1 goes before
  // the tracked alien. The target is a copy, so it stays put for the whole run even if a command
  // moves the hero.
  if (run.alien->role == 2) return;
  const Alien* other = hero_damp.special_alien_1 ? hero_damp.special_alien_1 : alien_pool.tracked_alien;
  if (other) aim_at(run.target, other->pos, other->heading);
}

// The stream left the image or broke its rules: the script stops.
void stream_fault(ScriptRun& run) {
  Alien& a = *run.alien;
  error_logf("Alien %s bad command stream, off %x", type_name(a), stream_offset(run));
  script_end(run);
}

}  // namespace

void script_state_reset() { script_state = ScriptState{}; }

void alien_run_commands(Alien& a) {
  if (!a.resume || !command_file.image) return;
  ScriptRun run{};
  run.alien = &a;
  run.image = {command_file.image, command_file.size};
  run.arena = a.arena;
  set_target(run);
  run.pc = a.resume;
  // Counts down once per run. With a wait of 0.05 and frames of 0.04, the first run leaves 0.01
  // and returns, and the second passes zero and goes on from wait_resume in that same run. The
  // overshoot is dropped.
  if (a.wait > 0.0f) {
    a.wait -= main_clock.frame_time;
    if (a.wait > 0.0f) return;
    a.wait = 0.0f;
    run.pc = a.wait_resume;
  }
  for (;;) {
    const u8 opcode = read_u8(run);
    if (run.fault) return stream_fault(run);
    if (opcode == OPCODE_END_OF_RUN) {
      // Cleared only when the stream reaches its end byte, so every command of the run can still
      // see the hit. A run that leaves early keeps it.
      a.hit_part = 0;
      return;
    }
    // The thousandth command still runs and the next one trips the limit. Clearing resume stops
    // the script for good, or it would loop again on the next run.
    if (++run.count > SCRIPT_COMMANDS_MAX) {
      error_logf("Alien %s looped %d commands, off %x", type_name(a), run.count, stream_offset(run));
      a.resume = nullptr;
      return;
    }
    command_table[opcode](run);
    if (run.fault) return stream_fault(run);
    if (run.ended) return;
  }
}

// Never returns null, so commands can read and write without a check. The scratch variable is
// shared by all Aliens: what one writes there another may read.
f32* variable_ref(Alien& a, u8 scope, u8 slot) {
  if (slot >= ALIEN_VARS) slot = 0;
  switch (scope) {
    case SCOPE_GLOBAL: return &hero_damp.script_vars[slot];
    case SCOPE_ARENA: return a.arena ? &a.arena->vars[slot] : &script_state.scratch_var;
    case SCOPE_OWN: return &a.vars[slot];
    default: return a.linked ? &a.linked->vars[slot] : &script_state.scratch_var;
  }
}

u32* flags_word_ref(Alien& a, u8 scope) {
  switch (scope) {
    case SCOPE_GLOBAL: return &hero_damp.script_flags;
    case SCOPE_ARENA: return a.arena ? &a.arena->flag_word : &script_state.scratch_flags;
    case SCOPE_OWN: return &a.flag_word;
    // The door word is used only when AF2_DOOR marks the Alien as a door.
    case SCOPE_DOOR: return a.flags[2] & AF2_DOOR ? &a.behaviour.door.door_word : &script_state.scratch_flags;
    default: return a.linked ? &a.linked->flag_word : &script_state.scratch_flags;
  }
}

// The slack makes kinds 3 to 5 overlap: for 5.04 against 5 all three hold. Kinds 7 and 8 both
// include their bounds, so a value equal to b or c can satisfy both.
bool compare_by_kind(u8 kind, f32 a, f32 b, f32 c) {
  switch (kind) {
    case 1: return a < b;
    case 2: return a > b;
    case 3: return f64(a) < f64(b) + COMPARE_SLACK;
    case 4: return f64(a) > f64(b) - COMPARE_SLACK;
    case 5: return std::fabs(f64(a - b)) < COMPARE_SLACK;
    case 6: return std::fabs(f64(a - b)) >= COMPARE_SLACK;
    case 7: return b <= a && a <= c;
    case 8: return a <= b || a >= c;
    default: return false;
  }
}

void gosub_error(const Alien& a) {
  // The depth alone tells the two errors apart, so it must still be unchanged when this is called.
  error_logf("Gosub %s on %s ID %d", a.gosub_depth == 0 ? "underflow" : "overflow", type_name(a), int(a.id));
}
