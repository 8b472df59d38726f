// A small assembler from a readable script form to the byte code of the
// command file, for the sample data and the tests.
//
// One statement a line; ';' starts a comment. A line may begin with a
// label ("name:"). A statement is a command name (alien/script/opcodes.h) with its
// operands, `EndRun` (the byte that ends a run), or a data directive:
//   .u8 / .u16 / .u32 / .f32 N...   numbers (.u32 also takes labels)
//   .name "TEXT"                    the text and its terminating zero
// Operands, by kind:
//   numbers        12, -3, 0x80, 1.5
//   offset         a label, or 0 for none
//   ovl            @NAME (an ovl record is made for the name), or a label
//   value          a number (inline), or a variable
//   var            global.N, arena.N, own.N, linked.N, or sS.N for scope S
//                  (as a value, linked.N is scope 4; as a var, scope 3)
//   flags          global, arena, own, door, linked, or sS
//   name           "TEXT" ("" is the empty name)
//   comparison     lt B, gt B, le B, ge B, eq B, ne B, in B C, out B C
//   action         goto L, gosub L, gosubelse L1 L2, return
//   0xFF or action none, or an action
//   ramp or value  ramp TARGET RATE, or a value
//   0 or name      none N, or "NAME"        (PairUp)
//   0 or name      mode N "NAME", or "NAME" (PickOther)
//   counted lists  the count, then the items
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "mkdata/writers.h"

namespace mkdata {

struct AssembledScript {
  Bytes bytes;  // to lie at image offset `base`
  std::map<std::string, u32, std::less<>> labels;  // image offsets
};

// Assembles `source` for image offset `base`; false with a message (and
// the line) on failure.
bool assemble_script(std::string_view source, u32 base, AssembledScript& out, std::string& error);

}  // namespace mkdata
