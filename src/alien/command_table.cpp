// The jump table of the interpreter and the two paths for opcodes that have
// no handler: those without a command, and those not carried out yet.
#include <array>

#include "alien/alien_type.h"
#include "alien/commands.h"
#include "alien/interpreter.h"
#include "alien/opcodes.h"
#include "level/arena.h"
#include "shell/error_log.h"

namespace {

struct Handled {
  u8 opcode;
  CommandHandler handler;
};

constexpr Handled HANDLED[] = {
    {1, command_set_resume},        {9, command_end},
    {12, command_random_goto},      {18, command_if_timer},
    {64, command_wait},             {65, command_set_var},
    {66, command_add_var},          {67, command_if_var},
    {68, command_set_bit},          {69, command_clear_bit},
    {70, command_toggle_bit},       {71, command_if_bit},
    {72, command_if_not_bit},       {77, command_debug_print},
    {94, command_weighted_goto},    {95, command_weighted_gosub},
    {125, command_clear_gosubs},    {155, command_if_state_timer},
    {182, command_goto_indexed},    {183, command_gosub_indexed},
    {216, command_add_var_timed},   {222, command_if_command_count},
    {252, command_random_gosub},    {253, command_return},
};

std::array<CommandHandler, 256> make_table() {
  std::array<CommandHandler, 256> t{};
  for (size_t op = 0; op < t.size(); ++op) t[op] = opcode_info(u8(op)).name ? command_not_built : command_unknown;
  for (const Handled& h : HANDLED) t[h.opcode] = h.handler;
  return t;
}

// The operand walk of a command stepped over: every operand is read (and so
// checked) in order; a condition's action is kept and taken as for a false
// test once all operands are read.
struct Skip {
  ScriptRun* run;
  Action action;
  bool has_action;
};

u32 skip_name(ScriptRun& run) {
  const u8* at = run.pc;
  read_name(run);
  return run.fault ? 0 : *at;
}

void skip_condition_action(Skip& s) {
  s.action = read_action(*s.run);
  s.has_action = true;
}

u32 skip_take(void* context, char kind) {
  Skip& s = *static_cast<Skip*>(context);
  ScriptRun& run = *s.run;
  switch (kind) {
    case 'b':
    case 'g': return read_u8(run);
    case 'c': return u32(u8(read_s8(run)));
    case 'h':
    case 's': return read_u16(run);
    case 'u': return read_u32(run);
    case 'f': read_f32(run); return 0;
    case 'o':
    case 'l': read_offset(run); return 0;
    case 'v': read_value(run); return 0;
    case 'r': read_var(run); return 0;
    case 'n': return skip_name(run);
    case 'k': read_comparison(run); return 0;
    case 'a': skip_condition_action(s); return s.action.kind;
    case 'A': return read_action(run).kind;
    case 't':  // 0xFF, or a condition's action
      if (read_u8(run) == 0xFF || run.fault) return 0xFF;
      --run.pc;
      skip_condition_action(s);
      return s.action.kind;
    case 'x': {  // 0xFF and a ramp, or a value
      const u8 first = read_u8(run);
      if (first == 0xFF) {
        read_f32(run);
        read_f32(run);
      } else if (first == 3) {
        read_f32(run);
      }
      else read_u8(run);
      return first;
    }
    case 'p':  // 0 and a u8, or a name
    case 'q':  // 0, a u8 and a name, or a name
      if (read_u8(run) == 0 || run.fault) {
        read_u8(run);
        if (kind == 'q') skip_name(run);
        return 0;
      }
      --run.pc;
      return skip_name(run);
    default: run.fault = true; return 0;
  }
}

}  // namespace

const std::array<CommandHandler, 256> command_table = make_table();

void command_unknown(ScriptRun& run) {
  Alien& a = *run.alien;
  const u8 opcode = run.pc[-1];
  error_logf("%s %s Unknown command opcode %d %x", a.arena ? a.arena->name : "", a.type ? a.type->name : "",
             int(opcode), u32(run.pc - run.image.data()));
  script_end(run);
}

void command_not_built(ScriptRun& run) {
  const u8 opcode = run.pc[-1];
  if (!script_state.not_built_reported[opcode]) {
    script_state.not_built_reported[opcode] = 1;
    error_logf("Command %s not carried out yet", opcode_info(opcode).name);
  }
  Skip s{&run, {}, false};
  OperandWalk w{&s, skip_take, true};
  walk_operands(opcode, w);
  if (!w.ok) run.fault = true;
  if (s.has_action) take_action(run, s.action, false);
}
