/*
 * Moves and draws the rounds of the special weapon, and looks for the air strike's aim point.
 * Except on the second eye, a pass first lets `slide_step` move the slide position, change the
 * shown weapon and refill the rounds; what that leaves is then drawn through a camera of its own.
 * The state is kept in `hero_play`, and the slide goes on in passes that are not drawn. The
 * strike's aim is sought only while the same slide position is at exactly 0.
 */
#include "level/hero/special_weapons.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "alien/actors/alien_type.h"
#include "level/effects/blast.h"
#include "level/hero/bullet.h"
#include "level/traverse/camera.h"
#include "level/hero/hero.h"
#include "level/level_samples.h"
#include "level/traverse/traverse.h"
#include "level/traverse/traverse_d3d.h"
#include "platform/sound.h"
#include "render/material.h"
#include "render/matrix.h"
#include "render/model.h"
#include "render/projection.h"
#include "shell/run/frame_clock.h"
#include "shell/files/name_compare.h"
#include "shell/run/stereo_view.h"

namespace {

constexpr f32 SLIDE_BACK_RATE = 4.0f;  // positions a second toward rest
constexpr f32 SLIDE_OFF_RATE = 8.0f;   // positions a second off the path while the weapon changes
constexpr f32 INSET_ZOOM = 2.4f;

// The model shown for each weapon kind.
constexpr const char* ROUND_MODELS[] = {"SW_SHOT", "SW_HOME", "SW_SGREN", "SW_HGREN", "SW_LGREN", "SW_BONES"};

// One place of a round along its path: position, three angles, scale.
struct Keyframe {
  f32 x, y, z, a1, a2, a3, scale;
};
constexpr Keyframe PATH[4] = {
    {-225.0f, -242.0f, 65.0f, -30.0f, 180.0f, 90.0f, 4.0f},
    {-203.0f, -242.0f, 107.0f, 0.0f, 180.0f, 0.0f, 9.0f},
    {-176.0f, -242.0f, 145.0f, 0.0f, 180.0f, 0.0f, 9.0f},
    {-154.0f, -242.0f, 174.0f, 0.0f, 180.0f, 0.0f, 9.0f},
};

// The ammunition of a kind; the plain shot has no end.
bool has_round_beyond(const HeroPlay& p, i32 kind, i32 shown) {
  // Ammunition counts start at kind 1, hence the `kind - 1`. With 2 left, `shown` values of 0 and
  // 1 pass and 2 does not, so two rounds are shown.
  return kind == WEAPON_PLAIN || (kind >= 1 && kind <= HERO_AMMO_KINDS && p.ammo[kind - 1] > shown);
}

void reload_sound() { SndPlaySingle(level_samples.snip_reload, 1); }

void slide_step(HeroPlay& p) {
  const f32 t = main_clock.frame_time;
  f32& position = p.weapon_cooldown;
  if (p.weapon_kind != p.weapon_wanted) {
    // From rest the way off takes 3 / 8 = 0.375 s; the way back in takes 3 / 4 = 0.75 s.
    position += SLIDE_OFF_RATE * t;
    if (position >= WEAPON_SLIDE_END) {
      position = WEAPON_SLIDE_END;
      // Emptied so that the next pass refills from the new kind's ammunition. The position stays
      // at the end of the path, from where the new rounds slide in.
      p.burst_left = 0;
      p.weapon_kind = p.weapon_wanted;
    }
    return;
  }
  if (position > 0.0f) position = std::max(position - SLIDE_BACK_RATE * t, 0.0f);
  while (p.burst_left < WEAPON_ROUNDS && has_round_beyond(p, p.weapon_wanted, p.burst_left)) {
    ++p.burst_left;
    reload_sound();
  }
  // The wanted weapon has nothing left: the plain shot comes back.
  if (p.burst_left == 0) {
    // The shown kind is left alone: the next pass finds the two differ, slides the round off and
    // only then changes over, after which the plain shot refills to three.
    p.weapon_wanted = WEAPON_PLAIN;
    p.burst_left = 1;
    reload_sound();
  }
}

// The enemy-table type whose model shows the rounds of a kind, or none.
AlienType* round_type(i32 kind) {
  if (kind < 0 || kind >= i32(std::size(ROUND_MODELS))) return nullptr;
  for (AlienType& t : enemy_table.entries)
    if (name_equal_n(t.name, ROUND_MODELS[kind], ALIEN_TYPE_NAME_SIZE) && t.parts) return &t;
  return nullptr;
}

f32 mix(f32 a, f32 b, f32 f) { return a + (b - a) * f; }

// A fixed camera over the whole view: across it x, down it z, y its depth.
Matrix34 round_camera() {
  // At zoom 2.4 the factors are 1 / 1.2 = 0.833 and 1 / 0.72 = 1.389. The depth row negates y, so
  // the path's y of -242 becomes a depth of 242.
  const f32 across = 1.0f / (INSET_ZOOM * 0.5f);
  const f32 down = 1.0f / (INSET_ZOOM * 360.0f * (1.0f / 600.0f) * 0.5f);
  Matrix34 m{};
  m.m[0] = across;
  m.m[6] = down;
  m.m[9] = -1.0f;
  return m;
}

void rounds_draw(const HeroPlay& p, AlienType& type) {
  camera_save();
  const Projector projector = CurrentProjector;
  set_projector(0);
  CameraBlock& c = camera_block;
  c.zoom = c.second_zoom = INSET_ZOOM;
  c.viewport_width = 600, c.viewport_height = 360;
  c.viewport_centre_x = 300, c.viewport_centre_y = 180;
  c.viewport_origin_x = c.viewport_origin_y = 0;
  const Matrix34 camera = round_camera();
  std::copy(std::begin(camera.m), std::end(camera.m), c.camera_matrix);
  Material** const table = materials.current_table;
  const i32 count = materials.current_count;
  // The type's own material table has to stay current until the scene has ended; the old one is
  // put back afterwards, together with the projector and the camera.
  materials.current_table = type.materials;
  materials.current_count = type.material_count;
  traverse_scene_begin();
  for (i32 i = 0; i < p.burst_left; ++i) {
    const f32 at = p.weapon_cooldown + f32(i);
    // A round at exactly 0 is not drawn, so three rounds at rest show two, at places 1 and 2. The
    // upper bound keeps `k + 1` inside `PATH`.
    if (at == 0.0f || !(at < WEAPON_SLIDE_END)) continue;
    const int k = int(at);
    // At position 0.5 round 1 stands at 1.5, halfway between places 1 and 2: x is -189.5 and z is
    // 126.
    const f32 f = at - f32(k);
    const Keyframe &a = PATH[k], &b = PATH[k + 1];
    Matrix34 placed, view;
    matrix_from_angles(mix(a.a1, b.a1, f), mix(a.a2, b.a2, f), mix(a.a3, b.a3, f), mix(a.scale, b.scale, f),
                       mix(a.x, b.x, f), mix(a.y, b.y, f), mix(a.z, b.z, f), placed);
    matrix_mul34(camera, placed, view);
    draw_model_sorted(type.parts, type.part_count, view, 0);
  }
  traverse_scene_end();
  materials.current_table = table;
  materials.current_count = count;
  CurrentProjector = projector;
  camera_restore();
}

}  // namespace

void special_weapons_frame() {
  HeroPlay& p = hero_play;
  if (!stereo_second_eye()) slide_step(p);
  if (!DrawFrameFlag) return;
  if (AlienType* type = round_type(p.weapon_kind)) rounds_draw(p, *type);
}

void weapon_marker_pass() {
  // The exact comparison works because `slide_step` clamps the slide to 0.0f. An early return
  // leaves the previous result standing.
  if (hero_play.weapon_kind != WEAPON_STRIKE || hero_play.weapon_cooldown != 0.0f || stereo.view) return;
  hero_damp.strike_aim_found = aim_target_visible(hero_damp.strike_aim_point);
}
