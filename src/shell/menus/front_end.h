// Room shell/menus: the title menu, the intro, the options menu and every screen it opens, and the menu framework.
//
// The front end (GameMode 0): the title menu with its five items over
// backdrops that change while the player waits, the start-up sequence of
// intro pictures or logo movies, and the ways into a new game, the last
// game, the load list, the options and out of the program.
//
// Its resources come from the bank MISC\OPTIONS.BNI and from files under
// MISC\: INTRO1A and INTRO2 (intro pictures), ZULOPT (the default backdrop
// picture), MAINSONG (the music), VANTORIC (present: the start-up sequence
// plays the logo movies), the movies MISC\FLIC\ZUL12.FLC (the options movie),
// TOLVA.FLC and OXU.FLC (the logos), and the backdrops MISC\VUDA_<nnn>.GIF.
#pragma once

#include <span>
#include <string_view>

#include "render/flic.h"
#include "shell/types.h"

struct SndSample;

// An intro picture: two palettes, then a byte-run stream of the view.
constexpr size_t INTRO_PALETTE_B = 768;
constexpr size_t INTRO_STREAM = 1536;

struct FrontEndState {
  i32 selected;        // 0..4; 0 only while the last game's save is valid
  i32 lastgame_valid;  // SAVES\LASTGAME.SAV passed its check
  f32 idle_timer;      // seconds since the last menu input or backdrop change
  i32 backdrop;        // -1: no GIF backdrops exist; 0: the default; n: VUDA_<n>.GIF
  // The GIF backdrop (heap blocks, owned here).
  u8* gif_palette;
  u8* gif_pixels;
  // The options bank and the entries taken from it.
  i32 bank_loaded;
  std::span<const u8> intro1a;
  std::span<const u8> intro2;  // empty when the bank has none
  const u8* zulopt;            // the default backdrop picture (palette image), or null
  // The options movie: its 600 x 360 frame buffer while one is open.
  u8* movie;
  u8* movie_frame;  // the frame buffer, taken with the bank
  FlicPlayer player;
  SndSample* music;
  // The start-up sequence.
  i32 intro_step;  // 0: not running, else the step (from 1)
  f32 intro_timer;
  i32 skip_latch;  // set on every frame without a key down
  i32 level_select;  // 0, or a level number 3..8 picked with the digit keys
};

extern FrontEndState front_end;

// What the front end calls outside the shell's own state, in one record so
// that a test can watch it; the game's routines unless changed.
struct FrontEndServices {
  void (*present_frame)();
  void (*display_clear)();
  void (*pump_messages)();
  void (*mouse_update)();
  int (*save_probe_valid)(std::string_view path);
  int (*load_game)(std::string_view path);
  void (*new_game_reset)();
  void (*copy_level_files)(int level);
  void (*stats_enter)(int briefing_only);
  void (*load_screen_open)();
  void (*options_menu_open)();
  void (*fall3d_load)();
  void (*stream_load)();
  void (*traverse_load)(int restored);
  f32 (*perf_check)();
  void (*message_screen)(std::string_view text);
};

extern FrontEndServices front_end_services;
// Back to the game's routines.
void front_end_services_reset();

// Enters the front end (GameMode 0); show_intro 1 runs the start-up sequence
// first.
void options_enter(int show_intro);
// One front-end frame.
void options_main();
// Releases everything the front end holds (before any other part starts,
// and at quit).
void frontend_leave();

// Loads the options bank once, with the frame buffer of the options movie.
void options_bank_load();
// The options movie, or else the ZULOPT picture, as the default backdrop.
void options_backdrop_open();
// The ZULOPT picture (a palette image of the whole view), taken from the bank
// on first use; missing or of another size: fatal.
const u8* options_picture_take();
// Opens the movie whole into the mto area; 1 when it opened.
int options_movie_open(std::string_view path);
// The player just opened decodes into the movie buffer, cleared: the movie
// exists from now on.
void movie_buffer_attach();
// Closes the movie there is, if any.
void movie_close();
void frontend_music_start();
void frontend_music_stop();
// Frees the GIF backdrop, then loads the next one (or goes back to the
// default backdrop, or to none when there are no GIF backdrops).
void backdrop_next();
void backdrop_free();

// One frame of the start-up sequence.
void intro_sequence();
void intro_one_picture();
void intro_two_pictures();
void intro_logo_movies();
// Loads the movie whole, drawing a progress bar; no movie when it cannot be
// loaded or a key skips it.
void play_logo_movie(std::string_view path);
// Unpacks a byte-run stream into the view: a signed control byte c, c < 0
// followed by -c bytes copied as they are, c > 0 followed by one byte written
// c times, 0 the end. False when the stream runs past its bytes or past the
// view: what lies inside both is written, nothing beyond them.
bool rle_unpack(std::span<const u8> stream);

// The digit keys 3..8 newly pressed pick that level (the highest wins).
void level_keys_read();
// A new game straight into the traverse level of that level number.
void level_select_start(int level_number);
