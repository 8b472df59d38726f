// The check that a language text can serve as a printf format for the
// arguments a screen gives it: a text with another conversion (a %s, a
// %n, one too many) would read arguments that are not there.
#include <cctype>

#include "shell/menus/options_screens.h"

namespace {

bool int_conversion(char c) { return c == 'd' || c == 'i'; }
bool double_conversion(char c) {
  return c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G';
}
bool flag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

bool format_conversions_are(const char* text, const char* kinds) {
  if (!text || !kinds) return false;
  const char* want = kinds;
  for (const char* p = text; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (flag(*p)) ++p;
    while (digit(*p)) ++p;
    if (*p == '.') {
      ++p;
      while (digit(*p)) ++p;
    }
    const char c = *p;
    if (c == 0 || *want == 0) return false;
    if (*want == 'd' ? !int_conversion(c) : *want == 'f' ? !double_conversion(c) : true) return false;
    ++want;
  }
  return *want == 0;
}
