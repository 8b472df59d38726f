// The hero's records in a save file: HeroPlay as the PLAY packet (239
// bytes, packed) and HeroDamp as the DAMP packet (724 bytes), each written
// and read field by field, little-endian, at the record's fixed offsets.
//
// In DAMP every pointer becomes what the save file keeps for it: arenas
// their offset in the saved arena table (index x 1126, none as -1), aliens
// their serial number (none as 0), the face and surface under the hero 1
// when set (a load points them at fixed records), and the pointers that only
// the running level owns (ambient sounds, the level data block and arena
// slots, the retired types) 0. A pending level end is kept as -2 in the
// teleport arena word, and read back from any negative value but -1 (the
// form that arithmetic on the in-memory all-ones value gives).
//
// A load refuses a packet whose values cannot belong to a game (counts,
// indices and state codes out of range, a position that is not a number)
// and leaves the record untouched then. The runtime-owned fields of
// HeroDamp keep what the freshly loaded level gave them.
#pragma once

#include <span>

#include "level/hero/hero.h"

constexpr size_t HERO_PLAY_SIZE = 239;
constexpr size_t HERO_DAMP_SIZE = 724;

// Serials of the aliens a DAMP packet names, turned into pointers by
// hero_damp_link once the aliens of the save are in place.
struct HeroDampLinks {
  u32 platform_alien, aim_alien, ride_alien, special_alien_1, special_alien_2, under_alien, control_alien,
      target_alien;
};

void hero_play_encode(const HeroPlay& play, std::span<u8, HERO_PLAY_SIZE> out);
// False (the record untouched) for a packet out of range.
bool hero_play_decode(std::span<const u8, HERO_PLAY_SIZE> in, HeroPlay& play);

// Aliens are written by the serials that alien_serials_assign gave them.
void hero_damp_encode(const HeroDamp& damp, std::span<u8, HERO_DAMP_SIZE> out);
// False (the record untouched) for a packet out of range. The sniper view
// flag is restored too.
bool hero_damp_decode(std::span<const u8, HERO_DAMP_SIZE> in, HeroDamp& damp, HeroDampLinks& links);
// The aliens of the links by their serials (none for an unknown serial).
void hero_damp_link(HeroDamp& damp, const HeroDampLinks& links);

// The packets of the running game into the save file being written, and
// the play packet back from the save file being read (0 when it is missing
// or refused). The world's loader reads the DAMP packet itself and decodes
// it with hero_damp_decode, so that a refused one is reported as a damaged
// save.
void hero_save_play();
void hero_save_damp();
int hero_load_play();
