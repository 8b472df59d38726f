// The sample levels' command file, loaded from a data directory as a level
// loads it and played for a while: its types set up, its arena scripts and
// the scripts of its placed aliens run without a fault.
#include <cstring>

#include "alien/alien_fixture.h"
#include "mkdata/sample_commands.h"
#include "shell/files/config_record.h"
#include "shell/memory/mem_pool.h"
#include "shell/random.h"

namespace {

class SampleLevelTest : public AlienTest {
 protected:
  void SetUp() override {
    AlienTest::SetUp();
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
    shell.pool_size_kb = 1024;
    pool_init();
    config = config_defaults;
    config.hduse = 1;
    std::snprintf(config.cddata, sizeof config.cddata, "%s", data_.path().c_str());
    std::strcpy(shell.traverse_dir, "TRAVERSE");
    make_arenas({"ROOM1", "HALL1", "c1"});
  }
  void TearDown() override {
    for (Alien& a : alien_pool.records)
      if (a.alive) alien_free(&a);
    AlienTest::TearDown();
    pool_free();
    EXPECT_EQ(mem_heap.stats.current_allocs, 0u);
    mem_heap_forget();
    config = config_defaults;
  }
  // An alien placed as arena spawning places it: a clone of its type, the
  // set-up script of its arena and type run once, then its main script.
  Alien* place(Arena& arena, const char* type, int id) {
    const i32 t = [&] {
      for (i32 i = 0; i < ENEMY_TABLE_SIZE; ++i)
        if (std::strcmp(enemy_table.entries[size_t(i)].name, type) == 0) return i;
      return -1;
    }();
    EXPECT_GE(t, 0) << type;
    Alien* a = alien_alloc(&arena);
    a->type = alien_type_clone(enemy_table.entries[size_t(t)]);
    a->type_index = u16(t);
    a->id = u16(id);
    a->resume = cmi_find_code(cmi_init_scripts(), std::string(arena.name) + "$" + type);
    alien_run_commands(*a);
    const std::string key = std::string(arena.name) + "$" + type + (id >= 0 ? "_" + std::to_string(id) : "");
    a->resume = cmi_find_code(cmi_main_scripts(), key);
    EXPECT_NE(a->resume, nullptr) << key;
    return a;
  }
  TempDir data_;
};

TEST_F(SampleLevelTest, TheLevelPlaysItsScripts) {
  std::string error;
  const auto files = mkdata::sample_command_files(error);
  // One for each level directory of TRAVERSE, and a copy in TRAVSMAL of
  // each level the campaign plays (LEVEL3 to LEVEL8).
  ASSERT_EQ(files.size(), 8u + 6u) << error;
  ASSERT_EQ(files[0].first, "TRAVERSE/LEVEL1/LEVEL1.CMI");
  ASSERT_TRUE(data_.write(files[0].first, files[0].second));
  command_file_load(1);
  EXPECT_EQ(command_file.name, "TRAVERSE\\LEVEL1\\LEVEL1.CMI");

  setup_enemy_table({command_file.image, command_file.size}, command_file.name,
                    u32(cmi_enemy_types() - command_file.image), enemy_table.entries, ENEMY_TABLE_SIZE);
  enemy_table_link_variants();
  const AlienType* table = enemy_table.entries.data();
  EXPECT_STREQ(table[0].name, "EXPLODE");
  EXPECT_STREQ(table[2].name, "XG");
  EXPECT_EQ(table[2].variant, &table[3]);
  EXPECT_EQ(table[2].body_part, 0);
  EXPECT_EQ(table[2].head_parts, 0b10u);
  EXPECT_EQ(table[2].ref_points[0][0], 2.4f);

  for (Arena& arena : arenas_) {
    arena.script_alien.type = &enemy_table.entries[0];
    arena.script_alien.arena = &arena;
    arena.script_alien.resume = cmi_find_script(arena.name);
    EXPECT_NE(arena.script_alien.resume, nullptr) << arena.name;
  }
  Alien* soldiers[] = {place(arena(0), "XG", 0), place(arena(0), "XG", 1)};
  Alien* sentry = place(arena(1), "XF", 0);
  place(arena(1), "CRATE", -1);
  EXPECT_EQ(sentry->vars[1], 2.0f);  // set up by its arena's set-up script

  hero_damp.pos = {1000.0f, 1000.0f, 0.0f};  // far out of the sentry's sight
  game_srand(12345);
  for (int frame = 0; frame < 40 * 30; ++frame) {
    for (Arena& arena : arenas_) {
      alien_run_commands(arena.script_alien);
      for (Alien* a = arena.alien_chain; a; a = a->next)
        if (a->alive && a->resume) alien_run_commands(*a);
    }
  }
  EXPECT_EQ(hero_damp.script_flags & 1, 1u);  // the courtyard's ten seconds
  EXPECT_EQ(arena(1).vars[1], 1.0f);             // the hall saw them
  for (Alien* s : soldiers) {
    EXPECT_GE(s->vars[1], 3.0f);  // rounds of the courtyard
    EXPECT_NE(s->resume, nullptr);
  }
  EXPECT_GE(sentry->vars[3], 2.0f);  // rounds of the sentry
  for (const char* fault : {"bad command stream", "Unknown command", "looped", "Gosub"})
    EXPECT_FALSE(logged(fault)) << log_text();
}

}  // namespace
