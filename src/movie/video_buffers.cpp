// The two video buffers: set up by the movie, locked around each frame
// decode, and the shown frame handed to the display: the host's blit
// callback, or the screen window when the frame carries display flags and
// there is a window.
#include <utility>

#include "movie/movie_player.h"
#include "movie/video_decode.h"
#include "shell/bytes.h"

void movie_video_release() {
  MovieVideoBuffers& v = movie_player.video;
  if (v.front) v.front->Release();
  if (v.back) v.back->Release();
  v = MovieVideoBuffers{};
  mve_video = MveVideo{};
}

namespace {

IDirectDrawSurface* make_buffer(u32 width, u32 rows, bool true_colour) {
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = width;
  desc.dwHeight = rows;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  desc.ddpfPixelFormat = true_colour
                             ? DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0}
                             : DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_PALETTEINDEXED8 | DDPF_RGB, 8, 0, 0, 0, 0};
  IDirectDrawSurface* s = nullptr;
  if (movie_player.dd->CreateSurface(&desc, &s, nullptr) != DD_OK) return nullptr;
  return s;
}

// Locks a buffer; null when it cannot be locked or its rows are not the
// ones the decoders expect.
u8* lock_buffer(IDirectDrawSurface* s, u32 pitch) {
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  if (s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return nullptr;
  if (desc.lPitch != i32(pitch)) {
    s->Unlock(nullptr);
    return nullptr;
  }
  return static_cast<u8*>(desc.lpSurface);
}

}  // namespace

i32 movie_video_buffers_make(u32 width_blocks, u32 rows, u32 count, bool true_colour) {
  movie_video_release();
  MovieVideoBuffers& v = movie_player.video;
  const u32 width = width_blocks * 8;
  v.front = make_buffer(width, rows, true_colour);
  v.back = v.front ? make_buffer(width, rows, true_colour) : nullptr;
  if (!v.back) {
    movie_video_release();
    return MOVIE_VIDEO_BUFFERS;
  }
  v.width = width;
  v.rows = rows;
  v.true_colour = true_colour;
  mve_geometry_set(width_blocks, rows, count, true_colour ? 2 : 1);
  return MOVIE_OK;
}

i32 movie_video_setup(u8 version, std::span<const u8> data) {
  MoviePlayer& m = movie_player;
  const size_t needed = version == 0 ? 4 : version == 1 ? 6 : 8;
  if (data.size() < needed) return MOVIE_INVALID;
  const u32 width_blocks = get_u16le(data.data());
  const u32 height_blocks = get_u16le(data.data() + 2);
  const u32 count = version >= 1 ? get_u16le(data.data() + 4) : 1;
  const bool true_colour = version >= 2 && get_u16le(data.data() + 6) != 0;
  movie_video_release();
  if (width_blocks == 0 || height_blocks == 0 || count == 0) return MOVIE_VIDEO_BUFFERS;
  const u32 pixel = true_colour ? 2 : 1;
  const u32 width = width_blocks * 8;
  u32 rows = height_blocks * count * 8;
  if (m.display_mode != 0) rows /= 2;
  // The screen must hold the movie (checked before the buffers are made, so
  // a lying size never asks for a huge buffer): the frame's bytes as the
  // screen takes them.
  u32 needed_width = u32(u64(width * pixel) * 4 / movie_bytes_per_pixel()) & ~15u;
  if (true_colour) needed_width /= 2;
  const u64 wide = u64(needed_width) + u64(m.x > 0 ? m.x : 0);
  const u64 tall = u64(rows) + u64(m.y > 0 ? m.y : 0);
  if (wide > u64(i64(m.screen.width)) || tall > u64(i64(m.screen.height)) ||
      (true_colour && !m.screen.true_colour_capable))
    return MOVIE_SCREEN_TOO_SMALL;
  return movie_video_buffers_make(width_blocks, rows, count, true_colour);
}

i32 movie_decode_frame(u8 opcode, u8 version, std::span<const u8> data) {
  MoviePlayer& m = movie_player;
  MovieVideoBuffers& v = m.video;
  if (opcode == 17 && version < 3) return MOVIE_INVALID;
  if (data.size() < 14 || !v.back) return MOVIE_INVALID;
  if (opcode == 16 && (!m.have_change_bits || !m.have_block_map)) return MOVIE_INVALID;
  if (opcode == 17 && (!m.have_block_map || (v.true_colour && m.display_mode != 0))) return MOVIE_INVALID;
  const u32 x = get_u16le(data.data() + 4), y = get_u16le(data.data() + 6);
  const u32 w = get_u16le(data.data() + 8), h = get_u16le(data.data() + 10);
  if (data[12] & 1) std::swap(v.front, v.back);
  const u32 pitch = mve_video.geometry.pitch;
  u8* back = lock_buffer(v.back, pitch);
  u8* other = back ? lock_buffer(v.front, pitch) : nullptr;
  if (!other) {
    if (back) v.back->Unlock(nullptr);
    return MOVIE_SURFACE_LOST;
  }
  mve_video.back = back;
  mve_video.other = other;
  mve_video.size = size_t(pitch) * v.rows;
  const std::span<const u8> coded = data.subspan(14);
  bool ok = false;
  if (opcode == 6) {
    ok = mve_decode_values(coded, x, y, w, h);
  } else if (opcode == 16) {
    ok = mve_decode_changed(m.change_bits, m.block_map, coded, x, y, w, h);
  } else if (v.true_colour) {
    ok = mve_decode_blocks16(m.block_map, coded, x, y, w, h);
  } else {
    const u32 variant = m.display_mode & 3;
    ok = variant == 1 || variant == 2 ? mve_decode_blocks8_half(m.block_map, coded, x, y, w, h)
                                      : mve_decode_blocks8(m.block_map, coded, x, y, w, h);
  }
  v.back->Unlock(nullptr);
  v.front->Unlock(nullptr);
  mve_video.back = mve_video.other = nullptr;
  // The remembered blocks go with the frame that used them.
  m.have_change_bits = m.have_block_map = false;
  m.change_bits = {};
  m.block_map = {};
  return ok ? MOVIE_OK : MOVIE_INVALID;
}

namespace {

void draw_frame(u32 flags) {
  MoviePlayer& m = movie_player;
  MovieVideoBuffers& v = m.video;
  if (!v.back) return;
  const MveRegion& r = mve_video.region;
  const bool bit2 = (m.display_mode & 4) != 0;
  const i32 frame_bytes = i32(v.width * (v.true_colour ? 2 : 1));
  i32 x = m.x, y = m.y;
  if (x < 0) x = (m.screen.width - (v.true_colour ? frame_bytes / 2 : frame_bytes)) / 2;
  if (y < 0) y = (m.screen.height - i32(bit2 ? v.rows * 2 : v.rows)) / 2;
  if (bit2) y /= 2;
  x = (v.true_colour ? x * 2 : x) & ~3;
  // The direct copy is the one for four screen bytes to four frame bytes.
  const bool four = movie_bytes_per_pixel() == 4;
  if (flags != 0 && m.screen.window_base && four) {
    const u32 pitch = mve_video.geometry.pitch;
    if (const u8* pixels = lock_buffer(v.back, pitch)) {
      mve_show_frame_direct(pixels, pitch, v.rows, r.x_bytes, r.y_rows, r.width_bytes, r.height_rows, x, y, flags);
      v.back->Unlock(nullptr);
    }
    return;
  }
  // The host's blit takes pixels: the decoded region, or with another
  // divisor the frame's whole width.
  const u32 pixel = v.true_colour ? 2 : 1;
  const u32 from = four ? r.x_bytes / pixel : 0, across = four ? r.width_bytes / pixel : v.width;
  if (m.blit)
    m.blit(v.back, v.width, v.rows, from, r.y_rows, across, r.height_rows, x / i32(pixel) + i32(from),
           y + i32(r.y_rows));
}

}  // namespace

i32 movie_show_frame(u8 version, std::span<const u8> data) {
  MoviePlayer& m = movie_player;
  if (data.size() < (version >= 1 ? 6u : 4u)) return MOVIE_INVALID;
  const u32 start = get_u16le(data.data());
  const u32 count = get_u16le(data.data() + 2);
  const u32 flags = version >= 1 ? get_u16le(data.data() + 4) : 0;
  if (start + count > 256) return MOVIE_INVALID;
  ++m.frames_shown;
  const MoviePaletteCb palette = m.palette_cb ? m.palette_cb : mve_default_palette_cb;
  const bool pending = m.have_change_bits;
  const bool colours = !m.video.true_colour;
  const bool blackout = count != 0 && !pending && !m.screen.true_colour_capable;
  if (colours) palette(blackout ? m.black : m.palette, start, count);
  if (pending) {
    // A change-bit block no frame used: nothing is drawn.
  } else if (m.late && count == 0) {
    ++m.frames_skipped;
    m.skip_marker = true;
  } else {
    draw_frame(flags);
  }
  if (colours && blackout) palette(m.palette, start, count);
  return MOVIE_OK;
}
