// The processor word: bits 0-7 the family (4 = 486 class, 0 unknown), bit 8
// MMX, bit 9 floating-point unit, bit 10 time-stamp counter, bits 16-23 the
// vendor (0 GenuineIntel, 1 Cyrix, 2 AuthenticAMD, 0xFF any other).
#pragma once

#include "shell/types.h"

u32 cpu_identify();
// The word of a Cyrix part from its configuration registers.
u32 cpu_identify_cyrix();
// The word from the identification instruction's vendor string (12
// characters) and the EAX and EDX of its leaf 1.
u32 cpu_word(const char* vendor, u32 leaf1_eax, u32 leaf1_edx);
// The Cyrix word from what the register probe found: whether bit 2 of CCR2
// and bit 7 of CCR3 could be flipped, and DIR0 (read only when CCR3 could).
u32 cpu_cyrix_decode(bool ccr2_changed, bool ccr3_changed, u8 dir0);
