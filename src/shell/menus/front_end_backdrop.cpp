// The front end's resources and backdrops: the options bank, the options
// movie or the default picture behind the menu, the numbered GIF backdrops
// and the music.
#include <cstdio>
#include <cstring>

#include "render/gif.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "shell/files/bank.h"
#include "shell/bytes.h"
#include "shell/files/data_paths.h"
#include "shell/run/error_log.h"
#include "shell/menus/front_end.h"
#include "shell/memory/mem_heap.h"
#include "shell/memory/mem_pool.h"
#include "shell/files/readbin.h"

namespace {

constexpr const char* kOptionsBank = "MISC\\OPTIONS.BNI";
constexpr const char* kOptionsMovie = "MISC\\FLIC\\ZUL12.FLC";

FrontEndState& fe = front_end;

}  // namespace

void options_bank_load() {
  if (fe.bank_loaded) return;
  bank_load(kOptionsBank);
  fe.bank_loaded = 1;
  fe.intro1a = bank_get_item("INTRO1A");
  // Movies are decoded into a buffer of their own, taken now while level
  // memory holds nothing above the bank (the movies' files go into the mto
  // area above it).
  fe.movie_frame = static_cast<u8*>(pool_level_alloc(SCREEN_PIXELS));
}

const u8* options_picture_take() {
  if (!fe.zulopt) {
    // A palette image of the whole view.
    const std::span<const u8> item = bank_get_item("ZULOPT");
    if (!range_ok(0, PALETTE_IMAGE_HEADER + SCREEN_PIXELS, item.size()) ||
        get_u16le(item.data() + 768) != SCREEN_W || get_u16le(item.data() + 770) != SCREEN_H)
      error_bad_data(kOptionsBank);
    fe.zulopt = item.data();
  }
  return fe.zulopt;
}

void movie_buffer_attach() {
  fe.movie = fe.movie_frame;
  std::memset(fe.movie, 0, SCREEN_PIXELS);
  fe.player.dest = fe.movie;
  fe.player.dest_pitch = SCREEN_PITCH;
  fe.player.dest_size = SCREEN_PIXELS;
}

void movie_close() {
  if (!fe.movie) return;
  flic_close(fe.player);
  flic_forget_buffer();
  fe.movie = nullptr;
}

int options_movie_open(std::string_view path) {
  movie_close();
  if (!fe.movie_frame || flic_open(path, fe.player, 0, FLIC_IN_MEMORY) != FLIC_OK) return 0;
  movie_buffer_attach();
  return 1;
}

void options_backdrop_open() {
  options_movie_open(kOptionsMovie);
  if (!fe.movie && !fe.zulopt) options_picture_take();
  if (!fe.movie && fe.zulopt) palette_set_upper(PaletteBytes(fe.zulopt, 768));
}

void backdrop_free() {
  if (fe.gif_palette) MemFree(fe.gif_palette);
  if (fe.gif_pixels) MemFree(fe.gif_pixels);
  fe.gif_palette = fe.gif_pixels = nullptr;
}

void backdrop_next() {
  backdrop_free();
  ++fe.backdrop;
  char name[32];
  std::snprintf(name, sizeof name, "MISC\\VUDA_%3.3d.GIF", int(fe.backdrop));
  if (FILE* f = zulfopen(name, "rb")) {
    GifImage image{};
    const int result = gif_read(f, image);
    std::fclose(f);
    if (result == GIF_OK && image.width == SCREEN_W && image.height == SCREEN_H) {
      fe.gif_palette = image.palette;
      fe.gif_pixels = image.pixels;
      return;
    }
    if (result == GIF_OK) gif_free(image);
  }
  fe.backdrop = fe.backdrop <= 1 ? -1 : 0;
}
