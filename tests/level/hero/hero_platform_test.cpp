// The platform under the hero: a platform alien of the current arena whose
// part lies under his feet within reach, found by the vertical probe.
#include <gtest/gtest.h>

#include "alien/actors/alien_create.h"
#include "alien/actors/alien_pose.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/traverse_fixture.h"

namespace traverse_test {
namespace {

class HeroPlatform : public TraverseTest {
 protected:
  void SetUp() override {
    TraverseTest::SetUp();
    traverse_load(0);
  }
  // A crate (2 high) under the hero's position, marked a platform.
  static Alien& platform_below(f32 z) {
    i32 type = -1;
    for (i32 i = 0; i < ENEMY_TABLE_SIZE; ++i)
      if (std::strcmp(enemy_table.entries[size_t(i)].name, "CRATE") == 0) type = i;
    Alien* a = enemy_spawn(hero_damp.current_arena, hero_damp.pos.x, hero_damp.pos.y, z, 0, type, nullptr, 0);
    EXPECT_NE(a, nullptr);
    a->health = 10;
    a->flags[1] |= AF1_PLATFORM;
    alien_pose(*a);
    return *a;
  }
  static void hero_box() {
    const Vec3& p = hero_damp.pos;
    const f32 box[6] = {p.x - 1.25f, p.y - 1.25f, p.z, p.x + 1.25f, p.y + 1.25f, p.z + 4.25f};
    std::copy(box, box + 6, hero_damp.box);
  }
};

TEST_F(HeroPlatform, APlatformUnderTheFeetIsFoundWithTheHeightItWasMetAt) {
  Alien& crate = platform_below(hero_damp.pos.z - 2.0f);  // its top at the hero's feet
  hero_box();
  hero_find_platform();
  ASSERT_EQ(hero_damp.platform_alien, &crate);
  EXPECT_TRUE(hero_damp.ground_flags & 2u);
  EXPECT_NEAR(hero_damp.platform_top, crate.bounds_max[2], 1e-4f);
  EXPECT_NEAR(hero_damp.platform_lift, hero_damp.platform_top - crate.pos[2], 1e-4f);
  EXPECT_EQ(hero_damp.platform_part, 1u);
}

TEST_F(HeroPlatform, NothingOutOfReachOrNotAPlatformCounts) {
  platform_below(hero_damp.pos.z - 10.0f);  // its top 8 below the feet
  Alien& plain = platform_below(hero_damp.pos.z - 2.0f);
  plain.flags[1] &= u8(~AF1_PLATFORM);
  hero_box();
  hero_damp.ground_flags = 2u;
  hero_find_platform();
  EXPECT_EQ(hero_damp.platform_alien, nullptr);
  EXPECT_FALSE(hero_damp.ground_flags & 2u);
}

}  // namespace
}  // namespace traverse_test
