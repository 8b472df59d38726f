// The pool of 400 aliens: the free list, the arena chains, recycling when
// the pool is empty, freeing in two steps and the retired types.
#include "alien/actors/alien_pool.h"

#include <cstring>

#include "alien/alien_fixture.h"
#include "shell/files/config_record.h"

namespace {

class AlienPoolTest : public AlienTest {
 protected:
  void SetUp() override {
    AlienTest::SetUp();
    const char* names[] = {"EXPLODE", "SHARED", "XG", "XF", "BOLT", "BIGBOLT", "OTHER"};
    // The pool decides what may be recycled by type, so the table needs these names even though no
    // models are loaded.
    for (u16 i = 0; i < 7; ++i) std::strcpy(enemy_table.entries[i].name, names[i]);
  }
  static u16 type_named(const char* name) {
    for (u16 i = 0; i < ENEMY_TABLE_SIZE; ++i)
      if (std::strcmp(enemy_table.entries[i].name, name) == 0) return i;
    return ALIEN_NO_TYPE;
  }
  // Follows the links without looking at the alive flag, so dead records that await the reaper are
  // listed too.
  static std::vector<Alien*> chain(const Arena& a) {
    std::vector<Alien*> out;
    for (Alien* p = a.alien_chain; p; p = p->next) out.push_back(p);
    return out;
  }
  static size_t free_count() {
    size_t n = 0;
    for (Alien* p = alien_pool.free_list; p; p = p->next) ++n;
    return n;
  }
};

TEST_F(AlienPoolTest, RecordsComeOffTheFreeListInOrderAndHeadTheirChain) {
  Alien* a = alien_alloc(&arena(1));
  Alien* b = alien_alloc(&arena(1));
  EXPECT_EQ(a, &alien_pool.records[0]);
  EXPECT_EQ(b, &alien_pool.records[1]);
  // New records are put in front, so a chain reads from newest to oldest.
  EXPECT_EQ(chain(arena(1)), (std::vector<Alien*>{b, a}));
  EXPECT_EQ(b->arena, &arena(1));
  EXPECT_EQ(b->alive, 1);
  EXPECT_EQ(free_count(), size_t(ALIEN_POOL_SIZE - 2));
  // Without an arena there is no chain to join, so the request is refused although the pool still
  // has free records.
  EXPECT_EQ(alien_alloc(nullptr), nullptr);
}

TEST_F(AlienPoolTest, AFullPoolRecyclesOnlyPlainSoldiersAndShotsOfFarArenas) {
  // The table spells out the rule. The arena must be neither the current one nor its neighbour. An
  // XG or XF must also have no death script, not be inert and have ordinary health, with 65000
  // counting as unable to die; the two BOLT types need no such check, and no other type is taken.
  struct Case {
    const char* what;
    const char* type;
    int arena;  // 0 current, 1 neighbour, 2 far
    bool death_script, inert;
    i32 health;
    bool recycled;
  } cases[] = {
      {"plain XG far away", "XG", 2, false, false, 10, true},
      {"plain XF far away", "XF", 2, false, false, 10, true},
      {"XG with a death script", "XG", 2, true, false, 10, false},
      {"inert XF", "XF", 2, false, true, 10, false},
      {"XG that cannot die", "XG", 2, false, false, 65000, false},
      {"BOLT whatever its state", "BOLT", 2, true, true, 65000, true},
      {"BIGBOLT", "BIGBOLT", 2, false, false, 10, true},
      {"XG in the current arena", "XG", 0, false, false, 10, false},
      {"XG in the neighbour arena", "XG", 1, false, false, 10, false},
      {"any other type", "OTHER", 2, false, false, 10, false},
      {"the explosion type", "EXPLODE", 2, false, false, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last case left the pool full, so the fixture is set up again for each one.
    SetUp();
    hero_damp.neighbour_arena = &arena(1);
    Alien* candidate = alien_alloc(&arena(size_t(c.arena)));
    candidate->type_index = type_named(c.type);
    // Only the address matters here: a pointer that is not null marks the alien as having a death
    // script, and the script is not run.
    static const u8 death_script = 0xFF;
    candidate->death_script = c.death_script ? &death_script : nullptr;
    candidate->flags[0] = c.inert ? AF0_INERT : 0;
    candidate->health = c.health;
    // The count is taken once, before the pool shrinks. The fillers are of a type that is not
    // recycled, so the candidate is the one record that could be given out.
    for (size_t n = free_count(); n > 0; --n) alien_alloc(&arena(2))->type_index = type_named("OTHER");

    Alien* got = alien_alloc(&arena(0));
    if (c.recycled) {
      EXPECT_EQ(got, candidate);
      EXPECT_EQ(got->arena, &arena(0));
      // The record comes back wiped: the candidate's index was not 0 in any recycled case, and its
      // health was 10 or more.
      EXPECT_EQ(got->type_index, 0);
      EXPECT_EQ(got->health, 0);
      EXPECT_EQ(chain(arena(0)).front(), got);
    } else {
      EXPECT_EQ(got, nullptr);
      EXPECT_TRUE(logged("No Aliens available!"));
    }
  }
}

TEST_F(AlienPoolTest, FreeingLeavesADeadRecordUntilTheReaper) {
  Alien* keep = alien_alloc(&arena(0));
  Alien* gone = alien_alloc(&arena(0));
  Alien* other_arena = alien_alloc(&arena(1));
  keep->follow = gone;
  keep->attach_to = gone;
  other_arena->linked = gone;
  arena(2).script_alien.follow = gone;
  hero_damp.control_alien = gone;
  hero_damp.special_alien_1 = gone;
  // This one points at an alien that stays, to show that only references to the freed alien are
  // cleared.
  hero_damp.target_alien = keep;
  alien_pool.tracked_alien = gone;
  // An alien in this mode holds the alert, so freeing it must start the countdown that ends the
  // alert, checked below as 10.
  gone->motion_mode = 15;  // sounds the alert
  gone->health = 7;
  config = config_defaults;
  // Control of the alien is lost when it is freed, and under the default configuration that costs
  // 50 of these 100.
  hero_play.health = 100;

  alien_free(gone);
  EXPECT_EQ(hero_play.health, 50) << "losing the ridden alien hurts the hero";
  EXPECT_EQ(gone->alive, 0);
  EXPECT_EQ(gone->health, 0);
  EXPECT_EQ(gone->arena, &arena(0));
  // The dead record keeps its arena and its link, so code that is walking the chain when an alien
  // dies can still step on from it.
  EXPECT_EQ(chain(arena(0)), (std::vector<Alien*>{gone, keep}));
  EXPECT_EQ(keep->follow, nullptr);
  EXPECT_EQ(keep->attach_to, nullptr);
  EXPECT_EQ(other_arena->linked, nullptr);
  EXPECT_EQ(arena(2).script_alien.follow, nullptr);
  EXPECT_EQ(hero_damp.control_alien, nullptr);
  EXPECT_EQ(hero_damp.special_alien_1, nullptr);
  EXPECT_EQ(hero_damp.target_alien, keep);
  EXPECT_EQ(alien_pool.tracked_alien, nullptr);
  EXPECT_EQ(hero_damp.alert_end_timer, 10);

  const size_t free_before = free_count();
  arena_reap_aliens(&arena(0));
  EXPECT_EQ(chain(arena(0)), (std::vector<Alien*>{keep}));
  // The reaped record goes to the head of the free list and is therefore the next one given out.
  EXPECT_EQ(alien_pool.free_list, gone);
  EXPECT_EQ(free_count(), free_before + 1);
}

TEST_F(AlienPoolTest, FreeingReleasesAClonedTypeButNotTheSharedEntries) {
  mem_heap_forget();
  MemInit(0xFFFFFFFF);
  AlienType* clone = alien_type_create("CRATE", 2, 2, 2);
  // Counted after the clone was made, so releasing its two blocks brings the number to two below
  // this.
  const u32 blocks = mem_heap.stats.current_allocs;
  Alien* a = alien_alloc(&arena(0));
  Alien* b = alien_alloc(&arena(0));
  Alien* c = alien_alloc(&arena(0));
  a->type = clone;
  b->type = &enemy_table.entries[0];
  c->type = &enemy_table.entries[1];
  alien_free(a);
  EXPECT_EQ(mem_heap.stats.current_allocs, blocks - 2);
  // The types of these two are entries of the table and not blocks of the heap, so freeing the
  // aliens must leave the block count alone.
  alien_free(b);
  alien_free(c);
  EXPECT_EQ(mem_heap.stats.current_allocs, blocks - 2);
  EXPECT_STREQ(enemy_table.entries[0].name, "EXPLODE");
}

TEST_F(AlienPoolTest, ARecordMissingFromItsChainAsksTheGameToQuit) {
  Alien* a = alien_alloc(&arena(0));
  a->health = 3;
  a->arena = &arena(1);  // claims an arena whose chain does not hold it
  // The search goes through the chain of arena 1, finds nothing and asks for the end of the game.
  // The record is neither wiped nor moved, so it keeps its health and its place in arena 0.
  alien_unchain(a);
  EXPECT_TRUE(logged("Cannot delete alien from chain because its not in it!!"));
  EXPECT_EQ(shell.quit_requested, 1);
  EXPECT_EQ(a->health, 3);
  EXPECT_EQ(chain(arena(0)), (std::vector<Alien*>{a}));
}

TEST_F(AlienPoolTest, RetiredTypesLive255ReapsOfTheCurrentArena) {
  mem_heap_forget();
  MemInit(0xFFFFFFFF);
  AlienType* retired = alien_type_create("DEBRIS", 1, 1, 1);
  retired->countdown = 255;
  enemy_table.retired_types = retired;
  // 300 is more than the whole countdown, so the type would be gone by now if reaps of an arena
  // other than the current one counted.
  for (int i = 0; i < 300; ++i) arena_reap_aliens(&arena(1));
  EXPECT_EQ(enemy_table.retired_types, retired);
  // These take the countdown from 255 to 1, one short of the release, so the exact reap that frees
  // the type is pinned down.
  for (int i = 0; i < 254; ++i) arena_reap_aliens(&arena(0));
  EXPECT_EQ(enemy_table.retired_types, retired);
  const u32 blocks = mem_heap.stats.current_allocs;
  arena_reap_aliens(&arena(0));
  EXPECT_EQ(enemy_table.retired_types, nullptr);
  EXPECT_EQ(mem_heap.stats.current_allocs, blocks - 2);
}

}  // namespace
