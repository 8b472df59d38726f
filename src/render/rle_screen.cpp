/*
 * Decodes a picture in one pass with a single write position, which copies and skips both move
 * forward, until the end word or a failed check.
 */
#include "render/rle_screen.h"

#include <cstring>

#include "render/screen_buffer.h"
#include "shell/bytes.h"
#include "shell/run/error_log.h"

void draw_rle_screen(std::span<const u8> stream) {
  ByteReader r(stream);
  size_t at = 0;  // pixel of the view
  for (;;) {
    if (!r.has(2)) {
      error_log("Screen picture without its end word");
      return;
    }
    u16 w = r.u16_();
    if (w == 0xFF00) return;
    if (w & 0x8000) {
      if (w == 0xFF01 || w == 0xFF02 || w == 0xFF03) {
        size_t n = w & 0xFF;
        auto bytes = r.bytes(n);
        if (bytes.empty() || at + n > SCREEN_PIXELS) break;
        std::memcpy(ScreenBuffer + at, bytes.data(), n);
        at += n;
      } else {
        // Skipping writes nothing, so the position is checked only at the next copy; 0x8258 skips
        // 0x258 = 600 pixels, one view row.
        at += w & 0x0FFF;
      }
    } else {
      size_t n = size_t(w) * 4;
      auto bytes = r.bytes(n);
      if (!r.ok || at + n > SCREEN_PIXELS) break;
      std::memcpy(ScreenBuffer + at, bytes.data(), n);
      at += n;
    }
  }
  error_log("Screen picture runs past the view or its data");
}
