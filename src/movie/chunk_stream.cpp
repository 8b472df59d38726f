// The MVE file: a 26-byte header, then chunks back to back, each a u16
// length, a u16 type and that many bytes of opcodes; each opcode a u16
// length, its number and its data-layout version, then its data. The
// chunk reader reads a chunk's data together with the next chunk's header;
// the opcode walk runs from where the last shown frame left off to the next
// one. Every length is checked against the bytes there.
#include <cstring>

#include "movie/movie_player.h"
#include "movie/video_decode.h"
#include "shell/bytes.h"

namespace {

constexpr char kMagic[20] = {'Q', 'u', 'o', 'r', 'v', 'a', 'l', 'i', 's', ' ', 'M',
                             'V', 'E', ' ', 'F', 'i', 'l', 'e', 0x1A, 0x00};
constexpr u32 kHeaderSize = 26;
constexpr u16 kVersion = 0x0100;

bool read_bytes(void* buffer, u32 count) {
  MoviePlayer& m = movie_player;
  return m.read && m.read(m.file, buffer, count) != 0;
}

// Makes the I/O buffer hold at least `needed` bytes.
bool io_reserve(u32 needed) {
  MoviePlayer& m = movie_player;
  if (m.io && m.io_size >= needed) return true;
  if (!m.alloc) return false;
  if (m.io && m.io_owned && m.free) m.free(m.io);
  m.io = nullptr;
  m.io_size = 0;
  const u32 size = needed + 100;
  m.io = static_cast<u8*>(m.alloc(size));
  if (!m.io) return false;
  m.io_size = size;
  m.io_owned = true;
  return true;
}

void forget_block_data() {
  MoviePlayer& m = movie_player;
  m.have_change_bits = m.have_block_map = false;
  m.change_bits = {};
  m.block_map = {};
}

}  // namespace

i32 movie_read_header() {
  u8 h[kHeaderSize];
  if (!read_bytes(h, kHeaderSize)) return MOVIE_INVALID;
  if (std::memcmp(h, kMagic, sizeof kMagic) != 0) return MOVIE_INVALID;
  const u16 size = get_u16le(h + 20), version = get_u16le(h + 22), check = get_u16le(h + 24);
  if (size != kHeaderSize || version != kVersion) return MOVIE_INVALID;
  if (i32(~u32(version)) - i32(check) != -0x1234) return MOVIE_INVALID;
  MoviePlayer& m = movie_player;
  m.has_next = read_bytes(m.next_header, 4);
  return m.has_next ? MOVIE_OK : MOVIE_IO;
}

i32 movie_read_chunk() {
  MoviePlayer& m = movie_player;
  forget_block_data();
  if (!m.has_next) return MOVIE_IO;
  const u32 length = get_u16le(m.next_header);
  if (!io_reserve(length + 4)) return MOVIE_IO;
  if (length > 0 && !read_bytes(m.io, length)) return MOVIE_IO;
  // The header of the chunk after it; a file may end without one, and then
  // there is no further chunk to read.
  m.has_next = read_bytes(m.io + length, 4);
  if (m.has_next) std::memcpy(m.next_header, m.io + length, 4);
  m.chunk = m.io;
  m.chunk_length = length;
  m.next_op = 0;
  return MOVIE_OK;
}

bool movie_next_opcode(MovieOpcode& op) {
  MoviePlayer& m = movie_player;
  if (!m.chunk || !range_ok(m.next_op, 4, m.chunk_length)) return false;
  const u8* h = m.chunk + m.next_op;
  const u32 length = get_u16le(h);
  if (!range_ok(m.next_op + 4, length, m.chunk_length)) return false;
  op = MovieOpcode{h[2], h[3], std::span<const u8>(h + 4, length), m.next_op};
  m.next_op += 4 + length;
  return true;
}

i32 movie_run_opcodes() {
  MoviePlayer& m = movie_player;
  forget_block_data();
  for (;;) {
    MovieOpcode op;
    if (!movie_next_opcode(op)) return MOVIE_INVALID;
    const u8 opcode = op.opcode, version = op.version;
    const std::span<const u8> data = op.data;
    const u32 length = u32(data.size()), at = op.at;
    i32 r = MOVIE_OK;
    switch (opcode) {
      case 0:
        // The end stays where it is: a further step ends again.
        m.next_op = at;
        return MOVIE_END;
      case 1:
        r = movie_read_chunk();
        break;
      case 2:
        if (length < 6) return MOVIE_INVALID;
        {
          const u64 period = (u64(get_u32le(data.data())) * get_u16le(data.data() + 4) + 500) / 1000;
          if (period > MOVIE_MAX_PERIOD_MS) return MOVIE_INVALID;
        }
        movie_timer_create(get_u32le(data.data()), get_u16le(data.data() + 4));
        break;
      case 3:
        r = movie_sound_setup(version, data);
        break;
      case 4:
        movie_frame_sync();
        break;
      case 5:
        r = movie_video_setup(version, data);
        break;
      case 6:
      case 16:
      case 17:
        r = movie_decode_frame(opcode, version, data);
        break;
      case 7:
        return movie_show_frame(version, data);
      case 8:
      case 9:
        r = movie_sound_data(data, opcode == 9);
        break;
      case 10:
        // The movie's graphics mode counts only when the caller asked for a
        // mode: then it must be that one.
        if (m.vga_requested) {
          if (length < 6) return MOVIE_INVALID;
          if (get_u16le(data.data() + 4) != m.vga_mode) return MOVIE_GRAPHICS_MODE;
        }
        break;
      case 11:
        if (!movie_palette_ramps(data)) return MOVIE_INVALID;
        break;
      case 12:
        if (!movie_palette_entries(data)) return MOVIE_INVALID;
        break;
      case 13:
        if (!mve_palette_unpack(data)) return MOVIE_INVALID;
        break;
      case 14:
        m.change_bits = data;
        m.have_change_bits = true;
        break;
      case 15:
        m.block_map = data;
        m.have_block_map = true;
        break;
      default:
        break;  // later opcodes are skipped by their length
    }
    if (r != MOVIE_OK) return r;
  }
}
