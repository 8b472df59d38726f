#include "shell/files/name_compare.h"

namespace {

// The common walk: `fold` is the mask applied to both bytes before any test;
// n < 0 compares up to the terminator.
int compare(const char* a, const char* b, int n, u8 fold) {
  for (int i = 0; n < 0 || i < n; ++i) {
    u8 ca = u8(a[i]) & fold;
    u8 cb = u8(b[i]) & fold;
    if (ca == 0) return cb == 0;
    if (ca != cb) return 0;
  }
  return 1;
}

constexpr u8 kExact = 0xFF;
constexpr u8 kCaseBlind = u8(~0x20);

}  // namespace

int name_equal(const char* a, const char* b) { return compare(a, b, -1, kExact); }
int name_equal_n(const char* a, const char* b, int n) { return n <= 0 ? 1 : compare(a, b, n, kExact); }
int name_equal_nocase(const char* a, const char* b) { return compare(a, b, -1, kCaseBlind); }
int name_equal_nocase_n(const char* a, const char* b, int n) { return n <= 0 ? 1 : compare(a, b, n, kCaseBlind); }
