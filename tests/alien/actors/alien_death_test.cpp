// Alien death: death scripts, blow-ups with their sound, flash, debris type
// and explosion, and falling out of the world.
#include "alien/actors/alien_death.h"

#include <cmath>

#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_pose.h"
#include "alien/alive_fixture.h"
#include "alien/overlay_entry_fixture.h"
#include "level/effects/chunk.h"
#include "mkdata/arena_writer.h"
#include "render/overlay.h"
#include "alien/sound_fixture.h"

namespace {

class DeathTest : public AliveTest {
 protected:
  void SetUp() override {
    AliveTest::SetUp();
    mkdata::CommandFileSource s;
    std::vector<mkdata::CmiEnemyType> types = standard_types();
    // XFD is listed by name with no model of its own, so a blow-up of an XF has to find its debris
    // model in the overlay.
    types.push_back({"XFD", {}});
    s.enemy_types = types;
    s.script = R"(
dying:
    AddVar own.0 1
    EndRun
)";
    load_level(s);
    hero_at(0, 0, 0);
    // The fall-out limit lies 150 below this value, so a floor of -10 puts it at -160.
    arena(0).bounds[2] = -10.0f;
  }
  void TearDown() override {
    // The overlay state is global and one test points it at a buffer of its own, so it is reset
    // before the next test can look anything up through it.
    overlay = OverlayState{};
    AliveTest::TearDown();
  }
  // The explosion made by the last blow-up in the arena.
  Alien* explosion_in(Arena& a) {
    // Explosions share table entry 0 itself and take no clone, so comparing addresses is enough to
    // tell them apart. Dead records stay chained until they are reaped and have to be skipped.
    for (Alien* x = a.alien_chain; x; x = x->next)
      if (x->alive && x->type == &enemy_table.entries[0]) return x;
    return nullptr;
  }
};

TEST_F(DeathTest, ADeathScriptTakesOverOnceAndASecondKillBlowsTheAlienUp) {
  Alien& a = spawn("XG", {10, 0, 0});
  a.death_script = at("dying");
  // The motion mode and the wait are set to non-zero values only so that the takeover can be seen
  // to clear them.
  a.motion_mode = 43;
  a.wait = 2.0f;
  const f32 at_point[3] = {10, 0, 0};
  alien_kill(&a, at_point, 0.0f);
  EXPECT_TRUE(a.alive);
  EXPECT_EQ(a.health, 0);
  EXPECT_TRUE(a.flags[0] & AF0_INERT);
  EXPECT_EQ(a.motion_mode, 0);
  EXPECT_EQ(a.wait, 0.0f);
  EXPECT_EQ(a.resume, at("dying"));
  // Both resume points move to the death script; if this one were left alone, it would still lead
  // back to what ran before.
  EXPECT_EQ(a.wait_resume, at("dying"));
  // Clearing the pointer is what makes the takeover happen once: the second kill finds no death
  // script and goes on to the blow-up.
  EXPECT_EQ(a.death_script, nullptr);
  EXPECT_EQ(explosion_in(arena(0)), nullptr);

  alien_kill(&a, at_point, 0.0f);
  EXPECT_FALSE(a.alive);
  ASSERT_NE(explosion_in(arena(0)), nullptr);
  alien_kill(&a, at_point, 0.0f);  // a freed record is not blown up again
}

struct FlashCase {
  const char* what;
  f32 distance;
  i32 before, after;
};

// The cases follow one rule: 1000 divided by the distance from the hero is added to the flash and
// the sum is held to 150. At 20 that is 50 and at 5 it is 200, cut to 150.
TEST_F(DeathTest, TheFlashGrowsWithNearnessAndStaysWithinItsLimit) {
  // On top of a flash of 140 the sum would be 190, so the limit applies to the total and not to
  // the part added. At 1e-30 the quotient is about 1e33, far more than an i32 can hold, so it must
  // be limited before it is converted. Distance 0 would divide by zero and adds nothing.
  const FlashCase cases[] = {
      {"20 away adds 50", 20, 0, 50},
      {"5 away adds 200, held to 150", 5, 0, 150},
      {"on top of a flash", 20, 140, 150},
      {"at the hero's feet it cannot overflow", 1e-30f, 0, 150},
      {"at no distance nothing is added", 0, 30, 30},
  };
  for (const FlashCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The flash is a global that builds up from one blow-up to the next, so each case starts from
    // its own value.
    hero_damp.flash_blast = c.before;
    Alien& a = spawn("XG");
    const f32 point[3] = {c.distance, 0, 0};
    alien_blow_up(&a, point, 0.0f);
    EXPECT_EQ(hero_damp.flash_blast, c.after);
  }
}

TEST_F(DeathTest, TheExplosionIsScaledToTheHeightOfWhatBlewUp) {
  camera_block.position[0] = 100.0f;
  Alien& a = spawn("XG", {10, 0, 0});  // 5 high; the explosion model is 4 high
  hero_at(0, 20, 0);
  alien_kill_facing_hero(&a);
  Alien* e = explosion_in(arena(0));
  ASSERT_NE(e, nullptr);
  // The ratio of the heights, 5 / 4, times 1.5 gives 1.875.
  EXPECT_FLOAT_EQ(e->scale, 5.0f / 4.0f * 1.5f);
  EXPECT_EQ(e->pos[2], 3.0f) << "3 above its feet";
  // The hero is 10 back along x and 20 along y, so the heading is 180 - 63.4, about 116.6 degrees.
  EXPECT_NEAR(e->heading, 180.0f - std::atan2(20.0, 10.0) * 57.29577951308232, 1e-3) << "toward the hero";
  // With both headings equal the explosion shows no turn in its first frame.
  EXPECT_EQ(e->heading, e->prev_heading);
  EXPECT_NEAR(e->pitch, std::atan2(2.0, 90.0) * 57.29577951308232, 1e-3) << "toward the camera";
  EXPECT_TRUE(e->flags[0] & AF0_INERT);
  EXPECT_EQ(e->health, 0);
  EXPECT_EQ(e->anim_frame, -1);

  Alien& crate = spawn("CRATE");  // 2 high
  crate.part_hidden = ~0u;        // nothing shown: no height to measure
  // The spawn posed the crate with its parts shown, so it is posed again to make the measured
  // bounds follow the new mask.
  alien_pose(crate);
  const f32 point[3] = {0, 0, 0};
  alien_blow_up(&crate, point, 0.0f);
  // Without a usable height the ratio counts as 1 and just the factor 1.5 is left.
  EXPECT_FLOAT_EQ(arena(0).alien_chain->scale, 1.5f);
}

TEST_F(DeathTest, TheDeathSoundOrTheExplosionSoundIsHeard) {
  SoundOn sound;
  SndSample* bang = sound.load("EXPLODE");
  SndSample* splat = sound.load("SPLAT");
  level_samples.explode = bang;
  Alien& a = spawn("XG");
  a.death_sound = "SPLAT";
  const f32 point[3] = {0, 0, 0};
  alien_blow_up(&a, point, 0.0f);
  EXPECT_EQ(SoundOn::playing(splat), 1);
  // The alien's own death sound takes the place of the explosion sound; the two are not mixed.
  EXPECT_EQ(SoundOn::playing(bang), 0);
  Alien& b = spawn("XG");
  b.death_sound = "";
  alien_blow_up(&b, point, 0.0f);
  EXPECT_EQ(SoundOn::playing(bang), 1);
  Alien& c = spawn("XG");
  alien_fall_out(&c);
  EXPECT_EQ(SoundOn::playing(bang), 1) << "falling out is silent";
}

// Chunks of the arena by priority: 30 debris, 20 shards, 5 the sprite shower.
int chunks_of(const Arena& a, i32 priority) {
  int n = 0;
  for (const Chunk* c = a.chunks.first; c; c = c->next) n += c->priority == priority;
  return n;
}

TEST_F(DeathTest, DebrisComesFromTheVariantsPartsNotHiddenOnTheAlienOrFromShards) {
  // The chunk pool is global, so it is emptied before the counts start and again at the end, and
  // the arena gets an empty list that belongs to it.
  chunk_pool_init();
  arena(0).chunks = ChunkList{nullptr, nullptr, &arena(0)};
  shell.extra_effects = 0;
  const f32 point[3] = {0, 0, 0};
  Alien& a = spawn("XG");
  a.part_hidden = 0b10;  // its HEAD: XGD's BODY and ARM fly off
  alien_blow_up(&a, point, 0.0f);
  // XGD has three parts and the mask hides one of them, which leaves two pieces.
  EXPECT_EQ(chunks_of(arena(0), 30), 2);
  EXPECT_EQ(chunks_of(arena(0), 5), 0) << "no shower without the extras";
  Alien& crate = spawn("CRATE");  // no CRATED: shards
  alien_blow_up(&crate, point, 0.0f);
  // The debris type is looked up by the type's name with a D added; when there is none, a fixed
  // burst of 16 shards stands in.
  EXPECT_EQ(chunks_of(arena(0), 20), 16);
  shell.extra_effects = 1;
  Alien& b = spawn("XG");
  alien_blow_up(&b, point, 0.0f);
  // The counts add up over the test: 2 pieces from the first alien and all 3 from this one, which
  // hides nothing.
  EXPECT_EQ(chunks_of(arena(0), 30), 5);
  EXPECT_EQ(chunks_of(arena(0), 5), 32);
  chunk_pool_init();
}

TEST_F(DeathTest, ADebrisTypeFromTheCommandFileIsUsedAsItIs) {
  Alien& a = spawn("XG");
  const f32 point[3] = {0, 0, 0};
  alien_blow_up(&a, point, 0.0f);
  // Debris whose model is already in the table needs no copy, so nothing is left to be released
  // later.
  EXPECT_EQ(enemy_table.retired_types, nullptr);
}

TEST_F(DeathTest, ADebrisTypeFromTheOverlayWaitsOnTheRetiredList) {
  mkdata::OverlayNamed named;
  // Both names are needed: XF so that the alien can be spawned at all, and XFD so that its debris
  // has a model.
  named.models = {{"XF", model_data(boxes({box_part("BASE", {0, 0, 0}, {1, 1, 1}, 0)}))},
                  {"XFD", model_data(boxes({box_part("BASE", {0, 0, 0}, {1, 1, 1}, 0)}))}};
  mkdata::Bytes entry;
  overlay_entry_use(entry, named);
  Alien& a = spawn("XF");
  const f32 point[3] = {0, 0, 0};
  alien_blow_up(&a, point, 0.0f);
  // The flying pieces may still use the copied type after the blow-up has returned, so it is
  // parked on this list and not freed at once.
  AlienType* retired = enemy_table.retired_types;
  ASSERT_NE(retired, nullptr);
  EXPECT_STREQ(retired->name, "XFD");
  EXPECT_EQ(retired->countdown, 255);
  EXPECT_EQ(retired->variant, nullptr);
  EXPECT_EQ(enemy_table.entries[size_t(type_of("XFD"))].part_count, 1) << "the table entry keeps the model";
  // Each reap of the current arena lowers the countdown by one: 254 of them take it from 255 to 1,
  // and the next one releases the type.
  for (int i = 0; i < 254; ++i) arena_reap_aliens(&arena(0));
  EXPECT_EQ(enemy_table.retired_types, retired);
  arena_reap_aliens(&arena(0));
  EXPECT_EQ(enemy_table.retired_types, nullptr);
}

TEST_F(DeathTest, FallingOutFreesTheAlienOrParksItWhileItDies) {
  Alien& plain = spawn("XG", {0, 0, -300});
  alien_fall_out(&plain);
  EXPECT_FALSE(plain.alive);
  EXPECT_EQ(explosion_in(arena(0)), nullptr);

  Alien& dying = spawn("XG", {0, 0, -300});
  dying.death_script = at("dying");
  dying.vel[2] = -40.0f;
  dying.flags[0] |= AF0_GRAVITY;
  alien_fall_out(&dying);
  EXPECT_TRUE(dying.alive);
  EXPECT_EQ(dying.resume, at("dying"));
  EXPECT_EQ(dying.pos[2], -160.0f) << "150 below the arena's lowest point";
  // With its speed and gravity taken away the alien stays parked at -160 and cannot fall on while
  // its death script runs.
  EXPECT_EQ(dying.vel[2], 0.0f);
  EXPECT_FALSE(dying.flags[0] & AF0_GRAVITY);

  // -100 is below the arena's floor at -10 but above the limit at -160, so the alien is not lifted
  // or lowered.
  Alien& above = spawn("XG", {0, 0, -100});  // not below the limit: left where it is
  above.death_script = at("dying");
  alien_fall_out(&above);
  EXPECT_EQ(above.pos[2], -100.0f);
}

}  // namespace
