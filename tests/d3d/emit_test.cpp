/*
 * Checks what triangles, polygons and lines become in a Direct3D execute buffer: the vertices, the
 * instructions that use them and the render states set between them. The tests mostly feed
 * screen-space corners and a colour code into a locked batch, then read the batch back, or flush
 * it and look at the device and the back surface. The code picks the path: 0 is the first entry of
 * the material table, small negatives are palette entries, -1000 is the backdrop, and tints start
 * at -1024, with -1028 drawing nothing. Batch, material table and device options are shared
 * globals, so the order of flush, change and lock matters throughout.
 */
#include <gtest/gtest.h>

#include <array>

#include "d3d/emit.h"
#include "d3d_fixture.h"
#include "render/backdrop.h"
#include "render/polygon.h"

namespace {

// Only the depth and the screen position vary. The depth matters to textured corners, whose rhw is
// 1 / z; flat ones get rhw 1 whatever z is.
Vertex screen(f32 x, f32 y, f32 z = 2.0f) { return Vertex{0.0f, 0.0f, z, x, y, 0}; }

// Leaves the main batch locked and empty inside an open scene, with code 0 meaning the 8 x 8
// unmasked texture. Teardown runs in reverse: the batch is flushed while the scene is open and the
// texture it may refer to still exists.
class Emit : public D3DTest {
 protected:
  void SetUp() override {
    D3DTest::SetUp();
    ASSERT_EQ(start(), 1);
    ramp_palette();
    for (int i = 0; i < 64; ++i) pixels[size_t(i)] = u8(i % 4);
    material_init_texture(textured, "T", pixels.data(), 8, 8, 0, pixels);
    texture_acquire(textured);
    table[0] = &textured;
    materials.current_table = table;
    materials.current_count = 1;
    begin_scene();
    exec_lock(main_batch);
  }
  void TearDown() override {
    exec_flush(main_batch);
    end_scene();
    texture_release(textured);
    D3DTest::TearDown();
  }
  std::vector<Instruction> instructions() const { return batch_instructions(main_batch); }
  std::array<u8, 64> pixels{};
  Material textured{};
  Material* table[1]{};
  const TexCoord uv{0.0f, 0.0f};
};

}  // namespace

TEST_F(Emit, APolygonIsOneFanInOneTriangleInstruction) {
  for (int n : {3, 5}) {
    SCOPED_TRACE(n);
    // A fresh batch for each n makes instruction 0 and vertex 0 belong to this polygon, so the
    // fan's indices can be checked as absolute numbers.
    exec_flush(main_batch);
    exec_lock(main_batch);
    std::vector<Vertex> vs;
    std::vector<TexCoord> ts(size_t(n), uv);
    for (int i = 0; i < n; ++i) vs.push_back(screen(f32(10 * i), f32(i * i)));
    emit_polygon(vs.data(), ts.data(), -5, n);
    auto ins = instructions();
    ASSERT_FALSE(ins.empty());
    EXPECT_EQ(ins[0].opcode, D3DOP_PROCESSVERTICES);
    D3DPROCESSVERTICES pv;
    std::memcpy(&pv, ins[0].elements.data(), sizeof pv);
    EXPECT_EQ(pv.dwFlags, DWORD(D3DPROCESSVERTICES_COPY));
    EXPECT_EQ(pv.dwCount, DWORD(n));
    const Instruction& tri = ins.back();
    ASSERT_EQ(tri.opcode, D3DOP_TRIANGLE);
    ASSERT_EQ(tri.count, n - 2);
    for (int k = 0; k < n - 2; ++k) {
      // With n = 5 the fan is (0,1,2), (0,2,3), (0,3,4). The edge from v3 to v1 of one triangle is
      // the edge from v1 to v2 of the next, which is what the EVEN flag tells the device, so
      // corner order and flags must change together.
      const D3DTRIANGLE t = triangle_at(tri, k);
      EXPECT_EQ(t.v1, 0);
      EXPECT_EQ(t.v2, k == 0 ? 1 : k + 1);
      EXPECT_EQ(t.v3, k + 2);
      EXPECT_EQ(t.wFlags, k == 0 ? D3DTRIFLAG_START : D3DTRIFLAG_EVEN);
    }
  }
}

// Flat colours travel in the vertices, so codes -5 and -6 need no state between them. Code 0 needs
// a texture handle, and a state change has to stand between the triangles before and after it,
// hence a second TRIANGLE instruction.
TEST_F(Emit, TrianglesOfOneStateShareAnInstructionAndATextureChangeSplitsThem) {
  emit_triangle(screen(0, 0), screen(10, 0), screen(0, 10), uv, uv, uv, -5);
  emit_triangle(screen(0, 0), screen(10, 0), screen(0, 10), uv, uv, uv, -6);
  emit_triangle(screen(0, 0), screen(10, 0), screen(0, 10), uv, uv, uv, 0);
  auto ins = instructions();
  // Instructions with a count of 0 carry no elements and are left out, so the sequence lists only
  // those with an effect.
  std::vector<u8> opcodes;
  for (const Instruction& i : ins)
    if (i.count > 0) opcodes.push_back(i.opcode);
  EXPECT_EQ(opcodes, (std::vector<u8>{D3DOP_PROCESSVERTICES, D3DOP_TRIANGLE, D3DOP_STATERENDER, D3DOP_TRIANGLE}));
  const Instruction* states = nullptr;
  for (const Instruction& i : ins)
    if (i.opcode == D3DOP_STATERENDER) states = &i;
  ASSERT_NE(states, nullptr);
  ASSERT_EQ(states->count, 1);
  EXPECT_EQ(state_at(*states, 0).dwState, DWORD(D3DRENDERSTATE_TEXTUREHANDLE));
  EXPECT_EQ(state_at(*states, 0).dwArg, textured.texture->handle);
  EXPECT_NE(textured.texture->handle, 0u);
}

// Neighbouring calls differ in kind, so none can join the instruction before it and the alignment
// is tried after several different preceding lengths.
TEST_F(Emit, EveryTriangleAndLineStartsOnAnEightByteBoundary) {
  emit_triangle(screen(0, 0), screen(10, 0), screen(0, 10), uv, uv, uv, -5);
  emit_line(screen(0, 0), screen(9, 9), -3, -3);
  emit_triangle(screen(0, 0), screen(10, 0), screen(0, 10), uv, uv, uv, -1024);
  emit_line(screen(0, 0), screen(9, 9), -3, -4);
  emit_triangle(screen(0, 0), screen(10, 0), screen(0, 10), uv, uv, uv, 0);
  int elements = 0;
  for (const Instruction& i : instructions()) {
    if ((i.opcode != D3DOP_TRIANGLE && i.opcode != D3DOP_LINE) || i.count == 0) continue;
    // An instruction header is 4 bytes, so the elements begin at offset + 4: an instruction at
    // offset 12 puts them at 16, which passes, while one at offset 8 would put them at 12.
    EXPECT_EQ((i.offset + 4) % 8, 0u) << "instruction at " << i.offset;
    ++elements;
  }
  // Guards against the loop passing because it found nothing to check.
  EXPECT_EQ(elements, 5);
}

TEST_F(Emit, ShimmerAddsNothingAtAll) {
  emit_triangle(screen(0, 0), screen(10, 0), screen(0, 10), uv, uv, uv, -1028);
  const Vertex vs[4] = {screen(0, 0), screen(1, 0), screen(1, 1), screen(0, 1)};
  const TexCoord ts[4] = {uv, uv, uv, uv};
  emit_polygon(vs, ts, -1028, 4);
  emit_line(vs[0], vs[1], -1028, -1028);
  // Not even a vertex instruction or a state change may be left behind, as either would show up
  // here.
  EXPECT_TRUE(instructions().empty());
  EXPECT_EQ(main_batch.vertex_count, 0u);
}

// The view is 600 x 360. Corners just past an edge are moved exactly onto it, so 600.0002 becomes
// 600 plus the view origin, while the x of 300, well inside, is only shifted. The comparisons are
// exact because a remainder of the overshoot would still put the corner outside.
TEST_F(Emit, CornersARoundingStepOutsideTheViewAreHeldOnItsEdge) {
  emit_triangle(screen(-0.0001f, 100), screen(600.0002f, 100), screen(300, 360.0003f), uv, uv, uv, -5);
  ASSERT_EQ(main_batch.vertex_count, 3u);
  const f32 x0 = f32(back_surface.view_origin[0]), y0 = f32(back_surface.view_origin[1]);
  EXPECT_EQ(batch_vertex(main_batch, 0).sx, x0);
  EXPECT_EQ(batch_vertex(main_batch, 1).sx, x0 + 600.0f);
  EXPECT_EQ(batch_vertex(main_batch, 2).sy, y0 + 360.0f);
  EXPECT_EQ(batch_vertex(main_batch, 2).sx, x0 + 300.0f);
}

TEST_F(Emit, AFullBatchIsExecutedAndTheNextTriangleStartsAFreshOne) {
  // 341 triangles take 1023 vertices; one more would need 1026, which no longer fits. The full
  // batch is executed first and the new triangle waits in the next one, so the device has drawn
  // 341, not 342.
  for (int i = 0; i < 341; ++i) emit_triangle(screen(0, 0), screen(4, 0), screen(0, 4), uv, uv, uv, -5);
  EXPECT_EQ(main_batch.vertex_count, 1023u);
  const u64 executes = direct3d.device->executes;
  emit_triangle(screen(0, 0), screen(4, 0), screen(0, 4), uv, uv, uv, -5);
  EXPECT_EQ(direct3d.device->executes, executes + 1);
  EXPECT_EQ(direct3d.device->triangles_drawn, 341u);
  EXPECT_EQ(main_batch.vertex_count, 3u);
  // Indices count from the start of the current batch; carrying on from 1023 would point at
  // vertices the new batch does not have.
  const D3DTRIANGLE t = triangle_at(instructions().back(), 0);
  EXPECT_EQ(t.v1, 0);
  EXPECT_EQ(t.v2, 1);
  EXPECT_EQ(t.v3, 2);
}

TEST_F(Emit, VerticesTakeTheViewOriginAndTheirTextureOrColour) {
  emit_triangle(screen(1, 2, 4.0f), screen(3, 2, 4.0f), screen(1, 5, 4.0f), TexCoord{4, 2}, uv, uv, 0);
  emit_triangle(screen(1, 2), screen(3, 2), screen(1, 5), uv, uv, uv, -7);
  const D3DTLVERTEX t = batch_vertex(main_batch, 0);
  // The view origin is (20, 60), so (1, 2) lands on (21, 62). Texture place (4, 2) in an 8 x 8
  // texture gives 4 / 8 and 2 / 8, and depth 4 gives rhw 1 / 4.
  EXPECT_EQ(t.sx, 21.0f);
  EXPECT_EQ(t.sy, 62.0f);
  EXPECT_EQ(t.sz, 4.0f);
  EXPECT_EQ(t.rhw, 0.25f);
  EXPECT_EQ(t.tu, 0.5f);
  EXPECT_EQ(t.tv, 0.25f);
  EXPECT_EQ(t.color, 0xFFFFFFFFu);
  // Vertex 3 is the first corner of the second triangle. Its depth is 2, yet rhw stays 1 because
  // it has no texture to correct for perspective.
  const D3DTLVERTEX f = batch_vertex(main_batch, 3);
  EXPECT_EQ(f.rhw, 1.0f);
  EXPECT_EQ(f.tu, 0.0f);
  EXPECT_EQ(f.color, 0x0007F803u);  // palette entry 7 = (7, 248, 3), alpha 0
}

// Code -1025 is tint 1, one below tint 0 at -1024. The tint's level goes into the alpha byte.
// Blending keeps the colour, giving 0x60C08040; stippling halves each channel, C0 to 60, 80 to 40
// and 40 to 20, giving 0x60604020.
TEST_F(Emit, TranslucentTintsSwitchBlendingOrStippling) {
  TintTable[1][0] = 0x40;  // blue
  TintTable[1][1] = 0x80;  // green
  TintTable[1][2] = 0xC0;  // red
  TintTable[1][3] = 0x60;  // level
  struct Case {
    const char* name;
    u32 method;
    std::vector<DWORD> states;
    u32 colour;
  } cases[] = {
      {"alpha blending", D3DOPT_ALPHA_BLEND, {D3DRENDERSTATE_BLENDENABLE}, 0x60C08040u},
      {"stippling", D3DOPT_STIPPLE, {D3DRENDERSTATE_STIPPLEDALPHA, D3DRENDERSTATE_STIPPLEENABLE}, 0x60604020u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec_flush(main_batch);
    d3d_render_states(main_batch);
    exec_lock(main_batch);
    // Both method bits are cleared before one is set, so a case never runs with the two methods on
    // together.
    direct3d.D3DOptions = (direct3d.D3DOptions & ~u32(D3DOPT_ALPHA_BLEND | D3DOPT_STIPPLE)) | c.method;
    emit_triangle(screen(0, 0), screen(10, 0), screen(0, 10), uv, uv, uv, -1025);
    const auto ins = instructions();
    ASSERT_GE(ins.size(), 2u);
    ASSERT_EQ(ins[1].opcode, D3DOP_STATERENDER);
    ASSERT_EQ(ins[1].count, c.states.size());
    for (size_t k = 0; k < c.states.size(); ++k) {
      EXPECT_EQ(state_at(ins[1], int(k)).dwState, c.states[k]);
      EXPECT_EQ(state_at(ins[1], int(k)).dwArg, 1u);
    }
    EXPECT_EQ(batch_vertex(main_batch, 0).color, c.colour);
  }
}

// Equal end codes need no shading change. Different ones switch to Gouraud, since flat shading
// would draw the whole line in one end's colour. The ramp palette gives entry 3 as (3, 252, 1) and
// entry 4 as (4, 251, 2).
TEST_F(Emit, ALineOfTwoCodesIsShadedFromOneColourToTheOther) {
  emit_line(screen(0, 0), screen(9, 9), -3, -3);
  emit_line(screen(0, 0), screen(9, 9), -3, -4);
  const auto ins = instructions();
  std::vector<u8> opcodes;
  for (const Instruction& i : ins)
    if (i.count > 0) opcodes.push_back(i.opcode);
  EXPECT_EQ(opcodes, (std::vector<u8>{D3DOP_PROCESSVERTICES, D3DOP_LINE, D3DOP_STATERENDER, D3DOP_LINE}));
  EXPECT_EQ(batch_vertex(main_batch, 0).color, batch_vertex(main_batch, 1).color);
  EXPECT_EQ(batch_vertex(main_batch, 2).color, 0x0003FC01u);
  EXPECT_EQ(batch_vertex(main_batch, 3).color, 0x0004FB02u);
  for (const Instruction& i : ins)
    if (i.opcode == D3DOP_STATERENDER) {
      EXPECT_EQ(state_at(i, 0).dwState, DWORD(D3DRENDERSTATE_SHADEMODE));
      EXPECT_EQ(state_at(i, 0).dwArg, DWORD(D3DSHADE_GOURAUD));
    }
  D3DLINE line;
  std::memcpy(&line, ins.back().elements.data(), sizeof line);
  EXPECT_EQ(line.v1, 2);
  EXPECT_EQ(line.v2, 3);
}

TEST_F(Emit, TheBackdropBandMirrorsThePictureAndFillsPastItsRows) {
  // The texture is W + 4 = 20 columns wide, which is why tu is divided by 20 and not by 16.
  u8 sky[(16 + 4) * 8] = {};
  backdrop = Backdrop{};
  backdrop.picture = sky;
  backdrop.picture_bytes = sizeof sky;
  backdrop.W = 16;
  backdrop.H = 8;
  backdrop.start_column = 5;
  backdrop.pitch_offset = 352;  // code -1000 shows picture row 8 - y at screen row y
  backdrop.fill_above = 0x0B0B0B0Bu;
  backdrop.fill_below = 0x0C0C0C0Cu;
  backdrop_texture_init();
  ASSERT_NE(d3d_textures.backdrop_material.texture, nullptr);
  // Within rows 2..8 (picture rows 6..0, the last row never shown): the
  // picture upside down, the texture row falling as the screen row rises,
  // row 8 - y at the pixel's centre y + 0.5.
  emit_triangle(screen(2, 7.75f), screen(3, 2), screen(4, 4), uv, uv, uv, -1000);
  ASSERT_EQ(main_batch.vertex_count, 3u);
  const D3DTLVERTEX v = batch_vertex(main_batch, 0);
  EXPECT_EQ(v.rhw, 1.0f);
  EXPECT_FLOAT_EQ(v.tu, (5.0f + 2.0f) / 20.0f);
  // Row 8 - y sampled at its middle, 8.5 - y, belongs to screen height y + 0.5, so the texture row
  // at height Y is 9 - Y: 1.25 at Y = 7.75 and 7 at Y = 2.
  EXPECT_FLOAT_EQ(v.tv, (9.0f - 7.75f) / 8.0f);
  EXPECT_FLOAT_EQ(batch_vertex(main_batch, 1).tv, (9.0f - 2.0f) / 8.0f);
  // A band from row 0 to row 12 reaches over the picture's top row (rows 0
  // and 1: the fill below it) and under its first row (rows 9..11: the fill
  // above it): three parts, the fills in their palette colours.
  exec_flush(main_batch);
  exec_lock(main_batch);
  emit_triangle(screen(0, 0), screen(10, 0), screen(0, 12), uv, uv, uv, -1000);
  const u32 n = main_batch.vertex_count;
  ASSERT_GE(n, 9u);
  // Corners are sorted by colour and height together. Rows 2 and 9 are shared by a fill and the
  // picture, so there the colour decides. The local textured hides the fixture's material of that
  // name.
  int over = 0, under = 0, textured = 0;
  for (u32 i = 0; i < n; ++i) {
    const D3DTLVERTEX c = batch_vertex(main_batch, i);
    const f32 y = c.sy - VIEW16_Y;
    if (c.color == rgb_bright(RgbxPalette[12][2], RgbxPalette[12][1], RgbxPalette[12][0]) && y <= 2.0f) ++over;
    else if (c.color == rgb_bright(RgbxPalette[11][2], RgbxPalette[11][1], RgbxPalette[11][0]) && y >= 9.0f) ++under;
    else if (c.color == 0xFFFFFFFFu && y >= 2.0f && y <= 9.0f) {
      ++textured;
      EXPECT_GE(c.tv, 0.0f);
      EXPECT_LE(c.tv, 7.0f / 8.0f);
    }
  }
  EXPECT_GE(over, 3);
  EXPECT_GE(under, 3);
  EXPECT_GE(textured, 3);
  // A corner with an unexpected colour, or one reaching into another part's rows, falls in no
  // class and makes the sum too small.
  EXPECT_EQ(over + under + textured, int(n));
  exec_flush(main_batch);
  backdrop_texture_free();
  // The picture pointer refers to an array local to this test, so the global must let go of it
  // before returning.
  backdrop = Backdrop{};
  exec_lock(main_batch);
}

TEST_F(Emit, WithoutALockedBatchNothingIsWritten) {
  exec_flush(main_batch);
  D3DEXECUTEBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  // The flush above released the buffer, so this lock succeeds and exec_lock is the one refused.
  ASSERT_EQ(main_batch.buffer->Lock(&desc), D3D_OK);  // held elsewhere: the next lock fails
  error_log_reset();
  exec_lock(main_batch);
  EXPECT_EQ(exec_state.current, nullptr);
  EXPECT_EQ(main_batch.locked, 0);
  emit_triangle(screen(0, 0), screen(10, 0), screen(0, 10), uv, uv, uv, -5);
  emit_line(screen(0, 0), screen(9, 9), -3, -4);
  EXPECT_EQ(main_batch.vertex_count, 0u);
  // One failure is logged, by exec_lock; the emit calls find no current batch and return without
  // adding to the log.
  EXPECT_EQ(log_text(), "Cannot lock execute buffer\nD3DERR_EXECUTE_LOCKED\n");
  main_batch.buffer->Unlock();
}

TEST_F(Emit, AnExecutedBatchDrawsIntoTheBackSurface) {
  emit_triangle(screen(10, 10), screen(20, 10), screen(10, 20), uv, uv, uv, -9);
  exec_flush(main_batch);
  // Pixels appear only once the batch is flushed. (11, 11) lies inside the triangle, as 11 + 11 is
  // below the slanted edge's 30; (25, 11) lies to its right and stays 0.
  EXPECT_EQ(back_pixel(20 + 11, 60 + 11), pack_rgb565(9, 246, 4));
  EXPECT_EQ(back_pixel(20 + 25, 60 + 11), 0);
  exec_lock(main_batch);
}

// Calls texture_state directly, so the batch holds states and no vertices. Comparing the cases
// shows the returned word as bits: 0x01 textured, 0x02 blending, 0x08 Gouraud, 0x10 texture alpha,
// so 0x1B has all four.
TEST_F(Emit, MaskedTexturesAndTheSmoothStreamChooseTheirStatesInOrder) {
  std::array<u8, 64> mask_pixels{};
  Material masked{};
  material_init_texture(masked, "M", mask_pixels.data(), 8, 8, 1, mask_pixels);
  texture_acquire(masked);
  Material* masked_table[1] = {&masked};
  materials.current_table = masked_table;
  using S = std::pair<DWORD, DWORD>;
  struct Case {
    const char* name;
    bool textured;  // a texture place given, code 0 of the masked material; else tint 0 untextured
    u32 options, available, shade_mode;
    u32 word;
    std::vector<S> states;  // after the texture handle when textured
  } cases[] = {
      {"masked, chroma key", true, 0, 0, 0, 0x03, {{D3DRENDERSTATE_BLENDENABLE, 1}}},
      {"masked, texture alpha", true, D3DOPT_TEXTURE_ALPHA, 0, 0, 0x13,
       {{D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATEALPHA}, {D3DRENDERSTATE_BLENDENABLE, 1}}},
      {"masked, texture alpha, Gouraud blending only", true, D3DOPT_TEXTURE_ALPHA, 0, 8, 0x1B,
       {{D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATEALPHA},
        {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRENDERSTATE_BLENDENABLE, 1}}},
      {"smooth stream", false, D3DOPT_SMOOTH_STREAM, D3DOPT_SMOOTH_STREAM, 0, 0x0A,
       {{D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD}, {D3DRENDERSTATE_BLENDENABLE, 1}}},
      {"smooth stream not available", false, D3DOPT_SMOOTH_STREAM, 0, 0, 0x02, {{D3DRENDERSTATE_BLENDENABLE, 1}}},
  };
  const u32 keep_options = direct3d.D3DOptions, keep_available = direct3d.D3DAvailable;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec_flush(main_batch);
    // Puts the render states back to their starting values. Without it, blending left on by one
    // case would need no new state in the next, and the expected list would come up short.
    d3d_render_states(main_batch);
    exec_lock(main_batch);
    direct3d.D3DOptions = (keep_options & ~u32(D3DOPT_TEXTURE_ALPHA | D3DOPT_SMOOTH_STREAM | D3DOPT_STIPPLE)) |
                          u32(D3DOPT_ALPHA_BLEND) | c.options;
    direct3d.D3DAvailable = (keep_available & ~u32(D3DOPT_SMOOTH_STREAM)) | c.available;
    direct3d.BlendShadeMode = c.shade_mode;
    textures_flush();  // made again under the options of the case
    Texture* t = nullptr;
    u32 colour = 0;
    EXPECT_EQ(texture_state(c.textured ? 0 : CODE_TINT_BASE, c.textured ? &t : nullptr, &colour, 0), c.word);
    const auto ins = instructions();
    ASSERT_EQ(ins.size(), 1u);
    ASSERT_EQ(ins[0].opcode, D3DOP_STATERENDER);
    std::vector<S> got;
    for (int k = 0; k < ins[0].count; ++k) got.push_back({state_at(ins[0], k).dwState, state_at(ins[0], k).dwArg});
    std::vector<S> want = c.states;
    if (c.textured) {
      ASSERT_NE(t, nullptr);
      // The handle is known only after the call has made the texture, so it is added to the
      // expected list here, at the front.
      want.insert(want.begin(), S{D3DRENDERSTATE_TEXTUREHANDLE, t->handle});
      EXPECT_EQ(colour, 0xFFFFFFFFu);
    }
    EXPECT_EQ(got, want);
  }
  direct3d.D3DOptions = keep_options;
  direct3d.D3DAvailable = keep_available;
  direct3d.BlendShadeMode = 0;
  exec_flush(main_batch);
  d3d_render_states(main_batch);
  exec_lock(main_batch);
  // The masked material and its table are locals, so the shared pointer returns to the fixture's
  // table before they go.
  materials.current_table = table;
  texture_release(masked);
}
