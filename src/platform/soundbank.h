// The level's sound bank (its "O" .SNI file): it stays open while the level
// plays. From it the game streams two named sounds at a time into one
// 512000-byte buffer, a piece per frame, and turns each into a sample once
// it is whole; it also holds the geometry blocks of the link arenas.
//
// File: u32 (not read), the file's name (16 bytes, not read), u32 entry
// count at 20, the 24-byte entries at 24 (as sound-list records, offsets
// from the file start), then the data, each entry's 4 bytes after its
// offset. Every entry is checked against the file when the bank is opened;
// a bank that does not fit is broken data.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/sound.h"
#include "shell/types.h"

constexpr u32 SOUND_STREAM_BUFFER_SIZE = 512000;
constexpr u32 SOUND_STREAM_WHOLE = 65536;  // read whole when no more remains
constexpr u32 SOUND_STREAM_PIECE = 63336;  // else a piece of this size

struct SoundBank {
  FILE* file;
  std::string name;  // for the error messages
  u32 count;
  u8* entries;  // count x 24 bytes, level memory
  u8* buffer;   // the stream buffer, level memory
  // The stream: two sounds, their entry (-1: none) and the bytes still to
  // read, where each goes in the buffer and where the next piece goes.
  i32 index[2];
  u32 remaining[2];
  u8* place[2];
  u8* write;
  // The samples made from the pair's two sounds; none for a sound not made
  // (not in the bank, or a sample of that name was loaded already).
  SndSample* made[2];
  // The samples the stream has made, with the names they were loaded under:
  // their data came from the stream buffer, so they go when the bank closes.
  SndSample* streamed[SND_SAMPLE_COUNT];
  char streamed_name[SND_SAMPLE_COUNT][SND_NAME_SIZE + 1];
  u32 streamed_count;
};

extern SoundBank sound_bank;

// Opens the bank (closing any open one) through the scratch cache and reads
// its entries and a stream buffer into level memory.
void soundbank_open(std::string_view name, std::string_view scratch_name);
// Closes the bank, if one is open, forgets the stream, and stops and unloads
// the samples it made that are still loaded.
void sound_stream_close();
// Starts streaming two sounds by name (null or a name the bank lacks:
// nothing to stream). Sounds that do not fit the buffer together stop the
// program.
void sound_stream_pair(const char* first, const char* second);
// Reads the next piece; 1 while more remains, 0 when the pair is whole (its
// sounds are loaded then).
int sound_stream_refill();
// Loads each sound of the pair that is whole as a sample (`made`).
void sound_stream_read();
// Bytes of the pair still to read.
u32 sound_stream_position();
// Reads the geometry block of the arena of that name from the bank into a
// corridor of the memory pool and returns it (with its size); the caller
// parses it into the arena. A stream that was under way goes on where it
// stood. A name the bank lacks stops the program.
u8* soundbank_load(std::string_view arena_name, u32& size);
// Gives back the corridor of a block read by soundbank_load and clears the
// caller's pointer to it.
void soundbank_free_sound(u8*& block);
