// Room level/saves: the snapshot save, its packets of the hero, the world and the shots, and their tables.
//
// The world of a full snapshot: the running traverse level inside a save,
// after its GAME packet.
//
// Written in this order: MORE (play state), PLAY and DAMP (the hero), CAME
// (the camera), then for each arena in table order its AREN packet, one
// ALIE per alien on its chain and one FAND per fan on its list, then the
// three BULL packets. Aliens are referred to by serial numbers given just
// before the write (each arena's script record, then its chain), arenas by
// their offset in the saved arena table, script addresses by their offset
// in the command file image.
//
// Reading rebuilds the level from its files first, then lays the saved
// state over it. Every count and reference read back is checked against
// what the rebuilt level holds; a save that does not fit fails the load
// (and the half-built level is freed).
#pragma once

#include <span>

#include "alien/saves/alien_save.h"
#include "level/traverse/arena.h"
#include "level/traverse/camera.h"
#include "level/effects/fan.h"

constexpr size_t MORE_PACKET_SIZE = 52;
constexpr size_t CAMERA_PACKET_SIZE = 200;       // the camera without its projection factors
constexpr size_t CAMERA_PACKET_SIZE_FULL = 212;  // ... and with them
constexpr size_t FAN_PACKET_SIZE = 72;

// AREN packet offsets of the words the reader uses.
constexpr size_t AREN_ALIEN_COUNT_AT = 48;
constexpr size_t AREN_FAN_COUNT_AT = 64;
constexpr size_t AREN_SCRIPT_AT = 280;

// The thirteen words of the MORE packet. Words 10 to 12 are level play
// state: the backdrop mode again, the hero's red flash and the frames since
// his last special shot. Only the backdrop mode's own word 7 is read back
// from MORE; the flash and the shot frames are the hero's own words, which
// the DAMP packet brings back.
struct MoreWords {
  u32 command_file_size;
  f32 level_timers[3];
  u32 level_substate;
  u32 frame_count;
  u32 total_ticks;
  i32 backdrop_mode;
  u32 tracked_alien;  // serial
  u32 camera_freeze;
  i32 red_flash;
  i32 special_shot_frames;
};

MoreWords more_words_now();
// Puts the words back into the play state they came from (the tracked
// alien is found by its serial once the aliens are read).
void more_words_restore(const MoreWords& m);
void more_packet_write(const MoreWords& m, std::span<u8, MORE_PACKET_SIZE> out);
MoreWords more_packet_read(std::span<const u8, MORE_PACKET_SIZE> in);

void camera_packet_write(const CameraBlock& c, std::span<u8, CAMERA_PACKET_SIZE> out);
// A packet of 200 bytes sets the projection factors to 1.0; one of 212
// bytes carries them. False, with the camera unchanged, when a float is no
// number, the zoom is not above 0 or a projection factor is 0 (a packet of
// another size is left to the caller: true, nothing read).
bool camera_packet_read(std::span<const u8> in, CameraBlock& c);

// The arena with its alien and fan counts; its script record is written by
// the serials and offsets of `context`.
void arena_packet_write(const Arena& arena, const SaveRefs& context, std::span<u8, ARENA_SAVE_SIZE> out);
// Lays the saved script state of an arena over the live one. False (the
// arena untouched) for a packet whose values cannot belong to this level.
bool arena_packet_read(std::span<const u8, ARENA_SAVE_SIZE> in, Arena& arena, const SaveRefs& context,
                       AlienSaveLinks& script_links);

void fan_packet_write(const Fan& fan, std::span<u8, FAN_PACKET_SIZE> out);
// Fills the fan of `arena` from a packet, keeping its list link. False (the
// fan untouched) for a packet that is not a fan of this arena and level.
bool fan_packet_read(std::span<const u8, FAN_PACKET_SIZE> in, Fan& fan, Arena& arena);

// The two world entries of the save game services; 1 when done whole.
int save_write_world();
int load_read_world();
