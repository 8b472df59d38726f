/*
 * Turns the command line into settings in `shell`, a choice of span fillers and a flag of
 * `back_surface`. parse_command_line cuts out one word at a time, parse_switch looks it up through
 * the running program's list of table indices, and apply acts on the index found. Because
 * stored_names holds its names scrambled, all but one, a typed word is scrambled the same way
 * before it is compared. running_program must be set first, as it picks the list.
 */
#include "shell/run/command_line.h"

#include <array>
#include <cstring>
#include <span>

#include "d3d/back_surface.h"
#include "render/span_fill.h"
#include "shell/run/error_log.h"
#include "shell/files/name_compare.h"
#include "shell/program.h"
#include "shell/shell_state.h"

// Entries are known by their position: the program lists below and the cases of apply use these
// indices, so moving a name means changing those too.
const SwitchName switch_names[14] = {
    {"nobench", "no start-up benchmark"},
    {"nocontrols", "the options menu hides its joystick, mouse and key items (toggles; the whole word, any case)"},
    {"p6", "the family-6 span fillers"},
    {"p5", "the generic span fillers"},
    {"nosound", "no sound device"},
    {"nolimit", "no frame limiter"},
    {"keys", "debug-key groups: the letters V, M, D, T, G, L behind the name (D also shows the timing line)"},
    {"noextras", "no optional visual extras"},
    {"extras", "optional visual extras"},
    {"lang", "the language letter behind the name selects MISC\\FONT<letter>.FTI"},
    {"small", "traverse levels from TRAVSMAL"},
    {"dev", "development mode: debug.err and the unfreed-memory report"},
    {"pool", "the memory pool's size in KB, the digits behind the name"},
    {"486", "treat the processor as a 486"},
};

const SwitchName hel_switch = {"hel", "d3dgame: DirectDraw's emulation layer and no hardware 3D device (whole word)"};

namespace {

constexpr int kWholeWordEntry = 1;  // the one switch of swgame compared whole and case-blind
// One past the table's last index, so it must not be used on stored_names; parse_switch compares
// hel_switch instead.
constexpr int kHelEntry = 14;       // d3dgame's own switch, also compared whole

// The switch list of each program, in matching order: d3dgame has no
// span-filler switches and its emulation switch at the head.
constexpr int kSwgameEntries[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
constexpr int kD3dgameEntries[] = {kHelEntry, 0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

// Lower-casing comes before the rotation, so the typed case is lost: with k = 3 both 'Y' and 'y'
// become 'b'.
constexpr char transformed(char c, int k) {
  if (c >= 'A' && c <= 'Z') c = char(c + 32);
  if (c >= 'a' && c <= 'z') return char('a' + (c - 'a' + k) % 26);
  if (c >= '0' && c <= '9') return char('0' + (c - '0' + k) % 10);
  return c;
}

// The names as the table keeps them: scrambled, except the whole-word one.
struct StoredName {
  // A name may have at most 15 characters, as strlen needs a zero behind it.
  char text[16];
};

constexpr StoredName scrambled(const char* name, bool keep) {
  StoredName s{};
  int n = 0;
  while (name[n]) ++n;
  // The shift counts from the end of the name: "p6" becomes "z9", 'p' moved by 10 and '6' by 3.
  for (int i = 0; i < n; ++i) s.text[i] = keep ? name[i] : transformed(name[i], 3 + 7 * (n - 1 - i));
  return s;
}

const std::array<StoredName, 14> stored_names = [] {
  std::array<StoredName, 14> a{};
  for (int i = 0; i < 14; ++i) a[size_t(i)] = scrambled(switch_names[i].name, i == kWholeWordEntry);
  return a;
}();

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

bool white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void set_debug_keys(const char* letters) {
  for (; *letters; ++letters) {
    switch (upper(*letters)) {
      case 'V': shell.debug_keys_v = 1; break;
      case 'M': shell.debug_keys_m = 1; break;
      case 'D':
        shell.debug_keys_d = 1;
        shell.timing_mask = 0xFFFFFFFFu;
        break;
      case 'T': shell.debug_keys_t = 1; break;
      case 'G': shell.debug_keys_g = 1; break;
      case 'L': shell.debug_keys_l = 1; break;
      default: break;
    }
  }
}

// The decimal value of the leading digits (none: 0), held below 2^31.
i32 digits_value(const char* text) {
  i64 value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Capping at each digit also keeps the next multiplication by ten inside 64 bits.
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  }
  return i32(value);
}

void apply(int entry, const char* argument) {
  switch (entry) {
    case 0: shell.skip_benchmark = 1; break;
    case 1: shell.options_hide_controls = !shell.options_hide_controls; break;
    case 2: SelectSpanFillers(1); break;
    case 3: SelectSpanFillers(0); break;
    case 4: shell.SoundEnabled = 0; break;
    case 5: shell.frame_limiter = 0; break;
    case 6: set_debug_keys(argument); break;
    case 7: shell.extra_effects = 0; break;
    case 8: shell.extra_effects = 1; break;
    // With nothing behind the name this reads the terminator, so the letter becomes 0.
    case 9: shell.language_letter = upper(argument[0]); break;
    case 10: std::strcpy(shell.traverse_dir, "TRAVSMAL"); break;
    case 11: shell.development_mode = 1; break;
    case 12: shell.pool_size_kb = digits_value(argument); break;
    case 13: shell.cpu_type = 4; break;
    case kHelEntry:
      back_surface.ForceEmulation = 1;
      // Reaches the log only if development_mode is already set, as by a "-dev" earlier on the
      // line.
      error_log("Forcing HEL usage");
      break;
    default: break;
  }
}

}  // namespace

void typed_code_transform(int n, const char* source, char* destination) {
  destination[n] = 0;
  for (int i = n - 1; i >= 0; --i) destination[i] = transformed(source[i], 3 + 7 * (n - 1 - i));
}

int switch_matches(const char* word, const char* stored) {
  size_t n = std::strlen(stored);
  // A shorter word would be read past its end below.
  if (std::strlen(word) < n) return 0;
  char buffer[sizeof(StoredName::text) + 1];
  // Only the first n characters are scrambled, so an argument behind the name does not alter the
  // shifts: "pool8192" is compared as "pool".
  typed_code_transform(int(n), word, buffer);
  return name_equal_n(buffer, stored, int(n));
}

void parse_switch(const char* word) {
  if (word[0] != '-') return;
  const char* rest = word + 1;
  const std::span<const int> entries = is_d3dgame() ? std::span<const int>(kD3dgameEntries) : kSwgameEntries;
  for (int entry : entries) {
    if (entry == kHelEntry) {
      if (!name_equal_nocase(rest, hel_switch.name)) continue;
      apply(entry, "");
      return;
    }
    const char* stored = stored_names[size_t(entry)].text;
    bool match = entry == kWholeWordEntry ? name_equal_nocase(rest, stored) != 0 : switch_matches(rest, stored) != 0;
    if (!match) continue;
    // Scrambling keeps the length, so the stored name's length finds the argument: "8192" in
    // "pool8192", empty after a whole-word match.
    apply(entry, rest + std::strlen(stored));
    return;
  }
}

void parse_command_line(char* text) {
  if (!text) return;
  char* p = text;
  for (;;) {
    while (white(*p)) ++p;
    if (*p == 0) return;
    char* end = p;
    while (*end && !white(*end)) ++end;
    // Kept because the terminator overwrites it; without putting it back the scan would end after
    // the first word.
    char kept = *end;
    *end = 0;
    parse_switch(p);
    *end = kept;
    p = end;
  }
}
