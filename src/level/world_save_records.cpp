// The saved forms of the play state (MORE), the camera (CAME), an arena
// (AREN) and a fan (FAND), written and read field by field, little-endian.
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

#include "alien/alien_pool.h"
#include "alien/alien_type.h"
#include "alien/command_file.h"
#include "level/hero.h"
#include "level/world_save.h"
#include "render/backdrop.h"
#include "shell/bytes.h"
#include "shell/shell_state.h"
#include "shell/typed_codes.h"

namespace {

constexpr i32 NONE_OFFSET = -1;

void put_floats(ByteWriter& w, const f32* v, int n) {
  for (int i = 0; i < n; ++i) w.f32_(v[i]);
}
// Floats that must be numbers: one that is none fails the reader.
void get_floats(ByteReader& r, f32* v, int n) {
  for (int i = 0; i < n; ++i) v[i] = r.f32_finite();
}

i32 arena_offset(const Arena* arena) {
  if (!arena || !arena_table.arenas) return NONE_OFFSET;
  const i32 index = arena_index(*arena);
  return index >= 0 && index < arena_table.count ? index * i32(ARENA_SAVE_SIZE) : NONE_OFFSET;
}

i32 image_offset(const void* p) {
  const u8* at = static_cast<const u8*>(p);
  if (!at || !command_file.image || at < command_file.image || at >= command_file.image + command_file.size)
    return NONE_OFFSET;
  return i32(at - command_file.image);
}

// A name at an offset of the command file image: it must end inside it.
bool image_name(i32 offset, const char*& out) {
  out = nullptr;
  if (offset == NONE_OFFSET) return true;
  if (offset < 0 || !command_file.image || u32(offset) >= command_file.size) return false;
  const u8* at = command_file.image + offset;
  if (!std::memchr(at, 0, command_file.size - u32(offset))) return false;
  out = reinterpret_cast<const char*>(at);
  return true;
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
  ByteWriter w;
  w.u32_(m.command_file_size);
  put_floats(w, m.level_timers, 3);
  w.u32_(m.level_substate);
  w.u32_(m.frame_count);
  w.u32_(m.total_ticks);
  w.i32_(m.backdrop_mode);
  w.u32_(m.tracked_alien);
  w.u32_(m.camera_freeze);
  w.i32_(m.backdrop_mode);  // 40
  w.i32_(m.red_flash);
  w.i32_(m.special_shot_frames);
  std::memcpy(out.data(), w.out.data(), MORE_PACKET_SIZE);
}

MoreWords more_packet_read(std::span<const u8, MORE_PACKET_SIZE> in) {
  ByteReader r(in);
  MoreWords m{};
  m.command_file_size = r.u32_();
  for (f32& t : m.level_timers) t = r.f32_();  // checked by the load
  m.level_substate = r.u32_();
  m.frame_count = r.u32_();
  m.total_ticks = r.u32_();
  m.backdrop_mode = r.i32_();
  m.tracked_alien = r.u32_();
  m.camera_freeze = r.u32_();
  r.skip(4);  // the backdrop mode again
  m.red_flash = r.i32_();
  m.special_shot_frames = r.i32_();
  return m;
}

namespace {

template <class IO, class C>
void camera_fields(IO& io, C& c) {
  io.floats(c.position, 3);
  io.floats(c.forward, 3);
  io.floats(c.up, 3);
  io.f32_(c.roll);
  io.f32_(c.backdrop_heading);
  io.f32_(c.pitch);
  io.f32_(c.zoom);
  io.f32_(c.third_view_word);
  io.f32_(c.roll_offset);
  io.f32_(c.second_zoom);
  io.i32_(c.viewport_width);
  io.i32_(c.viewport_height);
  io.i32_(c.viewport_centre_x);
  io.i32_(c.viewport_centre_y);
  io.i32_(c.viewport_origin_x);
  io.i32_(c.viewport_origin_y);
  io.floats(c.camera_matrix, 12);
  io.floats(c.listener_matrix, 12);
  io.f32_(c.view_pitch);
  io.f32_(c.view_pitch_sine);
  io.f32_(c.view_pitch_cosine);
  io.u32_(c.jump_flag);
}

struct CamWriter {
  ByteWriter w;
  void floats(const f32* v, int n) { put_floats(w, v, n); }
  void f32_(const f32& v) { w.f32_(v); }
  void i32_(const i32& v) { w.i32_(v); }
  void u32_(const u32& v) { w.u32_(v); }
};

struct CamReader {
  ByteReader r;
  void floats(f32* v, int n) { get_floats(r, v, n); }
  void f32_(f32& v) { v = r.f32_finite(); }
  void i32_(i32& v) { v = r.i32_(); }
  void u32_(u32& v) { v = r.u32_(); }
};

}  // namespace

void camera_packet_write(const CameraBlock& c, std::span<u8, CAMERA_PACKET_SIZE> out) {
  CamWriter io;
  camera_fields(io, c);
  std::memcpy(out.data(), io.w.out.data(), CAMERA_PACKET_SIZE);
}

bool camera_packet_read(std::span<const u8> in, CameraBlock& c) {
  if (in.size() != CAMERA_PACKET_SIZE && in.size() != CAMERA_PACKET_SIZE_FULL) return true;
  CamReader io{ByteReader(in)};
  CameraBlock n = c;
  camera_fields(io, n);
  if (in.size() == CAMERA_PACKET_SIZE_FULL) {
    get_floats(io.r, n.projection_factor, 3);
  } else {
    for (f32& f : n.projection_factor) f = 1.0f;
  }
  n.pitch_driven = 0;
  // The projection divides by the zoom and scales by the factors.
  const bool sound = io.r.ok && n.zoom > 0.0f && n.projection_factor[0] != 0.0f &&
                     n.projection_factor[1] != 0.0f && n.projection_factor[2] != 0.0f;
  if (sound) c = n;
  return sound;
}

void arena_packet_write(const Arena& a, const AlienSaveContext& context, std::span<u8, ARENA_SAVE_SIZE> out) {
  ByteWriter w;
  char name[ARENA_NAME_SIZE] = {};
  std::memcpy(name, a.name, std::min(sizeof name, std::strlen(a.name)));
  w.bytes({reinterpret_cast<const u8*>(name), sizeof name});
  w.i32_(a.block.vertex_count);  // 8
  w.i32_(a.block.face_count);
  w.i32_(a.block.node_count);
  w.i32_(a.block.material_count);
  w.zeros(6 * 4);                       // 24: the geometry's addresses
  w.i32_(chain_length(a.alien_chain));  // 48
  w.i32_(a.hot_spot_count);             // 52
  w.zeros(2 * 4);                       // 56: the hot spots' and own colours' addresses
  w.i32_(fan_count(a.fans));            // 64
  w.u32_(a.flags);                      // 68
  put_floats(w, a.vars, 4);             // 72
  w.u32_(a.flag_word);                  // 88
  w.zeros(16);                          // 92: list heads of the running level
  w.bytes({a.groups.flags, 16});        // 108
  w.bytes({a.groups.handler_kind, 16});
  for (u32 v : a.groups.handler) w.u32_(v);  // 140
  for (i32 v : a.groups.hits) w.i32_(v);     // 204
  w.u32_(a.groups.hide_mask);                // 268
  w.u32_(a.groups.not_solid_mask);
  w.u32_(a.groups.pending_mask);
  u8 script[ALIEN_SAVE_SIZE];
  alien_save_write(a.script_alien, context, script);  // 280
  w.bytes(script);
  put_floats(w, a.bounds, 6);  // 1094
  w.u32_(0);                   // 1118: the fan list
  w.f32_(a.rest_pitch);        // 1122
  std::memcpy(out.data(), w.out.data(), ARENA_SAVE_SIZE);
}

bool arena_packet_read(std::span<const u8, ARENA_SAVE_SIZE> in, Arena& a, const AlienSaveContext& context,
                       AlienSaveLinks& script_links) {
  ByteReader r(in);
  r.skip(68);
  const u32 flags = r.u32_();
  f32 vars[4];
  get_floats(r, vars, 4);
  if (!r.ok) return false;  // a variable that is no number
  const u32 flag_word = r.u32_();
  r.skip(16);
  FaceGroups groups{};
  std::memcpy(groups.flags, r.bytes(16).data(), 16);
  std::memcpy(groups.handler_kind, r.bytes(16).data(), 16);
  for (u32& v : groups.handler) v = r.u32_();
  for (i32& v : groups.hits) v = r.i32_();
  groups.hide_mask = r.u32_();
  groups.not_solid_mask = r.u32_();
  groups.pending_mask = r.u32_();
  const std::span<const u8> script = r.bytes(ALIEN_SAVE_SIZE);
  r.skip(6 * 4 + 4);
  const f32 rest_pitch = r.f32_finite();
  if (!r.ok) return false;
  // A hit script must lie in this level's command file.
  for (u32 h : groups.handler)
    if (h && (!command_file.image || h >= command_file.size)) return false;

  Alien script_alien = a.script_alien;
  if (!alien_save_read(script.first<ALIEN_SAVE_SIZE>(), script_alien, context, script_links)) return false;
  // The arena's own actor: the plain type, and always this arena.
  script_alien.type = &enemy_table.entries[0];
  script_alien.arena = &a;
  a.script_alien = script_alien;
  a.flags = u8(flags & (ARENA_MAIN | ARENA_AMBIENT | ARENA_SPAWNED));
  std::memcpy(a.vars, vars, sizeof vars);
  a.flag_word = flag_word;
  a.groups = groups;
  a.rest_pitch = rest_pitch;
  return true;
}

void fan_packet_write(const Fan& f, std::span<u8, FAN_PACKET_SIZE> out) {
  ByteWriter w;
  w.u32_(0);  // the list link
  w.i32_(arena_offset(f.owner));
  w.i32_(image_offset(f.name));
  w.u32_(f.id);
  w.u32_(f.uniform);
  w.i32_(f.kind);
  w.f32_(f.strength);
  w.u32_(f.flags);
  if (f.kind == FAN_DIRECTIONAL) {
    // The direction and the scroll rates lie where a box fan keeps its box.
    put_floats(w, f.direction, 3);
    w.f32_(f.u_rate);
    w.f32_(f.v_rate);
    w.u32_(0);
  } else {
    put_floats(w, f.box, 6);
  }
  w.f32_(f.u_offset);
  w.f32_(f.v_offset);
  w.f32_(f.target);
  w.f32_(f.rate);
  std::memcpy(out.data(), w.out.data(), FAN_PACKET_SIZE);
}

bool fan_packet_read(std::span<const u8, FAN_PACKET_SIZE> in, Fan& fan, Arena& arena) {
  ByteReader r(in);
  Fan f{};
  r.skip(4);
  const i32 owner = r.i32_();
  const i32 name = r.i32_();
  f.id = r.u32_();
  f.uniform = r.u32_();
  f.kind = r.i32_();
  f.strength = r.f32_finite();
  f.flags = r.u32_();
  if (f.kind == FAN_DIRECTIONAL) {
    get_floats(r, f.direction, 3);
    f.u_rate = r.f32_finite();
    f.v_rate = r.f32_finite();
    r.skip(4);
  } else {
    get_floats(r, f.box, 6);
  }
  f.u_offset = r.f32_finite();
  f.v_offset = r.f32_finite();
  f.target = r.f32_finite();
  f.rate = r.f32_finite();
  if (!r.ok || owner != arena_offset(&arena) || f.kind < FAN_DIRECTIONAL || f.kind > 6 || !image_name(name, f.name))
    return false;
  f.next = fan.next;
  f.owner = &arena;
  fan = f;
  return true;
}
