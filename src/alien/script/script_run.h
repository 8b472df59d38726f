// One run of the command interpreter as its command handlers see it: the
// running Alien, the position in the command stream, the operand readers
// and the branches (goto, gosub, return) that conditions and computed
// branches take.
//
// Every read is checked against the command file image: a read or a branch
// target outside it, or a float operand that is no number, marks the run
// faulty, the readers then give zeroes, and the interpreter stops the
// script when the handler returns. Handlers read all their operands before
// they act.
#pragma once

#include <array>
#include <span>

#include "alien/alien.h"
#include "shell/types.h"

struct Arena;

// What the scripts aim at: set afresh at the start of every run.
struct ScriptTarget {
  f32 pos[3];
  f32 heading;
};

struct ScriptRun {
  Alien* alien;
  std::span<const u8> image;
  const u8* pc;  // the next byte of the stream
  i32 count;     // commands carried out in this run
  ScriptTarget target;
  Arena* arena;  // the arena the run started in
  const char* last_name;  // the last name operand read in this run, or none
  bool ended;  // the run ends after this command
  bool fault;  // the stream left the image or broke its own rules
};

struct Comparison {
  u8 kind;
  f32 b, c;
};

struct Action {
  u8 kind;  // ACTION_GOTO, ACTION_GOSUB, ACTION_GOSUB_ELSE or ACTION_RETURN
  const u8* first;   // targets (none for an offset of 0)
  const u8* second;
};

using CommandHandler = void (*)(ScriptRun& run);

// The jump table: one handler per opcode (the unknown-opcode path for the
// opcodes without a command, and for 0xFF, which the loop ends on first).
extern const std::array<CommandHandler, 256> command_table;

u8 read_u8(ScriptRun& run);
i8 read_s8(ScriptRun& run);
u16 read_u16(ScriptRun& run);
i16 read_s16(ScriptRun& run);
u32 read_u32(ScriptRun& run);
f32 read_f32(ScriptRun& run);
// An offset operand as an address of the image; none for 0.
const u8* read_offset(ScriptRun& run);
// A value operand: an inline f32 (scope 3) or a script variable.
f32 read_value(ScriptRun& run);
// A var operand: the script variable it names.
f32* read_var(ScriptRun& run);
// A flags operand: the flags word it names.
u32* read_flags(ScriptRun& run);
// The next n bytes of the stream as they are; none when they are not all
// in the image.
const u8* read_bytes(ScriptRun& run, size_t n);
// A name operand: the zero-terminated name in the stream ("" for length
// 0); its bytes must hold the terminator.
const char* read_name(ScriptRun& run);
Comparison read_comparison(ScriptRun& run);
bool compare(const Comparison& c, f32 a);
// The action of a condition with its targets.
Action read_action(ScriptRun& run);

// Takes the action for a test's result: a true test goes to, gosubs to or
// returns; a false one goes on, except that gosub-if-else gosubs to its
// second target.
void take_action(ScriptRun& run, const Action& action, bool test);
// A taken goto: `resume` and the position to the target, the state timer
// of the current level cleared. A target of none stops the script.
void script_goto(ScriptRun& run, const u8* target);
// A gosub to the target, returning to the current position.
void script_gosub(ScriptRun& run, const u8* target);
void script_return(ScriptRun& run);
// `resume` := none; the run ends.
void script_stop(ScriptRun& run);
// `resume` := none, the gosub depth and the level-0 state timer to 0; the
// run ends.
void script_end(ScriptRun& run);
// The state timer of the current gosub level.
u16& state_timer(Alien& alien);
