// The display palette: a shadow of the colours last given (without the
// brightness setting), ranges sent to the display with brightness added,
// a pending range flushed once a frame, and short full-palette flashes.
#pragma once

#include "shell/types.h"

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
