// The saved forms of the play state (MORE), the camera (CAME), an arena
// (AREN) and a fan (FAND), each laid out once as a table of its fields that
// the writer and the reader both walk, little-endian.
//
// AREN is the arena record: the name at 0, the geometry's four counts at 8
// (vertices, faces, nodes, materials), the alien count at 48, the hot-spot
// count at 52 and the fan count at 64, the flags at 68, the four script
// variables at 72 and the script flags word at 88, the face-group tables
// from 108 (group flags, hit kinds, hit scripts as command-file offsets,
// hit counts, then the hide, not-solid and pending masks), the script
// record at 280, the bounds at 1094 and the rest pitch at 1122. Addresses
// that only the running level can give a meaning are written as 0.
//
// A load lays over the rebuilt arena only the flags, the script variables
// and flags word, the face-group tables and masks, the script record and
// the rest pitch: the counts, bounds and addresses are the rebuilt level's
// own, and so is the rest of the arena's script state (its counters, group
// state bytes, meter and camera value), which the record does not carry.
#include <algorithm>
#include <cstring>

#include "alien/actors/alien_pool.h"
#include "alien/actors/alien_type.h"
#include "alien/script/command_file.h"
#include "level/hero/hero.h"
#include "level/saves/world_save.h"
#include "render/backdrop.h"
#include "shell/shell_state.h"
#include "shell/input/typed_codes.h"

namespace {

using enum SaveKind;

#define M(field) SAVE_AT(MoreWords, field)
constexpr SaveField MORE_FIELDS[] = {
    save_field(0, U32, M(command_file_size)),
    save_field(4, F32_ANY, M(level_timers), 3),  // checked by the load
    save_field(16, U32, M(level_substate)),
    save_field(20, U32, M(frame_count)),
    save_field(24, U32, M(total_ticks)),
    save_field(28, I32, M(backdrop_mode)),
    save_field(32, U32, M(tracked_alien)),
    save_field(36, U32, M(camera_freeze)),
    save_field(40, I32, M(backdrop_mode), 1, SAVE_KEPT),  // the backdrop mode again
    save_field(44, I32, M(red_flash)),
    save_field(48, I32, M(special_shot_frames)),
};
#undef M
static_assert(save_table_laid(MORE_FIELDS, 0, MORE_PACKET_SIZE));

#define C(field) SAVE_AT(CameraBlock, field)
constexpr SaveField CAMERA_FIELDS[] = {
    save_field(0, F32, C(position), 3),
    save_field(12, F32, C(forward), 3),
    save_field(24, F32, C(up), 3),
    save_field(36, F32, C(roll)),
    save_field(40, F32, C(backdrop_heading)),
    save_field(44, F32, C(pitch)),
    save_field(48, F32, C(zoom)),
    save_field(52, F32, C(third_view_word)),
    save_field(56, F32, C(roll_offset)),
    save_field(60, F32, C(second_zoom)),
    save_field(64, I32, C(viewport_width)),
    save_field(68, I32, C(viewport_height)),
    save_field(72, I32, C(viewport_centre_x)),
    save_field(76, I32, C(viewport_centre_y)),
    save_field(80, I32, C(viewport_origin_x)),
    save_field(84, I32, C(viewport_origin_y)),
    save_field(88, F32, C(camera_matrix), 12),
    save_field(136, F32, C(listener_matrix), 12),
    save_field(184, F32, C(view_pitch)),
    save_field(188, F32, C(view_pitch_sine)),
    save_field(192, F32, C(view_pitch_cosine)),
    save_field(196, U32, C(jump_flag)),
};
// The longer packet carries the projection factors after it.
constexpr SaveField CAMERA_FACTOR_FIELDS[] = {
    save_field(200, F32, C(projection_factor), 3),
};
#undef C
static_assert(save_table_laid(CAMERA_FIELDS, 0, CAMERA_PACKET_SIZE));
static_assert(save_table_laid(CAMERA_FACTOR_FIELDS, CAMERA_PACKET_SIZE, CAMERA_PACKET_SIZE_FULL));

// The arena record as it is saved: the counts, the name and the bounds are
// written for the file's sake but a load keeps the rebuilt level's own.
struct ArenaWords {
  char name[ARENA_NAME_SIZE];
  i32 counts[4];  // vertices, faces, nodes, materials
  i32 alien_count;
  i32 hot_spot_count;
  i32 fan_count;
  u32 flags;
  f32 vars[4];
  u32 flag_word;
  FaceGroups groups;
  u8 script[ALIEN_SAVE_SIZE];
  f32 bounds[6];
  f32 rest_pitch;
};

#define W(field) SAVE_AT(ArenaWords, field)
constexpr SaveField ARENA_FIELDS[] = {
    save_field(0, BYTES, W(name), ARENA_NAME_SIZE, SAVE_KEPT),
    save_field(8, I32, W(counts), 4, SAVE_KEPT),
    save_zero(24, 24),  // the geometry's addresses
    save_field(48, I32, W(alien_count), 1, SAVE_KEPT),
    save_field(52, I32, W(hot_spot_count), 1, SAVE_KEPT),
    save_zero(56, 8),  // the hot spots' and own colours' addresses
    save_field(64, I32, W(fan_count), 1, SAVE_KEPT),
    save_field(68, U32, W(flags)),
    save_field(72, F32, W(vars), 4),
    save_field(88, U32, W(flag_word)),
    save_zero(92, 16),  // list heads of the running level
    save_field(108, BYTES, W(groups.flags), FACE_GROUP_TABLE),
    save_field(124, BYTES, W(groups.handler_kind), FACE_GROUP_TABLE),
    save_field(140, U32, W(groups.handler), FACE_GROUP_TABLE),
    save_field(204, I32, W(groups.hits), FACE_GROUP_TABLE),
    save_field(268, U32, W(groups.hide_mask)),
    save_field(272, U32, W(groups.not_solid_mask)),
    save_field(276, U32, W(groups.pending_mask)),
    save_field(280, BYTES, W(script), ALIEN_SAVE_SIZE),
    save_field(1094, F32, W(bounds), 6, SAVE_KEPT),
    save_zero(1118, 4),  // the fan list
    save_field(1122, F32, W(rest_pitch)),
};
#undef W
static_assert(save_table_laid(ARENA_FIELDS, 0, ARENA_SAVE_SIZE));
static_assert(ARENA_FIELDS[3].at == AREN_ALIEN_COUNT_AT && ARENA_FIELDS[6].at == AREN_FAN_COUNT_AT &&
              ARENA_FIELDS[18].at == AREN_SCRIPT_AT);

#define F(field) SAVE_AT(Fan, field)
constexpr SaveField FAN_FIELDS[] = {
    save_zero(0, 4),  // the list link
    save_field(4, ARENA, F(owner), 1, SAVE_STRICT),
    save_field(8, NAME, F(name), 1, SAVE_STRICT),
    save_field(12, U32, F(id)),
    save_field(16, U32, F(uniform)),
    save_field(20, I32, F(kind)),
    save_field(24, F32, F(strength)),
    save_field(28, U32, F(flags)),
};
// A directional fan keeps its direction and scroll rates where a box fan
// keeps its box.
constexpr SaveField FAN_DIRECTIONAL_FIELDS[] = {
    save_field(32, F32, F(direction), 3),
    save_field(44, F32, F(u_rate)),
    save_field(48, F32, F(v_rate)),
    save_zero(52, 4),
};
constexpr SaveField FAN_BOX_FIELDS[] = {
    save_field(32, F32, F(box), 6),
};
constexpr SaveField FAN_SCROLL_FIELDS[] = {
    save_field(56, F32, F(u_offset)),
    save_field(60, F32, F(v_offset)),
    save_field(64, F32, F(target)),
    save_field(68, F32, F(rate)),
};
#undef F
static_assert(save_table_laid(FAN_FIELDS, 0, 32));
static_assert(save_table_laid(FAN_DIRECTIONAL_FIELDS, 32, 56) && save_table_laid(FAN_BOX_FIELDS, 32, 56));
static_assert(save_table_laid(FAN_SCROLL_FIELDS, 56, FAN_PACKET_SIZE));

SaveTable fan_shape_fields(const Fan& f) {
  if (f.kind == FAN_DIRECTIONAL) return FAN_DIRECTIONAL_FIELDS;
  return FAN_BOX_FIELDS;
}

i32 chain_length(const Alien* a) {
  i32 n = 0;
  for (; a; a = a->next) ++n;
  return n;
}

i32 fan_count(const Fan* f) {
  i32 n = 0;
  for (; f; f = f->next) ++n;
  return n;
}

// The fan and shot packets refer only to the arena table and the image.
SaveRefs level_refs() { return save_refs_now(nullptr, nullptr); }

}  // namespace

MoreWords more_words_now() {
  MoreWords m{};
  m.command_file_size = command_file.size;
  for (int i = 0; i < 3; ++i) m.level_timers[i] = shell.level_timers[i];
  m.level_substate = u32(shell.level_substate);
  m.frame_count = shell.frame_count;
  m.total_ticks = shell.total_ticks;
  m.backdrop_mode = BackdropMode;
  m.tracked_alien = alien_pool.tracked_alien ? alien_pool.tracked_alien->save_serial : 0;
  m.camera_freeze = u32(debug_switches.camera_freeze);
  m.red_flash = hero_damp.flash_red;
  m.special_shot_frames = hero_damp.shot_frames;
  return m;
}

void more_words_restore(const MoreWords& m) {
  for (int i = 0; i < 3; ++i) shell.level_timers[i] = m.level_timers[i];
  shell.level_substate = i32(m.level_substate);
  shell.frame_count = m.frame_count;
  shell.total_ticks = m.total_ticks;
  BackdropMode = m.backdrop_mode;
  debug_switches.camera_freeze = m.camera_freeze ? 1 : 0;
}

void more_packet_write(const MoreWords& m, std::span<u8, MORE_PACKET_SIZE> out) {
  save_table_write(MORE_FIELDS, &m, nullptr, level_refs(), out);
}

MoreWords more_packet_read(std::span<const u8, MORE_PACKET_SIZE> in) {
  MoreWords m{};
  save_table_read(MORE_FIELDS, in, &m, nullptr, level_refs());  // no field of it can fail
  return m;
}

void camera_packet_write(const CameraBlock& c, std::span<u8, CAMERA_PACKET_SIZE> out) {
  save_table_write(CAMERA_FIELDS, &c, nullptr, level_refs(), out);
}

bool camera_packet_read(std::span<const u8> in, CameraBlock& c) {
  if (in.size() != CAMERA_PACKET_SIZE && in.size() != CAMERA_PACKET_SIZE_FULL) return true;
  CameraBlock n = c;
  const SaveRefs refs = level_refs();
  bool ok = save_table_read(CAMERA_FIELDS, in, &n, nullptr, refs);
  if (in.size() == CAMERA_PACKET_SIZE_FULL) {
    ok = ok && save_table_read(CAMERA_FACTOR_FIELDS, in, &n, nullptr, refs);
  } else {
    for (f32& f : n.projection_factor) f = 1.0f;
  }
  n.pitch_driven = 0;
  // The projection divides by the zoom and scales by the factors.
  const bool sound = ok && n.zoom > 0.0f && n.projection_factor[0] != 0.0f && n.projection_factor[1] != 0.0f &&
                     n.projection_factor[2] != 0.0f;
  if (sound) c = n;
  return sound;
}

void arena_packet_write(const Arena& a, const SaveRefs& refs, std::span<u8, ARENA_SAVE_SIZE> out) {
  ArenaWords w{};
  std::memcpy(w.name, a.name, std::min(sizeof w.name, std::strlen(a.name)));
  w.counts[0] = a.block.vertex_count;
  w.counts[1] = a.block.face_count;
  w.counts[2] = a.block.node_count;
  w.counts[3] = a.block.material_count;
  w.alien_count = chain_length(a.alien_chain);
  w.hot_spot_count = a.hot_spot_count;
  w.fan_count = fan_count(a.fans);
  w.flags = a.flags;
  std::memcpy(w.vars, a.vars, sizeof w.vars);
  w.flag_word = a.flag_word;
  w.groups = a.groups;
  alien_save_write(a.script_alien, refs, w.script);
  std::memcpy(w.bounds, a.bounds, sizeof w.bounds);
  w.rest_pitch = a.rest_pitch;
  save_table_write(ARENA_FIELDS, &w, nullptr, refs, out);
}

bool arena_packet_read(std::span<const u8, ARENA_SAVE_SIZE> in, Arena& a, const SaveRefs& refs,
                       AlienSaveLinks& script_links) {
  ArenaWords w{};
  if (!save_table_read(ARENA_FIELDS, in, &w, nullptr, refs)) return false;  // a float that is no number
  // A hit script must lie in this level's command file.
  for (u32 h : w.groups.handler)
    if (h && (!command_file.image || h >= command_file.size)) return false;

  Alien script_alien = a.script_alien;
  if (!alien_save_read(w.script, script_alien, refs, script_links)) return false;
  // The arena's own actor: the plain type, and always this arena.
  script_alien.type = &enemy_table.entries[0];
  script_alien.arena = &a;
  a.script_alien = script_alien;
  a.flags = u8(w.flags & (ARENA_MAIN | ARENA_AMBIENT | ARENA_SPAWNED));
  std::memcpy(a.vars, w.vars, sizeof w.vars);
  a.flag_word = w.flag_word;
  a.groups = w.groups;
  a.rest_pitch = w.rest_pitch;
  return true;
}

void fan_packet_write(const Fan& f, std::span<u8, FAN_PACKET_SIZE> out) {
  const SaveRefs refs = level_refs();
  save_table_write(FAN_FIELDS, &f, nullptr, refs, out);
  save_table_write(fan_shape_fields(f), &f, nullptr, refs, out);
  save_table_write(FAN_SCROLL_FIELDS, &f, nullptr, refs, out);
}

bool fan_packet_read(std::span<const u8, FAN_PACKET_SIZE> in, Fan& fan, Arena& arena) {
  const SaveRefs refs = level_refs();
  Fan f{};
  // The kind that chooses the shape comes in the first part.
  const bool ok = save_table_read(FAN_FIELDS, in, &f, nullptr, refs) &&
                  save_table_read(fan_shape_fields(f), in, &f, nullptr, refs) &&
                  save_table_read(FAN_SCROLL_FIELDS, in, &f, nullptr, refs);
  if (!ok || f.owner != &arena || f.kind < FAN_DIRECTIONAL || f.kind > 6) return false;
  f.next = fan.next;
  fan = f;
  return true;
}
