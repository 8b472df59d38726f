// The demo scene (a textured cube on a tiled floor, seen by a circling
// camera) and views of the sample arenas against their golden images. When a
// change to the renderer or the sample arenas is meant to change pixels,
// regenerate them with
//   ./build-check/tools/render_demo/render_demo --golden tests/render/golden
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "raster_support.h"
#include "render_demo/alien_scene.h"
#include "render_demo/arena_scene.h"
#include "render_demo/demo_scene.h"
#include "shell/memory/mem_heap.h"
#include "support/png_read.h"
#include "sys/png.h"

using namespace raster_test;

namespace {

class DemoScene : public ::testing::Test {
 protected:
  void SetUp() override { scene_ = render_demo::demo_scene_create(); }
  void TearDown() override {
    render_demo::demo_scene_destroy(scene_);
    SelectSpanFillers(0);
  }
  std::vector<u8> frame(int t) {
    render_demo::demo_scene_draw(scene_, t);
    return {ScreenBuffer, ScreenBuffer + SCREEN_PITCH * SCREEN_H};
  }
  TestScreen screen;
  render_demo::DemoScene* scene_ = nullptr;
};

// The view against the golden image of that name.
void expect_golden(const char* name, const std::vector<u8>& pixels, const std::array<u8, 768>& palette) {
  SCOPED_TRACE(name);
  const PngImage golden = png_read_file(std::string(ZUL_SOURCE_DIR) + "/tests/render/golden/" + name);
  ASSERT_TRUE(golden.ok) << golden.error;
  ASSERT_EQ(golden.width, SCREEN_W);
  ASSERT_EQ(golden.height, SCREEN_H);
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), golden.palette.begin()));
  int differing = 0;
  for (size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != golden.pixels[i];
  if (differing) {
    const std::string actual = ::testing::TempDir() + "actual_" + name;
    png_write_file(actual, png_encode_indexed(pixels.data(), SCREEN_W, SCREEN_H, SCREEN_PITCH, palette.data()));
    ADD_FAILURE() << differing << " pixels differ; this frame is in " << actual;
  }
}

TEST_F(DemoScene, MatchesItsGoldenImages) {
  SelectSpanFillers(0);
  for (int t : render_demo::GOLDEN_FRAMES) {
    char name[32];
    std::snprintf(name, sizeof name, "demo_%02d.png", t);
    expect_golden(name, frame(t), render_demo::demo_palette(scene_));
    EXPECT_TRUE(screen.guards_intact());
  }
}

// Both processor sets draw every frame of the demo alike.
TEST_F(DemoScene, BothFillerSetsDrawTheSameFrames) {
  for (int t = 0; t < render_demo::DEMO_FRAMES; ++t) {
    SelectSpanFillers(0);
    const std::vector<u8> generic = frame(t);
    SelectSpanFillers(1);
    EXPECT_EQ(frame(t), generic) << "frame " << t;
  }
}

class ArenaViews : public ::testing::Test {
 protected:
  void SetUp() override {
    mem_heap_forget();
    MemInit(0xFFFFFFFF);
    scene_ = render_demo::arena_scene_create();
  }
  void TearDown() override {
    render_demo::arena_scene_destroy(scene_);
    SelectSpanFillers(0);
    EXPECT_EQ(mem_heap.stats.current_allocs, 0u);
    mem_heap_forget();
  }
  std::vector<u8> view(size_t i) {
    render_demo::arena_scene_draw(scene_, render_demo::ARENA_GOLDEN_VIEWS[i]);
    return {ScreenBuffer, ScreenBuffer + SCREEN_PITCH * SCREEN_H};
  }
  TestScreen screen;
  render_demo::ArenaScene* scene_ = nullptr;
};

TEST_F(ArenaViews, MatchTheirGoldenImages) {
  for (size_t i = 0; i < render_demo::ARENA_GOLDEN_VIEWS.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "arena_%02zu.png", i);
    SelectSpanFillers(0);
    const std::vector<u8> generic = view(i);
    expect_golden(name, generic, scene_->palette);
    EXPECT_TRUE(screen.guards_intact());
    SelectSpanFillers(1);
    EXPECT_EQ(view(i), generic) << "the other filler set, " << name;
  }
}

// Soldiers of the sample command file posed in their stride in the
// courtyard: their parts split at the arena's planes and sorted with the
// crates.
TEST_F(ArenaViews, SoldiersInTheCourtyardMatchTheirGoldenImage) {
  render_demo::AlienScene* aliens = render_demo::alien_scene_create(scene_);
  SelectSpanFillers(0);
  render_demo::alien_scene_draw(aliens, scene_, render_demo::ALIEN_GOLDEN_VIEW);
  expect_golden("alien_00.png", {ScreenBuffer, ScreenBuffer + SCREEN_PITCH * SCREEN_H}, scene_->palette);
  EXPECT_TRUE(screen.guards_intact());
  render_demo::alien_scene_destroy(aliens);
}

}  // namespace
