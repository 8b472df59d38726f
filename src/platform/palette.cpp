// The display palette of the 8-bit program: a shadow of the colours last
// given, sent with the brightness setting added.
#include "platform/palette.h"

#include <algorithm>
#include <cstring>

#include "d3d/back_surface.h"
#include "platform/display.h"
#include "platform/window.h"
#include "shell/files/config_record.h"
#include "shell/program.h"

PaletteShadow palette_shadow{};

namespace {

u8 channel(int value) { return u8(std::clamp(value, 0, 255)); }

// The part of [start, start + count) that lies inside the palette.
bool clamp_range(int& start, int& count) {
  // Entries below 0 are cut off the front: start -4 with count 10 becomes start 0 with count 6.
  if (start < 0) {
    count += start;
    start = 0;
  }
  // A start past the end makes count negative, which the return value rejects: 300 gives -44.
  if (count > 256 - start) count = 256 - start;
  return count > 0;
}

// A setting of 2 adds 32 to each component, before clamping.
int brightness_add() { return config.Brightness * 16; }

// The entries array begins at palette index start, not at 0. The fixup may overwrite entries, so
// it must precede SetEntries.
void send(int start, int count, PALETTEENTRY* entries) {
  palette_windowed_fixup(entries, start, count);
  display.palette->SetEntries(0, DWORD(start), DWORD(count), entries);
}

// Sends a range of the shadow with brightness added (d3dgame: into its
// 16-bit colour lookup).
void send_range(int start, int count) {
  if (!clamp_range(start, count)) return;
  if (is_d3dgame()) {
    colour_lookup_set(start, count, palette_shadow.entries + start);
    return;
  }
  if (!display.palette) return;
  PALETTEENTRY entries[256];
  int add = brightness_add();
  for (int i = 0; i < count; ++i) {
    // The shadow holds blue first and PALETTEENTRY red first, hence the reversed indices.
    const u8* s = palette_shadow.entries[start + i];
    entries[i] = PALETTEENTRY{channel(s[2] + add), channel(s[1] + add), channel(s[0] + add), 0};
  }
  send(start, count, entries);
}

// Writes RGB triples into the shadow; false when nothing of it is inside.
bool store(int& start, int& count, const u8* rgb) {
  if (!rgb) return false;
  int first = start;
  if (!clamp_range(start, count)) return false;
  // Skips the triples of entries cut off the front: a start of -4 moves the source on by 12 bytes.
  // The caller's start and count come back clipped.
  rgb += 3 * (start - first);
  for (int i = 0; i < count; ++i) {
    u8* e = palette_shadow.entries[start + i];
    e[0] = rgb[3 * i + 2];
    e[1] = rgb[3 * i + 1];
    e[2] = rgb[3 * i];
  }
  return true;
}

}  // namespace

int init_palette() {
  if (is_d3dgame()) return 1;  // the 16-bit display has no palette
  HDC dc = GetDC(nullptr);
  // On a display without a hardware palette none is created, and later sends return early on the
  // null pointer.
  if (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) {
    PALETTEENTRY entries[256] = {};
    palette_windowed_fixup(entries, 0, 256);
    if (display.dd &&
        display.dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &display.palette, nullptr) == DD_OK &&
        display.primary)
      display.primary->SetPalette(display.palette);
  }
  ReleaseDC(nullptr, dc);
  return 1;
}

void palette_windowed_fixup(PALETTEENTRY* entries, int start, int count) {
  bool windowed = platform_window.WindowedMode != 0;
  for (int i = 0; i < count; ++i) {
    int index = start + i;
    if (!windowed) {
      entries[i].peFlags = 0;
    } else if (index < 10 || index > 245) {
      // PC_EXPLICIT makes the red byte an index into the system palette instead of a colour.
      entries[i] = PALETTEENTRY{u8(index), 0, 0, PC_EXPLICIT};
    } else {
      // Gives the colour its own system palette slot instead of matching it to an existing one.
      entries[i].peFlags = PC_NOCOLLAPSE;
    }
  }
}

void palette_store(int start, int count, const u8* rgb) { store(start, count, rgb); }

void palette_set(int start, int count, const u8* rgb) {
  if (store(start, count, rgb)) send_range(start, count);
}

void palette_mark(int start, int count, const u8* rgb) {
  if (!store(start, count, rgb)) return;
  // A second mark before the flush widens the range to the whole palette: 10..19 followed by
  // 200..209 sends all 256 entries.
  if (palette_shadow.pending_count != 0) {
    palette_shadow.pending_start = 0;
    palette_shadow.pending_count = 256;
  } else {
    palette_shadow.pending_start = start;
    palette_shadow.pending_count = count;
  }
}

void palette_flush() {
  if (palette_shadow.pending_count == 0) return;
  send_range(palette_shadow.pending_start, palette_shadow.pending_count);
  palette_shadow.pending_count = 0;
}

// The shadow stays unchanged, so sending it again ends the flash.
void palette_brighten(int amount, int extra_red) {
  // The whole shadow goes out below, including colours still waiting for a flush.
  palette_shadow.pending_count = 0;
  if (is_d3dgame()) {
    colour_lookup_flash(amount, extra_red, palette_shadow.entries);
    return;
  }
  if (!display.palette) return;
  wait_vblank();
  PALETTEENTRY entries[255];
  // Negative amounts count as 0. With Brightness 1, amount 20 and extra_red 30, green and blue
  // gain 36 and red 66.
  int add = std::max(amount, 0) + brightness_add();
  int red = add + std::max(extra_red, 0);
  for (int i = 1; i < 256; ++i) {
    const u8* s = palette_shadow.entries[i];
    // Shifted by one because the array starts at palette entry 1; entry 0 is not sent.
    entries[i - 1] = PALETTEENTRY{channel(s[2] + red), channel(s[1] + add), channel(s[0] + add), 0};
  }
  send(1, 255, entries);
}

// Brightness is not included, so passing the result to palette_store restores the same shadow.
void palette_read(u8* out) {
  if (!out) return;
  for (int i = 0; i < 256; ++i) {
    out[3 * i] = palette_shadow.entries[i][2];
    out[3 * i + 1] = palette_shadow.entries[i][1];
    out[3 * i + 2] = palette_shadow.entries[i][0];
  }
}

void wait_vblank() {
  if (!display.dd || is_d3dgame()) return;
  BOOL in_blank = FALSE;
  // Spins until the blank begins, returning at once if already inside one; a failing status call
  // also ends the wait.
  while (display.dd->GetVerticalBlankStatus(&in_blank) == DD_OK && !in_blank) {
  }
}
