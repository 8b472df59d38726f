// The gallery of the sample data's level 4 (see sample_gallery.h).
#include "mkdata/sample_gallery.h"

#include <algorithm>
#include <cmath>

#include "level/traverse/level_data.h"
#include "mkdata/sample_materials.h"
#include "render/polygon.h"
#include "render/scene_walk.h"

namespace mkdata {

namespace {

constexpr const char* GALLERY = "ZGALL1";
constexpr f64 X0 = 388, X1 = 470, Y0 = 100, Y1 = 130, HIGH = 12;
constexpr u32 RECOLOURED_GROUP = 2;
// Far beyond any wall of the gallery: these textures are always drawn with
// perspective steps (and so by the two-point span group where a face asks
// for it).
constexpr f32 NEVER_AFFINE = 1.0e6f;
// The picture on the far wall is stepped affinely from where the hero
// stands: its depth changes across it by far less than a sixteenth of its
// distance.
constexpr f32 PICTURE_DEPTH = 40.0f, PICTURE_RATIO = 16.0f;
constexpr u32 NO_WRAP = 0, NO_WRAP_KEYED = 1;

constexpr const char* GALLERY_SCRIPT = R"(
; The gallery's own script: the screen on the south wall runs at six frames
; a second, and three seconds after the arena is shown the stretch of wall
; beside it (face group 2) is painted yellow.
gallery_arena:
    SetResume
    AdvanceDeltaAnim "GALWAVE" 1 6
    AddVarTimed arena.0 1
    IfVar arena.0 ge 3 gosub gallery_paint
    EndRun
gallery_paint:
    SetGroupMaterial 2 -170
    Return

; The globe steps its texture's animation on a frame every quarter second.
zglobe:
    SetResume
    IfTimer 0.25 gosub zglobe_step
    EndRun
zglobe_step:
    AddVar own.0 1
    IfVar own.0 ge 4 gosub zglobe_round
    GotoIndexed own.0 4 zglobe_0 zglobe_1 zglobe_2 zglobe_3
    Return
zglobe_round:
    SetVar own.0 0
    Return
zglobe_0:
    DeltaAnim "GALDELT" 1
    Return
zglobe_1:
    DeltaAnim "GALDELT" 2
    Return
zglobe_2:
    DeltaAnim "GALDELT" 3
    Return
zglobe_3:
    DeltaAnim "GALDELT" 4
    Return

; The sign hangs by wires from its upper corners up to the air above it and
; from its lower south corner down to the floor; its fourth point is unused.
zlamp:
    SetLine 1 446 120 12.5 446 129.5 12.5 446 121 0 0 0 0
    End

; The target takes every shot and keeps the hole where it was hit.
ztarget:
    SetHealth 5000
    SetResume
    IfHit gosub ztarget_hit
    EndRun
ztarget_hit:
    PaintMark
    AddVar own.1 1             ; holes painted
    Return
)";

// A wall or panel face with its texture laid once over it: u across from
// (x0, y0) to (x1, y1), v down from z1 to z0.
ArenaPolygon picture(f64 x0, f64 y0, f64 x1, f64 y1, f64 z0, f64 z1, i16 code, f64 width, f64 height, u32 flags) {
  ArenaPolygon p;
  p.corners = {{x0, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y0, z1}};
  p.uv = {{0, height}, {width, height}, {width, 0}, {0, 0}};
  p.code = code;
  p.flags = flags;
  return p;
}

// The same seen from both sides.
void two_sided(RoomBuilder& r, f64 x0, f64 y0, f64 x1, f64 y1, f64 z0, f64 z1, i16 code, f64 width, f64 height,
               u32 flags) {
  r.polygons.push_back(picture(x0, y0, x1, y1, z0, z1, code, width, height, flags));
  r.polygons.push_back(picture(x1, y1, x0, y0, z0, z1, code, width, height, flags));
}

// A box part whose every side shows the whole texture (width x height).
ModelPartSource picture_box(const char* name, std::array<f32, 3> lo, std::array<f32, 3> hi, f32 width, f32 height) {
  ModelPartSource part = box_part(name, lo, hi, 0);
  for (BlockFace& f : part.faces) {
    const std::array<f32, 3>* corner[3];
    for (int k = 0; k < 3; ++k) corner[k] = &part.vertices[f.vertex[k]];
    // The axis along which the side lies flat; u runs along the first other
    // axis, v down the last.
    int flat = 0;
    for (int a = 0; a < 3; ++a)
      if ((*corner[0])[size_t(a)] == (*corner[1])[size_t(a)] && (*corner[0])[size_t(a)] == (*corner[2])[size_t(a)])
        flat = a;
    const int across = flat == 0 ? 1 : 0, down = flat == 2 ? 1 : 2;
    for (int k = 0; k < 3; ++k) {
      const auto& c = *corner[k];
      const f32 s = (c[size_t(across)] - lo[size_t(across)]) / (hi[size_t(across)] - lo[size_t(across)]);
      const f32 t = (hi[size_t(down)] - c[size_t(down)]) / (hi[size_t(down)] - lo[size_t(down)]);
      f.uv[2 * k] = s * width;
      f.uv[2 * k + 1] = t * height;
    }
  }
  return part;
}

// A target of rings in two ramps.
std::vector<u8> texture_rings(int size) {
  std::vector<u8> p(size_t(size) * size_t(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const f64 d = std::hypot(x - size / 2 + 0.5, y - size / 2 + 0.5);
      const int ring = int(d / (size / 10.0));
      const Ramp ramp = ring % 2 ? RAMP_WARNING : RAMP_BRICK;
      p[size_t(y) * size_t(size) + size_t(x)] = u8(ramp.base + ramp.shades - 3 - std::min(ring, 6));
    }
  return p;
}

LevelHotSpot placed(std::array<f32, 3> at, const char* type) {
  return {HOT_SPOT_GEN, 0, 0, {at[0], at[1], at[2], 0, 0, 0}, type};
}

}  // namespace

void add_sample_gallery_arenas(int level_dir, std::vector<SampleArena>& arenas) {
  if (level_dir != GALLERY_LEVEL_DIR) return;
  SampleArena a{GALLERY, {}, {}, true};
  a.own_materials = {
      texture_material("GALPIC", NO_WRAP, 64, 64, texture_panels(64, 64, RAMP_SLIME, 5), PICTURE_DEPTH, PICTURE_RATIO),
      texture_material("GALPLN", NO_WRAP, 64, 64, texture_bricks(64, 64, RAMP_RUST, 6), NEVER_AFFINE),
      texture_material("GALKEY", NO_WRAP_KEYED, 32, 32, texture_grate(32, 32, RAMP_WATER, 8), NEVER_AFFINE),
      wave_material("GALWAVE", 32, RAMP_WARNING, 8),
  };
  RoomBuilder& r = a.room;
  const i16 ground = r.material("PANEL1"), wall = r.material("BRICK1"), grate = r.material("GRATE1");
  const i16 far = r.material("GALPIC"), plain = r.material("GALPLN"), keyed = r.material("GALKEY");
  const i16 screen = r.material("GALWAVE");
  r.floor(X0, Y0, X1, Y1, 0, ground);
  // The west wall, and the east wall with the picture in its middle.
  r.wall(X0, Y0, X0, Y1, 0, HIGH, wall);
  r.wall(X1, Y1, X1, 124, 0, HIGH, wall);
  r.polygons.push_back(picture(X1, 124, X1, 106, 0, HIGH, far, 64, 64, 0));
  r.wall(X1, 106, X1, Y0, 0, HIGH, wall);
  // The north wall, and the panel of the two-point group in it, with the
  // two grilles standing before it.
  r.wall(X0, Y1, 412, Y1, 0, HIGH, wall);
  r.polygons.push_back(picture(412, Y1, 418, Y1, 0, HIGH, plain, 64, 64, FACE_ALT_SPAN_GROUP));
  r.wall(418, Y1, X1, Y1, 0, HIGH, wall);
  two_sided(r, 420, 128, 424, 128, 1, 7, keyed, 32, 32, FACE_ALT_SPAN_GROUP);
  two_sided(r, 426, 128, 430, 128, 1, 7, grate, 32, 32, FACE_ALT_SPAN_GROUP);
  // The south wall: the screen, the stretch that is painted, and the rest.
  r.wall(X1, Y0, 442, Y0, 0, HIGH, wall);
  r.wall(442, Y0, 434, Y0, 0, HIGH, wall, RECOLOURED_GROUP << FACE_GROUP_SHIFT);
  r.wall(434, Y0, 432, Y0, 0, HIGH, wall);
  r.polygons.push_back(picture(432, Y0, 416, Y0, 1, 11, screen, 64, 32, 0));
  r.wall(432, Y0, 416, Y0, 0, 1, wall);
  r.wall(432, Y0, 416, Y0, 11, HIGH, wall);
  r.wall(416, Y0, X0, Y0, 0, HIGH, wall);
  // The glass pane, its edges outlined.
  two_sided(r, 446, 108, 446, 102, 0, 8, CODE_TINT_BASE, 0, 0,
            FACE_OUTLINE | FACE_OUTLINE_AB | FACE_OUTLINE_BC | FACE_OUTLINE_AC);
  arenas.push_back(std::move(a));
}

void add_sample_gallery_materials(int level_dir, std::vector<MaterialEntry>& materials) {
  if (level_dir != GALLERY_LEVEL_DIR) return;
  materials.push_back(wave_material("GALDELT", 32, RAMP_SLIME, 4));
  materials.push_back(texture_material("GALTGT", NO_WRAP, 64, 64, texture_rings(64)));
}

void add_sample_gallery_spots(int level_dir, LevelFile& level) {
  if (level_dir != GALLERY_LEVEL_DIR) return;
  const i32 gallery = level_arena_index(level, GALLERY);
  if (gallery < 0) return;
  std::vector<LevelHotSpot>& g = level.arenas[size_t(gallery)].hot_spots;
  g.push_back(placed({424, 121, 0}, "ZGLOBE"));
  g.push_back(placed({446, 125, 0}, "ZLAMP"));
  g.push_back(placed({428, 115, 0}, "ZTGT"));
  level.warps.push_back({GALLERY_WARP, gallery, {404, 115, 0}, 0});
}

void add_sample_gallery_aliens(int level_dir, CommandFileSource& source) {
  if (level_dir != GALLERY_LEVEL_DIR) return;
  source.script += GALLERY_SCRIPT;
  source.enemy_types.push_back({"ZGLOBE", model_data(box_model({"GALDELT"}, {picture_box("GLOBE", {-1.5f, -1.5f, 0}, {1.5f, 1.5f, 3}, 64, 64)}))});
  // The sign hangs 7 to 9 above the spot it is placed on; its reference
  // points 1 to 4 are its upper and lower corners.
  source.enemy_types.push_back({"ZLAMP", model_data(box_model({"STRIPE1"}, {picture_box("SIGN", {-0.3f, -2, 7}, {0.3f, 2, 9}, 64, 32)},
                                                              {{0, 0, 9}, {0, -2, 9}, {0, 2, 9}, {0, -2, 7}, {0, 2, 7}}))});
  source.enemy_types.push_back({"ZTGT", model_data(box_model({"GALTGT"}, {picture_box("BOARD", {-0.2f, -1.5f, 2.5f}, {0.2f, 1.5f, 6.5f}, 64, 64)}))});
  const std::string g = std::string(GALLERY) + "$";
  source.main_scripts.push_back({g + "ZGLOBE_0", "zglobe"});
  source.main_scripts.push_back({g + "ZLAMP_0", "zlamp"});
  source.main_scripts.push_back({g + "ZTGT_0", "ztarget"});
  source.records.push_back({GALLERY, "", "", "gallery_arena"});
}

}  // namespace mkdata
