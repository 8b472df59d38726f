// Entering and leaving the free fall: its bank, materials, models, sounds
// and colour tables, the launcher's model built in level memory, and at the
// end every resource given back.
#include <cstdio>
#include <cstring>
#include <string>

#include "alien/actors/alien_type.h"
#include "level/traverse/camera.h"
#include "level/fall/fall3d.h"
#include "level/fall/fall3d_d3d.h"
#include "level/fall/fall3d_state.h"
#include "level/hero/hud.h"
#include "level/hero/inventory.h"
#include "level/effects/segment.h"
#include "platform/sound.h"
#include "platform/soundset.h"
#include "render/blend_table.h"
#include "render/colour_tree.h"
#include "render/material.h"
#include "render/palette_fx.h"
#include "render/projection.h"
#include "render/scene_walk.h"
#include "render/sort_list.h"
#include "shell/files/bank.h"
#include "shell/files/config_record.h"
#include "shell/run/error_log.h"
#include "shell/run/frame_clock.h"
#include "shell/memory/mem_pool.h"
#include "shell/menus/menu.h"
#include "shell/screens/message_queue.h"
#include "shell/shell_state.h"
#include "shell/run/stereo_view.h"

// Prepares what the free fall needs and takes it down again. fall3d_load wipes the shared
// FallState and the enemy table, loads the materials and the bank, fills the model slots, sounds
// and animation pointers, and then builds the colour tables in a block of level memory. The bank
// has to be loaded before anything is read from it, and the space palette has to be in place
// before the tables are built. fall3d_shutdown resets the level pool last, since the launcher's
// model and the colour tables live there.
FallState fall;

namespace {

constexpr const char* BANK_NAME = "FALL3D\\FALL3D.BNI";
constexpr const char* SOUND_LIST = "FALL3D\\FALL3D.SNI";
constexpr f32 FALL_ZOOM = 2.4f;

struct FallModel {
  const char* name;
  int index;
  u32 named;
};
// The index is the enemy-table slot a model goes into. Slot 2 is absent because
// fall3d_build_object_type fills it.
constexpr FallModel MODELS[FALL_MODEL_COUNT] = {
    {"VEXO", 1, 1},      {"MISSILE", 3, 1},   {"CHUTE", 4, 1},     {"BONES", 5, 1},    {"SW_BONES", 6, 0},
    {"SW_GATT", 7, 0},   {"SW_HGREN", 8, 0},  {"SW_HBOMB", 9, 0},  {"SW_HOME", 10, 0}, {"SW_LGREN", 11, 0},
    {"SW_SGREN", 12, 0}, {"SW_SHOT", 13, 0},  {"SW_H01", 14, 0},   {"SW_H25", 15, 0},  {"SW_H50", 16, 0},
    {"SW_H100", 17, 0},  {"SW_DUMMY", 18, 1}, {"SW_H150", 19, 1},  {"SW_THUMP", 20, 1}, {"SW_TWIST", 21, 1},
    {"SW_INTER", 22, 1}, {"SW_KEY", 23, 0},   {"EXPLODE", 24, 0},
};

struct SoundKey {
  const char* key;
  SndSample* FallSounds::*slot;
};
constexpr SoundKey SOUND_KEYS[] = {
    {"WINDLOOP", &FallSounds::windloop}, {"C_GRIND", &FallSounds::c_grind}, {"BONES", &FallSounds::bones},
    {"R_START", &FallSounds::r_start},   {"R_MOVE", &FallSounds::r_move},   {"M_PASS", &FallSounds::m_pass},
    {"M_LNCH", &FallSounds::m_lnch},     {"P_CHUTE", &FallSounds::p_chute}, {"P_COLL", &FallSounds::p_coll},
    {"P_FALL", &FallSounds::p_fall},     {"V_FINISH", &FallSounds::v_finish}, {"V_SEEN", &FallSounds::v_seen},
};

// The white blends of tables 5 to 28.
constexpr u8 WHITE_WEIGHTS[24] = {0, 0, 0, 0, 0, 0, 0, 3, 6, 12, 18, 24, 48, 72, 96, 120, 144, 168, 192, 215, 230, 245, 255, 0};
// Weights are out of 256, so the green tables go from 48/256, about 19 per cent, to an even half.
constexpr u8 GREEN_WEIGHTS[5] = {48, 64, 80, 96, 128};

// Output is cut to 31 characters; the longest name made here, the material path, takes 19 with a
// one-digit level.
std::string numbered(const char* format, int n) {
  char name[32];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

// strncpy leaves no terminator when the source fills the space, so the last byte is set by hand.
void copy_name(char* to, const char* from) {
  std::strncpy(to, from, ALIEN_TYPE_NAME_SIZE - 1);
  to[ALIEN_TYPE_NAME_SIZE - 1] = 0;
}

void palette_copy(u8* to, std::string_view name) {
  const std::span<const u8> item = bank_get_item(name);
  // A palette is 256 colours of three bytes. A shorter item stops the program here, so the copy
  // never reads past its end.
  if (item.size() < 768) error_bad_data(bank.file_name);
  std::memcpy(to, item.data(), 768);
}

void models_load() {
  for (const FallModel& m : MODELS) {
    AlienType& t = enemy_table.entries[size_t(m.index)];
    t = AlienType{};
    // The name also marks the slot as in use: fall3d_shutdown releases a slot only if its first
    // name byte is not zero.
    copy_name(t.name, m.name);
    t.body_part = NO_BODY_PART;
    setup_reference_points(bank_get_payload(m.name), m.named, t, bank.file_name);
  }
}

void sounds_load() {
  soundset_load_level(SOUND_LIST);
  fall.sounds = FallSounds{};
  for (const SoundKey& k : SOUND_KEYS) fall.sounds.*k.slot = SndFind(k.key);
  // Keys count from 1 and slots from 0, so EXPLODE1 goes to explode[0].
  for (int i = 0; i < 2; ++i) fall.sounds.explode[i] = SndFind(numbered("EXPLODE%d", i + 1));
  for (int i = 0; i < 7; ++i) fall.sounds.v_hit[i] = SndFind(numbered("V_HIT%d", i + 1));
  for (int i = 0; i < 2; ++i) fall.sounds.v_coll[i] = SndFind(numbered("V_COLL%d", i + 1));
}

void pickup_list_load(int level) {
  const std::string name = numbered("FALLPU_%d", level + 1);
  // Cleared first, so a missing list leaves a null pointer and a count of zero, and loading goes
  // on with just a log entry.
  fall.pickup_list = nullptr;
  fall.pickup_count = 0;
  if (!bank_find(name)) {
    error_log("freefall powerup list not found");
    return;
  }
  const std::span<const u8> item = bank_get_item(name);
  fall.pickup_list = item.data();
  fall.pickup_count = fall3d_pickup_count(item.data(), item.size());
  // Keeps pointer and count in step: an empty list reads as no list.
  if (fall.pickup_count == 0) fall.pickup_list = nullptr;
}

// The flare blends through the table its count picks plus its pixel value:
// its pixels must keep that inside the colour-table block.
void flare_check() {
  // The limit is 53 - 1 - 10 - 8 = 34. With the offset of 10 and a full flare count of 8, such a
  // pixel reaches table 52, the last one.
  constexpr u8 FLARE_PIXEL_MAX = FALL_BLEND_TABLES - 1 - 10 - 8;
  const BankImage flare = bank_get_image("FLARE4");
  for (i32 i = 0; i < flare.pixel_count; ++i)
    if (flare.pixels[i] > FLARE_PIXEL_MAX) error_bad_data(bank.file_name);
}

void level_reset() {
  pool_level_reset();
  message_clear();
  alien_pool_build();  // clears the enemy table and links the free list
  // The tuning has to outlive the wipe because fall3d_tuning_set leaves it alone for a Skill
  // outside 0 to 2.
  const FallTuning keep = fall.tuning;
  fall = FallState{};
  fall.tuning = keep;
}

}  // namespace

// A list of 30 bytes whose records start with non-zero bytes counts as 2, the last 6 bytes being
// ignored. The size is tested before the byte is read, so an empty list is never dereferenced.
i32 fall3d_pickup_count(const u8* list, size_t size) {
  i32 n = 0;
  // Whole records only, ending at the first that starts with a zero byte
  // or at the end of the bytes there are.
  for (size_t at = 0; at + FALL_PICKUP_RECORD <= size && list[at] != 0; at += FALL_PICKUP_RECORD) ++n;
  return n;
}

void fall3d_build_tables() {
  if (!fall.blend) return;
  colour_tree_build(colour_tree, std::span<const u8, 768>(fall.space_palette, 768));
  auto table = [](int k) { return std::span<u8, 256>(fall.blend + size_t(k) * 256, 256); };
  // Fills tables 0 to 36 and leaves the rest of the block, 37 to 52, untouched.
  for (int k = 0; k < FALL_COLOUR_TABLES; ++k) {
    const FallTableColour c = fall3d_table_colour(k);
    blend_table_build(colour_tree, c.red, c.green, c.blue, c.weight, table(k));
  }
}

FallTableColour fall3d_table_colour(int k) {
  if (k < 0 || k >= FALL_COLOUR_TABLES) return {0, 0, 0, 0};
  if (k < 5) return {0, 255, 0, GREEN_WEIGHTS[k]};
  if (k < 29) return {255, 255, 255, WHITE_WEIGHTS[k - 5]};
  // Blue fades while the weight grows: table 29 gives blue 255 at weight 230, table 33 gives 127
  // at 242, and table 36 gives 31 at 251.
  const int i = k - 29;
  return {255, 255, u8((8 - i) * 255 / 8), ((8 - i) * 230 + i * 255) / 8};
}

void fall3d_build_object_type() {
  // Point 0 is the base and four rings of six make 24 more. The faces are 6 around the base, 3
  // times 12 between rings and 4 for the cap, 46 in all; the arrays are sized by these counts, so
  // a change to the loops must change them too.
  constexpr int POINTS = 25, FACES = 46;
  AlienType& t = enemy_table.entries[FALL_TYPE_OBJECT];
  t = AlienType{};
  copy_name(t.name, "Object");
  t.body_part = NO_BODY_PART;
  // Model, faces and points come from level memory, which is why fall3d_shutdown must not release
  // this entry like the others.
  auto* part = static_cast<ModelPart*>(pool_level_alloc(sizeof(ModelPart)));
  auto* faces = static_cast<Face*>(pool_level_alloc(FACES * sizeof(Face)));
  auto* points = static_cast<f32(*)[3]>(pool_level_alloc(POINTS * 3 * sizeof(f32)));
  *part = ModelPart{};
  // The points start at the origin; launcher_shape works out their places from the launcher's
  // head.
  std::memset(points, 0, POINTS * 3 * sizeof(f32));
  int n = 0;
  auto face = [&](int a, int b, int c, int table) {
    faces[n] = Face{};
    faces[n].vertex[0] = u16(a), faces[n].vertex[1] = u16(b), faces[n].vertex[2] = u16(c);
    faces[n].code = i16(-(1029 + table));
    ++n;
  };
  auto next = [](int i) { return i % 6 + 1; };  // 1..6, wrapping 6 to 1
  for (int i = 1; i <= 6; ++i) face(0, next(i), i, 0);
  for (int pair = 0; pair < 3; ++pair) {
    // Joins two neighbouring rings: points 1-6 to 7-12, then 7-12 to 13-18, then 13-18 to 19-24.
    // Each of the six sides is split into two triangles.
    const int a = 1 + 6 * pair, b = a + 6;
    for (int i = 0; i < 6; ++i) {
      const int j = (i + 1) % 6;
      face(a + i, b + j, b + i, 1 + pair);
      face(a + i, a + j, b + j, 1 + pair);
    }
  }
  // These four triangles close the top hexagon, points 19 to 24.
  face(24, 19, 21, 4);
  face(21, 22, 24, 4);
  face(23, 24, 22, 4);
  face(19, 20, 21, 4);
  part->vertex_count = POINTS;
  part->face_count = n;
  part->vertices = points;
  part->faces = faces;
  std::strncpy(part->name, "Object", sizeof part->name - 1);
  t.part_count = 1;
  t.parts = part;
}

void fall3d_load() {
  level_reset();
  const int level = shell.level_number;
  // Levels count from 0, so the dog is present from the fifth on.
  fall.dog_present = level >= 4;
  segment_pool_init();

  load_materials_level(numbered("FALL3D\\FALL3D_%d.MTI", level + 1), numbered("FALL3D_%d.MTI", level + 1),
                       pool_level_alloc);
  bank_load_cached(BANK_NAME);
  pickups_load();
  palette_copy(fall.fall_palette, numbered("FALLP%d", level + 1));
  fall.fall_palette[0] = fall.fall_palette[1] = fall.fall_palette[2] = 0;
  fall.stamp_row = 1024;
  palette_copy(fall.space_palette, "SPACEPAL");
  // Colour 0 is forced to black before the colour tree is built from this palette.
  fall.space_palette[0] = fall.space_palette[1] = fall.space_palette[2] = 0;
  for (const char* image : {"SPACE", "MOON", "EARTH", "PICK", "FLARE1", "FLARE2", "FLARE3", "FLARE4", "SKULL"})
    bank_get_image(image);
  bank_get("BANG");
  flare_check();

  models_load();
  fall3d_build_object_type();

  hud_load();
  sounds_load();
  // Only pointers are kept, so the bank must stay loaded while the fall runs.
  fall.anim_fall = bank_get_payload("VEXOANIM").data();
  fall.anim_hit = bank_get_payload("VEXO_HIT").data();
  fall.anim_dog = bank_get_payload("BONESANM").data();
  pickup_list_load(level);
  fall.pickups_left = fall.pickup_count;

  fall.fall_speed = FALL_START_SPEED;
  fall.fall_time = 0.0f;
  // Checks all 16 frames now, so that a shade byte outside the colour-table block stops the
  // program at load and not in the middle of a fall.
  for (int k = 0; k < 16; ++k) fall3d_zoom_check(fall3d_zoom_list(k));
  fall.zoom_frame = 0;
  shell.GameMode = MODE_FREE_FALL;
  frame_clock_reset(main_clock);
  // 53 tables of 256 bytes take 13568 bytes. The pointer must be set before fall3d_build_tables,
  // which returns at once on null.
  fall.blend = static_cast<u8*>(pool_level_alloc(FALL_BLEND_BYTES));
  std::memset(fall.blend, 0, FALL_BLEND_BYTES);
  BlendTables = fall.blend;
  BlendTableCount = FALL_BLEND_TABLES;
  fall3d_build_tables();
  fall.intro_countdown = FALL_INTRO_TICKS;
  camera_block.zoom = camera_block.second_zoom = FALL_ZOOM;
  camera_block.viewport_width = 600, camera_block.viewport_height = 360;
  camera_block.viewport_origin_x = 0, camera_block.viewport_origin_y = 0;
  camera_block.viewport_centre_x = 300, camera_block.viewport_centre_y = 180;
  set_projector(0);
  fall.wind_channel = SndPlay(fall.sounds.windloop);

  fall3d_tuning_set(fall.tuning, config.Skill, level);
  palette_services.display_clear();
  u8 shown[768];
  std::memcpy(shown, fall.space_palette, 768);
  // Only the copy sent to the display gets its first 64 colours blacked out; fall.space_palette
  // keeps them.
  std::memset(shown, 0, 64 * 3);
  palette_services.set(0, 256, shown);
  fall3d_textures_make();
  if (level == 0) message_add("FALL_T1", 1, 3.0f);
  set_depth_key_mode(0);
  if (stereo.view) view_eye_spacing(2);
}

void fall3d_shutdown() {
  hud_free();
  fall3d_textures_free();
  materials_reset();
  bank_forget();
  for (int i = 0; i < ENEMY_TABLE_SIZE; ++i) {
    // The launcher's model lives in level memory and goes with it.
    if (i == FALL_TYPE_OBJECT) continue;
    AlienType& t = enemy_table.entries[size_t(i)];
    if (t.name[0]) alien_type_release(t);
  }
  // Playback stops before the samples are unloaded.
  SndStopAll();
  SndUnloadAll();
  soundset_forget_level();
  menu_sounds_load();
  if (fall.dog) {
    // fall3d_actor_free returns the next actor, so this loop has no step of its own. The loop
    // after it relies on the same call to move fall.head on.
    for (Alien* a = fall.dog; a;) a = fall3d_actor_free(a);
  }
  while (fall.head) fall3d_actor_free(fall.head);
  palette_services.display_clear();
  palette_set_black();
  // Both describe the block in level memory, so they are cleared before the pool is reset.
  BlendTables = nullptr;
  BlendTableCount = 0;
  const FallTuning keep = fall.tuning;
  fall = FallState{};
  fall.tuning = keep;
  pool_level_reset();
}
