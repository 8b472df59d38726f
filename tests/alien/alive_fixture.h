// Aliens that live: a level's worth of alien state (the alien fixture) with
// the heap watched for leaks, a frame clock at the nominal rate, a camera,
// an enemy table built from the command file's types, and helpers to
// spawn aliens and to put data records into the command file.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "alien/actors/alien_create.h"
#include "alien/actors/alien_type.h"
#include "alien/alien_fixture.h"
#include "level/hero/bullet.h"
#include "level/traverse/camera.h"
#include "level/effects/chunk.h"
#include "level/level_samples.h"
#include "level/hero/sniper.h"
#include "level/traverse/traverse.h"
#include "mkdata/anim_writer.h"
#include "shell/random.h"

using mkdata::box_part;
using mkdata::ModelSource;

// A model of box parts (named), with its materials and reference points.
inline ModelSource boxes(std::vector<mkdata::ModelPartSource> parts, std::vector<std::string> materials = {"PANEL"},
                         std::vector<std::array<f32, 3>> refs = {}) {
  return mkdata::box_model(std::move(materials), std::move(parts), std::move(refs));
}

class AliveTest : public AlienTest {
 protected:
  void SetUp() override {
    AlienTest::SetUp();
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
    main_clock.smoothed = 1.0f;
    camera_block = CameraBlock{};
    SniperView = 0;
    level_samples = LevelSamples{};
    hole_image = BankImage{};
    bullets = {};
    chunk_pool_init();  // every test starts with all chunks free, whatever ran before
    game_srand(1);
  }
  void TearDown() override {
    for (Alien& a : alien_pool.records)
      if (a.alive) alien_free(&a);
    // Debris chunks own their models' memory.
    for (Chunk& c : chunk_state.pool)
      if (c.live) chunk_release(&c);
    AlienTest::TearDown();
    EXPECT_EQ(mem_heap.stats.current_allocs, 0u);
    mem_heap_forget();
    camera_block = CameraBlock{};
  }

  // The types every test of living aliens can use: the explosion (entry 0,
  // one part 4 high), the soldier XG with its debris XGD, a crate, the
  // decoy SW_DUMMY and a sentry XF whose model comes from the overlay.
  static std::vector<mkdata::CmiEnemyType> standard_types() {
    ModelSource explosion = boxes({box_part("", {-2, -2, 0}, {2, 2, 4}, 0)}, {"EXPL"});
    explosion.named = false;
    return {
        {"EXPLODE", model_data(explosion)},
        {"XG", model_data(boxes({box_part("BODY", {-1, -1, 0}, {1, 1, 4}, 0),
                                 box_part("HEAD", {-0.5f, -0.5f, 4}, {0.5f, 0.5f, 5}, 0)},
                                {"PANEL"}, {{0, 0, 5}, {1, 0, 2}}))},
        {"XGD", model_data(boxes({box_part("BODY", {-1, -1, 0}, {1, 1, 2}, 0), box_part("HEAD", {0, 0, 0}, {1, 1, 1}, 0),
                                  box_part("ARM", {0, 0, 0}, {1, 1, 1}, 0)}))},
        {"CRATE", model_data(boxes({box_part("CRATE", {-1, -1, 0}, {1, 1, 2}, 0)}))},
        {"SW_DUMMY", model_data(boxes({box_part("BASE", {-1, -1, 0}, {1, 1, 1}, 0),
                                       box_part("SW_DUMMY", {-1, -1, 1}, {1, 1, 3}, 0)}))},
        {"XF", {}},
    };
  }
  // Makes the command file current and sets the enemy table up from its
  // types, as a level load does.
  void load_level(mkdata::CommandFileSource s) {
    if (s.base_name.empty()) s.base_name = "TEST.CMI";
    if (s.enemy_types.empty()) s.enemy_types = standard_types();
    load(s);
    setup_enemy_table(image_, "TEST.CMI", u32(cmi_enemy_types() - image_.data()), enemy_table.entries,
                      ENEMY_TABLE_SIZE);
    enemy_table_link_variants();
  }
  void load_level_script(const std::string& script) {
    mkdata::CommandFileSource s;
    s.script = script;
    load_level(s);
  }
  static i32 type_of(const char* name) {
    for (i32 i = 0; i < ENEMY_TABLE_SIZE; ++i)
      if (std::strcmp(enemy_table.entries[size_t(i)].name, name) == 0) return i;
    return -1;
  }
  // An alien of the type at the point in arena `arena_index`, created as
  // the commands create one.
  Alien& spawn(const char* type, std::array<f32, 3> at = {0, 0, 0}, u16 id = 0, size_t arena_index = 0,
               const u8* script = nullptr) {
    Alien* a = enemy_spawn(&arena(arena_index), at[0], at[1], at[2], id, type_of(type), script, 0);
    EXPECT_NE(a, nullptr) << type;
    return *a;
  }
  // Puts data behind the command file's code and makes the file current
  // again; the offset of the data. Only before aliens point into the file.
  u32 append(const mkdata::Bytes& data) {
    const u32 at = u32(image_.size());
    image_.insert(image_.end(), data.begin(), data.end());
    command_file_set(image_, "TEST.CMI");
    return at;
  }
  const u8* data_at(u32 offset) const { return image_.data() + offset; }
  void frame_time(f32 factor) {
    main_clock.smoothed = factor;
    main_clock.frame_time = factor / 30.0f;
  }
  static void hero_at(f32 x, f32 y, f32 z, f32 heading = 0.0f) {
    hero_damp.pos = {x, y, z};
    hero_damp.prev_pos = hero_damp.pos;
    hero_damp.heading = heading;
  }
  // The living aliens of the arena's chain, newest first.
  static std::vector<Alien*> living(Arena& arena) {
    std::vector<Alien*> out;
    for (Alien* a = arena.alien_chain; a; a = a->next)
      if (a->alive) out.push_back(a);
    return out;
  }
};
