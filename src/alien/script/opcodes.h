// The catalogue of the command opcodes: each opcode's name and the
// operands that follow it in the command stream. The interpreter steps over
// the operands of commands it does not carry out with it, and the script
// assembler of the sample data writes them with it, so both read one list.
//
// Operand kinds (one letter each):
//   b u8   c s8   h u16   s s16   u u32   f f32
//   o offset (u32 from the image base; 0 = none)
//   l ovl (u32 offset of a record {u32 slot, zero-terminated name})
//   v value (u8 scope; scope 3: an f32 follows, else a u8 slot)
//   r var (u8 scope, u8 slot)     g flags (u8 scope)
//   n name (u8 length n, then n bytes holding a zero-terminated name)
//   k comparison (u8 kind, f32 b, and an f32 c for kinds 7 and 8)
//   a action of a condition (u8 0x0C goto + offset, 0xFC gosub + offset,
//     0xFE gosub-if-else + two offsets, 0xFD return)
//   A an action carried as data (the same bytes, not a condition)
//   t the byte 0xFF, or an action of a condition
//   x the byte 0xFF and two f32 (a ramp), or a value
//   p the byte 0 and a u8, or a name
//   q the byte 0, a u8 and a name, or a name
//   *X a u8 count, then that many of X (a letter, or letters in brackets)
// Opcodes whose operands depend on an earlier operand have a walk routine
// instead of a fixed list.
#pragma once

#include <string_view>

#include "shell/types.h"

// Action bytes of conditions.
enum : u8 {
  ACTION_GOTO = 0x0C,
  ACTION_GOSUB = 0xFC,
  ACTION_RETURN = 0xFD,
  ACTION_GOSUB_ELSE = 0xFE,
};

constexpr u8 OPCODE_END_OF_RUN = 0xFF;

// One walk over the operands of a command: `take` consumes one operand of
// the kind and gives its value (the integer of u8, s8, u16, s16 and u32,
// the length byte of a name, the action byte of an action; 0 otherwise).
// A walk routine that finds operands it cannot follow clears `ok`.
struct OperandWalk {
  void* context;
  u32 (*take)(void* context, char kind);
  bool ok;
};

struct OpcodeInfo {
  const char* name;   // none for opcodes without a command
  const char* shape;  // the operand kinds, in order
  void (*walk)(OperandWalk& w);  // instead of the shape, when set
};

const OpcodeInfo& opcode_info(u8 opcode);
// The opcode of a command name, or -1.
int opcode_find(std::string_view name);
// Takes the operands of the opcode in order through the walk.
void walk_operands(u8 opcode, OperandWalk& w);
