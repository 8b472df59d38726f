// Name comparisons used by bank and table look-ups, file names and
// configuration keys. All walk zero-terminated byte strings.
#pragma once

#include "shell/types.h"

// 1 when a and b are equal byte for byte (case-sensitive), else 0.
int name_equal(const char* a, const char* b);
// 1 when the first n bytes are equal, or both strings end together earlier.
int name_equal_n(const char* a, const char* b, int n);
// As name_equal, comparing each byte with bit 0x20 cleared. This also
// equates pairs such as '@' and '`', and a blank (0x20) reads as the end of
// the string.
int name_equal_nocase(const char* a, const char* b);
// As name_equal_n, comparing with bit 0x20 cleared.
int name_equal_nocase_n(const char* a, const char* b, int n);
