// Blasts: damage falling off with distance to aliens, their weak points, the
// hero and breakable scenery, walls that shelter them; traced rays.
#include <gtest/gtest.h>

#include <cmath>

#include "level/effects/blast.h"
#include "level/hero/hero.h"
#include "level/hero/weapon_fixture.h"
#include "shell/files/config_record.h"

namespace {

using BlastTest = WeaponTest;

const f32 ORIGIN[3] = {0, 0, 0};

TEST_F(BlastTest, AlienDamageFallsOffFromTheRimOfItsBox) {
  // Box 2 x 2 x 2: its half-diagonal squared (3) comes off the squared
  // distance; damage 150 x (25 - d) / 25, truncated.
  struct Case {
    f32 x, y;
    i32 loss;
  };
  const Case cases[] = {{5, 0, 121}, {10, 0, 90}, {0, 20, 30}, {0, 25, 0}, {0, 26, 0}, {-4, -3, 121}};
  std::vector<Alien*> aliens;
  for (const Case& c : cases) aliens.push_back(&alien_at(A, c.x, c.y, 0));
  blast_damage(ORIGIN, 150, 25.0f, 0, nullptr, BLAST_ALIENS, SHOT_HIT_KIND);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(aliens[i]->health, 1000 - cases[i].loss);
    if (cases[i].loss) {
      EXPECT_EQ(aliens[i]->hit_part, HIT_PART_WHOLE);
      EXPECT_EQ(aliens[i]->state_byte, SHOT_HIT_KIND);
      EXPECT_FLOAT_EQ(aliens[i]->mark_point[0], cases[i].x);
    } else {
      EXPECT_EQ(aliens[i]->hit_part, 0);
    }
  }
  // A kill blows the alien up.
  Alien& weak = alien_at(A, 0, -5, 0, 100);
  blast_damage(ORIGIN, 150, 25.0f, 1, nullptr, BLAST_ALIENS, SHOT_HIT_KIND);
  EXPECT_FALSE(weak.alive);
  // The heading points from the blast to the alien.
  EXPECT_NEAR(aliens[2]->hit_heading, 90.0f, 1e-4f);
  EXPECT_NEAR(aliens[5]->hit_heading, 216.8699f, 1e-3f);
}

TEST_F(BlastTest, AWallSheltersAliensAndAStruckAlienTakesTheFullDamage) {
  const f32 near_wall[3] = {18, 0, 0};
  Alien& behind = alien_at(A, 22, 0, 0);
  Alien& before = alien_at(A, 14, 0, 0);
  Alien& struck_far = alien_at(A, 0, 24, 0);
  Alien& untouchable = alien_at(A, 0, 10, 0);
  untouchable.blast_reach_max = -1.0f;
  Alien& indestructible = alien_at(A, 16, 2, 0, ALIEN_INDESTRUCTIBLE);
  blast_damage(near_wall, 150, 25.0f, 0, &struck_far, BLAST_ALIENS, 3);
  EXPECT_EQ(behind.health, 1000);
  EXPECT_EQ(behind.hit_part, 0);
  EXPECT_EQ(before.health, 1000 - 128);
  EXPECT_EQ(struck_far.health, 1000 - 150);
  EXPECT_FLOAT_EQ(struck_far.mark_point[1], 24.0f);
  EXPECT_EQ(untouchable.health, 1000);
  // Not drained, but marked as hit.
  EXPECT_EQ(indestructible.health, ALIEN_INDESTRUCTIBLE);
  EXPECT_EQ(indestructible.hit_part, HIT_PART_WHOLE);
  EXPECT_EQ(indestructible.state_byte, 3);

  // A struck alien out of reach is spared too.
  struck_far.health = 1000;
  struck_far.blast_reach_max = -1.0f;
  blast_damage(near_wall, 150, 25.0f, 0, &struck_far, BLAST_ALIENS, 3);
  EXPECT_EQ(struck_far.health, 1000);
}

// An object lying on a face may sit a float's hair behind it; its blast
// still reaches what stands before the face, aliens and hero alike. The
// wall still shelters from a blast that stands clear of it.
TEST_F(BlastTest, TheFaceABlastRestsOnShieldsNothingFromIt) {
  hero_damp.pos = {14, 3, -1};
  hero_play_reset();
  hero_play.health = 100;
  Alien& before = alien_at(A, 14, 0, 0);
  const f32 on_the_wall[3] = {std::nextafter(20.0f, 30.0f), 0, 0};
  blast_damage(on_the_wall, 150, 25.0f, 0, nullptr, BLAST_ALIENS | BLAST_HERO, 3);
  EXPECT_EQ(before.health, 1000 - 115);
  EXPECT_LT(hero_play.health, 100);

  before.health = 1000;
  hero_play.health = 100;
  const f32 behind[3] = {21, 0, 0};
  blast_damage(behind, 150, 25.0f, 0, nullptr, BLAST_ALIENS | BLAST_HERO, 3);
  EXPECT_EQ(before.health, 1000);
  EXPECT_EQ(hero_play.health, 100);
}

TEST_F(BlastTest, WeakPointsLoseHitPointsAndADestroyedOneIsTheHitPart) {
  // Part WP1 lies at x = 5 (121 damage), WP2 at x = 4 (127).
  struct Case {
    const char* what;
    u32 hidden;
    i16 hp0, hp1;
    i32 loss;
    u8 hit_part;
  };
  const Case cases[] = {
      {"the nearer part destroyed", 0, 4, 0, 127, 2},
      {"that part already gone", 2, 4, 125, 121, HIT_PART_WHOLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Alien& a = alien_at(A, 5, 0, 0);
    weak_points(a, 125);
    a.part_hidden = c.hidden;
    blast_damage(ORIGIN, 150, 25.0f, 1, nullptr, BLAST_ALIENS, SHOT_HIT_KIND);
    EXPECT_EQ(a.behaviour.weak.part_hp[0], c.hp0);
    EXPECT_EQ(a.behaviour.weak.part_hp[1], c.hp1);
    EXPECT_EQ(a.health, 1000 - c.loss);
    EXPECT_EQ(a.hit_part, c.hit_part);
    if (c.hit_part != HIT_PART_WHOLE) {
      EXPECT_EQ(a.mark_part, c.hit_part);
    }
    alien_free(&a);
  }
}

TEST_F(BlastTest, WeakPointNamesAreCheckedWithinTheName) {
  Alien& a = alien_at(A, 0, 0, 0);
  weak_points(a, 1);
  ModelPart p{};
  struct Case {
    const char* name;
    i32 len;
    bool weak;
  };
  const Case cases[] = {{"WP1", 2, true}, {"WPX", 2, false}, {"WQ1", 2, false}, {"WP", 2, false},
                        {"WP12345678A", 11, false}, {"7", 0, true}, {"WP1", -1, false}, {"WP1", 40, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(p.name, 0, sizeof p.name);
    std::memcpy(p.name, c.name, std::strlen(c.name));
    a.behaviour.weak.weak_prefix_len = c.len;
    EXPECT_EQ(part_is_weak_point(a, p), c.weak);
  }
  // A name that fills its field without a terminator.
  std::memcpy(p.name, "WPWPWPWPWPWP", 12);
  a.behaviour.weak.weak_prefix_len = 12;
  EXPECT_FALSE(part_is_weak_point(a, p));
}

TEST_F(BlastTest, TheHeroCountsAsTwiceAsFarAndIsShelteredByWalls) {
  force_feedback.ForceFeedbackActive = force_feedback.ready = 1;
  config.JoyOn = 1;
  struct Case {
    const char* what;
    f32 blast_x;
    Vec3 hero;
    bool hurt;
    i32 magnitude;
  };
  // The hero's point is 1 above his feet: 3 away counts as 6, so
  // 10 x (25 - 6) / 25 = 7.
  const Case cases[] = {
      {"near", 0, {0, 3, -1}, true, 7000},
      {"13 away counts as 26", 0, {0, 13, -1}, false, 0},
      {"behind the wall", 18, {22, 0, -1}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    force_feedback.effect.impact_magnitude = 0;
    hero_damp.pos = c.hero;
    hero_damp.knock = 1.0f;
    hero_play_reset();
    hero_play.health = 100;
    const f32 point[3] = {c.blast_x, 0, 0};
    blast_damage(point, 10, 25.0f, 1, nullptr, BLAST_HERO | BLAST_ALIENS, SHOT_HIT_KIND);
    // A hurt hero's knock-down gathers the damage taken, and the blast
    // doubles it.
    const i32 taken = 100 - hero_play.health;
    EXPECT_EQ(taken > 0, c.hurt);
    EXPECT_EQ(hero_damp.knock, c.hurt ? 2.0f * f32(1 + taken) : 1.0f);
    EXPECT_EQ(force_feedback.effect.impact_magnitude, c.magnitude);
  }
  // A radius of nothing hurts nothing.
  hero_damp.pos = {0, 0, -1};
  Alien& a = alien_at(A, 0, 0, 0);
  blast_damage(ORIGIN, 150, 0.0f, 1, &a, BLAST_HERO | BLAST_ALIENS | BLAST_SCENERY, SHOT_HIT_KIND);
  EXPECT_EQ(hero_damp.knock, 1.0f);
  EXPECT_EQ(a.health, 1000);
  force_feedback_reset();
  config.JoyOn = 0;
}

TEST_F(BlastTest, EachSceneryGroupIsHitOnceWithTheBlastsAction) {
  // Both triangles of the wall in group 3, which answers kind 4 (the blast
  // of anything but the hero); its handler counts the amounts.
  for (Face& f : wall_.faces_) f.flags = 3u << FACE_GROUP_SHIFT;
  A.block = wall_.block();
  A.groups.handler[2] = 1;
  A.groups.handler_kind[2] = 0x04;
  const f32 point[3] = {10, 0, 0};
  // Face 0's centre (20, 50/3, -50/3): 150 x (40 - 25.60) / 40 = 53.
  blast_damage(point, 150, 40.0f, 0, nullptr, BLAST_SCENERY, SHOT_HIT_KIND);
  EXPECT_EQ(A.groups.hits[2], 53);
  EXPECT_FLOAT_EQ(face_break.point[0], 20.0f);
  blast_damage(point, 150, 40.0f, 1, nullptr, BLAST_SCENERY, SHOT_HIT_KIND);
  EXPECT_EQ(A.groups.hits[2], 53) << "the hero's blast is kind 3";
  blast_damage(point, 150, 25.0f, 0, nullptr, BLAST_SCENERY, SHOT_HIT_KIND);
  EXPECT_EQ(A.groups.hits[2], 53) << "the centres lie beyond the radius";
  for (Face& f : wall_.faces_) f.flags |= FACE_NOT_SOLID;
  blast_damage(point, 150, 40.0f, 0, nullptr, BLAST_SCENERY, SHOT_HIT_KIND);
  EXPECT_EQ(A.groups.hits[2], 53) << "excluded faces";
}

TEST_F(BlastTest, RayTraceFindsAliensButAWallWins) {
  Alien& a = alien_at(A, 10, 0, 0);
  a.flags[0] = 0x02;
  const f32 dir[3] = {2, 0, 0};
  struct Case {
    const char* what;
    i32 flags;
    u32 exclude, require;
    f32 length;
    i32 result;
    bool alien;
    bool wall;
    f32 out_x;
  };
  const Case cases[] = {
      {"the wall wins", TRACE_ALIENS | TRACE_WALLS | TRACE_NORMALISE, 0, 0, 30, 1, false, true, 20},
      {"aliens only", TRACE_ALIENS | TRACE_NORMALISE, 0, 0, 30, 1, true, false, 30},
      {"short of the wall", TRACE_ALIENS | TRACE_WALLS | TRACE_NORMALISE, 0, 0, 15, 1, true, false, 15},
      {"not normalised", TRACE_ALIENS | TRACE_WALLS, 0, 0, 7.5f, 1, true, false, 15},
      {"excluded", TRACE_ALIENS | TRACE_NORMALISE, 0x02, 0, 15, 0, false, false, 15},
      {"required bit missing", TRACE_ALIENS | TRACE_NORMALISE, 0, 0x100, 15, 0, false, false, 15},
      {"required bit present", TRACE_ALIENS | TRACE_NORMALISE, 0, 0x102, 15, 1, true, false, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    f32 out[3];
    Alien* hit = &a;
    const Face* face = nullptr;
    EXPECT_EQ(ray_trace(ORIGIN, dir, c.length, out, &hit, &face, c.flags, c.exclude, c.require), c.result);
    EXPECT_EQ(hit, c.alien ? &a : nullptr);
    EXPECT_EQ(face != nullptr, c.wall);
    EXPECT_FLOAT_EQ(out[0], c.out_x);
  }
  // A direction of no length is a point: nothing, and no division by zero.
  const f32 none[3] = {0, 0, 0};
  f32 out[3];
  EXPECT_EQ(ray_trace(ORIGIN, none, 30, out, nullptr, nullptr, TRACE_WALLS | TRACE_NORMALISE, 0, 0), 0);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
}

TEST_F(BlastTest, TheAirStrikeAimNeedsAPointInClearView) {
  Alien& a = alien_at(A, 10, 0, 0);
  (void)a;
  camera_block.position[0] = 0;
  camera_block.forward[0] = 1;  // the camera looks along +x, at the alien
  f32 out[3];
  EXPECT_EQ(aim_target_visible(out), 1);
  EXPECT_FLOAT_EQ(out[0], 20.0f - 1.0f) << "the wall, a step back toward the eye";
  hero_damp.busy_flag = 1;
  EXPECT_EQ(aim_target_visible(out), 0);
}

}  // namespace
