// The options menu and the screens it opens: sound, display, help and the
// performance test with its diagnostics page; and the brightness key of play.
//
// Each screen is an overlay the main loop runs while MenuState has its
// number: the options menu 11, sound 2, display 7, help 10, the performance
// test 6. Sub-screens return to the options menu; the options menu returns
// to what it interrupted and writes the configuration file on the way out
// when a setting changed.
#pragma once

#include "render/material.h"
#include "shell/types.h"
#include "sys/ddraw.h"

struct SndSample;

// Values of MenuState.
enum : u8 {
  MENU_SOUND = 2,
  MENU_PERF_TEST = 6,
  MENU_DISPLAY = 7,
  MENU_HELP = 10,
  MENU_OPTIONS = 11,
};

constexpr int OPTIONS_ITEMS = 9;        // swgame; d3dgame adds "Direct3D" as item 8
constexpr int OPTIONS_ITEM_QUIT = 8;    // the last item in swgame
constexpr int SOUND_ITEMS = 3;
constexpr int DISPLAY_ITEMS = 3;
constexpr int HELP_LINES = 18;
constexpr int PERF_TEXTURE_SIDE = 256;
constexpr int PERF_AVERAGE_FRAMES = 3600;
constexpr const char* PROGRAM_VERSION = "1.1";

struct OptionsScreens {
  // Options menu.
  i32 menu_selected;
  u8 svlut[768];  // the palette the menu opened over, sent again on close
  // Sound screen; the selection stays from one visit to the next.
  i32 sound_items;
  i32 sound_selected;
  SndSample* optsong;
  SndSample* optbutt;
  // Display screen.
  i32 display_selected;
  u8 dlut[768];  // the palette it opened over
  u8 slut[768];  // the same with the four test ramps above colour 64
  // Help: the MenuState it returns to.
  u8 help_return;
  // Performance test.
  i32 perf_page;  // 0 the test, 1 the diagnostics
  i32 perf_paused;
  f32 perf_elapsed;  // seconds
  f32 perf_sum;      // frame factors summed for the running average
  i32 perf_count;
  f32 perf_angle;    // degrees; kept from one visit to the next
  u8* perf_texture;  // 256 x 256 bytes while the test is open
  Material perf_material;
  u8 perf_texture_palette[768];  // d3dgame: the texture palette the test's texture replaced
  // Diagnostics page: the primary display driver, and the warnings and
  // their lines drawn so far on the page.
  char driver_description[64];
  char driver_name[32];
  i32 warning_count;
  i32 warning_lines;  // lines of warnings drawn so far
};

extern OptionsScreens options_screens;
// Everything back to the start of the run (tests).
void options_screens_reset();

// What the screens call outside the shell's own state, in one record so that
// a test can watch it; the game's routines unless changed.
struct OptionsServices {
  void (*present_frame)();
  void (*display_clear)();
  void (*config_write)();
  void (*SndPauseAll)();
  void (*SndResumeAll)();
  void (*frontend_music_start)();
  void (*frontend_music_stop)();
  void (*keymap_screen_open)();
  void (*joystick_screen_open)();
  void (*mouse_screen_open)();
  void (*d3d_options_enter)();
  // The traverse level's sniper view shown again after a screen closes over
  // it (null: nothing is called).
  void (*sniper_view_restore)();
  // d3dgame's brightness change: the textures and backdrop surfaces are made
  // again with the new colours (null: nothing to remake).
  void (*textures_flush)();
  void (*backdrop_surfaces_remake)();
};

extern OptionsServices options_services;
// Back to the game's routines.
void options_services_reset();

// The pointer rule of the option screens: when the pointer moved or a button
// is down, the pointer is held to x <= 590 and y <= 350 (written back) and
// the row under it is (y - top) / spacing, truncated toward zero. -1 when the
// pointer is still.
int options_pointer_row(int top, int spacing);
// The text's printf conversions are exactly `kinds`, in order: 'd' an int
// (%d or %i), 'f' a double (%f %F %e %E %g %G). Flags, a width and a
// precision in digits are allowed, and "%%" anywhere; '*', length modifiers
// and every other conversion are not. A language text is only used as a
// format when it passes.
bool format_conversions_are(const char* text, const char* kinds);

// Options menu (F12 in play, item 3 of the front end).
void options_menu_open();
void options_menu();
void options_menu_close();
// Item i centred at row 49 + 36 i.
void options_item_draw(int i, const char* key);

// Sound screen.
void sound_options_open();
void sound_options_screen();
void sound_options_close();
// Row i at 87 + 46 i: the label and a bar of `value` percent.
void sound_slider_draw(int i, const char* key, int value);
void sound_item_draw(int i, const char* key);

// Display screen.
void display_options_open();
void display_options_screen();
void display_options_close();
// The four ramps of 48 colours from colour 64 on, as bands of boxes.
void display_test_pattern();
// Brightness + 1 (after 7 back to 0), the palette sent again (F11 in play).
void brightness_cycle();

// Help pages (F1 in play, item 0 of the options menu).
void help_open();
void help_screen();
void help_close();
// Help line i at row 60 + 16 i: before a tab at x 4, after it at x 150.
void help_line(int i, const char* key);

// Performance test and its diagnostics page.
void perf_test_open();
void perf_test_screen();
void perf_test_close();
// The grid of turning textured triangles.
void perf_test_frame();
// Bar i for a frame step (in 1/30 seconds): its score is 125 / step.
void perf_bar_draw(int i, f32 frame_step);
void diagnostics_screen();
// Enumeration callback: keeps the primary driver's description and name
// (the one without a GUID) and stops there.
BOOL diag_driver_found(GUID* guid, char* description, char* name, void* context);
// A warning text cut at each backslash, one centred line per piece.
void diag_warning_lines(const char* key);
