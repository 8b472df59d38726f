/*
 * Turns an Alien into a fixed-size byte record and back, driven by tables that pair each byte
 * offset with a field. One table covers the common part, and a second, chosen by the Alien's
 * flags, covers the behaviour block behind it. References between aliens travel as serial numbers,
 * so alien_serials_assign has to run before any record is written. A load goes in two rounds:
 * alien_save_read fills the records and collects the serials in AlienSaveLinks, then
 * alien_save_link turns them into pointers once all records stand in their arenas' chains.
 */
#include "alien/saves/alien_save.h"

#include <cstring>

#include "alien/actors/alien_pool.h"
#include "alien/actors/overlay_directory.h"
#include "level/traverse/arena.h"
#include "shell/bytes.h"

namespace {

using enum SaveKind;

// A names a place in the Alien, L one in AlienSaveLinks, where a reference to another alien waits
// as a serial during a load. Both are undefined again after the last table.
#define A(field) SAVE_AT(Alien, field)
#define L(field) SAVE_AT(AlienSaveLinks, field)

// The record in its saved order, up to the behaviour block.
constexpr SaveField ALIEN_FIELDS[] = {
    save_zero(0, 4),  // the chain link: a load keeps the record's own
    save_field(4, U16, A(type_index)),
    save_field(6, U8, A(alive)),
    save_field(7, U8, A(role)),
    save_field(8, I32, A(health)),
    save_zero(12, 4),  // the type: a shown alien gets a fresh clone
    save_field(16, F32, A(pos), 3),
    save_field(28, F32, A(start_pos), 3),
    save_field(40, F32, A(vel), 3),
    save_field(52, F32, A(speed)),
    save_field(56, F32, A(top_speed)),
    save_field(60, F32, A(accel)),
    save_field(64, F32, A(decel)),
    save_field(68, F32, A(drag)),
    save_field(72, F32, A(gravity)),
    save_field(76, F32, A(heading)),
    save_field(80, F32, A(prev_heading)),
    save_field(84, F32, A(roll)),
    save_field(88, F32, A(scale)),
    save_field(92, F32, A(height_offset)),
    save_field(96, ARENA, A(arena)),
    save_field(100, I32, A(screen_rect), 4),
    save_field(116, F32, A(depth_near)),
    save_field(120, F32, A(depth_far)),
    save_field(124, U32, A(save_serial)),  // in place of the first view-matrix term
    save_field(128, F32, A(view_matrix[1]), 11),
    save_field(172, F32, A(matrix), 12),
    save_field(220, F32, A(anim_pos)),
    save_field(224, F32, A(anim_speed)),
    save_field(228, I16, A(anim_frame)),
    save_field(230, I16, A(path_stop)),
    save_field(232, F32, A(path_speed)),
    save_field(236, IMAGE, A(path)),
    save_field(240, F32, A(path_time)),
    save_field(244, F32, A(path_offset), 3),
    save_field(256, F32, A(path_side)),
    save_field(260, F32, A(path_heading_offset)),
    save_field(264, IMAGE, A(resume)),
    save_field(268, IMAGE, A(command_script)),
    save_field(272, IMAGE, A(death_script)),
    save_field(276, ANIMATION, A(anim)),
    save_field(280, I16, A(anim_stop)),
    save_field(282, U8, A(command_priority)),
    save_field(283, U8, A(obey_level)),
    save_field(284, U16, A(state)),
    save_field(286, U8, A(motion_mode)),
    save_field(287, U8, A(thrust_on)),
    save_field(288, F32, A(move_target), 3),
    save_field(300, F32, A(move_goal), 3),
    save_alien(312, A(follow), L(follow)),
    save_field(316, F32, A(pitch)),
    save_field(320, NAME, A(anim_sound)),
    save_field(324, I16, A(anim_sound_frame)),
    save_field(326, U16, A(id)),
    save_field(328, U8, A(flags), 4),
    save_field(332, U8, A(motion_flags)),
    save_zero(333, 3),
    save_field(336, NAME, A(hit_sound)),
    save_field(340, NAME, A(death_sound)),
    save_zero(344, 4),  // the sound channel
    save_field(348, NAME, A(loop_sound)),
    save_zero(352, 32),  // the chunks: a loaded alien owns none
    save_field(384, F32, A(prev_pos), 3),
    save_field(396, F32, A(move_vel), 3),
    save_field(408, F32, A(bounds_min), 3),
    save_field(420, F32, A(bounds_max), 3),
    save_field(432, F32, A(ref_world), 24),
    save_field(528, F32, A(mark_point), 3),
    save_field(540, U8, A(mark_part)),
    save_field(541, I8, A(state_byte)),
    save_field(542, U8, A(hit_part)),
    save_field(543, U8, A(hit_effect)),
    save_field(544, I32, A(mark_face)),
    save_field(548, F32, A(hit_heading)),
    save_field(552, F32, A(hit_pitch)),
    save_field(556, F32, A(wait)),
    save_field(560, IMAGE, A(wait_resume)),
    save_field(564, F32, A(vars), 4),
    save_field(580, U32, A(flag_word)),
    save_field(584, I32, A(gosub_depth)),
    save_field(588, IMAGE, A(gosub_return), 4),
    save_field(604, IMAGE, A(gosub_resume), 4),
    save_field(620, U16, A(gosub_count), 5),
    save_field(630, U8, A(attach_ref)),
    save_field(631, U8, A(attach_other_ref)),
    save_alien(632, A(attach_to), L(attach_to)),
    save_field(636, F32, A(limit_min), 3),
    save_field(648, F32, A(limit_max), 3),
    save_field(660, F32, A(anim_motion), 3),
    save_field(672, U8, A(stuck_count)),
    save_field(673, U8, A(stuck_frames)),
    save_field(674, U16, A(full_health)),
    save_field(676, F32, A(stuck_travel), 3),
    save_field(688, FLOOR, A(floor)),
    save_field(692, NORMAL, A(floor_normal)),
    save_alien(696, A(linked), L(linked)),
    save_field(700, ARENA, A(arena_request)),
    save_field(704, F32, A(hit_scale)),
    save_field(708, F32, A(blast_reach_max)),
    save_field(712, U32, A(part_hidden)),
    save_field(716, U32, A(part_blown)),
    save_field(720, U8, A(line_on)),
    save_field(721, U8, A(line_flag)),
    save_field(722, F32, A(lines), 12),  // both lines: from, to
};
// The first byte after the common part: the twelve floats at 722 take 48 bytes and end at 770. The
// behaviour tables spell that 770 out, so a field added above moves all their offsets as well.
constexpr size_t BEHAVIOUR_AT = save_table_size(ALIEN_FIELDS);

// The behaviour block: words that hold addresses only in the behaviour that
// the flags select; any other behaviour saves its eleven plain words.
constexpr SaveField DOOR_FIELDS[] = {
    save_field(770, ARENA, A(behaviour.door.other_arena)),
    save_field(774, IMAGE, A(behaviour.door.open_anim)),
    save_field(778, IMAGE, A(behaviour.door.close_anim)),
    save_field(782, F32, A(behaviour.door.door_radius)),
    save_field(786, U32, A(behaviour.door.door_word)),
    save_field(790, NAME, A(behaviour.door.open_sound)),
    save_field(794, NAME, A(behaviour.door.opening_sound)),
    save_field(798, NAME, A(behaviour.door.closed_sound)),
    save_field(802, NAME, A(behaviour.door.closing_sound)),
    save_field(806, U32, A(behaviour.door.lock_parts)),
    save_field(810, U32, A(behaviour.door.hc_parts)),
};
// The one behaviour table with a reference to another alien: its serial goes to links.chute and
// becomes a pointer in alien_save_link. The six words at 790 end the block at 814.
constexpr SaveField PICKUP_FIELDS[] = {
    save_field(770, U32, A(behaviour.pickup.word1)),
    save_field(774, U32, A(behaviour.pickup.word2)),
    save_field(778, U32, A(behaviour.pickup.item_code)),
    save_field(782, U32, A(behaviour.pickup.pickup_timer)),
    save_alien(786, A(behaviour.pickup.chute), L(chute)),
    save_field(790, U32, A(behaviour.pickup.word6_11), 6),
};
// Two runs of eight 16-bit values fill the tail: 782 + 16 = 798 and 798 + 16 = 814, the same end
// as the other behaviours.
constexpr SaveField WEAK_POINT_FIELDS[] = {
    save_field(770, NAME, A(behaviour.weak.weak_prefix)),
    save_field(774, I32, A(behaviour.weak.weak_prefix_len)),
    save_field(778, U32, A(behaviour.weak.weak_value)),
    save_field(782, I16, A(behaviour.weak.part_hp), 8),
    save_field(798, U16, A(behaviour.weak.part_value), 8),
};
constexpr SaveField DROPPER_FIELDS[] = {
    save_zero(770, 4),  // the point it drifts to belongs to another record
    save_field(774, F32, A(behaviour.dropper.behaviour_timer)),
    save_field(778, U32, A(behaviour.dropper.word3_11), 9),
};
// Eleven words of four bytes take the full 44 bytes of the block, from 770 to 814.
constexpr SaveField PLAIN_FIELDS[] = {
    save_field(770, U32, A(behaviour.plain.word), 11),
};

#undef A
#undef L

// The build checks each table against its byte range. All five behaviour tables share one range,
// so the record has the same size whatever the flags select; a change of size in one has to be
// made in the others too.
static_assert(save_table_laid(ALIEN_FIELDS, 0, BEHAVIOUR_AT));
static_assert(save_table_laid(DOOR_FIELDS, BEHAVIOUR_AT, ALIEN_SAVE_SIZE));
static_assert(save_table_laid(PICKUP_FIELDS, BEHAVIOUR_AT, ALIEN_SAVE_SIZE));
static_assert(save_table_laid(WEAK_POINT_FIELDS, BEHAVIOUR_AT, ALIEN_SAVE_SIZE));
static_assert(save_table_laid(DROPPER_FIELDS, BEHAVIOUR_AT, ALIEN_SAVE_SIZE));
static_assert(save_table_laid(PLAIN_FIELDS, BEHAVIOUR_AT, ALIEN_SAVE_SIZE));
// Holds the constant to the offset of the save_serial entry. The 124 is written out here, so
// moving that entry means changing this line and the constant with it.
static_assert(ALIEN_SAVE_SERIAL_AT == 124);

// The offset of the anim entry in ALIEN_FIELDS, repeated because alien_save_write overwrites those
// four bytes by hand. It has to follow the entry if that moves.
constexpr size_t ANIM_AT = 276;

bool in_image(const void* p, const SaveRefs& refs) {
  return points_into(static_cast<const u8*>(p), refs.image.data(), refs.image.size());
}

// The order decides when several flags are set: a door that is also a pickup is saved as a door.
// Writing and reading both choose through here, so the same flags lead to the same layout. A
// change in the order must be carried over to the test in alien_save_link.
SaveTable behaviour_fields(const Alien& a) {
  if (a.flags[2] & AF2_DOOR) return DOOR_FIELDS;
  if (a.flags[2] & AF2_PICKUP) return PICKUP_FIELDS;
  if (a.flags[1] & AF1_WEAK_POINTS) return WEAK_POINT_FIELDS;
  if (a.flags[3] & AF3_DROPPER) return DROPPER_FIELDS;
  return PLAIN_FIELDS;
}

}  // namespace

// Numbers run on through the arenas, each one's script alien first and then its chain: with two
// aliens in the first chain these get 1, 2 and 3, and the next script alien gets 4. Clearing the
// pool first leaves 0, which stands for no alien, in records that are in no chain.
void alien_serials_assign() {
  for (Alien& a : alien_pool.records) a.save_serial = 0;
  u32 serial = 1;
  for (i32 i = 0; i < arena_table.count; ++i) {
    Arena& arena = arena_table.arenas[i];
    arena.script_alien.save_serial = serial++;
    for (Alien* a = arena.alien_chain; a; a = a->next) a->save_serial = serial++;
  }
}

// Searches the arenas' present chains, so a record is found only once it is linked into one. A
// serial that matches nothing gives null, just as 0 does.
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

// The operand starts four bytes before its name, so a name at image offset 260 is saved as 256.
// That value has to be put in after the tables, which write the same four bytes from the anim
// field.
void alien_save_write(const Alien& alien, const SaveRefs& refs, std::span<u8, ALIEN_SAVE_SIZE> out) {
  save_table_write(ALIEN_FIELDS, &alien, nullptr, refs, out);
  save_table_write(behaviour_fields(alien), &alien, nullptr, refs, out);
  // An animation named by an ovl operand is saved as the operand, which a
  // load finds whatever its memory: the animation's own address lies in
  // the overlay buffer.
  if (in_image(alien.anim_name, refs))
    put_u32le(&out[ANIM_AT], u32(reinterpret_cast<const u8*>(alien.anim_name) - 4 - refs.image.data()));
}

// The behaviour block is read only if the common part succeeded, since the flags that choose its
// table come from there. After a failure the steps below still run, so the record keeps its place
// in the chain and a gosub depth within bounds, but its other fields may be incomplete.
bool alien_save_read(std::span<const u8, ALIEN_SAVE_SIZE> bytes, Alien& a, const SaveRefs& refs,
                     AlienSaveLinks& links) {
  // Serials that are not read stay 0 and later resolve to null.
  links = {};
  // Held across the clearing and the read, as the record may already stand in a chain; losing the
  // link would cut off the aliens behind it.
  Alien* const next = a.next;
  alien_clear(a);
  // The flags that choose the behaviour block come in the first part.
  const bool ok = save_table_read(ALIEN_FIELDS, bytes, &a, &links, refs) &&
                  save_table_read(behaviour_fields(a), bytes, &a, &links, refs);
  a.next = next;
  // An animation in the image is the ovl operand that names it: it waits,
  // by that name, for the overlay entry that a load streams in anew.
  if (in_image(a.anim, refs)) {
    // The name has to be taken while anim still points at the operand. Anim is then set to null,
    // because the operand's bytes are not an animation.
    a.anim_name = overlay_operand_name(a.anim, refs.image);
    a.anim = nullptr;
  }
  // The depth indexes the gosub stack: a saved depth outside it is none.
  if (a.gosub_depth < 0 || a.gosub_depth > GOSUB_DEPTH_MAX) a.gosub_depth = 0;
  return ok;
}

// A separate step because an alien may refer to one that is read after it. Run earlier, the search
// would miss that one and leave the pointer null.
void alien_save_link(Alien& a, const AlienSaveLinks& links) {
  a.follow = alien_find_serial(links.follow);
  a.attach_to = alien_find_serial(links.attach_to);
  a.linked = alien_find_serial(links.linked);
  // Only a record read through PICKUP_FIELDS has a chute. The test repeats the precedence of
  // behaviour_fields, where a door wins: in a door's record the bytes at 786 are door_word, and
  // storing a pointer would damage the door's data.
  if (a.flags[2] & AF2_PICKUP && !(a.flags[2] & AF2_DOOR)) a.behaviour.pickup.chute = alien_find_serial(links.chute);
}
