// The movie player's state (one movie at a time) and the routines its
// parts share: the chunk stream, the clock, the sound stream, the video
// buffers and the palette.
#pragma once

#include <array>
#include <span>

#include "movie/movie.h"

constexpr u32 MOVIE_SOUND_RING = 60;
// Frame periods above this are refused as not a movie's.
constexpr u32 MOVIE_MAX_PERIOD_MS = 60000;

struct MovieScreen {
  i32 width, height, pitch;
  u32 window_number;
  u8* window_base;
  u32 window_size;
  u32 window_granularity;
  MovieBankCb bank;
  i32 true_colour_capable;
  u8* window_end;  // base + size
  u32 bank_step;   // size / granularity (1 without a granularity)
};

struct MovieClock {
  bool running;
  i32 period;  // ms
  u32 offset;  // clock value = timeGetTime + offset
};

struct MovieSound {
  IDirectSoundBuffer* buffer;
  u32 size;
  u32 write_offset;
  u32 bytes_per_second;
  bool stereo, bits16, compressed;
  std::array<u32, MOVIE_SOUND_RING> ring;  // write cursors when data went in
  u32 ring_read, ring_write;
  u32 last_length;
};

struct MovieVideoBuffers {
  IDirectDrawSurface* front;  // the other buffer
  IDirectDrawSurface* back;   // the one being built and shown
  u32 width;                  // pixels
  u32 rows;
  bool true_colour;
};

// The display registers the mode routine sets.
struct MovieVgaRegisters {
  u8 sequencer[8];
  u8 misc;
  u8 crtc[32];
};

struct MoviePlayer {
  MovieAllocCb alloc;
  MovieFreeCb free;
  MovieReadCb read;
  MovieBlitCb blit;
  MoviePaletteCb palette_cb;
  MoviePollCb poll;
  IDirectSound* sound_object;
  IDirectDraw* dd;
  MovieScreen screen;
  u32 display_mode;  // flags: bit 2 doubles the pitch, any bit halves the buffers
  u32 bytes_per_pixel;  // the divisor: 4, or 3
  bool vga_requested;   // the graphics-mode opcode is honoured
  u16 vga_mode;         // ... and must ask for this mode
  i32 x, y;
  u32 track_mask;
  bool prepared, paused, late, skip_marker;
  u32 frames_shown, frames_skipped;
  // Chunk reader.
  void* file;
  u8* io;
  u32 io_size;
  bool io_owned;
  u8 next_header[4];
  bool has_next;      // a further chunk's header was read
  const u8* chunk;
  u32 chunk_length;
  u32 next_op;
  std::span<const u8> change_bits;  // opcode 14, until the next frame opcode
  std::span<const u8> block_map;    // opcode 15, until the next frame opcode
  bool have_change_bits, have_block_map;
  MovieClock clock;
  MovieSound sound;
  MovieVideoBuffers video;
  u8 palette[768];  // 6-bit RGB
  u8 black[768];
  // The colour registers the default palette callback writes, and the
  // timing registers of the mode routine.
  u8 dac[768];
  u32 dac_writes;
  MovieVgaRegisters vga;
  u8 sound_scratch[65536];
};

extern MoviePlayer movie_player;

// Back to a fresh player without callbacks (tests).
void movie_player_reset();
// The bytes-per-pixel divisor in force: 3 when set so, else 4.
inline u32 movie_bytes_per_pixel() { return movie_player.bytes_per_pixel == 3 ? 3 : 4; }

// Chunk stream: the header and first chunk, the next chunk, the opcodes up
// to the next shown frame.
i32 movie_read_header();
i32 movie_read_chunk();
i32 movie_run_opcodes();
// One opcode of the current chunk: its number, layout version, data and
// where it starts.
struct MovieOpcode {
  u8 opcode, version;
  std::span<const u8> data;
  u32 at;
};
// Takes the opcode at the walk's position and moves the position past it;
// false when the chunk does not hold a whole opcode there.
bool movie_next_opcode(MovieOpcode& op);
// Stops sound and clock and clears the prepared flag.
void movie_stop();

// Clock and frame sync.
i32 movie_clock_value();
void movie_timer_create(u32 rate, u16 subdivision);
void movie_clock_restart(i32 ms_ahead);
void movie_frame_sync();

// Sound stream.
i32 movie_sound_setup(u8 version, std::span<const u8> data);
i32 movie_sound_data(std::span<const u8> data, bool silence);
void movie_sound_release();
// The delta table of compressed sound.
i16 movie_sound_delta(u8 code);
// Decodes compressed sound of `length` output bytes; false when the data is
// too short.
bool movie_sound_decompress(std::span<const u8> data, u32 length, bool stereo, u8* out);

// Video buffers and frames.
i32 movie_video_setup(u8 version, std::span<const u8> data);
// The two buffers of width x 8 pixels and rows (8-bit, or 16-bit true
// colour), with the decoders' geometry for `count` frames stacked; the old
// ones released first.
i32 movie_video_buffers_make(u32 width_blocks, u32 rows, u32 count, bool true_colour);
i32 movie_decode_frame(u8 opcode, u8 version, std::span<const u8> data);
i32 movie_show_frame(u8 version, std::span<const u8> data);
void movie_video_release();

// Palette opcodes.
bool movie_palette_ramps(std::span<const u8> data);
bool movie_palette_entries(std::span<const u8> data);
// Applies opcode 13's data; false when the data runs out.
bool mve_palette_unpack(std::span<const u8> data);
void mve_default_palette_cb(const u8* rgb, u32 start, u32 count);
// Copies the decoded region of a video buffer into the screen window.
void mve_show_frame_direct(const u8* source, u32 source_pitch, u32 rows, u32 x_offset, u32 y_offset, u32 width,
                           u32 height, i32 screen_x, i32 screen_y, u32 flags);
