/*
 * Packs the hero's two records into fixed-size packets and unpacks them, with one field table per
 * packet that both directions walk, so writer and reader share a single layout. Decoding fills a
 * local copy, tests the ranges that the table cannot express and only then commits, so a refused
 * packet changes nothing. Alien pointers take a second step: decoding leaves them null and hands
 * back serials, which hero_damp_link resolves once the saved aliens exist. Arena words are
 * resolved against the arena table as it stands at the call, so the level's arenas must be in
 * place before a DAMP packet is decoded.
 */
#include "level/saves/hero_save.h"

#include <cmath>
#include <cstring>

#include "alien/saves/alien_save.h"
#include "level/traverse/arena.h"
#include "level/hero/sniper.h"
#include "shell/saves/save_file.h"

namespace {

using enum SaveKind;

// The sniper view flag sits in the packet but lives outside the record;
// the aliens the record points at are read back as serials.
struct DampOutside {
  i32 sniper_view;
  // Filled by reading only. The writer takes each serial straight from the alien that the record
  // points at.
  HeroDampLinks links;
};

#define D(field) SAVE_AT(HeroDamp, field)
// Offsets made with O count from DampOutside, so a plain field that uses it needs SAVE_OUTSIDE;
// without the flag the offset would be applied to HeroDamp and hit an unrelated member.
#define O(field) SAVE_AT(DampOutside, field)
#define L(field) SAVE_AT(DampOutside, links.field)
// The first number of a row is its place in the packet: pos holds three floats from 0, so prev_pos
// starts at 12. Rows made with save_zero write zeros and are skipped on reading, so the members
// they stand for keep their present values. ambient_fade is written with its real value, but
// SAVE_KEPT makes the reader pass over it.
constexpr SaveField DAMP_FIELDS[] = {
    save_field(0, F32, D(pos), 3),
    save_field(12, F32, D(prev_pos), 3),
    save_field(24, F32, D(pos_view.x)),
    save_field(28, F32, D(pos_view.y)),
    save_field(32, F32, D(pos_view.z)),
    save_field(36, F32, D(pos_view.sx)),
    save_field(40, F32, D(pos_view.sy)),
    save_field(44, U32, D(pos_view.clip)),
    save_field(48, F32, D(heading)),
    save_field(52, F32, D(box), 6),
    save_field(76, ARENA_END, D(current_arena)),
    save_field(80, I32, D(screen_x)),
    save_field(84, I32, D(screen_y)),
    save_field(88, U32, D(ground_flags)),
    save_field(92, F32, D(platform_top)),
    save_field(96, F32, D(platform_lift)),
    save_alien(100, D(platform_alien), L(platform_alien)),
    save_field(104, U32, D(platform_part)),
    save_field(108, I32, D(aliens_on)),
    save_field(112, I32, D(physics_on)),
    save_field(116, I32, D(collide_on)),
    save_field(120, I32, D(gun_on)),
    save_field(124, F32, D(vz)),
    save_field(128, I32, D(hang)),
    save_field(132, I32, D(chute_open)),
    save_field(136, F32, D(air_value)),
    save_field(140, I32, D(jump_flag)),
    save_field(144, I32, D(jump_b)),
    save_field(148, I32, D(jump_latch)),
    save_field(152, I32, D(turn_lock)),
    save_field(156, I32, D(jump_c)),
    save_field(160, I32, O(sniper_view), 1, SAVE_OUTSIDE),  // the sniper view flag, kept outside the record
    save_field(164, I32, D(sniper_state)),
    save_field(168, ARENA_END, D(neighbour_arena)),
    save_field(172, I32, D(neighbour_visible)),
    save_field(176, I32, D(state)),
    save_field(180, I32, D(anim_state)),
    save_field(184, I32, D(anim_frame)),
    save_field(188, F32, D(anim_pos)),
    save_field(192, I32, D(state_prio)),
    save_field(196, I32, D(anim_dir)),
    save_field(200, I32, D(moved)),
    save_field(204, I32, D(aim_found)),
    save_field(208, I32, D(frame_cleared), 3),
    save_alien(220, D(aim_alien), L(aim_alien)),
    save_field(224, F32, D(aim_dist)),
    save_field(228, U32, D(frame_count)),
    save_field(232, F32, D(shake)),
    save_field(236, I32, D(view_x)),
    save_field(240, I32, D(view_prev_x)),
    save_field(244, I32, D(view_y)),
    save_field(248, I32, D(view_prev_y)),
    save_field(252, F32, D(shake_dx)),
    save_field(256, F32, D(shake_dy)),
    save_field(260, I32, D(idle_request)),
    save_field(264, I32, D(level_timer_stop)),
    save_field(268, I32, D(show_boxes)),
    save_field(272, I32, D(shot_frames)),
    save_zero(276, 16),  // the ambient channels and samples
    save_zero(292, 4),  // the ambient volume
    save_field(296, I32, D(ambient_fade), 1, SAVE_KEPT),
    save_field(300, I32, D(alert_timer)),
    save_field(304, I32, D(alert_end_timer)),
    save_field(308, ARENA_END, D(loading_arena)),
    save_field(312, I32, D(sprite_dy)),
    save_field(316, I32, D(always_run)),
    save_field(320, I32, D(loading_pending), 2),
    save_field(328, I32, D(inset_drawing)),
    save_field(332, F32, D(speed_fwd)),
    save_field(336, F32, D(speed_side)),
    save_field(340, F32, D(speed_turn)),
    save_field(344, F32, D(speed_pitch)),
    save_field(348, F32, D(look_pitch)),
    save_field(352, F32, D(knock)),
    save_field(356, ARENA_END, D(unload_arena), 2),
    save_field(364, I32, D(load_pending)),
    save_field(368, ARENA_END, D(load_arena)),
    save_field(372, BYTES, D(ambient_name), 24),
    save_field(396, F32, D(script_vars), 4),
    save_field(412, U32, D(script_flags)),
    save_field(416, I32, D(end_level)),
    save_field(420, I32, D(end_level_motion)),
    save_field(424, I32, D(flash_blast)),
    save_field(428, I32, D(flash_blast_sent)),
    save_field(432, I32, D(flash_red)),
    save_field(436, I32, D(flash_red_sent)),
    save_field(440, F32, D(cam_dist)),
    save_field(444, F32, D(cam_height)),
    save_field(448, I32, D(sprite_height)),
    save_alien(452, D(ride_alien), L(ride_alien)),
    save_field(456, U32, D(ride_parts)),
    save_field(460, I32, D(riding)),
    save_zero(464, 68),  // the level data block and the arena slots
    save_field(532, F32, D(safe_time)),
    save_field(536, I32, D(strike_aim_found)),
    save_field(540, F32, D(strike_aim_point), 3),
    save_field(552, I32, D(slide_on)),
    save_field(556, I32, D(slide_hit)),
    save_field(560, F32, D(slide_vx)),
    save_field(564, F32, D(slide_vy)),
    save_field(568, F32, D(slide_cap)),
    save_field(572, F32, D(slope_x)),
    save_field(576, F32, D(slope_y)),
    save_field(580, F32, D(slope_z)),
    save_field(584, F32, D(push_x)),
    save_field(588, F32, D(push_y)),
    save_field(592, FLOOR, D(floor_face)),
    save_field(596, NORMAL, D(surface)),
    save_field(600, I32, D(busy_flag)),
    save_field(604, I32, D(special_kind5_count)),
    save_alien(608, D(special_alien_1), L(special_alien_1)),
    save_alien(612, D(special_alien_2), L(special_alien_2)),
    save_field(616, F32, D(ride_heading)),
    save_alien(620, D(under_alien), L(under_alien)),
    save_alien(624, D(control_alien), L(control_alien)),
    save_field(628, U32, D(control_mode)),
    save_field(632, I32, D(fade_in_pending)),
    save_field(636, I32, D(shots)),
    save_field(640, I32, D(hits)),
    save_field(644, I32, D(sniper_shots)),
    save_field(648, I32, D(sniper_hits)),
    save_field(652, I32, D(head_count)),
    save_field(656, I32, D(targets)),
    save_field(660, I32, D(kills)),
    save_field(664, F32, D(strike_marker_fade), 2),
    save_field(672, I32, D(EventViewMode)),
    save_field(676, I32, D(strike_count)),
    save_field(680, F32, D(strike_scale)),
    save_zero(684, 4),  // the retired types
    save_field(688, U32, D(code_gifts)),
    save_field(692, F32, D(target_time)),
    save_alien(696, D(target_alien), L(target_alien)),
    save_field(700, I32, D(death_timer)),
    save_field(704, ARENA_END, D(teleport_arena)),
    save_field(708, F32, D(teleport_pos), 3),
    save_field(720, F32, D(teleport_heading)),
};
#undef D
#undef O
#undef L
// Ties the table to the packet size at compile time: the last field, at 720, is four bytes wide
// and ends at 724. A changed field width has to be matched in the offsets after it.
static_assert(save_table_laid(DAMP_FIELDS, 0, HERO_DAMP_SIZE));

#define IT(field) SAVE_AT(InventoryItem, field)
constexpr SaveField ITEM_FIELDS[] = {
    save_field(0, I32, IT(code)),
    save_field(4, I32, IT(count)),
    save_field(8, F32, IT(x)),
    save_field(12, F32, IT(y)),
    save_field(16, F32, IT(vx)),
    save_field(20, F32, IT(vy)),
    save_field(24, I32, IT(home_x)),
    save_field(28, I32, IT(home_y)),
    save_field(32, I32, IT(spare)),
};
#undef IT
// The rows field in PLAY_FIELDS keeps a pointer to this object, so it has to be a named constant
// that outlives the table rather than a temporary.
constexpr SaveTable ITEM_TABLE = ITEM_FIELDS;

#define P(field) SAVE_AT(HeroPlay, field)
// The packet is packed, so words after the three single bytes at 196 to 198 sit on odd offsets
// such as 199. Five item rows of 36 bytes fill 8 to 187, which fixes HERO_ITEM_SLOTS at 5; another
// slot count would move every later field and the packet size.
constexpr SaveField PLAY_FIELDS[] = {
    save_field(0, I32, P(health)),
    save_field(4, I32, P(inv_timer)),
    save_rows(8, &ITEM_TABLE, HERO_ITEM_SLOTS, P(items), sizeof(InventoryItem)),
    save_field(188, I32, P(item_count)),
    save_field(192, I32, P(item_selected)),
    save_field(196, U8, P(weapon_kind)),
    save_field(197, U8, P(weapon_wanted)),
    save_field(198, U8, P(burst_left)),
    save_field(199, F32, P(weapon_cooldown)),
    save_field(203, I32, P(gatling_ammo)),
    save_field(207, I32, P(ammo), 5),
    save_field(227, I32, P(deaths)),
    save_field(231, I32, P(strike_used)),
    save_field(235, U32, P(level_result)),
};
#undef P
// Nine words of four bytes. This is the row width in the packet; the step between items in memory
// is sizeof(InventoryItem) and is given separately.
static_assert(save_table_laid(ITEM_FIELDS, 0, 36));
static_assert(save_table_laid(PLAY_FIELDS, 0, HERO_PLAY_SIZE));

// The hero's arenas lie in the table, his floor pointers at the two fixed
// records.
SaveRefs hero_refs() { return save_refs_now(&hero_default_floor, hero_default_surface); }

// Serves both state and anim_state. A state added to the game must be listed here as well, or a
// save made while the hero is in it is refused on loading.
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

// The accepted values are a fixed list with gaps, so a range test would not do: 53 and 55 pass
// while 54 refuses the packet.
bool event_view_known(i32 mode) {
  switch (mode) {
    case 0: case 51: case 52: case 53: case 55: case 61: case 71: case 81: case 91: case 92: case 93:
      return true;
    default:
      return false;
  }
}

// Runs on the decoded copy before anything is committed. Alien pointers are still null at this
// point, so nothing here may depend on them.
bool damp_sound(const HeroDamp& d, const DampOutside& o) {
  // The ground flag may accompany a mode, so it is masked off first and the rest must equal one
  // whole mode word; two modes combined match none of them and are refused.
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
  // An arena word of -1, or one that matches no arena in the table, decodes to null. The other
  // arena pointers may be null, but the current one may not.
  if (!d.current_arena) return false;
  // The table reader turns a word below -1 in any of these fields into the level end marker, which
  // is no real Arena. A load_arena word of -2 is therefore refused here, while the same word in
  // teleport_arena is accepted.
  for (const Arena* a : arenas)
    if (a == HERO_TELEPORT_LEVEL_END) return false;
  return state_code_known(d.state) && state_code_known(d.anim_state) && d.anim_frame >= 0 && d.state_prio >= 0 &&
         d.state_prio <= PRIO_FINAL && d.hang >= 0 && d.hang <= 2 && d.sniper_state >= 0 && d.sniper_state <= 3 &&
         o.sniper_view >= 0 && o.sniper_view <= 1 && control_ok && event_view_known(d.EventViewMode);
}

// item_count may equal HERO_ITEM_SLOTS because it is a count, while item_selected is an index and
// must stay below it. The selection is not compared with the count, so an empty inventory with
// slot 0 selected passes.
bool play_sound(const HeroPlay& p) {
  if (p.health < 0 || p.health > 150 || p.item_count < 0 || p.item_count > HERO_ITEM_SLOTS) return false;
  if (p.item_selected < 0 || p.item_selected >= HERO_ITEM_SLOTS) return false;
  // Both are unsigned bytes, so only the upper end needs a test.
  if (p.weapon_kind > 5 || p.weapon_wanted > 5) return false;
  // Only slots in use are checked: with item_count 2, items 0 and 1 need a code from 1 to 9 and
  // later slots may hold anything. The count was bounded above, which keeps the loop inside the
  // array.
  for (int i = 0; i < p.item_count; ++i)
    if (p.items[i].code < 1 || p.items[i].code > 9) return false;
  return true;
}

}  // namespace

void hero_play_encode(const HeroPlay& p, std::span<u8, HERO_PLAY_SIZE> out) {
  // No outside words are passed, which holds only while PLAY_FIELDS has neither SAVE_OUTSIDE
  // fields nor aliens.
  save_table_write(PLAY_FIELDS, &p, nullptr, hero_refs(), out);
}

bool hero_play_decode(std::span<const u8, HERO_PLAY_SIZE> in, HeroPlay& out) {
  HeroPlay p{};
  // The read can fail halfway with some fields already stored, which is why it works on p and not
  // on the caller's record.
  if (!save_table_read(PLAY_FIELDS, in, &p, nullptr, hero_refs()) || !play_sound(p)) return false;
  out = p;
  return true;
}

void hero_damp_encode(const HeroDamp& damp, std::span<u8, HERO_DAMP_SIZE> out) {
  const DampOutside o{SniperView, {}};
  save_table_write(DAMP_FIELDS, &damp, &o, hero_refs(), out);
}

bool hero_damp_decode(std::span<const u8, HERO_DAMP_SIZE> in, HeroDamp& damp, HeroDampLinks& links) {
  HeroDamp d = damp;  // the runtime-owned words stay as they are
  DampOutside o{};
  if (!save_table_read(DAMP_FIELDS, in, &d, &o, hero_refs()) || !damp_sound(d, o)) return false;
  // The commit point: record, links and sniper flag change together or not at all. From here until
  // hero_damp_link runs, every alien pointer of the record is null.
  damp = d;
  links = o.links;
  SniperView = o.sniper_view;
  return true;
}

// Each line must pair a pointer with the link of its save_alien row. Another saved alien pointer
// needs a row in DAMP_FIELDS, a member in HeroDampLinks and a line here; without the line it would
// stay null after a load.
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

int hero_load_play() {
  u8 bytes[HERO_PLAY_SIZE];
  // The order matters: bytes is uninitialised until the packet has been read, so decoding is tried
  // only after a successful read. On either failure hero_play keeps its old contents.
  return save_read_packet("PLAY", bytes) && hero_play_decode(bytes, hero_play) ? 1 : 0;
}
