// The operand catalogue of the opcodes: the assembler writes each command
// as the byte code lays it out, and the interpreter steps over the commands
// it does not carry out yet, so that a script runs on past them.
#include "alien/script/opcodes.h"

#include <map>
#include <string>
#include <vector>

#include "alien/script/commands.h"
#include "alien/script/script_run.h"
#include "alien/script/command_fixture.h"
#include "mkdata/script_assembler.h"
#include "platform/sound.h"
#include "shell/bytes.h"

namespace {

// Expected bytes: hex pairs, and "L" for the four bytes of label L.
mkdata::Bytes expected_bytes(const std::string& text, u32 label) {
  mkdata::Bytes out;
  // The loop has no step of its own because each branch moves on by the width it used: one
  // character for a space or an L, two for a hex pair.
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
    } else if (text[i] == 'L') {
      // Low byte first, as the assembled labels are stored: a label at 103 gives 67 00 00 00. L is
      // no hex digit, so it cannot be mistaken for the start of a pair.
      for (int k = 0; k < 4; ++k) out.push_back(u8(label >> (8 * k)));
      ++i;
    } else {
      // Pairs need no space between them, so 0000A042 is read as 00 00 A0 42, the float 80.0 with
      // its low byte first.
      out.push_back(u8(std::stoul(text.substr(i, 2), nullptr, 16)));
      i += 2;
    }
  }
  return out;
}

// Each source line is assembled alone and its bytes are compared with a hand-written layout, so a
// changed encoding shows up as the one case it belongs to.
TEST(ScriptAssembler, WritesCommandsAsTheByteCodeLaysThemOut) {
  struct Case {
    const char* source;
    // Numbers stand low byte first, so 0000803F is 1.0 and 0500 a 16-bit 5. A name has a length
    // byte that counts its closing zero: "XG" is 03 584700, while an empty name is a lone 00.
    // Branches write a code first: 0C for goto and FC for gosub with one label, FE for gosubelse
    // with two, FD for return with none.
    const char* bytes;
  } cases[] = {
      {"SetTopSpeed 80.0", "32 03 0000A042"},
      {"SetTopSpeed global.1", "32 00 01"},
      {"Wait linked.2", "40 04 02"},  // a value reaches linked variables from scope 4
      {"SetVar linked.2 1", "41 03 02 0000803F"},  // a var from scope 3
      {"IfVar own.0 eq 1.0 goto L", "43 02 00 05 0000803F 0C L"},
      {"IfVar own.0 in 1 2 return", "43 02 00 07 0000803F 00000040 FD"},
      {"IfBit door 33 gosubelse L L", "47 05 21 FE L L"},
      {"FollowPath L 1 0 5 0 1 2 3", "02 L 01 00 0500 00 0000803F 00000040 00004040"},
      {"FollowPath L 1 0 5 1", "02 L 01 00 0500 01"},
      {"CommandAliens 7 gosub L 5 \"XG\" 9", "04 07 FC L 05 03 584700 09000000"},
      {"CommandAliens 43 1 2 6 3 \"XE\"", "04 2B 0000803F 00000040 06 00004040 03 584500"},
      {"CommandAliens 1 3", "04 01 03"},
      {"IfHitPart \"\" \"ANY\" goto L", "2A 00 04 414E5900 0C L"},
      {"IfHitPart \"ARM\" return", "2A 04 41524D00 FD"},
      {"FireBullet 0 2 \"BOLT\" L", "3D 00 02 05 424F4C5400 L"},
      {"Sfx 0x20 3 \"BANG\"", "59 20 03 05 42414E4700"},
      {"Sfx 0x04 \"HUM\"", "59 04 04 48554D00"},
      {"BlowOff 1 2 \"A\" \"B\"", "81 01 02 02 4100 02 4200"},
      {"HideParts 2 \"A\" \"ALL\"", "1F 02 02 4100 04 414C4C00"},
      {"SetScale ramp 2 1", "53 FF 00000040 0000803F"},
      {"SetScale 2", "53 03 00000040"},
      {"WeightedGoto 2 3 L 4 L", "5E 02 03 L 04 L"},
      {"GotoIndexed own.1 1 L", "B6 02 01 01 L"},
      {"TouchDamage 1 5 2 L", "9E 01 0500 02000000 L"},
      {"TouchDamage 1 5 1", "9E 01 0500 01000000"},
      {"ShowMeter 1 2 0 1 100", "B5 01 02 00000000 0000803F 64000000"},
      {"ShowMeter 0 3 7", "B5 00 03 07000000"},
      {"TeleportHeroBy \"\" \"A2\" 1 2 3 4", "AD 00 03 413200 0000803F 00000040 00004040 00008040"},
      {"TeleportHeroBy \"A2\"", "AD 03 413200"},
      {"Explode 3 2 1.5", "AC 03 02 0000C03F"},
      {"ExplodeWithBlast 0 1 2 3 1.5 10 20 3",
       "B2 00 0000803F 00000040 00004040 0000C03F 00002041 0000A041 03"},
      {"TurnToward 1 2 none", "CF 0000803F 00000040 FF"},
      {"TurnToward 1 2 goto L", "CF 0000803F 00000040 0C L"},
      {"PairUp none 1", "E4 00 01"},
      {"PairUp \"XG\"", "E4 03 584700"},
      {"PickOther mode 2 \"XG\"", "F5 00 02 03 584700"},
      {"IfOwnSound 1 goto L \"SND\"", "F9 01 0C L 04 534E4400"},
      {"IfOwnSound 0 return", "F9 00 FD"},
      {"IfInArea 255 \"XG\" 2 1 2 3 4 return", "FA FF 03 584700 02 0000803F 00000040 00004040 00008040 FD"},
      {"IfInArea 1 4 1 2 3 4 5 6 return",
       "FA 01 04 0000803F 00000040 00004040 00008040 0000A040 0000C040 FD"},
      {"KnockHero 0 1 2 3", "F8 00 0000803F 00000040 00004040"},
      {"KnockHero 1 1 3", "F8 01 0000803F 00004040"},
      {"LobAtHero 2", "BD 02"},
      {"SetLine 0", "F2 00"},
      {"EndRun", "FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    mkdata::AssembledScript out;
    std::string error;
    // The label L goes directly behind the command and the code is based at 100, so L also
    // measures the command: the three bytes of "Wait linked.2" put it at 103. A base other than 0
    // shows that labels count from the base and not from the start of the buffer.
    ASSERT_TRUE(mkdata::assemble_script(std::string(c.source) + "\nL: EndRun\n", 100, out, error)) << error;
    // The expected bytes can only be built after assembling, since the address of L depends on the
    // length of the command. Their number does not depend on it, as a label takes four bytes
    // whatever its value.
    const mkdata::Bytes want = expected_bytes(c.bytes, out.labels.at("L"));
    // This has to hold before the bytes are compared: it proves the command is as long as
    // expected, which keeps the range taken from the buffer below inside it.
    ASSERT_EQ(out.labels.at("L"), 100 + want.size());
    // Only the command itself is compared; the EndRun behind it is there to carry the label.
    EXPECT_EQ(mkdata::Bytes(out.bytes.begin(), out.bytes.begin() + long(want.size())), want);
  }
}

// A name written with @ gets a record behind the code: four zero bytes, then the name with its
// closing zero. Commands that use the same name must share one record.
TEST(ScriptAssembler, MakesOneOvlRecordPerName) {
  mkdata::AssembledScript out;
  std::string error;
  // With a base of 0 a label is also an index into the bytes, which the checks below rely on.
  ASSERT_TRUE(mkdata::assemble_script("PlayAnim @WALK\nLoopAnim @WALK\nSetDoorAnims @OPEN @SHUT\n", 0, out, error));
  const u32 walk = out.labels.at("@WALK");
  // PlayAnim takes five bytes, an opcode and a 4-byte address, so its operand is at 1 and that of
  // LoopAnim at 5 + 1 = 6.
  EXPECT_EQ(get_u32le(out.bytes.data() + 1), walk);
  EXPECT_EQ(get_u32le(out.bytes.data() + 6), walk);
  EXPECT_EQ(get_u32le(out.bytes.data() + walk), 0u);  // the slot
  EXPECT_STREQ(reinterpret_cast<const char*>(out.bytes.data() + walk + 4), "WALK");
  // The record of OPEN takes 4 bytes for the slot and 5 for the name with its zero, so SHUT
  // follows 9 bytes on, without padding.
  EXPECT_EQ(out.labels.at("@SHUT"), out.labels.at("@OPEN") + 9);
}

TEST(ScriptAssembler, RefusesWhatItCannotWrite) {
  const char* sources[] = {
      "NoSuchCommand",
      "SetVar own.0",             // missing operand
      "SetVar own.0 1 2",         // one too many
      "SetVar nowhere.0 1",       // no such scope
      "IfVar own.0 about 1 goto L",
      "IfVar own.0 eq 1 jump L",
      "IfVar own.0 eq 1 goto Missing",
      "BlowOff 3",                // a mode whose operands cannot be followed
      "SetHeading 70000",         // out of range for 16 bits
      "DebugPrint 0 \"unclosed",
      "L: EndRun\nL: EndRun",     // a label twice
  };
  for (const char* s : sources) {
    SCOPED_TRACE(s);
    mkdata::AssembledScript out;
    std::string error;
    // A refusal has two parts, the false result and a message. Both are checked without stopping,
    // so one bad source does not hide the ones after it.
    EXPECT_FALSE(mkdata::assemble_script(s, 0, out, error));
    EXPECT_FALSE(error.empty());
  }
}

// Operands for a command of each shape letter, and for each command whose
// operands depend on earlier ones.
std::string sample_of(char kind) {
  static const std::map<char, std::string> SAMPLES = {
      {'b', "1"},       {'c', "-1"},          {'h', "2"},           {'s', "-2"},     {'u', "3"},
      {'f', "1.5"},     {'o', "tgt"},         {'l', "@ANIM"},       {'v', "own.2"},  {'r', "own.3"},
      {'g', "own"},     {'n', "\"NAME\""},    {'k', "in 1 2"},      {'a', "goto tgt"}, {'A', "goto tgt"},
      {'t', "goto tgt"}, {'x', "ramp 2 1"},   {'p', "none 1"},      {'q', "mode 1 \"N\""},
  };
  // A shape letter without a sample makes at() throw, which fails the test, so a new letter in the
  // catalogue needs an entry here.
  return SAMPLES.at(kind);
}

// Turns a shape string into operand text, each operand with a space before it. The shape "b*n"
// gives 1 2 "NAME" "NAME": the byte, the count of the list, then two items.
std::string sample_operands(const char* shape) {
  std::string out;
  for (const char* s = shape; *s; ++s) {
    if (*s == '*') {
      out += " 2";
      // A list item is either one letter or a bracketed pair, so "*(hl)" repeats h and l together
      // and gives 2 2 @ANIM 2 @ANIM. A bracketed group must have exactly two letters, for both
      // this cut and the skip below.
      const std::string item = s[1] == '(' ? std::string(s + 2, 2) : std::string(1, s[1]);
      for (int n = 0; n < 2; ++n)
        for (char k : item) out += " " + sample_of(k);
      // Stops on the last character of the item, the closing bracket or the single letter, because
      // the step of the loop then moves past it.
      s += s[1] == '(' ? 4 : 1;
      continue;
    }
    out += " " + sample_of(*s);
  }
  return out;
}

// Keyed by command name, with one form for each command that the catalogue marks as walked. The
// text starts without a space, unlike that of sample_operands, so the user of the table adds one.
const std::map<std::string, std::string> WALKED = {
    {"FollowPath", "tgt 1 0 5 0 1 2 3"},
    {"CommandAliens", "7 goto tgt 5 \"XG\" 3"},
    {"IfHitPart", "\"\" \"ANY\" gosubelse tgt tgt"},
    {"FireBullet", "1 \"PART\" \"XG\" tgt"},
    {"Sfx", "0x10 1 2 3 \"BANG\""},
    {"BlowOff", "2 2 \"PART\" \"ARM\""},
    {"SpawnChunks", "5 255 1 2 3"},
    {"TouchDamage", "1 5 2 tgt"},
    {"CreateEnemyFrom", "1 1 2 3 4 5 6 \"XG\" tgt"},
    {"SetPacing", "1 1 2 3 4"},
    {"Explode", "3 2 1.5"},
    {"TeleportHeroBy", "\"\" \"A2\" 1 2 3 4"},
    {"ExplodeWithBlast", "1 1 2 3 1.5 10 20 3"},
    {"SnapToLinked", "1 1 2 3"},
    {"ShowMeter", "1 2 0 1 100"},
    {"LobAtHero", "0 5 6"},
    {"FaceMotion", "3 \"XG\""},
    {"CameraPitchToward", "1 0.5"},
    {"SlideZone", "1 90 2"},
    {"SetLine", "1 1 2 3 4 5 6 7 8 9 10 11 12"},
    {"KnockHero", "0 1 2 3"},
    {"IfOwnSound", "1 goto tgt \"SND\""},
    {"IfInArea", "255 \"XG\" 3 1 2 3 4 5 6 goto tgt"},
};

TEST(CommandTable, EveryCommandOfTheCatalogueHasAHandlerAndEveryGapStopsTheScript) {
  // Covers the whole byte range, since any byte of a script can be looked up in the table.
  for (int op = 0; op < 256; ++op) {
    SCOPED_TRACE(op);
    // An opcode without a name is a gap. The check macro brings a complete if and else of its own,
    // so the else below still belongs to this if.
    if (opcode_info(u8(op)).name) EXPECT_NE(command_table[size_t(op)], command_unknown);
    else EXPECT_EQ(command_table[size_t(op)], command_unknown);
  }
}

TEST(CommandTable, EveryCommandAssemblesWithOperandsOfItsShape) {
  for (int op = 1; op < 254; ++op) {
    const OpcodeInfo& info = opcode_info(u8(op));
    // Gaps must be skipped before the lookups, which build a string from the name and cannot do so
    // from a null pointer.
    if (!info.name) continue;
    SCOPED_TRACE(info.name);
    const auto walked = WALKED.find(info.name);
    if (info.walk) {
      // Guards the use of the entry below: a command newly marked as walked but absent from WALKED
      // stops the test here instead of reading past the end of the map.
      ASSERT_NE(walked, WALKED.end());
    }
    const std::string operands = info.walk ? " " + walked->second : sample_operands(info.shape);
    mkdata::AssembledScript out;
    std::string error;
    // The sample operands branch to tgt, so that label has to exist in the source. Only success is
    // checked here, not the bytes.
    EXPECT_TRUE(mkdata::assemble_script("main: " + std::string(info.name) + operands +
                                            "\n EndRun\ntgt: Return\n",
                                        0, out, error))
        << error;
  }
}

}  // namespace

namespace {

// Every form of the commands whose operands depend on earlier ones.
const std::multimap<std::string, std::string> FORMS = {
    {"FollowPath", "path 1 0 0 0 1 2 3"},
    {"FollowPath", "path 1 0 0 1"},
    {"CommandAliens", "7 goto after 2 \"XG\""},
    {"CommandAliens", "7 gosub after 3"},
    {"CommandAliens", "7 gosubelse after after 4 \"XG\""},
    {"CommandAliens", "43 1 2 5 \"XG\" 3"},
    {"CommandAliens", "1 6 20 \"XG\""},
    {"CommandAliens", "1 7 \"XG\""},
    {"CommandAliens", "1 9"},
    {"CommandAliens", "1 10 2 \"XG\""},
    {"CommandAliens", "1 1"},
    {"IfHitPart", "\"\" \"ANY\" gosubelse after after"},
    {"IfHitPart", "\"ARM\" goto after"},
    {"FireBullet", "0 1 \"BOLT\" after"},
    {"FireBullet", "1 \"BODY\" \"BOLT\" after"},
    {"Sfx", "0x10 1 2 3 \"BANG\""},
    {"Sfx", "0x20 1 \"BANG\""},
    {"Sfx", "0x40 1 2 3 \"BANG\""},
    {"Sfx", "0x04 \"BANG\""},
    {"Sfx", "0x81 \"BANG\""},
    {"BlowOff", "0 2 \"HEAD\" \"ARM\""},
    {"BlowOff", "1 1 \"HEAD\""},
    {"BlowOff", "2 0"},
    {"SpawnChunks", "5 255 1 2 3"},
    {"SpawnChunks", "5 1"},
    {"TouchDamage", "1 5 2 after"},
    {"TouchDamage", "1 5 1"},
    {"CreateEnemyFrom", "0 1 2 3 \"CRATE\" after"},
    {"CreateEnemyFrom", "1 1 2 3 4 5 6 \"CRATE\" after"},
    {"CreateEnemyFrom", "2 1 2 3 4 5 6 \"CRATE\" after"},
    {"SetPacing", "0"},
    {"SetPacing", "1 1 2 3 4"},
    {"Explode", "3 1 1.5"},
    {"Explode", "0 1 2 3 1.5"},
    {"TeleportHeroBy", "\"\" \"A2\" 1 2 3 4"},
    {"TeleportHeroBy", "\"A2\""},
    {"ExplodeWithBlast", "3 1 1.5 10 20 3"},
    {"ExplodeWithBlast", "1 1 2 3 1.5 10 20 3"},
    {"SnapToLinked", "0"},
    {"SnapToLinked", "1 1 2 3"},
    {"ShowMeter", "0 3 7"},
    {"ShowMeter", "1 2 0 1 100"},
    {"ShowMeter", "2"},
    {"LobAtHero", "0 5 6"},
    {"LobAtHero", "1 5"},
    {"LobAtHero", "2"},
    {"FaceMotion", "3 \"XG\""},
    {"FaceMotion", "1"},
    {"CameraPitchToward", "1 0.5"},
    {"CameraPitchToward", "0"},
    {"SlideZone", "1 90 2"},
    {"SlideZone", "0"},
    {"SetLine", "1 1 2 3 4 5 6 7 8 9 10 11 12"},
    {"SetLine", "0"},
    {"KnockHero", "0 1 2 3"},
    {"KnockHero", "1 1 3"},
    {"IfOwnSound", "1 goto after \"SND\""},
    {"IfOwnSound", "0 gosub after"},
    {"IfInArea", "255 \"XG\" 2 1 2 3 4 goto after"},
    {"IfInArea", "1 3 1 2 3 4 5 6 gosubelse after after"},
};

// Commands of a plain shape whose operands must name something real for
// the handler to go on at all.
const std::map<std::string, std::string> REAL_OPERANDS = {
    {"SpawnAlongPath", "path 5 \"CRATE\" after"},
};

// A 2-key path, behind the code.
constexpr const char* PATH_DATA =
    "path: .u32 2\n"
    "    .u32 0\n    .f32 0 0 0 1 0 0 1 0 0\n"
    "    .u32 10\n    .f32 10 0 0 1 0 0 1 0 0\n";

// The sound layer is set up as the program sets it up, without a device.
class OperandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    SndSetup(0);
  }
  // Takes things down in the reverse order of SetUp, the sound layer before the fixture beneath
  // it.
  void TearDown() override {
    SndShutdown();
    CommandTest::TearDown();
  }
};

// A handler that reads one byte too many or too few puts every later
// command of the script out of step. Each command is run by its handler on
// operands written from the catalogue, with every branch target being the
// next command; the handler must leave the stream exactly there.
TEST_F(OperandTest, EveryHandlerTakesExactlyTheOperandsOfItsCatalogueShape) {
  int forms_run = 0;
  for (int op = 1; op < 254; ++op) {
    const OpcodeInfo& info = opcode_info(u8(op));
    if (!info.name) continue;
    std::vector<std::string> forms;
    if (info.walk) {
      // A name with no entry in FORMS gives an empty range, which the check on forms below
      // reports.
      const auto [first, last] = FORMS.equal_range(info.name);
      for (auto it = first; it != last; ++it) forms.push_back(" " + it->second);
    } else if (const auto real = REAL_OPERANDS.find(info.name); real != REAL_OPERANDS.end()) {
      forms.push_back(" " + real->second);
    } else {
      std::string operands = sample_operands(info.shape);
      // The samples name tgt as branch target; here it must be the next command. The search
      // restarts from the front each time and ends because "after" does not contain "tgt".
      for (size_t at; (at = operands.find("tgt")) != std::string::npos;) operands.replace(at, 3, "after");
      forms.push_back(operands);
    }
    // Without this a command with no forms would pass without ever having been run.
    ASSERT_FALSE(forms.empty()) << info.name;
    for (const std::string& form : forms) {
      SCOPED_TRACE(std::string(info.name) + form);
      fresh();
      // The path data stands behind EndRun, where it is never reached as code but gives the label
      // path something real to point to.
      Alien& a = script("main: " + std::string(info.name) + form + "\nafter: EndRun\n" + PATH_DATA);
      // A return goes back to the next command too.
      a.gosub_depth = 1;
      a.gosub_return[0] = at("after");
      a.gosub_resume[0] = at("after");
      ScriptRun run{};
      run.alien = &a;
      run.image = {command_file.image, command_file.size};
      run.arena = a.arena;
      // The handler is called directly, so the opcode byte is stepped over here and the handler
      // starts at its first operand.
      run.pc = at("main") + 1;
      // Just this one handler runs; the EndRun at after is not carried out, so pc stays where the
      // handler left it.
      command_table[size_t(op)](run);
      EXPECT_FALSE(run.fault);
      // Taking main off both sides makes a failure read as command lengths: "LobAtHero 2" is BD
      // 02, so both sides must be 2.
      EXPECT_EQ(run.pc - at("main"), at("after") - at("main")) << "bytes of the command taken";
      ++forms_run;
    }
  }
  // A floor and not an exact count, so commands can be added freely, while a catalogue that lost
  // most of its names would not pass by running next to nothing.
  EXPECT_GT(forms_run, 250);
}

}  // namespace
