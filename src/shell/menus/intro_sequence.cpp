// The start-up sequence: one or two intro pictures with palette fades, or
// the two logo movies, each step advanced once a frame; any key pressed
// after start-up skips it.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "d3d/view16.h"
#include "render/palette_fx.h"
#include "render/screen_buffer.h"
#include "shell/files/bank.h"
#include "shell/files/data_paths.h"
#include "shell/run/error_log.h"
#include "shell/menus/front_end.h"
#include "shell/run/frame_clock.h"
#include "shell/input/keyboard.h"
#include "shell/memory/mem_pool.h"
#include "shell/program.h"
#include "shell/files/readbin.h"
#include "shell/shell_state.h"

namespace {

constexpr size_t kLoadPiece = 262144;
constexpr f32 kHoldEnd = 3.0f;

FrontEndState& fe = front_end;
FrontEndServices& svc = front_end_services;

using Palette = std::array<u8, 768>;

PaletteBytes palette_a(std::span<const u8> picture) { return PaletteBytes(picture.data(), 768); }
PaletteBytes palette_b(std::span<const u8> picture) { return PaletteBytes(picture.data() + INTRO_PALETTE_B, 768); }

void send(const Palette& p) { palette_services.set(0, 256, p.data()); }

void send_black() { send(Palette{}); }

// The picture's stream into the view. A picture too short for its two
// palettes, or whose stream lies, is broken data.
void unpack(std::span<const u8> picture) {
  if (picture.size() < INTRO_STREAM || !rle_unpack(picture.subspan(INTRO_STREAM))) error_bad_data("MISC\\OPTIONS.BNI");
  // d3dgame shows the picture in its 16-bit view.
  if (is_d3dgame()) view16_present(ScreenBuffer);
}

// The first step of the picture forms: the first picture on a black palette.
void show_first(std::span<const u8> picture) {
  frame_clock_step();
  svc.display_clear();
  send_black();
  unpack(picture);
  svc.present_frame();
  fe.intro_timer = 0.0f;
}

void show_palette(const Palette& p) {
  frame_clock_step();
  palette_services.wait_vblank();
  send(p);
}

// Fades and holds: true when the step is done.
bool fade(PaletteBytes p, bool in) {
  fe.intro_timer = std::min(fe.intro_timer + main_clock.frame_time, 1.0f);
  Palette out;
  palette_blend_to_rgb_into(in ? fe.intro_timer : 1.0f - fe.intro_timer, p, 0, 0, 0, out);
  show_palette(out);
  return fe.intro_timer >= 1.0f;
}

bool cross_fade(PaletteBytes from, PaletteBytes to) {
  fe.intro_timer = std::min(fe.intro_timer + main_clock.frame_time * 0.5f, 1.0f);
  Palette out;
  palette_blend_two(fe.intro_timer, from, to, out);
  show_palette(out);
  return fe.intro_timer >= 1.0f;
}

bool hold() {
  fe.intro_timer += main_clock.frame_time;
  frame_clock_step();
  if (fe.intro_timer <= kHoldEnd) return false;
  fe.intro_timer = 0.0f;
  return true;
}

// Moves to the next step when `done`; the last step's end is the step past
// the table.
void next_if(bool done) {
  if (done) ++fe.intro_step;
}

// The step past the last one of each form.
constexpr int kOnePictureOver = 7;
constexpr int kTwoPicturesOver = 10;
constexpr int kMoviesOver = 5;

bool intro_over() {
  if (bank_find("VANTORIC")) return fe.intro_step >= kMoviesOver;
  return fe.intro_step >= (fe.intro2.empty() ? kOnePictureOver : kTwoPicturesOver);
}

// Shows the movie's next frame; true once it has shown its last (or when
// there is no movie).
bool movie_frame() {
  if (!fe.movie) return true;
  flic_next_frame(fe.player);
  copy_rect_to_screen(0, 0, SCREEN_W, SCREEN_H, fe.movie);
  svc.present_frame();
  frame_clock_step();
  return flic_finished(fe.player) != 0;
}

void intro_end(bool movies) {
  if (!movies) send_black();
  frame_clock_step();
  fe.intro_step = 0;
  movie_close();
  svc.display_clear();
  if (!movies && !fe.intro2.empty()) palette_set_black();
  options_backdrop_open();
  shell.intro_running = 0;
}

void progress_bar(size_t done, size_t size) {
  fill_rect(3, 100, 340, 100 + int(u64(done) * 400 / size), 350);
  draw_box(4, 100, 340, 500, 350);
}

}  // namespace

void intro_sequence() {
  const bool movies = bank_find("VANTORIC") != nullptr;
  if (movies) intro_logo_movies();
  else if (fe.intro2.empty()) intro_one_picture();
  else intro_two_pictures();
  const bool skipped = key_flags.any_down && fe.skip_latch;
  if (intro_over() || skipped) {
    if (skipped) level_keys_read();
    intro_end(movies);
  }
  if (!key_flags.any_down) fe.skip_latch = 1;
}

namespace {

// Steps 1 to 4, the same in both picture forms: the first picture shown on
// black, faded in on its palette A, held, cross-faded to its palette B.
// False for the steps after them.
bool first_picture_steps(std::span<const u8> p) {
  switch (fe.intro_step) {
    case 1: show_first(p); ++fe.intro_step; return true;
    case 2: next_if(fade(palette_a(p), true)); return true;
    case 3: next_if(hold()); return true;
    case 4: next_if(cross_fade(palette_a(p), palette_b(p))); return true;
    default: return false;
  }
}

}  // namespace

void intro_one_picture() {
  const std::span<const u8> p = fe.intro1a;
  if (first_picture_steps(p)) return;
  if (fe.intro_step == 5) next_if(hold());
  else if (fe.intro_step == 6) next_if(fade(palette_b(p), false));
}

void intro_two_pictures() {
  const std::span<const u8> p2 = fe.intro2;
  if (first_picture_steps(fe.intro1a)) return;
  switch (fe.intro_step) {
    case 5:
      unpack(p2);
      palette_services.set(0, 256, palette_b(p2).data());
      svc.present_frame();
      fe.intro_timer = 1.0f;  // the hold after it lasts 2 s
      ++fe.intro_step;
      break;
    case 6: next_if(hold()); break;
    case 7: next_if(cross_fade(palette_b(p2), palette_a(p2))); break;
    case 8: next_if(hold()); break;
    case 9: next_if(fade(palette_a(p2), false)); break;
    default: break;
  }
}

void intro_logo_movies() {
  switch (fe.intro_step) {
    case 1: {
      svc.display_clear();
      const u8* picture = options_picture_take();
      palette_set_upper(PaletteBytes(picture, 768));
      copy_rect_to_screen(0, 0, SCREEN_W, SCREEN_H, picture + PALETTE_IMAGE_HEADER);
      svc.present_frame();
      // d3dgame draws straight into the page it shows next, which with page
      // flipping is not the one just shown: the picture goes there too, for
      // the movie's loading bar is drawn over it.
      if (is_d3dgame()) copy_rect_to_screen(0, 0, SCREEN_W, SCREEN_H, picture + PALETTE_IMAGE_HEADER);
      play_logo_movie("MISC\\FLIC\\TOLVA.FLC");
      frame_clock_step();
      fe.intro_timer = 0.0f;
      fe.intro_step = fe.movie ? 2 : 3;
      break;
    }
    case 2:
      next_if(movie_frame());
      break;
    case 3:
      movie_close();
      play_logo_movie("MISC\\FLIC\\OXU.FLC");
      frame_clock_step();
      fe.intro_step = fe.movie ? 4 : kMoviesOver;
      break;
    case 4:
      if (movie_frame()) {
        svc.display_clear();
        fe.intro_step = kMoviesOver;
      }
      break;
    default:
      break;
  }
}

void play_logo_movie(std::string_view path) {
  fe.movie = nullptr;
  FILE* f = zulfopen(path, "rb");
  if (!f) return;
  fe.player = FlicPlayer{};
  std::fseek(f, 0, SEEK_END);
  const long end = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  // A file the mto area cannot hold is passed over like a missing one.
  const size_t size = end > 0 ? size_t(end) : 0;
  if (size == 0 || size > pool_mto_room() || !fe.movie_frame) {
    std::fclose(f);
    return;
  }
  u8* data = static_cast<u8*>(pool_mto_alloc(size));
  for (size_t done = 0; done < size;) {
    const size_t n = std::min(kLoadPiece, size - done);
    if (std::fread(data + done, 1, n, f) != n) {
      std::fclose(f);
      return;
    }
    done += n;
    progress_bar(done, size);
    svc.present_frame();
    svc.pump_messages();
    svc.mouse_update();
    shell.total_ticks += u32(main_clock.steps);
    shell.frame_count += 1;
    if (key_flags.any_down && fe.skip_latch) {
      std::fclose(f);
      return;
    }
    if (!key_flags.any_down) fe.skip_latch = 1;
  }
  std::fclose(f);
  svc.display_clear();
  if (flic_open_memory({data, size}, fe.player, 0) == FLIC_OK) movie_buffer_attach();
}

bool rle_unpack(std::span<const u8> stream) {
  u8* out = ScreenBuffer;
  size_t left = SCREEN_PIXELS;
  size_t at = 0;
  while (at < stream.size()) {
    const int c = i8(stream[at++]);
    if (c == 0) return true;
    const bool literal = c < 0;
    const size_t n = size_t(literal ? -c : c);
    const size_t given = literal ? n : 1;  // bytes of the stream behind the control
    if (given > stream.size() - at) return false;
    const size_t fits = std::min(n, left);
    if (literal) std::memcpy(out, stream.data() + at, fits);
    else std::memset(out, stream[at], fits);
    at += given;
    out += fits;
    left -= fits;
    if (fits < n) return false;
  }
  return false;
}
