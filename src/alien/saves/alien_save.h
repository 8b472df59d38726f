// Room alien/saves: an Alien in a save file, field by field.
//
// The saved form of an Alien: the 814-byte ALIE packet of a full save (also
// the script record inside an AREN packet), written and read field by field
// by one table of its fields in the record's order, little-endian, with
// every pointer turned into what the save file keeps for it:
//   - addresses in the command file (scripts, paths, names, and animation
//     records, which may also lie in the overlay area) as their offset from
//     the image base, none as -1; an animation of the overlay entry named
//     by a script's ovl operand as that operand, and a door's two
//     animations are always their operands;
//   - arenas as their offset in the saved arena table (index x 1126), none
//     as -1;
//   - aliens as their serial number (0 = none), the serial of the record
//     itself in the word at 124;
//   - the type, the sound channel and the chunks as 0 (a load gives the
//     alien a fresh type clone when its arena is shown again).
// Words of the behaviour block hold addresses only in the behaviours that
// the flags select: a door (its arena, animations and sounds), a pickup
// (its parachute), weak points (the name prefix).
#pragma once

#include <span>

#include "alien/alien.h"
#include "level/saves/save_table.h"

constexpr size_t ALIEN_SAVE_SIZE = 814;
constexpr size_t ALIEN_SAVE_SERIAL_AT = 124;

// Serials of aliens that a loaded record refers to, turned into pointers by
// alien_save_link once every record of the save is in place.
struct AlienSaveLinks {
  u32 follow;
  u32 attach_to;
  u32 linked;
  u32 chute;
};

// Numbers every record a save writes, from 1: for each arena in table
// order, its script record, then the aliens of its chain in chain order.
void alien_serials_assign();
// The record of that serial (none for 0 or an unknown serial).
Alien* alien_find_serial(u32 serial);

void alien_save_write(const Alien& alien, const SaveRefs& refs, std::span<u8, ALIEN_SAVE_SIZE> out);
// Fills the record from a packet, keeping its chain link, and gives the
// serials it names in `links`. Offsets that do not point into their table,
// image or area give none. An animation saved as an operand waits by its
// name for the overlay entry. False when a float is no number (the record
// is then half read).
bool alien_save_read(std::span<const u8, ALIEN_SAVE_SIZE> in, Alien& alien, const SaveRefs& refs,
                     AlienSaveLinks& links);
void alien_save_link(Alien& alien, const AlienSaveLinks& links);
