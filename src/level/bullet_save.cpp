// The saved form of the shots: one 252-byte BULL packet per Bullet, written
// and read field by field. The arena goes as its offset in the saved arena
// table, the target as its serial, the behaviour as its code; the model
// type is rebuilt from the kind, the target part from its index.
#include <cstring>

#include "alien/alien.h"
#include "alien/alien_save.h"
#include "alien/alien_type.h"
#include "level/arena.h"
#include "level/bullet.h"
#include "render/model.h"
#include "shell/bytes.h"
#include "shell/save_file.h"

namespace {

constexpr i32 NO_ARENA = -1;

void put_floats(ByteWriter& w, const f32* v, int n) {
  for (int i = 0; i < n; ++i) w.f32_(v[i]);
}
// Floats that must be numbers: one that is none fails the reader.
void get_floats(ByteReader& r, f32* v, int n) {
  for (int i = 0; i < n; ++i) v[i] = r.f32_finite();
}

i32 arena_offset(const Arena* arena) {
  if (!arena || !arena_table.arenas) return NO_ARENA;
  const i32 index = arena_index(*arena);
  return index >= 0 && index < arena_table.count ? index * i32(ARENA_SAVE_SIZE) : NO_ARENA;
}

}  // namespace

void bullet_packet_write(const Bullet& b, std::span<u8, BULLET_PACKET_SIZE> out) {
  ByteWriter w;
  w.i32_(b.state);
  w.f32_(b.heading);
  w.f32_(b.pitch);
  w.f32_(b.spin);
  w.i32_(b.life);
  w.i32_(b.linger);
  w.i32_(arena_offset(b.arena));
  w.u32_(0);  // the type, rebuilt from the kind
  put_floats(w, b.pos, 3);
  for (i32 v : b.screen_box) w.i32_(v);
  put_floats(w, b.depth_range, 2);
  put_floats(w, b.view_matrix, 12);
  put_floats(w, b.matrix, 12);
  put_floats(w, b.bounds, 6);
  w.f32_(b.cam_dist);
  put_floats(w, b.cam_eye, 3);
  w.f32_(b.cam_zoom);
  w.i32_(b.kind);
  w.i32_(bullet_callback_code(b.behaviour));
  // A target that has died or been freed is saved as none.
  const Alien* target = b.target && b.target->alive ? b.target : nullptr;
  w.u32_(target ? target->save_serial : 0);
  w.u32_(target && b.target_part ? 1 : 0);
  w.i32_(b.part_index);
  w.f32_(b.speed);
  w.f32_(b.turn_rate);
  w.f32_(b.spare);
  w.f32_(b.vz);
  w.i32_(b.static_frame);
  w.u8_(b.bullet_flags);
  w.zeros(3);
  std::memcpy(out.data(), w.out.data(), BULLET_PACKET_SIZE);
}

int bullet_packet_read(std::span<const u8, BULLET_PACKET_SIZE> in, Bullet& b) {
  ByteReader r(in);
  std::memset(static_cast<void*>(&b), 0, sizeof b);
  Bullet n{};
  n.state = r.i32_();
  n.heading = r.f32_finite();
  n.pitch = r.f32_finite();
  n.spin = r.f32_finite();
  n.life = r.i32_();
  n.linger = r.i32_();
  const i32 arena = r.i32_();
  r.u32_();
  get_floats(r, n.pos, 3);
  for (i32& v : n.screen_box) v = r.i32_();
  get_floats(r, n.depth_range, 2);
  get_floats(r, n.view_matrix, 12);
  get_floats(r, n.matrix, 12);
  get_floats(r, n.bounds, 6);
  n.cam_dist = r.f32_finite();
  get_floats(r, n.cam_eye, 3);
  n.cam_zoom = r.f32_finite();
  n.kind = r.i32_();
  const i32 code = r.i32_();
  const u32 target = r.u32_();
  const u32 has_part = r.u32_();
  n.part_index = r.i32_();
  n.speed = r.f32_finite();
  n.turn_rate = r.f32_finite();
  n.spare = r.f32_finite();
  n.vz = r.f32_finite();
  n.static_frame = r.i32_();
  n.bullet_flags = r.u8_();
  if (!r.ok) return 0;
  if (n.state == BULLET_FREE) return 1;
  // Only what a save can hold.
  if (n.state < BULLET_FREE || n.state > BULLET_EXPLODED || n.kind < WEAPON_PLAIN || n.kind > WEAPON_LOBBED ||
      n.static_frame < 0)
    return 0;
  if (arena != NO_ARENA) {
    if (arena < 0 || arena % i32(ARENA_SAVE_SIZE) != 0 || arena / i32(ARENA_SAVE_SIZE) >= arena_table.count) return 0;
    n.arena = &arena_table.arenas[arena / i32(ARENA_SAVE_SIZE)];
  }
  // A shot on a path keeps the path's offset in the part index word; one
  // that is not in this level's command file ends the flight at its next
  // step.
  n.behaviour = bullet_callback_from_code(code);
  if (target) {
    n.target = alien_find_serial(target);
    if (!n.target) return 0;
    AlienType* type = n.target->type;
    if (has_part && type && type->parts && n.part_index >= 0 && n.part_index < type->part_count)
      n.target_part = &type->parts[n.part_index];
  }
  b = n;
  bullet_restore_types(b);
  return 1;
}

int bullets_save() {
  for (const Bullet& b : bullets) {
    std::array<u8, BULLET_PACKET_SIZE> packet;
    bullet_packet_write(b, packet);
    save_write_packet("BULL", packet.data());
  }
  return save_file.write_failed ? 0 : 1;
}

int bullets_load() {
  for (Bullet& b : bullets) {
    std::array<u8, BULLET_PACKET_SIZE> packet;
    if (!save_read_packet("BULL", packet.data()) || !bullet_packet_read(packet, b)) {
      bullets_clear();
      return 0;
    }
  }
  return 1;
}
