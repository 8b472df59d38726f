// The overlay file (.MTO) of a traverse level: the per-arena data that is
// not resident, streamed one selected entry at a time into one buffer (the
// mto area), at most 32 KB a call, so that loading spreads over frames.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "shell/types.h"

constexpr u32 OVERLAY_PIECE = 0x8000;

struct OverlayState {
  FILE* file;
  u64 file_size;
  i32 count;
  u8* directory;  // count x 12 bytes: 8-byte name, u32 file offset
  u8* buffer;     // the selected entry's payload starts here
  u32 capacity;   // the largest entry
  u8* write_pos;
  u32 size;       // of the selected entry
  u32 remaining;  // bytes of it not yet streamed
  std::string path;
  std::string entry;  // name of the selected entry
};

extern OverlayState overlay;

// Opens the file through the cached opener and reads its directory into
// level memory.
void overlay_open(std::string_view path, std::string_view scratch_name);
// Places the mto area at the size of the largest entry.
void overlay_size_buffer();
// Starts streaming the named entry (names compared over 8 characters); an
// unknown name is logged and leaves nothing to stream.
void overlay_select(std::string_view name);
// Reads the next piece: 1 while bytes remain after it, 0 after the last
// piece or when nothing remains.
int overlay_stream();
u32 overlay_remaining();
u8* overlay_buffer();
// The payload of the selected entry as far as it is loaded.
std::span<u8> overlay_payload();
// The memory the overlay buffer lies in, with its zeroed padding.
std::span<u8> overlay_area();
void overlay_close();
FILE* overlay_file_get();
