// Movies prepared side by side: each context keeps its own chunk reader and
// 8-bit video buffers. A call on a context swaps them into the player's
// state, does its work with the player's own routines, and swaps the
// player's back; so a context never disturbs the movie the player runs.
#include <new>
#include <span>
#include <utility>

#include "movie/movie_player.h"
#include "movie/video_decode.h"
#include "shell/bytes.h"

// What a context keeps of the player's state.
struct MovieContext {
  // The fields from here to decoder trade places with the live state; callback stays put, as
  // StepMovieContext reads it from the context itself.
  MovieReadCb read;
  u8* io;
  u32 io_size;
  bool io_owned;
  void* file;
  u8 next_header[4];
  bool has_next;
  const u8* chunk;
  u32 chunk_length;
  u32 next_op;
  std::span<const u8> change_bits, block_map;
  bool have_change_bits, have_block_map;
  MovieVideoBuffers video;
  MveVideo decoder;
  MovieContextCb callback;
};

namespace {

// Its own inverse: a second call puts both sides back. A new reader or video field has to be added
// here too, or contexts and player would overwrite each other's value. The allocator callbacks are
// not swapped, so contexts share the player's.
void swap_state(MovieContext& c) {
  MoviePlayer& m = movie_player;
  std::swap(c.read, m.read);
  std::swap(c.io, m.io);
  std::swap(c.io_size, m.io_size);
  std::swap(c.io_owned, m.io_owned);
  std::swap(c.file, m.file);
  std::swap(c.next_header, m.next_header);
  std::swap(c.has_next, m.has_next);
  std::swap(c.chunk, m.chunk);
  std::swap(c.chunk_length, m.chunk_length);
  std::swap(c.next_op, m.next_op);
  std::swap(c.change_bits, m.change_bits);
  std::swap(c.block_map, m.block_map);
  std::swap(c.have_change_bits, m.have_change_bits);
  std::swap(c.have_block_map, m.have_block_map);
  std::swap(c.video, m.video);
  // The decoder's state is a global outside the player record and has to travel with the buffers
  // it describes.
  std::swap(c.decoder, mve_video);
}

// The context's state is the player's while it lives.
struct Swapped {
  MovieContext& c;
  explicit Swapped(MovieContext& context) : c(context) { swap_state(c); }
  // Swaps back on every way out, including the early returns in StepMovieContext.
  ~Swapped() { swap_state(c); }
  // A copy would swap a second time on its destruction.
  Swapped(const Swapped&) = delete;
  Swapped& operator=(const Swapped&) = delete;
};

// 8-bit buffers for one frame of width x height blocks.
i32 context_video_setup(u8 version, std::span<const u8> data) {
  // Version 0 holds width and height, version 1 adds the frame count, later ones the true-colour
  // word.
  const size_t needed = version == 0 ? 4 : version == 1 ? 6 : 8;
  if (data.size() < needed) return MOVIE_INVALID;
  const u32 width = get_u16le(data.data()), height = get_u16le(data.data() + 2);
  const u32 count = version >= 1 ? get_u16le(data.data() + 4) : 1;
  const bool true_colour = version >= 2 && get_u16le(data.data() + 6) != 0;
  if (width == 0 || height == 0 || count != 1 || true_colour) return MOVIE_VIDEO_BUFFERS;
  // Width stays in blocks, while height becomes pixel rows: 60 blocks give 480.
  return movie_video_buffers_make(width, height * 8, 1, false);
}

void release(MovieContext& c) {
  MoviePlayer& m = movie_player;
  {
    // The inner block ends the swap before the context's memory is freed; otherwise the swap back
    // would touch freed memory.
    Swapped s(c);
    movie_video_release();
    if (m.io && m.io_owned && m.free) m.free(m.io);
    m.io = nullptr;
  }
  if (m.free) m.free(&c);
}

}  // namespace

MovieContext* OpenMovieContext(MovieReadCb read, void* file, MovieContextCb callback) {
  MoviePlayer& m = movie_player;
  if (!m.alloc) return nullptr;
  void* memory = m.alloc(sizeof(MovieContext));
  if (!memory) return nullptr;
  // Zeroed fields let the first read and a release after failure start from null pointers.
  MovieContext* c = new (memory) MovieContext{};
  c->read = read;
  c->file = file;
  c->callback = callback;
  i32 r;
  {
    // Has to end before release, which swaps for itself: nested, it would free the player's own
    // buffers.
    Swapped s(*c);
    r = movie_read_header();
    if (r == MOVIE_OK) r = movie_read_chunk();
  }
  if (r != MOVIE_OK) {
    release(*c);
    return nullptr;
  }
  return c;
}

i32 StepMovieContext(MovieContext* c, IDirectDrawSurface** frame, u32* width, u32* height) {
  if (!c) return MOVIE_NOT_PREPARED;
  MoviePlayer& m = movie_player;
  Swapped s(*c);
  for (;;) {
    MovieOpcode op;
    if (!movie_next_opcode(op)) return MOVIE_INVALID;
    const u8 version = op.version;
    const std::span<const u8> data = op.data;
    i32 r = MOVIE_OK;
    switch (op.opcode) {
      case 0:
        // Steps back onto the end opcode, so a further call returns MOVIE_END again.
        m.next_op = op.at;
        return MOVIE_END;
      case 1:
        r = movie_read_chunk();
        break;
      case 5:
        r = context_video_setup(version, data);
        break;
      case 7:
        if (version != 0) return MOVIE_INVALID;
        // No reference is added, so the surface serves only until the context is closed or opcode
        // 5 makes new buffers.
        if (frame) *frame = m.video.back;
        if (width) *width = m.video.width;
        if (height) *height = m.video.rows;
        return MOVIE_OK;
      case 15:
        m.block_map = data;
        m.have_block_map = true;
        break;
      case 17:
        r = version >= 3 ? movie_decode_frame(op.opcode, version, data) : MOVIE_INVALID;
        break;
      default:
        // Opcodes not handled here go to the host while the context is still swapped in, so a
        // player call from the callback would act on this context's reader and buffers. A result
        // other than MOVIE_OK ends the step.
        if (c->callback) r = c->callback(op.opcode, version, data.data(), u32(data.size()));
        break;
    }
    if (r != MOVIE_OK) return r;
  }
}

void CloseMovieContext(MovieContext* c) {
  if (c) release(*c);
}
