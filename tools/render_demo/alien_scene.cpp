/*
 * Puts a few posed soldiers into a rendered arena by running the alien code on sample data.
 * Creation builds a command file and an overlay, fills the enemy table, spawns the soldiers and
 * steps each to its frame; drawing poses them into scene objects and hands these to the arena
 * drawing. Some globals are borrowed and put back, but the enemy table and the command file stay
 * in use until alien_scene_destroy, so only one scene can exist at a time.
 */
#include "render_demo/alien_scene.h"

#include <algorithm>
#include <string>

#include "alien/actors/alien_anim.h"
#include "alien/actors/alien_create.h"
#include "alien/actors/alien_draw.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_pose.h"
#include "alien/actors/alien_type.h"
#include "alien/script/command_file.h"
#include "alien/actors/overlay_directory.h"
#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "mkdata/sample_commands.h"
#include "render/material.h"
#include "render/overlay.h"
#include "shell/run/frame_clock.h"

namespace render_demo {

namespace {

// A soldier: where it stands, which way it looks and the frame of its
// stride.
struct Soldier {
  f32 pos[3];
  f32 heading;
  i32 frame;
};
constexpr Soldier SOLDIERS[] = {
    {{23.0f, 13.0f, 0.0f}, 200.0f, 2},
    {{28.0f, 18.0f, 0.0f}, 330.0f, 6},
    {{24.0f, 24.0f, 0.0f}, 100.0f, 4},
};

}  // namespace

struct AlienScene {
  mkdata::Bytes image;    // the command file
  mkdata::Bytes overlay;  // the courtyard's overlay entry: the walk cycle among its named entries
  Arena arena{};
  Alien* soldiers[std::size(SOLDIERS)]{};
};

AlienScene* alien_scene_create(const ArenaScene* arenas) {
  auto* s = new AlienScene{};
  std::string error;
  mkdata::command_file_image(mkdata::sample_command_source(1), s->image, error);
  command_file_set(s->image, "LEVEL1.CMI");
  s->overlay = mkdata::arena_overlay_payload("ROOM1", {}, {}, {}, mkdata::sample_overlay_named("ROOM1"));
  std::snprintf(s->arena.name, sizeof s->arena.name, "ROOM1");

  // Put back at the end of the function; a return in between would leave the scene's data in the
  // globals.
  const MaterialState saved_materials = materials;
  const OverlayState saved_overlay = overlay;
  const FrameClock saved_clock = main_clock;
  materials.main_list = arenas->level_list;
  materials.main_count = arenas->level_count;
  overlay.buffer = s->overlay.data();
  overlay.write_pos = s->overlay.data() + s->overlay.size();
  overlay.entry = "ROOM1";
  main_clock.frame_time = 1.0f / 30.0f;
  main_clock.smoothed = 1.0f;

  alien_pool_build();
  // cmi_enemy_types() points into s->image, so the difference is the table's offset. The image
  // must not move or grow while the command file is set.
  setup_enemy_table(s->image, "LEVEL1.CMI", u32(cmi_enemy_types() - s->image.data()), enemy_table.entries,
                    ENEMY_TABLE_SIZE);
  enemy_table_link_variants();
  // Stays 0, the first entry, if no name matches; of several matches the last one counts.
  i32 soldier_type = 0;
  for (i32 i = 0; i < ENEMY_TABLE_SIZE; ++i)
    if (std::string(enemy_table.entries[size_t(i)].name) == "XG") soldier_type = i;
  const u8* walk = overlay_entry_find("XGWALK");
  for (size_t i = 0; i < std::size(SOLDIERS); ++i) {
    const Soldier& d = SOLDIERS[i];
    Alien* a = enemy_spawn(&s->arena, d.pos[0], d.pos[1], d.pos[2], u16(i), soldier_type, nullptr, 0);
    // The slot stays null, and drawing and destroying pass over it.
    if (!a) continue;
    a->flags[0] |= AF0_ANIM_LOOP | AF0_NO_BANKING;
    a->heading = d.heading;
    a->anim = walk;
    // One before the first frame, so frame 2 takes three steps: 0, 1, 2.
    a->anim_frame = -1;
    a->anim_pos = -1.0f;
    a->anim_stop = -1;
    a->anim_speed = 120.0f;  // a frame a step
    for (i32 f = 0; f <= d.frame; ++f) alien_animate(*a);
    a->anim_motion[0] = a->anim_motion[1] = a->anim_motion[2] = 0.0f;
    s->soldiers[i] = a;
  }
  materials = saved_materials;
  overlay = saved_overlay;
  main_clock = saved_clock;
  return s;
}

void alien_scene_destroy(AlienScene* s) {
  // Aliens go before the types they point to, and the command file is forgotten before delete
  // frees its bytes.
  for (Alien*& a : s->soldiers)
    if (a) alien_free(a), a = nullptr;
  arena_reap_aliens(&s->arena);
  retired_types_free();
  for (AlienType& t : enemy_table.entries) alien_type_release(t);
  command_file_forget();
  delete s;
}

void alien_scene_draw(AlienScene* s, ArenaScene* arenas, const ArenaView& view) {
  // camera_block holds this view just for the posing; arena_scene_draw gets the view as an
  // argument.
  const CameraBlock saved = camera_block;
  const Matrix34 camera = view_matrix(view.eye, view.heading, view.pitch);
  std::copy(std::begin(camera.m), std::end(camera.m), camera_block.camera_matrix);
  SceneObject objects[std::size(SOLDIERS)];
  size_t n = 0;
  // The mask has one bit for each part, 0x7FFF for 15 parts, so part_count must be 1 to 32. n
  // moves on only for a soldier that was posed, which keeps the span free of gaps.
  for (Alien* a : s->soldiers)
    if (a && alien_pose(*a)) alien_scene_object(*a, ~0u >> (32 - a->type->part_count), objects[n++]);
  camera_block = saved;
  arena_scene_draw(arenas, view, {objects, n});
}

}  // namespace render_demo
