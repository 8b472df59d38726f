// Room alien/script: the command file, its interpreter and the commands of both opcode ranges.
//
// The alien command interpreter: runs the byte-coded scripts of the level's
// command file. A run starts where the Alien's `resume` points and carries
// out commands until the stream yields (Wait), ends (0xFF: the next run
// starts at `resume` again), stops the script (`resume` := none) or removes
// the Alien. A run carries out at most 1000 commands.
#pragma once

#include <array>

#include "shell/types.h"

struct Alien;
struct Arena;

constexpr i32 SCRIPT_COMMANDS_MAX = 1000;

// The variable and flags word that stand in for those of a linked Alien when
// there is none (a write is kept and read back). The global variables and
// flags word (scope 0) belong to the level's hero record (`hero_damp`), so
// that every level starts with them clear and a save keeps them.
struct ScriptState {
  f32 scratch_var;
  u32 scratch_flags;
};

extern ScriptState script_state;

void script_state_reset();

// Runs the Alien's stream once (nothing when it has no script).
void alien_run_commands(Alien& alien);
// The script variable of (scope, slot): 0 the globals, 1 the Alien's arena,
// 2 the Alien's own, any other the linked Alien's (or the stand-in). A slot
// outside 0..3 is slot 0.
f32* variable_ref(Alien& alien, u8 scope, u8 slot);
// The flags word of a scope: 0 global, 1 arena, 2 own, 5 the door word of a
// door (else the stand-in), any other the linked Alien's (or the stand-in).
u32* flags_word_ref(Alien& alien, u8 scope);
// Kinds: 1 a < b, 2 a > b, 3 a < b + 0.05, 4 a > b - 0.05, 5 |a - b| < 0.05,
// 6 |a - b| >= 0.05, 7 b <= a <= c, 8 a <= b or a >= c; any other never.
bool compare_by_kind(u8 kind, f32 a, f32 b, f32 c);
// Reports "Gosub underflow on %s ID %d" at depth 0, else "Gosub overflow ...".
void gosub_error(const Alien& alien);
