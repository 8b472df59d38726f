/*
 * Turns words typed in play into debug and cheat effects. Each check takes the last 32 typed
 * characters, puts them through the same transform as the word table, and compares their end with
 * the words of each group that is switched on. Group A is open from the start and its words switch
 * on most of the later groups, so the order of the groups matters. Effects reach the game through
 * a replaceable record of routines or by setting shared shell, hero and debug state directly.
 */
#include "shell/input/typed_codes.h"

#include <array>
#include <cstring>
#include <span>

#include "level/traverse/arena.h"
#include "level/traverse/arena_switch.h"
#include "level/events/end_level.h"
#include "level/events/finish.h"
#include "level/hero/hero.h"
#include "level/hero/inventory.h"
#include "level/traverse/level_data.h"
#include "level/traverse/traverse.h"
#include "render/scene_walk.h"
#include "shell/files/bank.h"
#include "shell/run/command_line.h"
#include "shell/input/keyboard.h"
#include "shell/screens/message_queue.h"
#include "shell/shell_state.h"

DebugSwitches debug_switches{};

namespace {

const TypedCodeServices game_services = {
    RequestFinish, give_pickup, inventory_add_item, give_by_name, end_level_start, hero_teleport, message_add,
    bank_get_image,
};

// The effects call through this reference, so a replaced routine is used from the next call on and
// the word tables need no change.
TypedCodeServices& svc = typed_code_services;

// One code word and what it does. The word is kept scrambled (as the
// typed text is compared), the effect by the word's place in its group.
struct CodeEntry {
  const char* word;
  void (*effect)();
};

constexpr int kWordMax = TYPED_TEXT_SIZE;

// The length is kept because words are compared as raw bytes over that length, not up to a
// terminator.
struct Scrambled {
  char text[kWordMax + 1];
  int length;
};

// Matching relies on the transform giving a word the same bytes on its own as at the end of the 32
// typed characters.
Scrambled scramble(const char* word) {
  Scrambled s{};
  s.length = int(std::strlen(word));
  typed_code_transform(s.length, word, s.text);
  return s;
}

void clear() { typed_text_clear(); }

// Flips one key group's flag. The typed text is dropped so that the letters just used cannot begin
// another word.
void toggle_keys(i32& group) {
  group = !group;
  shell.timing_display = 0;
  clear();
}

// Gifts of group B: once a level each, by bit of the hero's gift mask.
void once(int bit, void (*gift)()) {
  // The bit is set before the gift is given, and a repeat only clears the text. Bit 3, for
  // example, is mask 8.
  if (!(hero_damp.code_gifts & (1u << bit))) {
    hero_damp.code_gifts |= 1u << bit;
    gift();
  }
  clear();
}

// Group B's level shortcuts: to warp point 5 from the level's first arena.
void shortcut(int level) {
  // The null test must stand before the address of the first arena is taken. On another level or
  // in another arena the word only clears the text, so "rushtwo" does nothing more on level 3.
  if (shell.level_number == level && arena_table.arenas && hero_damp.current_arena == &arena_table.arenas[0])
    warp_to_point(5);
  clear();
}

void add_item(int code) {
  svc.inventory_add_item(code);
  clear();
}

void give(const char* name) {
  svc.give_by_name(name);
  clear();
}

// The words are typed in play, so none holds a key that acts there by
// default (A and Z look, X side-steps, P pauses, the digits choose weapons)
// and none holds another word, which would act halfway through it.
const CodeEntry kGroupA[] = {
    {"viewkeys", [] { toggle_keys(shell.debug_keys_v); }},
    {"movekeys", [] { toggle_keys(shell.debug_keys_m); }},
    {"shotkeys", [] { toggle_keys(shell.debug_keys_l); }},
    {"debugkeys",
     [] {
       toggle_keys(shell.debug_keys_d);
       // Uses the flag just flipped: all timing bits on with the group, all off without it. This
       // also overrides the single bit that "clockwork" flips.
       shell.timing_mask = shell.debug_keys_d ? 0xFFFFFFFFu : 0;
     }},
    {"gotokeys", [] { toggle_keys(shell.debug_keys_t); }},
    {"givekeys", [] { toggle_keys(shell.debug_keys_g); }},
};

const CodeEntry kGroupB[] = {
    {"theend",
     [] {
       svc.RequestFinish(0);
       clear();
     }},
    {"clockwork",
     [] {
       shell.timing_mask ^= 4;
       clear();
     }},
    {"medicine", [] { once(0, [] { svc.give_pickup(7); }); }},
    {"bulletbelt", [] { once(1, [] { svc.inventory_add_item(6); }); }},
    {"twister", [] { once(2, [] { svc.inventory_add_item(3); }); }},
    {"goodies", [] { once(3, [] { svc.inventory_add_item(1); }); }},
    {"lobbing", [] { once(4, [] { svc.give_by_name("SW_LGREN"); }); }},
    {"twobombs",
     [] {
       once(5, [] {
         svc.give_by_name("SW_SGREN");
         svc.give_by_name("SW_HGREN");
       });
     }},
    {"rushtwo", [] { shortcut(2); }},
    {"rushthree", [] { shortcut(3); }},
    {"rushfive", [] { shortcut(5); }},
    {"rushone", [] { shortcut(1); }},
    {"rushnil", [] { shortcut(0); }},
    {"rushfour", [] { shortcut(4); }},
    {"goodbye",
     [] {
       shell.quit_requested = 1;
       clear();
     }},
    {"selfdestruct",
     [] {
       hero_play.health = 0;
       clear();
     }},
};

const CodeEntry kGroupC[] = {
    {"kitone", [] { add_item(1); }},
    {"kittwo", [] { add_item(2); }},
    {"kitseven", [] { add_item(7); }},
    {"kitfour", [] { add_item(4); }},
    {"kitthree", [] { add_item(3); }},
    {"morethree", [] { add_item(3); }},
    {"kitfive", [] { add_item(5); }},
    {"bomber", [] { give("SW_BONES"); }},
    {"minigun", [] { add_item(6); }},
    {"homing", [] { give("SW_HOME"); }},
    {"shells", [] { give("SW_SGREN"); }},
    {"seekers", [] { give("SW_HGREN"); }},
    {"lobbers", [] { give("SW_LGREN"); }},
    {"kiteight",
     [] {
       for (int i = 0; i < 5; ++i) svc.inventory_add_item(8);
       clear();
     }},
    {"getmeout",
     [] {
       hero_damp.aliens_on = 0;
       // The position is copied out because the routine takes three floats in a row.
       const f32 at[3] = {hero_damp.pos.x, hero_damp.pos.y, hero_damp.pos.z};
       svc.end_level_start(at);
     }},
    {"holes",
     [] {
       shell.extra_effects = !shell.extra_effects;
       clear();
       // Chosen after the flip, so the image changes at once: BHOLE with the extra effects on,
       // BHOLE2 with them off.
       hole_image = svc.bank_get_image(shell.extra_effects ? "BHOLE" : "BHOLE2");
     }},
    {"undying",
     [] {
       shell.nodie = !shell.nodie;
       // The message appears only when the switch goes on; switching off is silent.
       if (shell.nodie) svc.message_add("NODIE", 3, 2.0f);
       clear();
     }},
};

const CodeEntry kGroupD[] = {
    {"swingeye",
     [] {
       debug_switches.camera_swing = !debug_switches.camera_swing;
       clear();
     }},
};

const CodeEntry kGroupE[] = {
    {"stilleye",
     [] {
       // The typed text stays here, yet the word does not act twice: typed_text_take gives null
       // until another character is typed, and that character moves the word away from the end.
       debug_switches.camera_freeze = !debug_switches.camera_freeze;
       hero_damp.show_boxes = debug_switches.camera_freeze ? 1 : 0;
       debug_switches.camera_hold = 0;
     }},
};

const CodeEntry kGroupF[] = {
    {"roomstyle",
     [] {
       debug_switches.arena_draw = !debug_switches.arena_draw;
       clear();
     }},
    {"sortobjects",
     [] {
       ObjectSortFlag = !ObjectSortFlag;
       clear();
     }},
    {"cutmodels",
     [] {
       PartSplitFlag = !PartSplitFlag;
       clear();
     }},
};

// The order must be that of TypedCodeGroup, because group_enabled and typed_code_word pick groups
// by its values.
const std::array<std::span<const CodeEntry>, CODE_GROUPS> kGroups = {kGroupA, kGroupB, kGroupC,
                                                                     kGroupD, kGroupE, kGroupF};

// The scrambled words, made once.
struct ScrambledTable {
  // 17 is the size of group C, the largest. A longer group needs a larger row, since the filling
  // loop writes by index without a check.
  std::array<std::array<Scrambled, 17>, CODE_GROUPS> words;
};

const ScrambledTable& scrambled_words() {
  static const ScrambledTable table = [] {
    ScrambledTable t{};
    for (size_t g = 0; g < kGroups.size(); ++g)
      for (size_t i = 0; i < kGroups[g].size(); ++i) t.words[g][i] = scramble(kGroups[g][i].word);
    return t;
  }();
  return table;
}

// A and B are always open. "givekeys" opens C, "movekeys" D, "viewkeys" E and "debugkeys" F.
bool group_enabled(size_t group) {
  switch (group) {
    case CODES_C: return shell.debug_keys_g != 0;
    case CODES_D: return shell.debug_keys_m != 0;
    case CODES_E: return shell.debug_keys_v != 0;
    case CODES_F: return shell.debug_keys_d != 0;
    default: return true;
  }
}

// With the warp keys on, "t" and a digit typed last warp to that point and
// stand for the whole of group B.
bool digit_warp(const char* raw_end) {
  if (!shell.debug_keys_t) return false;
  // Both characters are copied before the clear, as raw_end points into typed_text's own buffer.
  // Typing "t5" warps to point 5.
  const char t = raw_end[-2], digit = raw_end[-1];
  if (t != 't' || digit < '0' || digit > '9') return false;
  clear();
  warp_to_point(digit - '0');
  return true;
}

}  // namespace

// Must stay below game_services, since variables at this level are set up in file order and this
// one is copied from it.
TypedCodeServices typed_code_services = game_services;

void typed_code_services_reset() { typed_code_services = game_services; }

void typed_code_check() {
  const char* raw_end = typed_text_take();
  if (!raw_end) return;
  char text[TYPED_TEXT_SIZE + 1];
  // raw_end points at the closing zero, so the 32 characters begin 32 before it.
  typed_code_transform(TYPED_TEXT_SIZE, raw_end - TYPED_TEXT_SIZE, text);
  const char* end = text + TYPED_TEXT_SIZE;
  const ScrambledTable& table = scrambled_words();
  for (size_t g = 0; g < kGroups.size(); ++g) {
    // Asked afresh for each group, so a flag changed by a group A word already counts for the
    // later groups of this same pass.
    if (!group_enabled(g)) continue;
    if (g == CODES_B && digit_warp(raw_end)) continue;
    for (size_t i = 0; i < kGroups[g].size(); ++i) {
      const Scrambled& w = table.words[g][i];
      // Only the end is compared: "kitone" has six characters and is matched against text[26] to
      // text[31].
      if (std::memcmp(end - w.length, w.text, size_t(w.length)) != 0) continue;
      kGroups[g][i].effect();
      // At most one word per group acts in a pass; the later groups are still checked.
      break;
    }
  }
}

void warp_to_point(i32 id) {
  const LevelData& level = level_data;
  for (i32 i = 0; level.warps && i < level.warp_count; ++i) {
    const WarpPoint& w = level.warps[i];
    if (w.id != id) continue;
    // The level data was checked when it was read; a table not built for
    // it has no arena to go to.
    if (!arena_table.arenas || w.arena < 0 || w.arena >= arena_table.count) return;
    // The ride is ended before the move. Ids that match no warp point leave it untouched.
    hero_damp.ride_alien = nullptr;
    hero_damp.riding = 0;
    svc.hero_teleport(&arena_table.arenas[w.arena], w.pos[0], w.pos[1], w.pos[2], w.heading);
    return;
  }
}

const char* typed_code_word(TypedCodeGroup group, int entry) {
  // The group is tested first because it indexes kGroups. Entries count from 1, so entry 1 of
  // group A is "viewkeys" and entry 7 gives null.
  if (group >= CODE_GROUPS || entry < 1 || size_t(entry) > kGroups[group].size()) return nullptr;
  return kGroups[group][size_t(entry - 1)].word;
}
