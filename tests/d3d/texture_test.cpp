/*
 * Checks how materials become textures: the size and format chosen for a surface, the conversion
 * of palette colours, the limits on records and memory, and the separate frames of an animated
 * material. The tests work on the shared d3d_textures, materials and ddraw state, on a display the
 * fixture starts before each of them. A material first gets a record from texture_acquire; the
 * surface behind it is made in a second step and can go while the record stays, through a flush,
 * an eviction or a palette change.
 */
#include "d3d/texture.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "d3d/emit.h"
#include "d3d_fixture.h"

namespace {

class Textures : public D3DTest {
 protected:
  void SetUp() override {
    D3DTest::SetUp();
    ASSERT_EQ(start(), 1);
  }
  // Makes the material's texture as a primitive of this frame would.
  static bool use(Material& m) {
    // The record has to exist before a surface can be made for it. False therefore means either
    // that no record was left or that the upload failed; a surface already there is not converted
    // again, only touched.
    texture_acquire(m);
    if (!m.texture) return false;
    if (!m.texture->surface) return texture_create(m.texture) == 1;
    texture_touch(m.texture);
    return true;
  }
};

}  // namespace

TEST_F(Textures, SurfacesAreCutToTheLargestSideAndTheDevicesRules) {
  struct Case {
    i32 side;
    u8 caps;
    i32 w, h, want_w, want_h;
  } cases[] = {
      {128, TCAPS_POW2, 200, 90, 128, 64},   {256, 0, 200, 90, 200, 90},
      {128, TCAPS_SQUARE, 128, 128, 128, 128}, {128, TCAPS_SQUARE, 32, 32, 32, 32},
      {128, TCAPS_SQUARE, 128, 32, 64, 64},  {128, TCAPS_SQUARE, 128, 8, 32, 32},
      {64, 0, 1, 5000, 1, 64},
  };
  // At a limit of 128, with sides held to powers of two, 200 x 90 becomes 128 x 64. A square-only
  // device gets a square of the same area here: 128 x 32 is 4096 texels, hence 64 x 64, and 128 x
  // 8 is 1024, hence 32 x 32.
  for (const Case& c : cases) {
    d3d_textures.MaxTextureSide = c.side;
    d3d_textures.TextureCaps = c.caps;
    i32 w, h;
    texture_size_fit(c.w, c.h, w, h);
    EXPECT_EQ(w, c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.want_h) << c.w << "x" << c.h;
  }
}

TEST_F(Textures, TheFormatFollowsTheMaskAndWhatIsOffered) {
  struct Case {
    const char* name;
    u8 offered;
    u32 flags;
    bool alpha_option;
    int want;
  } cases[] = {
      {"plain, all offered", 0x1F, 0, false, TF_8BIT},
      {"plain, 16-bit only", TFM_555 | TFM_1555, 0, false, TF_555},
      {"masked by alpha", 0x1F, 1, true, TF_1555},
      {"masked by alpha, 4444 only", TFM_565 | TFM_4444, 1, true, TF_4444},
      {"masked by alpha, none with alpha", TFM_565, 1, true, TF_565},
      {"masked by chroma key", 0x1F, 1, false, TF_8BIT},
      {"nothing offered", 0, 0, false, -1},
  };
  // Flag 1 marks a masked material. With the alpha option on it takes a format with an alpha
  // channel, and an opaque one when none is offered. With the option off the chroma key does the
  // masking, so 8-bit serves it as it does a plain picture.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d3d_textures.TextureFormatMask = c.offered;
    direct3d.D3DOptions = c.alpha_option ? u32(D3DOPT_TEXTURE_ALPHA) : 0u;
    EXPECT_EQ(texture_format_choose(c.flags), c.want);
  }
}

TEST_F(Textures, OnlyColourZeroBecomesTransparentOrBlack) {
  std::array<u8, 768> palette{};
  palette[3 * 7] = 7;  // entry 7 (7, 0, 0) packs to 0 in 5-6-5
  palette[3 * 9] = 255;
  texture_palette_set(palette.data(), 3);
  u16 table[256];
  texture_palette16(TF_565, false, table);
  EXPECT_EQ(table[0], 0);
  // Red 7 comes to 7 >> 3 = 0, the value kept for index 0, so the entry is raised to 1, the
  // darkest blue.
  EXPECT_EQ(table[7], 1);
  EXPECT_EQ(table[9], 0xF800);
  texture_palette16(TF_4444, true, table);
  EXPECT_EQ(table[0] >> 12, 0);
  // Nearly the whole palette is black here, so this also shows that transparency goes by the index
  // and not by the colour.
  for (int i = 1; i < 256; ++i) ASSERT_EQ(table[i] >> 12, 0xF) << i;
  texture_palette16(TF_1555, true, table);
  EXPECT_EQ(table[0] & 0x8000, 0);
  EXPECT_EQ(table[7] & 0x8000, 0x8000);
  texture_palette16(TF_1555, false, table);
  EXPECT_EQ(table[0] & 0x8000, 0x8000);
  // The stride-4 form is blue, green, red.
  const u8 bgrx[1024] = {1, 2, 3, 0};
  texture_palette_set(bgrx, 4);
  EXPECT_EQ(d3d_textures.palette[0], 3);
  EXPECT_EQ(d3d_textures.palette[2], 1);
}

TEST_F(Textures, AMaskedTextureDrawsItsColourZeroTransparent) {
  for (bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "texture alpha" : "chroma key");
    direct3d.D3DOptions = (direct3d.D3DOptions & ~u32(D3DOPT_TEXTURE_ALPHA)) | (alpha ? u32(D3DOPT_TEXTURE_ALPHA) : 0u);
    TestMaterial t(4, 4, 1);
    ASSERT_TRUE(use(t.m));
    const IDirect3DTexture* tex = t.m.texture->texture;
    ASSERT_NE(tex, nullptr);
    // Alpha masking puts the transparency into the texel itself, as a 1555 value with its top bit
    // clear. The chroma key keeps the 8-bit indices and leaves it to the device to skip those that
    // match, which the test device reports in keyed.
    EXPECT_EQ(t.m.texture->kind, alpha ? TF_1555 : TF_8BIT);
    // Texel (0, 0) holds index 0, texel (1, 0) index 1.
    const bool hidden = alpha ? (tex->argb[0] >> 24) == 0 : tex->keyed[0] == 1;
    EXPECT_TRUE(hidden);
    EXPECT_EQ(tex->argb[1] >> 24, 0xFFu);
    texture_release(t.m);
  }
}

TEST_F(Textures, FlushingKeepsTheRecordsAndTheNextUseMakesTheSurfaceAgain) {
  TestMaterial a(8, 8), b(16, 4);
  ASSERT_TRUE(use(a.m));
  ASSERT_TRUE(use(b.m));
  Texture* record = a.m.texture;
  EXPECT_NE(record->surface, nullptr);
  // A flush gives up the surfaces, their handles and the memory counted for them, but a material's
  // pointer to its record stays valid.
  textures_flush();
  EXPECT_EQ(a.m.texture, record);
  EXPECT_EQ(record->surface, nullptr);
  EXPECT_EQ(record->handle, 0u);
  EXPECT_EQ(ddraw_state.texture_memory_used, 0u);
  ASSERT_TRUE(use(a.m));
  EXPECT_NE(record->surface, nullptr);
  texture_release(a.m);
  texture_release(b.m);
}

TEST_F(Textures, The513thTextureIsRefused) {
  std::vector<TestMaterial> many;
  many.reserve(513);
  for (int i = 0; i < 513; ++i) many.emplace_back(2, 2);
  // Records are acquired without making surfaces, so it is the 512 records that run out and not
  // texture memory. The refused material keeps a null texture, which texture_release has to accept
  // in the last loop.
  for (int i = 0; i < 512; ++i) {
    texture_acquire(many[size_t(i)].m);
    ASSERT_NE(many[size_t(i)].m.texture, nullptr) << i;
  }
  texture_acquire(many[512].m);
  EXPECT_EQ(many[512].m.texture, nullptr);
  for (TestMaterial& t : many) texture_release(t.m);
}

TEST_F(Textures, FullTextureMemoryEvictsTheOldestTextureNotUsedThisFrame) {
  // Room for two 8-bit 64 x 64 textures.
  ddraw_config.texture_memory = 2 * 64 * 64 + 100;
  // Each surface takes 64 x 64 = 4096 bytes and the limit is 8292. With a and b loaded 8192 are in
  // use, so c needs one of them gone: a was last used in the earlier frame and may go, b belongs
  // to the current one and may not.
  TestMaterial a(64, 64), b(64, 64), c(64, 64);
  begin_scene();
  ASSERT_TRUE(use(a.m));
  end_scene();
  begin_scene();  // a later frame
  ASSERT_TRUE(use(b.m));
  ASSERT_TRUE(use(c.m));  // a goes
  EXPECT_EQ(a.m.texture->surface, nullptr);
  EXPECT_NE(b.m.texture->surface, nullptr);
  // b and c are both needed by this frame: a's upload fails and is logged.
  error_log_reset();
  EXPECT_FALSE(use(a.m));
  EXPECT_EQ(log_text(), "DDERR_OUTOFVIDEOMEMORY\n");
  EXPECT_NE(c.m.texture->surface, nullptr);
  end_scene();
  for (TestMaterial* t : {&a, &b, &c}) texture_release(t->m);
  EXPECT_EQ(ddraw_state.texture_memory_used, 0u);
}

TEST_F(Textures, ExplosionFramesAreCopiesMovedOnAFrameEach) {
  struct Case {
    u32 frames;      // in the flags' top half
    int image_frames;  // frames the image really holds
    int want;
  } cases[] = {{4, 4, 4}, {40, 40, 25}, {10, 3, 3}};
  // The count is the smallest of the frames the flags name, the frames the image holds, and 25.
  // Flags that claim 10 over 3 x 16 bytes of pixels give 3, which keeps each copy's pixel pointer
  // inside the image.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    std::vector<u8> image(size_t(c.image_frames) * 16, 1);
    Material explode{};
    material_init_texture(explode, "EXPLODE", image.data(), 4, 4, c.frames << 16, image);
    materials.main_list = &explode;
    materials.main_count = 1;
    explosion_textures_init();
    EXPECT_EQ(d3d_textures.explosion_count, c.want);
    // Frame 0 is the material itself, not a copy. Frame n starts n x 16 bytes further on in the
    // same image, one 4 x 4 picture per frame.
    EXPECT_EQ(d3d_textures.explosion_frames[0], &explode);
    EXPECT_EQ(d3d_textures.explosion_frames[c.want - 1]->pixels, image.data() + (c.want - 1) * 16);
    EXPECT_NE(d3d_textures.explosion_frames[c.want - 1]->texture, nullptr);
    explosion_textures_free();
    EXPECT_EQ(d3d_textures.explosion_count, 0);
  }
  // The list still points at the loop's last material, which no longer exists. Emptied, it also
  // makes the search below fail.
  materials.main_list = nullptr;
  materials.main_count = 0;
  error_log_reset();
  explosion_textures_init();
  EXPECT_EQ(log_text(), "D3D :- Explosion texture not found\n");
}

// The free fall's palette flickers every frame: an 8-bit texture is converted
// once and takes the new colours through its own palette, and the device
// draws it in them; a texture of a 16-bit format is made again in them.
TEST_F(Textures, TexturesTakeTheColoursOfThePaletteAsItIsSet) {
  struct Case {
    const char* name;
    u8 formats;
    int kind;
    bool kept;  // the same surface, converted once
    u32 shown;  // colour 1 as the device decodes the texel
  } cases[] = {{"8-bit", 0x1F, TF_8BIT, true, 0x285078u}, {"5-6-5 only", TFM_565, TF_565, false, 0x29517Bu}};
  const u8 all_formats = d3d_textures.TextureFormatMask;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d3d_textures.TextureFormatMask = c.formats;
    ramp_palette();
    // Takes in the ramp first, so that the next call answers only for the colour changed below.
    textures_follow_palette();
    TestMaterial t(4, 4);
    ASSERT_TRUE(use(t.m));
    ASSERT_EQ(t.m.texture->kind, c.kind);
    const IDirectDrawSurface* surface = t.m.texture->surface;
    // Colour 1 turns from (1, 254, 0) to (40, 80, 120).
    u8 rgb[768];
    palette_read(rgb);
    rgb[3] = 40, rgb[4] = 80, rgb[5] = 120;
    palette_set(0, 256, rgb);
    EXPECT_TRUE(textures_follow_palette());
    // 16-bit texels hold the old colours themselves, so that surface is dropped and the draw below
    // has to convert the picture anew.
    EXPECT_EQ(t.m.texture->surface != nullptr, c.kept);
    // A triangle drawn with it, as the next frame does: texel (1, 0) is
    // index 1.
    Material* table[1] = {&t.m};
    // The triangle names its material by number, the final 0 of emit_triangle, so t.m must be
    // entry 0 of the current table.
    materials.current_table = table;
    materials.current_count = 1;
    begin_scene();
    exec_lock(main_batch);
    const Vertex a{0, 0, 2, 10, 10, 0}, b{0, 0, 2, 20, 10, 0}, d{0, 0, 2, 10, 20, 0};
    emit_triangle(a, b, d, {0, 0}, {4, 0}, {0, 4}, 0);
    exec_flush(main_batch);
    end_scene();
    // The table is a local array, so the shared state must not go on pointing at it.
    materials = MaterialState{};
    ASSERT_NE(t.m.texture->texture, nullptr);
    if (c.kept) {
      EXPECT_EQ(t.m.texture->surface, surface);
    }
    // In 5-6-5 the colour (40, 80, 120) is stored as 5, 20, 15. Widened to eight bits by repeating
    // the top bits, that reads back as 41, 81, 123, or 0x29517B.
    EXPECT_EQ(t.m.texture->texture->argb[1] & 0xFFFFFF, c.shown);
    // Unchanged, nothing changes.
    EXPECT_FALSE(textures_follow_palette());
    EXPECT_NE(t.m.texture->surface, nullptr);
    texture_release(t.m);
  }
  d3d_textures.TextureFormatMask = all_formats;
}

TEST_F(Textures, AnAnimatedMaterialsFramesServeItsExplosionDrawing) {
  std::vector<u8> image(3 * 16, 1);
  Material anim{}, other{};
  material_init_texture(anim, "FALLBANG", image.data(), 4, 4, 3u << 16, image);
  material_init_texture(other, "OTHER", image.data(), 4, 4, 0, image);
  explosion_frames_make(anim);
  ASSERT_EQ(d3d_textures.explosion_count, 3);
  // A request that cannot be met returns the material asked about, never null: an index past the
  // three frames, another material, or a call after the frames are freed.
  EXPECT_EQ(explosion_frame(&anim, 0), &anim);
  EXPECT_EQ(explosion_frame(&anim, 2)->pixels, image.data() + 32);
  EXPECT_EQ(explosion_frame(&anim, 3), &anim) << "a frame it does not hold";
  EXPECT_EQ(explosion_frame(&other, 1), &other) << "not the animated material";
  explosion_textures_free();
  EXPECT_EQ(explosion_frame(&anim, 1), &anim);
}
