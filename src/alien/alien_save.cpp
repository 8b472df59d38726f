/*
 * Turns an Alien into a packed record of 814 bytes and back. One template walk, save_fields, goes
 * through the fields in saved order, with SaveWriter or SaveReader passed in to handle the bytes,
 * so both directions keep the same layout. Pointers travel as offsets, serial numbers or plain set
 * marks. A save needs alien_serials_assign before alien_save_write. A load runs alien_save_read on
 * the records first and alien_save_link afterwards, since links are found by the serials just
 * read.
 */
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

// Zero can't stand for none, because it is a real offset: the first byte of the image or the first
// arena. The reader takes any negative value as none.
constexpr i32 NONE_OFFSET = -1;

// The two directions of the codec share one walk over the fields
// (`save_fields`): the writer turns each field into its saved bytes, the
// reader turns the bytes back. Both offer the same operations.

struct SaveWriter {
  const AlienSaveContext& c;
  ByteWriter w;

  void u8_(const u8& v) { w.u8_(v); }
  void i8_(const i8& v) { w.i8_(v); }
  void u16_(const u16& v) { w.u16_(v); }
  void i16_(const i16& v) { w.i16_(v); }
  void u32_(const u32& v) { w.u32_(v); }
  void i32_(const i32& v) { w.i32_(v); }
  void f32_(const f32& v) { w.f32_(v); }
  void floats(const f32* v, int n) {
    for (int i = 0; i < n; ++i) w.f32_(v[i]);
  }
  void zeros(size_t n) { w.zeros(n); }
  // An address as its offset from the command file image (it may lie above
  // the image, in the overlay area); none, or below the image, as -1.
  void offset_of(const void* p) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(c.image.data());
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    // The INT32_MAX limit keeps a far address from being cut to a wrong or negative offset by the
    // cast.
    w.i32_(p && at >= base && at - base <= uintptr_t(INT32_MAX) ? i32(at - base) : NONE_OFFSET);
  }
  void image(const u8* const& p) { offset_of(p); }
  void animation(const u8* const& p) { offset_of(p); }
  void name(const char* const& p) { offset_of(p); }
  void arena(Arena* const& a) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(c.arenas.data());
    const uintptr_t at = reinterpret_cast<uintptr_t>(a);
    const bool listed = a && at >= base && (at - base) / sizeof(Arena) < c.arenas.size();
    // The index is scaled by the saved size of an arena, not by sizeof(Arena), so the number
    // doesn't depend on the layout in memory: the third arena gives 2 * ARENA_SAVE_SIZE.
    w.i32_(listed ? i32((at - base) / sizeof(Arena) * ARENA_SAVE_SIZE) : NONE_OFFSET);
  }
  // A pool alien that alien_serials_assign did not reach still has serial 0, so a pointer to it is
  // saved like no alien at all.
  void serial(Alien* const& a, u32&) { w.u32_(a ? a->save_serial : 0); }
  // A pointer that a load points at a fixed record: 1 when set.
  template <class T>
  void marker(T* const& p, T*) {
    w.u32_(p ? 1 : 0);
  }
};

struct SaveReader {
  const AlienSaveContext& c;
  ByteReader r;

  void u8_(u8& v) { v = r.u8_(); }
  void i8_(i8& v) { v = r.i8_(); }
  void u16_(u16& v) { v = r.u16_(); }
  void i16_(i16& v) { v = r.i16_(); }
  void u32_(u32& v) { v = r.u32_(); }
  void i32_(i32& v) { v = r.i32_(); }
  void f32_(f32& v) { v = r.f32_finite(); }
  void floats(f32* v, int n) {
    for (int i = 0; i < n; ++i) v[i] = r.f32_finite();
  }
  void zeros(size_t n) { r.skip(n); }
  // The address of an offset in the image, or in the overlay area for an
  // animation record; none for anything else.
  const u8* address(bool overlay_too) {
    const i32 v = r.i32_();
    if (v < 0) return nullptr;
    if (uintptr_t(v) < c.image.size()) return c.image.data() + v;
    // Past the image the sum is done on integers, as the target lies in another buffer. It finds
    // the saved animation only if the overlay area is as far from the image as it was at the save.
    const uintptr_t at = reinterpret_cast<uintptr_t>(c.image.data()) + uintptr_t(v);
    const uintptr_t base = reinterpret_cast<uintptr_t>(c.overlay.data());
    if (overlay_too && at >= base && at - base < c.overlay.size()) return c.overlay.data() + (at - base);
    return nullptr;
  }
  void image(const u8*& p) { p = address(false); }
  void animation(const u8*& p) { p = address(true); }
  // A name in the image: it must end inside it.
  void name(const char*& p) {
    const u8* at = address(false);
    // The search stops at the end of the image, so a name without a terminator becomes none
    // instead of being read past the buffer.
    const bool ends = at && std::memchr(at, 0, size_t(c.image.data() + c.image.size() - at));
    p = ends ? reinterpret_cast<const char*>(at) : nullptr;
  }
  void arena(Arena*& a) {
    const i32 v = r.i32_();
    // Only whole multiples count: 2 * ARENA_SAVE_SIZE is index 2, while one byte more leaves a
    // remainder and gives none.
    const bool listed = v >= 0 && v % i32(ARENA_SAVE_SIZE) == 0 && size_t(v) / ARENA_SAVE_SIZE < c.arenas.size();
    a = listed ? &c.arenas[size_t(v) / ARENA_SAVE_SIZE] : nullptr;
  }
  // Aliens are linked once every record is read (alien_save_link).
  void serial(Alien*& a, u32& link) {
    link = r.u32_();
    a = nullptr;
  }
  template <class T>
  void marker(T*& p, T* fixed) {
    p = r.u32_() ? fixed : nullptr;
  }
};

// The behaviour block: words that hold addresses only in the behaviour
// that the flags select.
template <class IO>
void behaviour_fields(IO& io, Alien& a, AlienSaveLinks& links) {
  BehaviourBlock& b = a.behaviour;
  // The first matching flag wins, so a door that is also a pickup is saved as a door. Each branch
  // must cover the same 44 bytes, eleven saved words: the pickup, for one, has 4 words, a serial
  // and 6 more.
  if (a.flags[2] & AF2_DOOR) {
    DoorBehaviour& d = b.door;
    io.arena(d.other_arena);
    io.animation(d.open_anim);
    io.animation(d.close_anim);
    io.f32_(d.door_radius);
    io.u32_(d.door_word);
    for (const char** s : {&d.open_sound, &d.opening_sound, &d.closed_sound, &d.closing_sound}) io.name(*s);
    io.u32_(d.lock_parts);
    io.u32_(d.hc_parts);
  } else if (a.flags[2] & AF2_PICKUP) {
    PickupBehaviour& p = b.pickup;
    for (u32* v : {&p.word1, &p.word2, &p.item_code, &p.pickup_timer}) io.u32_(*v);
    io.serial(p.chute, links.chute);
    for (u32& v : p.word6_11) io.u32_(v);
  } else if (a.flags[1] & AF1_WEAK_POINTS) {
    WeakPointBehaviour& k = b.weak;
    io.name(k.weak_prefix);
    io.i32_(k.weak_prefix_len);
    io.u32_(k.weak_value);
    for (i16& v : k.part_hp) io.i16_(v);
    for (u16& v : k.part_value) io.u16_(v);
  } else if (a.flags[3] & AF3_DROPPER) {
    io.zeros(4);  // the point it drifts to belongs to another record
    io.f32_(b.dropper.behaviour_timer);
    for (u32& v : b.dropper.word3_11) io.u32_(v);
  } else {
    // The other views lie over the same bits, so their floats pass through here as raw u32 values.
    for (u32& v : b.plain.word) io.u32_(v);
  }
}

// The record in its saved order.
template <class IO>
void save_fields(IO& io, Alien& a, AlienSaveLinks& links) {
  io.zeros(4);  // the chain link: a load keeps the record's own
  io.u16_(a.type_index);
  io.u8_(a.alive);
  io.u8_(a.role);
  io.i32_(a.health);
  // The pointer is null after a load; `type_index` above still tells the type.
  io.zeros(4);  // the type
  io.floats(a.pos, 3);
  io.floats(a.start_pos, 3);
  io.floats(a.vel, 3);
  for (f32* v : {&a.speed, &a.top_speed, &a.accel, &a.decel, &a.drag, &a.gravity, &a.heading, &a.prev_heading,
                 &a.roll, &a.scale, &a.height_offset})
    io.f32_(*v);
  io.arena(a.arena);
  for (i32& v : a.screen_rect) io.i32_(v);
  io.f32_(a.depth_near);
  io.f32_(a.depth_far);
  io.u32_(a.save_serial);  // in place of the first view-matrix term
  // Term 0 is not saved, so it is zero after a load.
  io.floats(a.view_matrix + 1, 11);
  io.floats(a.matrix, 12);
  io.f32_(a.anim_pos);
  io.f32_(a.anim_speed);
  io.i16_(a.anim_frame);
  io.i16_(a.path_stop);
  io.f32_(a.path_speed);
  io.image(a.path);
  io.f32_(a.path_time);
  io.floats(a.path_offset, 3);
  io.f32_(a.path_side);
  io.f32_(a.path_heading_offset);
  io.image(a.resume);
  io.image(a.command_script);
  io.image(a.death_script);
  io.animation(a.anim);
  io.i16_(a.anim_stop);
  io.u8_(a.command_priority);
  io.u8_(a.obey_level);
  io.u16_(a.state);
  io.u8_(a.motion_mode);
  io.u8_(a.thrust_on);
  io.floats(a.move_target, 3);
  io.floats(a.move_goal, 3);
  io.serial(a.follow, links.follow);
  io.f32_(a.pitch);
  io.name(a.anim_sound);
  io.i16_(a.anim_sound_frame);
  io.u16_(a.id);
  // These must stay ahead of behaviour_fields, which while reading chooses its view by the flags
  // just read.
  for (u8& f : a.flags) io.u8_(f);
  io.u8_(a.motion_flags);
  // Fills up the word begun by `motion_flags`, so the next offset starts at byte 336.
  io.zeros(3);
  io.name(a.hit_sound);
  io.name(a.death_sound);
  io.zeros(4);  // the sound channel
  io.name(a.loop_sound);
  io.zeros(4 * ALIEN_CHUNKS);  // the chunks: a loaded alien owns none
  io.floats(a.prev_pos, 3);
  io.floats(a.move_vel, 3);
  io.floats(a.bounds_min, 3);
  io.floats(a.bounds_max, 3);
  io.floats(&a.ref_world[0][0], 3 * ALIEN_REF_POINTS);
  io.floats(a.mark_point, 3);
  io.u8_(a.mark_part);
  io.i8_(a.state_byte);
  io.u8_(a.hit_part);
  io.u8_(a.hit_effect);
  io.i32_(a.mark_face);
  io.f32_(a.hit_heading);
  io.f32_(a.hit_pitch);
  io.f32_(a.wait);
  io.image(a.wait_resume);
  io.floats(a.vars, ALIEN_VARS);
  io.u32_(a.flag_word);
  io.i32_(a.gosub_depth);
  // All the slots are saved whatever the depth, which keeps the record's length fixed.
  for (const u8*& p : a.gosub_return) io.image(p);
  for (const u8*& p : a.gosub_resume) io.image(p);
  for (u16& v : a.gosub_count) io.u16_(v);
  io.u8_(a.attach_ref);
  io.u8_(a.attach_other_ref);
  io.serial(a.attach_to, links.attach_to);
  io.floats(a.limit_min, 3);
  io.floats(a.limit_max, 3);
  io.floats(a.anim_motion, 3);
  io.u8_(a.stuck_count);
  io.u8_(a.stuck_frames);
  io.u16_(a.full_health);
  io.floats(a.stuck_travel, 3);
  // What survives is whether a floor was set, not which one: a load uses the context's fixed floor
  // and normal instead.
  io.marker(a.floor, io.c.fixed_floor);
  io.marker(a.floor_normal, io.c.fixed_normal);
  io.serial(a.linked, links.linked);
  io.arena(a.arena_request);
  io.f32_(a.hit_scale);
  io.f32_(a.blast_reach_max);
  io.u32_(a.part_hidden);
  io.u32_(a.part_blown);
  io.u8_(a.line_on);
  io.u8_(a.line_flag);
  for (AlienLine& l : a.lines) {
    io.floats(l.line_from, 3);
    io.floats(l.line_to, 3);
  }
  // The block comes last and fills bytes 770 to 813.
  behaviour_fields(io, a, links);
}

}  // namespace

AlienSaveContext alien_save_context(const Face* fixed_floor, const f32* fixed_normal) {
  AlienSaveContext c{};
  c.image = {command_file.image, command_file.size};
  c.overlay = overlay_area();
  // A negative count would turn into a huge size_t, so it is taken as 0.
  c.arenas = {arena_table.arenas, size_t(arena_table.count > 0 ? arena_table.count : 0)};
  c.fixed_floor = fixed_floor;
  c.fixed_normal = fixed_normal;
  return c;
}

void alien_serials_assign() {
  // Records in no arena chain must not keep a number from an earlier save, or it could match
  // another alien's.
  for (Alien& a : alien_pool.records) a.save_serial = 0;
  u32 serial = 1;
  for (i32 i = 0; i < arena_table.count; ++i) {
    Arena& arena = arena_table.arenas[i];
    // Numbering starts at 1 and runs on across arenas, script actor first. With two aliens in the
    // first arena's chain, its actor gets 1, they get 2 and 3, and the next arena's actor gets 4.
    arena.script_alien.save_serial = serial++;
    for (Alien* a = arena.alien_chain; a; a = a->next) a->save_serial = serial++;
  }
}

Alien* alien_find_serial(u32 serial) {
  // Unnumbered records hold 0 too, so without this test "no alien" could find one of them.
  if (serial == 0) return nullptr;
  for (i32 i = 0; i < arena_table.count; ++i) {
    Arena& arena = arena_table.arenas[i];
    if (arena.script_alien.save_serial == serial) return &arena.script_alien;
    for (Alien* a = arena.alien_chain; a; a = a->next)
      if (a->save_serial == serial) return a;
  }
  return nullptr;
}

void alien_save_write(const Alien& alien, const AlienSaveContext& context, std::span<u8, ALIEN_SAVE_SIZE> out) {
  // The shared walk takes a mutable Alien, so the const record is copied; the writer leaves the
  // copy unchanged.
  Alien copy = alien;
  AlienSaveLinks unused{};
  SaveWriter io{context, {}};
  save_fields(io, copy, unused);
  std::memcpy(out.data(), io.w.out.data(), std::min(io.w.out.size(), out.size()));
}

bool alien_save_read(std::span<const u8, ALIEN_SAVE_SIZE> bytes, Alien& a, const AlienSaveContext& context,
                     AlienSaveLinks& links) {
  links = {};
  // The chain link belongs to the list the record already sits in, so it is kept across the clear.
  // The clear also leaves unsaved fields, such as the sound channel and chunks, at zero.
  Alien* const next = a.next;
  alien_clear(a);
  SaveReader io{context, ByteReader(bytes)};
  save_fields(io, a, links);
  a.next = next;
  // The depth indexes the gosub stack: a saved depth outside it is none.
  if (a.gosub_depth < 0 || a.gosub_depth > GOSUB_DEPTH_MAX) a.gosub_depth = 0;
  // The record has been overwritten even when the result is false.
  return io.r.ok;
}

void alien_save_link(Alien& a, const AlienSaveLinks& links) {
  // The lookup walks the arena chains, so every record must be read and chained by now. A serial
  // that matches nothing gives none.
  a.follow = alien_find_serial(links.follow);
  a.attach_to = alien_find_serial(links.attach_to);
  a.linked = alien_find_serial(links.linked);
  // Repeats the choice made in behaviour_fields, where the door flag wins. Storing a chute in a
  // door's block would overwrite the door's own words, as the views share memory.
  if (a.flags[2] & AF2_PICKUP && !(a.flags[2] & AF2_DOOR)) a.behaviour.pickup.chute = alien_find_serial(links.chute);
}
