// The display palette: a shadow of the colours last given (without the
// brightness setting), ranges sent to the display with brightness added,
// a pending range flushed once a frame, and short full-palette flashes.
#pragma once

#include "shell/types.h"
#include "sys/ddraw.h"

// The colours last given, without brightness: blue, green, red, spare.
struct PaletteShadow {
  u8 entries[256][4];
  int pending_start;
  int pending_count;  // 0: nothing pending
};

extern PaletteShadow palette_shadow;

// Makes the display palette when the display is palettised; always 1.
int init_palette();
// In windowed mode the first and last ten entries show the system colours.
void palette_windowed_fixup(PALETTEENTRY* entries, int start, int count);

// Writes count RGB triples (8 bits a component) into the shadow from `start`
// and sends that range at once.
void palette_set(int start, int count, const u8* rgb);
// Writes them into the shadow only.
void palette_store(int start, int count, const u8* rgb);
// Writes them into the shadow and marks them to be sent at the next flush.
void palette_mark(int start, int count, const u8* rgb);
void palette_flush();
// Sends entries 1..255 brightened by `amount` (and red by `extra_red` more).
void palette_brighten(int amount, int extra_red);
// The shadow as 256 RGB triples (768 bytes).
void palette_read(u8* out);
void wait_vblank();
