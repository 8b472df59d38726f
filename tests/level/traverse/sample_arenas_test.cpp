// The sample levels' arenas load the way the game loads them: the main
// arenas' overlay entries stream in and carry their materials and geometry
// blocks, the link arena's block comes from the geometry bank, and every
// material name of every block resolves.
#include "mkdata/sample_arenas.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "level/traverse/arena_block.h"
#include "platform/soundbank.h"
#include "mkdata/sample_materials.h"
#include "render/material.h"
#include "render/overlay.h"
#include "shell/bytes.h"
#include "shell/data_fixture.h"

namespace {

class SampleArenas : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    shell.pool_size_kb = 4096;
    pool_free();
    pool_init();
    for (const auto& files : {mkdata::sample_material_files(), mkdata::sample_arena_files()})
      for (const auto& [name, bytes] : files) ASSERT_TRUE(data_.write(name, bytes));
  }
  void TearDown() override {
    sound_stream_close();
    overlay_close();
    materials_reset();
    DataFixture::TearDown();
  }
  // Parses the block and checks that every name resolves (the level's list,
  // then the overlay list).
  void check_block(std::span<const u8> bytes, const std::string& name, int faces_at_least) {
    ArenaBlock block{};
    arena_block_parse(bytes, name, block);
    EXPECT_GE(block.face_count, faces_at_least);
    EXPECT_GT(block.node_count, 0);
    Material** table = nullptr;
    lookup_materials_quiet(block.material_count,
                           {block.material_names, size_t(block.material_count) * ARENA_NAME_BYTES}, &table);
    for (i32 i = 0; i < block.material_count; ++i) EXPECT_NE(table[i], nullptr) << name << " material " << i;
    if (table) MemFree(table);
    arena_block_free(block);
  }
};

TEST_F(SampleArenas, MainArenasStreamFromTheOverlayAndTheLinkArenaComesFromTheBank) {
  for (int level = 1; level <= 8; ++level) {
    SCOPED_TRACE(level);
    const std::string dir = "TRAVERSE\\LEVEL" + std::to_string(level) + "\\LEVEL" + std::to_string(level);
    pool_level_reset();
    load_materials(dir + "S.MTI", pool_level_alloc);
    overlay_open(dir + "O.MTO", "TLEVEL.mto");
    overlay_size_buffer();
    for (const char* arena : {"ROOM1", "HALL1"}) {
      SCOPED_TRACE(arena);
      overlay_select(arena);
      ASSERT_GT(overlay_remaining(), 0u);
      while (overlay_stream()) {
      }
      const std::span<u8> payload = overlay_payload();
      ByteReader r(payload);
      const u32 sound = r.u32_() + 4, colours = r.u32_(), block = r.u32_();
      ASSERT_TRUE(range_ok(block, 0, payload.size()) && colours <= block && block < sound);
      // The section of named entries and sounds closes the entry: no
      // sounds; the soldier's walk and the scripted air strike's fly-by lie
      // in the courtyard's.
      r.seek(sound);
      const u32 anims = r.u32_(), models = r.u32_(), sounds = r.u32_();
      EXPECT_EQ(anims, std::string(arena) == "ROOM1" ? 2u : 0u);
      EXPECT_EQ(models, 0u);
      EXPECT_EQ(sounds, 0u);
      if (!anims) {
        EXPECT_EQ(sound + 12, payload.size());
      }
      build_overlay_materials(payload.subspan(16, colours - 16), pool_level_alloc);
      EXPECT_EQ(materials.overlay_count, 2);
      check_block(payload.subspan(block, sound - block), arena, 60);
    }
    overlay_close();

    soundbank_open(dir + "O.SNI", "tlevel.sno");
    u32 size = 0;
    u8* block = soundbank_load("c1", size);
    check_block({block, size}, "c1", 8);
    soundbank_free_sound(block);
    sound_stream_close();
  }
}

}  // namespace
