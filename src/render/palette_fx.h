// Palette effects of the 8-bit display: palette arithmetic, fades paced by
// the menu frame clock, flashes, the strobe and the white-out.
//
// A palette is 256 RGB triples, 8 bits a component (768 bytes).
#pragma once

#include <span>

#include "shell/types.h"

using PaletteBytes = std::span<const u8, 768>;
using PaletteOut = std::span<u8, 768>;

// The display services these effects use, kept in one record so that a test
// can watch them; they are the platform's palette and display routines and
// the menu frame-clock step unless changed.
struct PaletteServices {
  void (*set)(int start, int count, const u8* rgb);    // shadow and display
  void (*store)(int start, int count, const u8* rgb);  // shadow only
  void (*read)(u8* out);                               // the shadow, 768 bytes
  void (*wait_vblank)();
  void (*display_clear)();
  void (*clock_step)();  // one step of the menu frame clock
  u32 (*clock_ms)();
};

extern PaletteServices palette_services;
// Back to the platform's services.
void palette_services_reset();

// The system palette: its first 64 colours are the system colours (texts,
// bars, the pointer), the rest stay black until a picture or a level brings
// its own. It is also the table the "black" palette routines send, so its
// other name is BlackPalette.
extern u8 system_palette[768];
inline u8 (&BlackPalette)[768] = system_palette;

// Sends all 256 entries of BlackPalette.
void palette_set_black();
// Sends entries 0-63 from BlackPalette and 64-255 from the palette.
void palette_set_upper(PaletteBytes palette);
// Shows (r, g, b) in every entry for n/30 seconds, then the palette again.
void palette_flash(int n, u8 r, u8 g, u8 b);
// w = trunc(f * 256), held to 0..256; every component becomes
// (source * w + colour * (256 - w)) >> 8. The first sends the result, the
// second writes it to `out`.
void palette_blend_to_rgb(f32 f, PaletteBytes source, u8 r, u8 g, u8 b);
void palette_blend_to_rgb_into(f32 f, PaletteBytes source, u8 r, u8 g, u8 b, PaletteOut out);
// out = (a * (256 - w) + b * w) >> 8 per component, w as above.
void palette_blend_two(f32 f, PaletteBytes a, PaletteBytes b, PaletteOut out);
// Fades in steps of 255 / n + 1 per component, one palette send and one
// clock step per step (n below 1 counts as 1).
void fade_to_black(int n, PaletteBytes palette);
void fade_from_black(int n, PaletteBytes target);
// Fades the palette on screen to black, then puts it back into the shadow
// without sending it, so the next send or flush brings the colours back.
void fade_current_to_black(int n);
// The palette on screen up to white and back.
void palette_whiteout(int n);
// n white and black flashes, m clock steps each; then the display is
// cleared and the palette restored.
void palette_strobe(int n, int m);
