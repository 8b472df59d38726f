/*
 * Decodes the operands of commands and carries out their branches. Each reader goes through
 * bytes(), where the bounds check is made and the position moves on, so one fault makes the reads
 * after it fail as well. A condition reads its whole action with read_action before take_action
 * passes control to script_goto, script_gosub or script_return. These keep run.pc, which steers
 * the current run, in step with the resume address and gosub arrays held in the Alien.
 */
#include "alien/script/script_run.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "alien/script/interpreter.h"
#include "alien/script/opcodes.h"
#include "shell/bytes.h"

namespace {

constexpr u8 SCOPE_INLINE = 3;

// The next n bytes of the stream, or none (and the run faulty) when they
// are not in the image.
const u8* bytes(ScriptRun& run, size_t n) {
  const uintptr_t base = reinterpret_cast<uintptr_t>(run.image.data());
  const uintptr_t at = reinterpret_cast<uintptr_t>(run.pc);
  // The room left is compared with n, so no sum of position and n can wrap. At position 98 of a
  // 100-byte image a read of 4 finds 2 left and faults. A failed read leaves pc where it was.
  if (run.fault || at < base || at - base > run.image.size() || run.image.size() - (at - base) < n) {
    run.fault = true;
    return nullptr;
  }
  const u8* p = run.pc;
  run.pc += n;
  return p;
}

}  // namespace

const u8* read_bytes(ScriptRun& run, size_t n) { return bytes(run, n); }

u8 read_u8(ScriptRun& run) {
  const u8* p = bytes(run, 1);
  return p ? *p : 0;
}
i8 read_s8(ScriptRun& run) { return i8(read_u8(run)); }
u16 read_u16(ScriptRun& run) {
  const u8* p = bytes(run, 2);
  return p ? get_u16le(p) : 0;
}
i16 read_s16(ScriptRun& run) { return i16(read_u16(run)); }
u32 read_u32(ScriptRun& run) {
  const u8* p = bytes(run, 4);
  return p ? get_u32le(p) : 0;
}
// A float operand that is no number is broken byte code: the run is faulty.
f32 read_f32(ScriptRun& run) {
  const u8* p = bytes(run, 4);
  const f32 f = p ? get_f32le(p) : 0.0f;
  // Infinities are refused along with NaN. The 0 of a failed read passes here, its fault being set
  // already.
  if (std::isfinite(f)) return f;
  run.fault = true;
  return 0.0f;
}

const u8* read_offset(ScriptRun& run) {
  const u32 offset = read_u32(run);
  // Offset 0 means no target and is no fault, while an offset equal to the image size is one.
  if (offset == 0 || run.fault) return nullptr;
  if (offset >= run.image.size()) {
    run.fault = true;
    return nullptr;
  }
  return run.image.data() + offset;
}

f32 read_value(ScriptRun& run) {
  const u8 scope = read_u8(run);
  if (scope == SCOPE_INLINE) return read_f32(run);
  const u8 slot = read_u8(run);
  return run.fault ? 0.0f : *variable_ref(*run.alien, scope, slot);
}

f32* read_var(ScriptRun& run) {
  const u8 scope = read_u8(run);
  const u8 slot = read_u8(run);
  return variable_ref(*run.alien, scope, slot);
}

u32* read_flags(ScriptRun& run) { return flags_word_ref(*run.alien, read_u8(run)); }

const char* read_name(ScriptRun& run) {
  const u8 n = read_u8(run);
  // An empty name leaves last_name at the name read before it.
  if (n == 0) return "";
  const u8* p = bytes(run, n);
  if (!p) return "";
  // The caller gets a pointer into the image, not a copy, so without a terminator in these n bytes
  // a string function would run on into the next operands.
  if (!std::memchr(p, 0, n)) {
    run.fault = true;
    return "";
  }
  run.last_name = reinterpret_cast<const char*>(p);
  return run.last_name;
}

Comparison read_comparison(ScriptRun& run) {
  Comparison c{};
  c.kind = read_u8(run);
  c.b = read_f32(run);
  if (c.kind == 7 || c.kind == 8) c.c = read_f32(run);
  return c;
}

bool compare(const Comparison& c, f32 a) { return compare_by_kind(c.kind, a, c.b, c.c); }

Action read_action(ScriptRun& run) {
  Action a{};
  a.kind = read_u8(run);
  switch (a.kind) {
    case ACTION_GOTO:
    case ACTION_GOSUB: a.first = read_offset(run); break;
    case ACTION_GOSUB_ELSE:
      // Both targets are read whatever the test will give, so pc ends past the action and a gosub
      // can save it as its return address.
      a.first = read_offset(run);
      a.second = read_offset(run);
      break;
    case ACTION_RETURN: break;
    default: run.fault = true;  // no targets can be known: the file is broken here
  }
  return a;
}

void take_action(ScriptRun& run, const Action& action, bool test) {
  if (run.fault) return;
  switch (action.kind) {
    case ACTION_GOTO:
      if (test) script_goto(run, action.first);
      break;
    case ACTION_GOSUB:
      if (test) script_gosub(run, action.first);
      break;
    case ACTION_GOSUB_ELSE: script_gosub(run, test ? action.first : action.second); break;
    case ACTION_RETURN:
      if (test) script_return(run);
      break;
    default: break;
  }
}

u16& state_timer(Alien& alien) {
  // Clamped so that a depth out of range still picks an entry. GOSUB_DEPTH_MAX itself is a level
  // in use, reached by a gosub from the one below.
  const i32 depth = alien.gosub_depth < 0 ? 0 : alien.gosub_depth > GOSUB_DEPTH_MAX ? GOSUB_DEPTH_MAX : alien.gosub_depth;
  return alien.gosub_count[depth];
}

void script_goto(ScriptRun& run, const u8* target) {
  if (!target) {
    script_stop(run);
    return;
  }
  run.alien->resume = target;
  run.pc = target;
  state_timer(*run.alien) = 0;
}

void script_gosub(ScriptRun& run, const u8* target) {
  Alien& a = *run.alien;
  if (a.gosub_depth < 0 || a.gosub_depth >= GOSUB_DEPTH_MAX) {
    gosub_error(a);
    script_stop(run);
    return;
  }
  if (!target) {
    script_stop(run);
    return;
  }
  // Saved under the old depth: the first gosub fills entry 0 and leaves depth 1, and script_return
  // counts down before reading entry 0 back. The caller's timer is not touched, only the new
  // level's is cleared.
  a.gosub_return[a.gosub_depth] = run.pc;
  a.gosub_resume[a.gosub_depth] = a.resume;
  ++a.gosub_depth;
  a.resume = target;
  run.pc = target;
  state_timer(a) = 0;
}

void script_return(ScriptRun& run) {
  Alien& a = *run.alien;
  if (a.gosub_depth <= 0 || a.gosub_depth > GOSUB_DEPTH_MAX) {
    gosub_error(a);
    script_stop(run);
    return;
  }
  --a.gosub_depth;
  run.pc = a.gosub_return[a.gosub_depth];
  a.resume = a.gosub_resume[a.gosub_depth];
  // A gosub another alien gave after this one's script had ended returns
  // to no script: the run ends there.
  if (!run.pc) script_stop(run);
}

void script_stop(ScriptRun& run) {
  // The gosub depth and the timers stay as they are, unlike in script_end.
  run.alien->resume = nullptr;
  run.ended = true;
}

void script_end(ScriptRun& run) {
  Alien& a = *run.alien;
  a.resume = nullptr;
  a.gosub_depth = 0;
  a.gosub_count[0] = 0;
  run.ended = true;
}
