/*
 * Describes which operands follow each script opcode, so that a stream can be stepped through
 * without carrying out its commands. Most opcodes have a shape string that walk_items follows
 * letter by letter, while those whose later operands depend on earlier values have a routine of
 * their own. Both fetch through take, which calls back into the caller's OperandWalk and goes
 * quiet once its ok flag drops. The numbered list is spread into a 256-entry table for lookup by
 * opcode, and names are searched in the list itself. The shapes have to agree with what the
 * commands really read, or everything after the mismatch is misread.
 */
#include "alien/script/opcodes.h"

#include <array>
#include <string>

namespace {

// Once ok is false the callback is no longer called and 0 comes back. The routines can therefore
// run on to their end without checks: they may branch on that 0, but consume nothing more.
u32 take(OperandWalk& w, char kind) { return w.ok ? w.take(w.context, kind) : 0; }
// Reads one operand per letter, left to right, and drops the values. Use it only where no later
// operand depends on them.
void take_all(OperandWalk& w, const char* kinds) {
  for (; *kinds; ++kinds) take(w, *kinds);
}

// Walk routines of the commands whose operands depend on earlier ones.

void follow_path(OperandWalk& w) {
  take_all(w, "obbh");
  if (take(w, 'b') == 0) take_all(w, "fff");  // no keep: the path offset follows
}

// The action and the mode each add operands of their own. Action 43 with mode 6 reads as byte, two
// floats, byte, float, name. Action 7 with mode 5 reads as byte, an 'A' operand, byte, name and a
// 'u' operand. A mode outside the lists ends the operands with the mode byte.
void command_aliens(OperandWalk& w) {
  const u32 action = take(w, 'b');
  if (action == 7) take(w, 'A');
  if (action == 43) take_all(w, "ff");
  const u32 mode = take(w, 'b');
  if (mode == 6 || mode == 10) take(w, 'f');
  if (mode == 2 || mode == 4 || mode == 5 || mode == 6 || mode == 7 || mode == 10) take(w, 'n');
  if (mode == 5) take(w, 'u');
}

// Depends on the callback giving 0 for an empty name and something else for any other.
// teleport_hero_by needs the same.
void hit_part(OperandWalk& w) {
  if (take(w, 'n') == 0) take(w, 'n');  // an empty first name: a second one follows
  take(w, 'a');
}

void fire_bullet(OperandWalk& w) {
  // The inner take runs first, because its result picks the kind of the outer one. The stream
  // order is therefore the selector byte, then the byte or name.
  take(w, take(w, 'b') == 0 ? 'b' : 'n');  // a reference point, or a part name
  take_all(w, "no");
}

// Mirrors the reads of command_sfx, including the order of the tests: if both 0x10 and 0x20 are
// set, only the three floats are present. A flag byte of 0x14 is followed by three floats and a
// name, one of 0x80 by the name alone. Change both places together.
void sfx(OperandWalk& w) {
  const u32 f = take(w, 'b');
  if (f & 0x10) take_all(w, "fff");
  else if (f & 0x20) take(w, 'b');
  else if (f & 0x40) take_all(w, "fff");
  take(w, 'n');
}

void blow_off(OperandWalk& w) {
  const u32 mode = take(w, 'b');
  if (mode > 2) {
    w.ok = false;  // no count and names follow: the stream cannot be followed
    return;
  }
  // The count comes from the stream and may be 0, in which case no name follows. Mode 1 with count
  // 2 reads as two bytes and two names.
  const u32 n = take(w, 'b');
  for (u32 i = 0; i < n; ++i) take(w, 'n');
}

void spawn_chunks(OperandWalk& w) {
  take(w, 'b');
  // Only the value 255 in the second byte brings three floats. With any other value the operands
  // end there.
  if (take(w, 'b') == 255) take_all(w, "fff");
}

void touch_damage(OperandWalk& w) {
  take_all(w, "bh");
  // Bit 0x02 of the 'u' operand decides whether an offset follows. The other bits have no effect
  // on the length.
  if (take(w, 'u') & 0x02) take(w, 'o');
}

// Modes 1 and 2 put three floats in front of the fixed part, which makes six floats before the
// name and offset. Every other mode has just three.
void create_enemy_from(OperandWalk& w) {
  const u32 mode = take(w, 'b');
  if (mode == 1 || mode == 2) take_all(w, "fff");
  take_all(w, "fffno");
}

void set_pacing(OperandWalk& w) {
  if (take(w, 'b')) take_all(w, "ffff");
}

// The common start of Explode and ExplodeWithBlast: a first byte of 3 is followed by one more
// byte, any other by three floats. Explode then adds one float, so it reads as byte, byte, float
// or as byte and four floats.
void point(OperandWalk& w) {
  if (take(w, 'b') == 3) take(w, 'b');
  else take_all(w, "fff");
}

void explode(OperandWalk& w) {
  point(w);
  take(w, 'f');
}

// An empty first name is followed by a second name and four floats. A first name that is not empty
// stands alone.
void teleport_hero_by(OperandWalk& w) {
  if (take(w, 'n') == 0) take_all(w, "nffff");
}

void explode_with_blast(OperandWalk& w) {
  point(w);
  take_all(w, "fffb");
}

void snap_to_linked(OperandWalk& w) {
  if (take(w, 'b')) take_all(w, "fff");
}

// Mode 0 takes a byte and a 'u' operand, and mode 1 puts two floats between those two. Any other
// mode has no further operands, which is valid and leaves ok set.
void show_meter(OperandWalk& w) {
  const u32 mode = take(w, 'b');
  if (mode == 0) take_all(w, "bu");
  else if (mode == 1) take_all(w, "bffu");
}

// Two floats for mode 0, one for mode 1 and none for the rest.
void lob_at_hero(OperandWalk& w) {
  const u32 mode = take(w, 'b');
  if (mode == 0) take_all(w, "ff");
  else if (mode == 1) take(w, 'f');
}

void face_motion(OperandWalk& w) {
  if (take(w, 'b') == 3) take(w, 'n');
}

void camera_pitch_toward(OperandWalk& w) {
  if (take(w, 'b') == 1) take(w, 'f');
}

void slide_zone(OperandWalk& w) {
  if (take(w, 'b')) take_all(w, "ff");
}

// A zero byte stands alone. Anything else brings twelve floats, so the two forms differ greatly in
// length.
void set_line(OperandWalk& w) {
  if (take(w, 'b')) take_all(w, "ffffffffffff");
}

// One float is common to all modes. Mode 0 adds two more, the others one, for three or two floats
// in total.
void knock_hero(OperandWalk& w) {
  const u32 mode = take(w, 'b');
  take(w, 'f');
  take_all(w, mode == 0 ? "ff" : "f");
}

// The mode has to be kept across the action, because the name it calls for comes last.
void own_sound(OperandWalk& w) {
  const u32 mode = take(w, 'b');
  take(w, 'a');
  if (mode == 1) take(w, 'n');  // the name stands after the action
}

// Two choices are made in turn. A first byte of 0xFF adds a name, and a second selector of 2 means
// four floats where any other value means six. The bytes 0xFF and 2 give byte, name, byte, four
// floats and the action.
void in_area(OperandWalk& w) {
  if (take(w, 'b') == 0xFF) take(w, 'n');
  take_all(w, take(w, 'b') == 2 ? "ffff" : "ffffff");
  take(w, 'a');
}

// Carries the opcode number next to its description, so the list can leave numbers out and does
// not depend on its order.
struct Numbered {
  int opcode;
  OpcodeInfo info;
};

// In a shape each letter is one operand. A star stands for a count byte followed by that many of
// the next item, and brackets make several letters one item: "*(bo)" with a count of 2 reads as
// the count, then byte, offset, byte, offset. An empty shape with a routine means the routine
// decides, and without one that there are no operands. Numbers such as 7, 30 and 141 are absent.
// Keep the numbers unique: with a duplicate, the table would hold the last entry while a name
// search still finds both.
constexpr Numbered OPCODES[] = {
    {1, {"SetResume", "", nullptr}},
    {2, {"FollowPath", "", follow_path}},
    {3, {"PlayAnim", "l", nullptr}},
    {4, {"CommandAliens", "", command_aliens}},
    {5, {"SniperZoomAtLeast", "f", nullptr}},
    {6, {"MoveMode6", "", nullptr}},
    {8, {"SetHeading", "s", nullptr}},
    {9, {"End", "", nullptr}},
    {10, {"IfCount", "nba", nullptr}},
    {11, {"SetPriority", "b", nullptr}},
    {12, {"RandomGoto", "*o", nullptr}},
    {13, {"IfDebugKey", "a", nullptr}},
    {14, {"IfSeesHero", "hba", nullptr}},
    {15, {"StartAlert", "", nullptr}},
    {16, {"SetHealth", "h", nullptr}},
    {17, {"IfAnimDone", "a", nullptr}},
    {18, {"IfTimer", "fa", nullptr}},
    {19, {"StopAnim", "", nullptr}},
    {20, {"ClearPath", "", nullptr}},
    {21, {"SetPathStop", "u", nullptr}},
    {22, {"IfHit", "a", nullptr}},
    {23, {"SetRocking", "b", nullptr}},
    {24, {"SetAnimSound", "bn", nullptr}},
    {25, {"SetDeathSound", "n", nullptr}},
    {26, {"SetHitSound", "n", nullptr}},
    {27, {"IfAlert", "a", nullptr}},
    {28, {"SwitchBulletToPath", "o", nullptr}},
    {29, {"CreateChain", "bno", nullptr}},
    {31, {"HideParts", "*n", nullptr}},
    {32, {"ShowParts", "*n", nullptr}},
    {33, {"IfPathPoint", "ua", nullptr}},
    {34, {"IfNoLeader", "a", nullptr}},
    {35, {"SetCollide", "b", nullptr}},
    {36, {"Gravity", "b", nullptr}},
    {37, {"IfOnFloor", "a", nullptr}},
    {38, {"IfVerticalSpeed", "ka", nullptr}},
    {39, {"AdvanceMoveTarget", "v", nullptr}},
    {40, {"Turn", "v", nullptr}},
    {41, {"SetPlatform", "b", nullptr}},
    {42, {"IfHitPart", "", hit_part}},
    {43, {"MoveNearTarget", "ff", nullptr}},
    {44, {"IfNoMotion", "a", nullptr}},
    {45, {"IfTargetDistance", "ka", nullptr}},
    {46, {"IfCoverFound", "a", nullptr}},
    {47, {"IfChance", "fa", nullptr}},
    {48, {"IfChancePerSecond", "fa", nullptr}},
    {49, {"ReleaseChain", "ba", nullptr}},
    {50, {"SetTopSpeed", "v", nullptr}},
    {51, {"SetAccel", "v", nullptr}},
    {52, {"SetDecel", "v", nullptr}},
    {53, {"SetSpeed", "v", nullptr}},
    {54, {"IfMoveTargetDistance", "ka", nullptr}},
    {55, {"SetGravity", "v", nullptr}},
    {56, {"Damage", "s", nullptr}},
    {57, {"IfNotSeesHero", "hba", nullptr}},
    {58, {"SetAnimSpeed", "v", nullptr}},
    {59, {"LoopAnim", "l", nullptr}},
    {60, {"FaceTarget", "", nullptr}},
    {61, {"FireBullet", "", fire_bullet}},
    {62, {"IfTargetAngle", "ka", nullptr}},
    {63, {"SetTargetable", "b", nullptr}},
    {64, {"Wait", "v", nullptr}},
    {65, {"SetVar", "rf", nullptr}},
    {66, {"AddVar", "rf", nullptr}},
    {67, {"IfVar", "rka", nullptr}},
    {68, {"SetBit", "gb", nullptr}},
    {69, {"ClearBit", "gb", nullptr}},
    {70, {"ToggleBit", "gb", nullptr}},
    {71, {"IfBit", "gba", nullptr}},
    {72, {"IfNotBit", "gba", nullptr}},
    {73, {"SetObeyLevel", "b", nullptr}},
    {74, {"FollowAlien", "bbn", nullptr}},
    {75, {"StopMoving", "", nullptr}},
    {76, {"SetDeathScript", "o", nullptr}},
    {77, {"DebugPrint", "bn", nullptr}},
    {78, {"MoveTo", "fff", nullptr}},
    {79, {"SetPosition", "fff", nullptr}},
    {80, {"PushRelative", "fff", nullptr}},
    {81, {"Thrust", "bv", nullptr}},
    {82, {"SetDrag", "v", nullptr}},
    {83, {"SetScale", "x", nullptr}},
    {84, {"SetHeightOffset", "v", nullptr}},
    {85, {"SetRolling", "b", nullptr}},
    {86, {"CreateEnemy", "fffno", nullptr}},
    {87, {"IfInHeroView", "hhba", nullptr}},
    {88, {"MoveMode88", "b", nullptr}},
    {89, {"Sfx", "", sfx}},
    {90, {"DeltaAnim", "nf", nullptr}},
    {91, {"SetPathSpeed", "v", nullptr}},
    {92, {"IfAnimFrame", "ha", nullptr}},
    {93, {"PushToward", "ffff", nullptr}},
    {94, {"WeightedGoto", "*(bo)", nullptr}},
    {95, {"WeightedGosub", "*(bo)", nullptr}},
    {96, {"IfHeroInRect", "ffffa", nullptr}},
    {97, {"SetBanking", "b", nullptr}},
    {98, {"SetGroupState", "bb", nullptr}},
    {99, {"SetGroupHitScript", "bbo", nullptr}},
    {100, {"BSPShow", "n", nullptr}},
    {101, {"FaceAndPitchAtTarget", "", nullptr}},
    {102, {"IfNoPath", "a", nullptr}},
    {103, {"IfHeroInBox", "ffffffa", nullptr}},
    {104, {"AimAtTargetScatter", "f", nullptr}},
    {105, {"TurnToAimPoint", "fffff", nullptr}},
    {106, {"SetBehaviourValue", "f", nullptr}},
    {107, {"PlayLoopSound", "n", nullptr}},
    {108, {"IfTouchingHero", "a", nullptr}},
    {109, {"HurtHero", "b", nullptr}},
    {110, {"Vanish", "", nullptr}},
    {111, {"SetID", "u", nullptr}},
    {112, {"TeleportHero", "nffff", nullptr}},
    {113, {"CreateEnemyRelative", "fffno", nullptr}},
    {114, {"IfCarryingHero", "a", nullptr}},
    {115, {"IfBlocked", "ffa", nullptr}},
    {116, {"SetFlags", "u", nullptr}},
    {117, {"ClearFlags", "u", nullptr}},
    {118, {"SetAnimHold", "u", nullptr}},
    {119, {"IfTypeCount", "nka", nullptr}},
    {120, {"SetPitch", "f", nullptr}},
    {121, {"IfGroundBelow", "fa", nullptr}},
    {122, {"TurnPitch", "ff", nullptr}},
    {123, {"IfNotInCurrentArena", "a", nullptr}},
    {124, {"SetPathSide", "f", nullptr}},
    {125, {"ClearGosubs", "", nullptr}},
    {126, {"AimAtTarget", "", nullptr}},
    {127, {"IfHealth", "ka", nullptr}},
    {128, {"SlSprite", "nbb", nullptr}},
    {129, {"BlowOff", "", blow_off}},
    {130, {"PaintMark", "", nullptr}},
    {131, {"LevelEvent", "b", nullptr}},
    {132, {"SpawnChunks", "", spawn_chunks}},
    {133, {"AdvanceDeltaAnim", "nbf", nullptr}},
    {134, {"Spin", "v", nullptr}},
    {135, {"CameraShake", "f", nullptr}},
    {136, {"SpawnChunkBurst", "bffffbffff", nullptr}},
    {137, {"BreakGroup", "bfff", nullptr}},
    {138, {"BreakGroupAimed", "bfffffffff", nullptr}},
    {139, {"BreakGroupUp", "bffffff", nullptr}},
    {140, {"SetGroupMaterial", "bs", nullptr}},
    {142, {"CreateFan", "bnbbf", nullptr}},
    {143, {"RemoveFan", "n", nullptr}},
    {144, {"CreateFanBox", "nffffffbbf", nullptr}},
    {145, {"SetFanStrength", "nff", nullptr}},
    {146, {"CreateDirectionalFan", "bnffffff", nullptr}},
    {147, {"RemoveFan2", "n", nullptr}},
    {148, {"SetFanStrength2", "nff", nullptr}},
    {149, {"CreateDoor", "ffffunno", nullptr}},
    {150, {"SetDoorAnims", "ll", nullptr}},
    {151, {"SetDoorSounds", "nnnn", nullptr}},
    {152, {"SetDoorOptions", "u", nullptr}},
    {153, {"SetDoorRadius", "f", nullptr}},
    {154, {"WaitAnimFrame", "s", nullptr}},
    {155, {"IfStateTimer", "va", nullptr}},
    {156, {"CreateEnemyAtPoint", "bno", nullptr}},
    {157, {"MoveAwayFrom", "nuf", nullptr}},
    {158, {"TouchDamage", "", touch_damage}},
    {159, {"CreateEnemyFrom", "", create_enemy_from}},
    {160, {"IfHeading", "ka", nullptr}},
    {161, {"CreateSpecialEnemy", "fffno", nullptr}},
    {162, {"SetArenaCounter", "bs", nullptr}},
    {163, {"IfArenaCounter", "bka", nullptr}},
    {164, {"SetPacing", "", set_pacing}},
    {165, {"IfNoSecondSpecial", "a", nullptr}},
    {166, {"IfSeesSecondSpecial", "a", nullptr}},
    {167, {"ApproachSecondSpecial", "f", nullptr}},
    {168, {"SetGroupStateByte", "bb", nullptr}},
    {169, {"SetRollRadius", "v", nullptr}},
    {170, {"InheritHeroMotion", "f", nullptr}},
    {171, {"IfControlAlien", "a", nullptr}},
    {172, {"Explode", "", explode}},
    {173, {"TeleportHeroBy", "", teleport_hero_by}},
    {174, {"IfHeroCounter", "bka", nullptr}},
    {175, {"IfItemCount", "bka", nullptr}},
    {176, {"IfTakenByHero", "a", nullptr}},
    {177, {"SetBlastReach", "v", nullptr}},
    {178, {"ExplodeWithBlast", "", explode_with_blast}},
    {179, {"CreateLinked", "no", nullptr}},
    {180, {"SnapToLinked", "", snap_to_linked}},
    {181, {"ShowMeter", "", show_meter}},
    {182, {"GotoIndexed", "r*o", nullptr}},
    {183, {"GosubIndexed", "r*o", nullptr}},
    {184, {"BlowUp", "fff", nullptr}},
    {185, {"IfSpeed", "ka", nullptr}},
    {186, {"AnimSpeedFromSpeed", "bf", nullptr}},
    {187, {"RandomKick", "ff", nullptr}},
    {188, {"IfTargetDistanceXY", "ka", nullptr}},
    {189, {"LobAtHero", "", lob_at_hero}},
    {190, {"EnableFan", "bn", nullptr}},
    {191, {"IfHeroOffset", "bka", nullptr}},
    {192, {"IfProbeLimit", "ffffa", nullptr}},
    {193, {"FaceMotion", "", face_motion}},
    {194, {"SetGroupStatesNearHero", "bbbbb", nullptr}},
    {195, {"IfHitKind", "ca", nullptr}},
    {196, {"SetCameraValue", "v", nullptr}},
    {197, {"IfPickRoamPoint", "a", nullptr}},
    {198, {"SetWeakPoints", "nbu", nullptr}},
    {199, {"SetPathHeadingOffset", "v", nullptr}},
    {200, {"MoveToward", "ffffa", nullptr}},
    {201, {"Push", "ff", nullptr}},
    {202, {"SetBackdrop", "c", nullptr}},
    {203, {"CameraPitchToward", "", camera_pitch_toward}},
    {204, {"AvoidNeighbours", "", nullptr}},
    {205, {"SetHitEffect", "b", nullptr}},
    {206, {"SpawnAlongPath", "ofno", nullptr}},
    {207, {"TurnToward", "fft", nullptr}},
    {208, {"IfPartHidden", "na", nullptr}},
    {209, {"IfCarryingHeroLow", "a", nullptr}},
    {210, {"SetTouchScale", "v", nullptr}},
    {211, {"Stop", "", nullptr}},
    {212, {"IfHitFD", "a", nullptr}},
    {213, {"IfLinkedDistance", "ka", nullptr}},
    {214, {"IfLinkedBearing", "ka", nullptr}},
    {215, {"Flash", "v", nullptr}},
    {216, {"AddVarTimed", "rf", nullptr}},
    {217, {"AddStat", "bu", nullptr}},
    {218, {"SetPitch2", "f", nullptr}},
    {219, {"IfPickHeading", "ffa", nullptr}},
    {220, {"PickLaneX", "fff", nullptr}},
    {221, {"IfPickPatrolPoint", "ba", nullptr}},
    {222, {"IfCommandCount", "ka", nullptr}},
    {223, {"SetNeighbour", "n", nullptr}},
    {224, {"SlideZone", "", slide_zone}},
    {225, {"IfHeroOnFloor", "a", nullptr}},
    {226, {"SetPendulum", "fffff", nullptr}},
    {227, {"DodgeLinked", "oo", nullptr}},
    {228, {"PairUp", "p", nullptr}},
    {229, {"IfJumpToTarget", "fa", nullptr}},
    {230, {"CreateEnemyHeading", "ffffuno", nullptr}},
    {231, {"IfStopped", "a", nullptr}},
    {232, {"IfEffectsFlag", "ba", nullptr}},
    {233, {"IfSoundPlaying", "na", nullptr}},
    {234, {"IfTargetBearing", "ka", nullptr}},
    {235, {"AimAtTargetOffset", "ffff", nullptr}},
    {236, {"IfProbeClear", "fffa", nullptr}},
    {237, {"IfInBox", "ffffffa", nullptr}},
    {238, {"IfPosition", "bka", nullptr}},
    {239, {"SetLimitBox", "ffffff", nullptr}},
    {240, {"SetKnock", "b", nullptr}},
    {241, {"IfHeroHealth", "ka", nullptr}},
    {242, {"SetLine", "", set_line}},
    {243, {"IfPointSeesHero", "bha", nullptr}},
    {244, {"SetSafeTime", "bf", nullptr}},
    {245, {"PickOther", "q", nullptr}},
    {246, {"TurnTowardLinked", "bf", nullptr}},
    {247, {"Message", "bnf", nullptr}},
    {248, {"KnockHero", "", knock_hero}},
    {249, {"IfOwnSound", "", own_sound}},
    {250, {"IfInArea", "", in_area}},
    {251, {"SetRole", "b", nullptr}},
    {252, {"RandomGosub", "*o", nullptr}},
    {253, {"Return", "", nullptr}},
};

constexpr std::array<OpcodeInfo, 256> make_table() {
  std::array<OpcodeInfo, 256> t{};
  // Absent opcodes get a null name but an empty shape. The empty shape matters because
  // walk_operands measures its length, which a null pointer would not allow.
  for (OpcodeInfo& i : t) i = {nullptr, "", nullptr};
  for (const Numbered& n : OPCODES) t[size_t(n.opcode)] = n.info;
  return t;
}

// Built at compile time, so it is ready before any start-up code runs. With 256 entries every u8
// opcode is a valid index.
constexpr std::array<OpcodeInfo, 256> TABLE = make_table();

// The end of the item at s: one letter, or a bracketed group.
const char* item_end(const char* s) {
  // For a bracketed group the result is one past the closing bracket. Groups cannot be nested,
  // since the first closing bracket ends the item.
  if (*s != '(') return s + 1;
  while (*s && *s != ')') ++s;
  // A group that is never closed ends at the terminator, so the result does not run past the
  // string.
  return *s ? s + 1 : s;
}

// Takes an explicit end because it calls itself on a piece in the middle of a shape, where no
// terminator marks the stop.
void walk_items(const char* s, const char* end, OperandWalk& w) {
  while (s < end && w.ok) {
    if (*s != '*') {
      take(w, *s++);
      continue;
    }
    // Points at the repeated item behind the star. For "*(bo)" item is at the opening bracket and
    // after is one past the closing one.
    const char* item = s + 1;
    const char* after = item_end(item);
    const bool group = *item == '(';
    // The repeat count is itself a byte of the stream. If reading it fails, take gives 0 or ok is
    // false, and the loop below does nothing.
    const u32 n = take(w, 'b');
    // Walks the same item n times, with the brackets cut off for a group. For "r*o" and a count of
    // 3 the stream holds an 'r' operand, the count byte and three offsets. Testing ok here ends a
    // long repeat as soon as the walk fails.
    for (u32 i = 0; i < n && w.ok; ++i) walk_items(group ? item + 1 : item, group ? after - 1 : after, w);
    // Steps past the item even when the count was 0, so that the operands behind it are still
    // read.
    s = after;
  }
}

}  // namespace

// An absent opcode gives an entry with a null name, so test the name before printing or comparing
// it.
const OpcodeInfo& opcode_info(u8 opcode) { return TABLE[opcode]; }

// Searches the list and not the table, because the table holds null names that cannot be compared
// with a string. The match is exact, including upper and lower case, and -1 means no such command.
int opcode_find(std::string_view name) {
  for (const Numbered& n : OPCODES)
    if (name == n.info.name) return n.opcode;
  return -1;
}

// Covers the operands only, so the caller has already consumed the opcode byte. It does not set
// ok: the caller starts with it true and tests it afterwards, since a failed walk leaves the
// stream at an unknown place.
void walk_operands(u8 opcode, OperandWalk& w) {
  const OpcodeInfo& info = TABLE[opcode];
  // A routine takes precedence and the shape is then not looked at. An absent opcode has neither,
  // so its walk consumes nothing and leaves ok as it was.
  if (info.walk) info.walk(w);
  else walk_items(info.shape, info.shape + std::char_traits<char>::length(info.shape), w);
}
