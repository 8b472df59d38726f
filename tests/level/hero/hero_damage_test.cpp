// Hero damage: protection, Skill scaling, the red flash, rides taking the
// hit; and the gun's looping sound.
#include <gtest/gtest.h>

#include <algorithm>

#include "alien/alien.h"
#include "alien/sound_fixture.h"
#include "level/hero/hero.h"
#include "level/level_samples.h"
#include "shell/files/config_record.h"
#include "shell/shell_state.h"

namespace {

// Calls the damage rules directly, without an arena or a frame, and reads the health, knock and
// red flash they leave in the global records. hero_damage() and hero_damage_script() heed
// protection and can hand the hit to a ride, while hero_damage_raw() goes past both. The set-up
// gives a standing, mortal hero with 100 health, so a changed number comes from the hit under
// test. The last test stands apart and follows the gun's looping sample as the ammunition changes.
struct HeroDamageTest : ::testing::Test {
  void SetUp() override {
    hero_damp_reset();
    hero_play = HeroPlay{};
    hero_play.health = 100;
    hero_damp.state = DAMP_STILL;
    config = config_defaults;
    shell.nodie = 0;
  }
  void TearDown() override {
    hero_damp_reset();
    hero_play = HeroPlay{};
    config = config_defaults;
  }
};

TEST_F(HeroDamageTest, SkillScalesTheHit) {
  struct Case {
    i32 skill, amount, scaled;
  };
  // Skill 0 takes two thirds, cut to a whole number: 10 gives 6. Skill 1 leaves the amount alone
  // and Skill 2 doubles it, so 60 becomes 120 and the health stops at 0.
  const Case cases[] = {
      {0, 1, 1},  // two thirds of 1 is raised to a point
      {0, 3, 2},   {0, 10, 6}, {1, 3, 3}, {1, 10, 10}, {2, 3, 6}, {2, 60, 120},
      {0, 0, 0},  // no hit costs nothing, even at the easiest setting
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "skill " << c.skill << " amount " << c.amount);
    SetUp();
    // After SetUp(), which restores the default settings.
    config.Skill = c.skill;
    hero_damage(c.amount, nullptr);
    EXPECT_EQ(hero_play.health, std::max(100 - c.scaled, 0)) << "never below 0";
    // The knock takes the whole scaled hit, 120 in the last doubled case, even though there were
    // just 100 points to lose.
    EXPECT_EQ(hero_damp.knock, f32(c.scaled));
  }
}

TEST_F(HeroDamageTest, RedFlashIsHeldBetween75And180) {
  // At this setting the amounts arrive unscaled.
  config.Skill = 1;
  hero_damage(1, nullptr);
  EXPECT_EQ(hero_damp.flash_red, 75) << "a single point already shows";
  hero_damage(3, nullptr);
  EXPECT_EQ(hero_damp.flash_red, 150);
  hero_damage(40, nullptr);
  EXPECT_EQ(hero_damp.flash_red, 180);
}

TEST_F(HeroDamageTest, ProtectionOnlyClearsTheKnock) {
  struct Case {
    const char* what;
    void (*set)();
  };
  const Case cases[] = {
      {"after a knock-down", [] { hero_damp.safe_time = 0.5f; }},
      {"crash landing", [] { hero_damp.state = DAMP_CRASH; }},
      {"knocked over", [] { hero_damp.state = DAMP_KNOCKED; }},
      {"dying", [] { hero_damp.state = DAMP_DYING; }},
      {"the death timer's last tick", [] { hero_damp.death_timer = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // A knock left from before shows that a refused hit wipes it rather than leaving it alone.
    hero_damp.knock = 3.0f;
    c.set();
    hero_damage(10, nullptr);
    hero_damage_script(10, 90.0f);
    EXPECT_EQ(hero_play.health, 100);
    EXPECT_EQ(hero_damp.knock, 0.0f);
    EXPECT_EQ(hero_damp.flash_red, 0);
    // The unprotected rule hits anyway.
    hero_damage_raw(10, nullptr);
    EXPECT_EQ(hero_play.health, 90);
  }
}

TEST_F(HeroDamageTest, TheDeadAreNotHurtUnlessTheyCannotDie) {
  hero_play.health = 0;
  hero_damage_raw(10, nullptr);
  EXPECT_EQ(hero_damp.flash_red, 0);
  shell.nodie = 1;
  hero_damage_raw(10, nullptr);
  EXPECT_EQ(hero_damp.flash_red, 180);
  // With nodie the hit goes through and flashes, but the health still stops at 0.
  EXPECT_EQ(hero_play.health, 0);
  // TearDown() does not restore this one.
  shell.nodie = 0;
}

TEST_F(HeroDamageTest, ARideTakesTheHitInstead) {
  Alien craft{};
  craft.alive = 1;
  craft.health = 50;
  hero_damp.control_alien = &craft;
  hero_damp.control_mode = CONTROL_WORD_XD;
  hero_damage(1, nullptr);
  EXPECT_EQ(craft.health, 49);
  EXPECT_EQ(hero_play.health, 100);
  // The craft took the point, so the rider gets no knock that could throw him down.
  EXPECT_EQ(hero_damp.knock, 0.0f);
  EXPECT_EQ(hero_damp.flash_red, 75) << "the flash still shows";

  // A craft at 65000 loses nothing, where the one at 50 lost a point.
  craft.health = 65000;
  hero_damage_script(10, 0.0f);
  EXPECT_EQ(craft.health, 65000) << "indestructible";

  hero_damage_raw(10, nullptr);
  EXPECT_EQ(hero_play.health, 90) << "the raw rule passes nothing on";

  hero_damp.control_mode = CONTROL_WORD_BOARD;  // the board passes nothing on
  hero_damage(10, nullptr);
  // On the board the hit lands on the rider, 90 - 10 = 80, although control_alien is still set.
  EXPECT_EQ(hero_play.health, 80);
}

// Rounds left select the gatling sample, none the multi-fire one. A change of weapon has to stop
// the old loop and start the new one within a single call, or both would sound together.
TEST(HeroLoopSound, GatlingOrMultiFire) {
  SoundOn sound;
  level_samples = LevelSamples{};
  level_samples.gatt_fire = sound.load("GATTFIRE");
  level_samples.multi_fire = sound.load("MULTIFIRE");
  hero_play = HeroPlay{};
  hero_play.gatling_ammo = 5;
  hero_loop_sound(1);
  EXPECT_EQ(SndIsPlaying(level_samples.gatt_fire), 1);
  EXPECT_EQ(SndIsPlaying(level_samples.multi_fire), 0);
  hero_loop_sound(1);
  EXPECT_EQ(SndIsPlaying(level_samples.gatt_fire), 1) << "not restarted";
  hero_play.gatling_ammo = 0;
  hero_loop_sound(1);
  EXPECT_EQ(SndIsPlaying(level_samples.gatt_fire), 0);
  EXPECT_EQ(SndIsPlaying(level_samples.multi_fire), 1);
  // Switching off must silence either loop, whichever was running.
  hero_loop_sound(0);
  EXPECT_EQ(SndIsPlaying(level_samples.gatt_fire), 0);
  EXPECT_EQ(SndIsPlaying(level_samples.multi_fire), 0);
  level_samples = LevelSamples{};
}

}  // namespace
