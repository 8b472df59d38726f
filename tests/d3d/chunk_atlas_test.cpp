/*
 * Checks how a material's images are packed into one atlas texture, and how atlases are kept for
 * the sets in the material lists. ImageSet gives each image its own fill value, so a pixel read
 * from an atlas tells which image lies there. The list tests point the global materials at local
 * arrays and compare the atlases' sets by address. The fixture starts the display, then a fresh
 * heap, and afterwards expects that freeing the atlases empties it.
 */
#include "d3d/chunk_atlas.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "d3d_fixture.h"
#include "shell/memory/mem_heap.h"

namespace {

// An image set of n images of w x h, image j filled with j + 1.
struct ImageSet {
  std::vector<u8> pixels;
  Material m{};
  // held is the byte count claimed as loaded; 0 stands for all of them.
  ImageSet(std::string_view name, int n, int w, int h, u32 held = 0) : pixels(size_t(n * w * h)) {
    // Fills start at 1, so 0 is left to mark a cell that got no image.
    for (int j = 0; j < n; ++j) std::fill_n(pixels.begin() + j * w * h, w * h, u8(j + 1));
    m.width = w;
    m.height = h;
    m.flags = u32(n) << 16;
    // Moving an ImageSet keeps this pointer good, since the vector's buffer moves along; a copy
    // would still point into the first set's buffer.
    m.pixels = pixels.data();
    m.image_bytes = held ? held : u32(pixels.size());
    name.copy(m.name, MATERIAL_NAME_SIZE);
  }
};

// Counts the aliens' linked list only; the level's atlases sit in an array apart from it.
int alien_atlases() {
  int n = 0;
  for (const ChunkAtlas* a = chunk_atlases.aliens; a; a = a->next) ++n;
  return n;
}

class ChunkAtlasTest : public D3DTest {
 protected:
  void SetUp() override {
    D3DTest::SetUp();
    ASSERT_EQ(start(), 1);
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
  }
  void TearDown() override {
    chunk_atlases_free();
    // Has to stand between the free and the forget: a block an atlas still holds shows here.
    EXPECT_EQ(mem_heap.stats.current_allocs, 0u);
    mem_heap_forget();
    D3DTest::TearDown();
  }
};

}  // namespace

TEST_F(ChunkAtlasTest, ImagesArePackedRowByRowIntoANearlySquareAtlas) {
  // Columns are the smallest number whose square holds n: 5 images need 3, 10 need 4.
  struct Case {
    int n, columns, rows;
  } cases[] = {{1, 1, 1}, {5, 3, 2}, {6, 3, 3}, {9, 3, 3}, {10, 4, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    ImageSet set("SET", c.n, 4, 3);
    ChunkAtlas atlas{};
    ASSERT_EQ(build_chunk_atlas(set.m, atlas), &atlas);
    EXPECT_EQ(atlas.columns, c.columns);
    EXPECT_EQ(atlas.rows, c.rows);
    EXPECT_EQ(atlas.count, c.n);
    EXPECT_EQ(atlas.atlas.width, 4 * c.columns);
    EXPECT_EQ(atlas.atlas.height, 3 * c.rows);
    EXPECT_EQ(atlas.atlas.flags, 1u);
    EXPECT_NE(atlas.atlas.texture, nullptr);
    const int pitch = atlas.atlas.width;
    std::vector<int> seen(size_t(c.n) + 1, 0);
    for (int j = 0; j < c.n; ++j) {
      const int u = int(atlas.uv[j].u), v = int(atlas.uv[j].v);
      EXPECT_EQ(u, 4 * (j % c.columns));
      EXPECT_EQ(v, 3 * (j / c.columns));
      EXPECT_EQ(atlas.atlas.pixels[v * pitch + u], j + 1);
      // The far corner of a 4 x 3 image, which is right only if its rows were laid out at the
      // atlas's pitch.
      EXPECT_EQ(atlas.atlas.pixels[(v + 2) * pitch + u + 3], j + 1);
    }
    // Cells past the last image stay clear (6 images leave a whole row).
    for (int j = c.n; j < c.columns * c.rows; ++j)
      EXPECT_EQ(atlas.atlas.pixels[3 * (j / c.columns) * pitch + 4 * (j % c.columns)], 0);
    free_chunk_atlas(atlas);
    EXPECT_EQ(atlas.atlas.pixels, nullptr);
  }
}

TEST_F(ChunkAtlasTest, ASetWithNoWholeImageHasNoAtlas) {
  ImageSet short_set("SHORT", 4, 4, 3, 11);  // not even one image loaded
  ImageSet flat("FLAT", 4, 4, 3);
  flat.m.pixels = nullptr;
  for (ImageSet* s : {&short_set, &flat}) {
    ChunkAtlas atlas{};
    EXPECT_EQ(build_chunk_atlas(s->m, atlas), nullptr) << s->m.name;
    EXPECT_EQ(atlas.atlas.pixels, nullptr);
  }
  // Only the images loaded whole are packed.
  ImageSet partial("PART", 9, 4, 3, 4 * 12 + 5);
  ChunkAtlas atlas{};
  ASSERT_NE(build_chunk_atlas(partial.m, atlas), nullptr);
  // 53 bytes at 12 an image make 4 whole ones with 5 bytes over, though the flags say 9.
  EXPECT_EQ(atlas.count, 4);
  EXPECT_EQ(atlas.columns, 2);
  free_chunk_atlas(atlas);
  // A plain texture, its flags giving no count, is one image.
  ImageSet plain("PLAIN", 1, 4, 3);
  plain.m.flags = 0;
  ASSERT_NE(build_chunk_atlas(plain.m, atlas), nullptr);
  EXPECT_EQ(atlas.count, 1);
  EXPECT_EQ(atlas.atlas.pixels[0], 1);
  free_chunk_atlas(atlas);
}

TEST_F(ChunkAtlasTest, TheLevelsSetsGetAtlasesInOrderAndAnAliensSetOnce) {
  std::vector<ImageSet> sets;
  for (std::string_view name : {"BUBB_POP", "SL_BIG", "TRAIL", "ALIENSET", "BUBB"}) sets.emplace_back(name, 3, 2, 2);
  std::vector<Material> list;
  for (ImageSet& s : sets) list.push_back(s.m);
  materials.main_list = list.data();
  materials.main_count = i32(list.size());
  build_level_chunk_atlases();
  const ChunkAtlasState& s = chunk_atlases;
  EXPECT_EQ(s.level[0].set, &list[2]);  // TRAIL
  EXPECT_EQ(s.level[1].set, &list[1]);  // SL_BIG
  for (int i = 2; i < 6; ++i) EXPECT_EQ(s.level[i].set, nullptr);  // absent sets
  // BUBB_POP comes earlier in the list, so a match on the first letters alone would put it here.
  EXPECT_EQ(s.level[6].set, &list[4]);  // BUBB
  EXPECT_EQ(s.level[7].set, &list[0]);  // BUBB_POP
  EXPECT_EQ(chunk_atlas_of(&list[1]), &s.level[1]);
  ChunkAtlas* alien = build_alien_chunk_atlas("ALIENSET");
  ASSERT_NE(alien, nullptr);
  EXPECT_EQ(build_alien_chunk_atlas("ALIENSET"), alien);
  EXPECT_EQ(alien_atlases(), 1);
  // TRAIL has a level atlas already, and that one is handed back.
  EXPECT_EQ(build_alien_chunk_atlas("TRAIL"), &s.level[0]);
  EXPECT_EQ(build_alien_chunk_atlas("MISSING"), nullptr);
  chunk_atlases_free();
  // The list dies with the test body, before TearDown runs, so the globals must drop it here.
  materials.main_list = nullptr;
  materials.main_count = 0;
}

// The aliens' sets may be the overlay entry's materials, as many as they
// are: each gets its atlas, and those of the entry's sets go with it while
// the level's stay.
TEST_F(ChunkAtlasTest, TheOverlayEntrysSetsGetAtlasesThatGoWithTheEntry) {
  ImageSet level_set("LEVELSET", 3, 2, 2);
  materials.main_list = &level_set.m;
  materials.main_count = 1;
  std::vector<ImageSet> entry_sets;
  for (int k = 0; k < 20; ++k) entry_sets.emplace_back("ENTRY" + std::to_string(k), 2, 2, 2);
  std::vector<Material> entry;
  for (ImageSet& set : entry_sets) entry.push_back(set.m);
  materials.overlay_list = entry.data();
  materials.overlay_count = i32(entry.size());

  ASSERT_NE(build_alien_chunk_atlas("LEVELSET"), nullptr);
  // Taken by reference because the atlas is expected to hold the address of the entry's own
  // element.
  for (const Material& m : entry) {
    const ChunkAtlas* a = build_alien_chunk_atlas(m.name);
    ASSERT_NE(a, nullptr) << m.name;
    EXPECT_EQ(a->set, &m);
  }
  // One atlas for the level's set and 20 for the entry's.
  EXPECT_EQ(alien_atlases(), 21);
  chunk_atlases_release(entry);
  EXPECT_EQ(alien_atlases(), 1);
  EXPECT_EQ(chunk_atlas_of(&level_set.m), chunk_atlases.aliens);
  materials.overlay_list = nullptr;
  materials.overlay_count = 0;
  materials.main_list = nullptr;
  materials.main_count = 0;
}
