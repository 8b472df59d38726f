// Choosing what to use, as a player does it in LEVEL8's courtyard (the key
// 9 of the title menu with the debug keys T): walking east the hero takes
// the five items laid there (tools/mkdata/sample_play.cpp); ] and [ step
// the chosen item round the five, either way; a number key chooses one
// directly, and the use key in a jump throws it. In the scope the same
// keys step through the special weapons, passing over those without
// rounds: the hero carries homing shells and lobbed grenades (typed
// "givekeys", "homing", "lobbers"), kinds 1 and 4 of the five.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play_script.h"

namespace {

class Choosing : public ProgramPlay {};

std::string program_name(const ::testing::TestParamInfo<const char*>& info) { return info.param; }

struct Step {
  const char* key;
  long long chosen;  // the item slot, or the weapon, chosen after it
};

constexpr int ITEMS_FROM = 150, JUMP = 186, WEAPONS_FROM = 285, STEP = 15;

}  // namespace

TEST_P(Choosing, TheBracketKeysStepThroughItemsAndWeaponsTheNumberKeysChooseAndAJumpThrows) {
  // The last item taken is chosen: slot 4.
  const std::vector<Step> items = {{"RBRACKET", 0}, {"RBRACKET", 1}, {"LBRACKET", 0}, {"LBRACKET", 4}, {"LBRACKET", 3}};
  // Taking the grenades chose weapon 4.
  const std::vector<Step> weapons = {{"RBRACKET", 0}, {"RBRACKET", 1}, {"RBRACKET", 4},
                                     {"LBRACKET", 1}, {"LBRACKET", 0}, {"LBRACKET", 4}};
  PlayScript s = start_level('9');
  s.hold(110, "UP", 34);
  for (size_t k = 0; k < items.size(); ++k) s.tap(ITEMS_FROM + 6 * int(k), items[k].key);
  s.tap(JUMP - 6, "1").tap(JUMP, "LMENU").tap(JUMP + 8, "RETURN");
  s.type(214, "givekeys").type(232, "homing").type(246, "lobbers").tap(WEAPONS_FROM - 21, "SPACE");
  for (size_t k = 0; k < weapons.size(); ++k) s.tap(WEAPONS_FROM + STEP * int(k), weapons[k].key);
  const PlayRun r = run(s, WEAPONS_FROM + STEP * int(weapons.size()) + 5);

  const TraceFrame taken = trace_at(r.level, ITEMS_FROM - 1);
  ASSERT_EQ(taken.text("items"), "1,2,3,4,5") << trace_near(r.level, ITEMS_FROM);
  EXPECT_EQ(taken.integer("item"), 4);
  for (size_t k = 0; k < items.size(); ++k)
    EXPECT_EQ(trace_at(r.level, ITEMS_FROM + 6 * long(k) + 4).integer("item"), items[k].chosen) << "item step " << k;

  // "1" chooses the decoy; thrown in the jump it leaves the hero's items
  // and flies as an alien of the courtyard.
  const TraceFrame jumped = trace_at(r.level, JUMP + 8), thrown = trace_at(r.level, JUMP + 12);
  EXPECT_EQ(jumped.integer("item"), 0);
  EXPECT_EQ(jumped.integer("air"), 1);
  EXPECT_EQ(thrown.text("items"), "2,3,4,5") << trace_near(r.level, JUMP + 10);
  EXPECT_EQ(thrown.integer("aliens"), jumped.integer("aliens") + 1);

  const TraceFrame scoped = trace_at(r.level, WEAPONS_FROM - 1);
  ASSERT_EQ(scoped.integer("sniper"), 1) << trace_near(r.level, WEAPONS_FROM);
  EXPECT_EQ(scoped.text("ammo"), "8,0,0,8,0");
  EXPECT_EQ(scoped.integer("weapon"), 4);
  for (size_t k = 0; k < weapons.size(); ++k) {
    const TraceFrame f = trace_at(r.level, WEAPONS_FROM + STEP * long(k + 1) - 2);
    EXPECT_EQ(f.integer("weapon"), weapons[k].chosen) << "weapon step " << k;
    EXPECT_EQ(f.text("items"), "2,3,4,5") << "the scope's keys leave the items alone";
  }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, Choosing, ::testing::Values("swgame", "d3dgame"), program_name);
