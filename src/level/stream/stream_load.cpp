// Loading and freeing the stream level: its bank (backdrop, planet and
// light pictures, the upper palette, the sounds and the HUD's pictures),
// the first 31 segments of the tube, the colour tables, the hero and the
// health bonus or the leader; at the end every actor, sound and picture
// given back and level memory thrown away.
#include <cstdio>
#include <cstring>

#include "alien/alien.h"
#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "level/traverse/camera.h"
#include "level/hero/hud.h"
#include "level/stream/stream.h"
#include "level/stream/stream_d3d.h"
#include "level/stream/stream_level.h"
#include "platform/display.h"
#include "platform/sound.h"
#include "render/blend_table.h"
#include "render/material.h"
#include "render/palette_fx.h"
#include "render/projection.h"
#include "render/screen_buffer.h"
#include "shell/files/bank.h"
#include "shell/bytes.h"
#include "shell/files/config_record.h"
#include "shell/run/error_log.h"
#include "shell/run/frame_clock.h"
#include "shell/memory/mem_pool.h"
#include "shell/screens/message_queue.h"
#include "shell/shell_state.h"
#include "shell/run/stereo_view.h"

namespace {

constexpr size_t UPPER_PALETTE_BYTES = 576;  // colours 64-255
constexpr i32 LIGHT_SIDE = 64;
constexpr i32 SOUND_VOLUME = 32767;
constexpr f32 HERO_SPEED = 6.0f;
constexpr f32 BONUS_SPEED = 5.48f;
constexpr f32 LEADER_SPEED = 6.0f;
constexpr i32 BONUS_AHEAD = 16;
constexpr i32 LEADER_AHEAD = 5;
constexpr const char* HURT_NAMES[7] = {"HURT1", "HURT2", "HURT3", "HURT4", "HURT5", "HURT6", "HURT7"};

SndSample* sound_load(const char* name, u32 flags = 0) {
  return SndLoad(name, bank_get_item(name), SOUND_VOLUME, flags);
}

void pictures_load() {
  stream.backdrop = bank_get_image("BG");
  if (stream.backdrop.width != 600 || stream.backdrop.height != 360) error_bad_data(bank.file_name);
  stream.planet_image = bank_get_image("PLANET");
  // The lights are 64 x 64 pictures, whatever size the entry names.
  const BankImage light = bank_get_image("LIGHT");
  if (light.pixel_count < LIGHT_SIDE * LIGHT_SIDE) error_bad_data(bank.file_name);
  stream.light_image = {LIGHT_SIDE, LIGHT_SIDE, LIGHT_SIDE * LIGHT_SIDE, light.pixels};
}

// Colours 0-63 as they are now, the rest from PAL.
void palette_load() {
  palette_services.read(stream.palette);
  const std::span<const u8> pal = bank_get_item("PAL");
  if (pal.size() < UPPER_PALETTE_BYTES) error_bad_data(bank.file_name);
  std::memcpy(stream.palette + 64 * 3, pal.data(), UPPER_PALETTE_BYTES);
}

// The models, each built into its entry of the enemy table: the hero's
// craft, the dog, the professor's ship and the health bonus or the leader.
void models_load() {
  const char* names[STREAM_MODELS] = {"VEXO", "BONES", "PROFSHIP", stream.last_stream ? "GUNTA" : "SWH150"};
  for (int k = 0; k < STREAM_MODELS; ++k) {
    const std::span<const u8> item = bank_get_item(names[k]);
    if (item.size() < 4) error_bad_data(bank.file_name);
    AlienType& type = enemy_table.entries[size_t(STREAM_MODEL_HERO + k)];
    setup_reference_points(item.subspan(4), get_u32le(item.data()), type, bank.file_name);
    std::snprintf(type.name, sizeof type.name, "%s", names[k]);
  }
}

void models_free() {
  for (int k = 0; k < STREAM_MODELS; ++k) {
    AlienType& type = enemy_table.entries[size_t(STREAM_MODEL_HERO + k)];
    alien_type_release(type);
    type = AlienType{};
  }
}

// The animations: the hero's flight, the dog's rescue, the health bonus's
// or the leader's, and the two hover and wave poses. A missing one is fatal
// through the bank.
void anims_load() {
  stream.anim_hero = bank_get_payload("VEXOANIM").data();
  stream.anim_dog = bank_get_payload("BONESANIM").data();
  stream.anim_prize = bank_get_payload(stream.last_stream ? "GUNTANIM" : "SWHANM").data();
  stream.anim_hover = bank_get_payload("FL_HVR").data();
  stream.anim_wave = bank_get_payload("FL_WAVE").data();
}

void sounds_load() {
  stream.wind = sound_load("WIND", SNDSAMPLE_LOOP);
  stream.hitside = sound_load("HITSIDE");
  stream.rescue_sound = sound_load("RESCUE");
  stream.apple = sound_load("APPLE");
  for (int i = 0; i < 7; ++i) stream.hurt[i] = sound_load(HURT_NAMES[i]);
  SndSetMode1();
}

void sounds_free() {
  if (stream.wind_channel) SndStop(stream.wind_channel);
  stream.wind_channel = nullptr;
  // The samples play from the bank's memory, which goes with the level.
  for (SndSample* s : {stream.wind, stream.hitside, stream.rescue_sound, stream.apple})
    if (s) SndUnload(s);
  for (SndSample* s : stream.hurt)
    if (s) SndUnload(s);
}

Alien* actor_place(StreamActorKind kind, i32 model, const u8* anim, i32 ahead, f32 lead, f32 heading, f32 speed) {
  const i32 segment = stream.first + ahead;
  Alien* a = stream_alien_take(f32(segment) + lead, segment);
  if (!a) return nullptr;
  stream_actor(a).kind = kind;
  stream_actor_model(a, model);
  a->heading = heading;
  a->pitch = 0.0f;
  a->scale = 1.0f;
  a->speed = speed;
  stream_actor_anim(a, anim, STREAM_ANIM_START, 1.0f);
  a->flags[0] |= AF0_ANIM_LOOP;
  return a;
}

void actors_place() {
  stream.hero = actor_place(StreamActorKind::hero, STREAM_MODEL_HERO, stream.anim_hero, 0, STREAM_HERO_LEAD, 90.0f, HERO_SPEED);
  stream.travel[0] = 0.0f, stream.travel[1] = 1.0f, stream.travel[2] = 0.0f;
  if (!stream.last_stream) stream.bonus = actor_place(StreamActorKind::bonus, STREAM_MODEL_PRIZE, stream.anim_prize, BONUS_AHEAD, 0.0f, 0.0f, BONUS_SPEED);
  else stream.leader = actor_place(StreamActorKind::leader, STREAM_MODEL_PRIZE, stream.anim_prize, LEADER_AHEAD, 0.0f, 90.0f, LEADER_SPEED);
}

}  // namespace

void stream_load() {
  pool_level_reset();
  if (stereo.view) view_eye_spacing(0);
  message_clear();
  display_clear();
  clear_screen();
  alien_pool_build();
  for (AlienType& type : enemy_table.entries) type = AlienType{};
  stream = StreamState{};
  stream.last_stream = shell.level_number > 3;
  load_materials_level("STREAM\\STREAM.MTI", "STREAM.MTI", pool_level_alloc);
  bank_load_cached("STREAM\\STREAM.BNI");
  palette_load();
  pictures_load();
  sounds_load();
  hud_load();
  models_load();
  anims_load();
  shell.GameMode = MODE_STREAM;
  stream.tuning = stream_tuning(config.Skill, shell.level_number);
  stream.up[2] = 1.0f;
  stream_tube_start();
  frame_clock_reset(main_clock);
  stream.colour_tables = static_cast<u8*>(pool_level_alloc(STREAM_COLOUR_BYTES));
  stream_colour_tables_build(stream.palette, stream.colour_tables);
  BlendTables = stream.colour_tables;
  BlendTableCount = STREAM_COLOUR_GROUPS * STREAM_COLOUR_RAMP;
  std::memset(camera_block.position, 0, sizeof camera_block.position);
  set_projector(0);
  actors_place();
  stream_textures_make();
  if (stream.wind) stream.wind_channel = SndPlay(stream.wind);
  present_frame();
}

void stream_free() {
  hud_free();
  stream_textures_free();
  materials_reset();
  sounds_free();
  stream_actors_clear();
  models_free();
  bank_forget();
  BlendTables = nullptr;
  BlendTableCount = 0;
  stream = StreamState{};
  pool_level_reset();
}
