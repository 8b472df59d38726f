// The Direct3D configuration screen driven frame by frame as the main loop
// runs it (overlay state 14), on d3dgame's started platform: rows chosen by
// keys and pointer, what selecting each row changes, and the features test
// that runs its seven parts by itself.
#include "d3d/options_d3d.h"

#include <gtest/gtest.h>

#include "d3d/emit.h"
#include "d3d/view16.h"
#include "d3d_fixture.h"
#include "level/traverse/camera.h"
#include "mkdata/sample_data.h"
#include "mkdata/writers.h"
#include "platform/sound.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/menus/menu.h"
#include "shell/input/pointer.h"

namespace {

using Key = u32 KeyFlags::*;
constexpr Key kUp = &KeyFlags::up_down, kDown = &KeyFlags::down_down, kEnter = &KeyFlags::enter_hit;

class D3DOptions : public D3DTest {
 protected:
  void SetUp() override {
    D3DTest::SetUp();
    ASSERT_EQ(start(), 1);
    SndSetup(0);  // the menu's click, silent
    // The sample language file: fonts, the pointer and the texts.
    memory_start(4096);
    std::string error;
    const auto language = mkdata::sample_language_file(error);
    ASSERT_TRUE(error.empty()) << error;
    std::filesystem::create_directories(dir_ / "MISC");
    ASSERT_TRUE(mkdata::write_file((dir_ / "MISC/ZULFONT.FTI").string(),
                                   mkdata::length_prefixed(mkdata::font_table_payload(language))));
    config.hduse = 1;
    std::snprintf(config.cddata, sizeof config.cddata, "%s", dir_.c_str());
    std::snprintf(config.hddata, sizeof config.hddata, "%s", dir_.c_str());
    font_table_load("MISC\\ZULFONT.FTI");
    key_flags = KeyFlags{};
    menu_kit = MenuKit{};
    pointer_state = PointerState{};
    frame_clock_state_reset();
    // Each frame of the screen waits for its 1/30 s.
    frame_clock.read_ms = [] { return fake_ms_ += 1; };
    d3d_options_enter();
  }
  void TearDown() override {
    if (d3d_options.test != 0 || d3d_options.test_picture) d3d_test_texture_free();
    key_flags = KeyFlags{};
    frame_clock_state_reset();
    font_table = FontTableState{};
    memory_stop();
    D3DTest::TearDown();
  }
  // One frame of the open screen.
  static void run() {
    shell.total_ticks += 1;
    ASSERT_EQ(shell.MenuState, MENU_D3D_OPTIONS);
    d3d_options_menu();
  }
  static void hit(Key key) {
    key_flags.*key = 1;
    run();
    key_flags.*key = 0;
    menu_kit.repeat_up = menu_kit.repeat_down = 0;
  }
  static void select(int row) {
    d3d_options.row = row;
    hit(kEnter);
  }
  static void point(int x, int y) {
    pointer_state.pointer_x = x;
    pointer_state.pointer_y = y;
    pointer_state.dx = 1;
    run();
    pointer_state.dx = 0;
  }
  static DWORD device_state(DWORD state) { return direct3d.device->states.value[state]; }
  // A pixel of the page shown last.
  static u16 shown_pixel(int x, int y) {
    const IDirectDrawSurface* s = display.primary;
    u16 v;
    std::memcpy(&v, s->pixels.data() + size_t(y) * size_t(s->pitch) + 2 * size_t(x), 2);
    return v;
  }
  static inline u32 fake_ms_ = 0;
};

}  // namespace

TEST_F(D3DOptions, KeysWrapBetweenTheFirstAndLastRowsAndThePointerPicksARow) {
  EXPECT_EQ(d3d_options.row, 0);
  hit(kUp);
  EXPECT_EQ(d3d_options.row, 8);
  hit(kDown);
  EXPECT_EQ(d3d_options.row, 0);
  hit(kDown);
  EXPECT_EQ(d3d_options.row, 1);

  // Row (y - 50) / 20 - 2 while x lies inside 90..510: y 104 and y 90 both
  // give row 0; the pointer is held at 590 x 350 first.
  struct Case {
    int x, y, want;  // from row 5
  } cases[] = {{300, 104, 0}, {300, 90, 0}, {300, 230, 7}, {300, 269, 8}, {300, 270, 5},
               {90, 104, 5},  {510, 104, 5}, {300, 89, 5},  {700, 104, 5}, {300, 400, 5}};
  for (const Case& c : cases) {
    d3d_options.row = 5;
    point(c.x, c.y);
    EXPECT_EQ(d3d_options.row, c.want) << c.x << "," << c.y;
  }
  EXPECT_EQ(pointer_state.pointer_y, 350);
  EXPECT_EQ(pointer_state.pointer_x, 300);
  point(599, 100);
  EXPECT_EQ(pointer_state.pointer_x, 590);
}

TEST_F(D3DOptions, SelectingARowChangesItsOptionAtOnce) {
  // The machine's hardware device filters bilinearly and blends; it has
  // alpha-blended masked textures.
  ASSERT_TRUE(direct3d.D3DAvailable & D3DOPT_BILINEAR);
  const u32 start_options = direct3d.D3DOptions;
  ASSERT_EQ(device_state(D3DRENDERSTATE_TEXTUREMAG), D3DFILTER_NEAREST);

  struct Case {
    int row;
    u32 bit;
  } toggles[] = {{0, D3DOPT_BILINEAR}, {1, D3DOPT_SMOOTH_STREAM}, {2, D3DOPT_TEXTURE_ALPHA},
                 {3, D3DOPT_ERROR_DETECT}, {5, D3DOPT_HERO_TEXTURE}, {6, D3DOPT_SCREEN_FADES}};
  for (const Case& c : toggles) {
    SCOPED_TRACE(c.row);
    config.config_changed = 0;
    select(c.row);
    EXPECT_EQ(direct3d.D3DOptions ^ start_options, c.bit);
    EXPECT_EQ(config.config_changed, 1);
    select(c.row);
    EXPECT_EQ(direct3d.D3DOptions, start_options);
  }
  // Bilinear filtering reaches the device with the render states sent again.
  select(0);
  EXPECT_EQ(device_state(D3DRENDERSTATE_TEXTUREMAG), D3DFILTER_LINEAR);
  EXPECT_EQ(device_state(D3DRENDERSTATE_TEXTUREMIN), D3DFILTER_LINEAR);
  select(0);
  EXPECT_EQ(device_state(D3DRENDERSTATE_TEXTUREMAG), D3DFILTER_NEAREST);

  // Row 8 goes back to the options menu.
  select(8);
  EXPECT_EQ(shell.MenuState, 11);
}

TEST_F(D3DOptions, MaskedTexturesChangeOnlyWhenAvailableOrSetAndTexturesAreMadeAgain) {
  TestMaterial grate(16, 16, 1);  // texel (0, 0) is colour 0
  Material& m = grate.m;
  texture_acquire(m);
  ASSERT_NE(m.texture, nullptr);
  auto made = [&] { return texture_create(m.texture) == 1; };
  struct Case {
    bool available, set, want_set;
  } cases[] = {{false, false, false}, {false, true, false}, {true, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.available << c.set);
    direct3d.D3DAvailable = c.available ? (direct3d.D3DAvailable | D3DOPT_TEXTURE_ALPHA)
                                        : (direct3d.D3DAvailable & ~u32(D3DOPT_TEXTURE_ALPHA));
    direct3d.D3DOptions = c.set ? (direct3d.D3DOptions | D3DOPT_TEXTURE_ALPHA) : (direct3d.D3DOptions & ~u32(D3DOPT_TEXTURE_ALPHA));
    if (!m.texture->surface) {
      ASSERT_TRUE(made());
    }
    select(2);
    EXPECT_EQ((direct3d.D3DOptions & D3DOPT_TEXTURE_ALPHA) != 0, c.want_set);
    EXPECT_EQ(m.texture->surface, nullptr) << "flushed";
    // Made again, the texture takes the masking in force: texture alpha in
    // a format with alpha, else the colour key.
    ASSERT_TRUE(made());
    EXPECT_EQ(m.texture->kind, c.want_set ? TF_1555 : TF_8BIT);
    const IDirect3DTexture* tex = m.texture->texture;
    EXPECT_EQ(tex->argb[0] >> 24, c.want_set ? 0u : 0xFFu);
    EXPECT_EQ(!tex->keyed.empty(), !c.want_set);
  }
  texture_release(m);
}

TEST_F(D3DOptions, TheLargestTextureSideCyclesAndTexturesAreMadeAgainAtTheNewSize) {
  TestMaterial big(512, 512);
  Material& m = big.m;
  texture_acquire(m);
  ASSERT_NE(m.texture, nullptr);
  const u32 start_size = direct3d.D3DOptions >> D3DOPT_TEXTURE_SIZE_SHIFT;
  for (int n = 1; n <= 4; ++n) {
    select(4);
    const u32 size = (start_size + u32(n)) & 3;
    EXPECT_EQ(direct3d.D3DOptions >> D3DOPT_TEXTURE_SIZE_SHIFT, size);
    EXPECT_EQ(d3d_textures.MaxTextureSide, 64 << size) << "set as the screen shows it";
    ASSERT_EQ(texture_create(m.texture), 1);
    EXPECT_EQ(m.texture->desc.dwWidth, DWORD(64 << size));
    EXPECT_EQ(m.texture->surface->width, 64 << size);
  }
  EXPECT_EQ(direct3d.D3DOptions >> D3DOPT_TEXTURE_SIZE_SHIFT, start_size) << "four times round";
  texture_release(m);
}

TEST_F(D3DOptions, TheFeaturesTestRunsItsSevenPartsByItselfAndPutsBackWhatItTook) {
  // Frames of the longest step: each part lasts 2 s of frame time.
  frame_clock.read_ms = [] { return fake_ms_ += 200; };
  u8 tints[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
  std::memcpy(TintTable, tints, sizeof tints);
  camera_block.zoom = 1.5f;
  select(7);
  ASSERT_EQ(d3d_options.test, 1);
  ASSERT_NE(d3d_options.test_material.texture, nullptr);
  std::vector<int> parts;
  const u64 drawn_before = direct3d.device->triangles_drawn + direct3d.device->lines_drawn;
  for (int frame = 0; frame < 200 && d3d_options.test != 0; ++frame) {
    if (parts.empty() || parts.back() != d3d_options.test) parts.push_back(d3d_options.test);
    d3d_options_menu();
  }
  EXPECT_EQ(parts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(d3d_options.test, 0);
  EXPECT_GT(direct3d.device->triangles_drawn + direct3d.device->lines_drawn, drawn_before);
  EXPECT_EQ(std::memcmp(TintTable, tints, sizeof tints), 0);
  EXPECT_EQ(camera_block.zoom, 1.5f);
  EXPECT_EQ(d3d_options.test_picture, nullptr);
  EXPECT_EQ(d3d_options.test_material.texture, nullptr);
  EXPECT_EQ(shell.MenuState, MENU_D3D_OPTIONS) << "back on the screen";
}

TEST_F(D3DOptions, QuittingDuringTheTestEndsTheTestThenTheScreen) {
  select(7);
  run();
  ASSERT_EQ(d3d_options.test, 1);
  shell.quit_requested = 1;
  d3d_options_menu();
  EXPECT_EQ(d3d_options.test, 0);
  EXPECT_EQ(d3d_options.test_picture, nullptr);
  EXPECT_EQ(shell.MenuState, MENU_D3D_OPTIONS);
  d3d_options_menu();
  EXPECT_EQ(shell.MenuState, 11);
  shell.quit_requested = 0;
}

TEST_F(D3DOptions, FlatColourTestCyclesPaletteEntriesOneTo63) {
  // Entry 64 alone is pure red; entries 1..63 are grey; the first part's
  // band never shows red.
  u8 rgb[768];
  for (int i = 0; i < 256; ++i) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = u8(i < 64 ? 100 : 0);
  rgb[3 * 64] = 255;
  palette_set(0, 256, rgb);
  for (int step : {0, 1, 62, 63}) {
    SCOPED_TRACE(step);
    d3d_options.step = u8(step);
    select(7);
    d3d_options_menu();  // one frame of the first part
    ASSERT_EQ(d3d_options.test, 1);
    int grey = 0, red = 0;
    for (int y = VIEW16_Y; y < VIEW16_Y + VIEW16_H; ++y)
      for (int x = VIEW16_X; x < VIEW16_X + VIEW16_W; ++x) {
        grey += shown_pixel(x, y) == ColourLookup16[1];
        red += shown_pixel(x, y) == ColourLookup16[64];
      }
    EXPECT_GT(grey, 1000);
    EXPECT_EQ(red, 0);
    d3d_test_texture_free();
  }
}
