// The 16-bit display of d3dgame: every 8-bit colour index of the game's
// drawing becomes a 16-bit pixel through one lookup table, and all drawing
// goes into the back surface, the display's draw target (platform/display.h:
// the attached back buffer with page flipping, else the primary), which
// Direct3D renders into as well.
#pragma once

#include "shell/types.h"
#include "sys/ddraw.h"

// One 16-bit pixel per colour index, in the display's pixel format; all zero
// (black) until the first palette set.
extern u16 ColourLookup16[256];
// The palette as set, without brightness: blue, green, red, a spare byte.
extern u8 RgbxPalette[256][4];
// The packer of the display's pixel format (8-bit channels in).
extern u16 (*pack_rgb)(u8 red, u8 green, u8 blue);
u16 pack_rgb565(u8 red, u8 green, u8 blue);
u16 pack_rgb555(u8 red, u8 green, u8 blue);
// A pixel of the display's format widened to 8-bit channels (the bits the
// format drops are 0): what pack_rgb packs back to the same pixel.
void pixel_channels(u16 pixel, int& red, int& green, int& blue);

// The translucent tints {blue, green, red, level}, set at level start; the
// level byte is the tint's alpha. Every level sets the first four (its four
// blend colours); a level with more blend tables (the free fall's whites and
// yellows, the stream's 384 wall tables) sets a tint for each, so that its
// translucent codes past the fourth keep their own colours.
constexpr int TINT_ENTRIES = 384;
extern u8 TintTable[TINT_ENTRIES][4];
// The tints in use: 4, or more where the level set more.
extern int TintCount;
// Clears every tint and leaves the four of a level.
void tints_reset();
// Tint k (below TINT_ENTRIES) from a colour given as red, green, blue and its
// level; a tint past those in use takes them up to it.
void tint_set(int k, u8 red, u8 green, u8 blue, u8 level);
// The tint of translucent tint number n: its own while it is in use, else
// n & 3 (the first four).
const u8* tint_entry(int n);

constexpr int VIEW16_W = 600;
constexpr int VIEW16_H = 360;
constexpr int VIEW16_X = 20;  // where present_frame puts the view
constexpr int VIEW16_Y = 60;

struct BackSurfaceState {
  IDirectDraw2* dd2;
  u32 red_mask;    // of the display: 0xF800 or 0x7C00
  u32 green_mask;  // 0x07E0 or 0x03E0
  DDSURFACEDESC desc;  // filled by the last lock
  i32 locked;
  i32 view_origin[2];      // top-left of the 600 x 360 view in the surface
  i32 previous_origin[2];  // where the view was before
  // Set by a command-line switch: the primary display driver, no hardware
  // 3D devices.
  i32 ForceEmulation;
};

extern BackSurfaceState back_surface;

// The pixel address of the view's top-left corner and the pitch in bytes.
// A second lock gives the same values again; DD_OK, or the failure with the
// outputs unwritten (also when the surface cannot hold the view).
HRESULT backsurface_lock(u8** pixels, int* pitch);
// Ends every lock there is.
void backsurface_unlock();
// Moves the view, held so that all of it stays on the 640 x 480 surface.
void view_origin_set(int x, int y);

// Entries start..start + count - 1 of the lookup and of RgbxPalette from
// colours {blue, green, red, spare} as set; the lookup gets the brightness.
// A flash in force no longer covers those entries.
void colour_lookup_set(int start, int count, const u8 (*colours)[4]);
// The palette flash (a hit's red, a blast's white): entries 1..255 of the
// lookup again from the colours given, with the brightness setting only, and
// the flash kept for the presents, which add it to the whole view (the 3D
// scene's textures and backdrops do not follow the palette, so the flash is
// added to the finished picture, as the 8-bit palette adds it to every
// colour of it). RgbxPalette keeps the colours as set.
void colour_lookup_flash(int amount, int extra_red, const u8 (*colours)[4]);

// The flash in force: added to every channel (red: red) of the view's
// pixels. It covers entries 1..255 (never entry 0) until they are set anew,
// and ends with a flash of 0 or once none is covered. The 16-bit view keeps
// no colour indices: a pixel stays as it is when its colour is the colour
// of an entry the flash does not cover and of none it covers.
// The flash is added once to each frame drawn: a frame presented again as
// it stands (under the pause box, or not drawn to catch up with the clock)
// already carries it.
struct ViewFlash {
  int add;  // 0..255
  int red;  // add and the extra red, 0..510
  u64 covered[4];  // the entries under the flash, a bit each
  int redrawn;     // the view was drawn anew since the last present
};
extern ViewFlash view_flash;
// The view is being drawn anew for a frame (from its backdrop up).
void view_redrawn();
// At a present: adds the flash in force to the view's pixels in the back
// surface (under a lock of its own) when the view was drawn anew since the
// last present; nothing without a flash.
void view_flash_apply();

// Palette converters: n RGB triplets in, each channel with the brightness
// setting added (x 16, capped at 255) when it is not 0.
void palette_entries_bright(int n, const u8* rgb, u8* out4);  // r, g, b, fourth byte untouched
void pack_palette565(int n, const u8* rgb, u16* out);
void pack_palette555(int n, const u8* rgb, u16* out);
void pack_palette4444(int n, const u8* rgb, u16* out);  // alpha nibble 0
// pack_palette555 on a display of 5-5-5 pixels, else pack_palette565.
void pack_palette_display(int n, const u8* rgb, u16* out);
u32 rgb_bright(u8 red, u8 green, u8 blue);              // 0x00RRGGBB

// The colour index whose ColourLookup16 pixel lies nearest a pixel, channel
// by channel (the lowest index on a tie).
u8 nearest_colour_index(u16 pixel);

// Converts n colour indices into n pixels (on a processor with 512-bit
// lookups, 32 at a time); the plain loop gives the same pixels on any.
void convert_row16(u16* out, const u8* in, int n);
void convert_row16_plain(u16* out, const u8* in, int n);
// n pixels sampled from a row: pixel i the table's pixel of
// source[offset[i]], the offsets rising (on a processor with 512-bit byte
// permutes, 32 at a time where they lie within 64 bytes); the plain loop
// gives the same pixels on any.
void sample_row16(u16* out, const u8* source, const u32* offset, int n, const u16* table);
void sample_row16_plain(u16* out, const u8* source, const u32* offset, int n, const u16* table);
