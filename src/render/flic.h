// The FLIC player: FLI (magic 0xAF11) and FLC (magic 0xAF12) animations
// played from a file or from memory, one frame per call, decoded into a
// caller-given 8-bit destination, with each frame's palette sent to the
// display. The caller paces the frames with the speed the player reports and
// presents the picture itself.
//
// Every length, count and run in a file is checked against the frame and
// the chunk it lies in and against the destination: a frame that lies is
// refused and the animation stops (flic_finished then reports its end, so
// callers that wait for the end move on); a sub-chunk that lies stops its
// frame, whose decoded part stays drawn.
#pragma once

#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "shell/types.h"

constexpr u16 FLI_MAGIC = 0xAF11;
constexpr u16 FLC_MAGIC = 0xAF12;
constexpr u16 FLIC_FRAME_TYPE = 0xF1FA;
constexpr size_t FLIC_HEADER_SIZE = 128;
constexpr size_t FLIC_FRAME_HEADER_SIZE = 16;
constexpr size_t FLIC_CHUNK_HEADER_SIZE = 6;
// Largest frame read from a file frame by frame.
constexpr size_t FLIC_FRAME_BUFFER = 0x20000;
// Bytes loaded per call while a whole file is loaded after its first frame.
constexpr size_t FLIC_LOAD_STEP = 0x10000;

// Sub-chunk types.
enum : u16 {
  FLIC_COLOUR_256 = 4,
  FLIC_BYTE_DELTA = 12,
  FLIC_WORD_DELTA = 7,
  FLIC_COLOUR_64 = 11,
  FLIC_BLACK = 13,
  FLIC_BYTE_RUN = 15,
  FLIC_COPY = 16,
  FLIC_STAMP = 18,
};

// Mode flags (also the flags of flic_open).
enum : u32 {
  FLIC_LOOP = 1,
  FLIC_IN_MEMORY = 2,  // the data is held whole in memory
  FLIC_LOADING = 4,    // the whole file is still being loaded
};

// Results.
enum : int {
  FLIC_OK = 0,
  FLIC_CANNOT_OPEN = -1,      // flic_open
  FLIC_FRAME_TOO_LARGE = -1,  // flic_next_frame, a frame read from a file
  FLIC_BAD_MAGIC = -2,
  FLIC_BAD_FRAME_TYPE = -3,
  FLIC_NO_MEMORY = -4,
  FLIC_UNKNOWN_CHUNK = -5,
  FLIC_BAD_CHUNK = -6,  // a size, count or run that does not fit its frame, chunk or destination
};

struct FlicPlayer;
// A chunk decoder: the chunk's data (after its 6-byte header); 0 or
// FLIC_BAD_CHUNK.
using FlicDecoder = int (*)(FlicPlayer& player, std::span<const u8> data);

// The decoders of a set, in this order: chunk types 4, 11, 7, 15, 16, 12.
constexpr int FLIC_DECODERS = 6;
using FlicDecoderSet = std::array<FlicDecoder, FLIC_DECODERS>;
// One set exists: the 8-bit decoders. Every set number selects it.
extern const FlicDecoderSet FlicDecoderSets[1];

struct FlicPlayer {
  FILE* file;  // none when playing from memory
  std::string name;
  const u8* data;    // the frames' bytes: the whole file, the image in memory or the frame buffer
  size_t data_size;
  size_t read_pos;   // offset of the next frame in `data` (data held in memory)
  size_t load_pos;   // whole-file mode: file offset of the next bytes to load
  size_t bytes_to_load;
  size_t file_size;
  i32 frames, width, height;
  i32 speed_ms;  // FLI: header speed x 1000 / 70; FLC: the header speed
  i32 pace_ms;   // a copy of it for the caller's pacing
  i32 frame;     // current frame number: 0 after opening, 1 after the first frame
  u32 frame1_offset, frame2_offset;
  u32 mode;
  // Set by the caller after opening: where frames are decoded to.
  u8* dest;
  i32 dest_pitch;
  size_t dest_size;  // bytes at dest; a frame that does not fit is not drawn
  std::array<u8, 768> palette;
  FlicDecoderSet decoders;
};

// The memory that holds the frame data of a player opened from a file: the
// whole file in the mto area, or a frame buffer of level memory.
struct FlicBuffer {
  u8* data;
  size_t size;
};
extern FlicBuffer flic_buffer;

// Opens a game path (data directories). Flags: FLIC_LOOP, FLIC_IN_MEMORY
// (load the whole file when the mto area can hold it). 0, or
// FLIC_CANNOT_OPEN, FLIC_BAD_MAGIC (the file is closed), FLIC_NO_MEMORY.
int flic_open(std::string_view path, FlicPlayer& player, int decoder_set, u32 flags);
// Plays a FLIC image held in memory (no loop). 0 or FLIC_BAD_MAGIC.
int flic_open_memory(std::span<const u8> image, FlicPlayer& player, int decoder_set);
// Decodes the next frame (or takes one loading step). 0 when a frame was
// decoded, a loading step was taken or there was nothing to do; else one of
// the results above.
int flic_next_frame(FlicPlayer& player);
// 1 when the current frame number equals the frame count.
int flic_finished(const FlicPlayer& player);
void flic_close(FlicPlayer& player);
// Forgets the buffer (its memory belongs to the pools).
void flic_forget_buffer();

// The chunk decoders of the 8-bit set.
int flic_decode_colour_256(FlicPlayer& player, std::span<const u8> data);
int flic_decode_colour_64(FlicPlayer& player, std::span<const u8> data);
int flic_decode_word_delta(FlicPlayer& player, std::span<const u8> data);
int flic_decode_byte_run(FlicPlayer& player, std::span<const u8> data);
int flic_decode_copy(FlicPlayer& player, std::span<const u8> data);
int flic_decode_byte_delta(FlicPlayer& player, std::span<const u8> data);
