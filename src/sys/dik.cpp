/*
 * Translates between three ways of naming a key: a keyboard position, a DIK code and a text name.
 * Two constant tables hold all the data, one pairing names with codes and the other pairing
 * positions with codes, and each lookup scans its table from the top and takes the first match.
 * The functions change no state, so they can be called in any order. Failure looks different in
 * each: an unknown position gives 0, unreadable text gives -1 and a code without a name gives a
 * null pointer.
 */
#include "sys/dik.h"

#include <cctype>

namespace {

struct DikName {
  const char* name;
  u8 dik;
};

// Names are stored without the DIK_ prefix and in capitals. The table serves both directions, so a
// name added here is both accepted as input and given back as output.
constexpr DikName kNames[] = {
    {"ESCAPE", DIK_ESCAPE}, {"1", DIK_1}, {"2", DIK_2}, {"3", DIK_3}, {"4", DIK_4}, {"5", DIK_5}, {"6", DIK_6},
    {"7", DIK_7}, {"8", DIK_8}, {"9", DIK_9}, {"0", DIK_0}, {"MINUS", DIK_MINUS}, {"EQUALS", DIK_EQUALS},
    {"BACK", DIK_BACK}, {"TAB", DIK_TAB}, {"Q", DIK_Q}, {"W", DIK_W}, {"E", DIK_E}, {"R", DIK_R}, {"T", DIK_T},
    {"Y", DIK_Y}, {"U", DIK_U}, {"I", DIK_I}, {"O", DIK_O}, {"P", DIK_P}, {"LBRACKET", DIK_LBRACKET},
    {"RBRACKET", DIK_RBRACKET}, {"RETURN", DIK_RETURN}, {"LCONTROL", DIK_LCONTROL}, {"A", DIK_A}, {"S", DIK_S},
    {"D", DIK_D}, {"F", DIK_F}, {"G", DIK_G}, {"H", DIK_H}, {"J", DIK_J}, {"K", DIK_K}, {"L", DIK_L},
    {"SEMICOLON", DIK_SEMICOLON}, {"APOSTROPHE", DIK_APOSTROPHE}, {"GRAVE", DIK_GRAVE}, {"LSHIFT", DIK_LSHIFT},
    {"BACKSLASH", DIK_BACKSLASH}, {"Z", DIK_Z}, {"X", DIK_X}, {"C", DIK_C}, {"V", DIK_V}, {"B", DIK_B},
    {"N", DIK_N}, {"M", DIK_M}, {"COMMA", DIK_COMMA}, {"PERIOD", DIK_PERIOD}, {"SLASH", DIK_SLASH},
    {"RSHIFT", DIK_RSHIFT}, {"MULTIPLY", DIK_MULTIPLY}, {"LMENU", DIK_LMENU}, {"SPACE", DIK_SPACE},
    {"CAPITAL", DIK_CAPITAL}, {"F1", DIK_F1}, {"F2", DIK_F2}, {"F3", DIK_F3}, {"F4", DIK_F4}, {"F5", DIK_F5},
    {"F6", DIK_F6}, {"F7", DIK_F7}, {"F8", DIK_F8}, {"F9", DIK_F9}, {"F10", DIK_F10}, {"NUMLOCK", DIK_NUMLOCK},
    {"SCROLL", DIK_SCROLL}, {"NUMPAD7", DIK_NUMPAD7}, {"NUMPAD8", DIK_NUMPAD8}, {"NUMPAD9", DIK_NUMPAD9},
    {"SUBTRACT", DIK_SUBTRACT}, {"NUMPAD4", DIK_NUMPAD4}, {"NUMPAD5", DIK_NUMPAD5}, {"NUMPAD6", DIK_NUMPAD6},
    {"ADD", DIK_ADD}, {"NUMPAD1", DIK_NUMPAD1}, {"NUMPAD2", DIK_NUMPAD2}, {"NUMPAD3", DIK_NUMPAD3},
    {"NUMPAD0", DIK_NUMPAD0}, {"DECIMAL", DIK_DECIMAL}, {"OEM_102", DIK_OEM_102}, {"F11", DIK_F11},
    {"F12", DIK_F12}, {"NUMPADENTER", DIK_NUMPADENTER}, {"RCONTROL", DIK_RCONTROL}, {"DIVIDE", DIK_DIVIDE},
    {"SYSRQ", DIK_SYSRQ}, {"RMENU", DIK_RMENU}, {"PAUSE", DIK_PAUSE}, {"HOME", DIK_HOME}, {"UP", DIK_UP},
    {"PRIOR", DIK_PRIOR}, {"LEFT", DIK_LEFT}, {"RIGHT", DIK_RIGHT}, {"END", DIK_END}, {"DOWN", DIK_DOWN},
    {"NEXT", DIK_NEXT}, {"INSERT", DIK_INSERT}, {"DELETE", DIK_DELETE}, {"LWIN", DIK_LWIN}, {"RWIN", DIK_RWIN},
    {"APPS", DIK_APPS},
};

// Keyboard positions by their USB usage number: letters from 4, digits from
// 30, Enter 40 .. Caps Lock 57, F1-F12 58-69, the editing and cursor block
// 70-82, the keypad 83-99, the ISO key 100, the menu key 101, and the eight
// modifiers from 224.
struct PositionKey {
  u8 position;
  u8 dik;
};

// Two positions may share a code: 49 and 50 both give DIK_BACKSLASH, so the code alone can't tell
// which was pressed.
constexpr PositionKey kPositions[] = {
    {4, DIK_A}, {5, DIK_B}, {6, DIK_C}, {7, DIK_D}, {8, DIK_E}, {9, DIK_F}, {10, DIK_G}, {11, DIK_H},
    {12, DIK_I}, {13, DIK_J}, {14, DIK_K}, {15, DIK_L}, {16, DIK_M}, {17, DIK_N}, {18, DIK_O}, {19, DIK_P},
    {20, DIK_Q}, {21, DIK_R}, {22, DIK_S}, {23, DIK_T}, {24, DIK_U}, {25, DIK_V}, {26, DIK_W}, {27, DIK_X},
    {28, DIK_Y}, {29, DIK_Z}, {30, DIK_1}, {31, DIK_2}, {32, DIK_3}, {33, DIK_4}, {34, DIK_5}, {35, DIK_6},
    {36, DIK_7}, {37, DIK_8}, {38, DIK_9}, {39, DIK_0}, {40, DIK_RETURN}, {41, DIK_ESCAPE}, {42, DIK_BACK},
    {43, DIK_TAB}, {44, DIK_SPACE}, {45, DIK_MINUS}, {46, DIK_EQUALS}, {47, DIK_LBRACKET}, {48, DIK_RBRACKET},
    {49, DIK_BACKSLASH}, {50, DIK_BACKSLASH}, {51, DIK_SEMICOLON}, {52, DIK_APOSTROPHE}, {53, DIK_GRAVE},
    {54, DIK_COMMA}, {55, DIK_PERIOD}, {56, DIK_SLASH}, {57, DIK_CAPITAL}, {58, DIK_F1}, {59, DIK_F2},
    {60, DIK_F3}, {61, DIK_F4}, {62, DIK_F5}, {63, DIK_F6}, {64, DIK_F7}, {65, DIK_F8}, {66, DIK_F9},
    {67, DIK_F10}, {68, DIK_F11}, {69, DIK_F12}, {70, DIK_SYSRQ}, {71, DIK_SCROLL}, {72, DIK_PAUSE},
    {73, DIK_INSERT}, {74, DIK_HOME}, {75, DIK_PRIOR}, {76, DIK_DELETE}, {77, DIK_END}, {78, DIK_NEXT},
    {79, DIK_RIGHT}, {80, DIK_LEFT}, {81, DIK_DOWN}, {82, DIK_UP}, {83, DIK_NUMLOCK}, {84, DIK_DIVIDE},
    {85, DIK_MULTIPLY}, {86, DIK_SUBTRACT}, {87, DIK_ADD}, {88, DIK_NUMPADENTER}, {89, DIK_NUMPAD1},
    {90, DIK_NUMPAD2}, {91, DIK_NUMPAD3}, {92, DIK_NUMPAD4}, {93, DIK_NUMPAD5}, {94, DIK_NUMPAD6},
    {95, DIK_NUMPAD7}, {96, DIK_NUMPAD8}, {97, DIK_NUMPAD9}, {98, DIK_NUMPAD0}, {99, DIK_DECIMAL},
    {100, DIK_OEM_102}, {101, DIK_APPS}, {224, DIK_LCONTROL}, {225, DIK_LSHIFT}, {226, DIK_LMENU},
    {227, DIK_LWIN}, {228, DIK_RCONTROL}, {229, DIK_RSHIFT}, {230, DIK_RMENU}, {231, DIK_RWIN},
};

}  // namespace

// The comparison is made on the full int, so a position such as 260 matches nothing instead of
// wrapping round to 4.
u8 dik_from_scancode(int position) {
  for (const PositionKey& k : kPositions)
    if (k.position == position) return k.dik;
  return 0;
}

// Names are tried before numbers, so "1" means the key DIK_1; the raw code 1 has to be written
// "01" or "0x1". Matching is case-sensitive, and "escape" gives -1.
int dik_from_name(std::string_view name) {
  // The prefix also comes off in front of a number, so "DIK_0x1F" reads as 31.
  if (name.size() > 4 && name.substr(0, 4) == "DIK_") name.remove_prefix(4);
  for (const DikName& n : kNames)
    if (name == n.name) return n.dik;
  // A number: decimal, or hexadecimal after 0x.
  int base = 10;
  // A bare "0x" is too short to count as hexadecimal; it is read as decimal and fails at the x.
  if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    base = 16;
    name.remove_prefix(2);
  }
  // At most four digits are let through, so the sum below can't overflow: the largest is 0xFFFF,
  // 65535. Leading zeros count towards the four.
  if (name.empty() || name.size() > 4) return -1;
  int value = 0;
  for (char c : name) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
      digit = std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
    else
      return -1;
    // For "0x1F" the value goes from 1 to 1 * 16 + 15 = 31.
    value = value * base + digit;
  }
  // A code must fit in a byte: "255" is accepted, "256" gives -1. The number needn't belong to a
  // key in the table.
  return value <= 255 ? value : -1;
}

// The result points at a string literal, so it stays valid and must not be freed. Passing it to
// dik_from_name gives the same code again.
const char* dik_name(int dik) {
  for (const DikName& n : kNames)
    if (n.dik == dik) return n.name;
  // Callers must check for this, since dik_from_name can return a numeric code that has no name.
  return nullptr;
}
