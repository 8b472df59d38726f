/*
 * Exercises the path from a command line to the global settings, then the decoding of processor
 * identification into one word. The parser tests reset the globals with defaults(), feed one line
 * through parse() and inspect what changed in shell, back_surface or SpanFillerTable. The
 * letter-shifting transform and the prefix match built on it are tested on their own first. The
 * processor tests pass raw register values in, so their results don't depend on the machine, apart
 * from one call that queries the real one.
 */
#include "shell/run/command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "d3d/back_surface.h"
#include "render/span_fill.h"
#include "shell/run/cpu_identify.h"
#include "shell/program.h"
#include "shell/shell_state.h"

namespace {

// Fields that a switch can turn off start nonzero, since after a plain clear "-nosound" or
// "-noextras" would leave no visible change.
void defaults() {
  shell_state_clear();
  shell.SoundEnabled = 1;
  shell.frame_limiter = 1;
  shell.extra_effects = 1;
  shell.pool_size_kb = 10230;
  std::strcpy(shell.traverse_dir, "TRAVERSE");
}

void parse(const char* line) {
  // The parser edits its buffer in place, so it gets a writable copy. The string keeps its length,
  // so a terminator left between words would fail the comparison.
  std::string copy = line;
  parse_command_line(copy.data());
  EXPECT_EQ(copy, line);  // the words are restored
}

}  // namespace

// The shift k is 3 for the last character and grows by 7 for each place to the left: in "a-b" the
// b moves by 3 and the a by 17, giving "r-e".
TEST(TypedCodeTransform, ShiftsFromTheLastCharacter) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a", "d"},           // k = 3
      {"ab", "ke"},         // a + 10, b + 3
      {"AB", "ke"},         // upper case is lowered first
      {"z", "c"},           // wraps within the letters
      {"9", "2"},           // digits rotate by k mod 10
      {"09", "02"},         // 0 + 10 -> 0, 9 + 3 -> 2
      {"a-b", "r-e"},       // other characters are copied, but count for k
      {"", ""},
  };
  for (const Case& c : cases) {
    char out[16];
    typed_code_transform(int(std::strlen(c.in)), c.in, out);
    EXPECT_STREQ(out, c.out) << c.in;
  }
}

TEST(SwitchMatches, ThePrefixMatchesAnyCaseAndLeavesTheArgument) {
  char stored[16];
  // Stored form is "nfyo". Shifts count from the end, so transforming all seven characters of
  // "POOL123" would give other letters; only its first four, taken alone, can match.
  typed_code_transform(4, "pool", stored);
  EXPECT_EQ(switch_matches("pool", stored), 1);
  EXPECT_EQ(switch_matches("POOL123", stored), 1);
  EXPECT_EQ(switch_matches("poo", stored), 0);
  EXPECT_EQ(switch_matches("pol", stored), 0);
  EXPECT_EQ(switch_matches("xpool", stored), 0);
}

TEST(ParseCommandLine, EachSwitchHasItsEffect) {
  struct Case {
    const char* line;
    void (*check)();
  } cases[] = {
      {"-nobench", [] { EXPECT_EQ(shell.skip_benchmark, 1); }},
      {"-NoControls", [] { EXPECT_EQ(shell.options_hide_controls, 1); }},
      {"-nocontrols -nocontrols", [] { EXPECT_EQ(shell.options_hide_controls, 0); }},
      {"-nocontrolsX", [] { EXPECT_EQ(shell.options_hide_controls, 0); }},  // compared whole
      {"-nosound", [] { EXPECT_EQ(shell.SoundEnabled, 0); }},
      {"-nolimit", [] { EXPECT_EQ(shell.frame_limiter, 0); }},
      {"-keysvmXdtgl", [] {
         // A sum of 6 means all six flags are 1; the unknown X neither sets anything nor stops the
         // letters after it.
         EXPECT_EQ(shell.debug_keys_v + shell.debug_keys_m + shell.debug_keys_d + shell.debug_keys_t +
                       shell.debug_keys_g + shell.debug_keys_l,
                   6);
         EXPECT_EQ(shell.timing_mask, 0xFFFFFFFFu);
       }},
      {"-keysL", [] {
         EXPECT_EQ(shell.debug_keys_l, 1);
         EXPECT_EQ(shell.debug_keys_d, 0);
         EXPECT_EQ(shell.timing_mask, 0u);
       }},
      {"-noextras", [] { EXPECT_EQ(shell.extra_effects, 0); }},
      {"-noextras -extras", [] { EXPECT_EQ(shell.extra_effects, 1); }},
      {"-langg", [] { EXPECT_EQ(shell.language_letter, 'G'); }},
      {"-lang", [] { EXPECT_EQ(shell.language_letter, 0); }},
      {"-small", [] { EXPECT_STREQ(shell.traverse_dir, "TRAVSMAL"); }},
      {"-dev", [] { EXPECT_EQ(shell.development_mode, 1); }},
      {"-pool20000", [] { EXPECT_EQ(shell.pool_size_kb, 20000); }},
      {"-poolabc", [] { EXPECT_EQ(shell.pool_size_kb, 0); }},
      {"-pool99999999999", [] { EXPECT_EQ(shell.pool_size_kb, 0x7FFFFFFF); }},
      {"-486", [] { EXPECT_EQ(shell.cpu_type, 4u); }},
      {"\t -nosound\r\n-nolimit  ", [] {
         EXPECT_EQ(shell.SoundEnabled, 0);
         EXPECT_EQ(shell.frame_limiter, 0);
       }},
  };
  for (const Case& c : cases) {
    // shell is global, so without this reset each case would inherit the switches of the one
    // before.
    defaults();
    parse(c.line);
    SCOPED_TRACE(c.line);
    c.check();
  }
}

TEST(ParseCommandLine, WordsWithoutADashAndUnknownSwitchesChangeNothing) {
  for (const char* line : {"", "   ", "nosound dev", "-unknown", "-", "--nosound", "-sound"}) {
    defaults();
    // Comparing the whole structure also catches a change to a field no case names.
    ShellState before = shell;
    parse(line);
    EXPECT_EQ(std::memcmp(&before, &shell, sizeof shell), 0) << line;
  }
}

TEST(ParseCommandLine, D3dgameHasTheEmulationSwitchAndNoSpanFillerSwitches) {
  struct Case {
    Program program;
    const char* line;
    i32 force_emulation;
    bool fillers_changed;
  } cases[] = {
      {Program::d3dgame, "-hel", 1, false},
      {Program::d3dgame, "-HEL -nosound", 1, false},
      {Program::d3dgame, "-helx", 0, false},  // compared whole
      {Program::d3dgame, "-p6 -p5", 0, false},
      {Program::swgame, "-hel", 0, false},
      {Program::swgame, "-p6", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    defaults();
    running_program = c.program;
    back_surface.ForceEmulation = 0;
    // Installs a known table before the snapshot, so a difference afterwards can come only from
    // the parsed line.
    SelectSpanFillers(0);
    const auto before = SpanFillerTable;
    parse(c.line);
    EXPECT_EQ(back_surface.ForceEmulation, c.force_emulation);
    EXPECT_EQ(before != SpanFillerTable, c.fillers_changed);
    EXPECT_EQ(shell.SoundEnabled, std::strstr(c.line, "-nosound") ? 0 : 1);
  }
  // Both globals outlive this test, so later ones would otherwise run with the last case's values.
  running_program = Program::swgame;
  back_surface.ForceEmulation = 0;
}

// Family comes from bits 8 to 11 of eax, features go to 0x700 and the vendor number starts at bit
// 16. For example, 0x543 with all three feature bits gives 5 + 0x700 = 0x705.
TEST(CpuWord, VendorFamilyAndFeatureBits) {
  struct Case {
    const char* vendor;
    u32 eax, edx, word;
  } cases[] = {
      {"GenuineIntel", 0x0006F2, 0, 0x6},
      {"GenuineIntel", 0x000543, (1u << 23) | 1u | (1u << 4), 0x705},
      {"AuthenticAMD", 0x000F00, 1u, 0x2020F},
      {"CyrixInstead", 0x000400, 0, 0x10004},
      {"SomethingNew", 0x000600, 0, 0xFF0006},
  };
  for (const Case& c : cases) EXPECT_EQ(cpu_word(c.vendor, c.eax, c.edx), c.word) << c.vendor;
  u32 here = cpu_identify();
  // The real processor varies, so only a nonzero family is required.
  EXPECT_NE(here & 0xFF, 0u);
  EXPECT_NE(here & 0x200, 0u);  // every processor this runs on has a floating-point unit
}

TEST(CpuCyrix, DirZeroDecoding) {
  struct Case {
    bool ccr2, ccr3;
    // Counts only when ccr3 is true: 0x30 gives family 6 with both flags set, but 4 when ccr3 is
    // false. Values in the gaps between known ranges, such as 0x08 or 0x1C, give 0 without even
    // the vendor bits.
    u8 dir0;
    u32 word;
  } cases[] = {
      {false, false, 0x30, 0x10004},  // neither register changes: DIR0 taken as 0xFD
      {true, false, 0x30, 0x10004},   // only CCR2: 0xFE
      {true, true, 0x00, 0x10004}, {true, true, 0x07, 0x10004}, {true, true, 0x08, 0},
      {true, true, 0x13, 0x10004}, {true, true, 0x1A, 0x10004}, {true, true, 0x1C, 0},
      {true, true, 0x1F, 0x10004}, {true, true, 0x28, 0x10005}, {true, true, 0x2F, 0x10005},
      {true, true, 0x30, 0x10006}, {true, true, 0x37, 0x10006}, {true, true, 0x38, 0},
      {false, true, 0xFD, 0x10004}, {false, true, 0xFF, 0},
  };
  // The casts make dir0 print as a number; a u8 would be streamed as a character.
  for (const Case& c : cases)
    EXPECT_EQ(cpu_cyrix_decode(c.ccr2, c.ccr3, c.dir0), c.word) << int(c.ccr2) << int(c.ccr3) << " " << int(c.dir0);
}
