// The free fall's d3dgame drawing that lies between the scene's models: a
// flare and a power-up's marker reach the 16-bit view at their place in the
// scene.
#include "level/fall/fall3d_d3d.h"

#include <gtest/gtest.h>

#include <vector>

#include "d3d/emit.h"
#include "d3d_fixture.h"
#include "level/traverse/camera.h"
#include "platform/palette.h"
#include "render/polygon.h"
#include "render/screen_buffer.h"

namespace {

class FallD3D : public D3DTest {
 protected:
  void SetUp() override {
    D3DTest::SetUp();
    ASSERT_EQ(start(), 1);
    memory_start(2048);
    screen_buffer_init();
    camera_block.viewport_origin_x = camera_block.viewport_origin_y = 0;
    camera_block.viewport_width = 600, camera_block.viewport_height = 360;
  }
  void TearDown() override {
    screen_buffer_release();
    memory_stop();
    D3DTest::TearDown();
  }
  // A flat square of palette entry `colour` over the view's pixels x0..x1, y0..y1.
  static void square(f32 x0, f32 y0, f32 x1, f32 y1, u8 colour) {
    const Vertex a{0, 0, 1, x0, y0, 0}, b{0, 0, 1, x1, y0, 0}, c{0, 0, 1, x1, y1, 0}, d{0, 0, 1, x0, y1, 0};
    const TexCoord uv{0, 0};
    emit_triangle(a, b, c, uv, uv, uv, -i32(colour));
    emit_triangle(a, c, d, uv, uv, uv, -i32(colour));
  }
  static u16 view_pixel(int x, int y) { return back_pixel(VIEW16_X + x, VIEW16_Y + y); }
};

}  // namespace

TEST_F(FallD3D, SpritesLieOverTheModelsBeforeThemAndUnderThoseAfter) {
  // Entries 3 (the model under the sprite), 5 (the one over it), 7 (what
  // the flare's table makes of any colour) and 9 (the marker's own pixels)
  // are unlike each other.
  u8 rgb[768] = {};
  rgb[3 * 3] = 200;
  rgb[3 * 5 + 1] = 200;
  rgb[3 * 7 + 2] = 200;
  rgb[3 * 9] = rgb[3 * 9 + 1] = 200;
  palette_set(0, 256, rgb);
  std::vector<u8> table(10 * 256, 0);
  for (int d = 0; d < 256; ++d) table[9 * 256 + size_t(d)] = 7;  // source pixel 9 over anything: colour 7
  // An 8 x 8 picture of colour 9 with a clear (0) left column.
  std::vector<u8> picture(8 * 8, 9);
  for (int y = 0; y < 8; ++y) picture[size_t(y) * 8] = 0;
  struct Case {
    const char* name;
    SpanRoutine span;
    const u8* blend_table;
    u8 shown;  // where the sprite lies over the first model
  } cases[] = {
      {"a flare, blended through its table", blit_span_blend, table.data(), 7},
      {"a power-up's marker, masked", blit_span_masked, nullptr, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpriteDraw sprite{};
    sprite.centre_x = 100, sprite.centre_y = 100;
    sprite.scale_x = sprite.scale_y = 256;
    sprite.width = sprite.height = 8;
    sprite.pixels = picture.data();
    sprite.span = c.span;
    sprite.blend_table = c.blend_table;

    std::memset(ScreenBuffer, 0, SCREEN_PIXELS);
    fall3d_scene_begin(true);
    square(80, 80, 120, 120, 3);
    fall3d_sprite_draw16(sprite);
    square(100, 80, 120, 120, 5);  // covers the sprite's right half
    fall3d_scene_end();

    EXPECT_EQ(view_pixel(97, 100), ColourLookup16[c.shown]) << "the sprite over the first model";
    EXPECT_EQ(view_pixel(96, 100), ColourLookup16[3]) << "its clear column shows the model";
    EXPECT_EQ(view_pixel(102, 100), ColourLookup16[5]) << "the second model over the sprite";
    EXPECT_EQ(view_pixel(85, 100), ColourLookup16[3]) << "the first model beside the sprite";
    EXPECT_EQ(view_pixel(50, 50), ColourLookup16[0]) << "the 8-bit picture under the scene";
  }
}
