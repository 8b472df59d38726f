// The movie player bound to the game: the display and sound objects, the
// callbacks, and a message loop that steps the movie while no message waits,
// so the window keeps answering. No key stops a movie. The 16-bit display
// takes the palette through its colour lookup and converts each frame row
// to its pixels.
#include "platform/movie_play.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "d3d/back_surface.h"
#include "movie/movie.h"
#include "platform/display.h"
#include "platform/voice.h"
#include "platform/window.h"
#include "render/palette_fx.h"
#include "shell/files/data_paths.h"
#include "shell/run/error_log.h"

namespace {

// A blit still drawing is asked again, but not for ever.
constexpr int kBlitRetries = 1000;

bool display_is_16bit() {
  if (!display.primary) return false;
  DDSURFACEDESC desc{};
  desc.dwSize = sizeof desc;
  return display.primary->GetSurfaceDesc(&desc) == DD_OK && desc.ddpfPixelFormat.dwRGBBitCount == 16;
}

u8 widen(u8 v) { return u8((v << 2) | (v >> 4)); }

// Where a frame rectangle lands on the primary.
RECT target_rect(u32 width, u32 height, i32 x, i32 y) {
  POINT p{x, y};
  ClientToScreen(platform_window.window, &p);
  RECT r{0, 0, LONG(width), LONG(height)};
  OffsetRect(&r, p.x, p.y);
  return r;
}

}  // namespace

void* movie_alloc_cb(u32 size) { return std::malloc(size); }

void movie_free_cb(void* memory) { std::free(memory); }

int movie_read_cb(void* file, void* buffer, u32 count) {
  return std::fread(buffer, 1, count, static_cast<FILE*>(file)) == count ? 1 : 0;
}

void movie_palette_cb(const u8* rgb, u32 start, u32 count) {
  if (count == 0 || start >= 256) return;
  count = std::min(count, 256 - start);
  PALETTEENTRY entries[256];
  for (u32 i = 0; i < count; ++i) {
    const u8* c = rgb + 3 * (start + i);
    entries[i] = PALETTEENTRY{widen(c[0]), widen(c[1]), widen(c[2]), 0};
  }
  if (display.palette) display.palette->SetEntries(0, start, count, entries);
}

void movie_blit_cb(IDirectDrawSurface* surface, u32, u32, u32 source_x, u32 source_y, u32 region_width,
                   u32 region_height, i32 target_x, i32 target_y) {
  if (!display.primary || !surface) return;
  RECT source{LONG(source_x), LONG(source_y), LONG(source_x + region_width), LONG(source_y + region_height)};
  RECT target = target_rect(region_width, region_height, target_x, target_y);
  for (int i = 0; i < kBlitRetries; ++i)
    if (display.primary->Blt(&target, surface, &source, DDBLT_WAIT, nullptr) != DDERR_WASSTILLDRAWING) return;
}

void movie_palette_cb16(const u8* rgb, u32 start, u32 count) {
  if (count == 0 || start >= 256) return;
  count = std::min(count, 256 - start);
  for (u32 i = 0; i < count; ++i) {
    const u8* c = rgb + 3 * (start + i);
    ColourLookup16[start + i] = pack_rgb(widen(c[0]), widen(c[1]), widen(c[2]));
  }
}

void movie_blit_cb16(IDirectDrawSurface* surface, u32, u32, u32 source_x, u32 source_y, u32 region_width,
                     u32 region_height, i32 target_x, i32 target_y) {
  if (!display.primary || !surface) return;
  DDSURFACEDESC from{}, to{};
  from.dwSize = to.dwSize = sizeof(DDSURFACEDESC);
  if (surface->Lock(nullptr, &from, DDLOCK_WAIT, nullptr) != DD_OK) return;
  if (display.primary->Lock(nullptr, &to, DDLOCK_WAIT, nullptr) != DD_OK) {
    surface->Unlock(nullptr);
    return;
  }
  // The rectangle, cut to both surfaces.
  const RECT t = target_rect(region_width, region_height, target_x, target_y);
  const i64 x0 = std::max<i64>(t.left, 0);
  const i64 y0 = std::max<i64>(t.top, 0);
  const i64 x1 = std::min<i64>({t.right, i64(to.dwWidth), i64(t.left) + i64(from.dwWidth) - i64(source_x)});
  const i64 y1 = std::min<i64>({t.bottom, i64(to.dwHeight), i64(t.top) + i64(from.dwHeight) - i64(source_y)});
  const u8* pixels = static_cast<const u8*>(from.lpSurface);
  u8* screen = static_cast<u8*>(to.lpSurface);
  for (i64 y = y0; y < y1; ++y) {
    const u8* in = pixels + size_t(source_y + (y - t.top)) * size_t(from.lPitch) + size_t(source_x + (x0 - t.left));
    convert_row16(reinterpret_cast<u16*>(screen + size_t(y) * size_t(to.lPitch) + 2 * size_t(x0)), in,
                  int(x1 - x0));
  }
  display.primary->Unlock(nullptr);
  surface->Unlock(nullptr);
}

bool movie_file_playing = false;

void PlayMovieFile(const char* name) {
  FILE* file = zulfopen(name, "rb");
  if (!file) {
    error_log("Cannot open movie file");
    return;
  }
  display_clear();
  const bool wide = display_is_16bit();
  SetMovieMemoryCallbacks(movie_alloc_cb, movie_free_cb);
  SetMovieBlitCallback(wide ? movie_blit_cb16 : movie_blit_cb);
  SetMovieReadCallback(movie_read_cb);
  SetMoviePaletteCallback(wide ? movie_palette_cb16 : movie_palette_cb);
  SetMovieScreen(640, 480, 640, 0, nullptr, 0, 0, nullptr, 0);
  SetMovieSoundObject(voice_state.sound_ok ? voice_state.direct_sound : nullptr);
  SetMovieDirectDraw(display.dd);
  // A failed preparation makes the first step fail.
  PrepMovie(file, -1, -1, 0);
  movie_file_playing = true;
  // The movie's end is kept here rather than posted as a quit, so a quit
  // that was the game's own is not taken for it.
  MSG msg;
  for (;;) {
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (StepMovie() != 0) break;
      continue;
    }
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
      // The game is closing: the quit stays for the main loop.
      PostQuitMessage(int(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  movie_file_playing = false;
  std::fclose(file);
  EndMovie();
  display_clear();
  palette_set_black();
}
