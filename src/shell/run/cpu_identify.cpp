/*
 * Builds the processor word from the CPUID instruction: cpu_identify reads the raw registers and
 * cpu_word turns them into vendor, family and feature bits. On other architectures the word is 0.
 */
#include "shell/run/cpu_identify.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

u32 cpu_cyrix_decode(bool ccr2_changed, bool ccr3_changed, u8 dir0) {
  // DIR0 counts only when CCR3 changed; otherwise 0xFE or 0xFD replaces it, and both lead to
  // 0x10004 below.
  if (!ccr3_changed) dir0 = ccr2_changed ? 0xFE : 0xFD;
  if (dir0 <= 0x07 || (dir0 >= 0x10 && dir0 <= 0x13) || dir0 == 0x1A || dir0 == 0x1B || dir0 == 0x1F ||
      dir0 == 0xFD || dir0 == 0xFE)
    return 0x10004;
  if (dir0 >= 0x28 && dir0 <= 0x2F) return 0x10005;
  if (dir0 >= 0x30 && dir0 <= 0x37) return 0x10006;
  return 0;
}

// The configuration registers sit behind privileged I/O ports that a program
// cannot reach here; the probe finds neither register changing.
u32 cpu_identify_cyrix() { return cpu_cyrix_decode(false, false, 0); }

u32 cpu_word(const char* vendor, u32 leaf1_eax, u32 leaf1_edx) {
  u32 word;
  if (std::memcmp(vendor, "GenuineIntel", 12) == 0) word = 0;
  else if (std::memcmp(vendor, "CyrixInstead", 12) == 0) word = cpu_identify_cyrix();
  else if (std::memcmp(vendor, "AuthenticAMD", 12) == 0) word = 0x20000;
  else word = 0xFF0000;
  // Bits 8-11 are the family: 0x543 gives 5. A Cyrix word already holds one, and the two are ORed.
  word |= (leaf1_eax >> 8) & 0xF;
  if (leaf1_edx & (1u << 23)) word |= 0x100;
  if (leaf1_edx & (1u << 0)) word |= 0x200;
  if (leaf1_edx & (1u << 4)) word |= 0x400;
  return word;
}

u32 cpu_identify() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return 4;  // no identification instruction: a 486
  char vendor[12];
  std::memcpy(vendor, &ebx, 4);
  // CPUID spreads the vendor string over EBX, EDX and ECX, in that order.
  std::memcpy(vendor + 4, &edx, 4);
  std::memcpy(vendor + 8, &ecx, 4);
  // The zeros stand when leaf 1 is absent, leaving no feature bits.
  unsigned a1 = 0, b1, c1, d1 = 0;
  if (eax >= 1) __get_cpuid(1, &a1, &b1, &c1, &d1);
  return cpu_word(vendor, a1, d1);
#else
  return 0;
#endif
}
