#include "level/stream/stream_d3d.h"

#include <gtest/gtest.h>

#include <vector>

#include "alien/actors/alien_pool.h"
#include "d3d/bg_surface.h"
#include "d3d/emit.h"
#include "d3d/view16.h"
#include "d3d_fixture.h"
#include "level/hero/hero.h"
#include "level/stream/stream_level.h"
#include "platform/palette.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "shell/run/frame_clock.h"

namespace {

// The stream's d3dgame drawing on a started display, with a 16 x 8 light
// picture and a 600 x 360 backdrop.
class StreamD3D : public D3DTest {
 protected:
  void SetUp() override {
    D3DTest::SetUp();
    ASSERT_EQ(start(), 1);
    memory_start(2048);
    DrawFrameFlag = 1;
    set_projector(0);
    stream = StreamState{};
    stream.fade = 1.0f;  // the level shown, no fade under way
    hero_play.health = 100;
    for (int i = 0; i < 768; ++i) stream.palette[i] = u8(i / 3);
    light_.assign(16 * 8, 5);
    backdrop_.assign(600 * 360, 9);
    stream.light_image = BankImage{16, 8, 16 * 8, light_.data()};
    stream.backdrop = BankImage{600, 360, 600 * 360, backdrop_.data()};
  }
  void TearDown() override {
    stream_textures_free();
    stream = StreamState{};
    memory_stop();
    D3DTest::TearDown();
  }
  void scene() {
    begin_scene();
    exec_lock(main_batch);
  }
  static Vertex at(f32 x, f32 y, f32 z) {
    const Matrix34 identity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};
    const f32 p[3] = {x, y, z};
    Vertex v;
    project_point(identity, p, v);
    return v;
  }
  std::vector<u8> light_, backdrop_;
};

}  // namespace

TEST_F(StreamD3D, LoadFillsTheViewWithColour16AndBlitsTheBackdropFromItsSurface) {
  u8 colours[256][4] = {};
  colours[16][1] = 200;  // colour 16 green
  colour_lookup_set(0, 256, colours);
  backdrop_[599] = 30;  // the picture's top row ends in colour 30
  stream_textures_make();
  ASSERT_NE(bg_surface.surface, nullptr);
  view_origin_set(VIEW16_X, VIEW16_Y);
  EXPECT_EQ(back_pixel(VIEW16_X + 300, VIEW16_Y + 180), ColourLookup16[16]);
  palette_set(0, 256, stream.palette);
  // The picture's column 100 and row 359 at the view's top left corner.
  stream_scene_begin(100, 359);
  stream_scene_end();
  // Index 9 of the palette: (9, 9, 9); the top row's last pixel, (30, 30, 30),
  // wraps round to the view's second row, column 499.
  EXPECT_EQ(back_pixel(VIEW16_X + 300, VIEW16_Y + 180), pack_rgb565(9, 9, 9));
  EXPECT_EQ(back_pixel(VIEW16_X + 499, VIEW16_Y + 1), pack_rgb565(30, 30, 30));
  stream_textures_free();
  EXPECT_EQ(bg_surface.surface, nullptr);
}

TEST_F(StreamD3D, TheFadesReachTheBackdropAndTheWalls) {
  stream_textures_make();
  view_origin_set(VIEW16_X, VIEW16_Y);
  const i32 table = 0;  // ramp colour 0, (90, 206, 222), at the nearest group's weight 90
  const u32 shown = tint_colour(CODE_TINT_MORE - table);
  struct Case {
    const char* name;
    bool last;
    f32 fade;
    u8 grey;   // index 9, (9, 9, 9), as the palette fades
    u32 wall;  // the wall's tint as it fades
  } cases[] = {
      {"half from white", false, 0.5f, 132, 0x5AACE6EEu},
      {"half to black", true, 0.5f, 4, 0x5A2D676Fu},
      {"shown", false, 1.0f, 9, shown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stream.last_stream = c.last ? 1 : 0;
    stream.fade = c.fade;
    u8 rgb[768];
    for (int i = 0; i < 768; ++i) rgb[i] = c.fade < 1.0f ? stream_fade_channel(stream.palette[i], i % 3, c.fade) : stream.palette[i];
    palette_set(0, 256, rgb);
    stream_scene_begin(0, 0);
    stream_scene_end();
    EXPECT_EQ(back_pixel(VIEW16_X + 300, VIEW16_Y + 180), pack_rgb565(c.grey, c.grey, c.grey));
    EXPECT_EQ(tint_colour(CODE_TINT_MORE - table), c.wall);
  }
  // The dead hero's fade turns the walls red.
  hero_play.health = 0;
  stream.end_flag = 1;
  for (const auto& [fade, rgb] : {std::pair{1.5f, 0xD9CEDEu}, std::pair{0.5f, 0x80676Fu}}) {
    stream.fade = fade;
    u8 red[768];
    for (int i = 0; i < 768; ++i) red[i] = stream_fade_channel(stream.palette[i], i % 3, fade);
    palette_set(0, 256, red);
    stream_scene_begin(0, 0);
    stream_scene_end();
    EXPECT_EQ(tint_colour(CODE_TINT_MORE - table) & 0xFFFFFF, rgb) << fade;
  }
}

// The walls are translucent triangles over the backdrop, each corner in the
// tint of its ring point; shaded smoothly between them only while the
// option is on, otherwise each wall in its own tint.
TEST_F(StreamD3D, TheWallsBlendOverTheBackdropAndTheOptionSmoothsThem) {
  alien_pool_build();
  stream_tube_start();
  for (size_t i = 0; i < backdrop_.size(); ++i) backdrop_[i] = u8(64 + (i / 600) % 48 + (i % 600) / 100);
  for (int i = 0; i < 768; ++i) stream.palette[i] = u8((i * 37) & 255);
  stream.light_image = BankImage{};  // the walls alone: the lights met are not drawn
  palette_set(0, 256, stream.palette);
  f32 eye[3];
  stream_axis_point(0.5f, eye);
  stream.up[2] = 1.0f;
  stream_camera_set(eye, 2.75f);
  stream_textures_make();
  view_origin_set(VIEW16_X, VIEW16_Y);
  auto view = [] {
    std::vector<u16> out;
    for (int y = 0; y < 360; ++y)
      for (int x = 0; x < 600; ++x) out.push_back(back_pixel(VIEW16_X + x, VIEW16_Y + y));
    return out;
  };
  auto differ = [](const std::vector<u16>& a, const std::vector<u16>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  };
  stream_draw_backdrop();
  stream_scene_end();
  const std::vector<u16> backdrop = view();
  ASSERT_TRUE(direct3d.D3DAvailable & D3DOPT_SMOOTH_STREAM);
  std::vector<u16> flat, smooth;
  for (bool on : {false, true}) {
    direct3d.D3DOptions = on ? direct3d.D3DOptions | D3DOPT_SMOOTH_STREAM : direct3d.D3DOptions & ~D3DOPT_SMOOTH_STREAM;
    stream_draw_scene();
    (on ? smooth : flat) = view();
  }
  EXPECT_GT(differ(backdrop, flat), 600 * 360 * 9 / 10);
  EXPECT_GT(differ(flat, smooth), 600 * 360 / 4);
  // Translucent: the backdrop's bands show through the walls.
  int bands = 0;
  for (int y = 0; y + 1 < 360; ++y) bands += (backdrop[size_t(y) * 600] != backdrop[size_t(y + 1) * 600]) &&
                                             (flat[size_t(y) * 600] != flat[size_t(y + 1) * 600]);
  EXPECT_GT(bands, 2);
}

TEST_F(StreamD3D, SpritesAreQuadsCutToTheView) {
  stream_textures_make();
  scene();
  // Twice the light's size, centred on the view's left edge: its right half
  // shows (the emitted vertices sit where the view is on the surface).
  Vertex centre = at(0, 0, 2);
  centre.sx = 0.0f, centre.sy = 100.0f;
  stream_sprite_emit(centre, 512, stream.light_image);
  ASSERT_EQ(main_batch.vertex_count, 6u);
  const f32 x0 = f32(back_surface.view_origin[0]), y0 = f32(back_surface.view_origin[1]);
  EXPECT_EQ(batch_vertex(main_batch, 0).sx, x0);
  EXPECT_EQ(batch_vertex(main_batch, 1).sx, x0 + 16.0f);
  EXPECT_EQ(batch_vertex(main_batch, 0).sy, y0 + 92.0f);
  EXPECT_EQ(batch_vertex(main_batch, 2).sy, y0 + 108.0f);
  // The picture's texels from its middle column on.
  EXPECT_FLOAT_EQ(batch_vertex(main_batch, 0).tu, batch_vertex(main_batch, 1).tu / 2.0f);
  // Wholly outside, at no size, or a picture that is not a stream sprite: nothing.
  centre.sx = -20.0f;
  stream_sprite_emit(centre, 512, stream.light_image);
  centre.sx = 300.0f;
  stream_sprite_emit(centre, 0, stream.light_image);
  stream_sprite_emit(centre, 256, stream.backdrop);
  EXPECT_EQ(main_batch.vertex_count, 6u);
  exec_flush(main_batch);
  end_scene();
}

// Tint n is the walls' colour table n: ramp colour n % 64 at the weight of
// distance group n / 64.
TEST_F(StreamD3D, TheTintsAreTheWallsColourTables) {
  std::memset(TintTable, 0x11, sizeof TintTable);  // what a level before left
  stream_textures_make();
  struct Case {
    int table;
    u32 colour;  // 0xAARRGGBB
  };
  // Ramp colour 0 is (90, 206, 222), colour 8 (33, 123, 140), colour 63 one
  // step short of the ramp's start; groups 0, 2 and 5 weigh 90, 80 and 15.
  for (const Case c : {Case{0, 0x5A5ACEDEu}, Case{5 * 64 + 8, 0x0F217B8Cu}, Case{2 * 64 + 63, 0x504FBAD1u}}) {
    SCOPED_TRACE(c.table);
    EXPECT_EQ(tint_colour(CODE_TINT_MORE - c.table), c.colour);
  }
  // The brightness setting reaches them as it does every colour: 2 x 16
  // more in each channel, capped, the weight kept.
  config.Brightness = 2;
  EXPECT_EQ(tint_colour(CODE_TINT_MORE), 0x5A7AEEFEu);
  config.Brightness = 0;
}
