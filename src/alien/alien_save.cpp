#include "alien/alien_save.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "alien/alien_pool.h"
#include "alien/command_file.h"
#include "level/arena.h"
#include "render/overlay.h"
#include "shell/bytes.h"

namespace {

constexpr i32 NONE_OFFSET = -1;

// Writes the record in its saved order; the reader below mirrors it.
struct Writer {
  const AlienSaveContext& c;
  ByteWriter w;

  void floats(const f32* v, int n) {
    for (int i = 0; i < n; ++i) w.f32_(v[i]);
  }
  // An address as its offset from the command file image (it may lie above
  // the image, in the overlay area); none, or below the image, as -1.
  void image_offset(const void* p) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(c.image.data());
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    w.i32_(p && at >= base && at - base <= uintptr_t(INT32_MAX) ? i32(at - base) : NONE_OFFSET);
  }
  void arena_offset(const Arena* a) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(c.arenas.data());
    const uintptr_t at = reinterpret_cast<uintptr_t>(a);
    const bool listed = a && at >= base && (at - base) / sizeof(Arena) < c.arenas.size();
    w.i32_(listed ? i32((at - base) / sizeof(Arena) * ARENA_SAVE_SIZE) : NONE_OFFSET);
  }
  void serial(const Alien* a) { w.u32_(a ? a->save_serial : 0); }
  void marker(const void* p) { w.u32_(p ? 1 : 0); }
};

struct Reader {
  const AlienSaveContext& c;
  ByteReader r;

  void floats(f32* v, int n) {
    for (int i = 0; i < n; ++i) v[i] = r.f32_();
  }
  // An address of the command file image, or of an animation record (in
  // the image or the overlay area).
  const u8* image_address(bool animation = false) {
    const i32 v = r.i32_();
    if (v < 0) return nullptr;
    if (uintptr_t(v) < c.image.size()) return c.image.data() + v;
    const uintptr_t at = reinterpret_cast<uintptr_t>(c.image.data()) + uintptr_t(v);
    const uintptr_t base = reinterpret_cast<uintptr_t>(c.overlay.data());
    if (animation && at >= base && at - base < c.overlay.size()) return c.overlay.data() + (at - base);
    return nullptr;
  }
  // A name in the image: it must end inside it.
  const char* image_name() {
    const u8* p = image_address();
    if (!p || !std::memchr(p, 0, size_t(c.image.data() + c.image.size() - p))) return nullptr;
    return reinterpret_cast<const char*>(p);
  }
  Arena* arena() {
    const i32 v = r.i32_();
    if (v < 0 || v % i32(ARENA_SAVE_SIZE) != 0 || size_t(v) / ARENA_SAVE_SIZE >= c.arenas.size()) return nullptr;
    return &c.arenas[size_t(v) / ARENA_SAVE_SIZE];
  }
};

void write_behaviour(Writer& o, const Alien& a) {
  const BehaviourBlock& b = a.behaviour;
  if (a.flags[2] & AF2_DOOR) {
    const DoorBehaviour& d = b.door;
    o.arena_offset(d.other_arena);
    o.image_offset(d.open_anim);
    o.image_offset(d.close_anim);
    o.w.f32_(d.door_radius);
    o.w.u32_(d.door_word);
    for (const char* s : {d.open_sound, d.opening_sound, d.closed_sound, d.closing_sound}) o.image_offset(s);
    o.w.u32_(d.lock_parts);
    o.w.u32_(d.hc_parts);
  } else if (a.flags[2] & AF2_PICKUP) {
    const PickupBehaviour& p = b.pickup;
    for (u32 v : {p.word1, p.word2, p.item_code, p.pickup_timer}) o.w.u32_(v);
    o.serial(p.chute);
    for (u32 v : p.word6_11) o.w.u32_(v);
  } else if (a.flags[1] & AF1_WEAK_POINTS) {
    const WeakPointBehaviour& k = b.weak;
    o.image_offset(k.weak_prefix);
    o.w.i32_(k.weak_prefix_len);
    o.w.u32_(k.weak_value);
    for (i16 v : k.part_hp) o.w.i16_(v);
    for (u16 v : k.part_value) o.w.u16_(v);
  } else if (a.flags[3] & AF3_DROPPER) {
    o.w.u32_(0);  // the point it drifts to belongs to another record
    o.w.f32_(b.dropper.behaviour_timer);
    for (u32 v : b.dropper.word3_11) o.w.u32_(v);
  } else {
    for (u32 v : b.plain.word) o.w.u32_(v);
  }
}

void read_behaviour(Reader& in, Alien& a, AlienSaveLinks& links) {
  BehaviourBlock& b = a.behaviour;
  std::memset(static_cast<void*>(&b), 0, sizeof b);
  if (a.flags[2] & AF2_DOOR) {
    DoorBehaviour& d = b.door;
    d.other_arena = in.arena();
    d.open_anim = in.image_address(true);
    d.close_anim = in.image_address(true);
    d.door_radius = in.r.f32_();
    d.door_word = in.r.u32_();
    for (const char** s : {&d.open_sound, &d.opening_sound, &d.closed_sound, &d.closing_sound}) *s = in.image_name();
    d.lock_parts = in.r.u32_();
    d.hc_parts = in.r.u32_();
  } else if (a.flags[2] & AF2_PICKUP) {
    PickupBehaviour& p = b.pickup;
    for (u32* v : {&p.word1, &p.word2, &p.item_code, &p.pickup_timer}) *v = in.r.u32_();
    links.chute = in.r.u32_();
    for (u32& v : p.word6_11) v = in.r.u32_();
  } else if (a.flags[1] & AF1_WEAK_POINTS) {
    WeakPointBehaviour& k = b.weak;
    k.weak_prefix = in.image_name();
    k.weak_prefix_len = in.r.i32_();
    k.weak_value = in.r.u32_();
    for (i16& v : k.part_hp) v = in.r.i16_();
    for (u16& v : k.part_value) v = in.r.u16_();
  } else if (a.flags[3] & AF3_DROPPER) {
    in.r.u32_();
    b.dropper.behaviour_timer = in.r.f32_();
    for (u32& v : b.dropper.word3_11) v = in.r.u32_();
  } else {
    for (u32& v : b.plain.word) v = in.r.u32_();
  }
}

}  // namespace

AlienSaveContext alien_save_context(const Face* fixed_floor, const f32* fixed_normal) {
  AlienSaveContext c{};
  c.image = {command_file.image, command_file.size};
  c.overlay = overlay_area();
  c.arenas = {arena_table.arenas, size_t(arena_table.count > 0 ? arena_table.count : 0)};
  c.fixed_floor = fixed_floor;
  c.fixed_normal = fixed_normal;
  return c;
}

void alien_serials_assign() {
  for (Alien& a : alien_pool.records) a.save_serial = 0;
  u32 serial = 1;
  for (i32 i = 0; i < arena_table.count; ++i) {
    Arena& arena = arena_table.arenas[i];
    arena.script_alien.save_serial = serial++;
    for (Alien* a = arena.alien_chain; a; a = a->next) a->save_serial = serial++;
  }
}

Alien* alien_find_serial(u32 serial) {
  if (serial == 0) return nullptr;
  for (i32 i = 0; i < arena_table.count; ++i) {
    Arena& arena = arena_table.arenas[i];
    if (arena.script_alien.save_serial == serial) return &arena.script_alien;
    for (Alien* a = arena.alien_chain; a; a = a->next)
      if (a->save_serial == serial) return a;
  }
  return nullptr;
}

void alien_save_write(const Alien& a, const AlienSaveContext& context, std::span<u8, ALIEN_SAVE_SIZE> out) {
  Writer o{context, {}};
  ByteWriter& w = o.w;
  w.u32_(0);  // the chain link: a load keeps the record's own
  w.u16_(a.type_index);
  w.u8_(a.alive);
  w.u8_(a.role);
  w.i32_(a.health);
  w.u32_(0);  // the type
  o.floats(a.pos, 3);
  o.floats(a.start_pos, 3);
  o.floats(a.vel, 3);
  for (f32 v : {a.speed, a.top_speed, a.accel, a.decel, a.drag, a.gravity, a.heading, a.prev_heading, a.roll,
                a.scale, a.height_offset})
    w.f32_(v);
  o.arena_offset(a.arena);
  for (i32 v : a.screen_rect) w.i32_(v);
  w.f32_(a.depth_near);
  w.f32_(a.depth_far);
  w.u32_(a.save_serial);  // in place of the first view-matrix term
  o.floats(a.view_matrix + 1, 11);
  o.floats(a.matrix, 12);
  w.f32_(a.anim_pos);
  w.f32_(a.anim_speed);
  w.i16_(a.anim_frame);
  w.i16_(a.path_stop);
  w.f32_(a.path_speed);
  o.image_offset(a.path);
  w.f32_(a.path_time);
  o.floats(a.path_offset, 3);
  w.f32_(a.path_side);
  w.f32_(a.path_heading_offset);
  for (const u8* p : {a.resume, a.command_script, a.death_script, a.anim}) o.image_offset(p);
  w.i16_(a.anim_stop);
  w.u8_(a.command_priority);
  w.u8_(a.obey_level);
  w.u16_(a.state);
  w.u8_(a.motion_mode);
  w.u8_(a.thrust_on);
  o.floats(a.move_target, 3);
  o.floats(a.move_goal, 3);
  o.serial(a.follow);
  w.f32_(a.pitch);
  o.image_offset(a.anim_sound);
  w.i16_(a.anim_sound_frame);
  w.u16_(a.id);
  for (u8 f : a.flags) w.u8_(f);
  w.u8_(a.motion_flags);
  w.zeros(3);
  o.image_offset(a.hit_sound);
  o.image_offset(a.death_sound);
  w.u32_(0);  // the sound channel
  o.image_offset(a.loop_sound);
  w.zeros(4 * ALIEN_CHUNKS);  // the chunks: a loaded alien owns none
  o.floats(a.prev_pos, 3);
  o.floats(a.move_vel, 3);
  o.floats(a.bounds_min, 3);
  o.floats(a.bounds_max, 3);
  o.floats(&a.ref_world[0][0], 3 * ALIEN_REF_POINTS);
  o.floats(a.mark_point, 3);
  w.u8_(a.mark_part);
  w.i8_(a.state_byte);
  w.u8_(a.hit_part);
  w.u8_(a.hit_effect);
  w.i32_(a.mark_face);
  w.f32_(a.hit_heading);
  w.f32_(a.hit_pitch);
  w.f32_(a.wait);
  o.image_offset(a.wait_resume);
  o.floats(a.vars, ALIEN_VARS);
  w.u32_(a.flag_word);
  w.i32_(a.gosub_depth);
  for (const u8* p : a.gosub_return) o.image_offset(p);
  for (const u8* p : a.gosub_resume) o.image_offset(p);
  for (u16 v : a.gosub_count) w.u16_(v);
  w.u8_(a.attach_ref);
  w.u8_(a.attach_other_ref);
  o.serial(a.attach_to);
  o.floats(a.limit_min, 3);
  o.floats(a.limit_max, 3);
  o.floats(a.anim_motion, 3);
  w.u8_(a.stuck_count);
  w.u8_(a.stuck_frames);
  w.u16_(a.full_health);
  o.floats(a.stuck_travel, 3);
  o.marker(a.floor);
  o.marker(a.floor_normal);
  o.serial(a.linked);
  o.arena_offset(a.arena_request);
  w.f32_(a.hit_scale);
  w.f32_(a.blast_reach_max);
  w.u32_(a.part_hidden);
  w.u32_(a.part_blown);
  w.u8_(a.line_on);
  w.u8_(a.line_flag);
  for (const AlienLine& l : a.lines) {
    o.floats(l.line_from, 3);
    o.floats(l.line_to, 3);
  }
  write_behaviour(o, a);
  std::memcpy(out.data(), w.out.data(), std::min(w.out.size(), out.size()));
}

AlienSaveLinks alien_save_read(std::span<const u8, ALIEN_SAVE_SIZE> bytes, Alien& a, const AlienSaveContext& context) {
  AlienSaveLinks links{};
  Reader in{context, ByteReader(bytes)};
  ByteReader& r = in.r;
  Alien* const next = a.next;
  alien_clear(a);
  a.next = next;
  r.skip(4);
  a.type_index = r.u16_();
  a.alive = r.u8_();
  a.role = r.u8_();
  a.health = r.i32_();
  r.skip(4);
  in.floats(a.pos, 3);
  in.floats(a.start_pos, 3);
  in.floats(a.vel, 3);
  for (f32* v : {&a.speed, &a.top_speed, &a.accel, &a.decel, &a.drag, &a.gravity, &a.heading, &a.prev_heading,
                 &a.roll, &a.scale, &a.height_offset})
    *v = r.f32_();
  a.arena = in.arena();
  for (i32& v : a.screen_rect) v = r.i32_();
  a.depth_near = r.f32_();
  a.depth_far = r.f32_();
  a.save_serial = r.u32_();
  in.floats(a.view_matrix + 1, 11);
  in.floats(a.matrix, 12);
  a.anim_pos = r.f32_();
  a.anim_speed = r.f32_();
  a.anim_frame = r.i16_();
  a.path_stop = r.i16_();
  a.path_speed = r.f32_();
  a.path = in.image_address();
  a.path_time = r.f32_();
  in.floats(a.path_offset, 3);
  a.path_side = r.f32_();
  a.path_heading_offset = r.f32_();
  a.resume = in.image_address();
  a.command_script = in.image_address();
  a.death_script = in.image_address();
  a.anim = in.image_address(true);
  a.anim_stop = r.i16_();
  a.command_priority = r.u8_();
  a.obey_level = r.u8_();
  a.state = r.u16_();
  a.motion_mode = r.u8_();
  a.thrust_on = r.u8_();
  in.floats(a.move_target, 3);
  in.floats(a.move_goal, 3);
  links.follow = r.u32_();
  a.pitch = r.f32_();
  a.anim_sound = in.image_name();
  a.anim_sound_frame = r.i16_();
  a.id = r.u16_();
  for (u8& f : a.flags) f = r.u8_();
  a.motion_flags = r.u8_();
  r.skip(3);
  a.hit_sound = in.image_name();
  a.death_sound = in.image_name();
  r.skip(4);
  a.loop_sound = in.image_name();
  r.skip(4 * ALIEN_CHUNKS);
  in.floats(a.prev_pos, 3);
  in.floats(a.move_vel, 3);
  in.floats(a.bounds_min, 3);
  in.floats(a.bounds_max, 3);
  in.floats(&a.ref_world[0][0], 3 * ALIEN_REF_POINTS);
  in.floats(a.mark_point, 3);
  a.mark_part = r.u8_();
  a.state_byte = r.i8_();
  a.hit_part = r.u8_();
  a.hit_effect = r.u8_();
  a.mark_face = r.i32_();
  a.hit_heading = r.f32_();
  a.hit_pitch = r.f32_();
  a.wait = r.f32_();
  a.wait_resume = in.image_address();
  in.floats(a.vars, ALIEN_VARS);
  a.flag_word = r.u32_();
  a.gosub_depth = r.i32_();
  for (const u8*& p : a.gosub_return) p = in.image_address();
  for (const u8*& p : a.gosub_resume) p = in.image_address();
  for (u16& v : a.gosub_count) v = r.u16_();
  a.attach_ref = r.u8_();
  a.attach_other_ref = r.u8_();
  links.attach_to = r.u32_();
  in.floats(a.limit_min, 3);
  in.floats(a.limit_max, 3);
  in.floats(a.anim_motion, 3);
  a.stuck_count = r.u8_();
  a.stuck_frames = r.u8_();
  a.full_health = r.u16_();
  in.floats(a.stuck_travel, 3);
  a.floor = r.u32_() ? context.fixed_floor : nullptr;
  a.floor_normal = r.u32_() ? context.fixed_normal : nullptr;
  links.linked = r.u32_();
  a.arena_request = in.arena();
  a.hit_scale = r.f32_();
  a.blast_reach_max = r.f32_();
  a.part_hidden = r.u32_();
  a.part_blown = r.u32_();
  a.line_on = r.u8_();
  a.line_flag = r.u8_();
  for (AlienLine& l : a.lines) {
    in.floats(l.line_from, 3);
    in.floats(l.line_to, 3);
  }
  read_behaviour(in, a, links);
  // The depth indexes the gosub stack: a saved depth outside it is none.
  if (a.gosub_depth < 0 || a.gosub_depth > GOSUB_DEPTH_MAX) a.gosub_depth = 0;
  return links;
}

void alien_save_link(Alien& a, const AlienSaveLinks& links) {
  a.follow = alien_find_serial(links.follow);
  a.attach_to = alien_find_serial(links.attach_to);
  a.linked = alien_find_serial(links.linked);
  if (a.flags[2] & AF2_PICKUP && !(a.flags[2] & AF2_DOOR)) a.behaviour.pickup.chute = alien_find_serial(links.chute);
}
