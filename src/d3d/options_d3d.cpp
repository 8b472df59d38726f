/*
 * Runs the Direct3D options menu and the timed drawing test started from it, with their shared
 * state in d3d_options. d3d_options_menu handles one frame: it moves the selected row, lets
 * select_row change the bits in direct3d.D3DOptions, and draws the rows. While d3d_options.test is
 * not 0 it passes the frame to d3d_features_test, which steps through the test's parts.
 * d3d_test_texture_load saves the camera and tints that the test overwrites, and
 * d3d_test_texture_free must follow to put them back.
 */
#include "d3d/options_d3d.h"

#include <cmath>
#include <cstring>

#include "d3d/back_surface.h"
#include "d3d/d3d_device.h"
#include "d3d/emit.h"
#include "d3d/exec_batch.h"
#include "d3d/texture.h"
#include "d3d/tri_clip.h"
#include "d3d/view16.h"
#include "platform/display.h"
#include "platform/palette.h"
#include "render/line3d.h"
#include "render/polygon.h"
#include "render/projection.h"
#include "shell/files/config_record.h"
#include "shell/files/font_table.h"
#include "shell/run/frame_clock.h"
#include "shell/memory/mem_heap.h"
#include "shell/menus/menu.h"
#include "shell/input/pointer.h"
#include "shell/shell_state.h"

D3DOptionsScreen d3d_options{0, 0, 0.0f, 0.0f, 0, {0.0f, 0.0f, -1.0f}, {}, nullptr, {}, {}, {}};

namespace {

constexpr u8 kOptionsMenu = 11;
constexpr int kLabelX = 100;
constexpr int kValueX = 350;
constexpr int kTestW = 256;
constexpr int kTestH = 128;
// The last quad, 474, reads point 474 + 36 + 1 = 511, so D3D_TEST_POINTS must be at least 512.
constexpr int kTestQuads = 475;
// Tied to the 10 degree step in spiral_points: 36 x 10 = 360, so point j + 36 lies one turn
// further out beside point j.
constexpr int kTurn = 36;  // spiral points to a turn
constexpr f32 kTestSeconds = 2.0f;

constexpr const char* kTestNames[D3D_TEST_PARTS] = {
    "Flat color", "Textured", "Transparency", "Gouraud transparency", "Lines", "Gouraud lines", "Transparent lines",
};

struct RowInfo {
  const char* label;
  u32 bit;        // the option bit toggled; 0 for none
  u32 available;  // D3DAvailable bit the row needs; 0: always available
};

// The index is the menu row, and select_row and the values in d3d_options_menu follow the same
// order. Rows 7 (the test) and 8 (leaving) are handled outside the table.
constexpr RowInfo kRows[7] = {
    {"Bilinear filtering", D3DOPT_BILINEAR, D3DOPT_BILINEAR},
    {"Smooth shaded stream", D3DOPT_SMOOTH_STREAM, D3DOPT_SMOOTH_STREAM},
    {"Masked textures", D3DOPT_TEXTURE_ALPHA, D3DOPT_TEXTURE_ALPHA},
    {"Texture error detection", D3DOPT_ERROR_DETECT, 0},
    {"Max texture size", 0, 0},
    {"Vexo is a", D3DOPT_HERO_TEXTURE, 0},
    {"Screen fades", D3DOPT_SCREEN_FADES, D3DOPT_SCREEN_FADES},
};

constexpr const char* kSizeNames[4] = {"S (64x64)", "M (128x128)", "L (256x256)", "XL (512x512) - not 3Dfx"};

int row_y(int row) { return 104 + 20 * row; }

u32& options() { return direct3d.D3DOptions; }

bool available(int row) { return kRows[row].available == 0 || (direct3d.D3DAvailable & kRows[row].available); }

void send_render_states() {
  begin_scene();
  d3d_render_states(main_batch);
  end_scene();
}

void select_row(int row) {
  switch (row) {
    case 0:
    case 1:
    case 3:
      options() ^= kRows[row].bit;
      break;
    case 2:
      // Where texture alpha is not available, the bit can still be switched off but not on.
      if (available(2) || (options() & D3DOPT_TEXTURE_ALPHA)) options() ^= D3DOPT_TEXTURE_ALPHA;
      textures_flush();
      break;
    case 4: {
      // The size is a two-bit field that goes round: 3 + 1 = 4 becomes 0, so XL is followed by S.
      // The old field is masked out before the new one goes in.
      const u32 size = ((options() >> D3DOPT_TEXTURE_SIZE_SHIFT) + 1) & 3;
      options() = (options() & ~(3u << D3DOPT_TEXTURE_SIZE_SHIFT)) | (size << D3DOPT_TEXTURE_SIZE_SHIFT);
      textures_flush();
      break;
    }
    case 5: options() ^= D3DOPT_HERO_TEXTURE; break;
    case 6: options() ^= D3DOPT_SCREEN_FADES; break;
    case 7: d3d_test_texture_load(); break;
    default: d3d_options_leave(); return;
  }
  if (row <= 3) send_render_states();
  config.config_changed = 1;
}

// The test camera: the eye at (160, 160, 210) looking at (0, 0, 80).
void test_camera() {
  CameraBlock& c = camera_block;
  c.zoom = c.second_zoom = 2.4f;
  c.viewport_width = 600;
  c.viewport_height = 360;
  c.viewport_centre_x = 300;
  c.viewport_centre_y = 180;
  c.viewport_origin_x = c.viewport_origin_y = 0;
  const f32 eye[3] = {160.0f, 160.0f, 210.0f};
  const f32 target[3] = {0.0f, 0.0f, 80.0f};
  std::memcpy(c.position, eye, sizeof eye);
  auto normalise = [](f32* v) {
    const f32 n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A vector of length 0 is left as it is rather than divided by 0.
    if (n > 0.0f)
      for (int i = 0; i < 3; ++i) v[i] /= n;
  };
  auto cross = [](const f32* a, const f32* b, f32* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
  };
  f32 f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  normalise(f);
  f32 r[3];
  cross(d3d_options.up, f, r);
  normalise(r);
  // Makes up square to the view direction and keeps it for the next frame. It stays in the plane
  // of the old up and f, so the side axis comes out the same each time. Up must never be parallel
  // to f, or that axis would vanish.
  cross(f, r, d3d_options.up);
  const f32* u = d3d_options.up;
  auto row = [&](int i, const f32* axis, f32 scale) {
    const f32 d = axis[0] * eye[0] + axis[1] * eye[1] + axis[2] * eye[2];
    for (int k = 0; k < 3; ++k) c.camera_matrix[4 * i + k] = axis[k] * scale;
    // The last column moves the eye to the origin: the axis times the eye, plus this, gives 0.
    c.camera_matrix[4 * i + 3] = -d * scale;
  };
  // The factors 0.5 and 0.3 stand in the ratio of the 600 x 360 viewport. With a zoom of 2.4 the
  // scales are 1 / 1.2 and 1 / 0.72.
  row(0, r, 1.0f / (c.zoom * 0.5f));
  row(1, u, 1.0f / (c.zoom * 0.3f));
  row(2, f, 1.0f);
  std::memcpy(c.forward, f, sizeof f);
  std::memcpy(c.up, u, sizeof c.up);
}

void spiral_points() {
  Matrix34 m;
  std::memcpy(m.m, camera_block.camera_matrix, sizeof m.m);
  constexpr f64 kDegrees = 3.14159265358979323846 / 180.0;
  // Radius and height grow with i while the angle turns. Point 36 is at radius 20 and at the same
  // angle as point 0, which has radius 2.
  for (int i = 0; i < D3D_TEST_POINTS; ++i) {
    const f64 a = (10.0 * i + d3d_options.phase) * kDegrees;
    const f64 r = 0.5 * i + 2.0;
    const f32 p[3] = {f32(r * std::sin(a)), f32(r * std::cos(a)), f32(200.0 * std::sin(i * 90.0 / 512.0 * kDegrees))};
    project_point(m, p, d3d_options.points[i]);
  }
}

// One frame of the spiral band in the test's way of drawing.
void draw_band(int test) {
  Vertex* p = d3d_options.points;
  const u8 step = d3d_options.step;
  // Code 0 is the test Material, which d3d_features_test puts in the material table. The parts
  // outside 2 to 4 start from a palette code that step shifts along.
  i32 code = test == 2 ? 0 : (test == 3 || test == 4) ? CODE_TINT_BASE : -(step & 63);
  f32 u = test == 2 ? f32((step & 3) * 64) : 0.0f;
  for (int j = 0; j < kTestQuads; ++j) {
    switch (test) {
      case 2:
        u += 64.0f;
        // The picture is 256 wide and is used in four columns: u runs 64, 128, 192, and then 256
        // passes 200 and becomes 0.
        if (u >= 200.0f) u = 0.0f;
        break;
      // Rewriting entry 0 before each quad gives every quad its own colour under the one code.
      case 3: d3d_test_tint(u8(step + j), TintTable[0]); break;
      case 4:
        // The four tints belong to corners a, b, c and d. Each depends only on its point's index,
        // so neighbouring quads agree on the corners they share.
        d3d_test_tint(u8(step + j), TintTable[0]);
        d3d_test_tint(u8(step + j + 1), TintTable[1]);
        d3d_test_tint(u8(step + j + kTurn), TintTable[2]);
        d3d_test_tint(u8(step + j + kTurn + 1), TintTable[3]);
        break;
      default:
        // Counted down before drawing, so the codes go round from -1 to -63 and never reach 0,
        // which would select the Material.
        if (--code == -64) code = -1;
        break;
    }
    const Vertex &a = p[j], &b = p[j + 1], &c = p[j + kTurn], &d = p[j + kTurn + 1];
    if (test == 4) {
      clip_triangle(a, b, c, CODE_TINT_MORE, CODE_TINT_MORE - 1, CODE_TINT_MORE - 2);
      clip_triangle(b, c, d, CODE_TINT_MORE - 1, CODE_TINT_MORE - 2, CODE_TINT_MORE - 3);
    } else if (test == 5) {
      draw_line_3d(a, b, code);
    } else {
      const TexCoord ta{u, 0.0f}, tb{u + 64.0f, 0.0f}, tc{u, 127.0f}, td{u + 64.0f, 127.0f};
      clip_polygon(a, b, c, ta, tb, tc, code);
      clip_polygon(b, c, d, tb, tc, td, code);
    }
  }
  if (test != 6 && test != 7) return;
  // Horizontal lines over the band, in translucent red or shaded.
  TintTable[0][0] = 0;
  TintTable[0][1] = 0;
  TintTable[0][2] = 255;
  TintTable[0][3] = 128;
  for (int y = 128; y < 320; ++y) {
    // The first two points are reused for the line ends and keep their projected depth. This is
    // harmless to the band, which is already drawn, and spiral_points fills them again next frame.
    p[0].sx = 100.0f;
    p[0].sy = f32(y);
    p[1].sx = 500.0f;
    p[1].sy = f32(y);
    if (test == 6) draw_segment_3d(p[0], p[1], 17, 37);
    else draw_line_3d(p[0], p[1], CODE_TINT_BASE);
  }
}

}  // namespace

// Blue rises over 0..127, green over 64..191, and red falls from 254 at 129 to 2 at 255. So p =
// 100 gives blue 200 and green 72, and p = 160 gives green 192 and red 192. Callers cut p to a
// byte, which makes the colours go round.
void d3d_test_tint(u8 p, u8* tint) {
  tint[0] = p < 128 ? u8(2 * p) : 0;
  tint[1] = (p >= 64 && p < 192) ? u8(2 * (p - 64)) : 0;
  tint[2] = p < 128 ? 0 : u8((2 * (128 - p)) & 0xFF);
  tint[3] = 128;
}

void d3d_options_enter() {
  shell.MenuState = MENU_D3D_OPTIONS;
  d3d_options.row = 0;
  d3d_options.test = 0;
}

void d3d_options_leave() {
  shell.MenuState = kOptionsMenu;
  // Freed only when a test was loaded, because freeing also restores the saved camera and tints,
  // which otherwise hold nothing saved.
  if (d3d_options.test != 0 || d3d_options.test_picture) d3d_test_texture_free();
}

void d3d_options_row(int row, int not_available, int selected, const char* value) {
  if (row < 0 || row >= D3D_OPTIONS_ROWS) return;
  const char* label = row < 7 ? kRows[row].label : row == 7 ? "Test" : font_find_or("OM_QUIT", "");
  draw_text_small(selected, kLabelX, row_y(row), label);
  if (not_available) draw_text_small(0, kValueX, row_y(row), "Not available");
  else if (value) draw_text_small(0, kValueX, row_y(row), value);
}

void d3d_options_menu() {
  D3DOptionsScreen& s = d3d_options;
  if (s.test != 0) {
    d3d_features_test();
    return;
  }
  if (shell.quit_requested) {
    d3d_options_leave();
    return;
  }
  if (menu_up_pressed()) s.row = s.row == 0 ? D3D_OPTIONS_ROWS - 1 : s.row - 1;
  if (menu_down_pressed()) s.row = s.row == D3D_OPTIONS_ROWS - 1 ? 0 : s.row + 1;
  PointerState& ptr = pointer_state;
  // The pointer picks a row only when it has moved, so a resting pointer does not undo the keys.
  // At y = 110, (110 - 50) / 20 = 3 gives row 1.
  if (ptr.dx != 0 || ptr.dy != 0) {
    if (ptr.pointer_x > 590) ptr.pointer_x = 590;
    if (ptr.pointer_y > 350) ptr.pointer_y = 350;
    const int r = (ptr.pointer_y - 50) / 20;
    if (ptr.pointer_x > 90 && ptr.pointer_x < 510 && r >= 2 && r <= 10) s.row = r - 2;
  }
  if (menu_select_pressed()) {
    select_row(s.row);
    // The selection may have left the menu or started the test; the menu must not be drawn over
    // either.
    if (shell.MenuState != MENU_D3D_OPTIONS || s.test != 0) return;
  }
  // The screen.
  view16_clear();
  draw_text_centred(0, 31, "Direct3D Configuration");
  const u32 o = options();
  const u32 size = (o >> D3DOPT_TEXTURE_SIZE_SHIFT) & 3;
  d3d_textures.MaxTextureSide = 64 << size;
  const char* values[7] = {
      (o & D3DOPT_BILINEAR) ? "On" : "Off",
      (o & D3DOPT_SMOOTH_STREAM) ? "On" : "Off",
      (o & D3DOPT_TEXTURE_ALPHA) ? "Texture alpha" : "Chroma keying",
      (o & D3DOPT_ERROR_DETECT) ? "Direct3D" : "Direct3D + Tolva",
      kSizeNames[size],
      (o & D3DOPT_HERO_TEXTURE) ? "Texture" : "Blit",
      (o & D3DOPT_SCREEN_FADES) ? "On" : "Off",
  };
  for (int row = 0; row < 7; ++row) d3d_options_row(row, available(row) ? 0 : 1, s.row == row, values[row]);
  d3d_options_row(7, 0, s.row == 7, nullptr);
  d3d_options_row(8, 0, s.row == 8, nullptr);
  draw_arrow_cursor(ptr.pointer_x, ptr.pointer_y);
  present_frame();
  frame_clock_step_menu();
}

void d3d_test_texture_load() {
  D3DOptionsScreen& s = d3d_options;
  // Must not run while a test is on, or the test's own camera and tints would replace the saved
  // ones.
  s.saved_camera = camera_block;
  std::memcpy(s.saved_tints, TintTable, sizeof s.saved_tints);
  s.test = 1;
  s.timer = 0.0f;
  if (!s.test_picture) s.test_picture = static_cast<u8*>(MemAlloc(kTestW * kTestH, "wibble"));
  for (int y = 0; y < kTestH; ++y)
    for (int x = 0; x < kTestW; ++x) s.test_picture[y * kTestW + x] = u8(((y ^ x) >> 4) & 1);
  material_init_texture(s.test_material, "wibble", s.test_picture, kTestW, kTestH, 0,
                        std::span<u8>(s.test_picture, kTestW * kTestH));
  s.test_material.v_mask = 0xFF00;
  s.test_material.inverse_u_mask = u32(-128);
  s.test_material.detail_threshold1 = 1.0e16f;
  u8 palette[768];
  palette_read(palette);
  texture_palette_set(palette, 3);
  texture_acquire(s.test_material);
}

void d3d_test_texture_free() {
  D3DOptionsScreen& s = d3d_options;
  camera_block = s.saved_camera;
  std::memcpy(TintTable, s.saved_tints, sizeof s.saved_tints);
  // Released before the pixels are freed; the pointers are then cleared so that neither the screen
  // nor the Material refers to freed memory.
  texture_release(s.test_material);
  if (s.test_picture) MemFree(s.test_picture);
  s.test_picture = nullptr;
  s.test_material.pixels = nullptr;
  s.test = 0;
  display_clear();
  present_frame();
  display_clear();
}

void d3d_features_test() {
  D3DOptionsScreen& s = d3d_options;
  if (shell.quit_requested) {
    d3d_test_texture_free();
    return;
  }
  view16_clear();
  s.phase -= main_clock.frame_time * 30.0f;
  while (s.phase < 0.0f) {
    // Adding 10 degrees puts each point at the angle the next one had, and the step moves the
    // colours along by one quad as well, so the band keeps turning without its colours jumping
    // back.
    s.phase += 10.0f;
    s.step = u8(s.step + 1);
  }
  test_camera();
  spiral_points();
  // The test Material is entry 0 of the material table for the frame.
  Material* table[1] = {&s.test_material};
  // The test's table lives on the stack, so the level's table and count must be put back before
  // this returns.
  Material** saved_table = materials.current_table;
  const i32 saved_count = materials.current_count;
  materials.current_table = table;
  materials.current_count = 1;
  begin_scene();
  exec_lock(main_batch);
  draw_band(s.test);
  exec_flush(main_batch);
  end_scene();
  materials.current_table = saved_table;
  materials.current_count = saved_count;
  draw_text_centred(0, 31, "Direct3D features test");
  draw_text_centred(0, 95, kTestNames[s.test - 1]);
  present_frame();
  frame_clock_step_menu();
  s.timer += main_clock.frame_time;
  if (s.timer > kTestSeconds) {
    s.timer = 0.0f;
    // Parts count from 1, hence the - 1 for the name above. After the last part, freeing sets test
    // to 0 and the next frame shows the menu again.
    if (++s.test > D3D_TEST_PARTS) d3d_test_texture_free();
  }
}
