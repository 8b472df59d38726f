// The sample data set's material files load through the game's own loaders.
#include "mkdata/sample_materials.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "render/delta_anim.h"
#include "render/material.h"
#include "shell/data_fixture.h"
#include "shell/memory/mem_pool.h"

namespace {

std::string game_path(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

class SampleMaterials : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    // Room for the free fall's 1024 x 1024 ground texture.
    pool_free();
    shell.pool_size_kb = 2048;
    pool_init();
  }
  void TearDown() override {
    materials_reset();
    DataFixture::TearDown();
  }
};

TEST_F(SampleMaterials, EveryFileLoads) {
  int mti = 0;
  for (const auto& [name, bytes] : mkdata::sample_material_files()) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(data_.write(name, bytes));
    pool_level_reset();
    ++mti;
    load_materials(game_path(name), pool_level_alloc);
    EXPECT_GT(materials.main_count, 0);
    if (name.starts_with("TRAVERSE")) {
      for (const char* chunk : {"WMIBTEX", "TRAIL", "SL_BIG", "SL_MED", "SL_SMA", "SB_MED", "SB_SMA", "BUBB", "BUBB_POP"})
        EXPECT_NE(material_get(chunk), nullptr) << chunk;
      // Sprite frames lie one after another inside the image.
      const Material* trail = material_get("TRAIL");
      EXPECT_EQ(trail->flags >> 16, 12u);
      EXPECT_GE(trail->image_bytes, 12u * 64 * 64);
      Material* wave = material_get("WAVE1");
      delta_anim_advance(*wave, 0, 7.5f);
      delta_anim_advance(*wave, 1, 3.0f);  // wraps past the last frame
    }
  }
  EXPECT_EQ(mti, 15 + 6);  // and TRAVSMAL's copies of LEVEL3 to LEVEL8
}

}  // namespace
