/*
 * Turns the hero's two records into the fixed-size save packets "PLAY" and "DAMP" and back.
 * Pointers cannot be saved, so arenas go out as table offsets, aliens as serial numbers and the
 * floor pointers as a flag. Decoding fills a copy, checks it, and replaces the live record only
 * when the whole packet passes. Arenas are resolved while decoding, so their table must be in
 * place by then; aliens come back as null with their serials in `HeroDampLinks`, and
 * `hero_damp_link` must run once the aliens exist.
 */
#include "level/hero_save.h"

#include <cmath>
#include <cstring>

#include "alien/alien_save.h"
#include "level/arena.h"
#include "level/sniper.h"
#include "shell/bytes.h"
#include "shell/save_file.h"

namespace {

constexpr i32 NONE_OFFSET = -1;
constexpr i32 LEVEL_END_OFFSET = -2;

// Both directions walk the fields in packet order through one routine
// (`damp_fields`): the writer turns each into its bytes, the reader back.

struct DampWriter {
  // Has the same member names as `DampReader`, so that `damp_fields` compiles against either. A
  // new kind of field needs a member in both, taking the same number of bytes.
  ByteWriter w;

  void i32_(const i32& v) { w.i32_(v); }
  void u32_(const u32& v) { w.u32_(v); }
  void f32_(const f32& v) { w.f32_(v); }
  void floats(const f32* v, int n) {
    for (int i = 0; i < n; ++i) w.f32_(v[i]);
  }
  void ints(const i32* v, int n) {
    for (int i = 0; i < n; ++i) w.i32_(v[i]);
  }
  void chars(const char* v, size_t n) { w.bytes({reinterpret_cast<const u8*>(v), n}); }
  // Words that only the running level owns: written as 0, kept on reading.
  void runtime(size_t n) { w.zeros(n); }
  // A runtime-owned word that the file keeps: written, kept on reading.
  void kept(const i32& v) { w.i32_(v); }
  void arena(Arena* const& a) {
    if (a == HERO_TELEPORT_LEVEL_END) {
      w.i32_(LEVEL_END_OFFSET);
      return;
    }
    // A pointer outside the table is written as none. Arena 3 is written as 3 * `ARENA_SAVE_SIZE`,
    // an offset into saved arenas that does not depend on the size of `Arena` in memory.
    const bool listed = a && arena_table.arenas && a >= arena_table.arenas && a < arena_table.arenas + arena_table.count;
    w.i32_(listed ? i32(size_t(a - arena_table.arenas) * ARENA_SAVE_SIZE) : NONE_OFFSET);
  }
  // The serial parameter is there only to match the reader, which fills it; no alien is written as
  // 0.
  void alien(Alien* const& a, u32&) { w.u32_(a ? a->save_serial : 0); }
  template <class T>
  void marker(const T* const& p, const T*) {
    // Only whether the pointer is set is saved, not what it points to.
    w.u32_(p ? 1 : 0);
  }
};

struct DampReader {
  ByteReader r;

  void i32_(i32& v) { v = r.i32_(); }
  void u32_(u32& v) { v = r.u32_(); }
  void f32_(f32& v) { v = r.f32_finite(); }
  void floats(f32* v, int n) {
    for (int i = 0; i < n; ++i) v[i] = r.f32_finite();
  }
  void ints(i32* v, int n) {
    for (int i = 0; i < n; ++i) v[i] = r.i32_();
  }
  void chars(char* v, size_t n) {
    const auto s = r.bytes(n);
    if (!s.empty()) std::memcpy(v, s.data(), n);
  }
  void runtime(size_t n) { r.skip(n); }
  void kept(i32&) { r.skip(4); }
  // The level end is all ones in memory: its offset form is whatever that
  // less the table's address gives, a negative value other than -1 (this
  // program writes -2).
  void arena(Arena*& a) {
    const i32 v = r.i32_();
    if (v < NONE_OFFSET) {
      a = HERO_TELEPORT_LEVEL_END;
      return;
    }
    // An offset must fall on the start of an entry inside the table. 3 * `ARENA_SAVE_SIZE` gives
    // arena 3 if the table has that many, while 4 bytes more gives null, as -1 does.
    const bool listed = v >= 0 && v % i32(ARENA_SAVE_SIZE) == 0 && v / i32(ARENA_SAVE_SIZE) < arena_table.count;
    a = listed ? &arena_table.arenas[v / i32(ARENA_SAVE_SIZE)] : nullptr;
  }
  void alien(Alien*& a, u32& serial) {
    // The alien cannot be looked up yet, so its serial is kept aside for `hero_damp_link` and the
    // pointer is cleared, lest it keep the value copied from the running record.
    serial = r.u32_();
    a = nullptr;
  }
  template <class T>
  void marker(const T*& p, const T* fixed) {
    // Whatever was pointed to when saving, a set flag comes back as the fixed default.
    p = r.u32_() ? fixed : nullptr;
  }
};

// The sniper view flag sits in the packet but lives outside the record.
struct OutsideWords {
  // While reading, the flag waits here, so a refused packet leaves the global `SniperView`
  // unchanged.
  i32 sniper_view;
};

// The order of these calls is the layout of the packet, and the numbers at the line ends are byte
// offsets: six 4-byte words from 24 lead to the heading at 48. Moving, adding or resizing a field
// shifts all that follow and makes existing packets unreadable. `D` is const for the writer and
// plain for the reader; the last field at 720 ends the packet's data at 724.
template <class IO, class D, class O>
void damp_fields(IO& io, D& d, O& o, HeroDampLinks& links) {
  // Reads three floats starting at `x`, so x, y and z must stay next to each other in the record.
  io.floats(&d.pos.x, 3);       // 0
  io.floats(&d.prev_pos.x, 3);  // 12
  io.f32_(d.pos_view.x);  // 24
  io.f32_(d.pos_view.y);
  io.f32_(d.pos_view.z);
  io.f32_(d.pos_view.sx);
  io.f32_(d.pos_view.sy);
  io.u32_(d.pos_view.clip);
  io.f32_(d.heading);  // 48
  io.floats(d.box, 6);
  io.arena(d.current_arena);  // 76
  io.i32_(d.screen_x);
  io.i32_(d.screen_y);
  io.u32_(d.ground_flags);  // 88
  io.f32_(d.platform_top);
  io.f32_(d.platform_lift);
  io.alien(d.platform_alien, links.platform_alien);  // 100
  io.u32_(d.platform_part);
  io.i32_(d.aliens_on);  // 108
  io.i32_(d.physics_on);
  io.i32_(d.collide_on);
  io.i32_(d.gun_on);
  io.f32_(d.vz);  // 124
  io.i32_(d.hang);
  io.i32_(d.chute_open);
  io.f32_(d.air_value);
  io.i32_(d.jump_flag);  // 140
  io.i32_(d.jump_b);
  io.i32_(d.jump_latch);
  io.i32_(d.turn_lock);
  io.i32_(d.jump_c);
  io.i32_(o.sniper_view);  // 160
  io.i32_(d.sniper_state);
  io.arena(d.neighbour_arena);  // 168
  io.i32_(d.neighbour_visible);
  io.i32_(d.state);  // 176
  io.i32_(d.anim_state);
  io.i32_(d.anim_frame);
  io.f32_(d.anim_pos);
  io.i32_(d.state_prio);  // 192
  io.i32_(d.anim_dir);
  io.i32_(d.moved);
  io.i32_(d.aim_found);
  io.ints(d.frame_cleared, 3);  // 208
  io.alien(d.aim_alien, links.aim_alien);  // 220
  io.f32_(d.aim_dist);
  io.u32_(d.frame_count);
  io.f32_(d.shake);  // 232
  io.i32_(d.view_x);
  io.i32_(d.view_prev_x);
  io.i32_(d.view_y);
  io.i32_(d.view_prev_y);
  io.f32_(d.shake_dx);  // 252
  io.f32_(d.shake_dy);
  io.i32_(d.idle_request);  // 260
  io.i32_(d.level_timer_stop);
  io.i32_(d.show_boxes);
  io.i32_(d.shot_frames);  // 272
  io.runtime(16);          // 276: the ambient channels and samples
  io.runtime(4);           // 292: the ambient volume
  io.kept(d.ambient_fade);  // 296
  io.i32_(d.alert_timer);   // 300
  io.i32_(d.alert_end_timer);
  io.arena(d.loading_arena);  // 308
  io.i32_(d.sprite_dy);
  io.i32_(d.always_run);  // 316
  io.ints(d.loading_pending, 2);
  io.i32_(d.inset_drawing);  // 328
  io.f32_(d.speed_fwd);
  io.f32_(d.speed_side);
  io.f32_(d.speed_turn);
  io.f32_(d.speed_pitch);  // 344
  io.f32_(d.look_pitch);
  io.f32_(d.knock);
  io.arena(d.unload_arena[0]);  // 356
  io.arena(d.unload_arena[1]);
  io.i32_(d.load_pending);  // 364
  io.arena(d.load_arena);
  io.chars(&d.ambient_name[0][0], sizeof d.ambient_name);  // 372
  io.floats(d.script_vars, 4);  // 396
  io.u32_(d.script_flags);      // 412
  io.i32_(d.end_level);         // 416
  io.i32_(d.end_level_motion);
  io.i32_(d.flash_blast);  // 424
  io.i32_(d.flash_blast_sent);
  io.i32_(d.flash_red);
  io.i32_(d.flash_red_sent);
  io.f32_(d.cam_dist);  // 440
  io.f32_(d.cam_height);
  io.i32_(d.sprite_height);
  io.alien(d.ride_alien, links.ride_alien);  // 452
  io.u32_(d.ride_parts);
  io.i32_(d.riding);
  // Passes over 68 bytes, 464 to 532, so the fields behind them keep their offsets.
  io.runtime(4 + 64);  // 464: the level data block and the arena slots
  io.f32_(d.safe_time);  // 532
  io.i32_(d.strike_aim_found);
  io.floats(d.strike_aim_point, 3);
  io.i32_(d.slide_on);  // 552
  io.i32_(d.slide_hit);
  io.f32_(d.slide_vx);  // 560
  io.f32_(d.slide_vy);
  io.f32_(d.slide_cap);
  io.f32_(d.slope_x);
  io.f32_(d.slope_y);
  io.f32_(d.slope_z);
  io.f32_(d.push_x);  // 584
  io.f32_(d.push_y);
  // The two pointers come back as null or as these defaults, so a hero saved on another face
  // resumes with the default one.
  io.marker(d.floor_face, &hero_default_floor);  // 592
  io.marker(d.surface, hero_default_surface);    // 596
  io.i32_(d.busy_flag);                          // 600
  io.i32_(d.special_kind5_count);
  io.alien(d.special_alien_1, links.special_alien_1);  // 608
  io.alien(d.special_alien_2, links.special_alien_2);
  io.f32_(d.ride_heading);  // 616
  io.alien(d.under_alien, links.under_alien);
  io.alien(d.control_alien, links.control_alien);  // 624
  io.u32_(d.control_mode);
  io.i32_(d.fade_in_pending);  // 632
  io.i32_(d.shots);            // 636
  io.i32_(d.hits);
  io.i32_(d.sniper_shots);  // 644
  io.i32_(d.sniper_hits);
  io.i32_(d.head_count);  // 652
  io.i32_(d.targets);
  io.i32_(d.kills);
  io.floats(d.strike_marker_fade, 2);  // 664
  io.i32_(d.EventViewMode);            // 672
  io.i32_(d.strike_count);
  io.f32_(d.strike_scale);
  io.runtime(4);  // 684: the retired types
  io.u32_(d.code_gifts);  // 688
  io.f32_(d.target_time);
  io.alien(d.target_alien, links.target_alien);  // 696
  io.i32_(d.death_timer);
  io.arena(d.teleport_arena);  // 704
  io.floats(d.teleport_pos, 3);
  io.f32_(d.teleport_heading);  // 720
}

// A state missing from this list makes `hero_damp_decode` refuse the packet, so a new `DAMP_`
// state must be added here or a game saved in it will not load. It serves both `state` and
// `anim_state`.
bool state_code_known(i32 code) {
  switch (code) {
    case 0:
    case DAMP_STILL: case DAMP_IDLE: case DAMP_LAND: case DAMP_SURF: case DAMP_SHOT: case DAMP_TURN:
    case DAMP_SIDE: case DAMP_RUN: case DAMP_RUN_FIRE: case DAMP_FALL: case DAMP_CHUTE: case DAMP_JUMP:
    case DAMP_RUN_JUMP: case DAMP_HANG: case DAMP_SURF_JUMP: case DAMP_SNIPER_IN: case DAMP_LOOK:
    case DAMP_SPECIAL: case DAMP_CRASH: case DAMP_SLIP: case DAMP_SLIDE: case DAMP_SLIDE_FWD:
    case DAMP_SLIDE_BACK: case DAMP_SNIPER_OUT: case DAMP_KNOCKED: case DAMP_TAKEOFF: case DAMP_FLOAT:
    case DAMP_DYING:
      return true;
    default:
      return false;
  }
}

// The modes are not a continuous range: 53 and 55 pass but 54 does not. A new mode has to be
// listed here too.
bool event_view_known(i32 mode) {
  switch (mode) {
    case 0: case 51: case 52: case 53: case 55: case 61: case 71: case 81: case 91: case 92: case 93:
      return true;
    default:
      return false;
  }
}

bool damp_sound(const HeroDamp& d, const OutsideWords& o) {
  // The board-ground bit may go with any of the modes, so it is masked off before the rest is
  // compared as a whole value.
  const u32 mode = d.control_mode & ~u32(CONTROL_BOARD_GROUND);
  const bool control_ok = mode == 0 || mode == CONTROL_WORD_XD || mode == CONTROL_WORD_BOARD ||
                          mode == CONTROL_WORD_STRIKE;
  const f32 where[] = {d.pos.x, d.pos.y, d.pos.z, d.prev_pos.x, d.prev_pos.y, d.prev_pos.z, d.heading, d.vz};
  for (f32 v : where)
    if (!std::isfinite(v)) return false;
  // The hero is always in an arena of the table; only the pending teleport
  // may ask for the level's end.
  const Arena* arenas[] = {d.current_arena, d.neighbour_arena, d.loading_arena, d.unload_arena[0],
                           d.unload_arena[1], d.load_arena};
  // An offset that matched no arena has become null by now. That is accepted for the other arenas
  // but not for the current one, so a packet from a level with a different table can be refused
  // here.
  if (!d.current_arena) return false;
  for (const Arena* a : arenas)
    if (a == HERO_TELEPORT_LEVEL_END) return false;
  return state_code_known(d.state) && state_code_known(d.anim_state) && d.anim_frame >= 0 && d.state_prio >= 0 &&
         d.state_prio <= PRIO_FINAL && d.hang >= 0 && d.hang <= 2 && d.sniper_state >= 0 && d.sniper_state <= 3 &&
         o.sniper_view >= 0 && o.sniper_view <= 1 && control_ok && event_view_known(d.EventViewMode);
}

// Checks a decoded record before it replaces the live one. The limits include both ends for
// health, 0 to 150, and for the item count, where a full inventory is allowed.
bool play_sound(const HeroPlay& p) {
  if (p.health < 0 || p.health > 150 || p.item_count < 0 || p.item_count > HERO_ITEM_SLOTS) return false;
  // Compared with the number of slots and not with `item_count`, so the selection may rest on an
  // empty slot.
  if (p.item_selected < 0 || p.item_selected >= HERO_ITEM_SLOTS) return false;
  // Both kinds were read from unsigned bytes, so only the upper end needs a test.
  if (p.weapon_kind > 5 || p.weapon_wanted > 5) return false;
  // Only the slots in use are checked; the codes behind `item_count` may hold anything.
  for (int i = 0; i < p.item_count; ++i)
    if (p.items[i].code < 1 || p.items[i].code > 9) return false;
  return true;
}

}  // namespace

// Written field by field, so padding in the struct does not reach the file. Each inventory slot
// takes nine words, 36 bytes, and all slots are written, used or not. `hero_play_decode` must read
// the same fields in the same order, and `HERO_PLAY_SIZE` must match their sum.
void hero_play_encode(const HeroPlay& p, std::span<u8, HERO_PLAY_SIZE> out) {
  ByteWriter w;
  w.i32_(p.health);
  w.i32_(p.inv_timer);
  for (const InventoryItem& it : p.items) {
    w.i32_(it.code);
    w.i32_(it.count);
    w.f32_(it.x);
    w.f32_(it.y);
    w.f32_(it.vx);
    w.f32_(it.vy);
    w.i32_(it.home_x);
    w.i32_(it.home_y);
    w.i32_(it.spare);
  }
  w.i32_(p.item_count);
  w.i32_(p.item_selected);
  // These three go out as single bytes, so the fields after them are not aligned to 4 bytes in the
  // packet.
  w.u8_(p.weapon_kind);
  w.u8_(p.weapon_wanted);
  w.u8_(p.burst_left);
  w.f32_(p.weapon_cooldown);
  w.i32_(p.gatling_ammo);
  for (i32 a : p.ammo) w.i32_(a);
  w.i32_(p.deaths);
  w.i32_(p.strike_used);
  w.u32_(p.level_result);
  std::memcpy(out.data(), w.out.data(), HERO_PLAY_SIZE);
}

bool hero_play_decode(std::span<const u8, HERO_PLAY_SIZE> in, HeroPlay& out) {
  ByteReader r(in);
  HeroPlay p{};
  p.health = r.i32_();
  p.inv_timer = r.i32_();
  for (InventoryItem& it : p.items) {
    it.code = r.i32_();
    it.count = r.i32_();
    it.x = r.f32_finite();
    it.y = r.f32_finite();
    it.vx = r.f32_finite();
    it.vy = r.f32_finite();
    it.home_x = r.i32_();
    it.home_y = r.i32_();
    it.spare = r.i32_();
  }
  p.item_count = r.i32_();
  p.item_selected = r.i32_();
  p.weapon_kind = r.u8_();
  p.weapon_wanted = r.u8_();
  p.burst_left = r.u8_();
  p.weapon_cooldown = r.f32_finite();
  p.gatling_ammo = r.i32_();
  for (i32& a : p.ammo) a = r.i32_();
  p.deaths = r.i32_();
  p.strike_used = r.i32_();
  p.level_result = r.u32_();
  // The reader's `ok` is looked at once, after all the reads; until then the values sit only in
  // the local copy, and on failure `out` is untouched.
  if (!r.ok || !play_sound(p)) return false;
  out = p;
  return true;
}

void hero_damp_encode(const HeroDamp& damp, std::span<u8, HERO_DAMP_SIZE> out) {
  DampWriter io;
  OutsideWords o{SniperView};
  // The writer takes serials from the aliens themselves, so the links only fill the parameter.
  HeroDampLinks unused{};
  damp_fields(io, damp, o, unused);
  std::memcpy(out.data(), io.w.out.data(), HERO_DAMP_SIZE);
}

// On success the record's alien pointers are all null until `hero_damp_link` is called with
// `links`. On failure `damp`, `links` and `SniperView` all keep their values.
bool hero_damp_decode(std::span<const u8, HERO_DAMP_SIZE> in, HeroDamp& damp, HeroDampLinks& links) {
  DampReader io{ByteReader(in)};
  HeroDamp d = damp;  // the runtime-owned words stay as they are
  OutsideWords o{};
  HeroDampLinks l{};
  damp_fields(io, d, o, l);
  if (!io.r.ok || !damp_sound(d, o)) return false;
  damp = d;
  links = l;
  // Set together with the record, since `sniper_state` and this flag are read side by side
  // elsewhere.
  SniperView = o.sniper_view;
  return true;
}

// Has one line for each `io.alien` call in `damp_fields`. A new alien field needs a serial in
// `HeroDampLinks` and a line here, or it stays null after loading.
void hero_damp_link(HeroDamp& d, const HeroDampLinks& l) {
  d.platform_alien = alien_find_serial(l.platform_alien);
  d.aim_alien = alien_find_serial(l.aim_alien);
  d.ride_alien = alien_find_serial(l.ride_alien);
  d.special_alien_1 = alien_find_serial(l.special_alien_1);
  d.special_alien_2 = alien_find_serial(l.special_alien_2);
  d.under_alien = alien_find_serial(l.under_alien);
  d.control_alien = alien_find_serial(l.control_alien);
  d.target_alien = alien_find_serial(l.target_alien);
}

void hero_save_play() {
  u8 bytes[HERO_PLAY_SIZE];
  hero_play_encode(hero_play, bytes);
  save_write_packet("PLAY", bytes);
}

void hero_save_damp() {
  u8 bytes[HERO_DAMP_SIZE];
  hero_damp_encode(hero_damp, bytes);
  save_write_packet("DAMP", bytes);
}

// Gives 1 when the packet was read and accepted, else 0 with `hero_play` unchanged. It does not
// depend on "DAMP", so one packet can load while the other fails.
int hero_load_play() {
  u8 bytes[HERO_PLAY_SIZE];
  return save_read_packet("PLAY", bytes) && hero_play_decode(bytes, hero_play) ? 1 : 0;
}

// The level's arena table must be loaded first: with an empty table no offset resolves, the
// current arena is null and the packet is refused. After a 1 the caller still has to pass `links`
// to `hero_damp_link`.
int hero_load_damp(HeroDampLinks& links) {
  u8 bytes[HERO_DAMP_SIZE];
  return save_read_packet("DAMP", bytes) && hero_damp_decode(bytes, hero_damp, links) ? 1 : 0;
}
