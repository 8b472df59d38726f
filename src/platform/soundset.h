// Sound lists (.SNI): a file read whole into memory whose records name the
// sounds in it; each sound is loaded as a sample that points into the image,
// so the image stays while its samples live. Three lists can be held at
// once: the option-screen list (game memory), the level list and the
// animation list (level memory). Animation lists also keep data that is not
// a sound (record flag bit 15), found by name.
//
// Image: the file's own name (16 bytes), u32 record count, the 24-byte
// records (12-byte name, u16 flags, u16 volume, u32 offset from the image
// start, u32 size), then the data. Every record is checked against the image
// when the list is read; a list that does not fit is broken data.
#pragma once

#include <span>
#include <string_view>

#include "shell/types.h"

struct SndSample;

constexpr size_t SOUND_RECORD_SIZE = 24;
constexpr size_t SOUND_LIST_HEADER = 20;

struct SoundRecord {
  std::string_view name;  // up to 12 bytes
  u16 flags;
  u16 volume;
  u32 offset;
  u32 size;
};

// The record at p (24 bytes).
SoundRecord sound_record_at(const u8* p);

struct SoundListState {
  u8* image;
  u32 size;
  u32 count;
  const u8* records;
};

struct SoundSets {
  SoundListState option;  // MISC\ZULSOUND.SNI while the sound screen is open
  SoundListState level;
  SoundListState anim;
};

extern SoundSets sound_sets;

// The option list: frees the one held, reads the file into game memory and
// loads every record.
void soundset_load_file(std::string_view name);
// The level list, read into level memory through the scratch cache.
void soundset_load_level(std::string_view name);
// The animation list, read into level memory under its scratch name; only
// the records that are sounds are loaded.
void soundset_load_anim(std::string_view name, std::string_view scratch_name);
// The data (after its leading u32) of the first animation-list record with
// flag bit 15 of that name; data() is null when there is none.
std::span<const u8> soundset_find_anim(std::string_view name);
// Loads `count` records of `records` whose offsets count from the image
// start; each result (null for one that failed) goes into `out` when given.
// A record that lies outside the image fails to load.
void soundset_load_list(u32 count, std::span<const u8> image, std::span<const u8> records, SndSample** out);
// Unloads each sample of the array and clears its entry.
void soundset_unload_list(u32 count, SndSample** samples);
// Unloads the option list's samples, then frees it.
void soundset_unload_file();
void soundset_free_file();
// Forget the level and animation lists (their memory goes with the level's).
void soundset_forget_level();
void soundset_forget_anim();
