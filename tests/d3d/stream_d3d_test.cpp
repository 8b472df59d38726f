#include "level/stream/stream_d3d.h"

#include <gtest/gtest.h>

#include <vector>

#include "d3d/view16.h"
#include "alien/alien_pool.h"
#include "d3d_fixture.h"
#include "level/hero/hero.h"
#include "level/stream/stream_level.h"
#include "platform/palette.h"
#include "render/blend_table.h"
#include "render/colour_tree.h"
#include "render/projection.h"
#include "render/screen_buffer.h"
#include "render/span_fill.h"
#include "shell/frame_clock.h"

namespace {

// The stream's d3dgame drawing on a started display with the 8-bit view,
// with a 16 x 8 light picture and a 600 x 360 backdrop.
class StreamD3D : public D3DTest {
 protected:
  void SetUp() override {
    D3DTest::SetUp();
    ASSERT_EQ(start(), 1);
    memory_start(2048);
    screen_buffer_init();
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
    screen_buffer_release();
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

TEST_F(StreamD3D, LoadFillsTheViewWithColour16AndTheSceneShowsThe8BitPicture) {
  u8 colours[256][4] = {};
  colours[16][1] = 200;  // colour 16 green
  colour_lookup_set(0, 256, colours);
  stream_textures_make();
  view_origin_set(VIEW16_X, VIEW16_Y);
  EXPECT_EQ(back_pixel(VIEW16_X + 300, VIEW16_Y + 180), ColourLookup16[16]);
  palette_set(0, 256, stream.palette);
  std::memset(ScreenBuffer, 9, SCREEN_PIXELS);
  ScreenBuffer[SCREEN_PITCH * 359 + 599] = 30;
  stream_scene_begin();
  stream_scene_end();
  // Index 9 of the palette: (9, 9, 9); the last pixel's 30 (30, 30, 30).
  EXPECT_EQ(back_pixel(VIEW16_X + 300, VIEW16_Y + 180), pack_rgb565(9, 9, 9));
  EXPECT_EQ(back_pixel(VIEW16_X + 599, VIEW16_Y + 359), pack_rgb565(30, 30, 30));
}

TEST_F(StreamD3D, TheFadesReachThePicture) {
  stream_textures_make();
  view_origin_set(VIEW16_X, VIEW16_Y);
  struct Case {
    const char* name;
    bool last;
    f32 fade;
    u8 grey;  // index 9, (9, 9, 9), as the palette fades
  } cases[] = {
      {"half from white", false, 0.5f, 132},
      {"half to black", true, 0.5f, 4},
      {"shown", false, 1.0f, 9},
  };
  std::memset(ScreenBuffer, 9, SCREEN_PIXELS);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stream.last_stream = c.last ? 1 : 0;
    stream.fade = c.fade;
    u8 rgb[768];
    for (int i = 0; i < 768; ++i) rgb[i] = c.fade < 1.0f ? stream_fade_channel(stream.palette[i], i % 3, c.fade) : stream.palette[i];
    palette_set(0, 256, rgb);
    stream_scene_begin();
    stream_scene_end();
    EXPECT_EQ(back_pixel(VIEW16_X + 300, VIEW16_Y + 180), pack_rgb565(c.grey, c.grey, c.grey));
  }
}

// The tube's walls blend through the stream's colour tables in both
// programs: each pixel of d3dgame's view is the colour of swgame's index
// there (the banded walls with their seams, not a colour of their own).
TEST_F(StreamD3D, TheTubeShowsSwgamesPictureColourByColour) {
  colour_tree_init();
  SelectSpanFillers(0);
  alien_pool_build();
  stream_tube_start();
  // A palette of strong, unlike colours, and a backdrop of bands of it.
  for (int i = 0; i < 768; ++i) stream.palette[i] = u8((i * 37) & 255);
  std::vector<u8> tables(STREAM_COLOUR_BYTES);
  stream_colour_tables_build(stream.palette, tables.data());
  BlendTables = tables.data();
  BlendTableCount = STREAM_COLOUR_GROUPS * STREAM_COLOUR_RAMP;
  for (size_t i = 0; i < backdrop_.size(); ++i) backdrop_[i] = u8(64 + (i / 600) % 48 + (i % 600) / 100);
  stream.light_image = BankImage{};  // the walls alone: the lights met are not drawn
  palette_set(0, 256, stream.palette);
  f32 eye[3];
  stream_axis_point(0.5f, eye);
  stream.up[2] = 1.0f;
  stream_camera_set(eye, 2.75f);

  running_program = Program::swgame;
  stream_draw_scene();
  const std::vector<u8> sw(ScreenBuffer, ScreenBuffer + SCREEN_PIXELS);
  running_program = Program::d3dgame;
  stream_textures_make();
  view_origin_set(VIEW16_X, VIEW16_Y);
  stream_draw_scene();
  BlendTables = nullptr;
  BlendTableCount = 0;

  int walls = 0, differ = 0;
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 600; ++x) {
      const u8 index = sw[size_t(y) * SCREEN_PITCH + size_t(x)];
      walls += index != backdrop_[size_t(y) * 600 + size_t(x)];
      differ += back_pixel(VIEW16_X + x, VIEW16_Y + y) != ColourLookup16[index];
    }
  EXPECT_GT(walls, 600 * 360 / 2);
  EXPECT_EQ(differ, 0);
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

TEST_F(StreamD3D, TranslucentFacesTakeTheFirstFourColourTables) {
  std::memset(TintTable, 0x11, sizeof TintTable);  // what a level before left
  stream_textures_make();
  // Tables 0 to 3: ramp colours 0 to 3 at the nearest group's weight 90;
  // colour 0 is (90, 206, 222), the ramp's first leg runs to (33, 123, 140).
  const u8 first[4] = {222, 206, 90, 90};
  EXPECT_EQ(std::memcmp(TintTable[0], first, 4), 0);
  u8 ramp[STREAM_COLOUR_RAMP][3];
  stream_colour_ramp(ramp);
  for (int k = 1; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(TintTable[k][0], ramp[k][2]);
    EXPECT_EQ(TintTable[k][1], ramp[k][1]);
    EXPECT_EQ(TintTable[k][2], ramp[k][0]);
    EXPECT_EQ(TintTable[k][3], 90);
  }
}
