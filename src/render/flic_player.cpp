// Opening FLIC animations and handing out their frames.
#include <algorithm>
#include <cstring>

#include "render/flic.h"
#include "shell/bytes.h"
#include "shell/files/data_paths.h"
#include "shell/memory/mem_pool.h"

FlicBuffer flic_buffer{};

namespace {

// Room left above level memory in the pool (none before the pool exists).
size_t pool_room() {
  if (!mem_pool.base || mem_pool.level_top > mem_pool.end) return 0;
  return size_t(mem_pool.end - mem_pool.level_top);
}

size_t round8(size_t n) { return (n + 7) & ~size_t(7); }

// Fills the header fields of the player from the 128-byte header; false
// when its magic is neither FLI's nor FLC's.
bool read_header(FlicPlayer& p, std::span<const u8> header) {
  ByteReader r(header);
  r.skip(4);
  u16 magic = r.u16_();
  if (!r.ok || (magic != FLI_MAGIC && magic != FLC_MAGIC)) return false;
  p.frames = r.u16_();
  p.width = r.u16_();
  p.height = r.u16_();
  r.seek(16);
  u32 speed = r.u32_();
  if (magic == FLI_MAGIC) {
    // FLI counts in 1/70 seconds (a 16-bit field); its frames start right
    // after the header.
    p.speed_ms = i32((speed & 0xFFFF) * 1000 / 70);
    p.frame1_offset = p.frame2_offset = FLIC_HEADER_SIZE;
  } else {
    p.speed_ms = i32(speed & 0x7FFFFFFF);
    r.seek(80);
    p.frame1_offset = r.u32_();
    p.frame2_offset = r.u32_();
  }
  p.pace_ms = p.speed_ms;
  return r.ok;
}

void reset_player(FlicPlayer& p, int decoder_set) {
  (void)decoder_set;  // one set exists
  p = FlicPlayer{};
  p.decoders = FlicDecoderSets[0];
}

// Ends the animation after a frame that cannot be read: the current frame
// becomes the last and looping stops, so callers waiting for the end move on.
int stop_playing(FlicPlayer& p, int result) {
  p.frame = p.frames;
  p.mode &= ~u32(FLIC_LOOP | FLIC_LOADING);
  return result;
}

bool read_at(FlicPlayer& p, size_t offset, u8* to, size_t n) {
  return std::fseek(p.file, long(offset), SEEK_SET) == 0 && std::fread(to, 1, n, p.file) == n;
}

// Decodes the sub-chunks of a frame whose bytes after its 16-byte header
// are `body`.
int decode_frame(FlicPlayer& p, u32 chunks, std::span<const u8> body) {
  ByteReader r(body);
  for (u32 i = 0; i < chunks; ++i) {
    size_t at = r.pos;
    u32 size = r.u32_();
    u16 type = r.u16_();
    if (!r.ok || size < FLIC_CHUNK_HEADER_SIZE || !range_ok(at, size, body.size())) return FLIC_BAD_CHUNK;
    std::span<const u8> data = body.subspan(at + FLIC_CHUNK_HEADER_SIZE, size - FLIC_CHUNK_HEADER_SIZE);
    int result = FLIC_OK;
    switch (type) {
      case FLIC_COLOUR_256: result = p.decoders[0](p, data); break;
      case FLIC_COLOUR_64: result = p.decoders[1](p, data); break;
      case FLIC_WORD_DELTA: result = p.decoders[2](p, data); break;
      case FLIC_BYTE_RUN: result = p.decoders[3](p, data); break;
      case FLIC_COPY: result = p.decoders[4](p, data); break;
      case FLIC_BYTE_DELTA: result = p.decoders[5](p, data); break;
      case FLIC_BLACK:
      case FLIC_STAMP: break;
      default: return FLIC_UNKNOWN_CHUNK;
    }
    if (result != FLIC_OK) return result;
    r.seek(at + size);
  }
  return FLIC_OK;
}

struct FrameHead {
  u32 size;
  u16 type;
  u16 chunks;
};

FrameHead frame_head(std::span<const u8> bytes) {
  return {get_u32le(&bytes[0]), get_u16le(&bytes[4]), get_u16le(&bytes[6])};
}

// The next frame from the data held in memory (the image, or the whole
// file once loaded).
int next_frame_in_memory(FlicPlayer& p) {
  if (!range_ok(p.read_pos, FLIC_FRAME_HEADER_SIZE, p.data_size)) return stop_playing(p, FLIC_BAD_CHUNK);
  FrameHead h = frame_head({p.data + p.read_pos, FLIC_FRAME_HEADER_SIZE});
  if (h.type != FLIC_FRAME_TYPE) return stop_playing(p, FLIC_BAD_FRAME_TYPE);
  if (h.size < FLIC_FRAME_HEADER_SIZE || !range_ok(p.read_pos, h.size, p.data_size))
    return stop_playing(p, FLIC_BAD_CHUNK);
  ++p.frame;
  std::span<const u8> body(p.data + p.read_pos + FLIC_FRAME_HEADER_SIZE, h.size - FLIC_FRAME_HEADER_SIZE);
  p.read_pos += h.size;
  return decode_frame(p, h.chunks, body);
}

// The next frame read from the file into the frame buffer, or, while a whole
// file is loading, into its place in the buffer.
int next_frame_from_file(FlicPlayer& p, size_t offset, u8* to, size_t room) {
  u8 head[FLIC_FRAME_HEADER_SIZE];
  if (!read_at(p, offset, head, sizeof head)) return stop_playing(p, FLIC_BAD_CHUNK);
  FrameHead h = frame_head(head);
  if (h.type != FLIC_FRAME_TYPE) return stop_playing(p, FLIC_BAD_FRAME_TYPE);
  if (h.size > FLIC_FRAME_BUFFER && !(p.mode & FLIC_LOADING)) return stop_playing(p, FLIC_FRAME_TOO_LARGE);
  if (h.size < FLIC_FRAME_HEADER_SIZE || h.size > room) return stop_playing(p, FLIC_BAD_CHUNK);
  std::memcpy(to, head, sizeof head);
  size_t rest = h.size - FLIC_FRAME_HEADER_SIZE;
  if (std::fread(to + FLIC_FRAME_HEADER_SIZE, 1, rest, p.file) != rest) return stop_playing(p, FLIC_BAD_CHUNK);
  ++p.frame;
  p.read_pos = offset + h.size;
  return decode_frame(p, h.chunks, {to + FLIC_FRAME_HEADER_SIZE, rest});
}

}  // namespace

int flic_open(std::string_view path, FlicPlayer& p, int decoder_set, u32 flags) {
  reset_player(p, decoder_set);
  p.name = std::string(path);
  p.file = zulfopen(path, "rb");
  if (!p.file) return FLIC_CANNOT_OPEN;
  std::fseek(p.file, 0, SEEK_END);
  long size = std::ftell(p.file);
  p.file_size = size > 0 ? size_t(size) : 0;
  p.mode = flags & (FLIC_LOOP | FLIC_IN_MEMORY);

  u8 header[FLIC_HEADER_SIZE];
  if (!read_at(p, 0, header, sizeof header) || !read_header(p, header)) {
    flic_close(p);
    return FLIC_BAD_MAGIC;
  }
  // The whole file in the mto area when it fits, else a frame buffer of
  // level memory.
  if ((p.mode & FLIC_IN_MEMORY) && round8(p.file_size) <= pool_room()) {
    flic_buffer = {static_cast<u8*>(pool_mto_alloc(p.file_size)), p.file_size};
  } else if (FLIC_FRAME_BUFFER <= pool_room()) {
    p.mode &= ~u32(FLIC_IN_MEMORY);
    flic_buffer = {static_cast<u8*>(pool_level_alloc(FLIC_FRAME_BUFFER)), FLIC_FRAME_BUFFER};
  } else {
    flic_close(p);
    return FLIC_NO_MEMORY;
  }
  p.data = flic_buffer.data;
  p.data_size = flic_buffer.size;
  p.read_pos = p.frame1_offset;
  if (p.mode & FLIC_IN_MEMORY) {
    std::memcpy(flic_buffer.data, header, sizeof header);
    p.bytes_to_load = p.file_size;
    p.mode |= FLIC_LOADING;
  }
  return FLIC_OK;
}

int flic_open_memory(std::span<const u8> image, FlicPlayer& p, int decoder_set) {
  reset_player(p, decoder_set);
  if (image.size() < FLIC_HEADER_SIZE || !read_header(p, image.first(FLIC_HEADER_SIZE))) return FLIC_BAD_MAGIC;
  p.mode = FLIC_IN_MEMORY;
  p.data = image.data();
  p.data_size = image.size();
  p.file_size = image.size();
  p.read_pos = p.frame1_offset;
  return FLIC_OK;
}

int flic_next_frame(FlicPlayer& p) {
  if (!p.data) return FLIC_OK;
  if (p.mode & FLIC_LOADING) {
    if (p.bytes_to_load == p.file_size) {
      // The first frame at once, into its place in the buffer.
      size_t at = p.read_pos;
      if (at > p.data_size) return stop_playing(p, FLIC_BAD_CHUNK);
      int result = next_frame_from_file(p, at, flic_buffer.data + at, p.data_size - at);
      p.load_pos = p.read_pos;
      p.bytes_to_load = p.file_size - p.load_pos;
      if (p.bytes_to_load == 0) p.mode &= ~u32(FLIC_LOADING);
      return result;
    }
    // Then the rest of the file, one step per call.
    size_t n = std::min(FLIC_LOAD_STEP, p.bytes_to_load);
    if (std::fread(flic_buffer.data + p.load_pos, 1, n, p.file) != n) return stop_playing(p, FLIC_BAD_CHUNK);
    p.load_pos += n;
    p.bytes_to_load -= n;
    if (p.bytes_to_load == 0) p.mode &= ~u32(FLIC_LOADING);
    return FLIC_OK;
  }
  if (!(p.mode & FLIC_LOOP)) {
    if (p.frame == p.frames) return FLIC_OK;
  } else if (p.frame > p.frames) {
    // Past the ring frame: back to the second frame.
    p.read_pos = p.frame2_offset;
    p.frame = 1;
  }
  if (p.mode & FLIC_IN_MEMORY) return next_frame_in_memory(p);
  return next_frame_from_file(p, p.read_pos, flic_buffer.data, flic_buffer.size);
}

int flic_finished(const FlicPlayer& p) { return p.frame == p.frames ? 1 : 0; }

void flic_close(FlicPlayer& p) {
  if (p.file) std::fclose(p.file);
  p.file = nullptr;
}

void flic_forget_buffer() { flic_buffer = FlicBuffer{}; }
