// The level's targets: alien types whose creation and destruction the
// statistics page counts.
#include <array>

#include "level/hero/hero.h"
#include "shell/files/name_compare.h"
#include "shell/screens/stats_screens.h"

namespace {

// The types that count as targets, in the order of the enemy types of the
// data set; room for 34.
constexpr std::array<const char*, 34> kTargets = {"XG", "XF"};

bool is_target(const char* type_name) {
  if (!type_name) return false;
  for (const char* t : kTargets)
    if (t && name_equal(t, type_name)) return true;
  return false;
}

}  // namespace

void stats_count_target(const char* type_name) {
  if (is_target(type_name)) hero_damp.targets += 1;
}

void stats_count_kill(const char* type_name) {
  if (is_target(type_name)) hero_damp.kills += 1;
}
