// The command handlers of the jump table (alien/script_run.h), by the
// command they carry out. Opcodes without a handler here step over their
// operands (reporting once that they are not carried out yet), so a script
// runs past them.
#pragma once

#include "alien/script_run.h"

// Flow, variables and flags words.
void command_set_resume(ScriptRun& run);      // 1
void command_end(ScriptRun& run);             // 9
void command_random_goto(ScriptRun& run);     // 12
void command_if_timer(ScriptRun& run);        // 18
void command_wait(ScriptRun& run);            // 64
void command_set_var(ScriptRun& run);         // 65
void command_add_var(ScriptRun& run);         // 66
void command_if_var(ScriptRun& run);          // 67
void command_set_bit(ScriptRun& run);         // 68
void command_clear_bit(ScriptRun& run);       // 69
void command_toggle_bit(ScriptRun& run);      // 70
void command_if_bit(ScriptRun& run);          // 71
void command_if_not_bit(ScriptRun& run);      // 72
void command_debug_print(ScriptRun& run);     // 77
void command_weighted_goto(ScriptRun& run);   // 94
void command_weighted_gosub(ScriptRun& run);  // 95
void command_clear_gosubs(ScriptRun& run);    // 125
void command_if_state_timer(ScriptRun& run);  // 155
void command_goto_indexed(ScriptRun& run);    // 182
void command_gosub_indexed(ScriptRun& run);   // 183
void command_add_var_timed(ScriptRun& run);   // 216
void command_if_command_count(ScriptRun& run);  // 222
void command_random_gosub(ScriptRun& run);    // 252
void command_return(ScriptRun& run);          // 253

// Opcodes without a command (0, 7, 30, 141, 254): the script stops.
void command_unknown(ScriptRun& run);
// A command not carried out yet: its operands are stepped over (a
// condition's test counts as false).
void command_not_built(ScriptRun& run);
